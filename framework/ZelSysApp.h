#pragma once

#include "framework/NavigationGestures.h"
#include "framework/SGUID.h"

#include <QString>
#include <QVariant>
#include <QtContainerFwd>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CSceneCamera;
class CTreeDocument;
class CTreeModel;
class ZelBase;
class ZelDisplayObject;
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

    virtual ~ZelSysApp();
    // A new random identifier; also called from OpenMP workers inside the GUID critical section.
    virtual SGUID CreateGUID() = 0;
    virtual bool IsBatchMode() = 0;
    virtual void SelectionChanged(bool bRebuild) {}
    virtual void SetAllSelected(bool bSelected) {}
    // The most used request of the model code; only recorded, done once by the next idle step.
    virtual void RequestPropertyBarRefresh(bool bFull, bool bNow) {}
    virtual void SchedulePropertyBarRedraw(float fMilliseconds) = 0;
    virtual void RequestFullRedraw() {}
    virtual void RequestRedraw() {}
    virtual void RequestGenerationEditorRefresh(bool bFull, bool bLayoutNow) {}
    virtual void RequestSelectionUpdate() {}
    // Asks the wind wizard's questions in a dialog and hands the answers to the wind object.
    virtual void ShowWindWizard(ZelBase* pWindObject) {}
    virtual void MakeWindowContextCurrent() {}
    virtual void CurrentOpenGLDone() {}
    virtual void RefreshMaterialPreviews() {}
    virtual void RequestAssetRefresh(int nKind) {}
    virtual void RefreshTimeline() {}
    virtual bool CanUseFastRendering() { return false; }
    // Diagnostic runs report every OpenGL error the render buffers drain; normal runs stay quiet.
    virtual bool IsDiagnosticMode() { return false; }
    virtual void ReportRenderingFailure(const QString& strReason) {}
    // Shows a shader's compile or link failure with its source; true when the user goes on, false
    // when the report was dismissed. Headless runs print instead and never ask.
    virtual bool ShowShaderError(const QString& strMessage, const QString& strSource) { return true; }
    virtual void ComputeAmbientOcclusion() = 0;
    virtual void ClearAmbientOcclusion() = 0;
    virtual void ShowSelectionDock() {}
    // Node types bring one of their properties forward in the property bar.
    virtual void RequestPropertyFocus(const QString& strKey) {}
    virtual void ShowPropertyGroup(const QString& strKey) {}
    // Null when headless or when no tree window is open.
    virtual CTreeDocument* GetActiveDocument() { return nullptr; }
    virtual void SetHeadless(bool bHeadless) {}
    virtual void RenameSelection() {}
    virtual void RefreshGenerationEditorLayout() {}
    virtual void UpdateUndoMenu() {}
    // The length of six feet in scene units.
    virtual float GetSceneUnitsScale() { return 6.0f; }
    virtual void RequestRecoverFromDegradation() {}
    // One of 1, 5, 9, 17, 25.
    virtual int GetQualitySampleCount() { return 1; }
    // The active tree window's 3-D display shows and picks these scene objects.
    virtual void AddDisplayObject(ZelDisplayObject* pObject) {}
    virtual void RemoveDisplayObject(ZelDisplayObject* pObject) {}
    // Asked during long operations; false abandons the current attempt. The main window goes on.
    virtual bool ContinueOperation(int nProgress, const QString& strStatus) { return true; }
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    virtual bool GetWarnOnEditLoss() { return true; }
    virtual bool GetPreferenceFlag() { return true; }
    virtual bool GetPropertyBarOption() { return true; }
    virtual void TogglePropertyBarOption() {}
    // The user is dragging a value or a manipulator; compute and drawing lower their quality.
    virtual bool IsInteracting() { return false; }
    // A left-button drag of a value or the view without the navigation combination; false when
    // nothing is being dragged (so always false headless). The one "is the user interacting"
    // query: the cage refinement, the bare-cage hold and the node overlays' hint mode ask it.
    bool IsDraggingValueControl();
    virtual void RequestWindowRefresh() {}
    // While set, scene helpers, forces and collision objects skip their drawing.
    virtual bool IsRenderingImage() { return false; }
    virtual void SetThreadCount(bool bMultithreaded) {}
    // Below 1 generator editing, else node editing.
    virtual int GetManipulatorMode() { return 0; }
    // The active tree window's node-manipulator tool while it edits (3 hand draw), 6 otherwise or
    // without a window.
    virtual int GetManipulatorKind() { return 6; }
    // Whether the active tree window's transform gizmo is in the space Q toggles to (local).
    virtual bool IsGizmoSpaceToggled() { return false; }
    // Shown in the property bar's help area; an empty text clears it.
    virtual void ShowHelpText(const QString& strText) {}
    virtual void SetManipulatorMode(int nMode) {}
    virtual void EditGenerators() {}
    virtual void EditNodes() {}
    // While set, the same objects as under IsRenderingImage skip their drawing.
    virtual bool IsBeautyRender() { return false; }
    virtual void NotifyPropertyEdited(const QString& strKey) {}
    virtual void RecomputeActiveTree() {}
    virtual float GetDevicePixelRatio(bool bApply) { return 1.0f; }
    // Lengths in widget pixels to device pixels: times GetDevicePixelRatio(true), the second rounded.
    virtual float ScaleForDisplay(float fValue) { return fValue * GetDevicePixelRatio(true); }
    virtual int ScaleForDisplayRounded(int nValue) { return int(float(nValue) * GetDevicePixelRatio(true) + 0.5f); }
    virtual void RefreshMessages() {}
    virtual void RenderMaterialImage(ZelBase* pSubject) {}
    virtual void RenderTreeImage(ZelBase* pSubject) {}
    virtual void RenderPhoto(CSceneCamera* pCamera) {}
    // The document's thumbnail as JPEG bytes, saved with the model; empty where none can be drawn.
    virtual std::vector<std::uint8_t> RenderDocumentThumbnail(CTreeDocument* pDocument) { return {}; }
    // Whether to go on with an action that discards nCount node or freehand edits.
    virtual bool ConfirmEditLoss(int nCount) { return true; }
    virtual int GetSelectionFilter() { return 0; }
    virtual void SetSelectionFilter(int nFilter) {}
    // True when the numbered warning is shown now (it is shown only once).
    virtual bool WarnOnce(int nWarning) { return false; }
    // The mouse navigation preference: 0, 1 or 2.
    virtual int GetNavigationStyle() { return 0; }
    // Prints a finished text unchanged; OpenMP workers may call it.
    virtual void Print(const char* pText) {}
    virtual bool IsHeadless() { return false; }
    // Modal message boxes; answer the pressed button.
    virtual int ShowInformation(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowQuestion(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowWarning(const QString& strText, int nButtons, int nDefaultButton) = 0;
    virtual int ShowError(const QString& strText, int nButtons, int nDefaultButton) = 0;
    // Records an undo snapshot of the object in the active document.
    virtual void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) {}
    virtual void DeselectAll() {}
    virtual ZelPropertyContainer* AddToActiveList(ZelBase* pObject, int nLength) { return nullptr; }
    virtual bool IsDocumentSerializing() { return false; }
    virtual bool IsLoading() { return false; }
    // A read in progress (IsLoading) that pastes or duplicates objects rather than loading a model.
    virtual bool IsPasting() { return false; }
    // A whole model file loading or importing into the document; not a template or a paste.
    virtual bool IsLoadingModel() { return false; }
    virtual bool IsApplyingUndo() { return false; }
    // A backup of the open trees is being written; objects may leave out data they rebuild.
    virtual bool IsAutoSaving() { return false; }
    // Saves write no picture of the tree (the program cannot render one).
    virtual bool SkipsThumbnail() { return false; }
    // The active tree window's document is reading a file, or busy with work that a property
    // action must not interrupt.
    virtual bool IsActiveDocumentLoading() { return false; }
    virtual bool IsActiveDocumentBusy() { return false; }
    // Puts the active tree window into generator edit mode, leaving the manipulator modes.
    virtual void EnterGeneratorEditMode() {}
    // The executable's folder; callers append "/../app_data/..." and the like.
    virtual QString GetAppDirectory() { return QString(); }
    virtual void SetDataFolder(const QString& strPath) {}
    virtual QString GetDataFolder() { return QString(); }
    // The installed packer folders, ending in a slash: under the data folder when one is set, else
    // the installed data beside the executable; empty when there is none.
    virtual QString GetVertexPackingFolder();
    virtual QString GetMeshPackingFolder();
    virtual QString GetTexturePackingFolder();
    virtual QString GetStandardShadersFolder() { return QString(); }
    virtual QString GetRenderModesFolder() { return QString(); }
    virtual QString GetAppDataFolder() { return QString(); }
    // Empty for an empty path, else relative to the active document's folder ("/" separators,
    // ".." steps). The defaults of both use the working folder.
    virtual QString MakeRelativePath(const QString& strPath);
    // A leading "*" is dropped; a path holding ":" or starting with "//" is kept; any other is joined
    // to the active document's folder and cleaned.
    virtual QString MakeAbsolutePath(const QString& strPath);
    // The two rules against a given folder, for implementations that know the document's.
    static QString MakeRelativePathTo(const QString& strFolder, const QString& strPath);
    static QString MakeAbsolutePathIn(const QString& strFolder, const QString& strPath);
    // Fails, leaving the destination alone, when a file is there already.
    virtual bool CopyFile(const QString& strFrom, const QString& strTo);
    // A new[] block of nChannels x nNewWidth x nNewHeight bytes, or null.
    virtual uint8_t* ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                                   int nNewHeight)
    {
        return nullptr;
    }
    // Shader loading and buffer uploads skip OpenGL work while it is not allowed.
    virtual bool IsOpenGLAllowed() { return false; }
    virtual void SetOpenGLAllowed(bool bAllowed) {}
    // Seconds on the high-resolution counter.
    virtual double GetTime() { return 0.0; }
    // Counted only when called from an OpenMP worker.
    virtual void RequestIdle(float fMilliseconds) = 0;
    virtual void MakeOpenGLCurrent() = 0;
    virtual CTreeModel* GetActiveTreeModel(bool bFlag) = 0;
    virtual ZelDisplaySystem* GetActiveDisplaySystem() = 0;
    virtual void OpenUrl(const QString& strUrl) = 0;
    virtual void ShowHelpPage(const QString& strPage) = 0;
    virtual void AttachPanesToActiveModel() = 0;
    // Shows the rule script of the active tree for editing.
    virtual void EditRuleScript() {}
    virtual void RefreshAssetPanes() = 0;
    // Bakes the texture maps of the nodes at the size into image files: strPath, or a file the user
    // picks when it is empty. bOwnTextureSpace: no unwrapping, every batch drawn where its own
    // texture coordinates put it. The path used; empty when cancelled or when nothing can bake.
    virtual QString BakeNodeMaps(const std::vector<ZelBase*>& /*apNodes*/, int /*nWidth*/, int /*nHeight*/,
                                 const QString& /*strPath*/, bool /*bOwnTextureSpace*/)
    {
        PrintMessage(this, "<warning>Baking node maps: not built yet.\n");
        return QString();
    }
    virtual void ClearPropertyBar() = 0;
    // The property bar's chosen filter tab ("Favorites" while it shows the favourites).
    virtual QString GetPropertyFilterName() { return QString(); }
    // Favourite properties are kept per object type key, by editor name; each change rebuilds the bar.
    virtual void AddFavoriteProperty(const QString& strTypeKey, const QString& strName) {}
    virtual void RemoveFavoriteProperty(const QString& strTypeKey, const QString& strName) {}
    virtual void ClearFavoriteProperties(const QString& strTypeKey) {}
    // A deferred rebuild of the property bar is due: its rows point at properties that may be gone.
    virtual bool IsPropertyBarRebuildPending() { return false; }
    // An object whose properties a sheet may show is going: the sheet drops its rows at once, shown
    // or hidden, since a deferred rebuild would leave them reaching freed properties until then.
    virtual void ForgetPropertyContainer(const ZelPropertyContainer* pObject) {}
    virtual bool AskStopRuleScript() { return false; }
    // The row property of a multi-property for kinds above 21.
    virtual ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                              bool bSaved)
    {
        return nullptr;
    }
    virtual bool IsCtrlDown() { return false; }
    virtual bool IsShiftDown() { return false; }
    virtual bool IsAltDown() { return false; }
    // Alt held under the navigation style where Alt and a button move the camera.
    bool IsAltNavigation() { return IsAltDown() && GetNavigationStyle() == 1; }
    // Whether the mouse button assigned to nKind (0, 1 or 2) is down.
    virtual bool GetInteractionState(int nKind) { return IsNavigationKind(GetNavigationInput(), nKind); }
    // The buttons and keys held now with the control scheme; the main window records them from its
    // event filter. Nothing is held by default.
    virtual SNavigationInput GetNavigationInput();
    // The camera gestures of the control scheme for the input held now.
    bool IsRotateGesture();
    bool IsPanGesture(bool b2DView);
    bool IsZoomGesture(bool b2DView);
    // Maya or 3ds Max; the latter alone.
    bool IsAlternateScheme();
    bool IsMaxScheme();
    // The key of the upper-case character.
    virtual bool IsKeyDown(char chKey) { return false; }
    // A long pass reports progress; a false step means cancelled.
    virtual bool BeginProgress(const QString& strTitle, int nTotal, bool bFlag) { return true; }
    virtual bool StepProgress(int nIndex, const QString& strText) { return true; }
    virtual void EndProgress() {}
    virtual bool IsExportCancelled() = 0;
    virtual bool IsExporting() = 0;
    virtual void ReportExportProgress(const QString& strText, float fFraction) = 0;
    virtual std::array<float, 3> GetUpDirection() { return {0.0f, 1.0f, 0.0f}; }
    // The active view's looking direction in world space.
    virtual std::array<float, 3> GetViewDirection() { return {0.0f, 0.0f, -1.0f}; }
    // A pop-up menu at the cursor; an empty entry is a separator. The chosen entry's index, or -1 when
    // the menu was dismissed (always, without a window).
    virtual int ShowPopupMenu(const QStringList& astrEntries) { return -1; }
    // The active tree window's background menu at the cursor, offering the image when it exists and
    // bAllowImage is set.
    virtual void ShowBackgroundMenu(const QString& strImage, bool bAllowImage) {}
    virtual void UpdateManipulatorHover() {}
    virtual bool IsSpaceDown() { return false; }
    virtual void UpdateFreehandPanel() {}
    // The wind-mode code of the active tree model; selects the vertex attribute layout.
    virtual int GetVertexAttributeLayout() { return 9; }
    // The wind kind of the active tree window: 6 games, 7 visual effects, 8 Lumberyard, any other
    // value legacy (9 without a window). The same code picks the vertex layout, so one answer serves.
    int GetActiveWindKind() { return GetVertexAttributeLayout(); }
    virtual void CancelPendingCompute() {}
    virtual bool UsesBackgroundComputing() { return false; }
    virtual void ImportCamera() {}
    // The program's one ray-tracing device; every Embree scene and geometry is created on it.
    // The application owns it; null when there is none.
    virtual RTCDevice GetRayTracingDevice() { return nullptr; }
    // The largest texture side the user allows, in pixels ("preferences/m_nMaxTextureResolution").
    virtual int GetMaxTextureResolution() { return 2048; }
    // The active document is writing an undo snapshot.
    virtual bool IsRecordingUndo() { return false; }
    // Keeps a copy of the bytes with the active document's newest undo step; the handle names the
    // copy within this session only (never an address) and is 0 when nothing was kept.
    virtual std::int64_t AttachUndoData(const void* pData, std::size_t nLength) { return 0; }
    // The bytes a handle names in the undo step being applied, when the block has exactly nLength
    // bytes; null otherwise, and always outside the applying of an undo step.
    virtual const std::uint8_t* FindUndoData(std::int64_t nHandle, std::size_t nLength) { return nullptr; }

    // The tree window and its tools.
    // The property bar commits the edit it has open, so that it reaches its object first.
    virtual void CommitPropertyEdits() {}
    // The active tree window removes every hand-drawn control-point helper of its model.
    virtual void RemoveControlPointHelpers() {}
    // The active tree window re-places its transform gizmo at its next draw.
    virtual void RequestManipulatorUpdate() {}
    // The active tree window's own settings become the property bar's object.
    virtual void ShowWindowProperties() {}
    // Length of drawn normals in the active tree window; 1 without one.
    virtual float GetNormalsLength() { return 1.0f; }
    // A value of the user's settings store; invalid when the key is absent or there is no store.
    virtual QVariant GetStoredSetting(const QString& strKey) { return {}; }
    virtual void SetStoredSetting(const QString& strKey, const QVariant& value) {}

    // The clock and fresh random values. Code below the application reads neither the system clock
    // nor a process-wide generator itself, so a run can fix both (ZelConsoleApp::FixClock).
    // Whole seconds since 1970 on the wall clock; seeds that differ between sessions follow it.
    virtual std::int64_t GetWallClockSeconds();
    // Nanoseconds on a monotonic counter; time budgets and frame times are measured on it.
    virtual std::int64_t GetMonotonicNanoseconds();
    // Nanoseconds of processor time the calling thread has used: a budget of work on it holds
    // however busy the machine is.
    virtual std::int64_t GetThreadCpuNanoseconds();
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
std::int64_t ZelThreadCpuNanoseconds();
std::uint32_t ZelNextRandomValue();

// For callers that may run without an application or in batch mode. Texts longer than 2047
// characters are cut.
[[gnu::format(printf, 1, 2)]] void ZelReportError(const char* pFormat, ...);
// An operation whose own work has not landed yet says so as an internal error when it is reached,
// through the application's console when there is one.
void ZelReportUnbuilt(const char* pOperation);
// Nothing without a progress hook; callers on several threads are serialised.
[[gnu::format(printf, 2, 3)]] void ZelReportProgress(double dFraction, const char* pFormat, ...);
