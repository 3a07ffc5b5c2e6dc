/*
 * Runs the wind wizard of a CFan in Games mode and compares what it writes with tables of expected
 * values. A scene first sets the mode, carries it into the host's wind state and gives the host
 * fixed level lengths and a leaf size. RunWindWizard then works from a SWindWizardChoices, and the
 * results are read back by property key from the fan, or from the host and its generators. Each
 * table row builds its own scene, so no row sees settings left by the row before. The expected
 * lengths and bends follow from the scene's numbers, so changing those means working out the
 * tables again.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "scene/wind/SWindWizardChoices.h"
#include "tests/scene/wind/WindTestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using EQuery = IWindGenerators::ETemplateQuery;

// Games wind on a tree 10 units tall with wind levels 4 and 2 long and leaves 0.5 across.
struct SGamesWizardScene : SWindTestScene
{
    SGamesWizardScene()
    {
        // The mode has to be set before ApplyToWindState, which carries it into the host's state;
        // in the other order the state would still be that of the earlier mode.
        fan.FindProperty(QStringLiteral("Settings:Mode"))->SetInt(CFan::knModeGames);
        fan.ApplyToWindState(host.m_state);
        host.m_afLevelLengths = {4.0f, 2.0f, 0.0f, 0.0f};
        host.m_fLeafSize = 0.5f;
    }

    float Real(const char* pKey) { return float(fan.FindProperty(QLatin1String(pKey))->GetReal()); }
    bool Bool(const char* pKey) { return fan.FindProperty(QLatin1String(pKey))->GetBool(); }
    float Base(const char* pKey)
    {
        // The key must name a curve property, since the cast result is used at once. For a curve
        // the base value is compared, not its profile.
        return dynamic_cast<CSplineProperty*>(fan.FindProperty(QLatin1String(pKey)))->GetBaseValue();
    }
};

float GamesTan(float fDegrees)
{
    // std::tan takes radians, hence the factor. GamesTan(30) is about 0.577, so GamesTan(30) * 4
    // is about 2.309.
    return std::tan(fDegrees * 3.14159265358979f / 180.0f);
}
} // namespace

TEST(CFan, GamesPresetsWriteTheirTable)
{
    struct SCase
    {
        int m_nModel;
        int m_nStyle;
        float m_fResponse;
        bool m_bShared;
        float m_fSharedBend; // H = 10
        float m_fStartHeight;
        float m_fLevel1Bend;
        float m_fLevel1Stretch;
        float m_fLevel2Speed;
    };
    // The factor 4 in the level 1 columns is the scene's level 1 length. A shade tree gets a bend
    // of 0.5 * 0.577 * 4, about 1.155, and a stretch limit of twice that. Palms and ferns have
    // plain numbers as stretch limits, 4 and 2, which do not depend on the angle in their bend.
    const SCase aCases[] = {
        {SWindWizardChoices::ModelShadeTree, 1, 13, true, 2.5f, 0.02f, 0.5f * GamesTan(30) * 4, GamesTan(30) * 4, 3},
        {SWindWizardChoices::ModelPineTree, 1, 11, true, 2.1f, 0.075f, 0.5f * GamesTan(20) * 4, GamesTan(20) * 4, 3},
        {SWindWizardChoices::ModelOrnamentalTree, 1, 10, true, 1.5f, 0.075f, 0.35f * GamesTan(15) * 4, GamesTan(15) * 4, 4},
        {SWindWizardChoices::ModelPalmTree, 2, 10, true, 2.0f, 0, 0.5f * GamesTan(53) * 4, 4, 8},
        {SWindWizardChoices::ModelBush, 1, 9, true, 1.5f, 0.075f, 0.35f * GamesTan(30) * 4, GamesTan(30) * 4, 4},
        {SWindWizardChoices::ModelFern, 2, 10, false, 2.0f, 0, GamesTan(54) * 4, 2, 8},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nModel);
        SGamesWizardScene scene;
        SWindWizardChoices choices;
        choices.m_nModel = c.m_nModel;
        // The checks below read values that the run has to write, so a refused run ends the test
        // here.
        ASSERT_TRUE(scene.fan.RunWindWizard(choices));
        EXPECT_EQ(scene.host.m_nPresetStyle, c.m_nStyle);
        EXPECT_EQ(scene.Real("Settings:Strength response time"), c.m_fResponse);
        EXPECT_EQ(scene.Bool("SDK Shared Motion:Enabled"), c.m_bShared);
        EXPECT_TRUE(scene.Bool("SDK Branch Motion:Level 2:Enabled"));
        EXPECT_FLOAT_EQ(scene.Base("SDK Shared Motion:Bend"), c.m_fSharedBend);
        EXPECT_FLOAT_EQ(scene.Real("SDK Shared Motion:Start height %"), c.m_fStartHeight);
        // The tangent products are rounded along the way, so they are compared with a tolerance,
        // while the plain table numbers are compared exactly.
        EXPECT_NEAR(scene.Base("SDK Branch Motion:Level 1:Bend"), c.m_fLevel1Bend, 1e-4f);
        EXPECT_NEAR(scene.Real("SDK Branch Motion:Level 1:Stretch limit"), c.m_fLevel1Stretch, 1e-4f);
        EXPECT_EQ(scene.Base("SDK Branch Motion:Level 2:Speed"), c.m_fLevel2Speed);
        EXPECT_TRUE(scene.fan.IsEnabled());
    }
}

TEST(CFan, GamesLevelTwoOfPalmsAndFernsFollowsTheLeaves)
{
    struct SCase
    {
        int m_nModel;
        bool m_bIndividual;
        float m_fBend2, m_fStretch2, m_fFlexibility2;
        float m_fPlanar, m_fRippleSpeed, m_fRippleFlexibility;
    };
    // The leaf pass writes planar 0.2 L f with f = 0.2 + 0.8 (1 - L / R1) = 0.9.
    const float fPlanar = 0.5f * 0.2f * 0.9f;
    // In the formula above L is the leaf size 0.5 and R1 the level 1 length 4, so f = 0.2 + 0.8 *
    // 0.875 = 0.9 and fPlanar is 0.09. Without individual leaves level 2 bends by 0.25 and
    // stretches by 0.125, a half and a quarter of the leaf size. With them the bend comes from the
    // angle and the level 2 length 2, and the stretch limit equals that length.
    const SCase aCases[] = {
        {SWindWizardChoices::ModelPalmTree, false, 0.25f, 0.125f, 1, 2 * fPlanar, 10, 1},
        {SWindWizardChoices::ModelPalmTree, true, 0.5f * GamesTan(53) * 2, 2, 0.5f, fPlanar, 10, 0},
        {SWindWizardChoices::ModelFern, false, 0.25f, 0.125f, 1, 2 * fPlanar, 8, 1},
        {SWindWizardChoices::ModelFern, true, 0.5f * GamesTan(54) * 2, 2, 0.5f, 2 * fPlanar, 8, 1},
    };
    for (const SCase& c : aCases)
    {
        // The model alone would name two rows alike; times ten plus the flag gives each row its
        // own number in a failure message.
        SCOPED_TRACE(c.m_nModel * 10 + int(c.m_bIndividual));
        SGamesWizardScene scene;
        SWindWizardChoices choices;
        choices.m_nModel = c.m_nModel;
        choices.m_bIndividualLeaves = c.m_bIndividual;
        scene.fan.RunWindWizard(choices);
        EXPECT_NEAR(scene.Base("SDK Branch Motion:Level 2:Bend"), c.m_fBend2, 1e-4f);
        EXPECT_NEAR(scene.Real("SDK Branch Motion:Level 2:Stretch limit"), c.m_fStretch2, 1e-4f);
        EXPECT_EQ(scene.Base("SDK Branch Motion:Level 2:Flexibility"), c.m_fFlexibility2);
        EXPECT_NEAR(scene.Base("SDK Ripple Motion:Planar"), c.m_fPlanar, 1e-6f);
        // Planar and directional motion must come out equal, so one column serves both.
        EXPECT_NEAR(scene.Base("SDK Ripple Motion:Directional"), c.m_fPlanar, 1e-6f);
        EXPECT_EQ(scene.Base("SDK Ripple Motion:Speed"), c.m_fRippleSpeed);
        EXPECT_EQ(scene.Base("SDK Ripple Motion:Flexibility"), c.m_fRippleFlexibility);
    }
}

TEST(CFan, GamesRippleFollowsTheLeafDescription)
{
    struct SCase
    {
        int m_nDescription;
        float m_fLevel1Length;
        float m_fSpeed;
        float m_fIndependence;
        float m_fPlanar;
    };
    // The last two rows are the ends of the planar formula. With a level 1 length of 0.5, as large
    // as the leaf, f falls to 0.2 and planar is 0.2 * 0.5 * 0.2 = 0.02. With a length of 0 there
    // is nothing to divide by, and the expected 0.1 is what f = 1 gives.
    const SCase aCases[] = {
        {SWindWizardChoices::LeavesLargeFloppy, 4, 5, 1, 0.5f * 0.2f * 0.9f},
        {SWindWizardChoices::LeavesPineNeedles, 4, 10, 3, 0.5f * 0.2f * 0.9f},
        {SWindWizardChoices::LeavesSmallRustly, 0.5f, 10, 3, 0.04f * 0.5f},
        {SWindWizardChoices::LeavesWideFlatFronds, 0, 5, 1, 0.1f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nDescription);
        SGamesWizardScene scene;
        // Replaced before the run, because the ripple is worked out from the length that the host
        // reports at that time.
        scene.host.m_afLevelLengths[0] = c.m_fLevel1Length;
        SWindWizardChoices choices;
        choices.m_nLeafDescription = c.m_nDescription;
        choices.m_nWeights = SWindWizardChoices::WeightsKeep;
        scene.fan.RunWindWizard(choices);
        // The choices set no model here, so the host must show -1 instead of a preset style, while
        // the ripple is still written.
        EXPECT_EQ(scene.host.m_nPresetStyle, -1);
        EXPECT_EQ(scene.Base("SDK Ripple Motion:Speed"), c.m_fSpeed);
        EXPECT_EQ(scene.Real("SDK Ripple Motion:Independence"), c.m_fIndependence);
        EXPECT_NEAR(scene.Base("SDK Ripple Motion:Planar"), c.m_fPlanar, 1e-6f);
        EXPECT_EQ(scene.Real("SDK Ripple Motion:Shimmer"), 0.5f);
    }
}

TEST(CFan, GamesGeneratorWindFollowsLevelsLeavesAndFronds)
{
    struct SCase
    {
        int m_nModel;
        bool m_bIndividual;
        int m_anApply[3]; // trunk with leaves, trunk without, branches
        int m_nRibWind;
    };
    // A palm without individual leaves takes the wind off the leafy trunk and puts it on the ribs
    // of the fronds. With individual leaves it is the other way round, as for the shade tree.
    const SCase aCases[] = {
        {SWindWizardChoices::ModelShadeTree, false, {1, 0, 1}, 0},
        {SWindWizardChoices::ModelPalmTree, false, {0, 0, 1}, 1},
        {SWindWizardChoices::ModelPalmTree, true, {1, 0, 1}, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nModel * 10 + int(c.m_bIndividual));
        SGamesWizardScene scene;
        CWindTestGenerators& generators = scene.host.m_generators;
        SWindTestGenerator& leafy = generators.Add(QStringLiteral("Leafy trunk"), {EQuery::QueryHasWindLevels});
        leafy.m_nLevel = 2;
        // Children and ancestors are indices in the order of the Add calls: 3 is "Fronds", and the
        // 1 given to "Branches" below is "Bare trunk". Adding a generator in between would shift
        // these links and the expected columns.
        leafy.m_anChildren = {3};
        SWindTestGenerator& bare = generators.Add(QStringLiteral("Bare trunk"), {EQuery::QueryHasWindLevels});
        bare.m_nLevel = 2;
        generators.Add(QStringLiteral("Branches"), {EQuery::QueryHasWindLevels}).m_anAncestors = {1};
        generators.Add(QStringLiteral("Fronds"), {EQuery::QueryFrond});
        SWindWizardChoices choices;
        choices.m_nModel = c.m_nModel;
        choices.m_bIndividualLeaves = c.m_bIndividual;
        scene.fan.RunWindWizard(choices);
        // Only the first three generators have an apply column; the fronds at index 3 are judged
        // by their rib wind.
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(generators.m_aGenerators[size_t(g)].m_nApply, c.m_anApply[g]) << g;
        EXPECT_EQ(generators.m_aGenerators[3].m_nRibWind, c.m_nRibWind);
        // One refresh has to cover the changes to all generators, not one for each of them.
        EXPECT_EQ(scene.host.m_nWindRefreshes, 1);
    }
}
