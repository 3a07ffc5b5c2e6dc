/*
 * Checks how freehand bends and twists reshape a finished spine. SBentBranch makes a straight
 * spine and keeps a copy of it, AddBend queues a bend in the node's freehand data, and
 * ApplyFreehandBends rewrites the spine in place, so results can be compared with the copy. A bend
 * acts only while the current bend index reaches it.
 */
#include "nodes/branch/CBranchNode.h"

#include "nodes/SNodeFreehandData.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/SpineTestBranch.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

using SpineTests::CSpineBranch;

namespace
{
// A straight branch of 11 points, 10 long up world Z, with freehand data ready for bends.
struct SBentBranch
{
    SBentBranch()
    {
        // Eleven points over length 10 give unit segments, so point i lies at fraction i / 10 and
        // a grab at 0.5 means point 5.
        node.SetStraight(10.0f, 11);
        node.ApplyForcesAndObstruction();
        node.CreateFreehandData();
        aStraight = node.GetSpine();
    }
    SFreehandBend& AddBend(float fPivot, float fGrab, const SVector3& vecDrag)
    {
        SNodeFreehandData& data = *node.GetFreehandData();
        SFreehandBend bend;
        bend.m_fPivot = fPivot;
        bend.m_fGrab = fGrab;
        bend.m_vecGrabAtBend = SVector3(0, 0, 5);
        bend.m_vecBendPos = SVector3(0, 0, 5) + vecDrag;
        data.m_aBends.push_back(bend);
        // The index counts the bends in force, so it is one past the last one's position. Setting
        // it back to 0 undoes a single bend.
        data.m_nCurrentBendIndex = int(data.m_aBends.size());
        // The reference lasts only until the next AddBend, since growing the vector may move its
        // elements.
        return data.m_aBends.back();
    }
    SVector3 P(int i) const { return node.GetSpine()[std::size_t(i)].m_vecPosition; }

    CCaptureConsoleApp app;
    CSpineBranch node;
    std::vector<SSpinePoint> aStraight;
};
} // namespace

TEST(CBranchNodeFreehand, BendsThatAreNotInForceOrNameNoStretchChangeNothing)
{
    struct SCase
    {
        const char* m_pName;
        float m_fPivot;
        int m_nInForce;
    };
    // A pivot on the tip has no segment after it to bend, and a negative pivot means that none was
    // set.
    const SCase aCases[] = {{"undone", 0.0f, 0}, {"pivot on the tip", 1.0f, 1}, {"pivot unset", -1.0f, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SBentBranch b;
        b.AddBend(c.m_fPivot, 1.0f, SVector3(2, 0, 0));
        b.node.GetFreehandData()->m_nCurrentBendIndex = c.m_nInForce;
        b.node.ApplyFreehandBends();
        for (int i = 0; i < 11; ++i)
            ExpectVectorNear(b.P(i), b.aStraight[std::size_t(i)].m_vecPosition, 0.0f);
    }
}

TEST(CBranchNodeFreehand, BendKeepsSegmentLengthsAndCarriesTheTail)
{
    SBentBranch b;
    b.AddBend(0.0f, 0.5f, SVector3(2, 0, 0));
    b.node.ApplyFreehandBends();
    ExpectVectorNear(b.P(0), SVector3(0, 0, 0), 0.0f);
    for (int i = 1; i < 11; ++i)
        EXPECT_NEAR((b.P(i) - b.P(i - 1)).Length(), 1.0f, 1e-5f) << i;
    // The bent stretch leans toward the drag; the tail after the grabbed point goes on straight.
    EXPECT_GT(b.P(5).x, 0.5f);
    // Direction of the first segment past the grabbed point 5; the remaining segments must match
    // it, so the tail turns as one rigid piece.
    const SVector3 vecTail = (b.P(6) - b.P(5)).Normalized();
    for (int i = 7; i < 11; ++i)
        ExpectVectorNear((b.P(i) - b.P(i - 1)).Normalized(), vecTail, 1e-5f);
    // Frames follow the new segments.
    for (int i = 1; i < 10; ++i)
        ExpectVectorNear(b.node.GetSpine()[std::size_t(i)].m_mFrame.GetRow(2), (b.P(i) - b.P(i - 1)).Normalized(),
                         1e-5f);
    // The spine as walked is kept for fork points placed before the bends.
    ASSERT_EQ(b.node.GetFreehandData()->m_aUnbentSpine.size(), 11u);
    ExpectVectorNear(b.node.GetFreehandData()->m_aUnbentSpine.back().m_vecPosition, SVector3(0, 0, 10), 0.0f);
    EXPECT_FLOAT_EQ(b.node.GetFreehandData()->m_aUnbentSpine[5].m_fPositionFraction, 0.5f);
}

TEST(CBranchNodeFreehand, GrabOnThePivotMovesOnlyTheNextSegment)
{
    SBentBranch b;
    // Point 6 goes from (0, 0, 6) to (1, 0, 6), which is sqrt(2) from point 5. Scaling that offset
    // (1, 0, 1) back to length 1 gives about (0.707, 0, 5.707).
    b.AddBend(0.5f, 0.5f, SVector3(1, 0, 0));
    b.node.ApplyFreehandBends();
    for (int i = 0; i <= 5; ++i)
        ExpectVectorNear(b.P(i), b.aStraight[std::size_t(i)].m_vecPosition, 1e-6f);
    // Point 6 takes the whole drag, then is pulled back to its segment length.
    ExpectVectorNear(b.P(6), SVector3(std::sqrt(0.5f), 0, 5.0f + std::sqrt(0.5f)), 1e-5f);
}

TEST(CBranchNodeFreehand, ShiftBendIsResampledToTheLength)
{
    SBentBranch b;
    // The flag is set through the returned reference and must be in place before the bends are
    // applied.
    b.AddBend(0.0f, 1.0f, SVector3(3, 0, 0)).m_bShift = true;
    b.node.ApplyFreehandBends();
    ASSERT_EQ(b.node.GetSpine().size(), 11u);
    float fTotal = 0.0f;
    for (int i = 1; i < 11; ++i)
    {
        EXPECT_NEAR((b.P(i) - b.P(i - 1)).Length(), 1.0f, 1e-3f) << i;
        fTotal += (b.P(i) - b.P(i - 1)).Length();
    }
    EXPECT_NEAR(fTotal, 10.0f, 1e-3f);
    EXPECT_NEAR(b.node.GetLength(), 10.0f, 1e-4f);
    EXPECT_GT(b.P(10).x, 0.5f);
}

TEST(CBranchNodeFreehand, TwistTurnsFramesFromTheGrabbedPointByTheFullAngle)
{
    SBentBranch b;
    SFreehandBend& twist = b.AddBend(0.0f, 0.5f, SVector3());
    twist.m_bTwist = true;
    twist.m_fTwist = 90.0f;
    b.node.ApplyFreehandBends();
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(i);
        SMatrix3x3 matExpected = b.aStraight[std::size_t(i)].m_mFrame;
        // The twist ramps up from the pivot to the grab and then holds: point 2 turns by 2 / 5 of
        // 90 = 36 degrees, points 5 to 10 by the full 90.
        matExpected.RotateZ(std::min(1.0f, float(i) / 5.0f) * 90.0f);
        ExpectMatrixNear(b.node.GetSpine()[std::size_t(i)].m_mFrame, matExpected, 1e-5f);
        ExpectVectorNear(b.P(i), b.aStraight[std::size_t(i)].m_vecPosition, 0.0f);
    }
}

TEST(CBranchNodeFreehand, SamplingFewerThanTwoPointsInvalidatesTheNode)
{
    SBentBranch b;
    // Starts with three points so that the emptiness check proves the output was cleared.
    std::vector<SSpinePoint> aOut(3);
    EXPECT_FALSE(b.node.SampleLevelSpine(aOut, std::vector<SSpinePoint>(1), 0.0f));
    EXPECT_TRUE(aOut.empty());
    EXPECT_FALSE(b.node.TestState(CNode::NS_VALID_POSITION));
}
