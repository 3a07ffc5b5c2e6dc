#include "app/MainWindow.h"

#include "app/CConsoleDock.h"
#include "app/CIdleScheduler.h"
#include "app/CPreferencesDialog.h"
#include "app/CRecentFiles.h"
#include "app/CTreeSubWindow.h"
#include "assets/CAssets.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelDisplaySystem.h"
#include "gui/editing/CFreehandWidget.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CErrorDialog.h"
#include "gui/kit/CMiniColorDialog.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/rules/CRuleScript.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QActionGroup>
#include <QMenu>
#include <QShortcut>
#include <QPushButton>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QOpenGLContext>
#include <QSettings>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QTimer>
#include <QToolBar>

#include <unistd.h>

#include <cstdio>

#include <omp.h>

MainWindow::MainWindow(QWidget* pParent, bool bDiagnostic) : QMainWindow(pParent), m_bDiagnosticMode(bDiagnostic)
{
    m_clock.start();
    m_bEchoToTerminal = isatty(STDERR_FILENO) != 0;
    setObjectName(QStringLiteral("MainWindow"));
    CWidgetKitHost::Set(this);
    // The window's views own GL contexts; textures and buffers may be made in them.
    SetOpenGLAllowed(true);
    // Without any OpenGL context every save would try, and fail, to render its thumbnail.
    {
        QOpenGLContext probe;
        m_bSkipsThumbnail = !probe.create();
    }
    QSettings settings;
    m_preferences.Load(settings);
    CTreeModel::SetStartingDisplayMode(m_preferences.m_nSelectionStyle);
    CTreeSubWindow::SetViewportSamples(m_preferences.m_nViewportSamples);
    SetAppOptionFlags(m_preferences.m_bReversePanning, m_preferences.m_bReverseRotating,
                      m_preferences.m_bReverseZooming);

    m_pScheduler = new CIdleScheduler(this);
    connect(m_pScheduler, &CIdleScheduler::Idle, this, &MainWindow::OnIdle);
    connect(m_pScheduler, &CIdleScheduler::Draw, this, &MainWindow::OnDraw);

    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("DocumentArea"));
    m_pMdiArea->setViewMode(QMdiArea::TabbedView);
    m_pMdiArea->setTabsClosable(true);
    m_pMdiArea->setDocumentMode(true);
    // Tiles that do not fit scroll inside the area: with scroll bars off, tiling would grow the
    // main window to their minimum sizes.
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::OnSubWindowActivated);

    CreateMenus();
    InstallExportServices();
    CreateDocks();
    RestoreLayout();
    SetThreadCount(m_preferences.m_bMultithreaded);

    m_pAutosaveTimer = new QTimer(this);
    connect(m_pAutosaveTimer, &QTimer::timeout, this, &MainWindow::AutosaveNow);
    SetPreferences(m_preferences);

    statusBar()->showMessage(tr("Ready"));
    RefreshWindowTitle();
    ZelSysApp::PrintMessage(this, "Arborvane %s\n", qPrintable(QCoreApplication::applicationVersion()));
    // Keys held are asked for wherever the focus is: the filter sees every key event.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    // The trees go before the application interface they report to, without asking again.
    m_pScheduler->SetClosing(true);
    AttachRulesPane();
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList())
    {
        // The tree before its frame: a tree going asks for the active window's context, which a
        // frame half destroyed cannot answer.
        delete pSubWindow->widget();
        delete pSubWindow;
    }
    SetDocument(nullptr);
}

void MainWindow::CreateMenus()
{
    QMenu* pFile = menuBar()->addMenu(tr("&File"));
    m_pNewMenu = pFile->addMenu(tr("&New"));
    connect(m_pNewMenu, &QMenu::aboutToShow, this, &MainWindow::RefreshNewMenu);
    RefreshNewMenu();
    pFile->addAction(tr("New from Sketch..."), this, &MainWindow::SlotNewFromSketch);
    QAction* pOpen = pFile->addAction(tr("&Open..."), this, &MainWindow::SlotOpen);
    pOpen->setShortcut(QKeySequence::Open);
    m_pRecentMenu = pFile->addMenu(tr("Open &Recent"));
    // A submenu disabled while the list was empty never shows, so the File menu refreshes it.
    connect(pFile, &QMenu::aboutToShow, this, &MainWindow::RefreshRecentMenu);
    RefreshRecentMenu();
    pFile->addAction(tr("Import material asset..."), this, &MainWindow::ImportMaterialAsset);
    pFile->addAction(tr("Import mesh asset..."), this, &MainWindow::ImportMeshAsset);
    pFile->addSeparator();
    QAction* pSave = pFile->addAction(tr("&Save"), this, &MainWindow::SlotSave);
    pSave->setShortcut(QKeySequence::Save);
    QAction* pSaveAs = pFile->addAction(tr("Save &As..."), this, &MainWindow::SlotSaveAs);
    // The platform gives no Save As keys outside a desktop environment.
    pSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* pSaveIncremental = pFile->addAction(tr("Save &Incremental"), this, &MainWindow::SlotSaveIncremental);
    pSaveIncremental->setStatusTip(tr("Saves the tree as the next numbered version of its file and goes on in that one"));
    QAction* pExport = pFile->addAction(tr("&Export..."), this, &MainWindow::SlotExport);
    pExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    AddImageRenderActions(pFile);
    AddWorldDataActions(pFile);
    pFile->addSeparator();
    QAction* pClose = pFile->addAction(tr("&Close"), this, &MainWindow::SlotCloseTree);
    pClose->setShortcut(QKeySequence::Close);
    QAction* pQuit = pFile->addAction(tr("&Quit"), this, &QWidget::close);
    pQuit->setShortcut(QKeySequence::Quit);
    AddStartCommands(pFile, pOpen, pClose);

    QMenu* pEdit = menuBar()->addMenu(tr("&Edit"));
    m_pUndoAction = pEdit->addAction(tr("Nothing to undo"), this, &MainWindow::SlotUndo);
    m_pUndoAction->setShortcut(QKeySequence::Undo);
    m_pRedoAction = pEdit->addAction(tr("Nothing to redo"), this, &MainWindow::SlotRedo);
    // Both conventions: Ctrl+Shift+Z and Ctrl+Y.
    QList<QKeySequence> aRedoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!aRedoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        aRedoKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    m_pRedoAction->setShortcuts(aRedoKeys);
    pEdit->addSeparator();
    // The active tree window's clipboard and selection, as its own keys and menus reach them. What
    // the command put on the clipboard enables Paste at once, for its keys too.
    const auto onTree = [this](void (CTreeWindow::*pSlot)()) {
        return [this, pSlot] {
            if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
                (pWindow->GetTreeWindow().*pSlot)();
            UpdateUndoMenu();
        };
    };
    pEdit->addAction(tr("Cu&t"), this, onTree(&CTreeWindow::SlotCut))->setShortcut(QKeySequence::Cut);
    pEdit->addAction(tr("&Copy"), this, onTree(&CTreeWindow::SlotCopy))->setShortcut(QKeySequence::Copy);
    m_pPasteAction = pEdit->addAction(tr("&Paste"), this, onTree(&CTreeWindow::SlotPaste));
    m_pPasteAction->setShortcut(QKeySequence::Paste);
    pEdit->addAction(tr("Select &All"), this, [this] {
        if (GetActiveTreeWindow() != nullptr)
            SetAllSelected(true);
    })->setShortcut(QKeySequence::SelectAll);
    QAction* pDelete = pEdit->addAction(tr("&Delete"), this, &MainWindow::SlotDelete);
    pDelete->setShortcut(QKeySequence::Delete);
    pDelete->setStatusTip(tr("Deletes the selected objects, or the selected vertices alone when there are any"));
    pEdit->addSeparator();
    m_pUndoSelectionAction = pEdit->addAction(tr("Undo Selection"), this, [this] {
        if (CTreeDocument* pDocument = GetActiveDocument())
        {
            pDocument->UndoSelection();
            UpdateUndoMenu();
        }
    });
    m_pRedoSelectionAction = pEdit->addAction(tr("Redo Selection"), this, [this] {
        if (CTreeDocument* pDocument = GetActiveDocument())
        {
            pDocument->RedoSelection();
            UpdateUndoMenu();
        }
    });
    // A copy made by the tree window's own keys or by the generation editor tells the menu nothing.
    connect(pEdit, &QMenu::aboutToShow, this, &MainWindow::UpdateUndoMenu);
    UpdateUndoMenu();

    // The active tree's render modes, listed afresh each time the menu opens.
    QMenu* pRender = menuBar()->addMenu(tr("&Render"));
    connect(pRender, &QMenu::aboutToShow, this, [this, pRender] {
        pRender->clear();
        if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        {
            pWindow->GetTreeWindow().BuildRenderModeMenu(pRender, false, QString());
            pWindow->GetTreeWindow().BuildRenderModeMenu(pRender, true, QString());
            pRender->addSeparator();
        }
        pRender->addAction(tr("Clear Shader Cache"), this, &MainWindow::ClearShaderCache);
    });
    // The menu lists the installed modes with Ctrl+1 to Ctrl+9; the keys work wherever the focus is.
    for (int nNumber = 1; nNumber <= 9; ++nNumber)
    {
        auto* pShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + nNumber)), this);
        connect(pShortcut, &QShortcut::activated, this, [this, nNumber] {
            if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
                pWindow->GetTreeWindow().SelectRenderMode(nNumber - 1);
        });
    }

    QMenu* pView = menuBar()->addMenu(tr("&View"));
    QMenu* pLayout = pView->addMenu(tr("Layout"));
    constexpr const char* kapLayouts[] = {"One", "Four", "Two (over under)", "Two (side by side)"};
    auto* pLayouts = new QActionGroup(pLayout);
    for (int i = 0; i < 4; ++i)
    {
        QAction* pAction = pLayout->addAction(tr(kapLayouts[i]), this, [this, i] {
            if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
                pWindow->GetTreeWindow().SetViewLayout(i);
        });
        pAction->setCheckable(true);
        pLayouts->addAction(pAction);
    }
    connect(pLayout, &QMenu::aboutToShow, this, [this, pLayout] {
        CTreeSubWindow* pWindow = GetActiveTreeWindow();
        const int nLayout = pWindow != nullptr ? pWindow->GetTreeWindow().GetViewLayout() : -1;
        const QList<QAction*> apActions = pLayout->actions();
        for (int i = 0; i < apActions.size(); ++i)
        {
            apActions[i]->setEnabled(pWindow != nullptr);
            apActions[i]->setChecked(i == nLayout);
        }
    });

    m_pWindowMenu = menuBar()->addMenu(tr("&Window"));
    // Cascaded and tiled windows are windows of their own, without the tabs.
    m_pWindowMenu->addAction(tr("Cascade"), this, [this] {
        m_pMdiArea->setViewMode(QMdiArea::SubWindowView);
        m_pMdiArea->cascadeSubWindows();
    });
    m_pWindowMenu->addAction(tr("Tile"), this, [this] {
        m_pMdiArea->setViewMode(QMdiArea::SubWindowView);
        m_pMdiArea->tileSubWindows();
    });
    m_pWindowMenu->addAction(tr("Messages..."), this, &MainWindow::SlotMessages);
    m_pWindowMenu->addSeparator();

    QMenu* pTools = menuBar()->addMenu(tr("&Tools"));
    AddTimelineCommands(pTools);
    pTools->addAction(tr("Compute Ambient Occlusion"), this, [this] { ComputeAmbientOcclusion(); });
    pTools->addAction(tr("Clear Ambient Occlusion"), this, [this] { ClearAmbientOcclusion(); });
    pTools->addAction(tr("Remove Unused Assets"), this, &MainWindow::SlotRemoveUnusedAssets);
    pTools->addAction(tr("Scale Scene..."), this, &MainWindow::SlotScaleScene);
    QAction* pUnitConversion = pTools->addAction(tr("Scene unit conversion"), this, &MainWindow::SlotConvertToSceneUnit);
    pUnitConversion->setObjectName(QStringLiteral("SceneUnitConversion"));
    pUnitConversion->setEnabled(false);
    pTools->addSeparator();
    // The atlas maker works on the active tree window's materials.
    QAction* pAtlasCreator = pTools->addAction(tr("Atlas Creator..."), this, &MainWindow::SlotAtlasCreator);
    pAtlasCreator->setEnabled(false);
    connect(pTools, &QMenu::aboutToShow, this, [this, pAtlasCreator, pUnitConversion] {
        pAtlasCreator->setEnabled(GetActiveTreeWindow() != nullptr);
        pUnitConversion->setEnabled(CanConvertToSceneUnit());
    });
    pTools->addSeparator();
    QAction* pPreferences = pTools->addAction(tr("&Preferences..."), this, &MainWindow::SlotPreferences);
    pPreferences->setShortcut(QKeySequence::Preferences);

    QMenu* pHelp = menuBar()->addMenu(tr("&Help"));
    // The manual's page of what is selected, or its first page.
    QAction* pManual = pHelp->addAction(tr("&Manual"), this, [this] {
        const std::vector<ZelPropertyContainer*>& apShown = m_pPropertyBar->GetObjects();
        const QString strPage = apShown.size() == 1 ? apShown.front()->GetHelpFile() : QString();
        ShowHelpPage(strPage.isEmpty() ? QStringLiteral("index.html") : strPage);
    });
    pManual->setShortcut(QKeySequence::HelpContents);
    pHelp->addAction(tr("&About Arborvane"), this, &MainWindow::SlotAbout);
}

void MainWindow::CreateDocks()
{
    m_pConsole = new CConsoleDock(this);
    RegisterDock(m_pConsole, Qt::BottomDockWidgetArea, false);
    m_pPropertyDock = new QDockWidget(tr("Properties"), this);
    m_pPropertyDock->setObjectName(QStringLiteral("PropertyDock"));
    m_pPropertyBar = new CPropertyBar(m_pPropertyDock);
    auto* pFreehand = new CFreehandWidget(m_pPropertyBar);
    m_pPropertyBar->SetFreehandPanel(pFreehand, [pFreehand] { pFreehand->SyncWithTreeWindow(); });
    // The help area under the rows: texts of what the pointer is over in the view.
    auto* pPropertyArea = new QWidget(m_pPropertyDock);
    auto* pPropertyLayout = new QVBoxLayout(pPropertyArea);
    pPropertyLayout->setContentsMargins(0, 0, 0, 0);
    pPropertyLayout->setSpacing(0);
    pPropertyLayout->addWidget(m_pPropertyBar, 1);
    m_pPropertyHelp = new QLabel(pPropertyArea);
    m_pPropertyHelp->setObjectName(QStringLiteral("PropertyHelp"));
    m_pPropertyHelp->setWordWrap(true);
    m_pPropertyHelp->setMargin(4);
    m_pPropertyHelp->hide();
    pPropertyLayout->addWidget(m_pPropertyHelp);
    m_pPropertyDock->setWidget(pPropertyArea);
    RegisterDock(m_pPropertyDock, Qt::RightDockWidgetArea, false);
    CreateTimelineDock();
    CreateGenerationDock();
    CreateLibraryDock();
    CreateAssetDocks();
    CreateRulesDock();
}

void MainWindow::RegisterDock(QDockWidget* pDock, Qt::DockWidgetArea eArea, bool bStartsClosed)
{
    addDockWidget(eArea, pDock);
    QAction* pToggle = pDock->toggleViewAction();
    pToggle->setText(pDock->windowTitle());
    m_pWindowMenu->addAction(pToggle);
    if (bStartsClosed)
        pDock->hide();
}

void MainWindow::RestoreLayout()
{
    QSettings settings;
    const QByteArray geometry = settings.value(QStringLiteral("MainWindow/geometry")).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(1280, 860);
    // The side docks run the window's whole height, so that the property bar has room for an
    // unfolded group beside the stacked headers of the others.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // Docks the stored state does not know keep their defaults; unknown names in it are skipped.
    const QByteArray state = settings.value(QStringLiteral("MainWindow/state")).toByteArray();
    if (state.isEmpty() || !restoreState(state))
    {
        // Wide enough for a value beside its label.
        resizeDocks({m_pPropertyDock}, {CScrollableToolbox::Scaled(360)}, Qt::Horizontal);
    }
    // A screen that went away since may have held the window: bring it back onto one that exists.
    const QRect frame = frameGeometry();
    bool bVisible = false;
    for (const QScreen* pScreen : QGuiApplication::screens())
        bVisible = bVisible || pScreen->availableGeometry().intersects(frame.adjusted(40, 40, -40, -40));
    if (!bVisible && QGuiApplication::primaryScreen() != nullptr)
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        resize(size().boundedTo(available.size()));
        move(available.topLeft());
    }
    if (settings.value(QStringLiteral("MainWindow/maximized"), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::SaveLayout()
{
    QSettings settings;
    settings.setValue(QStringLiteral("MainWindow/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("MainWindow/state"), saveState());
    settings.setValue(QStringLiteral("MainWindow/maximized"), isMaximized());
}

void MainWindow::SetPreferences(const CAppPreferences& preferences)
{
    const CAppPreferences previous = m_preferences;
    m_preferences = preferences;
    QSettings settings;
    // Only what changed: the ribbon, the messages window and the views write some of these keys too.
    m_preferences.SaveChanges(settings, previous);
    // The selection style is program-wide: every open tree redraws in it.
    CTreeModel::SetStartingDisplayMode(m_preferences.m_nSelectionStyle);
    CTreeSubWindow::SetViewportSamples(m_preferences.m_nViewportSamples);
    for (CTreeSubWindow* pWindow : TreeWindows())
    {
        CTreeModel& model = pWindow->GetTreeWindow().GetModel();
        model.SetSelectionBuffersDirty();
        // Materials of the default resolution load again at the new size.
        if (m_preferences.m_nMaxTextureResolution != previous.m_nMaxTextureResolution && model.GetAssets() != nullptr)
            model.GetAssets()->InvalidatePreferredSizeTextures();
    }
    RequestRedraw();
    SetAppOptionFlags(m_preferences.m_bReversePanning, m_preferences.m_bReverseRotating,
                      m_preferences.m_bReverseZooming);
    SetThreadCount(m_preferences.m_bMultithreaded);
    ApplyAssetPreferences();
    m_pPropertyBar->SetToolboxOption(m_preferences.m_bUseGroupStacking);
    m_pPropertyBar->SetSmoothScrolling(m_preferences.m_bSmoothScrolling);
    if (m_preferences.m_nAutosaveMinutes > 0)
        m_pAutosaveTimer->start(m_preferences.m_nAutosaveMinutes * 60 * 1000);
    else
        m_pAutosaveTimer->stop();
}

void MainWindow::RefreshWindowTitle()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    setWindowTitle(pWindow != nullptr ? pWindow->Title() + QStringLiteral(" - Arborvane") : QStringLiteral("Arborvane"));
}

void MainWindow::OnSubWindowActivated(QMdiSubWindow* pSubWindow)
{
    auto* pWindow = pSubWindow != nullptr ? qobject_cast<CTreeSubWindow*>(pSubWindow->widget()) : nullptr;
    SetDocument(pWindow != nullptr ? &pWindow->GetDocument() : nullptr);
    // A window new to the area may not have heard from its wind object yet.
    if (pWindow != nullptr)
        pWindow->GetTreeWindow().RefreshWindMode();
    if (m_pMessages != nullptr)
    {
        m_pMessages->SetModel(pWindow != nullptr ? &pWindow->GetDocument().GetModel() : nullptr);
        m_pMessages->FillMessageList();
    }
    RefreshWindowTitle();
    UpdateUndoMenu();
    RebuildPropertyBar();
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->SetModel(pWindow != nullptr ? &pWindow->GetDocument().GetModel() : nullptr);
    if (m_pGenerationDock != nullptr)
        m_pGenerationDock->UpdateToolbar();
    RefreshTimeline();
    AttachAssetPanes();
    RequestRedraw();
}

void MainWindow::OnIdle()
{
    if (m_pScheduler->IsClosing())
        return;
    // The step waits for the modal dialog or the export to end, and asks again: what was asked
    // meanwhile (a property bar rebuild, which every property sheet's painting waits for) would
    // otherwise wait for some later request.
    if (QApplication::activeModalWidget() != nullptr || IsExporting())
    {
        RequestIdle(kfIdleRetryMs);
        return;
    }
    m_pConsole->Flush();
    // A changed rule reruns the script before the step closes, so that one undo takes back the
    // value and what the run changed.
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
    {
        CRuleScript* pRules = pWindow->GetTreeWindow().GetModel().GetRuleScript();
        if (pRules != nullptr && !pRules->IsRunning())
        {
            if (pRules->IsDirty())
                pRules->Refresh();
            else if (pRules->IsUpdateDeferred())
                pRules->Update();
        }
    }
    if (CTreeDocument* pDocument = GetActiveDocument())
    {
        pDocument->FinalizeUndoStep();
        // What was selected since the last step joins the selection's history: one entry for the
        // whole of a click, which may clear the selection before it selects.
        pDocument->RecordSelectionChange();
        UpdateUndoMenu();
    }
    for (CTreeSubWindow* pWindow : TreeWindows())
        pWindow->UpdateTitle();
    RefreshWindowTitle();
    if (m_bPropertyBarRebuild)
        RebuildPropertyBar();
    else if (m_bPropertyBarRefresh)
        m_pPropertyBar->RefreshValues();
    ShowPendingPropertyPath();
    m_bPropertyBarRefresh = false;
    ServiceGenerationEditor();
    ServicePendingWindowRequests();
    RefreshStatusBar();
    ServiceAssetPanes();
    RefreshRulesPane();
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
    {
        // The model's own step: the leaves' collision and shade pruning start from here.
        pWindow->GetTreeWindow().GetModel().IdleStep(false);
        pWindow->GetTreeWindow().IdleUpdate();
    }
    ServiceTimeline(true);
}

void MainWindow::RefreshStatusBar()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    const QString strLine = pWindow != nullptr ? pWindow->GetTreeWindow().BuildStatusLine() : tr("Ready");
    if (statusBar()->currentMessage() != strLine)
        statusBar()->showMessage(strLine);
}

void MainWindow::OnDraw()
{
    ServiceTimeline(false);
    m_pConsole->Flush();
    RefreshStatusBar();
    // The viewport repaints on its own request: an update of its frame alone leaves it as it was.
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow(); pWindow != nullptr && pWindow->GetFrame() != nullptr)
    {
        // Animations, the overlay fade and wind ask for the next frame themselves.
        if (pWindow->GetTreeWindow().AnimationStep())
            RequestRedraw();
        // A long compute or occlusion goes on between turns of the event loop, not in frames.
        if (!pWindow->GetTreeWindow().ContinueInsteadOfFrame())
            pWindow->GetFrame()->GetDisplayWidget()->update();
    }
    else if (QMdiSubWindow* pSubWindow = m_pMdiArea->activeSubWindow())
        pSubWindow->widget()->update();
    if (!m_strScreenshotPath.isEmpty())
    {
        // A tree's view is worth a picture once its tree has computed and the viewport is past the
        // plain paints it makes while the window system maps it.
        CTreeSubWindow* pTree = GetActiveTreeWindow();
        const CTreeModel* pModel = pTree != nullptr ? &pTree->GetTreeWindow().GetModel() : nullptr;
        // Occlusion draws no tree frame until it ends, and unstreamed maps show white.
        const bool bComputed =
            pModel == nullptr ||
            (pModel->IsComputeFinished() && !pModel->NeedsCompute() && !pTree->GetTreeWindow().IsOcclusionRunning() &&
             (pModel->GetAssets() == nullptr || !pModel->GetAssets()->IsStreamingTextures()));
        if (!bComputed || ++m_nScreenshotDraws < knScreenshotDraws)
        {
            RequestRedraw();
            return;
        }
        // The grab repaints every widget, the tree's view included.
        const bool bSaved = grab().save(m_strScreenshotPath, "PNG");
        // The run ends as a closed window does: the compiled programs are kept for the next start.
        ReleaseShaders();
        std::printf(bSaved ? "Screenshot written to [%s].\n" : "<arborvane error> Screenshot [%s] could not be written.\n",
                    qPrintable(m_strScreenshotPath));
        m_strScreenshotPath.clear();
        QCoreApplication::exit(bSaved ? 0 : 1);
    }
}

void MainWindow::SaveScreenshotWhenDrawn(const QString& strPath)
{
    m_strScreenshotPath = strPath;
    RequestRedraw();
}

void MainWindow::closeEvent(QCloseEvent* pEvent)
{
    if (!ConfirmCloseAll())
    {
        pEvent->ignore();
        return;
    }
    m_pScheduler->SetClosing(true);
    for (CTreeSubWindow* pWindow : TreeWindows())
        DiscardBackup(pWindow);
    // Preferences were stored when they changed; dialogs may have stored keys of their own since.
    // The selection style may have changed from a view's menu since.
    if (m_preferences.m_nSelectionStyle != CTreeModel::GetGlobalDisplayMode())
    {
        CAppPreferences changed = m_preferences;
        changed.m_nSelectionStyle = CTreeModel::GetGlobalDisplayMode();
        QSettings settings;
        changed.SaveChanges(settings, m_preferences);
        m_preferences = changed;
    }
    SaveLayout();
    ReleaseShaders();
    pEvent->accept();
}

void MainWindow::CatchUpPreferences()
{
    QSettings settings;
    m_preferences.Load(settings);
    // The views' menu changes the same style.
    m_preferences.m_nSelectionStyle = CTreeModel::GetGlobalDisplayMode();
}

void MainWindow::SlotPreferences()
{
    CatchUpPreferences();
    CPreferencesDialog dialog(m_preferences, this);
    if (auto* pClear = dialog.findChild<QPushButton*>(QStringLiteral("ClearShaderCache")))
        connect(pClear, &QPushButton::clicked, this, &MainWindow::ClearShaderCache);
    if (dialog.exec() == QDialog::Accepted)
    {
        const float fOldScale = m_preferences.m_fSceneUnitScale;
        SetPreferences(dialog.Preferences());
        ConvertSceneUnits(fOldScale, m_preferences.m_fSceneUnitScale);
    }
}

void MainWindow::SlotMessages()
{
    if (m_pMessages == nullptr)
        m_pMessages = new CErrorDialog(this);
    CTreeDocument* pDocument = GetActiveDocument();
    m_pMessages->SetModel(pDocument != nullptr ? &pDocument->GetModel() : nullptr);
    m_pMessages->FillMessageList();
    m_pMessages->show();
    m_pMessages->raise();
}

void MainWindow::SlotAbout()
{
    QMessageBox::about(this, tr("About Arborvane"),
                       tr("<b>Arborvane</b> %1<br>Procedural trees and plants for games, engines and film.")
                           .arg(QCoreApplication::applicationVersion()));
}

void MainWindow::ComputeAmbientOcclusion()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    // In steps between turns of the event loop: the window stays responsive, Escape stops it.
    pWindow->GetTreeWindow().StartOcclusion();
}

void MainWindow::ClearAmbientOcclusion()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    pWindow->GetDocument().GetModel().ClearAmbientOcclusion();
    pWindow->GetTreeWindow().RequestRedraw();
}
