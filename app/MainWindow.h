#pragma once

#include "framework/CAppPreferences.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/document/CDocumentConsoleApp.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CConsoleDock;
class CDisplaySystemWidget;
class CAddTemplateDialog;
class CAssetMeshPane;
class CAssets;
class CAssetPane;
class CScriptPane;
class CErrorDialog;
class CGenerationEditor;
class CGenerationEditorDockWidget;
class CIdleScheduler;
class CMiniColorDialog;
class CProgressDialog;
class CRenderModeImageDialog;
class CRenderPhotoDialog;
class CPropertyBar;
class CSplineEditorDialog;
class CTimelineDockWidget;
class CTreeSubWindow;
class CTreeWindow;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSettings;
class QTimer;
class QToolBar;
struct SImportOptions;

// The program's one main window: the document area of open trees, the docks, the menus, the main
// loop's timers, autosave, and the application interface for everything below it.
class MainWindow : public QMainWindow,
                   public CDocumentConsoleApp,
                   public CWidgetKitHost,
                   public CGenerationEditorHost
{
    Q_OBJECT

public:
    // The autosave backups of trees never saved go to this folder of the user's application data.
    // bDiagnostic: every OpenGL error the render buffers drain is reported (never in a normal start).
    explicit MainWindow(QWidget* pParent = nullptr, bool bDiagnostic = false);
    ~MainWindow() override;

    // ---- Trees ----
    // Opens a tree file in a new window; false, with a message, when it does not load.
    bool OpenTree(const QString& strPath);
    // A new tree from a model file (a tree template or a recovered backup): loaded, then untitled.
    bool NewTreeFrom(const QString& strTemplatePath);
    // Saves the active tree; with an empty path to its own file (asking for one when it has none).
    bool SaveActiveTree(const QString& strPath);
    // Under the program's installation (samples, templates, the program itself).
    static bool IsInstalledFile(const QString& strPath);
    CTreeSubWindow* GetActiveTreeWindow() const;
    // The active document's tree window; null without one.
    CTreeWindow* GetActiveTree();
    QList<CTreeSubWindow*> TreeWindows() const;
    // Asks to save each changed tree; false when the user cancels.
    bool ConfirmCloseAll();

    // ---- Start screen, import and tree information (MainWindowStart.cpp) ----
    // The start screen on its New tree, Recent or Samples tab; a pick there is opened.
    void fileNew();
    void fileRecent();
    void ShowStartDialog();
    // From the program's start: prints the ready line and shows the start screen while the user
    // wants it, then also whenever the last tree window closes. Tests never call it.
    void EnableStartScreen();
    // File > Import Tree Parts: a model file, the import choices, then the import into the active tree.
    void fileImport();
    bool ImportTreeParts(CTreeSubWindow& window, const QString& strPath, const SImportOptions& choices);
    // File > Tree Info: edits the active tree's information as one undo step.
    void TreeInfo();

    // ---- Docks ----
    // Adds a dock with its toggle in the Window menu; its object name keys the stored layout.
    void RegisterDock(QDockWidget* pDock, Qt::DockWidgetArea eArea, bool bStartsClosed);
    CConsoleDock* GetConsole() const { return m_pConsole; }
    CPropertyBar* GetPropertyBar() const { return m_pPropertyBar; }
    QDockWidget* GetPropertyDock() const { return m_pPropertyDock; }
    // The node graph of the active tree's generators, shown in the "Generation" dock.
    CGenerationEditor* GetGenerationEditor() const { return m_pGenerationEditor; }
    CGenerationEditorDockWidget* GetGenerationDock() const { return m_pGenerationDock; }
    // The template picker, made once, shown at a screen point.
    void AddGeometryFromTemplate(const QPoint& position);
    // Shows the properties of the active tree's selection.
    void RebuildPropertyBar();
    CIdleScheduler& GetScheduler() const { return *m_pScheduler; }
    const CAppPreferences& GetPreferences() const { return m_preferences; }
    void SetPreferences(const CAppPreferences& preferences);

    // Grabs the window into a PNG after the next draw of the active tree, then quits; the program
    // exits with 1 when the file cannot be written.
    void SaveScreenshotWhenDrawn(const QString& strPath);

    // ---- Shader cache ----
    // The cache file is deleted when the program closes instead of being written; says so.
    void ClearShaderCache();
    bool IsShaderCacheClearRequested() const { return m_bClearShaderCache; }
    // Writes the compiled programs' binaries for the next start (or deletes the file when the
    // preference is off or a clear was asked for) and releases every program.
    void ReleaseShaders();

    // ---- Autosave ----
    // Writes a backup of every changed tree; reports a failure once per tree.
    void AutosaveNow();
    // Offers the backup a previous run left behind: open it as an unsaved tree, or remove it.
    void OfferRecovery();

    // ---- Application interface ----
    void Print(const char* pText) override;
    bool IsHeadless() override { return false; }
    bool IsAutoSaving() override { return m_bAutoSaving; }
    bool SkipsThumbnail() override { return m_bSkipsThumbnail; }
    void SetHeadless(bool) override {}
    bool IsBatchMode() override { return false; }
    void RequestIdle(float fMilliseconds) override;
    void RequestRedraw() override;
    void RequestFullRedraw() override { RequestRedraw(); }
    void RequestPropertyBarRefresh(bool bFull, bool bNow) override;
    void SelectionChanged(bool bRebuild) override;
    // With false, the active tree window deselects everything before the panes refresh.
    void SetAllSelected(bool bSelected) override;
    void ClearPropertyBar() override;
    QString GetPropertyFilterName() override;
    void AddFavoriteProperty(const QString& strTypeKey, const QString& strName) override;
    void RemoveFavoriteProperty(const QString& strTypeKey, const QString& strName) override;
    void ClearFavoriteProperties(const QString& strTypeKey) override;
    bool IsPropertyBarRebuildPending() override { return m_bPropertyBarRebuild; }
    void ForgetPropertyContainer(const ZelPropertyContainer* pObject) override;
    void RequestPropertyFocus(const QString& strKey) override;
    void ShowPropertyGroup(const QString& strKey) override;
    // Clears the selection, selects the active tree window itself and shows and raises the dock.
    void ShowWindowProperties() override;
    bool IsRenderingImage() override;
    void SchedulePropertyBarRedraw(float fMilliseconds) override;
    void UpdateUndoMenu() override;
    int ShowInformation(const QString& strText, int nButtons, int nDefaultButton) override;
    // Asks the wind wizard's questions and runs the wizard on the wind object when accepted.
    void ShowWindWizard(ZelBase* pWindObject) override;
    int ShowQuestion(const QString& strText, int nButtons, int nDefaultButton) override;
    int ShowWarning(const QString& strText, int nButtons, int nDefaultButton) override;
    int ShowError(const QString& strText, int nButtons, int nDefaultButton) override;
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool bSaved) override;
    float GetSceneUnitsScale() override;
    int GetMaxTextureResolution() override { return m_preferences.m_nMaxTextureResolution; }
    bool GetWarnOnEditLoss() override { return m_preferences.m_bWarnAboutNodeEditLosses; }
    bool ConfirmEditLoss(int nCount) override;
    bool UsesBackgroundComputing() override { return m_preferences.m_bBackgroundComputing; }
    // The wind-mode code the active tree window holds, 9 without one; compute workers ask too.
    int GetVertexAttributeLayout() override;
    void SetThreadCount(bool bMultithreaded) override;
    double GetTime() override;
    bool IsCtrlDown() override;
    bool IsShiftDown() override;
    bool IsAltDown() override;
    // The buttons and keys held now, with the control scheme of the preferences.
    SNavigationInput GetNavigationInput() override;
    // Keys held now, from the table the application-wide event filter keeps.
    bool IsKeyDown(char chKey) override;
    bool IsSpaceDown() override { return IsKeyDown(' '); }
    // A left-button drag while a value control has the focus (spin box, thumb wheel, slider, curve
    // editor, property toolbox) or the active tree window's view is being manipulated; never
    // without a tree window.
    bool IsInteracting() override;
    float GetDevicePixelRatio(bool bApply) override;
    void OpenUrl(const QString& strUrl) override;
    // A page of the online manual, in the desktop's browser.
    void ShowHelpPage(const QString& strPage) override;
    bool BeginProgress(const QString& strTitle, int nTotal, bool bFlag) override;
    bool StepProgress(int nIndex, const QString& strText) override;
    void EndProgress() override;
    bool ContinueOperation(int nProgress, const QString& strStatus) override;
    bool IsExportCancelled() override;
    bool IsExporting() override;
    void ReportExportProgress(const QString& strText, float fFraction) override;
    // The export dialog's options belong to no tree: their edits are no undo steps.
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    QVariant GetStoredSetting(const QString& strKey) override;
    void SetStoredSetting(const QString& strKey, const QVariant& value) override;
    void RemoveControlPointHelpers() override;
    bool IsActiveDocumentLoading() override;
    float GetNormalsLength() override;
    int GetManipulatorMode() override;
    int GetManipulatorKind() override;
    bool IsGizmoSpaceToggled() override;
    void ShowHelpText(const QString& strText) override;
    QLabel* GetPropertyHelp() const { return m_pPropertyHelp; }
    // Shows the shader's message and source; true for Retry.
    bool ShowShaderError(const QString& strMessage, const QString& strSource) override;
    void RequestGenerationEditorRefresh(bool bFull, bool bLayoutNow) override;
    void RefreshGenerationEditorLayout() override;
    // ---- Image renders (MainWindowRender.cpp) ----
    void RenderTreeImage(ZelBase* pSubject) override;
    void RenderMaterialImage(ZelBase* pSubject) override;
    std::vector<std::uint8_t> RenderDocumentThumbnail(CTreeDocument* pDocument) override;
    // The Render Images dialog of a kind (0 tree image, 1 material, 2 sequence) for the active tree.
    void OpenImageDialog(int nKind, ZelBase* pCamera);

    // ---- Services on the active tree window (MainWindowServices.cpp) ----
    void DeselectAll() override;
    // The rename dialog for the selection; each renamed object is one "rename" undo record.
    void RenameSelection() override;
    void EditGenerators() override;
    void EditNodes() override;
    void EnterGeneratorEditMode() override;
    // 0 generator editing, 1 node editing, 2 freehand drawing.
    void SetManipulatorMode(int nMode) override;
    bool IsBeautyRender() override;
    bool IsDiagnosticMode() override { return m_bDiagnosticMode; }
    int GetQualitySampleCount() override;
    // Whether selected generators and nodes are highlighted.
    bool GetPreferenceFlag() override;
    void RequestSelectionUpdate() override;
    void RequestWindowRefresh() override;
    void RefreshMessages() override;
    // Saving or restoring an undo step: property actions wait.
    bool IsActiveDocumentBusy() override;
    void CancelPendingCompute() override;
    // The field being typed into in the property bar finishes its edit.
    void CommitPropertyEdits() override;
    void AddDisplayObject(ZelDisplayObject* pObject) override;
    void RemoveDisplayObject(ZelDisplayObject* pObject) override;
    void RequestManipulatorUpdate() override;
    void UpdateManipulatorHover() override;
    int ShowPopupMenu(const QStringList& astrEntries) override;
    void ShowBackgroundMenu(const QString& strImage, bool bAllowImage) override;

    // ---- Low-detail navigation (MainWindowNavigation.cpp) ----
    // The full tree returns in every tree window 2 ms after the view stops.
    void RequestRecoverFromDegradation() override;
    // "Import Camera from fbx": each chosen file becomes a capture camera of the active tree.
    void ImportCamera() override;
    void MakeWindowContextCurrent() override;
    // Buffer objects until they failed once, and never while the active window conserves the
    // graphics card's memory.
    bool CanUseFastRendering() override;
    void RenderPhoto(CSceneCamera* pCamera) override;
    void RefreshMaterialPreviews() override;

    // ---- Widget kit host ----
    void EditColor(const QString& strTitle, const QColor& colour, QObject* pReceiver, const char* pszSlot,
                   const QPoint& position) override;
    QString GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                            const QString& strPath) override;
    QStringList GetOpenFileNames(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                 const QString& strPath) override;
    void ShowContextHelp(ZelPropertyContainer* pSubject, const QString& strGroup) override;
    void EditSpline(const std::vector<CSplineProperty*>& apProperties, int nMode, const QPoint& position, float fStart,
                    float fEnd, int nLevel) override;
    QString GetSaveFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                            const QString& strSuggested) override;
    void ImportMaterialAsset() override;
    void ImportMeshAsset() override;
    // Mesh wizard: asks what to do with a mesh just added to the active tree's library, and does it.
    void OfferMeshWizard(int nMeshId) override;
    bool AskImportChoices(SImportOptions& choices) override;
    void ShowAssetInPane(int nKind, int nId) override;
    CNodeManipulator* GetActiveNodeManipulator() override;
    void UpdateFreehandPanel() override;

    // Tools > ambient occlusion, on the active tree window's model.
    void ComputeAmbientOcclusion() override;
    void ClearAmbientOcclusion() override;

    // ---- Generation editor host ----
    bool HasActiveTreeWindow() override;
    void AddCollisionObject(bool bCapsule) override;
    void GenerateCollisionPrimitives() override;
    void AddForceFromGenerators() override;
    void AddForceOfKind(int nKind) override;
    void SetForceActionIcon(QAction* pAction, int nForceType, std::uint32_t uColor) override;
    void ShowSceneObjectMenu(ESceneObjectMenu eKind) override;
    QString GetSaveFileName(const QString& strCaption, const QString& strFilter) override;
    void DeleteSelectedSceneObjects() override;
    void ShowMessagesDialog() override;
    // Asks for the image file with the "Save Image" prompt when no path is given.
    QString BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight,
                         const QString& strPath, bool bOwnTextureSpace) override;

    // The one curve editor, made when it is first needed.
    CSplineEditorDialog* GetSplineEditor();

    // ---- Timeline ----
    CTimelineDockWidget* GetTimeline() const { return m_pTimeline; }
    void RefreshTimeline() override;
    // Leaves both untouched without the dock.
    void GetTimelineRange(std::uint32_t& uiStart, std::uint32_t& uiEnd) const;
    void SetTimelineFrame(std::uint32_t uiFrame);
    // Asks for a growth style and prepares the active tree for a growth animation.
    void SlotGrowthWizard();
    // ---- Asset panes ----
    // Puts the pane into a dock of its own, titled with the pane's object name; ShowAsset finds it
    // by its kind code and AttachAssetPanes hands it the active tree in the order of registration.
    void RegisterAssetPane(CAssetPane* pPane, const QString& strDockName, const QString& strPaneName, bool bStartsClosed);
    // A dock titled with the pane's object name, tabbed beside the properties.
    void RegisterTabbedDock(QWidget* pPane, const QString& strDockName, bool bStartsClosed);
    // A tab beside the properties, brought to the front whenever the Window menu shows it.
    void TabBesideProperties(QDockWidget* pDock);
    void AttachAssetPanes();
    void AttachPanesToActiveModel() override { AttachAssetPanes(); }
    void RefreshAssetPanes() override;
    void RequestAssetRefresh(int nKind) override;
    // Shows the kind's dock and makes the record current, named by its id or, with bByIndex, its index.
    void ShowAsset(int nKind, int nId, bool bByIndex);
    // Meshes and material sets docks (MainWindowAssets.cpp).
    // The mesh pane's cutout editing of its current mesh, for the material's cutout.
    void EditCutout(int nMaterialId);
    bool HasCutoutEditor() const override;
    void EditCutoutMesh(CAssets& assets, int nMeshIndex) override;
    void EditCutoutOfMaterial(int nMeshId, int nMaterialId) override;
    // Served once by the next idle step; the latest request's flag wins.
    void RequestMeshPaneRefresh(bool bMarkPreviewDirty) override;
    void RefreshMaterialSetPane() override;
    CAssetMeshPane* GetMeshPane() const;
    // ---- Rules dock (MainWindowRules.cpp) ----
    void EditRuleScript() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateMenus();
    // Reads a tree file into a new window. A template (or backup) opens as a new untitled tree and
    // leaves the recent files and the open dialog's folder as they were.
    bool LoadTree(const QString& strPath, bool bAsTemplate);
    enum class ELaunchTab
    {
        New,
        Recent,
        Samples
    };
    void AddStartCommands(QMenu* pFile, QAction* pOpen, QAction* pClose);
    void RunLaunchDialog(ELaunchTab eTab);
    void ShowStartScreenIfWanted();
    void CreateTimelineDock();
    void AddTimelineCommands(QMenu* pTools);
    // Playback steps from the idle and draw steps; the idle step reloads the dock too.
    void ServiceTimeline(bool bIdle);
    // The export manager's windows and renderers for the runs of this window.
    void InstallExportServices();
    void AddImageRenderActions(QMenu* pFile);
    // File > "Export World Building Data..." and "Export Test Data...".
    void AddWorldDataActions(QMenu* pFile);
    void SlotExportWorldBuildingData();
    // The generators' node and polygon counts as text, one line each.
    void SlotExportTestData();
    // Tools > "Remove Unused Assets": every asset nothing refers to goes, as one undo step.
    void SlotRemoveUnusedAssets();
    // Tools > "Scale Scene...": the active tree scaled by a factor as one undo step, its placements
    // or, when asked, its generators' absolute sizes.
    void SlotScaleScene();
    // After the preferences change the scene units: the open trees converted to them, if the user
    // agrees, so that they keep their size.
    void ConvertSceneUnits(float fOldScale, float fNewScale);
    // Tools > "Scene unit conversion": the active tree rescaled from its file's scene unit to the
    // current one as one undo step; nothing when the two agree.
    void SlotConvertToSceneUnit();
    // The unit a tree's sizes are in: its file's, feet for a file that named none.
    static float TreeSceneUnit(const CTreeModel& model);
    bool CanConvertToSceneUnit() const;
    void RescaleTree(CTreeSubWindow& window, float fFactor, bool bAbsoluteSizes, const QString& strDescription);
    // File > Render Photo...: the photo dialog over the active tree, through its active scene camera.
    void SlotRenderPhoto();
    // The one photo dialog of the run, made on first use.
    void RunPhotoDialog(CSceneCamera* pCamera, bool bUseActiveCamera);
    void CreateDocks();
    void CreateGenerationDock();
    // The model library: the samples' thumbnails, a click opens the tree (Window > Library).
    void CreateLibraryDock();
    void CreateAssetDocks();
    void CreateRulesDock();
    // Hands the rules pane the active tree; the idle step re-attaches it when the tree changed.
    void AttachRulesPane();
    void RefreshRulesPane();
    // The asset panes' own preferences.
    void ApplyAssetPreferences();
    void RefreshMaterialPanePreviews();
    // The idle step's share of the asset panes: attaching after a selection change, asked refreshes.
    void ServiceAssetPanes();
    // The idle step's share of the generation editor: arrangement, glide and repaint.
    void ServiceGenerationEditor();
    // The idle step's share of the window and selection refresh requests.
    void ServicePendingWindowRequests();
    // The active tree's status line, as its view's status panel shows it.
    void RefreshStatusBar();
    // A tree window's add-geometry button: the template picker, or the template menu at the pointer.
    void OnAddGeometryRequested(const QPoint& position, bool bPicker);
    // After a tree is opened: its legacy generators are worth upgrading.
    void WarnAboutLegacyGenerators();
    void RestoreLayout();
    void SaveLayout();
    void RefreshRecentMenu();
    void RefreshNewMenu();
    void RefreshWindowTitle();
    QMdiSubWindow* AddTreeWindow(CTreeSubWindow* pWindow);
    void OnSubWindowActivated(QMdiSubWindow* pSubWindow);
    void OnIdle();
    void OnDraw();
    // strSelectedFilter, when given, is the filter chosen first.
    QString AskSaveFileName(const QString& strCaption, const QString& strFilter, const QString& strSuggested,
                            const QString& strSelectedFilter = QString());
    int ShowMessageBox(int nKind, const QString& strText, int nButtons, int nDefaultButton);
    // A changed tree may be saved, discarded or kept open; false when the user keeps it.
    bool ConfirmClose(CTreeSubWindow* pWindow);
    void DiscardBackup(CTreeSubWindow* pWindow);
    void ShowPendingPropertyPath();

    // Slots of the menus
    void SlotOpen();
    // A new tree window whose generators come from strokes drawn on the sketch pad.
    void SlotNewFromSketch();
    void SlotSave();
    void SlotSaveAs();
    // File > Save Incremental: the active tree into the next numbered file beside its own
    // (oak.avp, oak_001.avp, oak_002.avp, ...), which it goes on in.
    void SlotSaveIncremental();
    void SlotExport();
    void SlotCloseTree();
    void SlotUndo();
    void SlotRedo();
    void ShowRestoredDocument(CTreeDocument& document);
    void SlotDelete();
    // The name a save dialog starts with: the tree's own file name, or "Untitled.avp".
    static QString SuggestedTreeFileName(CTreeSubWindow& window);
    // After an undo or redo step.
    void ShowRestoredValues();
    void SlotPreferences();
    // The held preferences re-read from the settings store, where the ribbon, the messages window
    // and the views' menu change some of them without the dialog.
    void CatchUpPreferences();
    // Tools > "Atlas Creator..." over the active tree window.
    void SlotAtlasCreator();
    void SlotMessages();
    void SlotAbout();

    CAppPreferences m_preferences;
    QMdiArea* m_pMdiArea = nullptr;
    CConsoleDock* m_pConsole = nullptr;
    CIdleScheduler* m_pScheduler = nullptr;
    QMenu* m_pNewMenu = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QMenu* m_pWindowMenu = nullptr;
    QAction* m_pUndoAction = nullptr;
    QAction* m_pRedoAction = nullptr;
    QAction* m_pUndoSelectionAction = nullptr;
    QAction* m_pRedoSelectionAction = nullptr;
    QAction* m_pPasteAction = nullptr;
    QTimer* m_pAutosaveTimer = nullptr;
    QElapsedTimer m_clock;
    // Qt key codes held now; emptied when the application loses the focus, whose releases it misses.
    std::set<int> m_setHeldKeys;
    QPointer<CProgressDialog> m_pProgress;
    // Set while a node bake draws: the idle and draw steps wait.
    bool m_bExporting = false;
    bool m_bPropertyBarRefresh = false;
    // A full refresh makes the rows again; the rows point at properties that may be gone meanwhile.
    bool m_bPropertyBarRebuild = false;
    CPropertyBar* m_pPropertyBar = nullptr;
    QDockWidget* m_pPropertyDock = nullptr;
    QLabel* m_pPropertyHelp = nullptr;
    CMiniColorDialog* m_pColorDialog = nullptr;
    CSplineEditorDialog* m_pSplineEditor = nullptr;
    CTimelineDockWidget* m_pTimeline = nullptr; // owned by its dock
    // A group path the bar scrolls to once its rows are laid out.
    QString m_strPendingPropertyPath;
    std::map<QString, bool> m_mapBackupFailureReported;
    bool m_bAutoSaving = false;
    bool m_bSkipsThumbnail = false;
    QString m_strScreenshotPath;
    // Draws seen since the tree computed, while a screenshot waits; the first ones are plain paints.
    static constexpr int knScreenshotDraws = 6;
    // How often an idle step held back by a modal dialog or an export asks again.
    static constexpr float kfIdleRetryMs = 100.0f;
    int m_nScreenshotDraws = 0;
    CErrorDialog* m_pMessages = nullptr;
    CGenerationEditor* m_pGenerationEditor = nullptr; // owned by its view
    CGenerationEditorDockWidget* m_pGenerationDock = nullptr;
    CAddTemplateDialog* m_pTemplatePicker = nullptr;
    CDisplaySystemWidget* m_pGenerationView = nullptr;
    bool m_bGenerationArrangePending = false;
    bool m_bGenerationRefreshPending = false;
    bool m_bDiagnosticMode = false;
    bool m_bSelectionUpdatePending = false;
    bool m_bWindowRefreshPending = false;
    bool m_bClearShaderCache = false;
    bool m_bShadersReleased = false;
    bool m_bEchoToTerminal = false;
    std::vector<CAssetPane*> m_apAssetPanes; // owned by their docks
    bool m_bAssetAttachPending = false;
    bool m_bStartScreenEnabled = false;
    bool m_bLaunchDialogRunning = false;
    std::set<int> m_setAssetRefreshKinds;
    bool m_bMeshPaneRefreshPending = false;
    bool m_bMeshPaneRefreshDirty = false;
    CRenderModeImageDialog* m_apImageDialogs[3] = {};
    CRenderPhotoDialog* m_pPhotoDialog = nullptr;
    CScriptPane* m_pScriptPane = nullptr; // owned by its dock
};
