/*
 * Runs short rule scripts against a small tree and checks what their edit functions change in
 * generators, splines, curves, the timeline, visibility and seeds. Run executes a script twice,
 * first as a declaration run without effects and then as a run that carries the edits out, and
 * returns the text of both. The expected texts depend on this: print and the curve argument checks
 * show up twice, while warnings about objects and properties show up once. SetScript alone gives
 * the first run and RunScript the second, which one test uses to look at the state between them.
 */
#include "model/rules/CRuleScript.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/generators/CGenerator.h"
#include "scene/helpers/ZelLight.h"
#include "tests/model/rules/RuleScriptTree.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Adds the three generators most tests edit to the shared tree fixture.
class CRuleScriptEditsTest : public CRuleScriptTreeTest
{
protected:
    void SetUp() override
    {
        CRuleScriptTreeTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lookups below would go on with a half-built tree.
        if (HasFatalFailure())
            return;
        m_pLimbs = Generator("Limbs");
        m_pBranches = Generator("Branches");
        m_pTrunk = Generator("Trunk");
        ASSERT_TRUE(m_pLimbs != nullptr && m_pBranches != nullptr && m_pTrunk != nullptr);
    }

    // The dynamic_cast turns both a missing key and a property of another class into null, and
    // either one is recorded as a failure here.
    CSplineProperty* Spline(CGenerator* pGenerator, const char16_t* szKey)
    {
        auto* pSpline = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szKey));
        EXPECT_NE(pSpline, nullptr);
        return pSpline;
    }

    CGenerator* m_pLimbs = nullptr;
    CGenerator* m_pBranches = nullptr;
    CGenerator* m_pTrunk = nullptr;
};

// Fits warnings from the first script line; tests with longer scripts spell out the later line
// numbers themselves.
const char* const kszWarning = "<warning>[rules] line 1: ";
} // namespace

TEST_F(CRuleScriptEditsTest, PatternsFindGeneratorsByNameAndTheLightOnlyByItsWholeName)
{
    struct SPatternCase
    {
        const char* m_szPattern;
        std::vector<std::string> m_astrFound;
    };
    const QString strLight = m_tree.Model().GetLight()->GetName();
    // A bare text matches part of a name and ignores case, so "b" finds Limbs and Branches. One
    // "=" asks for the whole name, still ignoring case, and "==" also compares case, so "==limbs"
    // finds nothing. "|" joins alternatives, but the result keeps the model's order: Trunk comes
    // before Limbs although the pattern names it last.
    const std::vector<SPatternCase> aCases = {
        {"b", {"Limbs", "Branches"}},
        {"=limbs", {"Limbs"}},
        {"==limbs", {}},
        {"Tr*", {"Tree", "Trunk"}},
        {"", {"Tree", "Trunk", "Limbs", "Branches"}},
        {"Limbs|Trunk", {"Trunk", "Limbs"}},
    };
    // Shared by all the calls, which works because FindObjects replaces the contents; leftovers
    // from one case would break the next comparison.
    std::vector<ZelPropertyContainer*> apFound;
    for (const SPatternCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szPattern);
        Rules().FindObjects(QString::fromLatin1(test.m_szPattern), apFound);
        std::vector<std::string> astrNames;
        for (ZelPropertyContainer* pObject : apFound)
        {
            // Keeps the four generators under test, so that other objects a pattern may match do
            // not disturb the expected lists.
            if (pObject->GetName() == QLatin1String("Tree") || pObject->GetName() == QLatin1String("Trunk") ||
                pObject->GetName() == QLatin1String("Limbs") || pObject->GetName() == QLatin1String("Branches"))
                astrNames.push_back(pObject->GetName().toStdString());
        }
        EXPECT_EQ(astrNames, test.m_astrFound);
    }
    // Given its exact name, the light is found and stands last in the result.
    ASSERT_TRUE(Rules().FindObjects(strLight, apFound));
    EXPECT_EQ(apFound.back(), m_tree.Model().GetLight());
    // The same name with a wildcard would match the light too, yet it must stay out, so that broad
    // patterns do not edit it by accident.
    Rules().FindObjects(strLight + QStringLiteral("*"), apFound);
    EXPECT_TRUE(std::find(apFound.begin(), apFound.end(), m_tree.Model().GetLight()) == apFound.end());
    // Throws away the text of the searches above, so the next check sees one warning.
    TakeText();
    Rules().FindObjects(QStringLiteral("==nothing"), apFound);
    // The search was called from C++ with no script running, which is why the line number is -1.
    EXPECT_EQ(TakeText(), "<warning>[rules] line -1: Could not find any objects named '==nothing'\n");
}

TEST_F(CRuleScriptEditsTest, SetPropertyValueByPropertyType)
{
    ZelProperty* pBoolean = FindOfType(m_pLimbs, PT_BOOLEAN);
    ZelProperty* pInteger = FindOfType(m_pLimbs, PT_INTEGER);
    ZelProperty* pReal = FindOfType(m_pLimbs, PT_REAL);
    ASSERT_TRUE(pBoolean != nullptr && pInteger != nullptr);
    // Widens the range so that the clamp cannot alter the rounded results checked below.
    pInteger->SetClamp(qint32(-100), qint32(100));
    // The calls cover a boolean, a number for an integer, a number given as a string, and a
    // pattern that hits two generators at once.
    const std::string strScript = "set_property_value('==Limbs', '" + Key(pBoolean) + "', true)\n"
                                  "set_property_value('==Limbs', '" + Key(pInteger) + "', -1.7)\n"
                                  "set_property_value('=limbs', 'Spine:Shape:Gravity', '0.125')\n"
                                  "set_property_value('b', 'Spine:Shape:Twist', 0.5)\n";
    EXPECT_EQ(Run(strScript), "");
    EXPECT_TRUE(pBoolean->GetBool());
    // -1.7 is rounded to the nearest integer; cutting off the fraction would give -1. The later
    // 0.5 becomes 1 for the same reason.
    EXPECT_EQ(pInteger->GetInt(), -2);
    EXPECT_EQ(Spline(m_pLimbs, u"Spine:Shape:Gravity")->GetBaseValue(), 0.125f);
    EXPECT_EQ(Spline(m_pLimbs, u"Spine:Shape:Twist")->GetBaseValue(), 0.5f);
    EXPECT_EQ(Spline(m_pBranches, u"Spine:Shape:Twist")->GetBaseValue(), 0.5f);
    Run("set_property_value('==Limbs', '" + Key(pInteger) + "', 0.5)\nset_property_value('==Limbs', '" +
        Key(pBoolean) + "', 0)");
    EXPECT_EQ(pInteger->GetInt(), 1);
    EXPECT_FALSE(pBoolean->GetBool());
    // The tree need not offer a plain real property, so this part runs only when one was found.
    if (pReal != nullptr)
    {
        Run("set_property_value('==Limbs', '" + Key(pReal) + "', 0.375)");
        EXPECT_FLOAT_EQ(pReal->GetFloat(), 0.375f);
    }

    // Texts: a string sets itself, a number its text.
    ZelProperty* pText = m_pLimbs->CreateProperty(QStringLiteral("Test:File"), PT_FILENAME, 1);
    // A colour serves as a type that set_property_value cannot write: it exists, so the warning
    // differs from the one for a missing key.
    ZelProperty* pColor = m_pLimbs->CreateProperty(QStringLiteral("Test:Color"), PT_COLOR, 1);
    Run("set_property_value('==Limbs', 'Test:File', 'bark.png')");
    EXPECT_EQ(pText->GetString(), QStringLiteral("bark.png"));
    Run("set_property_value('==Limbs', 'Test:File', 12)");
    EXPECT_EQ(pText->GetString(), QStringLiteral("12"));
    const std::string strText = Run("set_property_value('==Limbs', 'Test:Color', 1)\n"
                                    "set_property_value('==Limbs', 'No such key', 1)");
    // The declaration run looks nothing up, so only the run with effects warns.
    EXPECT_EQ(strText, std::string(kszWarning) + "Could not set property 'Test:Color' in object 'Limbs'\n" +
                           "<warning>[rules] line 2: Could not find property 'No such key' in object 'Limbs'\n");
    (void)pColor;
}

TEST_F(CRuleScriptEditsTest, TheDeclarationRunChangesNothing)
{
    CSplineProperty* pGravity = Spline(m_pLimbs, u"Spine:Shape:Gravity");
    const float fGravity = pGravity->GetBaseValue();
    const float fSeason = m_tree.Model().GetTimelineData().m_fSeason;
    // The seed, like the other values read here, is kept to compare with after each of the two
    // runs.
    const qint32 nSeed = m_pLimbs->FindProperty(u"Random Seeds:Generation")->GetInt();
    // Declares the script without carrying it out. The blend writes to Branches, so it cannot
    // disturb what is checked on Limbs.
    Rules().SetScript("set_property_value('==Limbs', 'Spine:Shape:Gravity', 0.5)\n"
                      "set_visible('==Limbs', false)\n"
                      "set_season(0.8)\n"
                      "randomize('==Limbs', 5, false)\n"
                      "lerp_generator_to_generator('==Branches', '==Trunk', '==Limbs', 0.5)\n"
                      "set_property_profile('==Limbs', 'Spine:Shape:Gravity', 'No such preset')\n"
                      "print('declared')");
    EXPECT_EQ(TakeText(), "<warning>[rules] line 6: Unknown property curve preset [No such preset]\n\n"
                          "[rules] declared \n");
    EXPECT_EQ(pGravity->GetBaseValue(), fGravity);
    EXPECT_FALSE(m_pLimbs->IsHidden());
    EXPECT_EQ(m_tree.Model().GetTimelineData().m_fSeason, fSeason);
    EXPECT_EQ(m_pLimbs->FindProperty(u"Random Seeds:Generation")->GetInt(), nSeed);

    // The same script once more, now with effects: each value that was unchanged above must have
    // moved.
    Rules().RunScript();
    EXPECT_EQ(pGravity->GetBaseValue(), 0.5f);
    EXPECT_TRUE(m_pLimbs->IsHidden());
    // The season is stored as a float, so 0.8 is compared with a tolerance.
    EXPECT_FLOAT_EQ(m_tree.Model().GetTimelineData().m_fSeason, 0.8f);
    EXPECT_NE(m_pLimbs->FindProperty(u"Random Seeds:Generation")->GetInt(), nSeed);
}

TEST_F(CRuleScriptEditsTest, VarianceFunctionsOnSplineAndOtherProperties)
{
    CSplineProperty* pGravity = Spline(m_pLimbs, u"Spine:Shape:Gravity");
    ZelProperty* pBoolean = FindOfType(m_pLimbs, PT_BOOLEAN);
    const std::string strPlain = Key(pBoolean);
    const std::string strText = Run("set_property_variance('==Limbs', 'Spine:Shape:Gravity', true)\n"
                                    "set_property_variance_distribution('==Limbs', 'Spine:Shape:Gravity', 'Gaussian')\n"
                                    "set_property_variance_cohesion('==Limbs', 'Spine:Shape:Gravity', true)\n"
                                    "set_property_variance_cohesion_scale('==Limbs', 'Spine:Shape:Gravity', 3)\n"
                                    "set_property_variance_cohesion_offset('==Limbs', 'Spine:Shape:Gravity', '0.5')\n"
                                    "set_property_variance_distribution('==Limbs', 'Spine:Shape:Gravity', 'uniform')\n"
                                    "set_property_variance('==Limbs', '" + strPlain + "', 1)\n");
    const std::string strWarnings =
        "<warning>[rules] line 6: Property 'Spine:Shape:Gravity' in object 'Limbs' must use 'Uniform' or 'Gaussian' "
        "to set the variance distribution\n"
        "<warning>[rules] line 7: Property '" + strPlain + "' in object 'Limbs' does not have variance\n";
    EXPECT_EQ(strText, strWarnings);
    EXPECT_EQ(pGravity->GetVariance(), 1.0f);
    EXPECT_EQ(pGravity->GetDistribution(), CSplineProperty::kDistributionGaussian);
    EXPECT_EQ(pGravity->GetCohesion(), 0.0f);
    EXPECT_EQ(pGravity->GetCohesionScale(), 3.0f);
    EXPECT_EQ(pGravity->GetCohesionOffset(), 0.5f);

    // A value that is already there commits nothing; a new one commits.
    pGravity->GetReal();
    m_pLimbs->Refresh();
    // Writes back the value the spline already has. std::to_string gives six decimals, so the
    // check relies on a base value that survives this rounding.
    Run("set_property_value('==Limbs', 'Spine:Shape:Gravity', " + std::to_string(pGravity->GetBaseValue()) + ")");
    EXPECT_FALSE(pGravity->IsChanged());
    // Goes from Gaussian to Uniform, a real change, so the generator must be marked for
    // recomputing.
    Run("set_property_variance_distribution('==Limbs', 'Spine:Shape:Gravity', 'Uniform')");
    EXPECT_TRUE(m_pLimbs->IsDirty());
}

TEST_F(CRuleScriptEditsTest, CurvesFromPresetsAndPointTables)
{
    // The splines are picked by their options instead of by key, so the test does not depend on
    // which property offers them.
    CSplineProperty* pProfile = FindSpline(m_pLimbs, [](CSplineProperty& spline) {
        return spline.HasOption(CSplineProperty::kProfileCurveInUse);
    });
    // Asks for exactly one parent curve, so that setting level 2 further down has to extend the
    // list.
    CSplineProperty* pParent = FindSpline(m_pLimbs, [](CSplineProperty& spline) {
        return spline.HasOption(CSplineProperty::kParentCurvesInUse) && spline.GetParentCurves().size() == 1;
    });
    // May find nothing; the checks that use it are skipped then.
    CSplineProperty* pNoParent = FindSpline(m_pLimbs, [](CSplineProperty& spline) {
        return !spline.HasOption(CSplineProperty::kParentCurvesInUse) &&
               !spline.HasOption(CSplineProperty::kProfileCurveInUse);
    });
    ASSERT_TRUE(pProfile != nullptr && pParent != nullptr);
    const std::string strProfile = Key(pProfile);
    const std::string strParent = Key(pParent);

    EXPECT_EQ(Run("set_property_profile('==Limbs', '" + strProfile + "', 'LINEAR GROWTH')"), "");
    // Builds preset 4 directly and compares whole curves, which covers the points and not just the
    // name lookup.
    ZelBezierSpline linear;
    linear.SetPreset(4);
    EXPECT_TRUE(*pProfile->GetProfileCurve() == linear);

    // A point needs x and y, and the tangent may be left out. The middle point carries a fifth
    // number, which passes without a warning.
    EXPECT_EQ(Run("set_property_profile('==Limbs', '" + strProfile + "', { {0, 0.5}, {0.5, 1, 1, 0, 9}, {1, 0.25} })"),
              "");
    const auto& aPoints = pProfile->GetProfileCurve()->GetControlPoints();
    ASSERT_EQ(aPoints.size(), 3u);
    EXPECT_EQ(aPoints[0].m_fY, 0.5f);
    // No tangent was given, so the length is 0. The middle point's tangent (1, 0) has length 1.
    EXPECT_EQ(aPoints[0].m_fLength, 0.0f);
    EXPECT_EQ(aPoints[1].m_fLength, 1.0f);
    EXPECT_EQ(aPoints[2].m_fY, 0.25f);

    // Level 2 grows the list to two, Limbs having two generators above it.
    EXPECT_EQ(Run("set_property_parent('==Limbs', '" + strParent + "', 2, 'Bell')"), "");
    // Script levels count from 1 while the list counts from 0, so level 2 is stored at index 1.
    ASSERT_EQ(pParent->GetParentCurves().size(), 2u);
    ZelBezierSpline bell;
    bell.SetPreset(11);
    EXPECT_TRUE(pParent->GetParentCurves()[1] == bell);

    struct SWarningCase
    {
        std::string m_strCall;
        std::string m_strWarning;
    };
    // Each table breaks one rule: at least two points, the first x at 0, the last x at 1. The two
    // names are no presets a script may ask for.
    const std::vector<SWarningCase> aCases = {
        {"set_property_profile('==Limbs', '" + strProfile + "', { {0, 1} })",
         "Property curves expect at least two points, got 1\n\n"},
        {"set_property_profile('==Limbs', '" + strProfile + "', { {0.5, 1}, {1, 1} })",
         "Property curves expect the first point's X coordinate to be 0.0, got 0.5\n\n"},
        {"set_property_profile('==Limbs', '" + strProfile + "', { {0, 1}, {0.9, 1} })",
         "Property curves expect the last point's X coordinate to be 1.0, got 0.9\n\n"},
        {"set_property_profile('==Limbs', '" + strProfile + "', 'Custom')", "Unknown property curve preset [Custom]\n\n"},
        {"set_property_profile('==Limbs', '" + strProfile + "', 'Maxx')", "Unknown property curve preset [Maxx]\n\n"},
    };
    // Curve checks warn in the declaration run too.
    for (const SWarningCase& test : aCases)
    {
        SCOPED_TRACE(test.m_strCall);
        const std::string strWarning = kszWarning + test.m_strWarning;
        EXPECT_EQ(Run(test.m_strCall), strWarning + strWarning);
    }
    // Level 0 and -0.5 are both below the first level, and 3 is one more than the generators above
    // Limbs. These checks wait for the run with effects, so each warning comes once.
    const std::vector<SWarningCase> aLevelCases = {
        {"set_property_parent('==Limbs', '" + strParent + "', 0, 'Max')", "Parent levels must be 1 or greater\n"},
        {"set_property_parent('==Limbs', '" + strParent + "', -0.5, 'Max')", "Parent levels must be 1 or greater\n"},
        {"set_property_parent('==Limbs', '" + strParent + "', 3, 'Max')", "Object 'Limbs' has only 2 parent levels\n"},
    };
    for (const SWarningCase& test : aLevelCases)
    {
        SCOPED_TRACE(test.m_strCall);
        EXPECT_EQ(Run(test.m_strCall), kszWarning + test.m_strWarning);
    }
    // One spline with neither kind of curve gives both refusals, each naming the property and the
    // object.
    if (pNoParent != nullptr)
    {
        const std::string strKey = Key(pNoParent);
        EXPECT_EQ(Run("set_property_parent('==Limbs', '" + strKey + "', 1, 'Max')"),
                  std::string(kszWarning) + "Property '" + strKey + "' in object 'Limbs' does not have a parent curve\n");
        EXPECT_EQ(Run("set_property_profile('==Limbs', '" + strKey + "', 'Max')"),
                  std::string(kszWarning) + "Property '" + strKey + "' in object 'Limbs' does not have a profile curve\n");
    }
    // Every real preset is accepted.
    for (int nPreset = 1; nPreset < ZelBezierSpline::c_nPresetCount; ++nPreset)
    {
        // Takes the names from GetCurvePresetName, so a new preset is tested without a change
        // here. The loop begins at 1 and so leaves out preset 0.
        SCOPED_TRACE(nPreset);
        EXPECT_EQ(Run("set_property_profile('==Limbs', '" + strProfile + "', '" + GetCurvePresetName(nPreset) + "')"),
                  "");
    }
}

TEST_F(CRuleScriptEditsTest, EnableSwitchesOnlySwitchableSplines)
{
    // Searches the whole tree for a spline with an enable switch, since Limbs may not have one.
    CSplineProperty* pSwitch = nullptr;
    for (CGenerator* pGenerator : m_tree.Model().GetGenerators())
    {
        pSwitch = FindSpline(pGenerator, [](CSplineProperty& spline) {
            return spline.HasOption(CSplineProperty::kHasEnableSwitch);
        });
        if (pSwitch != nullptr)
            break;
    }
    ZelProperty* pBoolean = FindOfType(m_pLimbs, PT_BOOLEAN);
    const bool bBefore = pBoolean->GetBool();
    // Asks for the opposite of the present value, so that a write by mistake would show. A
    // property that is no switchable spline is passed over in silence.
    EXPECT_EQ(Run("set_property_enable('==Limbs', '" + Key(pBoolean) + "', " + (bBefore ? "false" : "true") + ")"), "");
    EXPECT_EQ(pBoolean->GetBool(), bBefore);
    if (pSwitch == nullptr)
        return;
    // The script can reach the spline only through its generator's name, so the owner is looked up
    // first.
    auto* pOwner = dynamic_cast<CGenerator*>(pSwitch->GetContainer());
    ASSERT_NE(pOwner, nullptr);
    const bool bState = pSwitch->HasOption(CSplineProperty::kEnableState);
    // Again asks for the opposite state, so the option bit has to flip.
    Run("set_property_enable('==" + pOwner->GetName().toStdString() + "', '" + Key(pSwitch) + "', " +
        (bState ? "false" : "true") + ")");
    EXPECT_EQ(pSwitch->HasOption(CSplineProperty::kEnableState), !bState);
}

TEST_F(CRuleScriptEditsTest, BlendsPairPropertiesByKeyAndLeaveSeedsAlone)
{
    // Limbs and Branches are the same kind of generator: blend Limbs between Branches and Trunk.
    CSplineProperty* pGravity = Spline(m_pLimbs, u"Spine:Shape:Gravity");
    // Ends at 1 and 3 make the blend easy to follow: the result is 1 + 2 * percent.
    Spline(m_pBranches, u"Spine:Shape:Gravity")->SetValue(1.0f);
    Spline(m_pTrunk, u"Spine:Shape:Gravity")->SetValue(3.0f);
    ZelProperty* pInteger = FindOfType(m_pLimbs, PT_INTEGER);
    const std::string strInteger = Key(pInteger);
    ZelProperty* pSource = m_pBranches->FindPropertyByEditorName(QString::fromStdString(strInteger));
    ZelProperty* pDestination = m_pTrunk->FindPropertyByEditorName(QString::fromStdString(strInteger));
    // The same wide range on all three properties keeps the blended values, up to 3, from being
    // clamped.
    pInteger->SetClamp(qint32(-10), qint32(10));
    pSource->SetClamp(qint32(-10), qint32(10));
    pDestination->SetClamp(qint32(-10), qint32(10));
    pSource->SetInt(1);
    pDestination->SetInt(2);
    // Blending two seeds would give a meaningless number, so the seed of Limbs must come through
    // each blend unchanged.
    const qint32 nSeed = m_pLimbs->FindProperty(u"Random Seeds:Generation")->GetInt();

    const bool bSameCount = m_pBranches->GetPropertyCount() == m_pLimbs->GetPropertyCount() &&
                            m_pTrunk->GetPropertyCount() == m_pLimbs->GetPropertyCount();
    // Properties are blended only between generators with equal property counts; without this the
    // cases below would end in a mismatch warning.
    ASSERT_TRUE(bSameCount);
    struct SBlendCase
    {
        float m_fPercent;
        float m_fGravity;
        qint32 m_nInteger;
    };
    // Integers blend as 1 + percent and are rounded: 0.5 gives 1.5 and so 2, while 0.25 gives 1.25
    // and so 1. The percentage is not limited to 1: at 2.0 gravity reaches 5 and the integer 3.
    for (const SBlendCase& test : {SBlendCase{0.0f, 1.0f, 1}, SBlendCase{1.0f, 3.0f, 2},
                                   SBlendCase{0.5f, 2.0f, 2}, SBlendCase{0.25f, 1.5f, 1}, SBlendCase{2.0f, 5.0f, 3}})
    {
        SCOPED_TRACE(test.m_fPercent);
        EXPECT_EQ(Run("lerp_generator_to_generator('==Limbs', '==Branches', '==Trunk', " +
                      std::to_string(test.m_fPercent) + ")"),
                  "");
        EXPECT_FLOAT_EQ(pGravity->GetBaseValue(), test.m_fGravity);
        EXPECT_EQ(pInteger->GetInt(), test.m_nInteger);
        EXPECT_EQ(m_pLimbs->FindProperty(u"Random Seeds:Generation")->GetInt(), nSeed);
    }

    // Left over from the last blend; each refused call below must leave it alone.
    const float fGravity = pGravity->GetBaseValue();
    // A blend needs exactly one source and one destination, and 'b' matches both Limbs and
    // Branches. A name that matches nothing gives two warnings, the general one of the search and
    // then the one that says which role is missing.
    const std::vector<std::pair<std::string, std::string>> aCases = {
        {"lerp_generator_to_generator('==Limbs', 'b', '==Trunk', 0.5)",
         "More than one source object named 'b' discovered"},
        {"lerp_generator_to_generator('==Limbs', '==Trunk', 'b', 0.5)",
         "More than one destination object named 'b' discovered"},
        {"lerp_generator_to_generator('==None', '==Trunk', '==Limbs', 0.5)",
         "Could not find any objects named '==None'\n<warning>[rules] line 1: Could not find target object '==None'"},
        {"lerp_generator_to_generator('==Limbs', '==None', '==Trunk', 0.5)",
         "Could not find any objects named '==None'\n<warning>[rules] line 1: Could not find source object '==None'"},
        {"lerp_generator_to_generator('==Limbs', '==Tree', '==Trunk', 0.5)", "Property count mismatch"},
    };
    for (const auto& [strCall, strWarning] : aCases)
    {
        SCOPED_TRACE(strCall);
        const std::string strLine = kszWarning + strWarning + "\n";
        // If Tree happens to have as many properties as Trunk there is no mismatch to report, so
        // the case is left out.
        if (m_pTrunk->GetPropertyCount() == Generator("Tree")->GetPropertyCount() && strWarning == "Property count mismatch")
            continue;
        EXPECT_EQ(Run(strCall), strLine);
        EXPECT_EQ(pGravity->GetBaseValue(), fGravity);
    }
}

TEST_F(CRuleScriptEditsTest, SeasonTimelineVisibilityAndSeeds)
{
    STimelineData timeline = m_tree.Model().GetTimelineData();
    // Frame 150 of 300 puts timeline() at 0.5.
    timeline.m_uiCurrentFrame = 150;
    timeline.m_uiEndFrame = 300;
    m_tree.Model().SetTimelineData(timeline);
    // The frame goes through tostring to show that it is a floating-point number, "150.0"; print
    // alone would write 150.
    EXPECT_EQ(Run("print(timeline(), tostring(timeline_frame()), season() >= 0 and season() <= 1)"),
              "[rules] 0.5 150.0 true \n[rules] 0.5 150.0 true \n");
    Run("set_season(1.7)");
    // The season is clamped to the range 0 to 1, so 1.7 ends at 1 and -3 at 0.
    EXPECT_EQ(m_tree.Model().GetTimelineData().m_fSeason, 1.0f);
    // Setting the season writes the timeline data back, and the frame set above must survive that.
    EXPECT_EQ(m_tree.Model().GetTimelineData().m_uiCurrentFrame, 150u);
    Run("set_season(-3)");
    EXPECT_EQ(m_tree.Model().GetTimelineData().m_fSeason, 0.0f);
    timeline = m_tree.Model().GetTimelineData();
    // With an end frame of 0 there is nothing to divide by, and both functions must answer 0.
    timeline.m_uiEndFrame = 0;
    m_tree.Model().SetTimelineData(timeline);
    EXPECT_EQ(Run("print(timeline(), timeline_frame())"), "[rules] 0 0 \n[rules] 0 0 \n");

    // The third argument carries the change down to the generators below Trunk. It is left out in
    // the next call, which therefore shows Trunk alone.
    Run("set_visible('==Trunk', false, true)");
    EXPECT_TRUE(m_pTrunk->IsHidden());
    EXPECT_TRUE(m_pLimbs->IsHidden());
    EXPECT_TRUE(m_pBranches->IsHidden());
    Run("set_visible('==Trunk', true)");
    EXPECT_FALSE(m_pTrunk->IsHidden());
    EXPECT_TRUE(m_pLimbs->IsHidden());

    // Reads the seeds in the order Trunk, Limbs, Branches, so index 0 is the named generator and
    // index 1 one of its descendants.
    auto seeds = [&] {
        std::vector<qint32> anSeeds;
        for (CGenerator* pGenerator : {m_pTrunk, m_pLimbs, m_pBranches})
            anSeeds.push_back(pGenerator->FindProperty(u"Random Seeds:Generation")->GetInt());
        return anSeeds;
    };
    const std::vector<qint32> anBefore = seeds();
    Run("randomize('==Trunk', 0, true)");
    // A seed argument of 0 means no change.
    EXPECT_EQ(seeds(), anBefore);
    Run("randomize('==Trunk', 1, true)");
    const std::vector<qint32> anOne = seeds();
    EXPECT_NE(anOne, anBefore);
    // The generators must not all receive the same seed, or they would vary in step.
    EXPECT_NE(anOne[0], anOne[1]);
    Run("randomize('==Trunk', 10000, true)");
    // 10000 leaves the seeds just as 1 left them.
    EXPECT_EQ(seeds(), anOne);
    Run("randomize('==Trunk', 7, false)");
    EXPECT_NE(seeds()[0], anOne[0]);
    // Without descendants the new seed stops at Trunk, and Limbs keeps the one from before.
    EXPECT_EQ(seeds()[1], anOne[1]);
}

TEST_F(CRuleScriptEditsTest, LogSilencesWarningsForTheRestOfARun)
{
    const std::string strText = Run("set_property_value('==None', 'x', 1)\nlog(false)\nset_property_value('==None', 'x', 1)");
    const std::string strWarning = "<warning>[rules] line 1: Could not find any objects named '==None'\n";
    EXPECT_EQ(strText, strWarning);
    // The switch does not outlast its run: the next script warns again without calling log(true).
    EXPECT_EQ(Run("set_property_value('==None', 'x', 1)"), strWarning);
}
