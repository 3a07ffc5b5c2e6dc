/*
 * Puts the asset panes into docks tabbed with the properties, keeps them attached to the active
 * tree's model, and brings single assets or the cutout editor to the user. Requests from elsewhere
 * mostly set marks: m_bAssetAttachPending, m_setAssetRefreshKinds and the mesh pane's pair.
 * ServiceAssetPanes works these off, attaching before it refreshes. The panes are kept in
 * m_apAssetPanes in the order of registration, which is also the order in which they receive a
 * model. Many of the calls return early once the scheduler is closing.
 */
#include "app/MainWindow.h"

#include "app/CFileDialogFolders.h"
#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "assets/CAssets.h"
#include "gui/assets/CAssetDisplacementPane.h"
#include "gui/assets/CAssetMaskPane.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/assets/CAssetMaterialSetPane.h"
#include "gui/assets/CAssetMeshPane.h"
#include "gui/cutout/COptimalMeshDialog.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QSettings>
#include <QTabBar>

namespace
{

// Turns an asset's ID into its position in the list of its kind. An unknown kind gives -1, which
// ShowAsset treats as not found.
int FindIndex(const CAssets& assets, int nKind, int nId)
{
    switch (nKind)
    {
    case 1:
        return assets.FindMaterialIndex(nId);
    case 2:
        return assets.FindMeshIndex(nId);
    case 3:
        return assets.FindRoughnessIndex(nId);
    case 4:
        return assets.FindMaskIndex(nId);
    default:
        return -1;
    }
}

} // namespace

void MainWindow::CreateAssetDocks()
{
    // Attached in this order: meshes first, so that a material's cutout mesh is there for the others.
    RegisterAssetPane(new CAssetMeshPane, QStringLiteral("MeshDockWidget"), QStringLiteral("Mesh"), false);
    RegisterAssetPane(new CAssetMaterialPane, QStringLiteral("MaterialDockWidget"), QStringLiteral("Materials"), false);
    RegisterAssetPane(new CAssetMaterialSetPane, QStringLiteral("MaterialSetDockWidget"), QStringLiteral("MaterialSet"),
                      false);
    // The one asset pane that starts closed.
    RegisterAssetPane(new CAssetMaskPane, QStringLiteral("MaskDockWidget"), QStringLiteral("Mask"), true);
    RegisterAssetPane(new CAssetDisplacementPane, QStringLiteral("DisplacementDockWidget"),
                      QStringLiteral("Displacement"), false);
}

void MainWindow::RegisterAssetPane(CAssetPane* pPane, const QString& strDockName, const QString& strPaneName,
                                   bool bStartsClosed)
{
    // The dock must be made before the pane is renamed below: RegisterTabbedDock takes the dock's
    // title from the object name the pane has at this point. Swapping the two lines would change
    // the titles.
    RegisterTabbedDock(pPane, strDockName, bStartsClosed);
    pPane->setObjectName(strPaneName);
    m_apAssetPanes.push_back(pPane);
}

void MainWindow::RegisterTabbedDock(QWidget* pPane, const QString& strDockName, bool bStartsClosed)
{
    auto* pDock = new QDockWidget(pPane->objectName(), this);
    // QMainWindow finds docks by object name when it saves and restores a layout. Changing a name
    // loses the dock's place in layouts already saved.
    pDock->setObjectName(strDockName);
    // Makes the dock the pane's parent. The code that shows a pane depends on this when it casts
    // parentWidget() to QDockWidget.
    pDock->setWidget(pPane);
    RegisterDock(pDock, Qt::RightDockWidgetArea, bStartsClosed);
    TabBesideProperties(pDock);
}

void MainWindow::TabBesideProperties(QDockWidget* pDock)
{
    // The properties keep their height and stay in front.
    tabifyDockWidget(GetPropertyDock(), pDock);
    // tabifyDockWidget places the new dock on top of the properties, so they have to be raised
    // again each time.
    GetPropertyDock()->raise();
    // Shown from the Window menu, a tabbed dock comes to the front.
    connect(pDock->toggleViewAction(), &QAction::triggered, pDock, [pDock](bool bShown) {
        // QAction sends triggered for the user's choice, not when the program shows the dock. Code
        // that shows a pane therefore has to raise it itself, as ImportMeshAsset does.
        if (bShown)
            pDock->raise();
    });
}

bool MainWindow::event(QEvent* pEvent)
{
    // Tabbed docks get their tab bar from the layout, eliding names to "Pr..." and "Ma..."; whole
    // names with scroll arrows tell the panes apart.
    if (pEvent->type() == QEvent::ChildPolished)
    {
        // ChildPolished comes once the child is fully built. At ChildAdded its constructor may
        // still be running, and the cast to QTabBar could fail.
        if (auto* pTabs = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(pEvent)->child()))
        {
            pTabs->setElideMode(Qt::ElideNone);
            pTabs->setUsesScrollButtons(true);
        }
    }
    // The base class gets every event, including those handled above, as it does the real work of
    // the window.
    return QMainWindow::event(pEvent);
}

// Gives all asset panes the active tree's model, or null when no tree is open, so that they let go
// of the model they had. The rules pane follows in the same step.
void MainWindow::AttachAssetPanes()
{
    if (m_pScheduler->IsClosing())
        return;
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    CTreeModel* pModel = pWindow != nullptr ? &pWindow->GetDocument().GetModel() : nullptr;
    for (CAssetPane* pPane : m_apAssetPanes)
        pPane->SetModel(pModel);
    AttachRulesPane();
}

// Gives the current model again to the material set pane alone and leaves the other panes as they
// are.
void MainWindow::RefreshMaterialSetPane()
{
    if (m_pScheduler->IsClosing())
        return;
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    CTreeModel* pModel = pWindow != nullptr ? &pWindow->GetDocument().GetModel() : nullptr;
    for (CAssetPane* pPane : m_apAssetPanes)
        if (qobject_cast<CAssetMaterialSetPane*>(pPane) != nullptr)
            pPane->SetModel(pModel);
}

void MainWindow::RefreshAssetPanes()
{
    if (m_pScheduler->IsClosing())
        return;
    for (CAssetPane* pPane : m_apAssetPanes)
        pPane->UpdateGUI();
}

void MainWindow::RequestAssetRefresh(int nKind)
{
    // A set, so many requests for one kind before the next idle step lead to a single refresh.
    m_setAssetRefreshKinds.insert(nKind);
    RequestIdle(1.0f);
}

// Works off what was asked for since the last step. Attaching comes first, so that the refreshes
// after it read the model of the tree that is active now.
void MainWindow::ServiceAssetPanes()
{
    if (m_bAssetAttachPending)
        AttachAssetPanes();
    m_bAssetAttachPending = false;
    for (CAssetPane* pPane : m_apAssetPanes)
        if (m_setAssetRefreshKinds.contains(pPane->GetKind()))
            pPane->UpdateGUI();
    m_setAssetRefreshKinds.clear();
    if (m_bMeshPaneRefreshPending)
    {
        // Cleared before the refresh, so that a request made during it stays pending for the next
        // step.
        m_bMeshPaneRefreshPending = false;
        if (CAssetMeshPane* pMeshes = GetMeshPane())
            pMeshes->IdleRefresh(m_bMeshPaneRefreshDirty);
    }
}

void MainWindow::RequestMeshPaneRefresh(bool bMarkPreviewDirty)
{
    m_bMeshPaneRefreshPending = true;
    m_bMeshPaneRefreshDirty = bMarkPreviewDirty;
    RequestIdle(1.0f);
}

// Found by type, so its place in the list does not matter. The result is null until the panes have
// been registered.
CAssetMeshPane* MainWindow::GetMeshPane() const
{
    for (CAssetPane* pPane : m_apAssetPanes)
        if (auto* pMeshes = qobject_cast<CAssetMeshPane*>(pPane))
            return pMeshes;
    return nullptr;
}

void MainWindow::ImportMeshAsset()
{
    CAssetMeshPane* pMeshes = GetMeshPane();
    if (pMeshes == nullptr)
        return;
    if (auto* pDock = qobject_cast<QDockWidget*>(pMeshes->parentWidget()))
    {
        // show opens a closed dock and raise brings its tab to the front; a tabbed dock needs both
        // to be seen. It happens before the import starts, so the user sees where the mesh will
        // go.
        pDock->show();
        pDock->raise();
    }
    pMeshes->AddSpecial();
}

void MainWindow::EditCutout(int nMaterialId)
{
    if (CAssetMeshPane* pMeshes = GetMeshPane())
        pMeshes->EditCutout(nMaterialId);
}

bool MainWindow::HasCutoutEditor() const
{
    // The editor's canvas and previews are OpenGL views.
    return !m_bSkipsThumbnail;
}

// Opens the cutout editor on one mesh of the given assets. It needs an open tree and a valid
// index: with 3 meshes, 0 to 2 are accepted and anything else is ignored without a message.
void MainWindow::EditCutoutMesh(CAssets& assets, int nMeshIndex)
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (m_pScheduler->IsClosing() || pWindow == nullptr || nMeshIndex < 0 ||
        nMeshIndex >= int(assets.GetMeshes().size()))
        return;
    if (!HasCutoutEditor())
    {
        ZelSysApp::PrintMessage(this, "<error>The cutout editor needs OpenGL, which this display does not offer.\n");
        return;
    }
    // Looked up once and captured by the callback below, so that each save reaches the document
    // that was active when the editor opened.
    CTreeDocument* pDocument = &pWindow->GetDocument();
    // Each save changes the leaves of the tree that uses the mesh, and is an undo step of its own:
    // the idle loop that closes steps waits while the editor runs.
    COptimalMeshDialog dialog(
        assets, nMeshIndex,
        [this, pDocument] {
            // The model takes in the change before the undo step is closed, so the step contains
            // it. The menu is updated last, when the new step exists.
            pDocument->GetModel().OnMaterialAssetsChanged(true, true, true);
            pDocument->FinalizeUndoStep();
            UpdateUndoMenu();
            RequestRedraw();
            RequestMeshPaneRefresh(true);
        },
        this);
    dialog.EditMesh();
    // The pane's preview and counts show the saved levels.
    if (CAssetMeshPane* pMeshes = GetMeshPane())
        pMeshes->IdleRefresh(true);
}

void MainWindow::EditCutoutOfMaterial(int nMeshId, int nMaterialId)
{
    // Kind 2 is a mesh, as in FindIndex. The mesh pane comes to the front first, and the cutout of
    // the material is then edited there.
    ShowAssetInPane(2, nMeshId);
    EditCutout(nMaterialId);
}

// Brings an asset's pane to the front and selects the asset in it. nId is an ID, or a position in
// the list if bByIndex is set. An asset that is not found is ignored.
void MainWindow::ShowAsset(int nKind, int nId, bool bByIndex)
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (m_pScheduler->IsClosing() || pWindow == nullptr)
        return;
    const CAssets* pAssets = pWindow->GetDocument().GetModel().GetAssets();
    // For a mesh with ID 57 in third place, FindIndex gives 2. With bByIndex the caller passes
    // that 2 directly.
    const int nIndex = bByIndex ? nId : (pAssets != nullptr ? FindIndex(*pAssets, nKind, nId) : -1);
    if (nIndex < 0)
        return;
    // Material sets share the material list but have a pane of their own.
    const bool bMaterialSet = nKind == 1 && nIndex < int(pAssets->GetMaterials().size()) &&
                              pAssets->GetMaterials()[std::size_t(nIndex)].IsGroup;
    for (CAssetPane* pPane : m_apAssetPanes)
    {
        // Two panes show materials, one for single materials and one for sets, so the kind alone
        // does not settle which to use. For other kinds bMaterialSet is false and the kind
        // decides.
        const bool bSetPane = qobject_cast<CAssetMaterialSetPane*>(pPane) != nullptr;
        if (pPane->GetKind() != nKind || bSetPane != bMaterialSet)
            continue;
        if (auto* pDock = qobject_cast<QDockWidget*>(pPane->parentWidget()))
        {
            pDock->show();
            pDock->raise();
        }
        // The material panes' rows are their own kind of material only.
        pPane->SelectRecord(nKind == 1 ? pPane->FindRecord(pAssets->GetMaterials()[std::size_t(nIndex)].ID) : nIndex);
        return;
    }
    // Reached when the position was accepted but no registered pane fits. An unknown kind given by
    // ID does not get here, as it has already left with -1.
    ZelReportUnbuilt("MainWindow::ShowAsset of this asset kind");
}

void MainWindow::ImportMaterialAsset()
{
    for (CAssetPane* pPane : m_apAssetPanes)
        if (auto* pMaterials = qobject_cast<CAssetMaterialPane*>(pPane))
        {
            if (auto* pDock = qobject_cast<QDockWidget*>(pMaterials->parentWidget()))
            {
                // As with meshes, the dock is opened and raised before the import begins.
                pDock->show();
                pDock->raise();
            }
            pMaterials->AddSpecial();
        }
}

// Copies the loading preferences into the panes, which hold their own values. It has to run after
// the panes are registered and again when the preferences change, since it reaches only the panes
// in the list at that time.
void MainWindow::ApplyAssetPreferences()
{
    for (CAssetPane* pPane : m_apAssetPanes)
        if (auto* pMaterials = qobject_cast<CAssetMaterialPane*>(pPane))
            pMaterials->SetLoadOtherMaps(m_preferences.m_eMaterialLoadOtherMaps);
    if (CAssetMeshPane* pMeshes = GetMeshPane())
        pMeshes->SetLoadOtherLods(m_preferences.m_eMeshLoadOtherLods);
}

void MainWindow::RefreshMaterialPanePreviews()
{
    if (m_pScheduler->IsClosing())
        return;
    for (CAssetPane* pPane : m_apAssetPanes)
        if (auto* pMaterials = qobject_cast<CAssetMaterialPane*>(pPane))
            pMaterials->RefreshPreviews();
}

QString MainWindow::GetSaveFileName(QWidget* /*pParent*/, const QString& strCaption, const QString& strFilter,
                                    const QString& strSuggested)
{
    // The caller's parent widget is not used; AskSaveFileName gets only the caption, the filter
    // and the suggested name.
    return AskSaveFileName(strCaption, strFilter, strSuggested);
}

void MainWindow::ShowAssetInPane(int nKind, int nId)
{
    // nId is an ID here, not a position; ShowAsset looks up the position itself.
    ShowAsset(nKind, nId, false);
}
