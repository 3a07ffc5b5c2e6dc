/*
 * Tests the settings and services around spine nodes: whole or fractional counts, a node's own
 * properties, saving and loading, wind weights, collision spheres and the size decals take from a
 * spine. Most tests share a fixture that makes one document active, builds the spine model in it,
 * edits generator properties by key, computes, and then reads the properties or the nodes back.
 * Properties are edited before Compute, because the nodes under test come from it. The two thread
 * tests use no fixture: their builders set up a fresh model per run, so the results can be
 * compared exactly.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SGenerateCollisionSettings.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CSurfaceMeshNode.h"
#include "nodes/SBoneRecord.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindWizardChoices.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"
#include "tests/support/SurfaceMeshTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace SpineFixture;

namespace
{
// The program while nodes are edited one by one.
class CSpineServicesApp : public CDocumentTestApp
{
public:
    int GetManipulatorMode() override { return 1; }
    // Counts requests whatever their arguments, so a test can tell that a style change asked for
    // the bar to be redrawn.
    void RequestPropertyBarRefresh(bool /*bFull*/, bool /*bNow*/) override { ++m_nBarRefreshes; }
    int m_nBarRefreshes = 0;
};

class CSpineServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_fixture = BuildSpineFixture(Model());
        // A fatal failure here makes gtest skip the test body, so the tests can use m_pTwigs
        // without checking it again.
        ASSERT_NE(m_fixture.m_pTwigs, nullptr);
    }
    // Takes the document away from the app before the members are destroyed. They go in reverse
    // order, so m_document dies while m_app still exists and would otherwise keep a dangling
    // pointer.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }
    CTreeModel& Model() { return m_document.GetModel(); }
    void Compute() { Model().ComputeHeadless(0); }
    // Gives the position in the model's generator list, the number by which wizard rows name a
    // generator. A generator that is not in the list gives the list's size, which is no valid
    // index.
    int IndexOf(const CGenerator* pGenerator)
    {
        const auto& apGenerators = Model().GetGenerators();
        return int(std::find(apGenerators.begin(), apGenerators.end(), pGenerator) - apGenerators.begin());
    }

    CSpineServicesApp m_app;
    CTreeDocument m_document;
    SSpineFixture m_fixture;
};

// Null when the property is not a spline property, so callers that dereference the result directly
// rely on the key naming one.
CSplineProperty* SpineSpline(CGenerator* pGenerator, const char16_t* szKey)
{
    return dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szKey));
}

// A missing or non-spline property counts as not whole. An expectation of false therefore does not
// prove that the property exists.
bool IsWhole(CGenerator* pGenerator, const char16_t* szKey)
{
    const CSplineProperty* pSpline = SpineSpline(pGenerator, szKey);
    return pSpline != nullptr && pSpline->HasOption(CSplineProperty::kWholeNumber);
}

ZelBezierSpline SpinePreset(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

// The trunk's bone start points of one tree built with relative bones of a fractional count.
std::vector<float> RelativeBoneWords(int& nBones, int& nExpected)
{
    // App and document are local because the thread comparison calls this function more than once,
    // and no run may find nodes left by another.
    CSpineServicesApp app;
    CTreeDocument document;
    app.SetActiveDocument(&document);
    const SSpineFixture fixture = BuildSpineFixture(document.GetModel());
    fixture.m_pTrunk->FindProperty(u"Physics:Bone style")->SetInt(1);
    SetSpineValue(fixture.m_pTrunk, u"Physics:Bones", 1.3f);
    document.GetModel().ComputeHeadless(0);
    std::vector<float> afWords;
    const std::vector<CSpineNode*> apTrunks = SpinesOf(fixture.m_pTrunk);
    // With no trunk, or several, the list stays empty and both counts keep the caller's values,
    // which the test starts at 0 and so fails on.
    if (apTrunks.size() == 1)
    {
        const CSpineNode& trunk = *apTrunks.front();
        std::vector<SBoneRecord> aBones;
        trunk.CollectLodBones(0, aBones);
        nBones = int(aBones.size());
        const float fRatio = trunk.GetSizeScalar() != 0.0f ? trunk.GetTotalLength() / trunk.GetSizeScalar() : 0.0f;
        // Repeats the bone count by hand: 0.04 is one bone span of 25 units, and adding 0.5 before
        // the cut to int rounds to nearest. With length ratio 30 and a curve value of 1, 1.3 * 30
        // * 0.04 + 0.5 = 2.06 gives 2. A count rounded to 1 beforehand would give 1.7 and so 1.
        // The max keeps a negative result from becoming a negative count.
        nExpected = int(std::max(1.3f * fRatio * 0.04f * trunk.EvaluateSpineCurve(0.0f, CSpineNode::R_LOD_BONES) + 0.5f,
                                 0.0f));
        for (const SBoneRecord& bone : aBones)
            afWords.insert(afWords.end(), {bone.m_vecStart.x, bone.m_vecStart.y, bone.m_vecStart.z});
    }
    app.SetActiveDocument(nullptr);
    return afWords;
}
} // namespace

TEST_F(CSpineServicesTest, CountsAreWholeOrRealAsTheStylesSay)
{
    struct SCase
    {
        int m_nSegmentStyle;
        int m_nBoneStyle;
        bool m_bLengthWhole;
        bool m_bAroundWhole;
        bool m_bBonesWhole;
    };
    // The two bits of the segment style act separately: styles 2 and 3 make the length count
    // whole, styles 1 and 3 the counts around. Bones are whole under bone style 0 and fractional
    // under 1.
    const SCase aCases[] = {
        {0, 0, false, false, true},
        {1, 1, false, true, false},
        {2, 0, true, false, true},
        {3, 1, true, true, false},
    };
    CGenerator* pTwigs = m_fixture.m_pTwigs;
    for (const SCase& c : aCases)
    {
        // Puts both styles in one number for the failure text: segment style 3 with bone style 1
        // shows as 31.
        SCOPED_TRACE(c.m_nSegmentStyle * 10 + c.m_nBoneStyle);
        pTwigs->FindProperty(u"Segments:Style")->SetInt(c.m_nSegmentStyle);
        pTwigs->FindProperty(u"Physics:Bone style")->SetInt(c.m_nBoneStyle);
        // The forms are read after this compute, so the test does not ask that SetInt alone
        // switches them.
        Compute();
        EXPECT_EQ(IsWhole(pTwigs, u"Segments:Length"), c.m_bLengthWhole);
        // The lower limit follows the form: a whole count cannot go below 1, a real one may reach
        // 0.
        EXPECT_FLOAT_EQ(SpineSpline(pTwigs, u"Segments:Length")->GetValueMinimum(), c.m_bLengthWhole ? 1.0f : 0.0f);
        for (const char16_t* szKey : {u"Segments:Radial", u"Segments:Cap", u"Segments:Frond shape"})
        {
            EXPECT_EQ(IsWhole(pTwigs, szKey), c.m_bAroundWhole);
            EXPECT_FLOAT_EQ(SpineSpline(pTwigs, szKey)->GetValueMinimum(), c.m_bAroundWhole ? 1.0f : 0.0f);
            EXPECT_EQ(SpineSpline(pTwigs, szKey)->GetValueMaximum(), FLT_MAX);
        }
        EXPECT_EQ(IsWhole(pTwigs, u"Physics:Bones"), c.m_bBonesWhole);
        // Whatever the form, the twigs still grow their skins.
        for (const CSpineNode* pTwig : SpinesOf(pTwigs))
            EXPECT_TRUE(pTwig->TestState(CNode::NS_HAS_SKIN));
    }
}

// Compares bone positions as exact floats, so a result that depended on the order of the threads
// would fail.
TEST(CSpineServices, RelativeBonesKeepAFractionalCountOnOneAndEightThreads)
{
    int nOne = 0;
    int nExpected = 0;
    const auto [afOne, afEight] = BuildOnOneAndEightThreads([&] { return RelativeBoneWords(nOne, nExpected); });
    // 1.3 bones per 25 units on the 30-unit trunk: two bones, where a rounded count of 1 gives one.
    EXPECT_EQ(nExpected, 2);
    // Both runs write nOne, so it holds the count of the later one. The comparison of the lists
    // covers the other run too, since a differing number of bones would give lists of differing
    // length.
    EXPECT_EQ(nOne, nExpected);
    EXPECT_EQ(afOne, afEight);
}

TEST_F(CSpineServicesTest, ANodesOwnBoneStyleSetsTheFormOfItsOwnBoneCount)
{
    Compute();
    CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).front();
    pTrunk->SetSelected(true);
    // The node's own properties exist once it is selected; the pointers fetched below are kept
    // across the refreshes and show the form changing in place.
    ASSERT_TRUE(pTrunk->TestState(CNode::NS_OWN_PROPERTIES));
    auto* pBones = dynamic_cast<CSplineProperty*>(pTrunk->GetOwnEditProperty(CSpineNode::R_PHYSICS_BONES));
    ASSERT_NE(pBones, nullptr);
    EXPECT_TRUE(pBones->HasOption(CSplineProperty::kWholeNumber));
    ZelProperty* pCap = pTrunk->GetOwnEditProperty(CSpineNode::R_SEGMENTS_CAP);
    ASSERT_NE(pCap, nullptr);
    // The own choices list "Generated" first: item 2 is "Relative", item 1 "Relative" segments.
    m_app.m_nBarRefreshes = 0;
    // Own items are the generator's styles moved up by one: own 2 is bone style 1, own 1 is
    // segment style 0, which makes the cap count real. Item 0 hands the choice back to the
    // generator.
    pTrunk->GetOwnEditProperty(CSpineNode::R_PHYSICS_BONE_STYLE)->SetInt(2);
    pTrunk->GetOwnEditProperty(CSpineNode::R_SEGMENTS_STYLE)->SetInt(1);
    pTrunk->Refresh();
    EXPECT_FALSE(pBones->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_EQ(pCap->GetType(), PT_REAL);
    EXPECT_GT(m_app.m_nBarRefreshes, 0);
    // Back to the generator's choices.
    pTrunk->GetOwnEditProperty(CSpineNode::R_PHYSICS_BONE_STYLE)->SetInt(0);
    pTrunk->GetOwnEditProperty(CSpineNode::R_SEGMENTS_STYLE)->SetInt(0);
    pTrunk->Refresh();
    EXPECT_TRUE(pBones->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_EQ(pCap->GetType(), PT_INTEGER);
    pTrunk->SetSelected(false);
}

TEST_F(CSpineServicesTest, AReadDocumentTakesTheFormsOfItsStyles)
{
    m_fixture.m_pTrunk->FindProperty(u"Physics:Bone style")->SetInt(1);
    SetSpineValue(m_fixture.m_pTrunk, u"Physics:Bones", 1.3f);
    Compute();
    // Taken before saving, as the count the loaded tree has to reach again.
    const int nBones = SpinesOf(m_fixture.m_pTrunk).front()->GetLodBoneCount(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("spines.avp"));
    ASSERT_TRUE(m_document.SaveModel(strPath, nullptr));

    CTreeDocument loaded;
    // The loaded document has to be the active one while it is read and computed.
    m_app.SetActiveDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    // The fixture's pointers belong to the first document, so the trunk of the loaded one is
    // looked up by name.
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("Trunk"))
            pTrunk = pGenerator;
    ASSERT_NE(pTrunk, nullptr);
    // Checked before any compute on the loaded model: reading alone must apply the form of the
    // stored style, and the 1.3 must not come back rounded to 1.
    EXPECT_FALSE(IsWhole(pTrunk, u"Physics:Bones"));
    EXPECT_FLOAT_EQ(SpineSpline(pTrunk, u"Physics:Bones")->GetBaseValue(), 1.3f);
    loaded.GetModel().ComputeHeadless(0);
    ASSERT_EQ(SpinesOf(pTrunk).size(), 1u);
    EXPECT_EQ(SpinesOf(pTrunk).front()->GetLodBoneCount(0), nBones);
    // The loaded document ends with this scope, so the app must let go of it first.
    m_app.SetActiveDocument(&m_document);
}

TEST_F(CSpineServicesTest, TheWizardsLeafKindsSetTheGroupAndWeightOfLeafStyleFronds)
{
    CGenerator* pTwigs = m_fixture.m_pTwigs;
    pTwigs->FindProperty(u"Geometry Types:Frond")->SetBool(true);
    pTwigs->FindProperty(u"Geometry Types:Leaf style fronds")->SetBool(true);
    Compute();
    CFan* pFan = Model().GetFan();
    ASSERT_NE(pFan, nullptr);
    struct SCase
    {
        int m_nMode;
        int m_nKind;
        int m_nGroup;   // -1: left as it was
        float m_fWeight;
        bool m_bMaxProfile;
    };
    // Leaves and flowers choose group 0 or 1 and keep the weight of 2 with the preset 1 profile.
    // Fruit in games mode leaves the group alone, sets the weight to 0 and does not end with that
    // profile.
    const SCase aCases[] = {
        {CFan::knModeVfx, SWindWizardChoices::KindLeaves, 0, 2.0f, true},
        {CFan::knModeVfx, SWindWizardChoices::KindFlowers, 1, 2.0f, true},
        {CFan::knModeGames, SWindWizardChoices::KindLeaves, 0, 2.0f, true},
        {CFan::knModeGames, SWindWizardChoices::KindFruit, -1, 0.0f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode * 10 + c.m_nKind);
        pFan->FindProperty(QStringLiteral("Settings:Mode"))->SetInt(c.m_nMode);
        ZelProperty* pGroup = pTwigs->FindProperty(u"Wind:Group");
        // Starts from a group other than the expected one, so an untouched property cannot pass:
        // expecting 0 starts at 1, expecting 1 starts at 0. For -1 it starts at 0 and must stay
        // there.
        pGroup->SetInt(c.m_nGroup == 0 ? 1 : 0);
        const int nGroupBefore = pGroup->GetInt();
        CSplineProperty* pWeight = SpineSpline(pTwigs, u"Wind:Weight");
        pWeight->SetValue(2.0f);
        pWeight->EnsureProfileCurve();
        // Preset 4 differs from the preset 1 that is tested below, so a match shows that the
        // wizard replaced the curve.
        pWeight->GetProfileCurve()->SetPreset(4);
        SWindWizardChoices choices;
        // The generators' own weights stay: only the leaf kinds act.
        choices.m_nWeights = SWindWizardChoices::WeightsKeep;
        // Fills in the rows, so it has to come before the loop that sets the kind of the twigs'
        // row.
        pFan->PrepareWindWizard(choices);
        bool bListed = false;
        for (SWindWizardChoices::SRow& row : choices.m_aRows)
        {
            if (row.m_nGenerator == IndexOf(pTwigs))
            {
                row.m_nKind = c.m_nKind;
                bListed = true;
            }
        }
        // Without a row for the twigs the wizard would run with no kind chosen and the checks
        // below would mean nothing.
        ASSERT_TRUE(bListed);
        ASSERT_TRUE(pFan->RunWindWizard(choices));
        EXPECT_EQ(pGroup->GetInt(), c.m_nGroup < 0 ? nGroupBefore : c.m_nGroup);
        EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), c.m_fWeight);
        EXPECT_EQ(*pWeight->GetProfileCurve() == SpinePreset(1), c.m_bMaxProfile ? 1 : 0);
    }
}

TEST_F(CSpineServicesTest, AutomaticWindWeightsAndTheirReloadReachTheSpines)
{
    Compute();
    CGenerator* pLimbs = m_fixture.m_pLimbs;
    CSplineProperty* pWeight = SpineSpline(pLimbs, u"Wind:Weight");
    CSplineProperty* pRotation = SpineSpline(pLimbs, u"Wind:Rotation");
    // Values unlike those the preset writes, so that the checks after ApplyWindPreset see a real
    // change.
    pWeight->SetValue(3.0f);
    pWeight->SetVariance(0.5f);
    pRotation->SetValue(2.0f);
    Compute();
    CSpineNode* pLimb = SpinesOf(pLimbs).front();
    pLimb->SetSelected(true);
    auto* pOwnWeight = dynamic_cast<CSplineProperty*>(pLimb->GetOwnEditProperty(CSpineNode::R_WIND_WEIGHT));
    ASSERT_NE(pOwnWeight, nullptr);
    pOwnWeight->SetValue(0.25f);
    pLimb->Refresh();
    // Confirms that the node's own weight counts as an override; otherwise its removal further
    // down would pass without testing anything.
    ASSERT_TRUE(pLimb->IsParameterOverridden(CSpineNode::R_WIND_WEIGHT));

    // The tree window's "Set automatic wind weights".
    std::array<float, 4> afLengths{};
    Model().ApplyWindPreset(0, afLengths);
    EXPECT_FLOAT_EQ(pWeight->GetBaseValue(), 1.0f);
    EXPECT_FLOAT_EQ(pWeight->GetVariance(), 0.0f);
    ASSERT_NE(pWeight->GetProfileCurve(), nullptr);
    EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(pWeight->GetProfileCurve()->Evaluate(1.0f), 1.0f, 1e-4f);
    EXPECT_TRUE(pWeight->GetParentCurves().front() == SpineSpline(pLimbs, u"Spine:Length")->GetParentCurves().front());
    EXPECT_FLOAT_EQ(pRotation->GetBaseValue(), 0.0f);
    EXPECT_FLOAT_EQ(pRotation->GetVariance(), 1.0f);

    // The wind object's "Reset wind weights" drops the node's own weight.
    Model().RefreshWind();
    EXPECT_FALSE(pLimb->IsParameterOverridden(CSpineNode::R_WIND_WEIGHT));
    // The own value returns to 0, not to the 1 that the generator now holds.
    EXPECT_FLOAT_EQ(pOwnWeight->GetBaseValue(), 0.0f);
    pLimb->SetSelected(false);
}

TEST_F(CSpineServicesTest, LeafStyleFrondsGiveCollisionSpheres)
{
    CGenerator* pTwigs = m_fixture.m_pTwigs;
    SGenerateCollisionSettings& settings = Model().GetGenerateCollisionSettings();
    settings.m_bCapsules = false;
    settings.m_bSpheres = true;
    settings.m_bSphereForces = false;
    settings.m_bSphereZones = false;
    settings.m_bSphereLeaves = true;
    // The second count is compared with the first plus the twigs, which works only if spheres of
    // the first run are not counted again.
    settings.m_bClearExisting = true;
    settings.m_nLeafSpheres = 1000;
    // Computes first, because a property changed since the last call reaches the nodes only there.
    // The result counts the collision objects of the whole model.
    auto countSpheres = [&] {
        Compute();
        Model().GenerateCollisionPrimitives();
        return Model().GetCollisionObjects().size();
    };
    const std::size_t nWithout = countSpheres();
    pTwigs->FindProperty(u"Geometry Types:Frond")->SetBool(true);
    pTwigs->FindProperty(u"Geometry Types:Leaf style fronds")->SetBool(true);
    const std::size_t nWithFronds = countSpheres();
    // One sphere around each twig whose fronds are drawn as leaves.
    EXPECT_EQ(nWithFronds, nWithout + SpinesOf(pTwigs).size());
    for (const CSpineNode* pTwig : SpinesOf(pTwigs))
        EXPECT_TRUE(pTwig->IsLeafStyleFrond());
    for (const CSpineNode* pLimb : SpinesOf(m_fixture.m_pLimbs))
        EXPECT_FALSE(pLimb->IsLeafStyleFrond());
}

TEST(CSpineServices, DecalsTakeTheirPercentScaleFromTheSpine)
{
    // Returns the spine's size measure followed by those of its decals. The seeds are fixed so
    // that both runs build the same tree.
    auto build = [] {
        SurfaceMeshTree::STree tree{QString()};
        CTreeModel& model = tree.Model();
        SurfaceMeshTree::AddMeshes(*model.GetAssets());
        model.ReseedGenerators(4321);
        CGenerator* pTrunk = AddSpineGenerator(model, model.GetTreeGenerator(), QStringLiteral("Trunk"), 1.0f, 11);
        SetSpineValue(pTrunk, u"Spine:Length", 30.0f);
        SetSpineValue(pTrunk, u"Branch:Radius", 1.5f);
        CGenerator* pDecals =
            AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Decal"), pTrunk, 3, 30).Named("OnTrunk"));
        pDecals->SetLevel(pTrunk->GetLevel() + 1);
        SurfaceMeshTree::FixAllSeeds(pDecals, 30);
        SurfaceMeshTree::SetValue(pDecals, u"Generation:Absolute:Number", 3.0f);
        SurfaceMeshTree::SetRow(pDecals, SurfaceMeshTree::knPatchMaterial, SurfaceMeshTree::knCutout);
        // With the absolute part at 0, the size comes from the parent's share alone, here 0.02 of
        // it.
        SurfaceMeshTree::SetValue(pDecals, u"Mesh:Scale:Absolute", 0.0f);
        SurfaceMeshTree::SetValue(pDecals, u"Mesh:Scale:+ % of parent", 0.02f);
        tree.Compute();
        std::vector<float> afScales;
        const CSpineNode* pSpine = SpinesOf(pTrunk).empty() ? nullptr : SpinesOf(pTrunk).front();
        // A missing spine gives 0, which the check for a positive measure then reports.
        const float fMeasure = pSpine != nullptr ? pSpine->GetSizeMeasure() : 0.0f;
        afScales.push_back(fMeasure);
        for (const CSurfaceMeshNode* pDecal : SurfaceMeshTree::Nodes<CSurfaceMeshNode>(pDecals))
            afScales.push_back(pDecal->GetSizeMeasure());
        return afScales;
    };
    const auto [afOne, afEight] = BuildOnOneAndEightThreads(build);
    // One spine and three decals.
    ASSERT_EQ(afOne.size(), 4u);
    // With a measure of 0, decals of size 0 would satisfy the proportion below.
    EXPECT_GT(afOne[0], 0.0f);
    for (std::size_t i = 1; i < afOne.size(); ++i)
        EXPECT_NEAR(afOne[i], 0.02f * afOne[0], 1e-5f * afOne[0]);
    EXPECT_EQ(afOne, afEight);
}
