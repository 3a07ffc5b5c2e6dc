#include "app/MainWindow.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CAviNumber.h"
#include "gui/rules/CScriptPane.h"
#include "model/CTreeModel.h"
#include "model/rules/CRuleScript.h"
#include "tests/support/RulesWindow.h"
#include "tests/support/WidgetTestApp.h"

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
