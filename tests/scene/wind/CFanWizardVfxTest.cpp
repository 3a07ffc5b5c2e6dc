/*
 * Checks what the wind wizard writes into the VFX properties: the preset of each tree model, the
 * curves for palm fronds, the leaf groups and the wind given to generators. The scene sets no
 * mode, so these tests count on a new SWindTestScene being in the one that uses the VFX
 * properties. A test adds fake generators, fills in its choices and calls RunWindWizard, then
 * reads the fan's properties and the generators back. Curves are judged by their base value or by
 * the height of their last control point, which tells the preset shapes apart without listing all
 * their points.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "scene/wind/SWindWizardChoices.h"
#include "tests/scene/wind/WindTestHost.h"

#include <gtest/gtest.h>

namespace
{
using EQuery = IWindGenerators::ETemplateQuery;

// Adds short ways to read the fan's properties by key. Curve gives null for a property that is not
// a curve, and LastY also needs a profile with at least one control point.
struct SVfxWizardScene : SWindTestScene
{
    ZelProperty* Property(const QString& strKey) { return fan.FindProperty(strKey); }
    float Real(const QString& strKey) { return float(Property(strKey)->GetReal()); }
    CSplineProperty* Curve(const QString& strKey) { return dynamic_cast<CSplineProperty*>(Property(strKey)); }
    float LastY(const QString& strKey) { return Curve(strKey)->GetProfileCurve()->GetControlPoints().back().m_fY; }
};

QString VfxLevelKey(int nLevel, const char* pName)
{
    // Levels count from 1, so level 2 with "Bend" gives "VFX Branch Motion:Level 2:Bend".
    return QString::fromLatin1("VFX Branch Motion:Level %1:").arg(nLevel) + QLatin1String(pName);
}
} // namespace

TEST(CFan, VisualEffectsPresetsWriteTheirTable)
{
    struct SCase
    {
        int m_nModel;
        float m_fResponse;
        float m_fStart;
        float m_afIndependence[4];
        bool m_bDisabled;
        float m_fFrondIndependence;
        float m_fFrondRipple;
        float m_fFrondBendBase;
        float m_fSharedBendTip;
        float m_fLevel1FrequencyTip;
    };
    // Grass and fern share nearly all their values. They differ in the frond ripple, 1 against 0,
    // and in the tip of the level 1 frequency, 0.7965 against 0.8929, so these two columns show a
    // mix-up of the two.
    const SCase aCases[] = {
        {SWindWizardChoices::ModelShadeTree, 14, 0.4f, {2, 2, 2.5f, 3}, false, 0, 0, 0, 0.0751f, 0.1672f},
        {SWindWizardChoices::ModelPineTree, 14, 0.1f, {2, 2, 2.5f, 3}, false, 0, 0, 0, 0.15f, 0.2466f},
        {SWindWizardChoices::ModelOrnamentalTree, 11, 0, {2, 1.5f, 3, 4}, false, 0, 0, 0, 0.1147f, 0.3083f},
        {SWindWizardChoices::ModelPalmTree, 10, 0.05f, {3.5f, 3.5f, 3.5f, 3.5f}, false, 1, 0, 1, 0.269f, 0.4582f},
        {SWindWizardChoices::ModelBush, 10, 0, {1.5f, 2, 2.5f, 4}, false, 0, 0, 0, 0.1721f, 0.2928f},
        {SWindWizardChoices::ModelGrass, 10, 0.15f, {0.5f, 2, 3, 4}, true, 1, 1, 1, 0.3544f, 0.7965f},
        {SWindWizardChoices::ModelFern, 10, 0.15f, {0.5f, 2, 3, 4}, true, 1, 0, 1, 0.3544f, 0.8929f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nModel);
        SVfxWizardScene scene;
        // Spoils two settings on purpose. The run must set this switch back to false and the
        // scalar below back to 1, so a preset does not depend on what was there before.
        scene.Property(QStringLiteral("VFX Branch Motion:Level 1:Disable"))->SetBool(true);
        scene.Property(QStringLiteral("VFX Branch Motion:Scalars:Bend"))->SetReal(3.0);
        SWindWizardChoices choices;
        choices.m_nModel = c.m_nModel;
        choices.m_nWeights = SWindWizardChoices::WeightsKeep;
        ASSERT_TRUE(scene.fan.RunWindWizard(choices));
        EXPECT_EQ(scene.Real(QStringLiteral("Settings:Strength response time")), c.m_fResponse);
        EXPECT_EQ(scene.Real(QStringLiteral("Settings:Direction response time")), c.m_fResponse);
        EXPECT_FLOAT_EQ(scene.Real(QStringLiteral("VFX Branch Motion:Shared:Start")), c.m_fStart);
        for (int nLevel = 1; nLevel <= 4; ++nLevel)
            EXPECT_FLOAT_EQ(scene.Real(VfxLevelKey(nLevel, "Independence")), c.m_afIndependence[nLevel - 1]) << nLevel;
        EXPECT_EQ(scene.Property(QStringLiteral("VFX Branch Motion:Shared:Disable"))->GetBool(), c.m_bDisabled);
        // A model that disables the shared motion must disable level 4 with it, but level 1 has to
        // stay on for all models.
        EXPECT_EQ(scene.Property(VfxLevelKey(4, "Disable"))->GetBool(), c.m_bDisabled);
        EXPECT_FALSE(scene.Property(VfxLevelKey(1, "Disable"))->GetBool());
        EXPECT_EQ(scene.Real(QStringLiteral("VFX Branch Motion:Scalars:Bend")), 1.0f);
        EXPECT_EQ(scene.Real(QStringLiteral("VFX Frond Motion:Group 1:Turbulence:Independence")), c.m_fFrondIndependence);
        EXPECT_EQ(scene.Real(QStringLiteral("VFX Frond Motion:Group 1:Turbulence:Ripple")), c.m_fFrondRipple);
        EXPECT_EQ(scene.Curve(QStringLiteral("VFX Frond Motion:Group 1:Bend"))->GetBaseValue(), c.m_fFrondBendBase);
        EXPECT_FLOAT_EQ(scene.LastY(QStringLiteral("VFX Branch Motion:Shared:Bend")), c.m_fSharedBendTip);
        EXPECT_FLOAT_EQ(scene.LastY(VfxLevelKey(1, "Frequency")), c.m_fLevel1FrequencyTip);
        EXPECT_EQ(scene.Curve(VfxLevelKey(3, "Bend"))->GetBaseValue(), 1.0f);
        EXPECT_TRUE(scene.fan.IsEnabled());
        // One run writes many properties but may recompute the tree just once.
        EXPECT_EQ(scene.host.m_nRecomputes, 1);
    }
}

TEST(CFan, PalmPresetGivesFrondLevelsFrondCurves)
{
    SVfxWizardScene scene;
    CWindTestGenerators& generators = scene.host.m_generators;
    SWindTestGenerator& fronds = generators.Add(QStringLiteral("Fronds"), {});
    // The generator answers no query and is known as a frond by this type key, not by its name.
    fronds.m_strTypeKey = QStringLiteral("Frond");
    fronds.m_aNodes.resize(2);
    // The two nodes hang on different branch levels, so the preset has to look at the levels of
    // the nodes and not at the generator as a whole.
    fronds.m_aNodes[0].m_nAttachmentLevel = 1;
    fronds.m_aNodes[1].m_nAttachmentLevel = 2;
    // A frond generator without nodes is not looked at.
    generators.Add(QStringLiteral("Empty fronds"), {}).m_strTypeKey = QStringLiteral("Frond");

    SWindWizardChoices choices;
    choices.m_nModel = SWindWizardChoices::ModelPalmTree;
    choices.m_nLeafDescription = SWindWizardChoices::LeavesWideFlatFronds;
    scene.fan.RunWindWizard(choices);
    // Entry 0 belongs to level 1. Level 2 alone must end its bend at 0.979 and the other three at
    // 0.4278, while the chaos checked below is 1 on level 1 alone.
    const float afBendTips[4] = {0.4278f, 0.979f, 0.4278f, 0.4278f};
    for (int nLevel = 1; nLevel <= 4; ++nLevel)
    {
        SCOPED_TRACE(nLevel);
        EXPECT_FLOAT_EQ(scene.LastY(VfxLevelKey(nLevel, "Bend")), afBendTips[nLevel - 1]);
        EXPECT_EQ(scene.Real(VfxLevelKey(nLevel, "Chaos")), nLevel == 1 ? 1.0f : 0.0f);
    }
}

TEST(CFan, VisualEffectsLeavesFollowDescriptionFruitAndFlowers)
{
    SVfxWizardScene scene;
    CWindTestGenerators& generators = scene.host.m_generators;
    generators.Add(QStringLiteral("Leaves"), {EQuery::QueryWizardLeaf});
    generators.Add(QStringLiteral("Flowers"), {EQuery::QueryWizardLeaf});
    generators.Add(QStringLiteral("Fruit"), {EQuery::QueryWizardLeaf});
    SWindTestGenerator& clips = generators.Add(QStringLiteral("Clips"), {EQuery::QueryWizardLeaf});
    // Starts away from 0, so that clearing it can be seen after the run.
    clips.m_pWeight->SetValue(0.6f);
    generators.Add(QStringLiteral("Bark"), {EQuery::QueryHasSkin});
    SWindTestGenerator& frond = generators.Add(QStringLiteral("Frond"), {EQuery::QueryFrond});
    // Index 4 is "Bark", the generator with a skin. The frond at the end has no parent, and this
    // link is what the two frond checks below tell apart.
    frond.m_anParents = {4};
    generators.Add(QStringLiteral("Lost frond"), {EQuery::QueryFrond});

    // Read before the run, as the value that the wide frond description has to leave alone.
    const float fGroup1Amount = scene.Curve(QStringLiteral("VFX Leaf Motion:Group 1:Turbulence:Amount"))->GetBaseValue();
    SWindWizardChoices choices;
    choices.m_nWeights = SWindWizardChoices::WeightsKeep;
    choices.m_nLeafDescription = SWindWizardChoices::LeavesWideFlatFronds;
    choices.m_aRows = {{0, SWindWizardChoices::KindLeaves},
                       {1, SWindWizardChoices::KindFlowers},
                       {2, SWindWizardChoices::KindFruit},
                       {3, SWindWizardChoices::KindStationary}};
    scene.fan.RunWindWizard(choices);

    using Settings = std::vector<std::pair<float, float>>;
    EXPECT_EQ(generators.m_aGenerators[0].m_aWindSettings, (Settings{{0.0f, 1.0f}}));
    EXPECT_EQ(generators.m_aGenerators[1].m_aWindSettings, (Settings{{1.0f, 1.0f}}));
    // Stationary parts join the second group along with the flowers: the first number is 1, where
    // the leaves have 0.
    EXPECT_EQ(clips.m_aWindSettings, (Settings{{1.0f, 1.0f}}));
    // WeightsKeep does not cover this: a stationary generator loses its weight even when the
    // weights are to be kept.
    EXPECT_EQ(clips.m_pWeight->GetBaseValue(), 0.0f);
    // Wide fronds leave the groups; the fruit settings still win over the flowers'.
    EXPECT_EQ(scene.Curve(QStringLiteral("VFX Leaf Motion:Group 1:Turbulence:Amount"))->GetBaseValue(), fGroup1Amount);
    // Flowers and fruit both write group 2, and fruit has to win. With fruit the frequency is 3,
    // with flowers alone it is 0.75, as the second run shows.
    EXPECT_FLOAT_EQ(scene.Curve(QStringLiteral("VFX Leaf Motion:Group 2:Turbulence:Frequency"))->GetBaseValue(), 3.0f);
    EXPECT_FLOAT_EQ(scene.Curve(QStringLiteral("VFX Leaf Motion:Group 2:Bend"))->GetBaseValue(), 0.1f);
    EXPECT_EQ(frond.m_aFrondSettings, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(generators.m_aGenerators[6].m_aFrondSettings.empty());

    // Pine needles without fruit: group 1 from its table, group 2 with the flower settings.
    choices.m_nLeafDescription = SWindWizardChoices::LeavesPineNeedles;
    // Keeps the rows for leaves and flowers and drops fruit and clips. The scene is the same, so
    // the flower values must replace the fruit values of the first run.
    choices.m_aRows.resize(2);
    scene.fan.RunWindWizard(choices);
    EXPECT_FLOAT_EQ(scene.LastY(QStringLiteral("VFX Leaf Motion:Group 1:Turbulence:Amount")), 0.2618f);
    EXPECT_EQ(scene.Real(QStringLiteral("VFX Leaf Motion:Group 1:Turbulence:Independence")), 5.0f);
    EXPECT_FLOAT_EQ(scene.Curve(QStringLiteral("VFX Leaf Motion:Group 2:Turbulence:Frequency"))->GetBaseValue(), 0.75f);
    EXPECT_FLOAT_EQ(scene.Curve(QStringLiteral("VFX Leaf Motion:Group 2:Flutter:Amount"))->GetBaseValue(), 0.5f);
}

TEST(CFan, VisualEffectsWindWeightsFollowLengthsAndGround)
{
    struct SCase
    {
        int m_nModel;
        int m_anApply[4];
    };
    // Generators: the trunk, a long one, a short one, a long one reaching below the ground.
    const SCase aCases[] = {
        {SWindWizardChoices::ModelShadeTree, {0, 1, 0, 0}},
        {SWindWizardChoices::ModelGrass, {1, 1, 0, 0}},
        {SWindWizardChoices::ModelFern, {1, 1, 0, 1}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nModel);
        SVfxWizardScene scene;
        CWindTestGenerators& generators = scene.host.m_generators;
        // The parent has length 1, so the length given here is also the ratio to the parent.
        auto node = [](float fLength, float fLowest)
        {
            SWindNodeMeasure measure = WindTestNode(fLowest, fLowest + 1.0f);
            measure.m_fLength = fLength;
            measure.m_fParentLength = 1.0f;
            return measure;
        };
        generators.Add(QStringLiteral("Trunk"), {EQuery::QueryHasWindLevels});
        for (const auto& [fLength, fLowest] : {std::pair{0.5f, 1.0f}, std::pair{0.1f, 1.0f}, std::pair{0.5f, -1.0f}})
        {
            SWindTestGenerator& generator = generators.Add(QStringLiteral("Branch"), {EQuery::QueryHasWindLevels});
            generator.m_anAncestors = {0};
            // Each generator has a short node of 0.05 beside the one that varies. With 0.5 as the
            // second length it gets wind, with 0.1 it does not, so one short node must not rule
            // out the generator.
            generator.m_aNodes = {node(0.05f, 1.0f), node(fLength, fLowest)};
            // A starting value that the run must leave in place where it gives no wind and raise
            // to 1 where it does.
            generator.m_pWeight->SetValue(0.3f);
        }
        SWindWizardChoices choices;
        choices.m_nModel = c.m_nModel;
        scene.fan.RunWindWizard(choices);
        for (int g = 0; g < 4; ++g)
        {
            SWindTestGenerator& generator = generators.m_aGenerators[size_t(g)];
            EXPECT_EQ(generator.m_nApply, c.m_anApply[g]) << g;
            // Only generators with wind get the linear weight.
            if (g > 0)
            {
                // The trunk is left out because its weight was never set to 0.3 above.
                EXPECT_EQ(generator.m_pWeight->GetBaseValue(), c.m_anApply[g] == 1 ? 1.0f : 0.3f) << g;
            }
        }
    }
}
