#include "nodes/branch/CBranchNode.h"

#include "nodes/SHandDrawnRecord.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class CFitBranch : public CBranchNode
{
public:
    using CNode::m_pHandDrawn;
};

// A tube of radius 1 up Z from 0 to 4 (rings of 17 vertices) with a thin branch inside it.
struct SFitScene
{
    SFitScene()
    {
        PrepareSkinnedBranch(tube, StraightSpine(5, 4.0f, 1.0f, 1.0f), 16, 1.0f);
        tube.SetState(CNode::NS_VALID_POSITION, true);
        tube.BuildSkinGeometry(tube.GetLevelZero(), 0.0f, 0);
        tube.AddChild(&branch, true);
        std::vector<SSpinePoint> aSpine = StraightSpine(4, 3.0f, 0.2f, 0.2f);
        for (SSpinePoint& point : aSpine)
            point.m_vecPosition.x = 0.3f;
        branch.GetLevelZero().m_vSpinePoints = aSpine;
        branch.SetRadius(0.2f);
    }

    CBranchNode tube;
    CFitBranch branch;
};
} // namespace

TEST(CBranchNodeFitToMesh, PointMovesToTheMiddleOfTheMeshAroundIt)
{
    struct SCase
    {
        const char* m_szName;
        SVector3 m_vecPoint;
        float m_fRadius;
        bool m_bFitted;
        SVector3 m_vecExpected;
    };
    const SCase aCases[] = {
        {"off centre inside", {0.3f, 0.2f, 2.5f}, 1.0f, true, {0.0f, 0.0f, 2.5f}},
        // The far wall lies beyond 7 x 0.1: one side of the turn finds nothing.
        {"mesh out of reach", {0.3f, 0.2f, 2.5f}, 0.1f, false, {0.3f, 0.2f, 2.5f}},
        {"outside the mesh", {5.0f, 0.0f, 2.5f}, 1.0f, false, {5.0f, 0.0f, 2.5f}},
        // A negative radius means the branch's own (0.2: reach 1.4, enough here).
        {"the branch's radius", {0.3f, 0.2f, 2.5f}, -1.0f, true, {0.0f, 0.0f, 2.5f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SFitScene scene;
        SVector3 vecPoint = c.m_vecPoint;
        EXPECT_EQ(scene.branch.FitPointToMesh(vecPoint, SMatrix3x3(), c.m_fRadius), c.m_bFitted);
        ExpectVectorNear(vecPoint, c.m_vecExpected, 0.03f);
    }

    CBranchNode orphan;
    SVector3 vecPoint(0.3f, 0.2f, 2.0f);
    EXPECT_FALSE(orphan.FitPointToMesh(vecPoint, SMatrix3x3(), 1.0f));
}

TEST(CBranchNodeFitToMesh, ControlPointsAlongTheSpineAreCentredButNotTheFirstOrOnesPastTheEnd)
{
    SFitScene scene;
    scene.branch.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    SHandDrawnRecord& record = *scene.branch.m_pHandDrawn;
    // Control points at heights 0, 1.5, 2.5 and 3.5, each with its handles a quarter unit off.
    const float afHeights[4] = {0.0f, 1.5f, 2.5f, 3.5f};
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            record.m_vTransformedControlPoints.push_back(SVector3(0.3f, 0, afHeights[i] - 0.25f));
        record.m_vTransformedControlPoints.push_back(SVector3(0.3f, 0, afHeights[i]));
        if (i < 3)
            record.m_vTransformedControlPoints.push_back(SVector3(0.3f, 0, afHeights[i] + 0.25f));
    }
    scene.branch.FitToMesh();
    const std::vector<SVector3>& aPolygon = record.m_vTransformedControlPoints;
    ASSERT_EQ(aPolygon.size(), 10u);
    // The first point stays; the next two move to the tube's axis with their handles; the last
    // lies beyond the spine's end (3) and stays.
    const float afX[10] = {0.3f, 0.3f, 0, 0, 0, 0, 0, 0, 0.3f, 0.3f};
    for (std::size_t n = 0; n < aPolygon.size(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_NEAR(aPolygon[n].x, afX[n], 0.03f);
        EXPECT_NEAR(aPolygon[n].y, 0.0f, 0.03f);
    }
    EXPECT_NEAR(aPolygon[3].z, 1.5f, 0.03f);

    // Without a hand-drawn record nothing happens.
    SFitScene plain;
    plain.branch.FitToMesh();
    EXPECT_EQ(plain.branch.GetHandDrawnRecord(), nullptr);
}
