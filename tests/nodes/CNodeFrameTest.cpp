/*
 * Checks the arithmetic that places and turns a node's frame: the common offset and anchor edits,
 * the two free functions that rotate a frame, and the bending of a frame by forces. Frames hold
 * their axes as rows, with row 1 as the side axis and row 2 as the growth axis in the force tests.
 * Expected values are worked out by hand for quarter turns, so a wrong sign or a swapped axis
 * shows at once. Exact comparison is used where a frame must be left untouched, and a small
 * tolerance where it is really turned.
 */
#include "nodes/CNode.h"

#include "framework/SMatrix3x3.h"
#include "nodes/ForceEvaluation.h"
#include "tests/nodes/ProbeNode.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using NodeBaseTests::CProbeForce;
using NodeBaseTests::CProbeNode;
using NodeBaseTests::SProbeForceEvaluator;

namespace
{
constexpr float kfFrameTolerance = 1e-6f;
// Sine and cosine of 45 degrees, about 0.7071, for the eighth turns below.
const float kfHalfRoot2 = std::sqrt(0.5f);

SMatrix3x3 Rows(const SVector3& r0, const SVector3& r1, const SVector3& r2)
{
    SMatrix3x3 m;
    m.SetRow(0, r0);
    m.SetRow(1, r1);
    m.SetRow(2, r2);
    return m;
}

// The triple product of the rows: +1 for a right-handed orthonormal frame and -1 for a mirrored
// one, which is how the opposite-vector test tells a half turn from a negation.
float Determinant(const SMatrix3x3& m)
{
    return m.GetRow(0).Dot(m.GetRow(1).Cross(m.GetRow(2)));
}

// The frame turned a quarter about +Y: z goes to x.
const SMatrix3x3 kmatQuarterAboutY = Rows({0, 0, -1}, {0, 1, 0}, {1, 0, 0});

// A node with one force of the probe's own vector acting with strength 1.
struct SForcedNode
{
    explicit SForcedNode(const SVector3& vecForce, std::int32_t nType = 1)
        : force(nType)
    {
        force.m_vecForce = vecForce;
        node.AddForceParameter(&force, true);
        node.GetForceParameters()[0].m_fBase = 1.0f;
        node.SetStartPosition(SVector3(0.5f, 0.25f, 2.0f));
    }
    // Members are built in this order and destroyed in reverse, so the node, which stores a
    // pointer to the force, goes before the force does.
    SProbeForceEvaluator evaluator;
    CProbeForce force;
    CProbeNode node;
};
} // namespace

// ---- Common offset and anchor edits ----

TEST(CNode, ApplyCommonTransformMovesAlongTheFrameAndTurnsByTheAnchor)
{
    // The offsets run along the frame's rows and not the world axes: 1 x (0, 1, 0) + 2 x (-1, 0,
    // 0) + 3 x (0, 0, 1) = (-2, 1, 3), which takes (10, 0, 0) to (8, 1, 3).
    CProbeNode node;
    node.SetCommonEdit(CNode::CE_X, 1.0f);
    node.SetCommonEdit(CNode::CE_Y, 2.0f);
    node.SetCommonEdit(CNode::CE_Z, 3.0f);
    const SMatrix3x3 matQuarterAboutZ = Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    SVector3 vecPosition(10.0f, 0.0f, 0.0f);
    SMatrix3x3 matFrame = matQuarterAboutZ;
    node.ApplyCommonTransform(vecPosition, matFrame);
    ExpectVectorNear(vecPosition, SVector3(8.0f, 1.0f, 3.0f), kfFrameTolerance);
    EXPECT_EQ(matFrame, matQuarterAboutZ);

    // Anchor offsets without an angle move the position and leave the frame.
    node.SetCommonEdit(CNode::CE_ANCHOR_X, 0.5f);
    // Starting from the origin leaves just the sum of the offsets. The earlier edits still count,
    // and the anchor adds 0.5 x (0, 1, 0), giving (-2, 1.5, 3).
    vecPosition = SVector3();
    matFrame = matQuarterAboutZ;
    node.ApplyCommonTransform(vecPosition, matFrame);
    ExpectVectorNear(vecPosition, SVector3(-2.0f, 1.5f, 3.0f), kfFrameTolerance);
    EXPECT_EQ(matFrame, matQuarterAboutZ);

    // The angle turns the frame's own axes about the normalised axis; the position stays.
    node.SetCommonEdit(CNode::CE_ANCHOR_AXIS_Z, 2.0f);
    // The angle is in degrees. With the axis along z the x row (0, 1, 0) goes to (-1, 0, 0) and
    // the y row (-1, 0, 0) to (0, -1, 0).
    node.SetCommonEdit(CNode::CE_ANCHOR_ANGLE, 90.0f);
    vecPosition = SVector3();
    matFrame = matQuarterAboutZ;
    node.ApplyCommonTransform(vecPosition, matFrame);
    ExpectVectorNear(vecPosition, SVector3(-2.0f, 1.5f, 3.0f), kfFrameTolerance);
    ExpectMatrixNear(matFrame, Rows({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}), kfFrameTolerance);
}

// The axis edits are all zero here and cannot be normalised, so the angle has to be ignored. The
// exact comparison would catch a NaN as well as a small turn.
TEST(CNode, ApplyCommonTransformLeavesTheFrameForAnAngleWithoutAxis)
{
    CProbeNode node;
    node.SetCommonEdit(CNode::CE_ANCHOR_ANGLE, 90.0f);
    SVector3 vecPosition(1.0f, 2.0f, 3.0f);
    SMatrix3x3 matFrame;
    node.ApplyCommonTransform(vecPosition, matFrame);
    EXPECT_EQ(vecPosition, SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(matFrame, SMatrix3x3());
}

// ---- Turning frames ----

TEST(RotateFrameBetweenVectors, TurnsEveryRowSoThatBGoesOntoA)
{
    SMatrix3x3 matFrame;
    // The first vector is the target and the second the one that moves, so x goes onto y and y
    // onto -x. Their lengths, 2 and 3, must not matter.
    RotateFrameBetweenVectors(SVector3(0, 2, 0), SVector3(3, 0, 0), matFrame);
    ExpectMatrixNear(matFrame, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), kfFrameTolerance);

    // z onto x: a quarter about +Y, applied to the rows of a turned frame as well.
    matFrame = Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    RotateFrameBetweenVectors(SVector3(1, 0, 0), SVector3(0, 0, 1), matFrame);
    ExpectMatrixNear(matFrame, Rows({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), kfFrameTolerance);
}

// The last case is 1e-5 radians, about 0.00057 degrees, and is treated as no turn. The frame has
// to come back bit for bit, so a rotation by a tiny angle would fail too.
TEST(RotateFrameBetweenVectors, LeavesTheFrameForNoTurn)
{
    struct SCase
    {
        const char* pszName;
        SVector3 vecA;
        SVector3 vecB;
    };
    const SCase aCases[] = {
        {"same direction", {0, 0, 2}, {0, 0, 5}},
        {"zero a", {0, 0, 0}, {1, 0, 0}},
        {"zero b", {1, 0, 0}, {0, 0, 0}},
        {"below a thousandth of a degree", {1.0f, 1e-5f, 0.0f}, {1, 0, 0}},
    };
    const SMatrix3x3 matStart = Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SMatrix3x3 matFrame = matStart;
        RotateFrameBetweenVectors(c.vecA, c.vecB, matFrame);
        EXPECT_EQ(matFrame, matStart);
    }
}

// The cross product of opposite vectors is zero and gives no axis, so the function has to find one
// perpendicular to them itself. Which one it picks is left open in the loop; the checks there hold
// for a half turn about any such axis.
TEST(RotateFrameBetweenVectors, TurnsOppositeVectorsInsteadOfMirroring)
{
    struct SCase
    {
        const char* pszName;
        SVector3 vecA;
        SVector3 vecB;
        SMatrix3x3 matStart;
    };
    const SCase aCases[] = {
        {"z onto -z", {0, 0, 1}, {0, 0, -1}, SMatrix3x3()},
        {"x onto -x", {-2, 0, 0}, {3, 0, 0}, SMatrix3x3()},
        {"slanted", {1, 2, -2}, {-1, -2, 2}, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1})},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SMatrix3x3 matFrame = c.matStart;
        RotateFrameBetweenVectors(c.vecA, c.vecB, matFrame);
        // A rotation keeps the handedness: negating the three rows would flip it.
        EXPECT_NEAR(Determinant(matFrame), Determinant(c.matStart), kfFrameTolerance);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(matFrame.GetRow(i).Length(), 1.0f, kfFrameTolerance);
        // Every row turned by the same rotation R, and R takes b onto a.
        SMatrix3x3 matInverse = c.matStart;
        ASSERT_TRUE(matInverse.Invert());
        SMatrix3x3 matRotation;
        // Row i of the inverse is the unit axis i expressed in the start frame. Sending it through
        // the turned frame gives the place R takes that axis to, which is row i of R.
        for (int i = 0; i < 3; ++i)
            matRotation.SetRow(i, matFrame.Transform(matInverse.GetRow(i)));
        ExpectVectorNear(matRotation.Transform(c.vecB.Normalized()), c.vecA.Normalized(), kfFrameTolerance);
    }

    // The exact numbers for the identity: a half turn about -y keeps y and reverses x and z.
    SMatrix3x3 matFrame;
    RotateFrameBetweenVectors(SVector3(0, 0, 1), SVector3(0, 0, -1), matFrame);
    ExpectMatrixNear(matFrame, Rows({-1, 0, 0}, {0, 1, 0}, {0, 0, -1}), kfFrameTolerance);
}

// Unlike RotateFrameBetweenVectors this one may turn about c alone, so the z row stays where it is
// even though a leans toward z. The part of a along c is dropped first: (1, 0, 1) becomes (1, 0,
// 0).
TEST(RotateFrameTowards, TurnsAboutCTheWayThatBringsBToA)
{
    // a projected on the plane normal to z is x; b = y turns a quarter back onto x.
    SMatrix3x3 matFrame;
    RotateFrameTowards(SVector3(1, 0, 1), SVector3(0, 1, 0), SVector3(0, 0, 1), matFrame);
    ExpectMatrixNear(matFrame, Rows({0, -1, 0}, {1, 0, 0}, {0, 0, 1}), kfFrameTolerance);

    // The other side: b = -y turns forward onto x.
    matFrame = SMatrix3x3();
    RotateFrameTowards(SVector3(1, 0, 1), SVector3(0, -1, 0), SVector3(0, 0, 1), matFrame);
    ExpectMatrixNear(matFrame, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}), kfFrameTolerance);

    // Nothing to do: a along c, b already on the projection, or no c at all.
    const struct
    {
        SVector3 vecA, vecB, vecC;
    } aNoTurn[] = {
        {{0, 0, 1}, {0, 1, 0}, {0, 0, 1}},
        {{1, 0, 1}, {2, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : aNoTurn)
    {
        matFrame = SMatrix3x3();
        RotateFrameTowards(c.vecA, c.vecB, c.vecC, matFrame);
        EXPECT_EQ(matFrame, SMatrix3x3());
    }
}

// ---- Forces ----

TEST(CNode, ApplyForcesToFrameTurnsTheGrowthAxisOntoTheForce)
{
    SForcedNode forced(SVector3(2.0f, 0.0f, 0.0f));
    SMatrix3x3 matFrame;
    // The same matrix is passed as both frames. With the flag false it must be turned once; a
    // second quarter turn would leave z at -x.
    EXPECT_TRUE(forced.node.ApplyForcesToFrame(false, 1.0f, nullptr, matFrame, matFrame));
    ExpectMatrixNear(matFrame, kmatQuarterAboutY, kfFrameTolerance);
    ExpectMatrixNear(forced.node.GetForceRotation(), kmatQuarterAboutY, kfFrameTolerance);

    // The query holds the frame as it was before the turn, with the growth axis as direction and
    // the y row as side.
    ASSERT_EQ(forced.force.m_aQueries.size(), 1u);
    const SForceQuery& query = forced.force.m_aQueries[0];
    EXPECT_EQ(query.m_nMode, 2);
    EXPECT_FLOAT_EQ(query.m_fStrength, 1.0f);
    EXPECT_EQ(query.m_vecPosition, SVector3(0.5f, 0.25f, 2.0f));
    EXPECT_EQ(query.m_vecDirection, SVector3(0, 0, 1));
    EXPECT_EQ(query.m_vecSide, SVector3(0, 1, 0));
    EXPECT_EQ(query.m_matFrame, SMatrix3x3());
}

// The target is T = D + (F - D) x weight, with D the growth axis and F the force. Unclamped, a
// weight of 3 would give T = (3, 0, -2), well past the force. GetForceRotation has to report the
// same turn, including none at all when T vanishes.
TEST(CNode, ApplyForcesToFrameBlendsByTheWeight)
{
    struct SCase
    {
        const char* pszName;
        SVector3 vecForce;
        float fWeight;
        SMatrix3x3 matExpected;
    };
    const SCase aCases[] = {
        // T = (0.5, 0, 0.5), normalised: an eighth of a turn about +Y.
        {"half way", {1, 0, 0}, 0.5f, Rows({kfHalfRoot2, 0, -kfHalfRoot2}, {0, 1, 0}, {kfHalfRoot2, 0, kfHalfRoot2})},
        // T = D + (-D - D) x 0.5 = 0: nothing to turn toward.
        {"opposite at half weight", {0, 0, -1}, 0.5f, SMatrix3x3()},
        // Weights above 1 count as 1.
        {"clamped weight", {1, 0, 0}, 3.0f, kmatQuarterAboutY},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SForcedNode forced(c.vecForce);
        SMatrix3x3 matFrame;
        forced.node.ApplyForcesToFrame(false, c.fWeight, nullptr, matFrame, matFrame);
        ExpectMatrixNear(matFrame, c.matExpected, kfFrameTolerance);
        ExpectMatrixNear(forced.node.GetForceRotation(), c.matExpected, kfFrameTolerance);
    }
}

// An edit's override beats the entry's switch in both directions: "override off" has the switch on
// and does not bend, while "override on" has it off and does. Bending nothing is no failure, so
// the call returns true in all cases.
TEST(CNode, ApplyForcesToFrameSkipsForcesThatDoNotAct)
{
    struct SCase
    {
        const char* pszName;
        std::int32_t nType;
        float fWeight;
        int nOverride; // -1: no edit
        bool bSwitch;
        bool bBends;
    };
    const SCase aCases[] = {
        {"zero weight", 1, 0.0f, -1, true, false},
        {"knockout", knForceTypeKnockout, 1.0f, -1, true, false},
        {"override off", 1, 1.0f, 2, true, false},
        {"override on", 1, 1.0f, 1, false, true},
        {"switched off", 1, 1.0f, -1, false, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SForcedNode forced(SVector3(1, 0, 0), c.nType);
        forced.node.GetForceParameters()[0].m_uSwitch = c.bSwitch ? 1 : 0;
        // Without an edit the entry keeps its index of -1, and the switch decides.
        if (c.nOverride >= 0)
            forced.node.GetForceParameters()[0].m_nEditIndex =
                forced.node.AddEdit(ZelPropertyValue(), std::int16_t(c.nOverride));
        SMatrix3x3 matFrame;
        EXPECT_TRUE(forced.node.ApplyForcesToFrame(false, c.fWeight, nullptr, matFrame, matFrame));
        if (c.bBends)
            ExpectMatrixNear(matFrame, kmatQuarterAboutY, kfFrameTolerance);
        else
        {
            EXPECT_EQ(matFrame, SMatrix3x3());
        }
        // A force that does not act must not be asked either, so an empty query list is part of
        // the result.
        EXPECT_EQ(forced.force.m_aQueries.empty(), !c.bBends);
    }
}

// With the flag true the second frame supplies the axes for the query, and both frames then take
// the one rotation. Its z row equals that of the start frame, so the turn is still a quarter about
// +Y, but its x row (0, 1, 0) lies on that axis and stays.
TEST(CNode, ApplyForcesToFrameFollowsTheSecondFrame)
{
    SForcedNode forced(SVector3(1, 0, 0));
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond = Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    forced.node.ApplyForcesToFrame(true, 1.0f, nullptr, matFrame, matSecond);
    // The second frame's side axis is its y row: -x.
    ASSERT_EQ(forced.force.m_aQueries.size(), 1u);
    EXPECT_EQ(forced.force.m_aQueries[0].m_vecSide, SVector3(-1, 0, 0));
    EXPECT_EQ(forced.force.m_aQueries[0].m_matFrame, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    ExpectMatrixNear(matSecond, Rows({0, 1, 0}, {0, 0, 1}, {1, 0, 0}), kfFrameTolerance);
    // The start frame takes the same turn.
    ExpectMatrixNear(matFrame, kmatQuarterAboutY, kfFrameTolerance);
    ExpectMatrixNear(forced.node.GetForceRotation(), kmatQuarterAboutY, kfFrameTolerance);
}

// The node allows constrained bending in both rounds; the parent being branch-like is what
// switches it on. The side axis is y, so the force (1, 1, 0) loses its y part and the growth axis
// ends on x. Free bending goes straight to (0.7071, 0.7071, 0).
TEST(CNode, ApplyForcesToFrameBendsAboutTheSideAxisOnABranchLikeParent)
{
    for (const bool bConstrained : {true, false})
    {
        SCOPED_TRACE(bConstrained ? "constrained" : "free");
        SForcedNode forced(SVector3(1, 1, 0));
        forced.node.m_bConstrainedBending = true;
        CProbeNode parent;
        parent.m_bBranchLike = bConstrained;
        SMatrix3x3 matFrame;
        forced.node.ApplyForcesToFrame(false, 1.0f, &parent, matFrame, matFrame);
        // Held to the plane normal to the side axis, z only reaches x.
        if (bConstrained)
            ExpectMatrixNear(matFrame, kmatQuarterAboutY, kfFrameTolerance);
        else
            ExpectVectorNear(matFrame.GetRow(2), SVector3(kfHalfRoot2, kfHalfRoot2, 0.0f), kfFrameTolerance);
    }
}

TEST(CNode, ApplyForcesToFrameHandsBranchLikeNodesAQuarterTurnedFrame)
{
    SForcedNode forced(SVector3(1, 0, 0));
    forced.node.m_bBranchLike = true;
    SMatrix3x3 matFrame;
    forced.node.ApplyForcesToFrame(false, 1.0f, nullptr, matFrame, matFrame);
    ASSERT_EQ(forced.force.m_aQueries.size(), 1u);
    // The recorded frame keeps x and takes y to -z and z to y, a quarter turn about the x axis.
    const SMatrix3x3& matWorking = forced.force.m_aQueries[0].m_matFrame;
    ExpectMatrixNear(matWorking, Rows({1, 0, 0}, {0, 0, -1}, {0, 1, 0}), kfFrameTolerance);
    // The working frame is only handed to the forces: the start frame turns as before.
    ExpectMatrixNear(matFrame, kmatQuarterAboutY, kfFrameTolerance);
}

// Both forces ask for the hook through m_bPostForce, so the force type has to decide. The target
// handed over is the blended direction, which at full weight is the force itself.
TEST(CNode, ApplyForcesToFrameRunsThePostForceHookForGeometryForces)
{
    for (const std::int32_t nType : {knForceTypeGeometry, 1})
    {
        SCOPED_TRACE(nType);
        SForcedNode forced(SVector3(1, 0, 0), nType);
        forced.force.m_bPostForce = true;
        SMatrix3x3 matFrame;
        forced.node.ApplyForcesToFrame(false, 1.0f, nullptr, matFrame, matFrame);
        if (nType == knForceTypeGeometry)
        {
            ASSERT_EQ(forced.node.m_avecPostForceTargets.size(), 1u);
            ExpectVectorNear(forced.node.m_avecPostForceTargets[0], SVector3(1, 0, 0), kfFrameTolerance);
        }
        else
        {
            EXPECT_TRUE(forced.node.m_avecPostForceTargets.empty());
        }
    }
}
