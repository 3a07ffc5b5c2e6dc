/*
 * Tests how a branch node gets its length, radius and ring size, and then how its spine is built
 * and altered. ApplyForcesAndObstruction is the centre: it walks from the start position along the
 * start frame, bends the steps by forces and gravity and tests them against obstacles. It leaves
 * either a spine or, for a removed branch, an empty one with NS_VALID_POSITION cleared. Hand-drawn
 * building fills the same spine by another path, while droop and shape control run on a spine that
 * was walked before. The inputs are kept simple enough for expected positions to be worked out by
 * hand.
 */
#include "nodes/branch/CBranchNode.h"

#include "nodes/SpineFrameTurns.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ProbeNode.h"
#include "tests/nodes/SpineTestBranch.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using SpineTests::CSpineBranch;
using SpineTests::CTestSphereObstruction;

namespace
{
// Size of each part of a unit vector at 45 degrees, about 0.7071, the direction reached when a
// step turns half of a right angle.
const float kfSpineHalfRoot2 = std::sqrt(0.5f);

// Triple product of the rows. A pure rotation gives +1 and a mirrored frame -1, so comparing with
// 1 catches a flipped axis that a check of a single row would miss.
float SpineDeterminant(const SMatrix3x3& m)
{
    return m.GetRow(0).Dot(m.GetRow(1).Cross(m.GetRow(2)));
}

// A frame whose growth axis Z runs along +X.
SMatrix3x3 SidewaysFrame()
{
    // A cyclic shift of the axes, X to Y, Y to Z and Z to X, so the determinant stays +1 and the
    // frame is a true rotation.
    SMatrix3x3 m;
    m.SetRow(0, SVector3(0, 1, 0));
    m.SetRow(1, SVector3(0, 0, 1));
    m.SetRow(2, SVector3(1, 0, 0));
    return m;
}
} // namespace

// ---- Length, radius, start angle, radial segments ----

TEST(CBranchNodeSpine, LengthAddsTheParentRadiusAndAbsoluteParts)
{
    struct SCase
    {
        const char* pszName;
        float fAbsolute;
        float fOfParent;
        float fOfRadius;
        float fRadius;
        float fExpected;
    };
    // The expected sum is |absolute| + |of parent| * parent length + of radius * radius, where
    // just the radius part keeps its sign. For example, 5 - 0.5 * 2 = 4 and 1 + 0.5 * 10 = 6.
    const SCase aCases[] = {
        {"nothing", 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {"negative absolute counts as its size", -3.0f, 0.0f, 0.0f, 1.0f, 3.0f},
        {"negative radius part shortens", 5.0f, 0.0f, -0.5f, 2.0f, 4.0f},
        {"half of a parent 10 long", 0.0f, 0.5f, 0.0f, 1.0f, 5.0f},
        {"negative parent part counts as its size", 1.0f, -0.5f, 0.0f, 1.0f, 6.0f},
    };
    for (const SCase& c : aCases)
    {
        CSpineBranch parent;
        parent.SetReportedLength(10.0f);
        auto pChild = std::make_unique<CSpineBranch>();
        // The parent gets a raw pointer while the unique_ptr keeps ownership, so the reset below
        // destroys the child while the parent still exists.
        parent.AddChild(pChild.get(), true);
        pChild->SetFloat(CBranchNode::R_SPINE_LENGTH_ABSOLUTE, c.fAbsolute);
        pChild->SetFloat(CBranchNode::R_SPINE_LENGTH_OF_PARENT, c.fOfParent);
        pChild->SetFloat(CBranchNode::R_SPINE_LENGTH_OF_RADIUS, c.fOfRadius);
        pChild->SetRadius(c.fRadius);
        EXPECT_FLOAT_EQ(pChild->ComputeLength(), c.fExpected) << c.pszName;
        pChild.reset();
    }
}

TEST(CBranchNodeSpine, RadiusFollowsTheParentAndItsClamps)
{
    struct SCase
    {
        const char* pszName;
        float fAttach;
        float fOfParent;
        float fAbsolute;
        bool bClampToParent;
        float fMin;
        float fMax;
        float fExpected;
        bool bValid;
    };
    // An attach radius of -1 stands for no parent radius, and a minimum or maximum of 0 for no
    // limit. The numbers show the order of steps: 2.0 * 0.5 = 1.0 is first cut to the parent's
    // 0.5, then the absolute 0.1 makes it 0.6, and the clamp to the parent brings it back to 0.5.
    // A minimum raises 0.25 to 0.4 under a parent of 0.5, but where the parent is thinner than the
    // minimum or absent, the radius becomes 0 and the position invalid.
    const SCase aCases[] = {
        {"absolute only", -1.0f, 0.0f, 0.3f, false, 0.0f, 0.0f, 0.3f, true},
        {"share of the parent, no wider than it", 0.5f, 2.0f, 0.0f, false, 0.0f, 0.0f, 0.5f, true},
        {"absolute added past the parent", 0.5f, 2.0f, 0.1f, false, 0.0f, 0.0f, 0.6f, true},
        {"clamped to the parent", 0.5f, 2.0f, 0.1f, true, 0.0f, 0.0f, 0.5f, true},
        {"minimum within the parent", 0.5f, 0.5f, 0.0f, false, 0.4f, 0.0f, 0.4f, true},
        {"minimum wider than the parent", 0.3f, 0.5f, 0.0f, false, 0.4f, 0.0f, 0.0f, false},
        {"minimum without a parent radius", -1.0f, 0.0f, 0.1f, false, 0.4f, 0.0f, 0.0f, false},
        {"maximum", -1.0f, 0.0f, 1.0f, false, 0.0f, 0.2f, 0.2f, true},
    };
    for (const SCase& c : aCases)
    {
        CSpineBranch node;
        // The state has to be set beforehand, so that the check below can tell a refused radius,
        // which clears it, from an accepted one.
        node.SetState(CNode::NS_VALID_POSITION, true);
        node.m_fAttachRadius = c.fAttach;
        node.SetFloat(CBranchNode::R_SKIN_RADIUS_OF_PARENT, c.fOfParent);
        node.SetFloat(CBranchNode::R_SKIN_RADIUS_ABSOLUTE, c.fAbsolute);
        node.SetInt(CBranchNode::R_SKIN_RADIUS_CLAMP_TO_PARENT, c.bClampToParent ? 1 : 0);
        node.SetFloat(CBranchNode::R_SKIN_RADIUS_CLAMP_MIN, c.fMin);
        node.SetFloat(CBranchNode::R_SKIN_RADIUS_CLAMP_MAX, c.fMax);
        EXPECT_FLOAT_EQ(node.ComputeRadius(), c.fExpected) << c.pszName;
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.bValid) << c.pszName;
    }
}

TEST(CBranchNodeSpine, StartAngleIsHalfTurnsAndNoneForExtensions)
{
    CSpineBranch node;
    // The setting counts in units of 180 degrees, so 0.5 gives 90. An extension ignores it and
    // starts at 0.
    node.SetFloat(CBranchNode::R_SPINE_ORIENTATION_START_ANGLE, 0.5f);
    EXPECT_FLOAT_EQ(node.GetStartAngle(), 90.0f);
    node.SetState(CNode::NS_EXTENSION, true);
    EXPECT_FLOAT_EQ(node.GetStartAngle(), 0.0f);
}

TEST(CBranchNodeSpine, RadialSegmentsCountAtLeastFour)
{
    struct SCase
    {
        std::int32_t nAbsolute;
        float fRelative;
        float fScalar;
        int nExpected;
    };
    // At radius 1 the relative setting adds 6 to the 11, which matches the circumference of 6.28
    // cut to a whole number. A scalar of 0.5 brings 11 down to 5, which matches 5.5 without its
    // fraction. Zero settings end on the floor of 4.
    const SCase aCases[] = {{0, 0.0f, 1.0f, 4}, {10, 0.0f, 1.0f, 11}, {10, 1.0f, 1.0f, 17}, {10, 0.0f, 0.5f, 5}};
    for (const SCase& c : aCases)
    {
        CSpineBranch node;
        node.SetRadius(1.0f);
        node.SetInt(CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, c.nAbsolute);
        node.SetFloat(CBranchNode::R_SEGMENTS_RADIAL_RELATIVE, c.fRelative);
        node.SetFloat(CBranchNode::R_SEGMENTS_SCALAR, c.fScalar);
        EXPECT_EQ(node.ComputeRadialSegments(0.0f, 0), c.nExpected) << c.nAbsolute << " " << c.fRelative;
    }
}

// ---- The walk ----

TEST(CBranchNodeSpine, WalkStepsEvenlyUpTheStartFrame)
{
    // Accuracy 1 alone would leave a single point and a zero divisor in the spacing, so the walk
    // is expected to use at least two points, here at 0 and 10.
    for (int nAccuracy : {5, 1})
    {
        CSpineBranch node;
        node.SetStraight(10.0f, nAccuracy);
        node.ApplyForcesAndObstruction();
        const int nPoints = std::max(2, nAccuracy);
        ASSERT_EQ(node.GetSpine().size(), std::size_t(nPoints));
        for (int j = 0; j < nPoints; ++j)
            ExpectVectorNear(node.GetSpine()[std::size_t(j)].m_vecPosition,
                             SVector3(0, 0, 10.0f * float(j) / float(nPoints - 1)), 1e-5f);
        EXPECT_FLOAT_EQ(node.GetLength(), 10.0f);
        // A cut fraction of -1 means that nothing cut the branch short.
        EXPECT_FLOAT_EQ(node.GetCutFraction(), -1.0f);
        EXPECT_NE(node.GetBranchFlags() & CBranchNode::kuBuiltByForces, 0);
    }
}

TEST(CBranchNodeSpine, ForceBendsEachStepTowardItsVector)
{
    NodeBaseTests::SProbeForceEvaluator evaluator;
    NodeBaseTests::CProbeForce force(1);
    force.m_vecForce = SVector3(1, 0, 0);
    CSpineBranch node;
    node.SetStraight(4.0f, 5);
    node.AddForceParameter(&force, true);
    node.GetForceParameters()[0].m_fBase = 1.0f;
    node.ApplyForcesAndObstruction();

    const std::vector<SSpinePoint>& aSpine = node.GetSpine();
    ASSERT_EQ(aSpine.size(), 5u);
    // Step 0 turns halfway to the force, step 1 half of what is left.
    ExpectVectorNear(aSpine[0].m_mFrame.GetRow(2), SVector3(kfSpineHalfRoot2, 0, kfSpineHalfRoot2), 1e-5f);
    ExpectVectorNear(aSpine[1].m_vecPosition, SVector3(kfSpineHalfRoot2, 0, kfSpineHalfRoot2), 1e-5f);
    // After step 0 there are 45 degrees left, so step 1 ends 22.5 degrees short of X; dividing by
    // 57.2957795 turns degrees into radians. Length 4 over five points makes each step 1 long, so
    // the difference of two neighbouring positions is the unit direction itself.
    const float fAngle = 22.5f / 57.2957795f;
    ExpectVectorNear(aSpine[2].m_vecPosition - aSpine[1].m_vecPosition, SVector3(std::cos(fAngle), 0, std::sin(fAngle)),
                     1e-5f);
    for (const SSpinePoint& point : aSpine)
        EXPECT_NEAR(SpineDeterminant(point.m_mFrame), 1.0f, 1e-5f);
    // The query carries the walk's sample point.
    ASSERT_FALSE(force.m_aQueries.empty());
    EXPECT_TRUE(force.m_aQueries.back().m_bAlongSpine);
    // Query 1 belongs to the second sample, so the force is asked at the point the walk has
    // reached and not at the start of the branch.
    ExpectVectorNear(force.m_aQueries[1].m_vecSamplePosition, aSpine[1].m_vecPosition, 1e-6f);
}

TEST(CBranchNodeSpine, GravityBendsASidewaysBranchDown)
{
    CSpineBranch node;
    node.SetStraight(4.0f, 5);
    node.m_matStartFrame = SidewaysFrame();
    node.SetFloat(CBranchNode::R_SPINE_SHAPE_GRAVITY, 1.0f);
    node.ApplyForcesAndObstruction();
    const std::vector<SSpinePoint>& aSpine = node.GetSpine();
    ASSERT_EQ(aSpine.size(), 5u);
    // The first frame is recorded before gravity turns it.
    ExpectVectorNear(aSpine[0].m_mFrame.GetRow(2), SVector3(1, 0, 0), 1e-6f);
    // The turn already shows in the first step, since halfway from +X to -Z is 45 degrees down. In
    // the force test, by contrast, frame 0 holds the turned direction.
    ExpectVectorNear(aSpine[1].m_vecPosition, SVector3(kfSpineHalfRoot2, 0, -kfSpineHalfRoot2), 1e-5f);
    for (std::size_t j = 1; j < aSpine.size(); ++j)
        EXPECT_LT(aSpine[j].m_vecPosition.z, aSpine[j - 1].m_vecPosition.z);
}

TEST(CBranchNodeSpine, PruneTestsAndKillRatioRemoveTheBranch)
{
    struct SCase
    {
        const char* pszName;
        int nRecord;
        float fValue;
        bool bKept;
    };
    // The walk starts straight up: the up cone is 0 and the down cone 1.
    const SCase aCases[] = {
        {"general at exactly 0.5 keeps", CBranchNode::R_SPINE_PRUNE_GENERAL, 0.5f, true},
        {"general above 0.5 prunes", CBranchNode::R_SPINE_PRUNE_GENERAL, 0.51f, false},
        {"up prunes a branch pointing up", CBranchNode::R_SPINE_PRUNE_UP, 0.1f, false},
        {"down needs more than the cone", CBranchNode::R_SPINE_PRUNE_DOWN, 1.0f, true},
        {"kill ratio below length over radius", CBranchNode::R_SKIN_RADIUS_LENGTH_KILL_RATIO, 5.0f, false},
        {"kill ratio above it", CBranchNode::R_SKIN_RADIUS_LENGTH_KILL_RATIO, 20.0f, true},
    };
    // A prune value has to lie above its limit: exactly 0.5, or 1.0 against the down cone of 1,
    // keeps the branch, while 0.1 against the up cone of 0 removes it. Length over radius is 10 /
    // 1 = 10, so a kill ratio of 5 is exceeded and the branch goes, while 20 leaves it.
    for (const SCase& c : aCases)
    {
        CSpineBranch node;
        node.SetStraight(10.0f, 5);
        node.SetRadius(1.0f);
        node.SetFloat(c.nRecord, c.fValue);
        node.ApplyForcesAndObstruction();
        // A removal shows in two places that must agree, the empty spine and the cleared valid
        // state.
        EXPECT_EQ(!node.GetSpine().empty(), c.bKept) << c.pszName;
        EXPECT_EQ(node.TestState(CNode::NS_VALID_POSITION), c.bKept) << c.pszName;
    }
}

TEST(CBranchNodeSpine, SpineIsTheSameOnOneAndEightThreads)
{
    // Sets the nodes up on one thread and grows them in the parallel loop, where each iteration
    // works on its own node. The spines are then joined in node order, so the result does not
    // depend on which thread finished first and two runs can be compared index by index.
    auto Grow = [](int nThreads) {
        constexpr int knNodes = 64;
        std::vector<std::unique_ptr<CSpineBranch>> apNodes;
        for (int i = 0; i < knNodes; ++i)
        {
            auto pNode = std::make_unique<CSpineBranch>();
            // Lengths from 5 to 11 and a seed for each node make the spines differ, so noise drawn
            // from state shared between threads could show up in the comparison.
            pNode->SetStraight(5.0f + float(i % 7), 30);
            pNode->m_matStartFrame = SidewaysFrame();
            pNode->SetFloat(CBranchNode::R_SPINE_SHAPE_GRAVITY, 0.3f);
            pNode->SetFloat(CBranchNode::R_SPINE_NOISE_EARLY_AMOUNT, 0.5f);
            pNode->SetFloat(CBranchNode::R_SPINE_NOISE_EARLY_TURBULENCE, 2.0f);
            pNode->SetInt(CBranchNode::R_SPINE_NOISE_SEED, i);
            pNode->SetFloat(CBranchNode::R_SPINE_SHAPE_TWIST, 1.0f);
            pNode->SetFloat(CBranchNode::R_SPINE_SHAPE_ZIGZAG_SEGMENT_LENGTH_ABSOLUTE, 1.0f);
            pNode->SetFloat(CBranchNode::R_SPINE_SHAPE_ZIGZAG_INTENSITY, 0.3f);
            apNodes.push_back(std::move(pNode));
        }
#pragma omp parallel for schedule(static) num_threads(nThreads)
        for (int i = 0; i < knNodes; ++i)
            apNodes[std::size_t(i)]->ApplyForcesAndObstruction();
        std::vector<SSpinePoint> aAll;
        for (const auto& pNode : apNodes)
            aAll.insert(aAll.end(), pNode->GetSpine().begin(), pNode->GetSpine().end());
        return aAll;
    };
    const std::vector<SSpinePoint> aOne = Grow(1);
    const std::vector<SSpinePoint> aEight = Grow(8);
    ASSERT_EQ(aOne.size(), aEight.size());
    // 64 nodes with 30 samples each. Without this check two empty results would pass as equal.
    // Index 29 further down is the last sample of node 0.
    ASSERT_EQ(aOne.size(), 64u * 30u);
    for (std::size_t i = 0; i < aOne.size(); ++i)
    {
        ASSERT_EQ(aOne[i].m_vecPosition, aEight[i].m_vecPosition) << i;
        ASSERT_EQ(aOne[i].m_mFrame, aEight[i].m_mFrame) << i;
    }
    // The noise did shape the spines.
    EXPECT_NE(aOne[29].m_vecPosition.y, 0.0f);
}

// ---- Obstruction ----

namespace
{
// A branch growing 10 up through a sphere of radius 1 beside its path, with one geometry force.
struct SObstructedBranch
{
    // The path climbs Z at x = 0, while the centre lies at x = 0.3, so it runs through the sphere
    // off centre and the crawl has a definite side to turn to. Length 10 over 41 points gives
    // steps of 0.25. With the branch radius of 0.1 set below, the spine has to stay 1.1 away from
    // the sphere's centre.
    SObstructedBranch() : sphere(SVector3(0.3f, 0.0f, 5.0f), 1.0f), force(6)
    {
        node.SetStraight(10.0f, 41);
        node.SetRadius(0.1f);
        node.AddForceParameter(&force, true);
        node.GetForceParameters()[0].m_fBase = 1.0f;
    }
    CTestSphereObstruction sphere;
    NodeBaseTests::CProbeForce force;
    // Declared last and therefore destroyed first, while the force whose address it was given is
    // still alive.
    CSpineBranch node;
};
} // namespace

TEST(CBranchNodeSpine, ObstructionCrawlsAroundASphere)
{
    SObstructedBranch b;
    b.node.ApplyForcesAndObstruction();
    const std::vector<SSpinePoint>& aSpine = b.node.GetSpine();
    ASSERT_EQ(aSpine.size(), 41u);
    int nHits = 0;
    for (const SSpinePoint& point : aSpine)
    {
        // Sphere radius 1 plus branch radius 0.1, less 0.001 for rounding.
        EXPECT_GE((point.m_vecPosition - b.sphere.m_vecCentre).Length(), 1.099f);
        nHits += (point.m_ucFlags & 0x02) != 0 ? 1 : 0;
    }
    EXPECT_GT(nHits, 0);
    EXPECT_NE(b.node.GetBranchFlags() & CBranchNode::kuHitObstacle, 0);
    EXPECT_NE(b.node.GetBranchFlags2() & CBranchNode::kuIntact, 0);
    // The crawl turned off on the side away from the sphere's centre and kept the step length.
    EXPECT_LT(aSpine.back().m_vecPosition.x, -1.0f);
    for (std::size_t j = 1; j < aSpine.size(); ++j)
        EXPECT_NEAR((aSpine[j].m_vecPosition - aSpine[j - 1].m_vecPosition).Length(), 0.25f, 1e-4f);
    EXPECT_EQ(b.sphere.m_nScenes.load(), 0);
}

TEST(CBranchNodeSpine, ObstructionOutcomesStopPruneAndRemove)
{
    // The step from 3.75 to 4 is the first whose end comes within reach of the sphere.
    {
        // At height 3.75 the distance to the centre is sqrt(0.09 + 1.5625), about 1.29, and at
        // height 4 it is sqrt(0.09 + 1), about 1.04, which is under the reach of 1.1.
        SObstructedBranch b;
        b.sphere.m_nFailKind = OBSTRUCTION_STOP;
        b.node.ApplyForcesAndObstruction();
        EXPECT_EQ(b.node.GetSpine().size(), 41u);
        // A stop records the last free end, 3.75 / 10 = 0.375, and shortens the length to match.
        // The spine still has 41 points although the branch is shorter.
        EXPECT_FLOAT_EQ(b.node.GetCutFraction(), 0.375f);
        EXPECT_FLOAT_EQ(b.node.GetLength(), 3.75f);
        EXPECT_EQ(b.node.GetBranchFlags2() & CBranchNode::kuIntact, 0);
    }
    {
        SObstructedBranch b;
        b.sphere.m_nFailKind = OBSTRUCTION_PRUNE;
        b.node.ApplyForcesAndObstruction();
        ASSERT_EQ(b.node.GetSpine().size(), 41u);
        EXPECT_TRUE(b.node.IsBroken());
        // A prune records the end of the blocked step instead, 4 / 10 = 0.4, and the spine keeps
        // its full extent.
        EXPECT_FLOAT_EQ(b.node.GetBreakFraction(), 0.4f);
        // Past the prune nothing obstructs, so the spine goes on straight through.
        ExpectVectorNear(b.node.GetSpine().back().m_vecPosition, SVector3(0, 0, 10), 1e-4f);
    }
    {
        SObstructedBranch b;
        b.sphere.m_nFailKind = OBSTRUCTION_REMOVE;
        b.node.ApplyForcesAndObstruction();
        EXPECT_TRUE(b.node.GetSpine().empty());
        EXPECT_FALSE(b.node.TestState(CNode::NS_VALID_POSITION));
        // The count has to be 0 here just as after a complete crawl, so leaving the walk early
        // must not skip whatever keeps it there.
        EXPECT_EQ(b.sphere.m_nScenes.load(), 0);
    }
}

TEST(CBranchNodeSpine, KeepActionsDecideByWhetherTheBranchWasHit)
{
    struct SCase
    {
        std::int32_t nKeep;
        bool bSphereInPath;
        bool bKept;
    };
    // Action 1 keeps a branch that was hit and drops one that was not, action 2 does the reverse,
    // and action 0 keeps the unhit branch as well.
    const SCase aCases[] = {{0, false, true}, {1, false, false}, {1, true, true}, {2, true, false}, {2, false, true}};
    for (const SCase& c : aCases)
    {
        SObstructedBranch b;
        // A centre at x = 100 takes the sphere out of reach while the rest of the setup stays the
        // same, so the hit is what decides the result.
        if (!c.bSphereInPath)
            b.sphere.m_vecCentre = SVector3(100, 0, 0);
        b.node.SetInt(CBranchNode::R_FORCES_OBSTRUCTION_KEEP_ACTION, c.nKeep);
        b.node.ApplyForcesAndObstruction();
        EXPECT_EQ(!b.node.GetSpine().empty(), c.bKept) << c.nKeep << " " << c.bSphereInPath;
    }
}

// ---- Frame turns ----

TEST(CBranchNodeSpine, OppositeTurnRotatesInsteadOfMirroring)
{
    SMatrix3x3 matFrame;
    // Opposite directions have a zero cross product, which gives no axis to turn about. The result
    // has to be a half turn about X: row 0 stays and row 2 flips, and the determinant of +1 then
    // forces row 1 to flip too. Negating Z alone would give -1.
    TurnFrameFromTo(matFrame, SVector3(0, 0, 1), SVector3(0, 0, -1));
    EXPECT_NEAR(SpineDeterminant(matFrame), 1.0f, 1e-6f);
    ExpectVectorNear(matFrame.GetRow(2), SVector3(0, 0, -1), 1e-6f);
    ExpectVectorNear(matFrame.GetRow(0), SVector3(1, 0, 0), 1e-6f);

    // Below the threshold nothing turns.
    SMatrix3x3 matStill;
    // A tilt of about 1e-8 radians has to leave the frame equal to a new matrix, rather than turn
    // it about an axis that is mostly rounding noise.
    TurnFrameFromTo(matStill, SVector3(0, 0, 1), SVector3(0, 1e-8f, 1));
    EXPECT_EQ(matStill, SMatrix3x3());
}

// ---- Hand-drawn spines ----

TEST(CBranchNodeSpine, HandDrawnSpinesOfAnyControlPointCountEndOnTheLastPoint)
{
    // The counts cover 2 to 8 without a gap and then 10, so a scheme that takes control points in
    // groups is tried with different remainders at the end.
    for (int nCount : {2, 3, 4, 5, 6, 7, 8, 10})
    {
        CSpineBranch node;
        // The 20 sets the number of samples, but the length of 1 does not limit the result: with
        // 10 control points the spine has to reach (0.5, 0, 9).
        node.SetStraight(1.0f, 20);
        node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        for (int i = 0; i < nCount; ++i)
            node.m_pHandDrawn->m_vTransformedControlPoints.push_back(
                SVector3(float(i % 2) * 0.5f, 0.0f, float(i)));
        node.BuildHandDrawnSpine();
        const std::vector<SSpinePoint>& aSpine = node.GetSpine();
        ASSERT_EQ(aSpine.size(), 20u) << nCount;
        ExpectVectorNear(aSpine.front().m_vecPosition, SVector3(0, 0, 0), 1e-5f);
        ExpectVectorNear(aSpine.back().m_vecPosition,
                         node.m_pHandDrawn->m_vTransformedControlPoints.back(), 1e-3f);
        for (const SSpinePoint& point : aSpine)
            EXPECT_NEAR(SpineDeterminant(point.m_mFrame), 1.0f, 1e-4f) << nCount;
        EXPECT_TRUE(node.m_pHandDrawn->m_bBuilt);
    }

    // One control point builds nothing.
    CSpineBranch node;
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    node.m_pHandDrawn->m_vTransformedControlPoints = {SVector3(0, 0, 1)};
    node.BuildHandDrawnSpine();
    EXPECT_TRUE(node.GetSpine().empty());
}

TEST(CBranchNodeSpine, TwoControlPointsGiveAStraightPathInTheTurnedDrawingFrame)
{
    CSpineBranch node;
    node.SetStraight(1.0f, 6);
    node.m_vecStartPosition = SVector3(1, 2, 3);
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    // Control points are relative to the start position, so the path runs from (1, 2, 3) to (1, 2,
    // 7) in five steps of 4 / 5 = 0.8.
    node.m_pHandDrawn->m_vTransformedControlPoints = {SVector3(0, 0, 0), SVector3(0, 0, 4)};
    node.BuildHandDrawnSpine();
    const std::vector<SSpinePoint>& aSpine = node.GetSpine();
    ASSERT_EQ(aSpine.size(), 6u);
    SMatrix3x3 matExpected;
    // Half a turn about Z reverses the X and Y rows and leaves the growth direction as it was.
    matExpected.RotateZ(180.0f);
    for (std::size_t j = 0; j < aSpine.size(); ++j)
    {
        ExpectVectorNear(aSpine[j].m_vecPosition, SVector3(1, 2, 3 + 0.8f * float(j)), 1e-5f);
        ExpectMatrixNear(aSpine[j].m_mFrame, matExpected, 1e-5f);
    }
    // The length is taken from the drawn path and replaces the 1 set above.
    EXPECT_FLOAT_EQ(node.GetLength(), 4.0f);
}

// ---- Droop ----

TEST(CBranchNodeSpine, DroopSagsAPinnedBranchFromItsAmountOn)
{
    // The limit is inclusive: 0.0009 has to leave the branch level, while 0.001 already has to
    // act.
    for (float fAmount : {0.0009f, 0.001f, 1.0f})
    {
        CSpineBranch node;
        node.SetStraight(10.0f, 11);
        node.m_matStartFrame = SidewaysFrame();
        node.m_vecStartPosition = SVector3(0, 0, 20);
        // Droop works on an existing spine, so the walk comes first. With no force added and no
        // gravity set, the branch lies level at z = 20, and a lower tip is the work of the droop
        // alone.
        node.ApplyForcesAndObstruction();
        node.SetInt(CBranchNode::R_SPINE_DROOP_ENABLED, 1);
        node.SetInt(CBranchNode::R_SPINE_DROOP_STYLE, 1);
        node.SetFloat(CBranchNode::R_SPINE_DROOP_AMOUNT, fAmount);
        node.SetInt(CBranchNode::R_SPINE_DROOP_ITERATIONS, 20);
        node.SetInt(CBranchNode::R_SPINE_DROOP_PIN_START, 1);
        node.SimulateDroop();
        const std::vector<SSpinePoint>& aSpine = node.GetSpine();
        ASSERT_EQ(aSpine.size(), 11u);
        ExpectVectorNear(aSpine.front().m_vecPosition, SVector3(0, 0, 20), 1e-6f);
        if (fAmount < 0.001f)
        {
            EXPECT_FLOAT_EQ(aSpine.back().m_vecPosition.z, 20.0f);
        }
        else
        {
            EXPECT_LT(aSpine.back().m_vecPosition.z, 20.0f - 1e-3f) << fAmount;
        }
        for (const SSpinePoint& point : aSpine)
            EXPECT_NEAR(SpineDeterminant(point.m_mFrame), 1.0f, 1e-4f);
    }
}

TEST(CBranchNodeSpine, DroopSelfCollisionEndsOnABranchWithoutRadius)
{
    CSpineBranch node;
    node.SetStraight(10.0f, 11);
    // With radius 0 the branch has no thickness for self collision to work with. The main point is
    // that SimulateDroop returns at all; the sample count then shows that no sample was lost.
    node.SetRadius(0.0f);
    node.ApplyForcesAndObstruction();
    node.SetInt(CBranchNode::R_SPINE_DROOP_ENABLED, 1);
    node.SetInt(CBranchNode::R_SPINE_DROOP_STYLE, 1);
    node.SetFloat(CBranchNode::R_SPINE_DROOP_AMOUNT, 1.0f);
    node.SetInt(CBranchNode::R_SPINE_DROOP_ITERATIONS, 3);
    node.SetInt(CBranchNode::R_SPINE_DROOP_SELF_COLLIDE, 1);
    node.SimulateDroop();
    EXPECT_EQ(node.GetSpine().size(), 11u);
}

// ---- Fork points and shape control ----

TEST(CBranchNodeSpine, ForkPointsSitAtSharpBends)
{
    // Up 5, then sideways 5: one right-angle bend halfway.
    std::vector<SSpinePoint> aBent(11);
    // Samples 0 to 5 climb and 6 to 10 run along X, so the corner is sample 5 at fraction 0.5.
    for (int i = 0; i < 11; ++i)
    {
        aBent[std::size_t(i)].m_vecPosition = i <= 5 ? SVector3(0, 0, float(i)) : SVector3(float(i - 5), 0, 5);
        aBent[std::size_t(i)].m_fPositionFraction = float(i) / 10.0f;
    }
    CSpineBranch node;
    node.GetSpine() = aBent;
    std::vector<std::pair<float, float>> aPoints;
    node.FindForkPoints(0.5f, 0.25f, 0.5f, 0.0f, aPoints, false);
    ASSERT_EQ(aPoints.size(), 1u);
    // The fork lies 0.01 beyond the corner's fraction of 0.5. Taking the absolute value of the
    // second number leaves its sign open.
    EXPECT_FLOAT_EQ(aPoints[0].first, 0.51f);
    EXPECT_NEAR(std::fabs(aPoints[0].second), 0.25f, 1e-4f);

    for (std::size_t i = 0; i < aBent.size(); ++i)
        aBent[i].m_vecPosition = SVector3(0, 0, float(i));
    node.GetSpine() = aBent;
    aPoints.clear();
    // The same arguments on a straight spine have no bend to report.
    node.FindForkPoints(0.5f, 0.25f, 0.5f, 0.0f, aPoints, false);
    EXPECT_TRUE(aPoints.empty());

    // Two samples have no inner one at which the direction could change, so nothing is found even
    // with a first argument of 0.
    node.GetSpine().resize(2);
    node.FindForkPoints(0.0f, 0.25f, 0.5f, 1.0f, aPoints, false);
    EXPECT_TRUE(aPoints.empty());
}

TEST(CBranchNodeSpine, ShapeControlSphereBehindTheStartBoundsTheEnvelope)
{
    CSpineBranch node;
    node.SetStraight(10.0f, 5);
    // Position and size below are partly given as shares of the branch length, so the spine is
    // walked before ComputeShapeControl runs.
    node.ApplyForcesAndObstruction();
    node.SetInt(CBranchNode::R_SHAPE_CONTROL_STYLE, 1);
    node.SetFloat(CBranchNode::R_SHAPE_CONTROL_POSITION, -0.5f);
    node.SetFloat(CBranchNode::R_SHAPE_CONTROL_SIZE_ABSOLUTE, 2.0f);
    node.SetFloat(CBranchNode::R_SHAPE_CONTROL_SIZE_OF_SIZE, 0.5f);
    node.ComputeShapeControl();
    EXPECT_TRUE(node.IsShapeControlActive());
    // Position -0.5 of length 10 lies 5 below the start, and the size is 2 + 0.5 * 10 = 7.
    ExpectVectorNear(node.GetShapeControlPosition(), SVector3(0, 0, -5), 1e-5f);
    EXPECT_FLOAT_EQ(node.GetShapeControlSize(), 7.0f);

    const SVector3 vecUp(0, 0, 1);
    // From the centre the surface is 7 away, and the factor of 2 doubles that to 14.
    EXPECT_FLOAT_EQ(node.DistanceToShapeEnvelope(SVector3(0, 0, -5), SVector3(0, 0, -5), vecUp, 2.0f, 0), 14.0f);
    // This point is 15 from the centre and so outside the radius of 7. It gets -1 even though its
    // direction leads to the sphere. Style 0 below switches the control off and gives -1 even at
    // the centre.
    EXPECT_FLOAT_EQ(node.DistanceToShapeEnvelope(SVector3(0, 0, 10), SVector3(0, 0, -5), -vecUp, 1.0f, 0), -1.0f);
    node.SetInt(CBranchNode::R_SHAPE_CONTROL_STYLE, 0);
    EXPECT_FLOAT_EQ(node.DistanceToShapeEnvelope(SVector3(0, 0, -5), SVector3(0, 0, -5), vecUp, 1.0f, 0), -1.0f);
}
