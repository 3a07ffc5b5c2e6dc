#include "model/CTreeModel.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "model/generators/CGenerator.h"
#include "model/STimelineData.h"
#include "nodes/branch/CBranchNode.h"
#include "nodes/card/CCardNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "tests/model/BranchModelSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A real tree whose nodes ask each other for season offsets, distances, colours and welds.
class CTreeModelNodeServicesTest : public CTrunkAndBranchesTest
{
protected:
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
        EXPECT_TRUE(RecomputeAll());
        std::vector<float> afValues;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (const auto* pLeaf = dynamic_cast<const CLeafMeshNode*>(pNode))
                afValues.push_back(pLeaf->GetStoredSeasonPhase());
            else
                afValues.push_back(pNode->GetSeasonProgress());
        }
        return afValues;
    }
};
} // namespace

TEST_F(CTreeModelNodeServicesTest, DescendantOffsetReachesLeavesAndBranchesButNotTheTrunkItself)
{
    CGenerator* pLeaves = AddLeaves(QStringLiteral("Leaf Mesh"), 6.0f, 40);
    ASSERT_NE(pLeaves, nullptr);
    for (CGenerator* pGenerator : {m_pTrunks, m_pBranches, pLeaves})
    {
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pGenerator, u"Season:Start offset", 0.0f));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(pGenerator, u"Season:Time scale", 1.0f));
    }
    SetSeason(0.25f);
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
        const std::vector<float>& m_afBefore;
        float m_fShift;
    };
    const SCase aCases[] = {
        {"the trunk keeps its own season", m_pTrunks, afTrunk, 0.0f},
        {"branches on the trunk inherit the offset", m_pBranches, afBranches, 0.5f},
        {"leaves on the trunk inherit the offset", pLeaves, afLeaves, 0.5f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<float> afAfter = SeasonValues(c.m_pGenerator);
        ASSERT_EQ(afAfter.size(), c.m_afBefore.size());
        for (std::size_t i = 0; i < afAfter.size(); ++i)
            EXPECT_NEAR(afAfter[i], c.m_afBefore[i] + c.m_fShift, 1e-5f);
    }
}

TEST_F(CTreeModelNodeServicesTest, ChildrenMeasureTheirDistanceFromTheTreeBaseNotTheirSeason)
{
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
        EXPECT_NEAR(pBranch->GetAccumulatedOffset(), 0.5f, 1e-6f);
        // A branch starts as far from the base as it sits along the trunk.
        EXPECT_NEAR(pBranch->GetDistanceOffset(), pBranch->GetPositionAlong() * fTrunkLength, 0.05f * fTrunkLength);
    }
}

TEST_F(CTreeModelNodeServicesTest, UnweldedCardsTakeTheTrunksColourWhereTheyStart)
{
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Vertex Color:Red:Value", 0.6f));
    ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Vertex Color:Blue:Value", 0.2f));
    CGenerator* pCards = AddLeaves(QStringLiteral("Card"), 4.0f, 50);
    ASSERT_NE(pCards, nullptr);
    ASSERT_TRUE(RecomputeAll());
    int nPlaced = 0;
    for (const CNode* pNode : pCards->GetNodes())
    {
        const auto* pCard = dynamic_cast<const CCardNode*>(pNode);
        ASSERT_NE(pCard, nullptr);
        if (!pCard->HasValidPosition())
            continue;
        ++nPlaced;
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
        if (!pLeaf->HasValidPosition() || (pLeaf->GetLeafFlags() & CLeafMeshNode::LF_WELD) == 0)
            continue;
        ++nWelded;
        // The leaf moved from its start on the spine along its own length axis onto the skin.
        const SVector3 vecMove = pLeaf->GetLeafPosition() - pLeaf->GetStartPosition();
        ASSERT_GT(vecMove.Length(), 0.0f);
        const SVector3 vecAxis = pLeaf->GetLeafFrame().GetRow(1);
        EXPECT_NEAR(std::fabs(vecMove.Normalized().Dot(vecAxis.Normalized())), 1.0f, 1e-3f);
        EXPECT_LT(vecMove.Length(), 2.0f * pTrunk->GetRadius());
    }
    EXPECT_GT(nWelded, 0);
}
