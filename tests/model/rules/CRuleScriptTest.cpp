/*
 * Tests the host that runs a model's rule script and turns the rules it declares into properties.
 * SetScript runs the script once without effects to declare its rules, RunScript runs it with
 * effects, and the fixture's Run does both, so printed text is expected twice after Run and once
 * after SetScript. Editing a rule's value leaves an update pending, which reruns the script when a
 * rule is next read or Update is called. Errors and problems with the rule set are gathered as
 * messages, separate from the console text. The later tests cover limits on runaway scripts, undo,
 * failing runs and saving.
 */
#include "model/rules/CRuleScript.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "tests/model/rules/RuleScriptTree.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace
{
// Adds nothing to the shared fixture, but gives these tests a suite name of their own.
class CRuleScriptTest : public CRuleScriptTreeTest
{
};

// One script with its expected text, which is console output in some tests and the host's messages
// in others.
struct SCase
{
    const char* m_szScript;
    const char* m_szExpected;
};
} // namespace

TEST_F(CRuleScriptTest, NewHostIsEmptyNamedAndSwitchedOn)
{
    // A bare model without the fixture's tree: the host exists as soon as the model does.
    CTreeModel model;
    CRuleScript& rules = *model.GetRuleScript();
    EXPECT_EQ(rules.GetName(), QStringLiteral("Rules"));
    EXPECT_EQ(rules.GetTypeKey(), QStringLiteral("RuleScript"));
    EXPECT_EQ(rules.GetPropertyCount(), 0);
    EXPECT_TRUE(rules.GetScript().empty());
    EXPECT_TRUE(rules.GetMessages().empty());
    EXPECT_TRUE(rules.IsEnabled());
    EXPECT_FALSE(rules.IsRunning());
}

TEST_F(CRuleScriptTest, PreludeFunctionsAndPrintFormats)
{
    // print puts a blank after each argument and writes nil and tables as <unknown>. math.lerp
    // limits its factor to 0..1, so 2 gives 10 and -1 gives 0. math.round sends halves upwards:
    // 2.5 becomes 3, but -2.5 becomes -2. The linear curve case also prints x and y, globals that
    // hold the last point, 1 and 2, after the call.
    const SCase aCases[] = {
        {"print('a', 3, 2.5, true, nil, {})", "[rules] a 3 2.5 true <unknown> <unknown> \n"},
        {"print()", "[rules] \n"},
        {"print(math.clamp(5, 0, 1), math.clamp(-2, 0, 1), math.clamp(0.5, 0, 1))", "[rules] 1 0 0.5 \n"},
        {"print(math.saturate(-1), math.saturate(7), math.saturate(0.25))", "[rules] 0 1 0.25 \n"},
        {"print(math.lerp(0, 10, 2), math.lerp(0, 10, -1), math.lerp(2, 4, 0.5))", "[rules] 10 0 3 \n"},
        {"print(math.round(2.5), math.round(-2.5), math.round(1.2))", "[rules] 3 -2 1 \n"},
        {"print(math.sign(4), math.sign(-0.1), math.sign(0))", "[rules] 1 -1 0 \n"},
        {"local c = lerp_curve_to_linear({ {0, 1, 1, 0}, {1, 1, 1, 0} }, 0, 2, 1)\n"
         "print(c[1][1], c[1][2], c[1][3], c[2][2], c[2][4], x, y)",
         "[rules] 0 0 0 2 0 1 2 \n"},
        {"local c = lerp_curve_to_curve({ {0, 0, 0, 0} }, { {0, 4, 2, 8} }, 0.5)\n"
         "print(c[1][2], c[1][3], c[1][4])",
         "[rules] 2 1 4 \n"},
        // Integers print as 32-bit values, floats as %g.
        {"print(2^40, 1e300, 7 // 2)", "[rules] 1.09951e+12 1e+300 3 \n"},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szScript);
        // Sets the script without RunScript, so each text is expected once.
        Rules().SetScript(test.m_szScript);
        // The declaration run prints too.
        EXPECT_EQ(TakeText(), test.m_szExpected);
        EXPECT_EQ(Messages(), "");
    }
}

TEST_F(CRuleScriptTest, RulesDeclareTypedPropertiesWithRangesInScriptOrder)
{
    // A default outside the range is read as the nearest limit: 5 gives 1 and 50 gives 9. For
    // rule_int the text '7' counts as a number, while 2.5 is not an integer and falls back to 0. A
    // combo starts at its first item, index 1. 'Drawn' has no default, so its seed is drawn, and
    // the script prints only that it is below 30000.
    const std::string strText = Run("print(rule('Plain'))\n"
                                    "print(rule('Clamped', 5, 0, 1))\n"
                                    "print(rule_int('Half', 2.5), rule_int('Text', '7'), rule_int('Limited', 50, 0, 9))\n"
                                    "print(rule_check('Check'), rule_check('On', true))\n"
                                    "print(rule_combo('Kind', { 'Oak', 'Ash', {} }))\n"
                                    "print(rule_seed('Seed', 42), rule_seed('Drawn') < 30000)\n");
    // Identical blocks from both runs show that a rule returns the same value whether it was just
    // made or already existed.
    EXPECT_EQ(strText, "[rules] 0 \n[rules] 1 \n[rules] 0 7 9 \n[rules] false true \n[rules] 1 \n[rules] 42 true \n"
                       "[rules] 0 \n[rules] 1 \n[rules] 0 7 9 \n[rules] false true \n[rules] 1 \n[rules] 42 true \n");
    EXPECT_EQ(Messages(), "");
    CRuleScript& rules = Rules();
    // Properties follow the order of the calls in the script, which is what a user would expect to
    // see.
    const QStringList astrOrder = {"Plain", "Clamped", "Half", "Text", "Limited", "Check", "On", "Kind", "Seed", "Drawn"};
    ASSERT_EQ(rules.GetPropertyCount(), astrOrder.size());
    for (int i = 0; i < rules.GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = rules.GetProperty(i);
        EXPECT_EQ(pProperty->GetName(), astrOrder[i]);
        EXPECT_EQ(pProperty->GetEditorName(), QStringLiteral("Rules:") + astrOrder[i]);
        EXPECT_TRUE(pProperty->IsEnabled());
    }
    EXPECT_EQ(rules.FindProperty(u"Plain")->GetType(), int(PT_REAL));
    EXPECT_EQ(rules.FindProperty(u"Half")->GetType(), int(PT_INTEGER));
    EXPECT_EQ(rules.FindProperty(u"Check")->GetType(), int(PT_BOOLEAN));
    // The stored value stays what the script gave; reads clamp it.
    EXPECT_EQ(rules.FindProperty(u"Clamped")->GetValue().GetFloat(), 5.0f);
    QStringList astrNames;
    QList<qint32> anValues;
    // Combo values count from 1 like Lua tables, and the item that is not a string still takes its
    // place, so later indices would not shift.
    ASSERT_TRUE(rules.FindProperty(u"Kind")->GetEnumeration(astrNames, anValues));
    EXPECT_EQ(astrNames, QStringList({"Oak", "Ash", "<unknown>"}));
    EXPECT_EQ(anValues, QList<qint32>({1, 2, 3}));
    // Seeds are stored as integers like 'Half', so the host has to remember separately which rules
    // are seeds.
    EXPECT_TRUE(rules.IsRandomSeedProperty(rules.FindProperty(u"Seed")));
    EXPECT_TRUE(rules.IsRandomSeedProperty(rules.FindProperty(u"Drawn")));
    EXPECT_FALSE(rules.IsRandomSeedProperty(rules.FindProperty(u"Half")));

    // A user's value stays across runs; a new kind under the same name replaces the rule.
    rules.FindProperty(u"Plain")->SetReal(0.5);
    // The script's default of 42 must not overwrite this 9 in the next runs.
    rules.FindProperty(u"Seed")->SetInt(9);
    EXPECT_EQ(Run("print(rule('Plain'), rule_seed('Seed', 42))\nprint(rule_int('Clamped', 1))"),
              "[rules] 0.5 9 \n[rules] 1 \n[rules] 0.5 9 \n[rules] 1 \n");
    EXPECT_EQ(rules.FindProperty(u"Clamped")->GetType(), int(PT_INTEGER));
    // Of the ten rules, the seven that the new script does not declare are gone.
    EXPECT_EQ(rules.GetPropertyCount(), 3);
}

TEST_F(CRuleScriptTest, UsageErrorsStopTheRunWithTheFunctionsText)
{
    // Covers too few, too many and wrongly typed arguments. The texts are compared letter by
    // letter, including the names they use, such as rule_checkbox for a call to rule_check. A
    // combo table with nothing but named fields is refused, unlike an empty one.
    const SCase aCases[] = {
        {"season(1)", "season usage: <number> season()"},
        {"set_season()", "set_season usage: set_season(value<number>)"},
        {"set_season('x')", "set_season usage: set_season(value<number>)"},
        {"timeline(2)", "timeline usage: <number> timeline()"},
        {"timeline_frame(2)", "timeline_frame usage: <number> timeline_frame()"},
        {"rule(3)", "rule usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])"},
        {"rule('a', 1, 2, 3, 4)", "rule usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])"},
        {"rule_int('a', {})", "rule_int usage: <number> rule(name<string>[, default<number>][, min<number>][, max<number>])"},
        {"rule_seed('a', 1, 2)", "rule_seed usage: <number> rule(name<string>[, default<number>])"},
        {"rule_check('a', 1)", "rule_checkbox usage: <boolean> rule_checkbox(name<string>[, default<bool>])"},
        {"rule_combo('a', { x = 'y' })", "rule_combo usage: index<integer> rule_combo(name<string>, items<table of strings>)"},
        {"rule_combo('a')", "rule_combo usage: index<integer> rule_combo(name<string>, items<table of strings>)"},
        {"set_visible('a')", "set_visible usage: set_visible(name<string>, visible<bool>[, descendants<bool>])"},
        {"set_visible('a', true, 1)", "set_visible usage: set_visible(name<string>, visible<bool>[, descendants<bool>])"},
        {"randomize('a', 1)", "randomize usage: randomize(generator_name<string>, seed<int>, descendants<bool>)"},
        {"log(1)", "log usage: log(print_to_console<bool>)"},
        {"set_property_value('a', 'b', nil)",
         "set_property_value usage: set_property_value(object<string>, property<string>, value<any>)"},
        {"set_property_value('a', 2, 1)",
         "set_property_value usage: set_property_value(object<string>, property<string>, value<any>)"},
        {"set_property_variance('a', 'b')",
         "set_property_variance usage: set_property_variance(object<string>, property<string>, value<number>)"},
        {"set_property_variance_distribution('a', 'b', 1)",
         "set_property_variance_distribution usage: set_property_variance(object<string>, property<string>, "
         "style<string = 'Uniform' or 'Gaussian'>)"},
        {"set_property_variance_cohesion('a', 'b')",
         "set_property_variance_cohesion usage: set_property_variance_cohesion(object<string>, property<string>, "
         "value <number>)"},
        {"set_property_variance_cohesion_scale('a')",
         "set_property_variance_cohesion_scale usage: set_property_variance_cohesion_scale(object<string>, "
         "property<string>, value <number>)"},
        {"set_property_variance_cohesion_offset('a', 'b', nil)",
         "set_property_variance_cohesion_offset usage: set_property_variance_cohesion_offset(object<string>, "
         "property<string>, value <number>)"},
        {"set_property_profile('a', 'b', 3)",
         "set_property_profile usage:\n    set_property_profile(object<string>, property<string>, preset<string>)\n"
         "    set_property_profile(object<string>, property<string>, curve<table of points { x, y[, tangent x][, "
         "tangent y] }>)"},
        {"set_property_parent('a', 'b', 'x', 'Max')",
         "set_property_parent usage:\n    set_property_parent(object<string>, property<string>, level<integer>, "
         "preset<string>)\n    set_property_parent(object<string>, property<string>, level<integer>, curve<table of "
         "points { x, y[, tangent x][, tangent y] }>)"},
        {"set_property_enable('a', 'b', 1)",
         "set_property_enable usage: set_property_value(object<string>, property<string>, value<bool>)"},
        {"lerp_generator_to_generator('a', 'b', 'c')",
         "lerp_generator_to_generator usage: lerp_generator_to_generator(target_generator_name<string>, "
         "source_generator_name<string>, destination_generator_name<string>, percent<float>)"},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szScript);
        Run(std::string("\n") + test.m_szScript + "\nprint('after')");
        // Both runs fail at the same place, but the message appears once.
        EXPECT_EQ(Messages(), std::string("line 2:  ") + test.m_szExpected + "\n");
    }
    // A script can catch one and sees it raw.
    EXPECT_EQ(Run("local ok, e = pcall(function() log(3) end)\nprint(ok, e)"),
              "[rules] false []:1: log usage: log(print_to_console<bool>) \n"
              "[rules] false []:1: log usage: log(print_to_console<bool>) \n");
}

TEST_F(CRuleScriptTest, ErrorsAndRuleSetProblemsBecomeSortedMessages)
{
    // error with level 0 adds no position, so 'plain text' arrives without a line number. The
    // duplicate rule is reported even when the script fails later. Messages are sorted by their
    // characters, which puts the capital D ahead of "line".
    const SCase aCases[] = {
        {"local a = 1\nlocal b = 2\nlocal c = = 3", "line 3:  unexpected symbol near '='\n"},
        {"\n\nundefined_function()", "line 3:  attempt to call a nil value (global 'undefined_function')\n"},
        {"error('plain text', 0)", "plain text\n"},
        {"error('one: colon', 0)", "line  colon\n"},
        {"rule('a')\nrule('a')", "Duplicate rule names detected.\n"},
        {"rule('a')\nrule('a')\nerror('late')", "Duplicate rule names detected.\nline 3:  late\n"},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szScript);
        Rules().SetScript(test.m_szScript);
        EXPECT_EQ(Messages(), test.m_szExpected);
    }
    // Without a loaded chunk every run adds Lua's error for calling nothing, once.
    Rules().SetScript("");
    // Drops the earlier cases' output, so the console check at the end covers the broken script
    // alone.
    TakeText();
    Rules().SetScript("local x = ");
    Rules().RunScript();
    Rules().RunScript();
    // The host keeps a broken script and tries it again, so the failed load and the two runs leave
    // two different messages. They are sorted here, while the console shows them in the order they
    // arose.
    EXPECT_EQ(Messages(), "attempt to call a nil value\nline 1:  unexpected symbol near <eof>\n");
    // The console shows each message once.
    EXPECT_EQ(TakeText(), "<error>[rules] line 1:  unexpected symbol near <eof>\n"
                          "<error>[rules] attempt to call a nil value\n");
}

TEST_F(CRuleScriptTest, RulesSkippedByALaterRunAreDisabledAndReported)
{
    // Rule A depends on the value of B, so a change to B changes which rules a run declares.
    Run("if rule_check('B', true) then rule('A', 3) end");
    CRuleScript& rules = Rules();
    ASSERT_EQ(rules.GetPropertyCount(), 2);
    // An edited value that has to survive the rule being disabled.
    rules.FindProperty(u"A")->SetReal(4.0);
    rules.FindProperty(u"B")->SetBool(false);
    // B is now false, so this run never reaches rule('A'). A plain run may not delete the rule; it
    // disables it and says so.
    rules.RunScript();
    EXPECT_EQ(Messages(), "Dynamically adding/removing rules is not supported.\n");
    EXPECT_TRUE(rules.FindProperty(u"B")->IsEnabled());
    EXPECT_FALSE(rules.FindProperty(u"A")->IsEnabled());
    EXPECT_FLOAT_EQ(rules.FindProperty(u"A")->GetFloat(), 4.0f);
    // The next declaration drops it.
    rules.SetScript(rules.GetScript());
    // B kept its false value through SetScript, so the fresh declaration did not reach A, and a
    // rule that is not declared there is deleted.
    EXPECT_EQ(rules.FindProperty(u"A"), nullptr);
    EXPECT_EQ(Messages(), "");
}

// rule_int and rule_seed take any Integer rule, a combo's too, with the user's choice.
TEST_F(CRuleScriptTest, IntegerRulesKeepACombosRule)
{
    // The value of B decides whether K and S are declared as combos or as a plain integer and a
    // seed, under unchanged names.
    Run("local b = rule_check('B', true)\n"
        "if b then rule_combo('K', { 'Oak', 'Ash', 'Elm' }) else rule_int('K', 1, 0, 9) end\n"
        "if b then rule_combo('S', { 'Oak', 'Ash' }) else rule_seed('S', 1) end");
    CRuleScript& rules = Rules();
    ZelProperty* pCombo = rules.FindProperty(u"K");
    ASSERT_NE(pCombo, nullptr);
    // Picks the third item, a value that differs from the default of 1 in the other branch.
    pCombo->SetInt(3);
    rules.FindProperty(u"S")->SetInt(2);
    rules.FindProperty(u"B")->SetBool(false);
    rules.RunScript();
    // The combo's property was taken over as it stood; a rule made anew would read 1.
    EXPECT_EQ(rules.FindProperty(u"K")->GetInt(), 3);
    EXPECT_EQ(rules.FindProperty(u"S")->GetInt(), 2);
    // Taking over an existing rule does not make it a seed, so it must not be treated as one.
    EXPECT_FALSE(rules.IsRandomSeedProperty(rules.FindProperty(u"S")));
    // Each name was declared again, so the run does not count as adding or removing rules.
    EXPECT_EQ(Messages(), "");
}

// A combo takes only an Integer rule with items: one without items is made anew by every run,
// and the rule set's revision tells a view of the rules that it must rebind.
TEST_F(CRuleScriptTest, AComboWithoutItemsIsReplacedByEveryRun)
{
    Run("local b = rule_check('B', true)\nprint(rule_combo('Combo', {}))");
    CRuleScript& rules = Rules();
    // Stored after Run, so the comparison covers just the one run that follows.
    std::uint32_t uRevision = rules.GetRuleSetRevision();
    rules.RunScript();
    // With no items there is nothing to choose, and the index is 0 instead of the usual 1.
    EXPECT_EQ(TakeText(), "[rules] 0 \n");
    EXPECT_NE(rules.GetRuleSetRevision(), uRevision);
    EXPECT_EQ(rules.FindProperty(u"Combo")->GetType(), int(PT_INTEGER));
    // The new combo takes the place of the old one; a leftover would make three.
    EXPECT_EQ(rules.GetPropertyCount(), 2);
    // Kept rules leave it where it was.
    Run("rule_check('B', true)\nrule('R', 1)");
    uRevision = rules.GetRuleSetRevision();
    // Editing a value must not count as a change to the rule set, or a view would rebind after
    // each edit.
    rules.FindProperty(u"R")->SetReal(0.5);
    rules.RunScript();
    EXPECT_EQ(rules.GetRuleSetRevision(), uRevision);
}

TEST_F(CRuleScriptTest, GlobalsLastAcrossRunsAndScriptChanges)
{
    // The declaration run leaves counter at 1 and the run with effects continues to 2. A script
    // with globals therefore sees both runs.
    EXPECT_EQ(Run("counter = (counter or 0) + 1\nprint(counter)"), "[rules] 1 \n[rules] 2 \n");
    Rules().RunScript();
    EXPECT_EQ(TakeText(), "[rules] 3 \n");
    // The Lua state outlives the script: the new text starts from 3 and prints 13 and then 23.
    EXPECT_EQ(Run("counter = counter + 10\nprint(counter)"), "[rules] 13 \n[rules] 23 \n");
}

TEST_F(CRuleScriptTest, SwitchedOffRulesNeitherRunNorDeclare)
{
    Run("rule('Kept', 2)");
    Rules().SetEnabled(false);
    EXPECT_EQ(Run("rule('Other')\nprint('ran')"), "");
    // While the host is off, a new script neither adds 'Other' nor removes 'Kept'.
    EXPECT_EQ(Rules().GetPropertyCount(), 1);
    EXPECT_NE(Rules().FindProperty(u"Kept"), nullptr);
    // An empty script with the rules on deletes every rule and runs nothing.
    Rules().SetEnabled(true);
    // Nothing is printed and, as the last check shows, calling an empty script is not an error,
    // unlike one that failed to load.
    EXPECT_EQ(Run(""), "");
    EXPECT_EQ(Rules().GetPropertyCount(), 0);
    EXPECT_EQ(Messages(), "");
}

TEST_F(CRuleScriptTest, DeletedRulesLeaveTheSeedAndDeclaredSets)
{
    Run("rule_seed('Seed')");
    CRuleScript& rules = Rules();
    ZelProperty* pSeed = rules.FindProperty(u"Seed");
    ASSERT_NE(pSeed, nullptr);
    // Deletes the rule from outside the script, which the host has to notice in its own records.
    rules.DeleteProperty(pSeed);
    // An entry left in the seed set would make a later property at the same address pass for a
    // seed.
    EXPECT_FALSE(rules.IsRandomSeedProperty(pSeed));
    // The next run does not see a declared rule that is gone.
    rules.RunScript();
    // The run declared the rule anew instead of relying on its record of the deleted one.
    EXPECT_EQ(rules.GetPropertyCount(), 1);
    EXPECT_EQ(Messages(), "");
}

TEST_F(CRuleScriptTest, FilesAndBytecodeAreOutOfReach)
{
    // The file and system functions are nil, so they print as <unknown>. load stays, but for text
    // alone: it answers nil and a message for a binary chunk, even when mode 'b' is asked for.
    // collectgarbage answers "count" and refuses 'stop', which would switch off the freeing of
    // memory.
    const SCase aCases[] = {
        {"print(dofile, loadfile, require, io, os, package, debug, string.dump)",
         "[rules] <unknown> <unknown> <unknown> <unknown> <unknown> <unknown> <unknown> <unknown> \n"},
        {"print(load('\\27Lua'))", "[rules] <unknown> attempt to load a binary chunk (mode is 't') \n"},
        {"print(load('\\27Lua', 'x', 'b'))", "[rules] <unknown> attempt to load a binary chunk (mode is 't') \n"},
        {"print(load('return 4')())", "[rules] 4 \n"},
        {"print(pcall(collectgarbage, 'stop'))",
         "[rules] false collectgarbage answers only \"count\" in a script \n"},
        {"print(collectgarbage('count') > 0)", "[rules] true \n"},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szScript);
        Rules().SetScript(test.m_szScript);
        EXPECT_EQ(TakeText(), test.m_szExpected);
    }
    // A precompiled script is refused as a whole.
    Rules().SetScript(std::string("\x1bLua\x54\x00", 6));
    // The script above is built with an explicit length, because its zero byte would otherwise end
    // the string early.
    EXPECT_EQ(Messages(), "attempt to load a binary chunk (mode is 't')\n");
    EXPECT_EQ(TakeText(), "<error>[rules] attempt to load a binary chunk (mode is 't')\n");
}

TEST_F(CRuleScriptTest, RunawayScriptsStopWithAMessageAndTheNextRunWorks)
{
    // Each script exhausts something different: time in a Lua loop, time inside a single
    // string.find call, where no Lua instructions pass that could be counted, memory, and then the
    // things the host itself stores. A limit on instructions alone would miss several of them.
    const char* aszScripts[] = {
        "rule('Before')\nwhile true do end",
        "local s = string.rep('a', 60)\nprint(string.find(s, string.rep('.-', 40) .. 'b'))",
        "local t = {}\nfor i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end",
        // State the program would keep outside the script: new rules, warnings, long texts, curves.
        "for i = 1, 1e9 do rule('r' .. i) end",
        "for i = 1, 1e9 do set_property_value('Nothing', 'Nothing', i) end",
        "set_property_value('Limbs', 'x', string.rep('x', 1e7))",
        "local c = {}\nfor i = 1, 1e6 do c[i] = { i / 1e6, 1 } end\nset_property_profile('Limbs', 'x', c)",
    };
    for (const char* szScript : aszScripts)
    {
        SCOPED_TRACE(szScript);
        // The steady clock cannot be set back or forward while the scripts run.
        const auto start = std::chrono::steady_clock::now();
        Run(szScript);
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Two runs, each bounded; generous for a loaded machine.
        EXPECT_LT(dSeconds, 4.0);
        const std::string strMessages = Messages();
        // The message has to begin with a line number, so the user can find the place that ran
        // away.
        EXPECT_EQ(strMessages.rfind("line ", 0), 0u) << strMessages;
        EXPECT_NE(strMessages.find(":  "), std::string::npos) << strMessages;
        // The script that declares rules without end must stop at the host's limit.
        EXPECT_LE(Rules().GetPropertyCount(), CRuleScript::knMaxRules);
        // Exact text from a harmless script shows that the limits start afresh and that no output
        // of the stopped one is left over.
        EXPECT_EQ(Run("print('still here')"), "[rules] still here \n[rules] still here \n");
    }
}

TEST_F(CRuleScriptTest, RuleValueEditRerunsTheScriptAndRecomputesTheNamedGenerator)
{
    CTreeModel& model = m_tree.Model();
    CGenerator* pLimbs = Generator("Limbs");
    ASSERT_NE(pLimbs, nullptr);
    // Computes the tree once before any script, for a node count to compare with.
    ASSERT_TRUE(model.ComputeHeadless(0));
    const int nLimbs = pLimbs->GetNodeCount();
    // The last check asks for fewer nodes than this after the number is set to 2, so the start
    // must lie above it.
    ASSERT_GT(nLimbs, 2);

    // The rule's value goes straight into the generator's number, so an edit of the rule has to
    // reach the generator through a run.
    Rules().SetScript("set_property_value('==Limbs', 'Generation:Absolute:Number', rule_int('Limbs', 7, 1, 20))");
    model.OnRuleScriptChanged();
    EXPECT_EQ(Messages(), "");
    ZelProperty* pRule = Rules().FindProperty(u"Limbs");
    ASSERT_NE(pRule, nullptr);
    // Setting the value does not run the script by itself; it leaves the update pending for the
    // next read.
    pRule->SetInt(2);
    // The next read of a rule runs the host's update, as the rules pane's repaint does.
    EXPECT_EQ(pRule->GetInt(), 2);
    auto* pNumber = static_cast<CSplineProperty*>(pLimbs->FindProperty(u"Generation:Absolute:Number"));
    EXPECT_EQ(pNumber->GetBaseValue(), 2.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));
    // The edit made by the script must also have marked Limbs for recomputing, or the second
    // compute would keep the old nodes.
    EXPECT_LT(pLimbs->GetNodeCount(), nLimbs);
}

TEST_F(CRuleScriptTest, OneUndoTakesBackARuleEditAndWhatItsRunChangedWithoutReplaying)
{
    CGenerator* pLimbs = Generator("Limbs");
    ASSERT_NE(pLimbs, nullptr);
    auto* pGravity = static_cast<CSplineProperty*>(pLimbs->FindProperty(u"Spine:Shape:Gravity"));
    ASSERT_NE(pGravity, nullptr);
    const float fBefore = pGravity->GetBaseValue();
    // This only declares the rule, so gravity still has its old value and 0.02 has not been
    // written.
    Rules().SetScript("print('run')\nset_property_value('==Limbs', 'Spine:Shape:Gravity', rule('Gravity', 0.02))");
    ZelProperty* pRule = Rules().FindProperty(u"Gravity");
    ASSERT_NE(pRule, nullptr);
    // Reads the rule once so that no update is pending when the undo step begins.
    pRule->GetFloat();
    // Closes the step that holds the setup, so that the undo below takes back the rule edit alone.
    m_tree.m_document.FinalizeUndoStep();
    TakeText();

    // As a property row edits a value: the undo snapshot first, then the value.
    m_tree.m_app.AddUndo(&Rules(), QStringLiteral("property change"), false);
    pRule->SetReal(0.5);
    // This read triggers the run, which sets gravity inside the same undo step as the edit.
    EXPECT_FLOAT_EQ(pRule->GetFloat(), 0.5f);
    EXPECT_EQ(TakeText(), "[rules] run \n");
    EXPECT_EQ(pGravity->GetBaseValue(), 0.5f);
    m_tree.m_document.FinalizeUndoStep();

    ASSERT_TRUE(m_tree.m_document.ApplyUndoStep(m_tree.m_document.GetUndoSteps(), &m_tree.m_document.GetRedoSteps()));
    // Undo reads the model's state back, so the host, the rule and the generator are looked up
    // again instead of using the earlier pointers.
    CRuleScript& rules = Rules();
    pRule = rules.FindProperty(u"Gravity");
    ASSERT_NE(pRule, nullptr);
    EXPECT_FLOAT_EQ(pRule->GetFloat(), 0.02f);
    pGravity = static_cast<CSplineProperty*>(Generator("Limbs")->FindProperty(u"Spine:Shape:Gravity"));
    // A run with effects during the undo would have written the rule's 0.02 here instead of the
    // value from before.
    EXPECT_EQ(pGravity->GetBaseValue(), fBefore);
    // Reading the step declared the rules again but ran nothing with effects.
    EXPECT_EQ(TakeText(), "[rules] run \n");
    // The script text came back with the step too, from its first character on.
    EXPECT_EQ(rules.GetScript().find("print('run')"), 0u);
}

TEST_F(CRuleScriptTest, AFailedRunKeepsWhatItChangedBeforeTheError)
{
    CGenerator* pLimbs = Generator("Limbs");
    ASSERT_NE(pLimbs, nullptr);
    // The error stands between two edits, so gravity tells what happens to changes before it and
    // twist to those after it.
    Run("set_property_value('==Limbs', 'Spine:Shape:Gravity', 0.25)\nerror('stop here')\n"
        "set_property_value('==Limbs', 'Spine:Shape:Twist', 0.75)");
    EXPECT_EQ(Messages(), "line 2:  stop here\n");
    // Nothing is rolled back: a script that stops halfway leaves the model partly edited.
    EXPECT_EQ(static_cast<CSplineProperty*>(pLimbs->FindProperty(u"Spine:Shape:Gravity"))->GetBaseValue(), 0.25f);
    EXPECT_NE(static_cast<CSplineProperty*>(pLimbs->FindProperty(u"Spine:Shape:Twist"))->GetBaseValue(), 0.75f);
}

TEST_F(CRuleScriptTest, ARuleChangedBeforeASaveRunsOnceTheFileIsWritten)
{
    // The folder and the file in it are removed when this object goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CSplineProperty* pGravity = static_cast<CSplineProperty*>(Generator("Limbs")->FindProperty(u"Spine:Shape:Gravity"));
    // The saved file and the model must both still hold this value until the postponed run.
    const float fBefore = pGravity->GetBaseValue();
    Rules().SetScript("print('run')\nset_property_value('==Limbs', 'Spine:Shape:Gravity', rule('Gravity', 0.02))");
    ZelProperty* pRule = Rules().FindProperty(u"Gravity");
    // Leaves an update pending, which any ordinary read of the rule would carry out at once.
    pRule->SetReal(0.5);
    TakeText();
    // The writer reads the rule; the run would change the model under it.
    ASSERT_TRUE(m_tree.m_document.SaveModel(folder.filePath("saved.avp"), nullptr));
    // Searches for the run's line instead of expecting no text, so that other output from saving
    // does no harm.
    EXPECT_EQ(TakeText().find("[rules] run"), std::string::npos);
    EXPECT_EQ(pGravity->GetBaseValue(), fBefore);
    // The postponed run is remembered, so the edit is not lost.
    EXPECT_TRUE(Rules().IsUpdateDeferred());
    Rules().Update();
    // One line of output shows that the pending update ran a single time, however often the writer
    // had read the rule.
    EXPECT_EQ(TakeText(), "[rules] run \n");
    EXPECT_EQ(pGravity->GetBaseValue(), 0.5f);
    // With the flag cleared, later reads do not run the script again for this edit.
    EXPECT_FALSE(Rules().IsUpdateDeferred());
}
