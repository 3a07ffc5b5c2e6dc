#pragma once

#include "framework/SGUID.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class CSceneCamera;
class CTreeDocument;
class CTreeModel;
class CTreeWindow;
class ZelBase;
class ZelDisplaySystem;
class ZelProperty;
class ZelPropertyContainer;

// Embree's device handle, declared as Embree declares it so that this header needs no Embree include.
typedef struct RTCDeviceTy* RTCDevice;

// The one process-wide application interface through which framework and model code reach the
// program around them (console, undo, idle and redraw requests, the active tree window). The main
// window implements it; every default does nothing or answers a neutral value, so lower code works
// unchanged in a headless run. The order of the virtual operations is fixed.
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
    // 4, 5
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    // 6
    virtual void SelectionChanged(bool bRebuild) {}
    // 7
    virtual void SetAllSelected(bool bSelected) {}
    // 8
    virtual void Reserved8() {}
    // 9 to 14
    virtual int Reserved9() { return 0; }
    virtual int Reserved10() { return 0; }
    virtual int Reserved11() { return 0; }
    virtual int Reserved12() { return 0; }
    virtual int Reserved13() { return 0; }
    virtual int Reserved14() { return 0; }
    // 15
    virtual void Reserved15(std::array<uint64_t, 3>& anValues) { anValues = {0, 0, 0}; }
    // 16
    virtual int Reserved16() { return 0; }
    // 17: the most used request of the model code; only recorded, done once by the next idle step.
    virtual void RequestPropertyBarRefresh(bool bFull, bool bNow) {}
    // 18
    virtual void SchedulePropertyBarRedraw(float fMilliseconds) = 0;
    // 19
    virtual void RequestFullRedraw() {}
    // 20
    virtual void Reserved20() {}
    // 21
    virtual void RequestRedraw() {}
    // 22
    virtual void RequestGenerationEditorRefresh(bool bFull, bool bLayoutNow) {}
    // 23: an operation on the active tree window's display system.
    virtual void Reserved23() {}
    // 24: sets a flag of the active tree window and returns the window.
    virtual CTreeWindow* Reserved24() { return nullptr; }
    // 25
    virtual void Reserved25() {}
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
    // 36, 37
    virtual void Reserved36() {}
    virtual void Reserved37() {}
    // 38
    virtual void ShowSelectionDock() {}
    // 39: node types bring one of their properties forward in the property bar.
    virtual void RequestPropertyFocus(const QString& strKey) {}
    // 40
    virtual void ShowPropertyGroup(const QString& strKey) {}
    // 41: null when headless or when no tree window is open.
    virtual CTreeDocument* GetActiveDocument() { return nullptr; }
    // 42 to 44
    virtual void Reserved42() {}
    virtual void Reserved43() {}
    virtual void Reserved44() {}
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
    // 59, 60
    virtual bool Reserved59() { return true; }
    virtual bool Reserved60() { return false; }
    // 61
    virtual void RequestWindowRefresh() {}
    // 62: while set, scene helpers, forces and collision objects skip their drawing.
    virtual bool IsRenderingImage() { return false; }
    // 63
    virtual void SetThreadCount(bool bMultithreaded) {}
    // 64
    virtual bool Reserved64() { return false; }
    // 65
    virtual float Reserved65() { return 1.0f; }
    // 66: below 1 generator editing, else node editing.
    virtual int GetManipulatorMode() { return 0; }
    // 67
    virtual void SetManipulatorMode(int nMode) {}
    // 68, 69
    virtual void EditGenerators() {}
    virtual void EditNodes() {}
    // 70
    virtual bool Reserved70() { return false; }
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
    // 77
    virtual int Reserved77() { return 6; }
    // 78
    virtual void RefreshMessages() {}
    // 79, 80
    virtual void RenderMaterialImage(ZelBase* pSubject) {}
    virtual void RenderTreeImage(ZelBase* pSubject) {}
    // 81
    virtual void RenderPhoto(CSceneCamera* pCamera) {}
    // 82: the export manager's settings record; typed once the export manager exists.
    virtual void* Reserved82() = 0;
    // 83 to 85: image file names asked by the export manager.
    virtual QString Reserved83() = 0;
    virtual QString Reserved84() = 0;
    virtual QString Reserved85() = 0;
    // 86
    virtual int Reserved86() { return 3; }
    // 87: whether to go on with an action that discards nCount node or freehand edits.
    virtual bool ConfirmEditLoss(int nCount) { return true; }
    // 88, 89
    virtual int GetSelectionFilter() { return 0; }
    virtual void SetSelectionFilter(int nFilter) {}
    // 90: true when the numbered warning is shown now (it is shown only once).
    virtual bool WarnOnce(int nWarning) { return false; }
    // 91: 0, 1 or 2.
    virtual int GetNavigationStyle() { return 0; }
    // 92 to 97: whether the current buttons and modifiers mean a navigation under the style.
    virtual bool IsNavigation92() { return false; }
    virtual bool IsNavigation93() { return false; }
    virtual bool IsNavigation94() { return false; }
    virtual bool IsNavigation95() { return false; }
    virtual bool IsNavigation96() { return false; }
    virtual bool IsNavigation97() { return false; }
    // 98: prints a finished text unchanged; OpenMP workers may call it.
    virtual void Print(const char* pText) {}
    // 99
    virtual void Reserved99() {}
    // 100
    virtual bool IsHeadless() { return false; }
    // 101 to 104: modal message boxes; answer the pressed button.
    virtual int ShowInformation(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowQuestion(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowWarning(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowError(const QString& strText, int nButtons, int nDefaultButton) = 0;
    // 105
    virtual void Reserved105() {}
    // 106 to 109: texts of the property bar.
    virtual void Reserved106(const QString& strText) {}
    virtual void Reserved107(const QString& strText) {}
    virtual void Reserved108(const QString& strText) {}
    virtual QString Reserved109() { return QString(); }
    // 110: records an undo snapshot of the object in the active document.
    virtual void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) {}
    // 111
    virtual void DeselectAll() {}
    // 112
    virtual bool Reserved112() { return false; }
    // 113
    virtual ZelPropertyContainer* AddToActiveList(ZelBase* pObject, int nLength) { return nullptr; }
    // 114 to 116
    virtual bool IsDocumentSerializing() { return false; }
    virtual bool IsLoading() { return false; }
    virtual bool IsApplyingUndo() { return false; }
    // 117, 118
    virtual bool Reserved117() { return false; }
    virtual bool Reserved118() { return false; }
    // 119
    virtual bool Reserved119() { return false; }
    // 120: the executable's folder; callers append "/../app_data/..." and the like.
    virtual QString GetAppDirectory() { return QString(); }
    // 121, 122
    virtual void SetDataFolder(const QString& strPath) {}
    virtual QString GetDataFolder() { return QString(); }
    // 123 to 125
    virtual QString GetVertexPackingFolder() { return QString(); }
    virtual QString GetMeshPackingFolder() { return QString(); }
    virtual QString GetTexturePackingFolder() { return QString(); }
    // 126, 127
    virtual int Reserved126() = 0;
    virtual float Reserved127() = 0;
    // 128 to 130
    virtual QString GetStandardShadersFolder() { return QString(); }
    virtual QString GetRenderModesFolder() { return QString(); }
    virtual QString GetAppDataFolder() { return QString(); }
    // 131, 132
    virtual QString Reserved131() { return QString(); }
    virtual QString Reserved132() { return QString(); }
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
    // 136
    virtual bool Reserved136() { return false; }
    // 137: a new[] block of nChannels x nNewWidth x nNewHeight bytes, or null.
    virtual uint8_t* ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                                   int nNewHeight)
    {
        return nullptr;
    }
    // 138, 139: shader loading and buffer uploads skip OpenGL work while it is not allowed.
    virtual bool IsOpenGLAllowed() { return false; }
    virtual void SetOpenGLAllowed(bool bAllowed) {}
    // 140
    virtual void Reserved140() {}
    // 141: seconds on the high-resolution counter.
    virtual double GetTime() { return 0.0; }
    // 142
    virtual float Reserved142() { return 1.0f; }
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
    // 149
    virtual bool Reserved149() = 0;
    // 150 to 152
    virtual void AttachPanesToActiveModel() = 0;
    virtual void RefreshAssetPanes() = 0;
    virtual void ClearPropertyBar() = 0;
    // 153: an operation on the active tree window, used by mesh nodes and asset code.
    virtual void Reserved153(int nKind, int nValue, bool bFlag) = 0;
    // 154: a text about a document window, used by exporters.
    virtual QString Reserved154(CTreeWindow* pWindow) = 0;
    // 155
    virtual bool AskStopRuleScript() { return false; }
    // 156
    virtual int Reserved156() { return 0; }
    // 157 to 161
    virtual void Reserved157() {}
    virtual void Reserved158() {}
    virtual void Reserved159() {}
    virtual void Reserved160() {}
    virtual void Reserved161() {}
    // 162: the row property of a multi-property for kinds above 21.
    virtual ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                              bool bSaved)
    {
        return nullptr;
    }
    // 163, 164
    virtual bool Reserved163() { return false; }
    virtual bool Reserved164() { return false; }
    // 165
    virtual bool IsControlPressed() { return false; }
    // 166, 167
    virtual bool Reserved166() { return false; }
    virtual bool Reserved167() { return false; }
    // 168
    virtual bool IsShiftPressed() { return false; }
    // 169, 170
    virtual bool Reserved169() { return false; }
    virtual bool Reserved170() { return false; }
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
    // 177
    virtual bool Reserved177() { return false; }
    // 178 to 180
    virtual bool IsExportCancelled() = 0;
    virtual bool IsExporting() = 0;
    virtual void ReportExportProgress(const QString& strText, float fFraction) = 0;
    // 181
    virtual std::array<float, 3> GetUpDirection() { return {0.0f, 1.0f, 0.0f}; }
    // 182
    virtual std::array<float, 3> Reserved182() { return {0.0f, 0.0f, 0.0f}; }
    // 183 to 185
    virtual bool Reserved183() { return false; }
    virtual bool Reserved184() { return false; }
    virtual bool Reserved185() { return false; }
    // 186
    virtual void Reserved186() {}
    // 187
    virtual bool Reserved187() { return false; }
    // 188
    virtual void UpdateManipulatorHover() {}
    // 189
    virtual bool IsSpaceDown() { return false; }
    // 190
    virtual void UpdateFreehandPanel() {}
    // 191: a pointer held by the main window, read by forces.
    virtual void* Reserved191() { return nullptr; }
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

    // The clock and fresh random values. Code below the application reads neither the system clock
    // nor a process-wide generator itself, so a run can fix both (ZelConsoleApp::FixClock).
    // Whole seconds since 1970 on the wall clock; seeds that differ between sessions follow it.
    virtual std::int64_t GetWallClockSeconds();
    // Nanoseconds on a monotonic counter; time budgets and frame times are measured on it.
    virtual std::int64_t GetMonotonicNanoseconds();
    // The next value in [0, 2^31) of the program's one generator of fresh values, which starts from
    // the wall clock. Any thread may draw.
    virtual std::uint32_t NextRandomValue();
    // Restarts that generator, so that the values after it repeat for the same seed.
    virtual void SeedRandomValues(std::uint32_t uSeed);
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

// The application's clock and generator; the real clock and the same generator without an application.
std::int64_t ZelWallClockSeconds();
std::int64_t ZelMonotonicNanoseconds();
std::uint32_t ZelNextRandomValue();

// For callers that may run without an application or in batch mode. Texts longer than 2047
// characters are cut.
[[gnu::format(printf, 1, 2)]] void ZelReportError(const char* pFormat, ...);
// Nothing without a progress hook; callers on several threads are serialised.
[[gnu::format(printf, 2, 3)]] void ZelReportProgress(double dFraction, const char* pFormat, ...);
