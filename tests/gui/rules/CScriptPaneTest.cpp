/*
 * Checks the rule script pane as a working widget: a few cases use a bare pane or its text
 * cleaning alone, the rest mount it on a loaded sample tree through SPaneOnTree. A script goes
 * into the editor, Ctrl+Return applies it, and the outcome is read back from the rule properties
 * on the model, the rows in the pane's toolbox and the error label. The last case also drives the
 * tree's compute by hand and counts generator nodes, to see rule values arrive in the tree itself.
 */
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/properties/CAviNumber.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/rules/CCodeEdit.h"
#include "gui/rules/CScriptPane.h"
#include "model/rules/CRuleScript.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/SampleTree.h"
#include "tests/support/WidgetTestApp.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// The pane on the small installed sample, as the main window attaches it.
struct SPaneOnTree
{
    SPaneOnTree()
    {
        // The row kinds are registered before the first script can ask for a row; the tests expect
        // number and checkbox rows by their concrete types.
        CPropertyBar::RegisterRowKinds();
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor. A failed load is reported, but the setup runs on.
        EXPECT_TRUE(m_tree.Load("Learning/Bare_tree.avp"));
        m_pane.resize(500, 600);
        m_pane.show();
        m_pane.SetModel(&m_tree.Model());
    }
    CRuleScript& Rules() { return *m_tree.Model().GetRuleScript(); }
    // Replaces the whole text and then sends the key to the editor, so the tests take the user's
    // route instead of calling Compile() directly.
    void Apply(const QString& strScript)
    {
        m_pane.GetEditor()->setPlainText(strScript);
        QTest::keyClick(m_pane.GetEditor(), Qt::Key_Return, Qt::ControlModifier);
    }
    QPushButton* Button(const char* szName) { return m_pane.findChild<QPushButton*>(QString::fromLatin1(szName)); }
    // An empty result means no message is displayed, even if a hidden label still holds text.
    // isVisibleTo() asks about the label relative to the pane, so the answer does not depend on
    // the pane being on screen.
    QString Errors() { return m_pane.GetErrors()->isVisibleTo(&m_pane) ? m_pane.GetErrors()->text() : QString(); }

    // Members are built in declaration order, so this one stays first: a QWidget such as m_pane
    // needs the application to exist. The comma expression drops the helper's result and stores
    // true.
    bool m_bApplication = (WidgetTestApp(), true);
    SSampleTree m_tree;
    // Declared after m_tree so that it is destroyed first, while the model it was given still
    // exists.
    CScriptPane m_pane;
};

} // namespace

TEST(CScriptPane, CleaningBlanksWideCharactersOutsideQuotedLiterals)
{
    // One blank replaces each UTF-16 unit: the euro sign leaves one, the emoji, a surrogate pair,
    // leaves two. The e with an accent stays, and so does a euro sign inside quotes, where a
    // backslash-quote does not end the literal. In the last case the third apostrophe has no
    // partner, so it protects nothing and the final euro sign is blanked too.
    const struct
    {
        const char16_t* szText;
        const char16_t* szClean;
    } aCases[] = {
        {u"x = 1 -- \u20ac", u"x = 1 --  "},
        {u"caf\u00e9 = 1", u"caf\u00e9 = 1"},
        {u"-- \U0001F600!", u"--   !"},
        {u"print('\u20ac') -- \u20ac", u"print('\u20ac') --  "},
        {u"print(\"a\\\"\u20ac\")", u"print(\"a\\\"\u20ac\")"},
        // An apostrophe in a comment opens a run up to the next one, lines later.
        // So the literal after it is no longer one.
        {u"-- it's \u20ac\nprint('\u20ac')\u20ac", u"-- it's \u20ac\nprint(' ') "},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CScriptPane::CleanScript(QString::fromUtf16(c.szText)), QString::fromUtf16(c.szClean))
            << QString::fromUtf16(c.szText).toStdString();
}

TEST(CScriptPane, StartsDisabledWithTheFormItsStyleNeeds)
{
    WidgetTestApp();
    CScriptPane pane;
    EXPECT_EQ(pane.objectName(), QStringLiteral("Rules"));
    EXPECT_FALSE(pane.isEnabled());
    // At least 275 wide, and as wide as its row of buttons needs.
    EXPECT_EQ(pane.minimumHeight(), 300);
    EXPECT_GE(pane.minimumWidth(), 275);
    EXPECT_GE(pane.minimumWidth(), pane.findChild<QWidget*>(QStringLiteral("Ribbon"))->minimumSizeHint().width());
    for (const char* szName : {"LeftRibbon", "RightRibbon", "m_pReset", "m_pHelp"})
        EXPECT_NE(pane.findChild<QPushButton*>(QString::fromLatin1(szName)), nullptr) << szName;
    EXPECT_EQ(pane.findChild<QPushButton*>(QStringLiteral("LeftRibbon"))->text(), QStringLiteral("Enabled"));
    EXPECT_EQ(pane.findChild<QPushButton*>(QStringLiteral("m_pReset"))->text(), QStringLiteral("Reset to defaults"));
    EXPECT_FALSE(pane.findChild<QPushButton*>(QStringLiteral("m_pReset"))->icon().isNull());
    // Without a tree a compile changes nothing and does not crash.
    pane.GetEditor()->setPlainText(QStringLiteral("rule('A', 1)"));
    pane.Compile();
    pane.ResetRules();
    pane.IdleRefresh();
    EXPECT_TRUE(pane.GetToolbox()->GetItems().isEmpty());
}

TEST(CScriptPane, ApplyingAScriptShowsARowOfTheRightKindPerRule)
{
    SPaneOnTree pane;
    // The sample declares no rules, so the label shows this text until a script adds one.
    EXPECT_EQ(pane.Errors(), QStringLiteral("No rules configured"));
    pane.Apply(QStringLiteral("local r = rule('Radius', 0.25, 0, 1)\n"
                              "local n = rule_int('Count', 3, 1, 9)\n"
                              "local c = rule_check('Bend', true)\n"
                              "rule_seed('Seed', 77)\n"));
    EXPECT_EQ(pane.Rules().GetPropertyCount(), 4);
    EXPECT_EQ(pane.Errors(), QString());
    // ASSERT, since front() on an empty list is undefined. The four rules share one group rather
    // than getting one each.
    ASSERT_EQ(pane.m_pane.GetToolbox()->GetItems().size(), 1);
    CScrollableToolboxItem* pGroup = pane.m_pane.GetToolbox()->GetItems().front();
    EXPECT_EQ(pGroup->GetName(), QStringLiteral("Rules"));
    ASSERT_EQ(pGroup->GetChildren().size(), 4);
    const struct
    {
        const char* szKey;
        bool bNumber;
    } aRows[] = {{"Rules:Radius", true}, {"Rules:Count", true}, {"Rules:Bend", false}, {"Rules:Seed", true}};
    for (const auto& row : aRows)
    {
        // The key is the group name, a colon and the rule's name, the same editor name the model
        // looks properties up by.
        CScrollableToolboxItem* pItem = pane.m_pane.FindRuleItem(row.szKey);
        ASSERT_NE(pItem, nullptr) << row.szKey;
        EXPECT_EQ(qobject_cast<CAviNumber*>(pItem) != nullptr, row.bNumber) << row.szKey;
        EXPECT_EQ(qobject_cast<CAviCheckbox*>(pItem) != nullptr, !row.bNumber) << row.szKey;
        // Compares pointers: the row edits the model's own property, not a copy.
        EXPECT_EQ(pItem->GetProperty(), pane.Rules().FindPropertyByEditorName(QString::fromLatin1(row.szKey)));
    }
}

TEST(CScriptPane, ASyntaxErrorShowsItsLineAndTheRulesStay)
{
    SPaneOnTree pane;
    pane.Apply(QStringLiteral("rule('Radius', 0.25, 0, 1)\n"));
    ASSERT_EQ(pane.Rules().GetPropertyCount(), 1);
    pane.Apply(QStringLiteral("rule('Radius', 0.25, 0, 1)\nif then\n"));
    EXPECT_TRUE(pane.Errors().startsWith(QStringLiteral("line 2:  "))) << pane.Errors().toStdString();
    // The host keeps what the script declared before; the sheet still shows it.
    EXPECT_EQ(pane.Rules().GetPropertyCount(), 1);
    EXPECT_NE(pane.m_pane.FindRuleItem("Rules:Radius"), nullptr);
    pane.Apply(QStringLiteral("rule('Radius', 0.25, 0, 1)\n"));
    EXPECT_EQ(pane.Errors(), QString());
}

TEST(CScriptPane, DisabledHoldsTheRulesBackUntilEnabled)
{
    SPaneOnTree pane;
    pane.Apply(QString());
    EXPECT_EQ(pane.Errors(), QStringLiteral("No rules configured"));
    // The right button switches the rules off, the left one on.
    pane.Button("RightRibbon")->click();
    EXPECT_FALSE(pane.Rules().IsEnabled());
    // The label follows at the main window's next idle step.
    pane.m_pane.IdleRefresh();
    EXPECT_EQ(pane.Errors(), QString());
    pane.m_pane.GetEditor()->setPlainText(QStringLiteral("rule('Radius', 0.25, 0, 1)\n"));
    // The new text was set without Ctrl+Return, so this click, made while already off, is what
    // hands it over.
    pane.Button("RightRibbon")->click();
    // Handed over but not run to declare while switched off.
    EXPECT_EQ(pane.Rules().GetScript(), "rule('Radius', 0.25, 0, 1)\n");
    EXPECT_EQ(pane.Rules().GetPropertyCount(), 0);
    pane.Button("LeftRibbon")->click();
    EXPECT_TRUE(pane.Rules().IsEnabled());
    EXPECT_EQ(pane.Rules().GetPropertyCount(), 1);
    EXPECT_NE(pane.m_pane.FindRuleItem("Rules:Radius"), nullptr);
}

TEST(CScriptPane, ResetBringsTheDefaultsBackInOneUndoStep)
{
    SPaneOnTree pane;
    pane.Apply(QStringLiteral("rule('Radius', 0.25, 0, 1)\nrule_int('Count', 3, 1, 9)\n"));
    pane.Rules().FindProperty(u"Radius")->SetReal(0.75);
    pane.Rules().FindProperty(u"Count")->SetInt(8);
    // Emptied so that the first entry afterwards is the one the reset made.
    pane.m_tree.m_app.m_astrUndo.clear();
    pane.Button("m_pReset")->click();
    EXPECT_FLOAT_EQ(pane.Rules().FindProperty(u"Radius")->GetFloat(), 0.25f);
    EXPECT_EQ(pane.Rules().FindProperty(u"Count")->GetInt(), 3);
    ASSERT_FALSE(pane.m_tree.m_app.m_astrUndo.empty());
    EXPECT_EQ(pane.m_tree.m_app.m_astrUndo.front(), QStringLiteral("reset rules"));
    EXPECT_NE(pane.m_pane.FindRuleItem("Rules:Count"), nullptr);
}

TEST(CScriptPane, ARunStoppedByItsBudgetShowsWhyAndThePaneGoesOn)
{
    SPaneOnTree pane;
    // An endless loop: the test gets past this line only because the run is stopped.
    pane.Apply(QStringLiteral("while true do end\n"));
    EXPECT_FALSE(pane.Errors().isEmpty());
    EXPECT_TRUE(pane.m_pane.isEnabled());
    pane.Apply(QStringLiteral("rule('Radius', 0.25, 0, 1)\n"));
    EXPECT_EQ(pane.Errors(), QString());
    EXPECT_EQ(pane.Rules().GetPropertyCount(), 1);
}

// A run commits its edits without reading them back; the edited generators still take them into
// the tree's next compute, at the script's first run and at every later value, however many
// edits one undo step holds.
TEST(CScriptPane, EveryRuleValueReachesTheTreesNextCompute)
{
    SPaneOnTree pane;
    CTreeModel& model = pane.m_tree.Model();
    // Bounded to 100 steps, so a compute that does not finish fails the counts below instead of
    // hanging the test.
    const auto Settle = [&model] {
        for (int i = 0; i < 100 && (model.NeedsCompute() || model.IsComputePending() || model.IsRebuildAllRequested());
             ++i)
            model.ContinueCompute(nullptr);
    };
    // Null entries in a generator's node list are skipped, so this counts nodes that exist.
    const auto Limbs = [&model] {
        int nNodes = 0;
        for (CGenerator* pGenerator : model.GetGenerators())
            if (pGenerator->GetName() == QStringLiteral("Limbs"))
                for (const CNode* pNode : pGenerator->GetNodes())
                    nNodes += pNode != nullptr ? 1 : 0;
        return nNodes;
    };
    Settle();
    ASSERT_EQ(Limbs(), 7);
    pane.Apply(QStringLiteral("local n = rule_int('Count', 3, 1, 9)\n"
                              "set_property_value('==Limbs', 'Generation:Absolute:Number', n)\n"));
    Settle();
    EXPECT_EQ(Limbs(), 3);
    // The values go down, up and back to 3, so a count left over from the step before would show.
    for (int nCount : {1, 3, 5, 3})
    {
        pane.Rules().FindProperty(u"Count")->SetInt(nCount);
        // What the main window's idle step does with a changed rule.
        pane.Rules().Refresh();
        Settle();
        EXPECT_EQ(Limbs(), nCount);
    }
}
