/*
 * Checks what nodes of a computed tree get from each other and from the model: season offsets,
 * distances, colours, welds, wind, forces, levels of detail, control points and render buffers. A
 * typical test changes properties on the fixture's trunk and branch generators, may add leaves or
 * cards, recomputes, and then reads the resulting nodes. Property changes reach the nodes through
 * that recompute, so results are read after it. Several tests compare a run before a change with
 * one after it by node index, which needs the same nodes in the same order. Counters of placed,
 * welded or kept nodes stop a loop that skipped everything from passing.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/STimelineData.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/branch/CBranchNode.h"
#include "framework/SMeshVertex.h"
#include "mesh/CTreeBuffer.h"
#include "mesh/SSkinMesh.h"
#include "nodes/card/CCardNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/CControlPoint.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SLodSkinPair.h"
#include "framework/SSpinePoint.h"
#include "scene/wind/CFan.h"
#include "scene/forces/CForceObject.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/ThreadCountRuns.h"
#include "framework/SVertexAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// A real tree whose nodes ask each other for season offsets, distances, colours and welds.
class CTreeModelNodeServicesTest : public CTrunkAndBranchesTest
{
protected:
    // Works on a copy of the timeline data and writes it back, so the other timeline settings stay
    // as they were. SeasonValues recomputes before it reads, which is when the new season shows in
    // the nodes.
    void SetSeason(float fSeason)
    {
        CTreeModel& model = m_document.GetModel();
        STimelineData data = model.GetTimelineData();
        data.m_fSeason = fSeason;
        model.SetTimelineData(data);
    }

    // Season values of the generator's nodes after a fresh compute: a leaf mesh's phase, a
    // branch's progress.
    std::vector<float> SeasonValues(CGenerator* pGenerator)
    {
        // EXPECT is used because the ASSERT macros need a function that returns void.
        EXPECT_TRUE(RecomputeAll());
        std::vector<float> afValues;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            // Values come back in node order, so two calls can be compared index by index as long
            // as the generator makes the same number of nodes.
            if (const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode))
                afValues.push_back(pLeaf->GetStoredSeasonPhase());
            else
                afValues.push_back(pNode->GetSeasonProgress());
        }
        return afValues;
    }
};
} // namespace

TEST_F(CTreeModelNodeServicesTest, DescendantOffsetReachesLeavesAndBranches)
{
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 6.0f, 40);
    ASSERT_NE(pLeaves, nullptr);
    // With no start offset and a time scale of 1 on all three generators, a descendant offset of
    // 0.5 should move each value by exactly 0.5, with nothing scaling it.
    for (CGenerator* pGenerator : {m_pTrunks, m_pBranches, pLeaves})
    {
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pGenerator, u"Season:Start offset", 0.0f));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pGenerator, u"Season:Time scale", 1.0f));
    }
    SetSeason(0.25f);
    // These baselines have to be taken before the descendant offset is set below, since
    // SeasonValues recomputes the tree with whatever the properties hold at that moment.
    const std::vector<float> afTrunk = SeasonValues(m_pTrunks);
    const std::vector<float> afBranches = SeasonValues(m_pBranches);
    const std::vector<float> afLeaves = SeasonValues(pLeaves);
    ASSERT_FALSE(afBranches.empty());
    ASSERT_FALSE(afLeaves.empty());

    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Season:Descendant offset", 0.5f));
    struct SCase
    {
        const char* m_szName;
        CGenerator* m_pGenerator;
        // A reference to one of the local baseline vectors, which outlive the table.
        const std::vector<float>& m_afBefore;
        float m_fShift;
    };
    const SCase aCases[] = {
        {"the trunk's progress counts its own offset", m_pTrunks, afTrunk, 0.5f},
        {"branches on the trunk inherit the offset", m_pBranches, afBranches, 0.5f},
        {"leaves on the trunk inherit the offset", pLeaves, afLeaves, 0.5f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<float> afAfter = SeasonValues(c.m_pGenerator);
        // Must hold before the loop, because both vectors are read with the same index.
        ASSERT_EQ(afAfter.size(), c.m_afBefore.size());
        for (std::size_t i = 0; i < afAfter.size(); ++i)
            EXPECT_NEAR(afAfter[i], c.m_afBefore[i] + c.m_fShift, 1e-5f);
    }
}

TEST_F(CTreeModelNodeServicesTest, ChildrenMeasureTheirDistanceFromTheTreeBaseNotTheirSeason)
{
    // A non-zero season offset is set on purpose: were it mixed into the distance, or the distance
    // into it, the two checks in the loop would not both describe separate values.
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Season:Descendant offset", 0.5f));
    ASSERT_TRUE(RecomputeAll());
    ASSERT_EQ(m_pTrunks->GetNodes().size(), 1u);
    const CNode* pTrunk = m_pTrunks->GetNodes().front();
    const float fTrunkLength = pTrunk->GetLength();
    ASSERT_GT(fTrunkLength, 0.0f);
    ASSERT_FALSE(m_pBranches->GetNodes().empty());
    for (const CNode* pBranch : m_pBranches->GetNodes())
    {
        if (!pBranch->HasValidPosition())
            continue;
        // The offset set on the trunk arrives in the branch unchanged, whatever the branch's place
        // along the trunk.
        EXPECT_NEAR(pBranch->GetAccumulatedOffset(), 0.5f, 1e-6f);
        // A branch starts as far from the base as it sits along the trunk.
        EXPECT_NEAR(pBranch->GetDistanceOffset(), pBranch->GetPositionAlong() * fTrunkLength, 0.05f * fTrunkLength);
    }
}

TEST_F(CTreeModelNodeServicesTest, UnweldedCardsTakeTheTrunksColourWhereTheyStart)
{
    // The same colour all along the trunk.
    for (const auto& [szKey, fValue] : {std::pair{u"Vertex Color:Red:Value", 0.6f}, std::pair{u"Vertex Color:Blue:Value", 0.2f}})
    {
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, szKey, fValue));
        auto* pValue = dynamic_cast<CSplineProperty*>(m_pTrunks->FindProperty(szKey));
        // The curve is created on demand, so this goes before GetProfileCurve is used. A flat
        // profile makes the expected colour independent of where a card attaches.
        pValue->EnsureProfileCurve();
        pValue->GetProfileCurve()->SetPreset(1);
    }
    CGenerator* pCards = AddLeaves(QStringLiteral("Card"), 4.0f, 50);
    ASSERT_NE(pCards, nullptr);
    // The tree's own switch decides whether the model computes vertex colours.
    ZelProperty* pVertexColors = m_document.GetModel().GetTreeGenerator()->FindProperty(u"Compute Flags:Vertex colors");
    ASSERT_NE(pVertexColors, nullptr);
    // Both the tree generator's property and the model's own flag are switched on before the
    // compute.
    pVertexColors->SetBool(true);
    m_document.GetModel().SetComputeVertexColors(true);
    ASSERT_TRUE(RecomputeAll());
    int nPlaced = 0;
    for (const CNode* pNode : pCards->GetNodes())
    {
        const auto* pCard = dynamic_cast<const CCardNode*>(pNode);
        ASSERT_NE(pCard, nullptr);
        if (!pCard->HasValidPosition())
            continue;
        ++nPlaced;
        // Red is compared with x and blue with z. The tolerance of 1/255 is one step of an 8-bit
        // colour channel, so rounding to bytes is allowed.
        EXPECT_NEAR(pCard->GetParentColor().x, 0.6f, 1.0f / 255.0f);
        EXPECT_NEAR(pCard->GetParentColor().z, 0.2f, 1.0f / 255.0f);
    }
    EXPECT_GT(nPlaced, 0);
}

TEST_F(CTreeModelNodeServicesTest, WeldedLeafMeshesMeetTheTrunksSkinAlongTheLeaf)
{
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 6.0f, 60);
    ASSERT_NE(pLeaves, nullptr);
    pLeaves->FindProperty(u"Leaves:Weld")->SetBool(true);
    ASSERT_TRUE(RecomputeAll());
    const CNode* pTrunk = m_pTrunks->GetNodes().front();
    int nWelded = 0;
    for (const CNode* pNode : pLeaves->GetNodes())
    {
        const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode);
        ASSERT_NE(pLeaf, nullptr);
        // Leaves without the weld flag are passed over even though the property is on. The count
        // at the end makes sure that some leaves did weld.
        if (!pLeaf->HasValidPosition() || (pLeaf->GetLeafFlags() & CLeafMeshNode::LF_WELD) == 0)
            continue;
        ++nWelded;
        // The leaf moved from its start on the spine along its own length axis onto the skin.
        const SVector3 vecMove = pLeaf->GetLeafPosition() - pLeaf->GetStartPosition();
        // A zero move has no direction, so the length is checked before the vector is normalized.
        ASSERT_GT(vecMove.Length(), 0.0f);
        const SVector3 vecAxis = pLeaf->GetLeafFrame().GetRow(1);
        // Row 1 of the leaf frame is its length axis. The absolute value accepts a move either way
        // along it, and a dot product near 1 means there was no sideways shift.
        EXPECT_NEAR(std::fabs(vecMove.Normalized().Dot(vecAxis.Normalized())), 1.0f, 1e-3f);
        // Bounds the move by the trunk's diameter, which catches a leaf that landed on some
        // distant part of the skin.
        EXPECT_LT(vecMove.Length(), 2.0f * pTrunk->GetRadius());
    }
    EXPECT_GT(nWelded, 0);
}

TEST_F(CTreeModelNodeServicesTest, WindPresetScalesOnlyTheLevelsItMeasures)
{
    // As the wizard's generator pass does: wind applies to both branch generators.
    for (CGenerator* pGenerator : {m_pTrunks, m_pBranches})
    {
        ASSERT_TRUE(pGenerator->GetTemplateNode()->HasWindLevels());
        pGenerator->GetTemplateNode()->SetWindApply(true, pGenerator->GetRecordProperties());
    }
    ASSERT_TRUE(RecomputeAll());
    CTreeModel& model = m_document.GetModel();
    // The longest path from a node of each level through its descendants, measured here.
    std::array<float, 4> afExpected{};
    // Records which generators have nodes on each level, index 0 being level 1. Those are the ones
    // whose wind amounts the preset is expected to change.
    std::array<std::vector<CGenerator*>, 4> aOwners;
    for (CGenerator* pGenerator : {m_pTrunks, m_pBranches})
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            const int nLevel = pNode->GetWindLevel();
            if (nLevel < 1 || nLevel > 4 || !pNode->IsDrawable(true))
                continue;
            // Looks one generation down, which is enough for a trunk with branches. A trunk of
            // length 10 whose longest drawable branch is 4 gives 14, and a node without drawable
            // children counts just its own length.
            float fLongest = pNode->GetLength();
            for (ZelDisplayObject* pChild : pNode->GetChildList())
                if (CNode* pChildNode = CNode::AsNodeObject(pChild); pChildNode != nullptr && pChildNode->IsDrawable(true))
                    fLongest = std::max(fLongest, pNode->GetLength() + pChildNode->GetLength());
            float& fLevel = afExpected[std::size_t(nLevel - 1)];
            fLevel = std::max(fLevel, fLongest);
            std::vector<CGenerator*>& apOwners = aOwners[std::size_t(nLevel - 1)];
            // Many nodes share a generator, so it is added once per level.
            if (std::find(apOwners.begin(), apOwners.end(), pGenerator) == apOwners.end())
                apOwners.push_back(pGenerator);
        }
    }
    // Generators whose nodes sit on no wind level keep their amounts.
    std::vector<float> afAmountsBefore;
    // Read before the preset is applied. The order, trunks then branches, matches apGenerators
    // further down, where the same index is used for both.
    for (CGenerator* pGenerator : {m_pTrunks, m_pBranches})
        afAmountsBefore.push_back(
            dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(u"Wind:Games:Weight:Amount"))->GetBaseValue());

    std::array<float, 4> afMeasured{};
    // Measured before the preset is applied, then compared with the lengths the preset reports, so
    // both calls have to agree.
    model.GetWindLevelLengths(afMeasured);
    std::array<float, 4> afLengths{};
    model.ApplyWindPreset(1, afLengths);
    for (std::size_t l = 0; l < 4; ++l)
    {
        SCOPED_TRACE(l + 1);
        // A level that no node sits on has an expected length of 0 and is checked as well. The
        // tolerance grows with the length but does not drop below 1e-4.
        EXPECT_NEAR(afLengths[l], afExpected[l], 1e-4f * std::max(1.0f, afExpected[l]));
        EXPECT_FLOAT_EQ(afMeasured[l], afLengths[l]);
        for (CGenerator* pGenerator : aOwners[l])
        {
            auto* pAmount = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(u"Wind:Games:Weight:Amount"));
            ASSERT_NE(pAmount, nullptr);
            // The amount is the inverse of five percent of the level's length. For a length of 14
            // that is 1 / 0.7, about 1.43, so longer levels get smaller amounts.
            EXPECT_NEAR(pAmount->GetBaseValue(), 1.0f / (afExpected[l] * 0.05f), 1e-3f);
            ASSERT_NE(pAmount->GetProfileCurve(), nullptr);
            // The profile along the branch starts at no weight at its base and reaches full weight
            // at its tip.
            EXPECT_NEAR(pAmount->GetProfileCurve()->Evaluate(0.0f), 0.0f, 1e-4f);
            EXPECT_NEAR(pAmount->GetProfileCurve()->Evaluate(1.0f), 1.0f, 1e-4f);
            EXPECT_EQ(pGenerator->FindProperty(u"Wind:Games:Weight:Style")->GetInt(), 1);
        }
    }
    const std::array<CGenerator*, 2> apGenerators = {m_pTrunks, m_pBranches};
    for (std::size_t g = 0; g < apGenerators.size(); ++g)
    {
        const bool bOwner = std::any_of(aOwners.begin(), aOwners.end(), [&](const std::vector<CGenerator*>& apOwners) {
            return std::find(apOwners.begin(), apOwners.end(), apGenerators[g]) != apOwners.end();
        });
        if (!bOwner)
        {
            // Compared exactly, since a generator that owns no level should not have been written
            // to at all.
            EXPECT_EQ(dynamic_cast<CSplineProperty*>(apGenerators[g]->FindProperty(u"Wind:Games:Weight:Amount"))
                          ->GetBaseValue(),
                      afAmountsBefore[g]);
        }
    }
}

TEST_F(CTreeModelNodeServicesTest, BoneCountGivesThatManyBones)
{
    for (const int nBones : {1, 3, 6})
    {
        SCOPED_TRACE(nBones);
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Physics:Bones", float(nBones)));
        ASSERT_TRUE(RecomputeAll());
        const auto* pTrunk = dynamic_cast<const CBranchNode*>(m_pTrunks->GetNodes().front());
        ASSERT_NE(pTrunk, nullptr);
        // The spine needs more points than the bones asked for, so that a short spine cannot be
        // the reason for a different count.
        ASSERT_GT(pTrunk->GetLevelZero().m_vSpinePoints.size(), std::size_t(nBones));
        EXPECT_EQ(pTrunk->GetLevelZero().m_vBones.size(), std::size_t(nBones));
    }
}

TEST_F(CTreeModelNodeServicesTest, SceneForcesPullLeafMeshes)
{
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 6.0f, 70);
    ASSERT_NE(pLeaves, nullptr);
    // Recomputes and then collects the length axes of the placed leaves. Unplaced ones are left
    // out, so indices match between two calls only if the same leaves are placed, which the size
    // check afterwards guards.
    const auto LeafDirections = [&]() {
        EXPECT_TRUE(RecomputeAll());
        std::vector<SVector3> aDirections;
        for (const CNode* pNode : pLeaves->GetNodes())
            if (const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode); pLeaf != nullptr && pLeaf->HasValidPosition())
                aDirections.push_back(pLeaf->GetLeafFrame().GetRow(1).Normalized());
        return aDirections;
    };
    const std::vector<SVector3> aFree = LeafDirections();
    ASSERT_FALSE(aFree.empty());

    // A force added while the leaves are selected acts on them.
    pLeaves->SetSelected(true);
    CForceObject* pForce = m_document.AddForce(CForceObject::knTypeDirection);
    ASSERT_NE(pForce, nullptr);
    // Resolved while the leaves are still selected and before the next compute, which is when the
    // force can turn them.
    pForce->ResolveContainerForces();
    pLeaves->SetSelected(false);
    const SVector3 vecPull = pForce->GetWorldDirection().Normalized();
    // With a zero direction all dot products would be 0 and the comparison in the loop would say
    // nothing.
    ASSERT_GT(vecPull.LengthSquared(), 0.0f);
    const std::vector<SVector3> aPulled = LeafDirections();
    ASSERT_EQ(aPulled.size(), aFree.size());
    for (std::size_t i = 0; i < aFree.size(); ++i)
    {
        // Each leaf turns toward the force unless it already points along it.
        if (aFree[i].Dot(vecPull) < 0.999f)
        {
            EXPECT_GT(aPulled[i].Dot(vecPull), aFree[i].Dot(vecPull)) << i;
        }
    }
}

TEST_F(CTreeModelNodeServicesTest, LevelsOfDetailReachLeafMeshesAndCards)
{
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 8.0f, 80);
    CGenerator* pCards = AddLeaves(QStringLiteral("Card"), 8.0f, 90);
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NE(pCards, nullptr);
    CTreeModel& model = m_document.GetModel();
    // A quarter of the leaves stay at the last of three levels.
    std::array<ZelBezierSpline, 5> aCurves;
    // Preset 3 is flat at 0.5, and the kept share is the square of the curve's value, hence the
    // quarter.
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(3);
    model.SetLodSettings(true, 3, aCurves, 1.0f, 7, 0.0f);
    ASSERT_TRUE(RecomputeAll());
    // Passing true forces the build, so the levels exist even when no level is being previewed. It
    // follows the compute because the levels are made from computed leaves.
    model.BuildLodGeometry(true);

    int nLeaves = 0;
    int nKept = 0;
    for (const CNode* pNode : pLeaves->GetNodes())
    {
        const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode);
        ASSERT_NE(pLeaf, nullptr);
        if (!pLeaf->HasValidPosition())
            continue;
        ++nLeaves;
        EXPECT_GT(pLeaf->GetLodSize(), 0.0f);
        ASSERT_EQ(pLeaf->GetLodLevelCount(), 3);
        const SLodSkinPair* pLast = pLeaf->GetLodLevel(2);
        ASSERT_NE(pLast, nullptr);
        // A culled leaf still has an entry for the last level, but without vertices. So the
        // pointer being set is not enough, and the vertex count decides.
        nKept += !pLast->IsEmpty() && pLast->m_main.m_uiNumVertices > 0 ? 1 : 0;
    }
    // At least two leaves are needed, or a count strictly between 0 and nLeaves could not exist.
    ASSERT_GT(nLeaves, 1);
    // The ranking culls some leaves at the last level and keeps the others built.
    EXPECT_GT(nKept, 0);
    EXPECT_LT(nKept, nLeaves);

    int nCardsBuilt = 0;
    for (const CNode* pNode : pCards->GetNodes())
    {
        const auto* pCard = dynamic_cast<const CCardNode*>(pNode);
        ASSERT_NE(pCard, nullptr);
        if (pCard->HasValidPosition() && pCard->GetLodLevelCount() == 3 && pCard->GetLodLevel(1) != nullptr)
            ++nCardsBuilt;
    }
    EXPECT_GT(nCardsBuilt, 0);
}

TEST_F(CTreeModelNodeServicesTest, BranchButtonsOnAGeneratorConvertWarnAndSelectTheWind)
{
    ASSERT_TRUE(RecomputeBoth());
    CTreeModel& model = m_document.GetModel();
    // Looks the button up by key, checks that it is an action and fires it. The lambda returns
    // void so that ASSERT works inside it, and ASSERT_NO_FATAL_FAILURE at the call stops the test
    // when one fails.
    const auto Press = [this](const char16_t* szKey) {
        ZelProperty* pButton = m_pBranches->FindProperty(szKey);
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(m_pBranches->IsActionProperty(pButton));
        m_pBranches->OnPropertyAction(pButton);
    };
    // Drops earlier messages, so the warning found next comes from this press.
    m_app.TakeText();
    ASSERT_NO_FATAL_FAILURE(Press(u"Hand Drawn:Fit to mesh"));
    EXPECT_NE(m_app.TakeText().find("'Fit to mesh' should be done on a node by node basis."), std::string::npos);

    ASSERT_NE(model.GetFan(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Press(u"Wind:Edit global wind"));
    EXPECT_TRUE(model.GetFan()->IsSelected());
    model.GetFan()->SetSelected(false);

    // The generator must start out procedural, otherwise the check after the press would pass
    // without a conversion.
    ASSERT_FALSE(m_pBranches->IsHandDrawn());
    ASSERT_NO_FATAL_FAILURE(Press(u"Hand Drawn:Convert to hand drawn"));
    EXPECT_TRUE(m_pBranches->IsHandDrawn());
    ASSERT_FALSE(m_pBranches->GetNodes().empty());
    for (const CNode* pNode : m_pBranches->GetNodes())
        EXPECT_NE(pNode->GetHandDrawnRecord(), nullptr);
}

TEST_F(CTreeModelNodeServicesTest, SelectedHandDrawnBranchListsLinkedControlPointsThatFollowItsPath)
{
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 2.0f));
    ASSERT_TRUE(RecomputeBoth());
    CTreeModel& model = m_document.GetModel();
    model.ToggleHandDrawn(m_pBranches);
    // The compute after the switch fills the transformed control points that are read from the
    // record below.
    ASSERT_TRUE(RecomputeBoth());
    auto* pBranch = dynamic_cast<CBranchNode*>(m_pBranches->GetNodes().front());
    ASSERT_NE(pBranch, nullptr);
    const SHandDrawnRecord* pRecord = pBranch->GetHandDrawnRecord();
    ASSERT_NE(pRecord, nullptr);
    const std::size_t n = pRecord->m_vTransformedControlPoints.size();
    // The link checks reach index 3, so at least two points with the two handles between them are
    // required.
    ASSERT_GE(n, 4u);

    // Editing a hand-drawn node (selecting it in node editing) lists its control points.
    pBranch->PrepareForEditing(-1);
    std::vector<CControlPoint*> apPoints;
    for (CControlPoint* pPoint : model.GetControlPoints())
        if (pPoint->GetNode() == pBranch)
            apPoints.push_back(pPoint);
    ASSERT_EQ(apPoints.size(), n);
    // The list repeats in threes: point, out-handle, in-handle. Four entries are therefore a
    // point, its out-handle, the next point's in-handle and that next point.
    const std::int32_t anKinds[3] = {CControlPoint::knControlPoint, CControlPoint::knOutHandle, CControlPoint::knInHandle};
    for (std::size_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(apPoints[i]->GetEntry(), std::int32_t(i));
        EXPECT_EQ(apPoints[i]->GetName(), QStringLiteral("cp.%1").arg(i));
        EXPECT_EQ(apPoints[i]->GetKind(), anKinds[i % 3]);
    }
    // An out-handle hangs on its point and leads to the next point; an in-handle the other way.
    EXPECT_EQ(apPoints[1]->GetFirstLink(), apPoints[0]);
    EXPECT_EQ(apPoints[1]->GetNext(), apPoints[3]);
    EXPECT_EQ(apPoints[2]->GetSecondLink(), apPoints[3]);
    EXPECT_EQ(apPoints[2]->GetPrevious(), apPoints[0]);
    EXPECT_EQ(apPoints[0]->GetOutHandle(), apPoints[1]);
    EXPECT_EQ(apPoints[3]->GetInHandle(), apPoints[2]);
    EXPECT_EQ(apPoints[0]->GetPrevious(), nullptr);
    EXPECT_EQ(apPoints[n - 1]->GetNext(), nullptr);
    // The drawn path starts at the first point and ends at the last.
    const std::vector<SSpinePoint>& aSpine = pBranch->GetLevelZero().m_vSpinePoints;
    ASSERT_GE(aSpine.size(), 2u);
    // Two percent of the branch's length before the trunk grows. The same value is used again
    // after the change.
    const float fTolerance = 0.02f * pBranch->GetLength();
    EXPECT_LT((apPoints.front()->GetPosition() - aSpine.front().m_vecPosition).Length(), fTolerance);
    EXPECT_LT((apPoints.back()->GetPosition() - aSpine.back().m_vecPosition).Length(), fTolerance);

    // A bigger trunk carries the branch elsewhere: the same objects follow the path.
    const SVector3 vecBefore = apPoints.back()->GetPosition();
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Spine:Length:Absolute", 2.0f * m_pTrunks->GetNodes().front()->GetLength()));
    ASSERT_TRUE(RecomputeBoth());
    // The branch node itself has to survive the recompute, because pBranch and the points in
    // apPoints are used again below.
    ASSERT_EQ(pBranch, m_pBranches->GetNodes().front());
    EXPECT_EQ(model.GetControlPoints().size(), n);
    // Proves that the end point really moved by more than the tolerance, so the next check cannot
    // be met by a point that stayed behind.
    EXPECT_GT((apPoints.back()->GetPosition() - vecBefore).Length(), fTolerance);
    EXPECT_LT((apPoints.back()->GetPosition() - pBranch->GetLevelZero().m_vSpinePoints.back().m_vecPosition).Length(),
              fTolerance);

    // Taken out of the model's list, the node deletes them; editing it again makes new ones.
    model.RemoveControlPoints(pBranch, true);
    EXPECT_TRUE(model.GetControlPoints().empty());
    pBranch->PrepareForEditing(-1);
    EXPECT_EQ(model.GetControlPoints().size(), n);
}

TEST_F(CTreeModelNodeServicesTest, LevelOfDetailSettingsRefreshTheLevelsWithoutInvalidatingNodes)
{
    CTreeModel& model = m_document.GetModel();
    std::array<ZelBezierSpline, 5> aCurves;
    for (ZelBezierSpline& curve : aCurves)
        curve.SetPreset(3);
    // Levels are switched on with more than one level, so there is something to become dirty.
    model.SetLodSettings(true, 3, aCurves, 1.0f, 7, 0.0f);
    struct SCase
    {
        const char16_t* m_szKey;
        float m_fValue;
        bool m_bInvalidatesNodes;
    };
    const SCase aCases[] = {
        {u"Dynamic LOD:Optimization", 0.5f, false},
        {u"Dynamic LOD:Length segments", 0.5f, false},
        {u"Spine:Length:Absolute", 7.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        // Each case starts from a clean state, with nodes computed and levels built. This also
        // clears what the case before it left dirty.
        ASSERT_TRUE(RecomputeBoth());
        model.BuildLodGeometry(true);
        ASSERT_FALSE(model.AreLodsDirty());
        const CNode* pTrunk = m_pTrunks->GetNodes().front();
        ASSERT_FALSE(pTrunk->TestState(CNode::NS_STRUCTURE_DIRTY));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, c.m_szKey, c.m_fValue));
        ZelProperty* pProperty = m_pTrunks->FindProperty(c.m_szKey);
        // Update picks up properties marked as changed. The mark is taken off afterwards so that
        // the next case reacts to its own property alone.
        pProperty->SetChanged(true);
        m_pTrunks->Update();
        pProperty->SetChanged(false);
        // The two level-of-detail properties must leave the node's structure valid, while the
        // spine length must invalidate it.
        EXPECT_EQ(pTrunk->TestState(CNode::NS_STRUCTURE_DIRTY), c.m_bInvalidatesNodes);
        // A structural change rebuilds the levels with its compute.
        if (!c.m_bInvalidatesNodes)
        {
            EXPECT_TRUE(model.AreLodsDirty());
        }
    }
}

TEST_F(CTreeModelNodeServicesTest, BatchedLeavesCulledByCollisionLeaveTheirRenderBuffers)
{
    // Many leaves are asked for so that some collide, and the test requires below that at least
    // one was culled.
    CGenerator* pLeaves = AddLeaves(QStringLiteral("BatchedLeaf"), 120.0f, 110);
    ASSERT_NE(pLeaves, nullptr);
    CTreeModel& model = m_document.GetModel();
    // The compute fills the render buffers, then the collision pass culls leaves in the meshes.
    model.SetCollisionQuality(1);
    model.SetClusterPlaneScale(0.0f);
    ASSERT_TRUE(RecomputeAll());
    const auto* pBatch = dynamic_cast<const CBatchedLeafNode*>(pLeaves->GetBatchNode());
    ASSERT_NE(pBatch, nullptr);
    // Vertices at the origin, in the batch's meshes or in what the drawing uploads.
    const auto CountCollapsed = [pBatch](bool bBuffers) {
        std::size_t nCollapsed = 0;
        for (const SLeafBucket& bucket : pBatch->GetBuckets())
            for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            {
                if (bBuffers)
                {
                    // A type batch may have no buffer, and it then adds nothing to the count.
                    if (typeBatch.m_main.m_pBuffer)
                        for (const SMeshVertex& vertex : typeBatch.m_main.m_pBuffer->GetVertices())
                            nCollapsed += vertex.m_vecPosition == SVector3() ? 1 : 0;
                    continue;
                }
                const SSkinMesh& mesh = typeBatch.m_main.m_mesh;
                for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
                    nCollapsed += mesh.m_pVertices[i].m_vecPosition == SVector3() ? 1 : 0;
            }
        return nCollapsed;
    };
    const std::size_t nCulled = CountCollapsed(false);
    ASSERT_GT(nCulled, 0u);
    // The buffers were filled before the cull and still show the leaves whole. A count of 0 also
    // shows that no uncollapsed vertex happens to lie at the origin, which would spoil the
    // comparison.
    EXPECT_EQ(CountCollapsed(true), 0u);
    // The drawing refills the buffers from the meshes before its next frame.
    EXPECT_TRUE(pLeaves->AreBatchBuffersDirty());
    pLeaves->RefreshBatchBuffers();
    // After the refill the buffers hold as many collapsed vertices as the meshes, and the dirty
    // mark is gone.
    EXPECT_EQ(CountCollapsed(true), nCulled);
    EXPECT_FALSE(pLeaves->AreBatchBuffersDirty());
}

namespace
{
// What the leaf meshes of a generator hold in games wind: for each leaf, its size, the gain
// its parent answers for each level where it sits, the parent's wind rows there and its
// vertices' wind rows.
struct SGamesWindLeaf
{
    float m_fSize = 0.0f;
    SVector3 m_vecLevelOne;
    SVector3 m_vecLevelTwo;
    std::array<float, 12> m_afParentRows = {};
    std::vector<std::array<float, 12>> m_aVertexRows;
    // Compares floats exactly, member by member. The test uses it to require identical results
    // from one thread and from eight.
    bool operator==(const SGamesWindLeaf&) const = default;
};

// Gathers everything needed to predict a leaf's vertex rows into plain values, so a result stays
// valid when the tree is computed again on another thread count.
std::vector<SGamesWindLeaf> GamesWindLeaves(CGenerator* pLeaves)
{
    std::vector<SGamesWindLeaf> aLeaves;
    for (CNode* pNode : pLeaves->GetNodes())
    {
        const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode);
        const CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
        if (pLeaf == nullptr || pParent == nullptr || !pLeaf->HasValidPosition())
            continue;
        SGamesWindLeaf leaf;
        leaf.m_fSize = pLeaf->GetLeafSize();
        const float fAlong = pLeaf->GetPositionAlong();
        leaf.m_vecLevelOne = pParent->GetGamesWindValue(1, fAlong);
        leaf.m_vecLevelTwo = pParent->GetGamesWindValue(2, fAlong);
        SVertexAttributes rows(6);
        int nCount = 0;
        // Asks the parent for its rows at the place where the leaf sits, using the leaf's own seed
        // id. The layout given to rows, 6, is the one the test sets on the app.
        pParent->GetVertexAttributesAt(rows, fAlong, -1, pLeaf->GetSeedId(), nCount, false);
        // std::copy does not check the target's size, so the twelve floats have to cover all of
        // m_afValues.
        std::copy(std::begin(rows.m_afValues), std::end(rows.m_afValues), leaf.m_afParentRows.begin());
        const SSkinMesh& skin = pLeaf->GetLod0().m_main;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            std::array<float, 12> afRows{};
            std::copy(std::begin(skin.m_pVertices[i].m_sAttributes.m_afValues),
                      std::end(skin.m_pVertices[i].m_sAttributes.m_afValues), afRows.begin());
            leaf.m_aVertexRows.push_back(afRows);
        }
        aLeaves.push_back(std::move(leaf));
    }
    return aLeaves;
}
} // namespace

// A leaf mesh in games wind sways as a piece of its parent: its vertices carry the parent's wind
// where it sits, and the weight of the parent's own level grows on along the leaf at the rate it
// grows along the parent there.
TEST_F(CTreeModelNodeServicesTest, GamesWindLeafMeshesGoOnGainingTheirParentsWeight)
{
    // Set before anything is computed, because the vertex rows are laid out for it.
    m_app.m_nVertexAttributeLayout = 6;
    for (CGenerator* pGenerator : {m_pTrunks, m_pBranches})
    {
        ZelProperty* pApply = pGenerator->FindProperty(u"Wind:Games:Apply");
        ASSERT_NE(pApply, nullptr);
        pApply->SetBool(true);
    }
    CGenerator* pTrunkLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 8.0f, 40);
    ASSERT_NE(pTrunkLeaves, nullptr);
    CGenerator* pBranchLeaves =
        AddTestGenerator(m_document.GetModel(), SGeneratorSetup(QStringLiteral("Leaf Mesh"), m_pBranches, 3, 60));
    ASSERT_NE(pBranchLeaves, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pBranchLeaves, u"Generation:Absolute:Number", 3.0f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pBranchLeaves, u"Season:Drop time", 1.0f));
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pBranchLeaves->FindProperty(u"Leaves:Type"));
    ASSERT_NE(pRows, nullptr);
    // The row is added when there is none, so that row 0 exists for the line after.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    pRows->GetChild(0, 0)->SetInt(2);

    struct SCase
    {
        const char* m_szName;
        CGenerator* m_pLeaves;
        // It also selects which gain is read: 3 takes the parent's level one gain, and 7 takes
        // level two.
        int m_nOwnWeight;       // the games row entry of the parent's own level
        int m_nInheritedWeight; // -1: none
    };
    const SCase aCases[] = {{"on the trunk, level 1", pTrunkLeaves, 3, -1},
                            {"on the branches, level 2 over level 1", pBranchLeaves, 7, 3}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        // The same recompute and collection run with one thread and with eight, and the rest of
        // the test goes on with the single-threaded result.
        const auto [one, eight] = BuildOnOneAndEightThreads([&] {
            EXPECT_TRUE(RecomputeAll());
            return GamesWindLeaves(test.m_pLeaves);
        });
        EXPECT_EQ(one, eight);
        ASSERT_FALSE(one.empty());
        // Each mesh vertex lies as far along every leaf: the gain it got, per unit of the leaf's
        // size and of its parent's gain, is the same on every leaf.
        std::vector<float> afAlong;
        bool bGained = false;
        for (const SGamesWindLeaf& leaf : one)
        {
            // The z component is the weight gain. It is divided by further down, so it has to be
            // above zero.
            const float fGain = test.m_nOwnWeight == 3 ? leaf.m_vecLevelOne.z : leaf.m_vecLevelTwo.z;
            ASSERT_GT(fGain, 0.0f) << "the parent's own level gains weight towards its tip";
            if (test.m_nInheritedWeight >= 0)
            {
                EXPECT_EQ(leaf.m_vecLevelOne, SVector3()) << "a level the parent inherits gains nothing along it";
            }
            ASSERT_FALSE(leaf.m_aVertexRows.empty());
            // The first leaf sets the number of vertices, and later leaves must match it because
            // they share one mesh.
            if (afAlong.empty())
                afAlong.resize(leaf.m_aVertexRows.size());
            ASSERT_EQ(afAlong.size(), leaf.m_aVertexRows.size());
            for (std::size_t i = 0; i < leaf.m_aVertexRows.size(); ++i)
            {
                const std::array<float, 12>& afVertex = leaf.m_aVertexRows[i];
                for (int e = 0; e < 12; ++e)
                {
                    if (e != test.m_nOwnWeight)
                    {
                        // Apart from the weight of the parent's own level, the vertex repeats the
                        // parent's rows. For leaves on branches this includes the inherited weight
                        // in entry 3.
                        EXPECT_FLOAT_EQ(afVertex[std::size_t(e)], leaf.m_afParentRows[std::size_t(e)]) << e;
                    }
                }
                const float fAdded = afVertex[std::size_t(test.m_nOwnWeight)] -
                                     leaf.m_afParentRows[std::size_t(test.m_nOwnWeight)];
                EXPECT_GE(fAdded, -1e-6f);
                bGained = bGained || fAdded > 1e-6f;
                // Dividing by gain and size leaves how far along the leaf the vertex lies. A leaf
                // of size 2 with gain 0.5 that adds 0.3 gives 0.3, and so does one of size 1 with
                // the same gain that adds 0.15.
                const float fPerUnit = fAdded / (fGain * leaf.m_fSize);
                // The loop variable is a reference into the vector, so its address tells whether
                // this is the first leaf. That leaf provides the values the others are compared
                // with.
                if (&leaf == &one.front())
                    afAlong[i] = fPerUnit;
                else
                    EXPECT_NEAR(fPerUnit, afAlong[i], 1e-3f * std::max(1.0f, afAlong[i]));
            }
        }
        // Without this, vertices that gained nothing at all would agree with each other and pass.
        EXPECT_TRUE(bGained);
    }
}

// Outside games wind a leaf mesh carries its parent's wind rows unchanged.
TEST_F(CTreeModelNodeServicesTest, LeafMeshesGainNoWeightOutsideGamesWind)
{
    // The layout has to match the one given to rows below, or the entries would not line up.
    m_app.m_nVertexAttributeLayout = 7;
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 6.0f, 40);
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_TRUE(RecomputeAll());
    std::size_t nLeaves = 0;
    for (CNode* pNode : pLeaves->GetNodes())
    {
        const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode);
        if (pLeaf == nullptr || !pLeaf->HasValidPosition())
            continue;
        ++nLeaves;
        SVertexAttributes rows(7);
        int nCount = 0;
        pLeaf->GetParentNode()->GetVertexAttributesAt(rows, pLeaf->GetPositionAlong(), -1,
                                                      pLeaf->GetSeedId(), nCount, false);
        const SSkinMesh& skin = pLeaf->GetLod0().m_main;
        // An empty skin would skip the comparison entirely.
        ASSERT_GT(skin.m_uiNumVertices, 0u);
        // All twelve entries are compared, weights included, so a gain of the kind seen in the
        // games layout would fail here.
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
            for (int e = 0; e < 12; ++e)
                EXPECT_FLOAT_EQ(skin.m_pVertices[i].m_sAttributes.m_afValues[e], rows.m_afValues[e]);
    }
    EXPECT_GT(nLeaves, 0u);
}
