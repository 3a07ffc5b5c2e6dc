/*
 * Builds the generation dock, keeps the editor in it up to date and passes scene object commands
 * on to the active tree window. Refresh requests only set flags and ask for idle time;
 * ServiceGenerationEditor later turns the flags into an arrange and a repaint, so several requests
 * between two passes cost one. The commands look the active window up on each call and do nothing
 * to a tree when there is none. The editor and view pointers used by the refresh code are filled
 * in by CreateGenerationDock.
 */
#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "gui/generation/CAddTemplateDialog.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/treewindow/CTreeWindow.h"

#include <QCursor>
#include <QDockWidget>
#include <QMenu>

void MainWindow::CreateGenerationDock()
{
    auto* pDock = new QDockWidget(tr("Generation"), this);
    pDock->setObjectName(QStringLiteral("GenerationDockWidget"));
    m_pGenerationDock = new CGenerationEditorDockWidget(pDock);
    m_pGenerationDock->SetHost(this);
    m_pGenerationDock->BuildRibbon(CTreeSubWindow::ViewportFormat());
    m_pGenerationEditor = m_pGenerationDock->GetEditor();
    m_pGenerationView = m_pGenerationDock->GetFrame()->GetDisplayWidget();
    m_pGenerationView->setObjectName(QStringLiteral("GenerationView"));
    pDock->setWidget(m_pGenerationDock);
    RegisterDock(pDock, Qt::LeftDockWidgetArea, false);
}

void MainWindow::WarnAboutLegacyGenerators()
{
    bool bSpines = false;
    bool bLeaves = false;
    if (m_pGenerationEditor != nullptr && m_pGenerationEditor->FindLegacyGenerators(bSpines, bLeaves))
        ZelSysApp::PrintMessage(this, "<warning>This model uses legacy generators.  Consider upgrading them in the "
                                      "Generation Editor for better peformance and more modeling features.\n");
}

void MainWindow::AddGeometryFromTemplate(const QPoint& position)
{
    // Built on first use and kept for later calls. The editor pointer is read only at that first
    // call, so the generation dock has to exist by then.
    if (m_pTemplatePicker == nullptr)
        m_pTemplatePicker = new CAddTemplateDialog(this, m_pGenerationEditor);
    ShowPopupAt(m_pTemplatePicker, position);
}

void MainWindow::OnAddGeometryRequested(const QPoint& position, bool bPicker)
{
    // The template dialog opens at the given position; the editor's own menu is not told the
    // position.
    if (bPicker)
        AddGeometryFromTemplate(position);
    else if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->ShowAddMenu();
}

bool MainWindow::HasActiveTreeWindow()
{
    return GetActiveTreeWindow() != nullptr;
}

void MainWindow::AddCollisionObject(bool bCapsule)
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().AddCollisionObject(bCapsule);
}

void MainWindow::GenerateCollisionPrimitives()
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().GenerateCollisionPrimitives();
}

void MainWindow::AddForceFromGenerators()
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().AddForceFromGenerators(false);
}

void MainWindow::AddForceOfKind(int nKind)
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().AddForceOfType(nKind);
}

void MainWindow::SetForceActionIcon(QAction* pAction, int nForceType, std::uint32_t uColor)
{
    CTreeWindow::SetForceIcon(pAction, nForceType, uColor);
}

void MainWindow::ShowSceneObjectMenu(ESceneObjectMenu eKind)
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeWindow& window = pWindow->GetTreeWindow();
    // The cases only fill the menu; it is shown once, after the switch. exec blocks until the menu
    // closes, so the menu can live on the stack.
    QMenu menu;
    switch (eKind)
    {
    case ESceneObjectMenu::Forces:
        window.AddForcesMenu(&menu);
        break;
    case ESceneObjectMenu::CollisionObjects:
        window.AddCollisionObjectsMenu(&menu);
        break;
    case ESceneObjectMenu::SceneCameras:
        window.AddCamerasMenu(&menu, false);
        break;
    case ESceneObjectMenu::Projectors:
        window.AddProjectorsMenu(&menu, false);
        break;
    case ESceneObjectMenu::MeshHelpers:
        window.AddMeshHelpersMenu(&menu, false);
        break;
    }
    menu.exec(QCursor::pos());
}

QString MainWindow::GetSaveFileName(const QString& strCaption, const QString& strFilter)
{
    return AskSaveFileName(strCaption, strFilter, QString());
}

void MainWindow::RequestGenerationEditorRefresh(bool bFull, bool /*bLayoutNow*/)
{
    // A full request sticks: true followed by false before the next idle pass still arranges,
    // because the flag is only ever raised here.
    m_bGenerationArrangePending = m_bGenerationArrangePending || bFull;
    m_bGenerationRefreshPending = true;
    RequestIdle(1.0f);
}

void MainWindow::RefreshGenerationEditorLayout()
{
    // The layout is computed at once and only the repaint waits for idle time. Passing false keeps
    // this from asking for an arrange as well.
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->ComputeLayout();
    RequestGenerationEditorRefresh(false, false);
}

void MainWindow::ServiceGenerationEditor()
{
    if (m_pGenerationEditor == nullptr)
        return;
    if (m_bGenerationArrangePending)
    {
        // Cleared before the arrange, so that a full request raised while arranging stays set for
        // the next pass instead of being wiped.
        m_bGenerationArrangePending = false;
        m_pGenerationEditor->ArrangeLayout();
        // Generators came or went (an upgrade, an undo) without a selection change: the upgrade
        // button and the counts would show the tree as it was.
        if (m_pGenerationDock != nullptr)
            m_pGenerationDock->UpdateToolbar();
    }
    // The step runs on each pass, with or without a pending flag. While it returns true the view
    // is repainted and another idle pass is requested, and that keeps the glide going.
    const bool bGliding = m_pGenerationEditor->AnimationStep();
    if (bGliding || m_bGenerationRefreshPending)
        m_pGenerationView->update();
    // Cleared last: a repaint asked for during the arrange or the step is already covered by the
    // update above.
    m_bGenerationRefreshPending = false;
    // The glide runs on the idle timer, not a timer of its own.
    if (bGliding)
        RequestIdle(1.0f);
}

void MainWindow::DeleteSelectedSceneObjects()
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().DeleteSelection();
    RequestRedraw();
}

void MainWindow::ShowMessagesDialog()
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().ShowMessagesDialog();
}
