#include "app/MainWindow.h"
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CAviNumber.h"
#include "gui/rules/CScriptPane.h"
#include "model/CTreeModel.h"
#include "model/rules/CRuleScript.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/RulesWindow.h"
#include "tests/support/WidgetTestApp.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(MainWindowRules, ARuleRowChangesTheTreeOneUndoStepPerEditAndIsSavedWithIt)
{
    // Shown on a real display, the rows get their widgets and the idle steps run.
    GLWidgetTestApp();
    SRulesWindow app(true);
    WindowMenuAction(app.m_window, QStringLiteral("Rules"))->trigger();
    app.OpenBranchTree(QStringLiteral("Scripted.avp"));
    app.Apply(app.Script());
    ASSERT_TRUE(app.WaitFor([&] { return app.Length()->GetBaseValue() == 2.0f; }));
    CAviNumber* pRow = app.Row("Rules:Length");
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pRow->GetSlider() != nullptr; }, 5000));
    app.EndAction();
    const int nUndo = app.UndoCount();
    // The slider maps 0..50 onto 1000 steps.
    pRow->GetSlider()->setSliderDown(true);
    pRow->GetSlider()->setValue(200);
    pRow->GetSlider()->setSliderDown(false);
    ASSERT_TRUE(app.WaitFor([&] { return app.Length()->GetBaseValue() == 10.0f; }));
    EXPECT_TRUE(app.Model().NeedsCompute());
    EXPECT_EQ(app.UndoCount(), nUndo + 1);
    app.Undo();
    EXPECT_FLOAT_EQ(app.Model().GetRuleScript()->FindProperty(u"Length")->GetFloat(), 2.0f);
    ASSERT_TRUE(app.WaitFor([&] { return app.Length()->GetBaseValue() == 2.0f; }));

    // A syntax error shows its line and changes nothing.
    app.Row("Rules:Length")->GetProperty()->SetReal(30.0);
    ASSERT_TRUE(app.WaitFor([&] { return app.Length()->GetBaseValue() == 30.0f; }));
    app.Apply(app.Script() + QStringLiteral("if then\n"));
    EXPECT_TRUE(app.m_pPane->GetErrors()->text().startsWith(QStringLiteral("line 2:  ")));
    EXPECT_EQ(app.Length()->GetBaseValue(), 30.0f);
    app.Apply(app.Script());

    // Script, switch and rule values come back when the tree is reopened.
    const QString strScript = app.Script();
    auto* pDisabled = app.m_pPane->findChild<QPushButton*>(QStringLiteral("RightRibbon"));
    auto* pEnabled = app.m_pPane->findChild<QPushButton*>(QStringLiteral("LeftRibbon"));
    pDisabled->click();
    ASSERT_TRUE(app.m_window.SaveActiveTree(app.m_folder.filePath(QStringLiteral("Off.avp"))));
    pEnabled->click();
    ASSERT_TRUE(app.m_window.SaveActiveTree(app.m_folder.filePath(QStringLiteral("On.avp"))));
    for (const char* szName : {"Off.avp", "On.avp"})
        ASSERT_TRUE(QFile::copy(app.m_folder.filePath(QString::fromLatin1(szName)),
                                app.m_folder.filePath(QStringLiteral("Copy") + QString::fromLatin1(szName))));
    ASSERT_TRUE(app.m_window.OpenTree(app.m_folder.filePath(QStringLiteral("CopyOff.avp"))));
    EXPECT_EQ(app.m_pPane->GetEditor()->toPlainText(), strScript);
    EXPECT_TRUE(pDisabled->isChecked());
    EXPECT_EQ(app.m_pPane->GetToolbox()->GetItems().size(), 0);
    ASSERT_TRUE(app.m_window.OpenTree(app.m_folder.filePath(QStringLiteral("CopyOn.avp"))));
    EXPECT_EQ(app.m_pPane->GetEditor()->toPlainText(), strScript);
    EXPECT_TRUE(pEnabled->isChecked());
    ASSERT_NE(app.Row("Rules:Length"), nullptr);
    EXPECT_FLOAT_EQ(app.Model().GetRuleScript()->FindProperty(u"Length")->GetFloat(), 30.0f);

    // Reset brings the default back, and Undo the value.
    app.EndAction();
    const int nBeforeReset = app.UndoCount();
    app.m_pPane->findChild<QPushButton*>(QStringLiteral("m_pReset"))->click();
    EXPECT_FLOAT_EQ(app.Model().GetRuleScript()->FindProperty(u"Length")->GetFloat(), 2.0f);
    app.EndAction();
    EXPECT_EQ(app.UndoCount(), nBeforeReset + 1);
    app.Undo();
    EXPECT_FLOAT_EQ(app.Model().GetRuleScript()->FindProperty(u"Length")->GetFloat(), 30.0f);
}

namespace
{

// The Rules dock on a copy of the installed hazel, with the script applied and its rows built.
struct SHazelRules : SRulesWindow
{
    SHazelRules() : SRulesWindow(true)
    {
        WindowMenuAction(m_window, QStringLiteral("Rules"))->trigger();
        const QString strPath = m_folder.filePath(QStringLiteral("Hazel.avp"));
        EXPECT_TRUE(QFile::copy(InstalledSamplePath("Learning/Hazel.avp"), strPath));
        EXPECT_TRUE(m_window.OpenTree(strPath));
    }
    CRuleScript& Rules() { return *Model().GetRuleScript(); }
    QCheckBox* CheckBox(const char* szKey)
    {
        auto* pRow = qobject_cast<CAviCheckbox*>(m_pPane->FindRuleItem(szKey));
        return pRow != nullptr ? qobject_cast<QCheckBox*>(pRow->GetPrimaryWidget()) : nullptr;
    }
    // The row of the key shows the host's rule of that key, with its widget built from it.
    bool RowShowsTheRule(const char* szKey)
    {
        auto* pRow = qobject_cast<CAviProperty*>(m_pPane->FindRuleItem(szKey));
        return pRow != nullptr && pRow->GetProperty() == Rules().FindPropertyByEditorName(QString::fromLatin1(szKey)) &&
               pRow->GetPrimaryWidget() != nullptr;
    }
};

} // namespace

// A run from a ticked box declares X with another kind: the row of X is made anew from the new
// rule, and nothing reads the replaced one.
TEST(MainWindowRules, ARuleReplacedByARerunGetsANewRow)
{
    GLWidgetTestApp();
    SHazelRules app;
    app.Apply(QStringLiteral("local b = rule_check(\"B\", true)\n"
                             "local x\n"
                             "if b then x = rule(\"X\", 1) else x = rule_int(\"X\", 2) end\n"
                             "print(\"x\", x)\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.CheckBox("Rules:B") != nullptr && app.RowShowsTheRule("Rules:X"); }, 5000));
    ASSERT_EQ(app.Rules().FindProperty(u"X")->GetType(), PT_REAL);
    QCheckBox* pBox = app.CheckBox("Rules:B");
    ASSERT_TRUE(pBox->isChecked());
    QTest::mouseClick(pBox, Qt::LeftButton);
    ASSERT_FALSE(app.Rules().FindProperty(u"B")->GetBool());
    ZelProperty* pX = app.Rules().FindProperty(u"X");
    ASSERT_EQ(pX->GetType(), PT_INTEGER);
    // The row shows the new rule's value, as an integer.
    const auto SpinText = [&app] {
        CAviNumber* pRow = app.Row("Rules:X");
        auto* pSpin = pRow != nullptr ? qobject_cast<QAbstractSpinBox*>(pRow->GetPrimaryWidget()) : nullptr;
        return pSpin != nullptr ? pSpin->text() : QString();
    };
    // The window's idle step: the rerun, if the click left it for the step, then the pane's refresh.
    if (app.Rules().IsDirty())
        app.Rules().Refresh();
    app.m_pPane->IdleRefresh();
    EXPECT_TRUE(app.RowShowsTheRule("Rules:X"));
    EXPECT_EQ(SpinText(), QStringLiteral("2"));
    EXPECT_EQ(pX->GetInt(), 2);
}

// A combo without items is made anew by every run, the one of Ctrl+Return and the one of a ticked box.
TEST(MainWindowRules, AComboWithoutItemsKeepsARowOfItsCurrentRule)
{
    GLWidgetTestApp();
    SHazelRules app;
    app.Apply(QStringLiteral("local b = rule_check(\"B\", true)\n"
                             "local c = rule_combo(\"Combo\", {})\n"
                             "print(\"c\", c, b)\n"));
    ASSERT_TRUE(app.WaitFor([&] { return app.CheckBox("Rules:B") != nullptr && app.RowShowsTheRule("Rules:Combo"); }));
    for (int i = 0; i < 3; ++i)
    {
        QCheckBox* pBox = app.CheckBox("Rules:B");
        ASSERT_NE(pBox, nullptr);
        const bool bWasChecked = pBox->isChecked();
        QTest::mouseClick(pBox, Qt::LeftButton);
        ASSERT_NE(app.Rules().FindProperty(u"B")->GetBool(), bWasChecked);
        ASSERT_TRUE(app.WaitFor([&] { return app.RowShowsTheRule("Rules:Combo") && app.CheckBox("Rules:B") != nullptr; }));
        EXPECT_EQ(app.Rules().FindProperty(u"Combo")->GetInt(), 0);
    }
}
