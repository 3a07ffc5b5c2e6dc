#include "app/MainWindow.h"
#include "gui/rules/CCodeEdit.h"
#include "gui/rules/CScriptPane.h"
#include "model/CTreeModel.h"
#include "model/rules/CRuleScript.h"
#include "nodes/structural/CStartNode.h"
#include "tests/support/RulesWindow.h"

#include <QDockWidget>
#include <QMdiArea>

#include <gtest/gtest.h>

TEST(MainWindowRules, TheWindowMenuOpensTheDockOnTheActiveTree)
{
    SRulesWindow app(true);
    ASSERT_NE(app.m_pDock, nullptr);
    ASSERT_NE(app.m_pPane, nullptr);
    EXPECT_EQ(app.m_pDock->windowTitle(), QStringLiteral("Rules"));
    EXPECT_FALSE(app.m_pDock->isVisible());
    EXPECT_FALSE(app.m_pPane->isEnabled());
    QAction* pToggle = WindowMenuAction(app.m_window, QStringLiteral("Rules"));
    ASSERT_NE(pToggle, nullptr);
    pToggle->trigger();
    EXPECT_TRUE(app.m_pDock->isVisible());
    CTreeModel& first = app.OpenBranchTree(QStringLiteral("One.avp"));
    EXPECT_EQ(app.m_pPane->GetModel(), &first);
    EXPECT_TRUE(app.m_pPane->isEnabled());
    app.Apply(app.Script());
    EXPECT_EQ(first.GetRuleScript()->GetPropertyCount(), 1);

    // Another tree gets its own script; text typed for one never reaches the other.
    CTreeModel& second = app.OpenBranchTree(QStringLiteral("Two.avp"));
    EXPECT_EQ(app.m_pPane->GetModel(), &second);
    EXPECT_TRUE(app.m_pPane->GetEditor()->toPlainText().isEmpty());
    app.m_pPane->GetEditor()->setPlainText(QStringLiteral("rule('Other', 1, 0, 2)\n"));
    app.m_window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"))->activatePreviousSubWindow();
    EXPECT_EQ(app.m_pPane->GetModel(), &first);
    EXPECT_EQ(app.m_pPane->GetEditor()->toPlainText(), app.Script());
    EXPECT_EQ(second.GetRuleScript()->GetScript(), "rule('Other', 1, 0, 2)\n");
    EXPECT_EQ(first.GetRuleScript()->FindProperty(u"Other"), nullptr);

    // The start node's button brings the dock forward with the editor focused.
    pToggle->trigger();
    EXPECT_FALSE(app.m_pDock->isVisible());
    auto* pStart = dynamic_cast<CStartNode*>(first.GetStartNode());
    ASSERT_NE(pStart, nullptr);
    ZelProperty* pButton = nullptr;
    for (CGenerator* pGenerator : first.GetGenerators())
        if (pButton == nullptr)
            pButton = pGenerator->FindPropertyByEditorName(u"Rules:Edit script...");
    ASSERT_NE(pButton, nullptr);
    pStart->OnButtonProperty(pButton);
    EXPECT_TRUE(app.m_pDock->isVisible());
    EXPECT_EQ(app.m_window.focusWidget(), app.m_pPane->GetEditor());
}

