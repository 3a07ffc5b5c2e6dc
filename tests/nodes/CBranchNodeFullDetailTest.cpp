#include "nodes/CBranchNode.h"

#include "framework/SBox.h"
#include "nodes/SSubdivisionSkin.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

TEST(CBranchNodeFullDetail, LevelZeroSamplesTheSpineWithLengthsFractionsAndRadii)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SSpinePoint> m_aSpine;
        bool m_bBuilt;
        float m_fLastFraction;
    };
    const SCase aCases[] = {
        {"a straight spine", StraightSpine(5, 8.0f, 2.0f, 2.0f), true, 1.0f},
        {"every sample on one spot", StraightSpine(4, 0.0f, 1.0f, 1.0f), true, 1.0f},
        {"a single point", StraightSpine(1, 0.0f, 1.0f, 1.0f), false, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, c.m_aSpine, 7, 2.0f);
        node.GetLevelZero().m_vSpinePoints.clear();
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
        node.ComputeFullGeometry();
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.m_bBuilt);
        EXPECT_EQ(node.TestState(CNode::NS_HAS_SKIN), c.m_bBuilt);
        if (!c.m_bBuilt)
        {
            EXPECT_TRUE(record.m_vSpinePoints.empty());
            EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 0u);
            continue;
        }
        ASSERT_EQ(record.m_vSpinePoints.size(), c.m_aSpine.size());
        EXPECT_FLOAT_EQ(record.m_vSpinePoints.back().m_fPositionFraction, c.m_fLastFraction);
        for (const SSpinePoint& point : record.m_vSpinePoints)
        {
            EXPECT_FLOAT_EQ(point.m_fRadius, 2.0f);
            EXPECT_TRUE(std::isfinite(point.m_fPositionFraction));
        }
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 8u * std::uint32_t(c.m_aSpine.size()));
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        SBox box;
        node.GetBoundingBox(box);
        EXPECT_TRUE(box.IsValid());
    }
}

TEST(CBranchNodeFullDetail, VisibilityBelowHalfLeavesLevelZeroEmpty)
{
    for (const auto& [fVisibility, bEmpty] : {std::pair{0.49f, true}, std::pair{0.5f, false}})
    {
        SCOPED_TRACE(fVisibility);
        CBranchNode node;
        PrepareSkinnedBranch(node, StraightSpine(3, 4.0f, 1.0f, 1.0f), 7, 1.0f);
        node.SetState(CNode::NS_VALID_POSITION, true);
        SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, fVisibility);
        node.ComputeFullGeometry();
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_EQ(record.HasNoSkin(), bEmpty);
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices == 0, bEmpty);
        EXPECT_EQ(record.m_vSpinePoints.size(), 3u);
    }
}

TEST(CBranchNodeFullDetail, SkinOwnerAndInheritedMaterial)
{
    CBranchNode node;
    EXPECT_EQ(node.GetSkinOwner(), &node);
    // A spine-only branch lends the skin of a parent it does not have.
    SetIntSetting(node, CBranchNode::R_SKIN_TYPE, 3);
    EXPECT_EQ(node.GetSkinOwner(), nullptr);

    std::int32_t nArea = 5;
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_MATERIALS_BRANCH, nArea), 0);
    EXPECT_EQ(nArea, -10);
    nArea = 5;
    EXPECT_EQ(node.GetInheritedMaterial(CBranchNode::R_SKIN_ROLL, nArea), 0);
    EXPECT_EQ(nArea, 5);
}

TEST(CBranchNodeFullDetail, SmoothedSpineOfTwoPointsHasFiveSamplesPerSpanWithoutRepeats)
{
    CBranchNode node;
    node.GetLevelZero().m_vSpinePoints = StraightSpine(2, 6.0f, 1.0f, 0.5f);
    node.EnsureSubdivisionSkin();
    node.BuildSmoothedSpine();
    const std::vector<SSpinePoint>& aSmoothed = node.GetSubdivisionSkin()->m_vSmoothedSpine;
    // Span -1 repeats the first point throughout; spans 0 and 1 add 4 and 5; the end closes it.
    ASSERT_EQ(aSmoothed.size(), 11u);
    ExpectVectorNear(aSmoothed.front().m_vecPosition, SVector3(0, 0, 0), 1e-6f);
    ExpectVectorNear(aSmoothed.back().m_vecPosition, SVector3(0, 0, 6), 1e-6f);
    EXPECT_FLOAT_EQ(aSmoothed.back().m_fPositionFraction, 1.0f);
    for (std::size_t i = 1; i < aSmoothed.size(); ++i)
    {
        EXPECT_NE(aSmoothed[i].m_vecPosition, aSmoothed[i - 1].m_vecPosition);
        EXPECT_GT(aSmoothed[i].m_fLength, aSmoothed[i - 1].m_fLength);
    }

    // All samples on one spot: one sample, at fraction 0.
    node.GetLevelZero().m_vSpinePoints = StraightSpine(3, 0.0f, 1.0f, 1.0f);
    node.BuildSmoothedSpine();
    ASSERT_EQ(aSmoothed.size(), 1u);
    EXPECT_EQ(aSmoothed.front().m_fPositionFraction, 0.0f);
}
