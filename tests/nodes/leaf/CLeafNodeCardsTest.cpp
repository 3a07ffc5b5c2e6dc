/*
 * Builds one leaf card at a time and compares its corners, texture coordinates, normals and state
 * flags with values worked out by hand. Geometry comes from a rig: parameters are set on its leaf
 * first, PlaceAndBuild then reads them, and CardMesh hands back the result. Flip choice, dropping
 * and normal remapping are asked of a bare leaf that is not placed at all. Where an effect is
 * relative, a second rig without the setting supplies the baseline.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/DirectionPacking.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/LeafOrientation.h"
#include "tests/nodes/leaf/LegacyLeafTestNodes.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using LegacyLeafTests::SLegacyLeafRig;
using R = CLeafNode;

namespace
{
// Anything but a single record holding a mesh yields the shared empty mesh, so a failed build
// shows up as a wrong vertex count and not as a null dereference. Check the count before indexing
// vertices. Otherwise the reference points into the leaf's own record, so the leaf must outlive
// it.
const SSkinMesh& CardMesh(const CLeafNode& leaf)
{
    static const SSkinMesh s_empty;
    const std::vector<SLeafLodRecord>& aRecords = leaf.GetLodRecords();
    return aRecords.size() == 1 && aRecords[0].m_pMesh ? *aRecords[0].m_pMesh : s_empty;
}
} // namespace

TEST(CLeafNodeCards, CardCornersFollowSizeAspectAndPivots)
{
    SLegacyLeafRig rig;
    rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 0.0f);
    rig.leaf.SetFloat(R::R_LEAVES_SIZE, 4.0f);
    rig.leaf.SetFloat(R::R_CARDS_ASPECT_RATIO, 0.5f);
    rig.leaf.SetFloat(R::R_CARDS_X_PIVOT_OFFSET, 0.0f);
    rig.leaf.SetFloat(R::R_CARDS_Y_PIVOT_OFFSET, 0.15f);
    rig.PlaceAndBuild();

    // Width is size times aspect, 4 x 0.5 = 2, while height keeps the full size of 4.
    EXPECT_FLOAT_EQ(rig.leaf.GetLeafWidth(), 2.0f);
    EXPECT_FLOAT_EQ(rig.leaf.GetLeafHeight(), 4.0f);
    EXPECT_NE(rig.leaf.GetLeafState() & R::LS_CAMERA_FACING, 0);
    EXPECT_TRUE(rig.leaf.TestState(CNode::NS_HAS_SKIN));
    const SSkinMesh& mesh = CardMesh(rig.leaf);
    ASSERT_EQ(mesh.m_uiNumVertices, 4u);
    ASSERT_EQ(mesh.m_uiNumIndices, 6u);
    // The two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(std::vector<std::uint32_t>(mesh.m_pIndices, mesh.m_pIndices + 6),
              (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(mesh.m_uiNumQuadIndices, 0u);

    // The pivot moves the corners down by 0.15 x 4; without jitter they lie in the leaf's plane.
    const SVector3 P(0.5f, 0.0f, 5.0f);
    // Half the width is 1. Half the height is 2, so the 0.6 shift gives 2 - 0.6 = 1.4 at the top
    // and -2 - 0.6 = -2.6 at the bottom.
    const SVector3 aCorners[4] = {{1.0f, 1.4f, 0.0f}, {-1.0f, 1.4f, 0.0f}, {-1.0f, -2.6f, 0.0f}, {1.0f, -2.6f, 0.0f}};
    const float afU[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float afV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SMeshVertex& v = mesh.m_pVertices[i];
        ExpectVectorNear(v.m_vecPosition, P + aCorners[i], 1e-5f);
        // The rest position is the position as built.
        ExpectVectorNear(SVector3(v.m_afLodData[0], v.m_afLodData[1], v.m_afLodData[2]), v.m_vecPosition, 0.0f);
        EXPECT_EQ(v.m_afTexCoords[0], afU[i]);
        EXPECT_EQ(v.m_afTexCoords[1], afV[i]);
        // U is stored a second time in the vertex extras, and the two copies must agree.
        EXPECT_EQ(mesh.m_pVertexExtras[i].m_afValues7[5], afU[i]);
        EXPECT_EQ(v.m_afLodData[3], 1.0f);
        EXPECT_EQ(v.m_afTexCoords[2], 1.0f);
        EXPECT_EQ(v.m_afTexCoords[3], PackDirection(SVector3(1.0f, 0.0f, 0.0f)));
        EXPECT_EQ(mesh.m_pVertexExtras[i].m_vAmbientOcclusion[3], 1.0f);
    }
}

TEST(CLeafNodeCards, JitterLiftsEachCornerByItsOffset)
{
    SLegacyLeafRig rig;
    rig.leaf.SetFloat(R::R_CARDS_JITTER, 0.5f);
    // The offsets all differ, so swapping two corners cannot go unnoticed.
    const float afOffsets[4] = {0.1f, 0.2f, 0.4f, 0.8f};
    // The offset parameters are reached by counting up from the first, so they must stay
    // consecutive and in corner order.
    for (int i = 0; i < 4; ++i)
        rig.leaf.SetFloat(R::R_CARDS_OFFSET_A + i, afOffsets[i]);
    rig.PlaceAndBuild();
    const SSkinMesh& mesh = CardMesh(rig.leaf);
    ASSERT_EQ(mesh.m_uiNumVertices, 4u);
    // The lift is offset x jitter x width: the last corner rises by 0.8 x 0.5 = 0.4 of the leaf's
    // width.
    const float fJitter = 0.5f * rig.leaf.GetLeafWidth();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(mesh.m_pVertices[i].m_vecPosition.z - rig.leaf.GetLeafPosition().z, afOffsets[i] * fJitter, 1e-5f);
}

TEST(CLeafNodeCards, FlippedCardMirrorsUPivotAndTangent)
{
    SLegacyLeafRig plain;
    plain.leaf.SetFloat(R::R_CARDS_X_PIVOT_OFFSET, 0.2f);
    plain.PlaceAndBuild();
    SLegacyLeafRig flipped;
    flipped.leaf.SetFloat(R::R_CARDS_X_PIVOT_OFFSET, 0.2f);
    flipped.leaf.SetEditCode(R::R_LEAVES_FLIP, 1);
    flipped.PlaceAndBuild();

    EXPECT_NE(flipped.leaf.GetLeafState() & R::LS_FLIPPED, 0);
    // The pivot is mirrored together with the picture, so 0.2 turns into -0.2.
    EXPECT_FLOAT_EQ(flipped.leaf.GetPivotX(), -0.2f);
    EXPECT_FLOAT_EQ(plain.leaf.GetPivotX(), 0.2f);
    const SSkinMesh& a = CardMesh(plain.leaf);
    const SSkinMesh& b = CardMesh(flipped.leaf);
    ASSERT_EQ(b.m_uiNumVertices, 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(b.m_pVertices[i].m_afTexCoords[0], 1.0f - a.m_pVertices[i].m_afTexCoords[0]);
        ExpectVectorNear(b.m_pVertices[i].m_vecTangent, -a.m_pVertices[i].m_vecTangent, 0.0f);
    }
}

TEST(CLeafNodeCards, FlipFollowsTheSeedUnlessTheNodeChooses)
{
    struct SCase
    {
        std::uint32_t m_uiSeed;
        std::int32_t m_nEdit; // -1: no edit
        bool m_bExpected;
    };
    // With no edit the seed decides: 4 flips and 7 does not. Edit code 2 forces the flip off for
    // seed 4, 1 forces it on for seed 7, and 0 leaves the choice to the seed.
    const SCase aCases[] = {{4, -1, true}, {7, -1, false}, {4, 2, false}, {7, 1, true}, {4, 0, true}};
    for (const SCase& c : aCases)
    {
        LegacyLeafTests::CTestLegacyLeaf leaf;
        leaf.SetBool(R::R_LEAVES_FLIP, true);
        leaf.SetSeedId(c.m_uiSeed);
        if (c.m_nEdit >= 0)
            leaf.SetEditCode(R::R_LEAVES_FLIP, c.m_nEdit);
        EXPECT_EQ(leaf.IsFlipped(), c.m_bExpected) << c.m_uiSeed << " " << c.m_nEdit;
    }
}

TEST(CLeafNodeCards, CardSmoothingTiltsEachCornerTowardItsCorner)
{
    SLegacyLeafRig flat;
    flat.PlaceAndBuild();
    const SSkinMesh& a = CardMesh(flat.leaf);
    ASSERT_EQ(a.m_uiNumVertices, 4u);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(a.m_pVertices[i].m_vecNormal, a.m_pVertices[0].m_vecNormal);

    SLegacyLeafRig smooth;
    smooth.leaf.SetFloat(R::R_LIGHTING_CARD_SMOOTHING, 1.0f);
    smooth.PlaceAndBuild();
    const SSkinMesh& b = CardMesh(smooth.leaf);
    ASSERT_EQ(b.m_uiNumVertices, 4u);
    // Each corner's normal turns a right angle toward the corner's diagonal.
    const SVector3 n = a.m_pVertices[0].m_vecNormal;
    const SVector3 tangent = n.Cross(SVector3(0.0f, 0.0f, 1.0f)).Normalized();
    const SVector3 binormal = tangent.Cross(n).Normalized();
    // The targets follow the corner order of the card: right top, left top, left bottom, right
    // bottom, with the tangent as right and the binormal as up.
    const SVector3 aToward[4] = {tangent + binormal, binormal - tangent, -(tangent + binormal), tangent - binormal};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        // The targets are not unit vectors, so directions are compared by angle and not by
        // component.
        EXPECT_NEAR(LeafAngleBetween(b.m_pVertices[i].m_vecNormal, aToward[i]), 0.0f, 0.05f);
    }
}

TEST(CLeafNodeCards, CardOrientationIsAHalfTurnAboutTheThirdAxis)
{
    SLegacyLeafRig rig;
    rig.PlaceAndBuild();
    const SAxisAngle& orientation = rig.leaf.GetAxisAngle();
    EXPECT_NEAR(orientation.m_fAngle, 180.0f, 1e-3f);
    // The sign of the axis is left open because a half turn about +Z and one about -Z are the same
    // rotation.
    EXPECT_NEAR(std::fabs(orientation.m_vecAxis.z), 1.0f, 1e-5f);
}

TEST(CLeafNodeCards, KeepOverrideDecidesDropping)
{
    struct SCase
    {
        std::int32_t m_nOverride; // -1: none
        float m_fLod;
        bool m_bDropped;
    };
    // Without a generator the keep curve is 1 everywhere, so nothing drops on its own.
    const SCase aCases[] = {{-1, 0.0f, false}, {-1, 1.0f, false}, {1, 1.0f, false}, {2, 1.0f, true}, {2, 0.5f, false}};
    for (const SCase& c : aCases)
    {
        LegacyLeafTests::CTestLegacyLeaf leaf;
        if (c.m_nOverride >= 0)
            leaf.SetEditCode(R::R_LOD_KEEP_OVERRIDE, c.m_nOverride);
        // Override 1 keeps the leaf at 1.0. Override 2 drops it there but still keeps it at 0.5.
        EXPECT_EQ(leaf.IsDroppedAtLod(c.m_fLod), c.m_bDropped) << c.m_nOverride << " at " << c.m_fLod;
    }
}

TEST(CLeafNodeCards, DroppedCardHasNoMeshAndNoSkin)
{
    SLegacyLeafRig rig;
    rig.leaf.SetEditCode(R::R_LOD_KEEP_OVERRIDE, 2);
    rig.leaf.ComputeSpine();
    // A valid position rules out failed placement as the reason for the missing mesh below.
    ASSERT_TRUE(rig.leaf.TestState(CNode::NS_VALID_POSITION));
    SLeafLodRecord record;
    SVector3 n(1.0f, 0.0f, 0.0f);
    // The card is built by hand at 1.0, the value at which override 2 drops a leaf.
    rig.leaf.BuildCardMesh(record, 1.0f, n, SVector3(0.0f, 0.0f, 1.0f), SVector3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(record.IsDropped());
    EXPECT_EQ(record.m_pMesh, nullptr);
    EXPECT_FALSE(rig.leaf.TestState(CNode::NS_HAS_SKIN));
}

TEST(CLeafNodeCards, NormalRangeRemapKeepsUnitNormalsWithoutACurve)
{
    LegacyLeafTests::CTestLegacyLeaf leaf;
    const SVector3 v = SVector3(0.3f, -0.4f, 0.5f).Normalized();
    ExpectVectorNear(leaf.RemapNormalRange(v), v, 1e-5f);
    // A zero vector has no direction to normalise, so it must come back as exactly zero and not as
    // NaN.
    EXPECT_EQ(leaf.RemapNormalRange(SVector3()), SVector3());
}
