#include "app/MainWindow.h"
#include "model/document/CTreeDocument.h"
#include "app/CTreeSubWindow.h"
#include "gui/rules/CCodeEdit.h"
#include "gui/rules/CScriptPane.h"
#include "model/CTreeModel.h"
#include "model/rules/CRuleScript.h"
#include "nodes/structural/CStartNode.h"
#include "tests/support/RulesWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QTest>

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


// A tab is changed with the mouse held down: the rows of the tree left behind go at once, so that
// closing that tree leaves none of its rules under the pointer, and the tree's own rows come once
// the press ends.
TEST(MainWindowRules, AnotherTreesRowsGoEvenWhileTheTabIsPressed)
{
    SRulesWindow app(true);
    WindowMenuAction(app.m_window, QStringLiteral("Rules"))->trigger();
    CTreeModel& first = app.OpenBranchTree(QStringLiteral("One.avp"));
    app.Apply(QStringLiteral("rule('Mine', 1, 0, 2)\n"));
    app.OpenBranchTree(QStringLiteral("Two.avp"));
    app.Apply(QStringLiteral("rule('X', 2, 0, 5)\n"));
    // The window's idle step brings the rows of a run made while keys were down.
    app.m_pPane->IdleRefresh();
    ASSERT_NE(app.m_pPane->FindRuleItem("Rules:X"), nullptr);

    auto* pArea = app.m_window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"));
    ASSERT_NE(pArea, nullptr);
    QTest::mousePress(pArea, Qt::LeftButton, {}, QPoint(5, 5));
    pArea->activatePreviousSubWindow();
    EXPECT_EQ(app.m_pPane->GetModel(), &first);
    EXPECT_EQ(app.m_pPane->FindRuleItem("Rules:X"), nullptr);
    QTest::mouseRelease(pArea, Qt::LeftButton, {}, QPoint(5, 5));
    app.m_pPane->IdleRefresh();
    EXPECT_NE(app.m_pPane->FindRuleItem("Rules:Mine"), nullptr);
}

// A script typed and applied is an edit of the tree: its window says so, and Edit > Undo takes it back.
TEST(MainWindowRules, ANewScriptMarksTheTreeChangedAndIsUndone)
{
    SRulesWindow app(true);
    WindowMenuAction(app.m_window, QStringLiteral("Rules"))->trigger();
    CTreeModel& tree = app.OpenBranchTree(QStringLiteral("One.avp"));
    CTreeSubWindow* pWindow = app.m_window.GetActiveTreeWindow();
    ASSERT_NE(pWindow, nullptr);
    CTreeDocument& document = pWindow->GetDocument();
    ASSERT_FALSE(document.IsChanged());
    app.Apply(QStringLiteral("rule('Only a rule', 3, 0, 10)\n"));
    document.FinalizeUndoStep();
    EXPECT_EQ(tree.GetRuleScript()->GetScript(), "rule('Only a rule', 3, 0, 10)\n");
    EXPECT_TRUE(document.IsChanged());
    EXPECT_TRUE(pWindow->Title().endsWith(QLatin1Char('*')));
    // Applied again unchanged: nothing more to take back.
    const std::size_t nSteps = document.GetUndoSteps().size();
    app.Apply(QStringLiteral("rule('Only a rule', 3, 0, 10)\n"));
    document.FinalizeUndoStep();
    EXPECT_EQ(document.GetUndoSteps().size(), nSteps);
    app.m_window.UpdateUndoMenu();
    QAction* pUndo = nullptr;
    for (QAction* pAction : app.m_window.findChildren<QAction*>())
        if (pAction->shortcut() == QKeySequence(QKeySequence::Undo))
            pUndo = pAction;
    ASSERT_NE(pUndo, nullptr);
    EXPECT_EQ(pUndo->text(), QStringLiteral("Undo script change"));
    pUndo->trigger();
    EXPECT_TRUE(tree.GetRuleScript()->GetScript().empty());
    EXPECT_FALSE(document.IsChanged());
}
