/*
 * Checks where ComputeSpine puts a legacy leaf and which bounding box the leaf then reports. The
 * tests set records or fields on a leaf, run ComputeSpine, and read back positions, start frame,
 * weld state and meshes. With the rig the leaf hangs on an upright parent at height 5, so a
 * placement distance shows up purely in X. Bounds follow from the position alone until geometry is
 * built, which is why only the card test runs PlaceAndBuild.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/SBox.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/leaf/LegacyLeafTestNodes.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

using LegacyLeafTests::SLegacyLeafRig;
using R = CLeafNode;

// The rig's leaf starts at (0, 0, 5) facing out along +X (the third row of its start frame).

TEST(CLeafNodePlacement, DistanceRulePlacesTheLeafAlongItsOutAxis)
{
    struct SCase
    {
        const char* m_szName;
        float m_fDistance;
        float m_fExponent;
        float m_fMax;
        float m_fMin;
        float m_fParentRadius;
        float m_fExpected;
    };
    // The expected distance is minimum + (maximum - minimum) * distance ^ exponent. Half way gives
    // 0.5 + 3.5 * 0.5 = 2.25, and squared gives 0 + 4 * 0.25 = 1. A maximum of 1 below a minimum
    // of 2 must yield 2, and 0 to the power -1 must fall back to the minimum instead of going
    // infinite.
    const SCase aCases[] = {
        {"at the minimum", 0.0f, 1.0f, 4.0f, 0.5f, -1.0f, 0.5f},
        {"at the maximum", 1.0f, 1.0f, 4.0f, 0.5f, -1.0f, 4.0f},
        {"half way", 0.5f, 1.0f, 4.0f, 0.5f, -1.0f, 2.25f},
        {"squared", 0.5f, 2.0f, 4.0f, 0.0f, -1.0f, 1.0f},
        {"maximum below minimum", 1.0f, 1.0f, 1.0f, 2.0f, -1.0f, 2.0f},
        {"negative distance counts as 0", -0.5f, 1.0f, 4.0f, 0.5f, -1.0f, 0.5f},
        {"zero to a negative power", 0.0f, -1.0f, 4.0f, 0.5f, -1.0f, 0.5f},
        {"parent radius 0.85 adds 1", 0.0f, 1.0f, 4.0f, 0.5f, 0.85f, 1.5f},
        {"parent radius 0 adds nothing", 0.0f, 1.0f, 4.0f, 0.5f, 0.0f, 0.5f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SLegacyLeafRig rig;
        rig.parent.m_fRadius = c.m_fParentRadius;
        rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, c.m_fDistance);
        rig.leaf.SetFloat(R::R_PLACEMENT_EXPONENT, c.m_fExponent);
        rig.leaf.SetFloat(R::R_PLACEMENT_MAX_DISTANCE, c.m_fMax);
        rig.leaf.SetFloat(R::R_PLACEMENT_MIN_DISTANCE, c.m_fMin);
        rig.leaf.ComputeSpine();
        // The positions below mean something only once the leaf counts as placed, so the case
        // stops here otherwise.
        ASSERT_TRUE(rig.leaf.TestState(CNode::NS_VALID_POSITION));
        ExpectVectorNear(rig.leaf.GetLeafPosition(), SVector3(c.m_fExpected, 0.0f, 5.0f), 1e-5f);
        // With no collision offset pending, the placed position and the final leaf position are
        // the same.
        ExpectVectorNear(rig.leaf.GetPlacedPosition(), SVector3(c.m_fExpected, 0.0f, 5.0f), 1e-5f);
        ExpectVectorNear(rig.leaf.GetLeafDirection(), SVector3(1.0f, 0.0f, 0.0f), 1e-6f);
        EXPECT_EQ(rig.leaf.GetLeafState() & R::LS_WELDED, 0);
    }
}

TEST(CLeafNodePlacement, MaximumEditIsAddedAfterTheCurve)
{
    SLegacyLeafRig rig;
    rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 1.0f);
    // At distance 1 the curve reaches the default maximum of 4, and the edit of 2 carries the leaf
    // on to 6.
    rig.leaf.SetEditOffset(R::R_PLACEMENT_MAX_DISTANCE, 2.0f);
    rig.leaf.ComputeSpine();
    ExpectVectorNear(rig.leaf.GetLeafPosition(), SVector3(6.0f, 0.0f, 5.0f), 1e-5f);
}

TEST(CLeafNodePlacement, AngleTurnsTheStartFrameAboutItsFirstAxis)
{
    // An angle of 1 is half a turn and 0.5 a quarter, which takes the out row from +X to -Z. The
    // first row is the axis of the turn, so it stays +Y for each angle.
    for (const float fAngle : {0.0f, 1.0f, 0.5f})
    {
        SCOPED_TRACE(fAngle);
        SLegacyLeafRig rig;
        rig.leaf.SetFloat(R::R_PLACEMENT_ANGLE, fAngle);
        rig.leaf.ComputeSpine();
        const SMatrix3x3& m = rig.leaf.m_matStartFrame;
        ExpectVectorNear(m.GetRow(0), SVector3(0.0f, 1.0f, 0.0f), 1e-6f);
        if (fAngle == 0.0f)
        {
            ExpectVectorNear(m.GetRow(2), SVector3(1.0f, 0.0f, 0.0f), 1e-6f);
        }
        else if (fAngle == 1.0f)
        {
            // Half a turn reverses the second and third rows.
            ExpectVectorNear(m.GetRow(1), SVector3(0.0f, 0.0f, -1.0f), 1e-6f);
            ExpectVectorNear(m.GetRow(2), SVector3(-1.0f, 0.0f, 0.0f), 1e-6f);
        }
        else
        {
            ExpectVectorNear(m.GetRow(2), SVector3(0.0f, 0.0f, -1.0f), 1e-6f);
        }
    }
}

TEST(CLeafNodePlacement, PendingCollisionOffsetIsAppliedOnce)
{
    SLegacyLeafRig rig;
    rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 0.0f);
    // ComputeSpine uses the offset up: the first run moves the leaf by 1 in Y and zeroes the
    // field, so the second run puts the leaf back on its placed position, which never includes the
    // offset.
    rig.leaf.m_vecCollisionOffset = SVector3(0.0f, 1.0f, 0.0f);
    rig.leaf.ComputeSpine();
    ExpectVectorNear(rig.leaf.GetLeafPosition(), SVector3(0.5f, 1.0f, 5.0f), 1e-6f);
    ExpectVectorNear(rig.leaf.GetPlacedPosition(), SVector3(0.5f, 0.0f, 5.0f), 1e-6f);
    EXPECT_EQ(rig.leaf.GetCollisionOffset(), SVector3());
    rig.leaf.ComputeSpine();
    ExpectVectorNear(rig.leaf.GetLeafPosition(), SVector3(0.5f, 0.0f, 5.0f), 1e-6f);
}

TEST(CLeafNodePlacement, WeldOnAParentWithoutSurfaceFallsBackToDistance)
{
    SLegacyLeafRig rig;
    rig.leaf.SetBool(R::R_PLACEMENT_WELD, true);
    rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 0.0f);
    rig.leaf.ComputeSpine();
    // The weld record exists although the weld found no surface; only the LS_WELDED flag tells
    // whether the leaf is really welded.
    EXPECT_TRUE(rig.leaf.HasWeldRecord());
    EXPECT_EQ(rig.leaf.GetLeafState() & R::LS_WELDED, 0);
    ExpectVectorNear(rig.leaf.GetLeafPosition(), SVector3(0.5f, 0.0f, 5.0f), 1e-6f);
}

TEST(CLeafNodePlacement, WithoutAParentTheLeafIsNotPlacedAndLosesItsMeshes)
{
    CCaptureConsoleApp app;
    LegacyLeafTests::CTestLegacyLeaf leaf;
    // The leaf starts with one mesh so that its loss can be seen: the level record stays in the
    // list and only its mesh pointer becomes null.
    leaf.m_aLodMeshes.resize(1);
    leaf.m_aLodMeshes[0].m_pMesh = std::make_unique<SSkinMesh>();
    leaf.ComputeSpine();
    EXPECT_FALSE(leaf.TestState(CNode::NS_VALID_POSITION));
    ASSERT_EQ(leaf.GetLodRecords().size(), 1u);
    EXPECT_EQ(leaf.GetLodRecords()[0].m_pMesh, nullptr);
    EXPECT_NE(app.TakeText().find("Attempting to compute node with no parent"), std::string::npos);
    SBox box;
    leaf.GetBoundingBox(box);
    EXPECT_EQ(box, SBox(SVector3(), SVector3()));
}

TEST(CLeafNodePlacement, BoundsAreAPointBoxForEmptyCardsAndMissingMeshes)
{
    // Id 0 has no cards yet because BuildGeometry does not run here, and id 5 resolves to null
    // because the rig's leaf has no m_pMesh.
    for (const std::int32_t nGeometry : {0, 5})
    {
        SLegacyLeafRig rig;
        rig.leaf.m_nGeometryId = nGeometry;
        rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 0.0f);
        rig.leaf.ComputeSpine();
        SBox box;
        rig.leaf.GetBoundingBox(box);
        EXPECT_EQ(box, SBox(SVector3(0.5f, 0.0f, 5.0f), SVector3(0.5f, 0.0f, 5.0f))) << nGeometry;
    }
}

TEST(CLeafNodePlacement, CardBoundsSpanHalfTheDiagonal)
{
    SLegacyLeafRig rig;
    rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 0.0f);
    rig.leaf.SetFloat(R::R_LEAVES_SIZE, 4.0f);
    rig.leaf.SetFloat(R::R_CARDS_ASPECT_RATIO, 0.75f);
    rig.PlaceAndBuild();
    // The box is centred on the leaf at (0.5, 0, 5), so 2.5 each way gives X from -2 to 3 and Z
    // from 2.5 to 7.5.
    SBox box;
    rig.leaf.GetBoundingBox(box);
    // 3 by 4: half the diagonal is 2.5.
    ExpectVectorNear(box.m_vecMin, SVector3(-2.0f, -2.5f, 2.5f), 1e-5f);
    ExpectVectorNear(box.m_vecMax, SVector3(3.0f, 2.5f, 7.5f), 1e-5f);
}
