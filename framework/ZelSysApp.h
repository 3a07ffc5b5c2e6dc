#pragma once

#include "framework/SGUID.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class CSceneCamera;
class CTreeDocument;
class CTreeModel;
class ZelBase;
class ZelDisplaySystem;
class ZelProperty;
class ZelPropertyContainer;

// Embree's device handle, declared as Embree declares it so that this header needs no Embree include.
typedef struct RTCDeviceTy* RTCDevice;

// The one process-wide application interface through which framework and model code reach the
// program around them (console, undo, idle and redraw requests, the active tree window). The main
// window implements it; every default does nothing or answers a neutral value, so lower code works
// unchanged in a headless run.
class ZelSysApp
{
public:
    ZelSysApp();
    ZelSysApp(const ZelSysApp&) = delete;
    ZelSysApp& operator=(const ZelSysApp&) = delete;

    // The application object, or null before it is built and after it is gone.
    static ZelSysApp* Get();

    // Formats with printf rules into a buffer of any length and hands the text to pApp->Print.
    // A null or empty format prints nothing; without an application the text goes to standard output.
    [[gnu::format(printf, 2, 3)]] static void PrintMessage(ZelSysApp* pApp, const char* pFormat, ...);

    // 1
    virtual ~ZelSysApp();
    // 2: a new random identifier; also called from OpenMP workers inside the GUID critical section.
    virtual SGUID CreateGUID() = 0;
    // 3
    virtual bool IsBatchMode() = 0;
    // 6
    virtual void SelectionChanged(bool bRebuild) {}
    // 7
    virtual void SetAllSelected(bool bSelected) {}
    // 17: the most used request of the model code; only recorded, done once by the next idle step.
    virtual void RequestPropertyBarRefresh(bool bFull, bool bNow) {}
    // 18
    virtual void SchedulePropertyBarRedraw(float fMilliseconds) = 0;
    // 19
    virtual void RequestFullRedraw() {}
    // 21
    virtual void RequestRedraw() {}
    // 22
    virtual void RequestGenerationEditorRefresh(bool bFull, bool bLayoutNow) {}
    // 26
    virtual void RequestSelectionUpdate() {}
    // 27
    virtual void MakeWindowContextCurrent() {}
    // 28
    virtual void CurrentOpenGLDone() {}
    // 29
    virtual void RefreshMaterialPreviews() {}
    // 30
    virtual void RequestAssetRefresh(int nKind) {}
    // 31
    virtual void RefreshTimeline() {}
    // 32
    virtual bool CanUseFastRendering() { return false; }
    // 33
    virtual void ReportRenderingFailure(const QString& strReason) {}
    // 34
    virtual void ComputeAmbientOcclusion() = 0;
    // 35
    virtual void ClearAmbientOcclusion() = 0;
    // 38
    virtual void ShowSelectionDock() {}
    // 39: node types bring one of their properties forward in the property bar.
    virtual void RequestPropertyFocus(const QString& strKey) {}
    // 40
    virtual void ShowPropertyGroup(const QString& strKey) {}
    // 41: null when headless or when no tree window is open.
    virtual CTreeDocument* GetActiveDocument() { return nullptr; }
    // 45
    virtual void SetHeadless(bool bHeadless) {}
    // 46
    virtual void RenameSelection() {}
    // 47
    virtual void RefreshGenerationEditorLayout() {}
    // 48
    virtual void UpdateUndoMenu() {}
    // 49: the length of six feet in scene units.
    virtual float GetSceneUnitsScale() { return 6.0f; }
    // 50
    virtual void RequestRecoverFromDegradation() {}
    // 51: one of 1, 5, 9, 17, 25.
    virtual int GetQualitySampleCount() { return 1; }
    // 52, 53
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // 54
    virtual bool GetWarnOnEditLoss() { return true; }
    // 55
    virtual bool GetPreferenceFlag() { return true; }
    // 56, 57
    virtual bool GetPropertyBarOption() { return true; }
    virtual void TogglePropertyBarOption() {}
    // 58: the user is dragging a value or a manipulator; compute and drawing lower their quality.
    virtual bool IsInteracting() { return false; }
    // 61
    virtual void RequestWindowRefresh() {}
    // 62: while set, scene helpers, forces and collision objects skip their drawing.
    virtual bool IsRenderingImage() { return false; }
    // 63
    virtual void SetThreadCount(bool bMultithreaded) {}
    // 66: below 1 generator editing, else node editing.
    virtual int GetManipulatorMode() { return 0; }
    // 67
    virtual void SetManipulatorMode(int nMode) {}
    // 68, 69
    virtual void EditGenerators() {}
    virtual void EditNodes() {}
    // 71: while set, the same objects as under IsRenderingImage skip their drawing.
    virtual bool IsBeautyRender() { return false; }
    // 72
    virtual void NotifyPropertyEdited(const QString& strKey) {}
    // 73
    virtual void RecomputeActiveTree() {}
    // 74 to 76
    virtual float GetDevicePixelRatio(bool bApply) { return 1.0f; }
    virtual float ScaleForDisplay(float fValue) { return fValue; }
    virtual int ScaleForDisplayRounded(int nValue) { return nValue; }
    // 78
    virtual void RefreshMessages() {}
    // 79, 80
    virtual void RenderMaterialImage(ZelBase* pSubject) {}
    virtual void RenderTreeImage(ZelBase* pSubject) {}
    // 81
    virtual void RenderPhoto(CSceneCamera* pCamera) {}
    // 87: whether to go on with an action that discards nCount node or freehand edits.
    virtual bool ConfirmEditLoss(int nCount) { return true; }
    // 88, 89
    virtual int GetSelectionFilter() { return 0; }
    virtual void SetSelectionFilter(int nFilter) {}
    // 90: true when the numbered warning is shown now (it is shown only once).
    virtual bool WarnOnce(int nWarning) { return false; }
    // 91: 0, 1 or 2.
    virtual int GetNavigationStyle() { return 0; }
    // 98: prints a finished text unchanged; OpenMP workers may call it.
    virtual void Print(const char* pText) {}
    // 100
    virtual bool IsHeadless() { return false; }
    // 101 to 104: modal message boxes; answer the pressed button.
    virtual int ShowInformation(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowQuestion(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowWarning(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowError(const QString& strText, int nButtons, int nDefaultButton) = 0;
    // 110: records an undo snapshot of the object in the active document.
    virtual void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) {}
    // 111
    virtual void DeselectAll() {}
    // 113
    virtual ZelPropertyContainer* AddToActiveList(ZelBase* pObject, int nLength) { return nullptr; }
    // 114 to 116
    virtual bool IsDocumentSerializing() { return false; }
    virtual bool IsLoading() { return false; }
    virtual bool IsApplyingUndo() { return false; }
    // 120: the executable's folder; callers append "/../app_data/..." and the like.
    virtual QString GetAppDirectory() { return QString(); }
    // 121, 122
    virtual void SetDataFolder(const QString& strPath) {}
    virtual QString GetDataFolder() { return QString(); }
    // 123 to 125
    virtual QString GetVertexPackingFolder() { return QString(); }
    virtual QString GetMeshPackingFolder() { return QString(); }
    virtual QString GetTexturePackingFolder() { return QString(); }
    // 128 to 130
    virtual QString GetStandardShadersFolder() { return QString(); }
    virtual QString GetRenderModesFolder() { return QString(); }
    virtual QString GetAppDataFolder() { return QString(); }
    // 133: empty for an empty path, else relative to the active document's folder ("/" separators,
    // ".." steps). 134: a leading "*" is dropped; a path holding ":" or starting with "//" is kept;
    // any other is joined to that folder and cleaned. The defaults use the working folder.
    virtual QString MakeRelativePath(const QString& strPath);
    virtual QString MakeAbsolutePath(const QString& strPath);
    // The two rules against a given folder, for implementations that know the document's.
    static QString MakeRelativePathTo(const QString& strFolder, const QString& strPath);
    static QString MakeAbsolutePathIn(const QString& strFolder, const QString& strPath);
    // 135: fails, leaving the destination alone, when a file is there already.
    virtual bool CopyFile(const QString& strFrom, const QString& strTo);
    // 137: a new[] block of nChannels x nNewWidth x nNewHeight bytes, or null.
    virtual uint8_t* ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                                   int nNewHeight)
    {
        return nullptr;
    }
    // 138, 139: shader loading and buffer uploads skip OpenGL work while it is not allowed.
    virtual bool IsOpenGLAllowed() { return false; }
    virtual void SetOpenGLAllowed(bool bAllowed) {}
    // 141: seconds on the high-resolution counter.
    virtual double GetTime() { return 0.0; }
    // 143: counted only when called from an OpenMP worker.
    virtual void RequestIdle(float fMilliseconds) = 0;
    // 144
    virtual void MakeOpenGLCurrent() = 0;
    // 145, 146
    virtual CTreeModel* GetActiveTreeModel(bool bFlag) = 0;
    virtual ZelDisplaySystem* GetActiveDisplaySystem() = 0;
    // 147, 148
    virtual void OpenUrl(const QString& strUrl) = 0;
    virtual void ShowHelpPage(const QString& strPage) = 0;
    // 150 to 152
    virtual void AttachPanesToActiveModel() = 0;
    virtual void RefreshAssetPanes() = 0;
    virtual void ClearPropertyBar() = 0;
    // 155
    virtual bool AskStopRuleScript() { return false; }
    // 162: the row property of a multi-property for kinds above 21.
    virtual ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                              bool bSaved)
    {
        return nullptr;
    }
    // 165
    virtual bool IsControlPressed() { return false; }
    // 168
    virtual bool IsShiftPressed() { return false; }
    // 171
    virtual bool IsAltPressed() { return false; }
    // 172: nKind 0, 1 or 2; whether the mouse button assigned to it is down.
    virtual bool GetInteractionState(int nKind) { return false; }
    // 173: the key of the upper-case character.
    virtual bool IsKeyDown(char chKey) { return false; }
    // 174 to 176: a long pass reports progress; a false step means cancelled.
    virtual bool BeginProgress(const QString& strTitle, int nTotal, bool bFlag) { return true; }
    virtual bool StepProgress(int nIndex, const QString& strText) { return true; }
    virtual void EndProgress() {}
    // 178 to 180
    virtual bool IsExportCancelled() = 0;
    virtual bool IsExporting() = 0;
    virtual void ReportExportProgress(const QString& strText, float fFraction) = 0;
    // 181
    virtual std::array<float, 3> GetUpDirection() { return {0.0f, 1.0f, 0.0f}; }
    // 188
    virtual void UpdateManipulatorHover() {}
    // 189
    virtual bool IsSpaceDown() { return false; }
    // 190
    virtual void UpdateFreehandPanel() {}
    // 192: the wind-mode code of the active tree model; selects the vertex attribute layout.
    virtual int GetVertexAttributeLayout() { return 9; }
    // 193
    virtual void CancelPendingCompute() {}
    // 194
    virtual bool UsesBackgroundComputing() { return false; }
    // 195
    virtual void ImportCamera() {}
    // 196: the program's one ray-tracing device; every Embree scene and geometry is created on it.
    // The application owns it; null when there is none.
    virtual RTCDevice GetRayTracingDevice() { return nullptr; }
    // 197: the largest texture side the user allows, in pixels ("preferences/m_nMaxTextureResolution").
    virtual int GetMaxTextureResolution() { return 2048; }
    // 198: the active document is writing an undo snapshot.
    virtual bool IsRecordingUndo() { return false; }
    // 199: keeps a copy of the bytes with the active document's newest undo step; the handle names the
    // copy within this session only (never an address) and is 0 when nothing was kept.
    virtual std::int64_t AttachUndoData(const void* pData, std::size_t nLength) { return 0; }
    // 200: the bytes a handle names in the undo step being applied, when the block has exactly nLength
    // bytes; null otherwise, and always outside the applying of an undo step.
    virtual const std::uint8_t* FindUndoData(std::int64_t nHandle, std::size_t nLength) { return nullptr; }
};

// Process-wide hooks that work without the application object.
using ZelErrorHook = void (*)(const char* pText);
using ZelMessageHook = void (*)(const char* pText);
using ZelProgressHook = void (*)(void* pUser, double dFraction, const char* pText);

// Installing null restores the default, which prints to standard error or output.
void ZelSetErrorHook(ZelErrorHook pHook);
void ZelSetMessageHook(ZelMessageHook pHook);
ZelMessageHook ZelGetMessageHook();
// Null removes the hook.
void ZelSetProgressHook(ZelProgressHook pHook, void* pUser);

// For callers that may run without an application or in batch mode. Texts longer than 2047
// characters are cut.
[[gnu::format(printf, 1, 2)]] void ZelReportError(const char* pFormat, ...);
// Nothing without a progress hook; callers on several threads are serialised.
[[gnu::format(printf, 2, 3)]] void ZelReportProgress(double dFraction, const char* pFormat, ...);
