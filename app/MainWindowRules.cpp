#include "app/MainWindow.h"

#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "gui/rules/CCodeEdit.h"
#include "gui/rules/CScriptPane.h"
#include "model/document/CTreeDocument.h"

#include <QDockWidget>

void MainWindow::CreateRulesDock()
{
    m_pScriptPane = new CScriptPane;
    RegisterTabbedDock(m_pScriptPane, QStringLiteral("RulesDockWidget"), true);
}

void MainWindow::AttachRulesPane()
{
    if (m_pScriptPane == nullptr)
        return;
    // Closing, the pane lets go of its tree before the trees go.
    if (m_pScheduler->IsClosing())
    {
        m_pScriptPane->SetModel(nullptr);
        return;
    }
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    CTreeModel* pModel = pWindow != nullptr ? &pWindow->GetDocument().GetModel() : nullptr;
    // Text typed for a tree that is still open goes to that tree before the pane moves on.
    CTreeModel* pShown = m_pScriptPane->GetModel();
    if (pShown != nullptr && pShown != pModel)
        for (CTreeSubWindow* pOpen : TreeWindows())
            if (&pOpen->GetDocument().GetModel() == pShown && m_pScriptPane->HasUnappliedText())
                m_pScriptPane->Compile();
    m_pScriptPane->SetModel(pModel);
}

void MainWindow::RefreshRulesPane()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    // A pane left on a tree that is no longer the active one (closed meanwhile) is moved first.
    if (m_pScriptPane->GetModel() != (pWindow != nullptr ? &pWindow->GetDocument().GetModel() : nullptr))
        AttachRulesPane();
    m_pScriptPane->IdleRefresh();
}

void MainWindow::EditRuleScript()
{
    auto* pDock = qobject_cast<QDockWidget*>(m_pScriptPane->parentWidget());
    pDock->show();
    pDock->raise();
    m_pScriptPane->GetEditor()->setFocus();
}
