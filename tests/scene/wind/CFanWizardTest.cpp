/*
 * Checks the wind wizard of CFan around its main run and in Legacy mode: the kinds suggested from
 * names, the rows it offers, the modes and models where it does little, and the values it writes
 * for trees, leaves and weights. A SWizardScene sets a mode and brings the host's state in line
 * before a test adds generators and fills in its choices. RunWindWizard does the whole job, while
 * PrepareWindWizard, SetGeneratorWindWeights and SetWindCurveShape are also called alone. Results
 * are read from the fan's properties, from the fake generators and from the host's counters.
 * Several tests run the wizard twice on one scene, so there the order of the checks matters.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "scene/wind/SWindWizardChoices.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/wind/WindTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using EQuery = IWindGenerators::ETemplateQuery;

// A wind object in the given mode on a tree 10 units tall, with the state of that mode.
struct SWizardScene : SWindTestScene
{
    explicit SWizardScene(std::int32_t nMode)
    {
        // The mode goes in before the state is written, so the host's state and the property agree
        // when a test starts.
        fan.FindProperty(QStringLiteral("Settings:Mode"))->SetInt(nMode);
        fan.ApplyToWindState(host.m_state);
    }

    ZelProperty* Property(const char* pKey) { return fan.FindProperty(QLatin1String(pKey)); }
    float Real(const char* pKey) { return float(Property(pKey)->GetReal()); }
    // Gives the value under the curve, not its profile. The key must name a curve property, as the
    // cast result is used unchecked.
    float Base(const char* pKey) { return dynamic_cast<CSplineProperty*>(Property(pKey))->GetBaseValue(); }
    CSplineProperty* Curve(const char* pKey) { return dynamic_cast<CSplineProperty*>(Property(pKey)); }
};
} // namespace

TEST(CFan, GeneratorNamesSuggestTheirWizardKind)
{
    // Some names hold words of two kinds, so the order in which the words are tried counts: "Twig
    // Leaves" must be stationary although it contains "Leaves", and "Cherry Blossom" must be
    // fruit. "PETALS" shows that case does not matter, and an empty name falls back to leaves.
    const std::pair<const char*, int> aCases[] = {
        {"Cherry Blossom", SWindWizardChoices::KindFruit},      {"Dogwood Flowers", SWindWizardChoices::KindFlowers},
        {"Twig Leaves", SWindWizardChoices::KindStationary},    {"Pineapple", SWindWizardChoices::KindFruit},
        {"Bare Branches", SWindWizardChoices::KindStationary},  {"Oak leaves", SWindWizardChoices::KindLeaves},
        {"PETALS", SWindWizardChoices::KindFlowers},            {"", SWindWizardChoices::KindLeaves},
    };
    for (const auto& [pName, nKind] : aCases)
        EXPECT_EQ(CFan::SuggestWindWizardKind(QString::fromLatin1(pName)), nKind) << pName;
}

TEST(CFan, WizardRowsFollowTheMode)
{
    SWizardScene scene(CFan::knModeLegacy);
    // The trunk answers no query and must never be offered. It still takes index 0, so the rows
    // below have to hold 1 and 2, the places in the full generator list and not among the offered
    // ones.
    scene.host.m_generators.Add(QStringLiteral("Trunk"), {});
    scene.host.m_generators.Add(QStringLiteral("Fruit"), {EQuery::QueryLeafLike});
    scene.host.m_generators.Add(QStringLiteral("Fronds"), {EQuery::QueryWizardLeaf});
    SWindWizardChoices choices;
    scene.fan.PrepareWindWizard(choices);
    ASSERT_EQ(choices.m_aRows.size(), 1u);
    EXPECT_EQ(choices.m_aRows[0].m_nGenerator, 1);
    EXPECT_EQ(choices.m_aRows[0].m_nKind, SWindWizardChoices::KindFruit);

    scene.Property("Settings:Mode")->SetInt(CFan::knModeVfx);
    // The same choices are prepared again. One row, now for generator 2, shows that the rows of
    // the earlier mode are replaced and not added to. Legacy offers what answers QueryLeafLike,
    // the VFX mode what answers QueryWizardLeaf.
    scene.fan.PrepareWindWizard(choices);
    ASSERT_EQ(choices.m_aRows.size(), 1u);
    EXPECT_EQ(choices.m_aRows[0].m_nGenerator, 2);
}

TEST(CFan, WizardInLumberyardModeOnlyExplains)
{
    // Has to exist before the run, since it collects the console text that is searched below.
    CCaptureConsoleApp app;
    SWizardScene scene(CFan::knModeLumberyard);
    const float fResponse = scene.Real("Settings:Strength response time");
    SWindWizardChoices choices;
    // Conditions are chosen as well, so the checks below also cover a run that has something to
    // apply and must still leave the fan off and its response time as it was.
    choices.m_nConditions = 4;
    EXPECT_FALSE(scene.fan.RunWindWizard(choices));
    EXPECT_NE(app.TakeText().find("\"Wind:Apply\""), std::string::npos);
    EXPECT_FALSE(scene.fan.IsEnabled());
    EXPECT_EQ(scene.Real("Settings:Strength response time"), fResponse);
    EXPECT_EQ(scene.host.m_nRecomputes, 0);
}

TEST(CFan, GamesWizardForGrassOnlySwitchesTheWindOnWithItsConditions)
{
    SWizardScene scene(CFan::knModeGames);
    SWindWizardChoices choices;
    choices.m_nModel = SWindWizardChoices::ModelGrass;
    choices.m_nConditions = 3; // "Calm"
    // Switched on first, so that the false read after the run can only come from the chosen
    // conditions.
    scene.Property("Gusting:Enabled")->SetBool(true);
    const float fBend = scene.Base("SDK Shared Motion:Bend");
    EXPECT_TRUE(scene.fan.RunWindWizard(choices));
    EXPECT_TRUE(scene.fan.IsEnabled());
    EXPECT_FALSE(scene.Property("Gusting:Enabled")->GetBool());
    // Grass has no preset of its own in this mode: the bend keeps the value read before the run
    // and no generator wind is refreshed, yet the run counts as done and returns true.
    EXPECT_EQ(scene.Base("SDK Shared Motion:Bend"), fBend);
    EXPECT_EQ(scene.host.m_nWindRefreshes, 0);
}

TEST(CFan, LegacyTreeTypesWriteTheirTable)
{
    struct SCase
    {
        int m_nModel;
        float m_afResponse[2];
        int m_anStyle[2];
        std::int32_t m_nPreset;
        float m_fGlobalDistance; // over the square root of the height
        float m_fLevel1Distance; // height 10, scale 1: R = 0.1, R' = 0.55, W = 1
        bool m_bGlobal;
        bool m_bWhip1;
        int m_nFrondStyle;
    };
    // The global distance grows with the square root of the height: for a shade tree of height 10
    // it is 0.25 * 3.162, about 0.79. The level 1 distances hold for this height alone and would
    // have to be worked out again for another. Grass is the one row without global motion, so its
    // distance is 0.
    const SCase aCases[] = {
        {SWindWizardChoices::ModelShadeTree, {14, 14}, {1, 1}, CFan::knStyleBest, 0.25f, 0.055f, true, false, 0},
        {SWindWizardChoices::ModelPineTree, {6, 6}, {1, 1}, CFan::knStyleBest, 0.45f, 0.55f, true, false, 0},
        {SWindWizardChoices::ModelOrnamentalTree, {8, 6}, {1, 1}, CFan::knStyleBest, 0.25f, 0.6875f, true, false, 0},
        {SWindWizardChoices::ModelPalmTree, {10, 6}, {3, 2}, CFan::knStylePalm, 0.1f, 0.75f, true, true, 1},
        {SWindWizardChoices::ModelBush, {6, 6}, {1, 1}, CFan::knStyleBest, 0.25f, 0.03f, true, false, 0},
        {SWindWizardChoices::ModelGrass, {4, 4}, {2, 0}, CFan::knStylePalm, 0.0f, 0.1f, false, true, 0},
        {SWindWizardChoices::ModelFern, {10, 6}, {3, 2}, CFan::knStylePalm, 0.06f, 0.75f, true, true, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nModel);
        SWizardScene scene(CFan::knModeLegacy);
        scene.Property("Settings:Algorithm")->SetInt(0);
        SWindWizardChoices choices;
        choices.m_nModel = c.m_nModel;
        // Leaves the weights of the generators out of the run, so the table depends on the model
        // alone.
        choices.m_nWeights = SWindWizardChoices::WeightsKeep;
        ASSERT_TRUE(scene.fan.RunWindWizard(choices));
        EXPECT_EQ(scene.Real("Settings:Strength response time"), c.m_afResponse[0]);
        EXPECT_EQ(scene.Real("Settings:Direction response time"), c.m_afResponse[1]);
        EXPECT_EQ(scene.Property("Presets:Style")->GetInt(), c.m_nPreset);
        EXPECT_NEAR(scene.Base("Global Motion:Distance"), c.m_fGlobalDistance * std::sqrt(10.0f), 1e-5f);
        EXPECT_NEAR(scene.Base("Branch Motion:Level 1:Distance"), c.m_fLevel1Distance, 1e-5f);
        // The answers win over the switches that the chosen kind would force, also after later updates.
        for (int nUpdate = 0; nUpdate < 2; ++nUpdate)
        {
            EXPECT_EQ(scene.Property("Branch Motion:Level 1:Style")->GetInt(), c.m_anStyle[0]);
            EXPECT_EQ(scene.Property("Branch Motion:Level 2:Style")->GetInt(), c.m_anStyle[1]);
            EXPECT_EQ(scene.Property("Global Motion:Enabled")->GetBool(), c.m_bGlobal);
            EXPECT_EQ(scene.Property("Frond Motion:Ripple:Style")->GetInt(), c.m_nFrondStyle);
            EXPECT_EQ(scene.Property("Global Motion:Preserve shape")->GetBool(), c.m_bGlobal);
            // Flips the switch, lets the fan update, then puts it back and updates again. The
            // second pass of the loop then repeats the checks after two real changes, which would
            // show a kind that forces its own styles over the wizard's answers.
            scene.Property("Global Motion:Preserve shape")->SetBool(!c.m_bGlobal);
            scene.fan.Refresh();
            scene.Property("Global Motion:Preserve shape")->SetBool(c.m_bGlobal);
            scene.fan.Refresh();
        }
        EXPECT_TRUE(scene.fan.IsEnabled());
        // Counts the run together with the four Refresh calls of the loop, so a change that makes
        // an update recompute the tree would show up here.
        EXPECT_EQ(scene.host.m_nRecomputes, 2);
    }
}

TEST(CFan, LegacyFernFrondsFollowTheLeafDescription)
{
    for (int nDescription : {SWindWizardChoices::LeavesLongNarrow, SWindWizardChoices::LeavesSmallRustly})
    {
        SCOPED_TRACE(nDescription);
        SWizardScene scene(CFan::knModeLegacy);
        SWindWizardChoices choices;
        choices.m_nModel = SWindWizardChoices::ModelFern;
        choices.m_nLeafDescription = nDescription;
        scene.fan.RunWindWizard(choices);
        const bool bLong = nDescription == SWindWizardChoices::LeavesLongNarrow;
        // Long narrow leaves and small rustly ones must give different frond values. The lighting
        // scalar at the end is the one that is 2 for both.
        EXPECT_FLOAT_EQ(scene.Base("Branch Motion:Level 1:Direction adherence"), bLong ? 0.3f : 0.15f);
        EXPECT_FLOAT_EQ(scene.Base("Frond Motion:Ripple:Frequency"), bLong ? 2.0f : 3.0f);
        EXPECT_FLOAT_EQ(scene.Real("Frond Motion:Ripple:Tile"), bLong ? 3.0f : 1.0f);
        EXPECT_FLOAT_EQ(scene.Base("Frond Motion:Ripple:Distance"), bLong ? 0.05f : 0.0125f);
        EXPECT_FLOAT_EQ(scene.Real("Frond Motion:Ripple:Lighting scalar"), 2.0f);
    }
}

TEST(CFan, LegacyLeafSettingsMeasureTheLeavesAndSortTheGenerators)
{
    SWizardScene scene(CFan::knModeLegacy);
    CWindTestGenerators& generators = scene.host.m_generators;
    generators.Add(QStringLiteral("Trunk"), {});
    // Two leaves whose largest extents are 2 and 4; a hidden one does not count.
    SWindTestGenerator& leaves = generators.Add(QStringLiteral("Leaves"), {EQuery::QueryLeafLike});
    // The average size is (2 + 4) / 2 = 3, and the expected ripple distance below is built on it.
    // The third node is switched off in the next line and has to stay out of the average.
    leaves.m_aNodes = {WindTestNode(0.0f, 0.5f, 2.0f), WindTestNode(0.0f, 0.5f, 4.0f), WindTestNode(0.0f, 9.0f)};
    leaves.m_aNodes[2].m_bDrawable = false;
    generators.Add(QStringLiteral("Petals"), {EQuery::QueryLeafLike});
    SWindTestGenerator& thorns = generators.Add(QStringLiteral("Thorns"), {EQuery::QueryLeafLike});
    // A value other than 0, so that the check after the run can tell that a stationary generator
    // has its curve cleared.
    thorns.m_pCurve->SetValue(0.7f);
    generators.Add(QStringLiteral("Unlisted"), {EQuery::QueryLeafLike});

    SWindWizardChoices choices;
    choices.m_nWeights = SWindWizardChoices::WeightsKeep;
    // The first number of a row is a generator index, with the trunk at 0. Generator 4 is
    // leaf-like but has no row, and must therefore get no settings at all.
    choices.m_aRows = {{1, SWindWizardChoices::KindLeaves}, {2, SWindWizardChoices::KindFlowers},
                       {3, SWindWizardChoices::KindStationary}};
    scene.fan.RunWindWizard(choices);

    using Settings = std::vector<std::pair<float, float>>;
    // The first number of the pair separates the groups: 0 for leaves, 1 for flowers and
    // stationary parts. One pair in the list means that the run wrote the generator once. These
    // checks must come before the second run, which may add more.
    EXPECT_EQ(leaves.m_aWindSettings, (Settings{{0.0f, 0.0f}}));
    EXPECT_EQ(generators.m_aGenerators[2].m_aWindSettings, (Settings{{1.0f, 0.0f}}));
    EXPECT_EQ(thorns.m_aWindSettings, (Settings{{1.0f, 0.0f}}));
    EXPECT_TRUE(generators.m_aGenerators[4].m_aWindSettings.empty());
    EXPECT_EQ(thorns.m_pCurve->GetBaseValue(), 0.0f);

    // Average size 3, small rustly leaves: d 0.5, e 0.75, c 1, b 1.
    EXPECT_FLOAT_EQ(scene.Base("Leaf Motion:Ripple 1:Distance"), 0.15f * 3.0f * 0.5f);
    EXPECT_FLOAT_EQ(scene.Base("Leaf Motion:Ripple 1:Frequency"), 3.75f);
    EXPECT_FLOAT_EQ(scene.Base("Leaf Motion:Tumble 1:Flip"), 12.0f);
    EXPECT_FLOAT_EQ(scene.Real("Leaf Motion:Tumble 1:Twitch:Sharpness"), 0.05f);
    // Flowers without fruit: the second group ripples.
    EXPECT_EQ(scene.Property("Leaf Motion:Ripple 2:Style")->GetInt(), 1);
    EXPECT_FLOAT_EQ(scene.Base("Leaf Motion:Ripple 2:Distance"), 0.6f);
    EXPECT_FLOAT_EQ(scene.Base("Leaf Motion:Tumble 2:Frequency"), 2.0f);
    // The flip of the second group needs a shaped profile as well as a base value, so its control
    // points are counted.
    EXPECT_EQ(scene.Curve("Leaf Motion:Tumble 2:Flip")->GetProfileCurve()->GetControlPoints().size(), 3u);

    // With fruit as well the second group holds still.
    choices.m_aRows.push_back({4, SWindWizardChoices::KindFruit});
    // The row decides and not the name: generator 4 is still called "Unlisted" but now counts as
    // fruit. On the same scene the ripple distance has to fall from 0.6 to 0 and the tumble
    // frequency from 2 to 1, so the run must overwrite what the first one left.
    scene.fan.RunWindWizard(choices);
    EXPECT_EQ(scene.Base("Leaf Motion:Ripple 2:Distance"), 0.0f);
    EXPECT_FLOAT_EQ(scene.Base("Leaf Motion:Tumble 2:Frequency"), 1.0f);
}

TEST(CFan, LegacyWindWeightsFollowSizesAndGround)
{
    SWizardScene scene(CFan::knModeLegacy);
    CWindTestGenerators& generators = scene.host.m_generators;
    // Builds a node from its own radius, the radius of its parent and its lowest point, with the
    // top one unit above that. A lowest point under 0 lies below the ground.
    auto node = [](float fRadius, float fParentRadius, float fLowest)
    {
        SWindNodeMeasure measure = WindTestNode(fLowest, fLowest + 1.0f);
        measure.m_fRadius = fRadius;
        measure.m_fParentRadius = fParentRadius;
        return measure;
    };
    generators.Add(QStringLiteral("Trunk"), {EQuery::QueryUsesWindWeights});
    SWindTestGenerator& thick = generators.Add(QStringLiteral("Thick"), {EQuery::QueryUsesWindWeights});
    thick.m_anAncestors = {0};
    // Radii of 0.1 and 0.5 on a parent of 1 are enough for wind, while "Thin" with 0.1 alone is
    // not. "Roots" is as thick as the larger node here, so what keeps it still is the node that
    // starts at -0.5.
    thick.m_aNodes = {node(0.1f, 1.0f, 1.0f), node(0.5f, 1.0f, 1.0f)};
    SWindTestGenerator& thin = generators.Add(QStringLiteral("Thin"), {EQuery::QueryUsesWindWeights});
    thin.m_anAncestors = {0};
    thin.m_aNodes = {node(0.1f, 1.0f, 1.0f)};
    SWindTestGenerator& roots = generators.Add(QStringLiteral("Roots"), {EQuery::QueryUsesWindWeights});
    roots.m_anAncestors = {0};
    roots.m_aNodes = {node(0.5f, 1.0f, 1.0f), node(0.5f, 1.0f, -0.5f)};

    SWindWizardChoices choices;
    choices.m_nModel = SWindWizardChoices::ModelShadeTree;
    // Called directly, without the rest of the wizard, so the refresh counted below comes from the
    // weights alone.
    scene.fan.SetGeneratorWindWeights(choices);
    EXPECT_EQ(scene.host.m_nWindRefreshes, 1);
    const int anApply[] = {0, 1, 0, 0}; // the trunk gets wind only in a model of two generators
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(generators.m_aGenerators[size_t(g)].m_nApply, anApply[g]) << g;
    // Shade trees shape every weight curve alike.
    const auto& aPoints = thick.m_pCurve->GetProfileCurve()->GetControlPoints();
    // The point at index 1 is read next, so a wrong count has to end the test here.
    ASSERT_EQ(aPoints.size(), 3u);
    EXPECT_FLOAT_EQ(aPoints[1].m_fX, 0.25f);

    // A fern keeps wind below the ground.
    choices.m_nModel = SWindWizardChoices::ModelFern;
    scene.fan.SetGeneratorWindWeights(choices);
    // Same generator, same nodes: the change from 0 to 1 comes from the model alone.
    EXPECT_EQ(roots.m_nApply, 1);
}

TEST(CFan, WindCurveShapesHaveTheirPoints)
{
    SWindTestScene scene;
    CSplineProperty curve(QStringLiteral("Shape"), nullptr);
    // Each entry holds the shape number, the count of control points and the height of the last
    // one.
    const std::pair<int, std::pair<size_t, float>> aCases[] = {
        {1, {4, 0.99f}}, {2, {3, 0.77f}}, {3, {2, 1.0f}}, {4, {4, 0.99f}}, {5, {3, 0.74f}}, {6, {3, 1.0f}}, {7, {2, 0.24f}},
    };
    for (const auto& [nShape, expected] : aCases)
    {
        SCOPED_TRACE(nShape);
        // One curve serves all shapes in turn, so each call has to replace the points of the call
        // before. Shape 3 after shape 2 must leave 2 points, not 5.
        scene.fan.SetWindCurveShape(&curve, nShape);
        const auto& aPoints = curve.GetProfileCurve()->GetControlPoints();
        ASSERT_EQ(aPoints.size(), expected.first);
        EXPECT_FLOAT_EQ(aPoints.back().m_fY, expected.second);
        // Whatever its height, a shape has to reach the right end of the curve at x = 1.
        EXPECT_FLOAT_EQ(aPoints.back().m_fX, 1.0f);
    }
}

TEST(CFan, ChangingTheStyleAfterTheWizardForcesTheNewKindsSwitches)
{
    SWizardScene scene(CFan::knModeLegacy);
    SWindWizardChoices choices;
    choices.m_nModel = SWindWizardChoices::ModelShadeTree;
    choices.m_nWeights = SWindWizardChoices::WeightsKeep;
    ASSERT_TRUE(scene.fan.RunWindWizard(choices));
    // Level 2 must start at 1, or the 0 expected below would prove nothing.
    ASSERT_EQ(scene.Property("Branch Motion:Level 2:Style")->GetInt(), 1);

    // A new preset style ends the protection that the wizard's answers have against later updates.
    // Refresh alone keeps them, as the tree type table shows; Refresh after this change must force
    // the switches of the new kind and pass that kind on to the host's state.
    scene.Property("Presets:Style")->SetInt(CFan::knStyleFast);
    scene.fan.Refresh();
    EXPECT_EQ(scene.Property("Branch Motion:Level 1:Style")->GetInt(), 0);
    EXPECT_EQ(scene.Property("Branch Motion:Level 2:Style")->GetInt(), 0);
    EXPECT_EQ(scene.host.m_state.m_nKind, WIND_KIND_LEGACY_FAST);
}
