/*
 * Grows a small fixture tree and checks its spine nodes: arm paths, forks, lengths, radii,
 * reported messages and the children placed on them. SetUp builds the model; a test then sets the
 * properties it needs, runs Compute and reads the resulting nodes through SpinesOf, so a change of
 * growth settings has to be followed by another Compute before nodes are compared. Two helpers
 * turn results into something easy to compare, one searching a generator's merged messages and one
 * flattening the grown tree into a list of floats. The last two tests turn to the toolbar groups
 * and the wind wizard, which depend on the geometry type flags.
 */
#include "nodes/spine/CSpineNode.h"

#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindWizardChoices.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/nodes/spine/SpineFixtureModel.h"
#include "tests/support/ThreadCountRuns.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace SpineFixture;

namespace
{
// GoogleTest constructs a new fixture object for each test, so properties changed in one test do
// not carry over into the next.
class CSpineGrowthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        m_fixture = BuildSpineFixture(Model());
        // A fatal failure here makes GoogleTest skip the test body, so the tests can dereference
        // m_pLimbs without checking it again.
        ASSERT_NE(m_fixture.m_pLimbs, nullptr);
    }
    // TearDown runs before the members are destroyed, so the app lets go of the document while it
    // still exists.
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    CTreeModel& Model() { return m_document.GetModel(); }
    void Compute() { Model().ComputeHeadless(0); }

    // Members are destroyed in reverse order of declaration, so the document goes before the app.
    // Keep the app declared first.
    CDocumentTestApp m_app;
    CTreeDocument m_document;
    SSpineFixture m_fixture;
};

// True when one merged entry has this message number and also names this node. Both must hold in
// the same entry, because an entry keeps a set of objects and the same number can be queued for
// other nodes.
bool SpineHasMessage(CGenerator& generator, int nMessage, const CNode* pNode)
{
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // The loop reads only m_merged, so the merge has to come first.
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
    {
        if (entry.m_nMessage == nMessage && entry.m_setObjects.count(pNode) != 0)
            return true;
    }
    return false;
}

// Every grown point of every arm of every spine, in tree order.
std::vector<float> SpineFixturePoints(CTreeModel& model)
{
    // A spine adds four floats per point, then its total length and a fork flag. With three arms
    // of 24 points that is 3 * 24 * 4 + 2 = 290 floats; with only the main arm it is 24 * 4 + 2 =
    // 98.
    std::vector<float> afPoints;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (CSpineNode* pSpine : SpinesOf(pGenerator))
        {
            for (int k = 0; k < CSpineNode::ARM_COUNT; ++k)
            {
                const std::vector<SSpinePoint>* pPath = pSpine->GetArmPath(k);
                // An arm without a path is skipped, but the length and fork flag below are still
                // written, so such a spine stays visible in the list.
                if (pPath == nullptr)
                    continue;
                for (const SSpinePoint& point : *pPath)
                    afPoints.insert(afPoints.end(), {point.m_vecPosition.x, point.m_vecPosition.y,
                                                     point.m_vecPosition.z, point.m_mFrame(2, 2)});
            }
            afPoints.push_back(pSpine->GetTotalLength());
            afPoints.push_back(pSpine->IsForked() ? 1.0f : 0.0f);
        }
    }
    return afPoints;
}
} // namespace

TEST_F(CSpineGrowthTest, EverySpineGrowsAndIsReportedAsNoLongerSupported)
{
    Compute();
    constexpr int knNoLongerSupported = 105;
    for (CGenerator* pGenerator : {m_fixture.m_pTrunk, m_fixture.m_pLimbs, m_fixture.m_pTwigs})
    {
        const std::vector<CSpineNode*> apSpines = SpinesOf(pGenerator);
        // Without this check an empty generator would skip the loop below and pass unnoticed.
        ASSERT_FALSE(apSpines.empty()) << pGenerator->GetName().toStdString();
        for (CSpineNode* pSpine : apSpines)
        {
            EXPECT_TRUE(SpineHasMessage(*pGenerator, knNoLongerSupported, pSpine));
            // Fatal, because the next line dereferences the path.
            ASSERT_NE(pSpine->GetArmPath(CSpineNode::ARM_MAIN), nullptr);
            EXPECT_EQ(pSpine->GetArmPath(CSpineNode::ARM_MAIN)->size(), 24u);
            EXPECT_GT(pSpine->GetLength(), 0.0f);
            ASSERT_EQ(pSpine->GetLodRecords().size(), 1u);
        }
    }
    // The trunk grows its full length from its start, one step per point.
    CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).front();
    const std::vector<SSpinePoint>& aTrunk = *pTrunk->GetArmPath(CSpineNode::ARM_MAIN);
    // 24 points have 23 gaps between them. The walk starts at index 1 and adds the distance back
    // to the previous point, which gives 23 steps whose sum must match the total length.
    float fWalked = 0.0f;
    for (std::size_t i = 1; i < aTrunk.size(); ++i)
        fWalked += (aTrunk[i].m_vecPosition - aTrunk[i - 1].m_vecPosition).Length();
    EXPECT_NEAR(fWalked, pTrunk->GetTotalLength() * 23.0f / 23.0f, 1e-3f);
    // The relative length cases in a later test count on this 30: half of it is their 15.
    EXPECT_FLOAT_EQ(pTrunk->GetLength(), 30.0f);
}

TEST_F(CSpineGrowthTest, ChildrenStartOnTheSpineTheyGrowFrom)
{
    Compute();
    CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).front();
    const std::vector<SSpinePoint>& aTrunk = *pTrunk->GetArmPath(CSpineNode::ARM_MAIN);
    for (CSpineNode* pLimb : SpinesOf(m_fixture.m_pLimbs))
    {
        ASSERT_TRUE(pLimb->HasValidPosition());
        // The start lies on the trunk's polyline.
        const SVector3 vecStart = pLimb->GetStartPosition();
        // Starts far above any expected distance, so the first segment replaces it.
        float fNearest = 1e30f;
        for (std::size_t i = 1; i < aTrunk.size(); ++i)
        {
            const SVector3 a = aTrunk[i - 1].m_vecPosition;
            const SVector3 ab = aTrunk[i].m_vecPosition - a;
            // Projects the start onto the segment and clamps the result to its ends. For a segment
            // from (0, 0, 0) to (0, 0, 2) and a start at (1, 0, 3), the dot product is 6 and the
            // squared length 4; 1.5 is clamped to 1, so the distance is measured to the end point
            // and not to the endless line. Neighbouring points must differ, as the squared length
            // is the divisor.
            const float u = std::clamp((vecStart - a).Dot(ab) / ab.LengthSquared(), 0.0f, 1.0f);
            fNearest = std::min(fNearest, (a + ab * u - vecStart).Length());
        }
        EXPECT_LT(fNearest, 1e-2f);
        // The frame query hands back the trunk's radius share at the spot.
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        SMatrix3x3 matSecond;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        ASSERT_TRUE(pTrunk->GetAttachmentFrame(pLimb->GetPositionAlong(), 0.0f, -1, vecPosition, matFrame, matSecond,
                                               fValue, fRadius, nullptr, 0, nullptr, true));
        // fRadius began at 0, so a positive value shows that the query filled it in.
        EXPECT_GT(fRadius, 0.0f);
        EXPECT_LT(fRadius, 1.5f);
    }
    // Leaves take their places from the forked limbs' frame query, beyond the fork on the arm
    // their seed picks.
    ASSERT_NE(m_fixture.m_pLeaves, nullptr);
    ASSERT_FALSE(m_fixture.m_pLeaves->GetNodes().empty());
    // Counts leaves past the fork, so that the test cannot pass with leaves on the shared lower
    // part alone.
    int nBeyondFork = 0;
    for (CNode* pLeaf : m_fixture.m_pLeaves->GetNodes())
    {
        // The parent is handed out as a plain node; the cast gives null if a leaf sits on
        // something other than a spine.
        auto* pLimb = dynamic_cast<CSpineNode*>(pLeaf->GetParentNode());
        ASSERT_NE(pLimb, nullptr);
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        SMatrix3x3 matSecond;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        // The leaf's own position, angle and seed go in. The seed matters past the fork, where it
        // decides the arm, so another seed could answer with a spot on a different arm.
        ASSERT_TRUE(pLimb->GetAttachmentFrame(pLeaf->GetPositionAlong(), pLeaf->GetAngleAlong(), -1, vecPosition,
                                              matFrame, matSecond, fValue, fRadius, nullptr, pLeaf->GetSeedId(),
                                              nullptr, true));
        EXPECT_LT((vecPosition - pLeaf->GetStartPosition()).Length(), 1e-4f);
        if (pLeaf->GetPositionAlong() > pLimb->GetForkSpot())
            ++nBeyondFork;
    }
    EXPECT_GT(nBeyondFork, 0);
}

TEST_F(CSpineGrowthTest, ForkedLimbsGrowThreeArmsThatShareTheTrunk)
{
    Compute();
    for (CSpineNode* pLimb : SpinesOf(m_fixture.m_pLimbs))
    {
        ASSERT_TRUE(pLimb->IsForked());
        // N x spot with N = 24 and spot 0.5.
        EXPECT_EQ(pLimb->GetForkIndex(), 12);
        const std::vector<SSpinePoint>& aMain = *pLimb->GetArmPath(CSpineNode::ARM_MAIN);
        const std::vector<SSpinePoint>& aLeft = *pLimb->GetArmPath(CSpineNode::ARM_LEFT);
        const std::vector<SSpinePoint>& aRight = *pLimb->GetArmPath(CSpineNode::ARM_RIGHT);
        // Equal sizes are required before the loop below indexes all three arms with the same i.
        ASSERT_EQ(aLeft.size(), aMain.size());
        ASSERT_EQ(aRight.size(), aMain.size());
        // The bound is inclusive: points 0 to 12, thirteen in all, are shared, the fork point
        // among them. They are compared exactly, without a tolerance.
        for (int i = 0; i <= 12; ++i)
        {
            EXPECT_EQ(aLeft[std::size_t(i)].m_vecPosition, aMain[std::size_t(i)].m_vecPosition);
            EXPECT_EQ(aRight[std::size_t(i)].m_vecPosition, aMain[std::size_t(i)].m_vecPosition);
        }
        // The arms part ways behind the fork.
        EXPECT_GT((aLeft.back().m_vecPosition - aRight.back().m_vecPosition).Length(), 0.1f);
        const SSpineLodRecord& record = pLimb->GetLodRecords().front();
        ASSERT_NE(record.m_apArms[CSpineNode::ARM_LEFT], nullptr);
        EXPECT_GE(record.m_apArms[CSpineNode::ARM_LEFT]->m_vSamples.size(), 2u);
    }
}

TEST_F(CSpineGrowthTest, TheSameTreeGrowsOnOneAndEightThreads)
{
    // Both runs work on the same model, so the nodes are invalidated first. Otherwise the second
    // run could hand back what the first one grew, and the comparison would prove nothing.
    const auto [one, eight] = BuildOnOneAndEightThreads([this] {
        for (CGenerator* pGenerator : Model().GetGenerators())
            pGenerator->InvalidateNodes();
        Compute();
        return SpineFixturePoints(Model());
    });
    // Two empty lists would compare equal, so an empty result is ruled out first.
    ASSERT_FALSE(one.empty());
    // Compares the floats exactly. Work whose result depends on thread order shows up even in the
    // last bit, and a NaN fails as well, since it is not equal to itself.
    EXPECT_EQ(one, eight);
}

TEST_F(CSpineGrowthTest, LengthsAndRadiiFollowTheParentWhereTheyAreRelative)
{
    struct SCase
    {
        const char* m_szName;
        int m_nLengthStyle;
        bool m_bLimit;
        float m_fExpectedLength;
    };
    // The trunk is 30 long. Style 0 keeps the absolute 12; style 1 takes 0.5 * 30 = 15; with the
    // limit on, 15 is cut back to the smaller absolute length, 12.
    const SCase aCases[] = {
        {"absolute", 0, false, 12.0f},
        {"half the trunk", 1, false, 15.0f},
        {"half the trunk, limited to the absolute length", 1, true, 12.0f},
    };
    // Variance would give each limb a radius of its own and break the tight tolerance on the
    // shared ratio below.
    SetSpineVariance(m_fixture.m_pLimbs, u"Branch:Radius", 0.0f);
    Compute();
    ASSERT_EQ(SpinesOf(m_fixture.m_pTrunk).size(), 1u);
    // Taken once and used after every later Compute, so the test relies on the trunk node
    // surviving a recompute. The limbs are fetched anew for each case.
    CSpineNode* pTrunk = SpinesOf(m_fixture.m_pTrunk).front();
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        SetSpineValue(m_fixture.m_pLimbs, u"Spine:Length style", float(sCase.m_nLengthStyle));
        SetSpineValue(m_fixture.m_pLimbs, u"Spine:Length %", 0.5f);
        SetSpineVariance(m_fixture.m_pLimbs, u"Spine:Length %", 0.0f);
        SetSpineValue(m_fixture.m_pLimbs, u"Spine:Limit length", sCase.m_bLimit ? 1.0f : 0.0f);
        Compute();
        for (CSpineNode* pLimb : SpinesOf(m_fixture.m_pLimbs))
        {
            EXPECT_FLOAT_EQ(pLimb->GetLength(), sCase.m_fExpectedLength);
            // "Relative" radius: a share of the trunk's radius where the limb starts.
            float fInner = 0.0f;
            const float fTrunkRadius =
                pTrunk->GetRadiusAt(pLimb->GetPositionAlong(), pLimb->GetSeedId(), fInner) / 0.85f;
            EXPECT_NEAR(pLimb->GetBaseRadius(), 0.75f * fTrunkRadius, 1e-4f);
        }
    }
}

TEST_F(CSpineGrowthTest, AWeldedSpineMovesItsForkAboveTheWeld)
{
    // The fork is asked for at the very start of the limb, so a spot further up can only come from
    // the weld settings.
    SetSpineValue(m_fixture.m_pLimbs, u"Bifurcation:Spot", 0.0f);
    SetSpineValue(m_fixture.m_pLimbs, u"Branch:Welding:Enabled", 1.0f);
    SetSpineValue(m_fixture.m_pLimbs, u"Branch:Welding:Distance", 1.5f);
    Compute();
    for (CSpineNode* pLimb : SpinesOf(m_fixture.m_pLimbs))
    {
        // The skin may still fail to weld (the limbs grow inside the trunk); the fork keeps its
        // place above the weld distance either way.
        EXPECT_GT(pLimb->GetWeldDistance(), 1.5f);
        // The spot is a share of the total length. A weld distance of 1.6 on a limb 12 long puts
        // the fork at 1.25 * 1.6 / 12, about 0.167.
        EXPECT_FLOAT_EQ(pLimb->GetForkSpot(), 1.25f * pLimb->GetWeldDistance() / pLimb->GetTotalLength());
    }
}

TEST_F(CSpineGrowthTest, TheToolbarGroupsFollowTheGeometryTypes)
{
    Compute();
    CGenerator& limbs = *m_fixture.m_pLimbs;
    // Builds the groups afresh on each call, because the patterns depend on the flags at that
    // moment. Call it again after changing a flag.
    const auto groups = [&limbs] {
        std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
        limbs.BuildToolbarGroups(aGroups, nullptr);
        return aGroups;
    };
    ZelProperty* pBranch = limbs.FindProperty(u"Geometry Types:Branch");
    ZelProperty* pFrond = limbs.FindProperty(u"Geometry Types:Frond");
    ASSERT_NE(pBranch, nullptr);
    ASSERT_NE(pFrond, nullptr);
    pBranch->SetBool(true);
    pFrond->SetBool(false);
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups = groups();
    std::vector<std::string> astrTitles;
    for (const CArborvaneBaseObject::SToolbarGroup& group : aGroups)
        astrTitles.push_back(group.m_strLabel.toStdString());
    // The order matters as well as the names: the checks below pick groups by index, 2 for Branch,
    // 3 for Frond and 8 for Physics.
    EXPECT_EQ(astrTitles, (std::vector<std::string>{"Gen", "Spine", "Branch", "Frond", "Cap", "Material", "Animation",
                                                    "LOD", "Physics"}));
    // With branches on, the pattern ends in three further Segments entries, which are gone once
    // the flag is switched off below.
    EXPECT_EQ(aGroups[2].m_strPattern.toStdString(),
              "Geometry Types:Branch|(Branch:)(?!Cap)|Segments:Radial|Segments:Optimization|Segments:Weld|"
              "Materials:Branch|Texture Coordinates:|Segments:Radial|Segments:Length|Segments:Optimization");
    EXPECT_EQ(aGroups[3].m_strPattern.toStdString(),
              "Geometry Types:Frond|Geometry Types:Leaf|Frond:|Materials:Frond");
    EXPECT_EQ(aGroups[8].m_strHelp.toStdString(), "Skeleton setup for exported models");
    // Stops one short of the end, since only the last group carries help text. Writing i + 1 <
    // size also avoids the wrap of size - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < aGroups.size(); ++i)
        EXPECT_TRUE(aGroups[i].m_strHelp.isEmpty()) << i;
    // The filter is a regular expression over the keys: the branch group skips the cap settings.
    const QRegularExpression branch(aGroups[2].m_strPattern);
    EXPECT_TRUE(branch.match(QStringLiteral("Branch:Radius")).hasMatch());
    // The text after "Branch:" is "Cap", which the negative lookahead (?!Cap) rejects, and no
    // other alternative in the pattern occurs in this key.
    EXPECT_FALSE(branch.match(QStringLiteral("Branch:Cap")).hasMatch());

    pBranch->SetBool(false);
    pFrond->SetBool(true);
    aGroups = groups();
    EXPECT_EQ(aGroups[2].m_strPattern.toStdString(),
              "Geometry Types:Branch|(Branch:)(?!Cap)|Segments:Radial|Segments:Optimization|Segments:Weld|"
              "Materials:Branch|Texture Coordinates:");
    EXPECT_TRUE(aGroups[3].m_strPattern.endsWith(QStringLiteral("|Segments:Frond|Segments:Length|Segments:Optimization")));
}

TEST_F(CSpineGrowthTest, TheWindWizardSwitchesWindOnForSpinesAndListsLeafStyleFronds)
{
    Compute();
    CFan* pFan = Model().GetFan();
    ASSERT_NE(pFan, nullptr);
    pFan->FindProperty(QStringLiteral("Settings:Mode"))->SetInt(CFan::knModeVfx);
    // Wind is switched off first, so that finding it on at the end can only be the wizard's doing.
    for (CGenerator* pGenerator : {m_fixture.m_pTrunk, m_fixture.m_pLimbs, m_fixture.m_pTwigs})
        pGenerator->FindProperty(u"Wind:Apply")->SetBool(false);
    m_fixture.m_pTwigs->FindProperty(u"Geometry Types:Frond")->SetBool(true);
    m_fixture.m_pTwigs->FindProperty(u"Geometry Types:Leaf style fronds")->SetBool(true);
    SWindWizardChoices choices;
    pFan->PrepareWindWizard(choices);
    // The twigs' leaf-style fronds are asked about as leaves are.
    const int nTwigs = int(std::find(Model().GetGenerators().begin(), Model().GetGenerators().end(),
                                     m_fixture.m_pTwigs) -
                           Model().GetGenerators().begin());
    EXPECT_TRUE(std::any_of(choices.m_aRows.begin(), choices.m_aRows.end(),
                            [nTwigs](const SWindWizardChoices::SRow& row) { return row.m_nGenerator == nTwigs; }));
    // A fern's lowest spines get wind too.
    choices.m_nModel = SWindWizardChoices::ModelFern;
    choices.m_nWeights = SWindWizardChoices::WeightsSetForMe;
    // Runs on the choices that PrepareWindWizard filled in, with only the model and weights
    // changed.
    ASSERT_TRUE(pFan->RunWindWizard(choices));
    EXPECT_TRUE(m_fixture.m_pTrunk->FindProperty(u"Wind:Apply")->GetBool());
}
