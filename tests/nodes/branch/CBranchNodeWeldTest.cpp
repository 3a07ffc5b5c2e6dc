/*
 * Fixes a child branch onto the skin of its parent and checks the outcome, both when the weld
 * succeeds and when it fails. Rays find the parent's surface, the hits form the three rings of the
 * weld band, and the child's start moves out to the skin. MakeWeldParent makes a straight parent,
 * with a skin or without, and AddWeldChild hangs a child on it with its start set directly.
 * Parameters and states are set before the weld is called, since it reads them. After a failure
 * the tests look at the message, the valid state, the start position and the band.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/structural/CTargetNode.h"
#include "nodes/branch/SWeldBand.h"
#include "tests/nodes/SpineTestBranch.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using SpineTests::CSpineBranch;

namespace
{
// A straight parent up Z, 10 long with radius 1, skinned with rings of 17 vertices.
void MakeWeldParent(CSpineBranch& parent, bool bSkinned)
{
    std::vector<SSpinePoint> aPoints(11);
    for (int i = 0; i < 11; ++i)
    {
        aPoints[std::size_t(i)].m_vecPosition = SVector3(0, 0, float(i));
        aPoints[std::size_t(i)].m_fLength = float(i);
        aPoints[std::size_t(i)].m_fPositionFraction = float(i) / 10.0f;
        aPoints[std::size_t(i)].m_fRadius = 1.0f;
    }
    // The points, radius and segment counts go in before BuildSkinGeometry, which makes the rings
    // from them.
    parent.GetLevelZero().m_vSpinePoints = aPoints;
    parent.SetRadius(1.0f);
    parent.SetReportedLength(10.0f);
    parent.SetInt(CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, 16);
    parent.SetFloat(CBranchNode::R_SEGMENTS_SCALAR, 1.0f);
    parent.SetState(CNode::NS_VALID_POSITION, true);
    // A parent without a skin gives the rays nothing to hit, which is how the tests bring about a
    // central miss.
    if (bSkinned)
        parent.BuildSkinGeometry(parent.GetLevelZero(), 0.0f, 0);
}

// A child of radius 0.3 leaving the parent at fPercent along it, straight out along Y.
CSpineBranch* AddWeldChild(CSpineBranch& parent, std::unique_ptr<CSpineBranch>& pOwner, float fPercent)
{
    // The caller owns the child through pOwner, while the parent gets a plain pointer. Callers
    // declare the owner after the parent, so the child is destroyed first.
    pOwner = std::make_unique<CSpineBranch>();
    CSpineBranch& child = *pOwner;
    parent.AddChild(&child, true);
    child.SetStraight(3.0f, 6);
    // Seven segments give each ring of the weld band 8 points.
    child.SetInt(CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE, 7);
    child.SetFloat(CBranchNode::R_SPINE_ORIENTATION_START_ANGLE, 0.5f);
    child.SetFloat(CBranchNode::R_SKIN_WELDING_BLEND_TEXTURE_SCALE, 1.0f);
    child.SetRadius(0.3f);
    child.SetAbsoluteStartPercent(fPercent);
    child.SetAngleStartPercent(0.0f);
    // Equals the parent's radius; zero or a negative value would make the weld leave the node
    // alone.
    child.m_fAttachRadius = 1.0f;
    // The start lies on the parent's axis, at z = 5 for 0.5, so a successful weld has to move it
    // outwards by about 1.
    child.m_vecStartPosition = SVector3(0, 0, 10.0f * fPercent);
    child.m_matStartFrame = SMatrix3x3();
    return &child;
}

// The parent runs along Z through the origin, so the height plays no part.
float DistanceFromParentAxis(const SVector3& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

bool HasWeldMessage(CGenerator& generator, int nMessage)
{
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // Only the merged list is searched, so messages have to be gathered into it first.
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        if (entry.m_nMessage == nMessage)
            return true;
    return false;
}
} // namespace

TEST(CBranchNodeWeld, RingsLieOnTheParentsSkin)
{
    CSpineBranch parent;
    MakeWeldParent(parent, true);
    std::unique_ptr<CSpineBranch> pChild;
    CSpineBranch& child = *AddWeldChild(parent, pChild, 0.5f);
    child.SetFloat(CBranchNode::R_SKIN_WELDING_SPREAD_AMOUNT, 1.0f);
    child.WeldToParent(false);

    ASSERT_TRUE(child.TestState(CNode::NS_VALID_POSITION));
    const SWeldBand* pBand = child.GetWeldBand();
    ASSERT_NE(pBand, nullptr);
    EXPECT_TRUE(pBand->m_bValid);
    ASSERT_EQ(pBand->GetPointCount(), 8);
    EXPECT_EQ(pBand->m_aRing0Extras.size(), 8u);
    EXPECT_EQ(pBand->m_aRing1.size(), 8u);
    EXPECT_EQ(pBand->m_aRing2.size(), 8u);

    // A 16-sided skin of radius 1 lies between cos(pi / 16) and 1 from the axis.
    const float fInner = std::cos(3.14159265f / 16.0f) - 1e-4f;
    for (const std::vector<SMeshVertex>* pRing : {&pBand->m_aRing0, &pBand->m_aRing1, &pBand->m_aRing2})
        for (const SMeshVertex& vertex : *pRing)
        {
            // The flat sides come as near as 0.981 to the axis and the corners lie at 1, so each
            // hit has to fall between the two.
            const float d = DistanceFromParentAxis(vertex.m_vecPosition);
            EXPECT_GE(d, fInner);
            EXPECT_LE(d, 1.0f + 1e-4f);
        }
    // The centre is where the axis ray met the skin; the start sits just off it.
    EXPECT_NEAR(pBand->m_vecCentre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(pBand->m_vecCentre.z, 5.0f, 1e-4f);
    // The ray may meet a flat side instead of a corner, and 1 - 0.981 = 0.019 fits within this
    // tolerance.
    EXPECT_NEAR(pBand->m_vecCentre.y, 1.0f, 0.02f);
    // The gap is one ten-thousandth of the child's radius, here 0.00003.
    EXPECT_NEAR(child.GetStartPosition().y - pBand->m_vecCentre.y, 0.3f * 0.0001f, 1e-6f);
    // The band remembers the start from before the weld, since the node's own start now lies at
    // the skin.
    EXPECT_EQ(pBand->m_vecSavedStart, SVector3(0, 0, 5));

    // Ring 0 spreads widest, ring 2 is a quarter of ring 1.
    auto meanSpread = [&](const std::vector<SMeshVertex>& aRing) {
        float f = 0.0f;
        for (const SMeshVertex& vertex : aRing)
            f += (vertex.m_vecPosition - pBand->m_vecCentre).Length();
        return f / float(aRing.size());
    };
    EXPECT_GT(meanSpread(pBand->m_aRing0), meanSpread(pBand->m_aRing1));
    EXPECT_GT(meanSpread(pBand->m_aRing1), meanSpread(pBand->m_aRing2));
    // Ring 0 runs on across the parent's U seam.
    const float fRange = pBand->m_aRing0Extras[0].m_afValues7[1] - pBand->m_aRing0Extras[0].m_afValues7[0];
    // A step of more than half the parent's U range would mean a jump from one end of the texture
    // to the other. With a range of 1, going from 0.95 to 0.05 is a step of 0.9, while running on
    // to 1.05 is only 0.1.
    for (std::size_t k = 1; k < pBand->m_aRing0.size(); ++k)
        EXPECT_LE(std::fabs(pBand->m_aRing0[k].m_afTexCoords[0] - pBand->m_aRing0[k - 1].m_afTexCoords[0]),
                  fRange / 2.0f + 1e-5f);
}

TEST(CBranchNodeWeld, SameBandOnOneAndEightThreads)
{
    std::vector<std::vector<SMeshVertex>> aResults;
    for (const int nThreads : {1, 8})
    {
        // The thread count is a setting of the OpenMP runtime and outlasts this test, so the old
        // value is kept to be put back.
        const int nBefore = omp_get_max_threads();
        omp_set_num_threads(nThreads);
        CSpineBranch parent;
        MakeWeldParent(parent, true);
        std::unique_ptr<CSpineBranch> pChild;
        CSpineBranch& child = *AddWeldChild(parent, pChild, 0.4f);
        // Flares with noise make the weld compute more than plain ray hits, so a result that
        // depended on the order of the threads would have more places to show.
        child.SetFloat(CBranchNode::R_DISPLACEMENT_FLARES_RADIUS, 0.5f);
        child.SetFloat(CBranchNode::R_DISPLACEMENT_FLARES_HEIGHT, 0.5f);
        child.SetFloat(CBranchNode::R_DISPLACEMENT_FLARES_NOISE_SCALE, 1.0f);
        child.WeldToParent(false);
        // Put back before the assertion, which would leave the test early on failure.
        omp_set_num_threads(nBefore);
        ASSERT_NE(child.GetWeldBand(), nullptr);
        // A copy, since the child and its band are gone at the end of this pass.
        std::vector<SMeshVertex> aAll = child.GetWeldBand()->m_aRing0;
        aAll.insert(aAll.end(), child.GetWeldBand()->m_aRing1.begin(), child.GetWeldBand()->m_aRing1.end());
        aAll.insert(aAll.end(), child.GetWeldBand()->m_aRing2.begin(), child.GetWeldBand()->m_aRing2.end());
        aResults.push_back(aAll);
    }
    ASSERT_EQ(aResults[0].size(), aResults[1].size());
    // Two empty results would compare as equal and prove nothing.
    ASSERT_FALSE(aResults[0].empty());
    // The comparison is bit by bit over whole vertices, without a tolerance, so even a different
    // order of summing floats would fail.
    EXPECT_EQ(std::memcmp(aResults[0].data(), aResults[1].data(), aResults[0].size() * sizeof(SMeshVertex)), 0);
}

TEST(CBranchNodeWeld, AMissedParentReportsWhereTheBranchSits)
{
    struct SCase
    {
        float fPercent;
        int nMessage;
    };
    // The same miss is reported by place: 28 near the base at 0.05, 29 near the tip at 0.95, and
    // 30 in between.
    for (const SCase& c : {SCase{0.05f, 28}, SCase{0.95f, 29}, SCase{0.5f, 30}})
    {
        CBranchNode templateNode;
        CGenerator generator(nullptr, &templateNode);
        CSpineBranch parent;
        MakeWeldParent(parent, false);
        std::unique_ptr<CSpineBranch> pChild;
        CSpineBranch& child = *AddWeldChild(parent, pChild, c.fPercent);
        child.SetGenerator(&generator);
        // Set beforehand, so that finding it cleared afterwards is the work of the weld.
        child.SetState(CNode::NS_VALID_POSITION, true);
        child.WeldToParent(false);
        EXPECT_TRUE(HasWeldMessage(generator, c.nMessage)) << c.fPercent;
        EXPECT_FALSE(child.TestState(CNode::NS_VALID_POSITION)) << c.fPercent;
        EXPECT_EQ(child.GetStartPosition(), SVector3(0, 0, 10.0f * c.fPercent));
        // The child was only pointed at the generator and not added to it, so the link is undone
        // by hand before either is destroyed.
        child.SetGenerator(nullptr);
    }
}

TEST(CBranchNodeWeld, FailedWeldsKeepNodesWithEditsOrKeepFailed)
{
    struct SCase
    {
        // Chooses the kind of failure. Without a skin the central ray misses. With one, a start at
        // 0.02 lies at z = 0.2, and a child of radius 0.3 reaches down to -0.1, past the parent's
        // base at 0, so a ring leaves the skin.
        bool bSkinned;
        float fPercent;
        bool bEdits;
        bool bKeepFailed;
        bool bStaysValid;
    };
    // A central miss spares only nodes with edits; a ring leaving the parent's base also spares
    // "Keep failed" nodes.
    for (const SCase& c : {SCase{false, 0.5f, true, false, true}, SCase{false, 0.5f, false, true, false},
                           SCase{true, 0.02f, false, false, false}, SCase{true, 0.02f, false, true, true},
                           SCase{true, 0.02f, true, false, true}})
    {
        CSpineBranch parent;
        MakeWeldParent(parent, c.bSkinned);
        std::unique_ptr<CSpineBranch> pChild;
        CSpineBranch& child = *AddWeldChild(parent, pChild, c.fPercent);
        child.SetFloat(CBranchNode::R_SKIN_WELDING_SPREAD_AMOUNT, 1.0f);
        child.GetParameters()[CBranchNode::R_SKIN_WELDING_KEEP_FAILED].m_base.SetBool(c.bKeepFailed);
        // Freehand data is what makes the node count as edited here.
        if (c.bEdits)
            child.CreateFreehandData();
        child.SetState(CNode::NS_VALID_POSITION, true);
        child.WeldToParent(false);
        EXPECT_EQ(child.TestState(CNode::NS_VALID_POSITION), c.bStaysValid) << c.fPercent << c.bEdits;
        // Staying valid does not mean being welded: the flag is clear and the start unchanged for
        // the kept nodes as well.
        EXPECT_EQ(child.GetBranchFlags() & CBranchNode::kuWelded, 0);
        EXPECT_EQ(child.GetStartPosition(), SVector3(0, 0, 10.0f * c.fPercent));
        if (c.bSkinned)
        {
            // After a ring has failed the band object is still there, but its points have been
            // dropped.
            EXPECT_EQ(child.GetWeldBand()->GetPointCount(), 0);
        }
    }
}

TEST(CBranchNodeWeld, UnsetParentRadiusLeavesTheNodeUnwelded)
{
    for (const float fRadius : {-1.0f, 0.0f})
    {
        CSpineBranch parent;
        MakeWeldParent(parent, true);
        std::unique_ptr<CSpineBranch> pChild;
        CSpineBranch& child = *AddWeldChild(parent, pChild, 0.5f);
        // Both values count as unset. The weld then stops before it makes a band, and unlike a
        // failed weld it leaves the valid state on without needing edits or "Keep failed".
        child.m_fAttachRadius = fRadius;
        child.SetState(CNode::NS_VALID_POSITION, true);
        child.WeldToParent(false);
        EXPECT_TRUE(child.TestState(CNode::NS_VALID_POSITION));
        EXPECT_EQ(child.GetWeldBand(), nullptr);
        EXPECT_EQ(child.GetStartPosition(), SVector3(0, 0, 5));
    }
}

TEST(CBranchNodeWeld, SpreadScaleStretchesTowardTheTiltedSide)
{
    CBranchNode node;
    // A perpendicular branch stretches neither way; one leaning toward the tip stretches its lower half.
    EXPECT_FLOAT_EQ(node.ComputeWeldSpreadScale(-1.0f, 90.0f, 2.0f, 1.0f, 1.0f, 0.0f), 1.0f);
    // The lean of 45 degrees gives 1 + 2 x 2 x 0.5 = 3.
    EXPECT_FLOAT_EQ(node.ComputeWeldSpreadScale(-3.14159265f / 2.0f, 45.0f, 2.0f, 1.0f, 1.0f, 0.0f),
                    1.0f + 2.0f * 2.0f * 0.5f);
    // The mirrored case: the opposite side of the ring and a lean the other way give the same 3.
    // The fifth argument multiplies it, so 3 makes 9.
    EXPECT_FLOAT_EQ(node.ComputeWeldSpreadScale(3.14159265f / 2.0f, 135.0f, 2.0f, 1.0f, 3.0f, 0.0f),
                    3.0f * (1.0f + 2.0f * 2.0f * 0.5f));
}

// Calls the ray-cast step directly. Here "Keep failed" is enough to save the node after a central
// miss, whereas the same miss through WeldToParent removes it unless it has edits.
TEST(CBranchNodeWeld, ARayCastWeldThatMissesKeepsOnlyNodesAllowedToStay)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bKeepFailed;
        bool m_bKept;
    };
    const SCase aCases[] = {
        {"removed", false, false},
        {"kept by Keep failed", true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // A parent without skin: the axis ray finds nothing.
        CSpineBranch parent;
        MakeWeldParent(parent, false);
        std::unique_ptr<CSpineBranch> pChild;
        CSpineBranch& child = *AddWeldChild(parent, pChild, 0.5f);
        child.GetParameters()[CBranchNode::R_SKIN_WELDING_KEEP_FAILED].m_base.SetBool(c.m_bKeepFailed);
        child.WeldByRayCasts();
        EXPECT_EQ(child.GetBranchFlags() & CBranchNode::kuWelded, 0);
        EXPECT_EQ(child.TestState(CNode::NS_VALID_POSITION), c.m_bKept);
        // Asked once more on its own, the failure handler returns true exactly when the node is
        // kept.
        EXPECT_EQ(child.HandleWeldFailure(), c.m_bKept);
    }
}

TEST(CBranchNodeWeld, TargetParentsKeepChildrenWhoseWeldFailed)
{
    CTargetNode target;
    CBranchNode branch;
    CBranchNode onTarget;
    CBranchNode onBranch;
    // The children are attached before the questions, because KeepAfterFailedWeld takes the parent
    // into account.
    target.AddChild(&onTarget, true);
    branch.AddChild(&onBranch, true);
    EXPECT_TRUE(target.KeepsChildrenOnFailure());
    EXPECT_FALSE(branch.KeepsChildrenOnFailure());
    // Neither child has edits or "Keep failed" set, so the two differ only in their parent, and
    // that decides.
    EXPECT_TRUE(onTarget.KeepAfterFailedWeld());
    EXPECT_FALSE(onBranch.KeepAfterFailedWeld());
    // The nodes are locals, so the children are detached before any of them is destroyed.
    target.RemoveChild(&onTarget, true);
    branch.RemoveChild(&onBranch, true);
}
