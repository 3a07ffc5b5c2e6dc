/*
 * Covers leaves that copy a mesh asset instead of a flat card, in two stages. The first group
 * calls ComputeMeshFrame on a bare leaf and checks the axes that result from orientation, hang,
 * alignment and rotation. The second gives a rig an asset made by MakeSquares, runs PlaceAndBuild
 * and checks the copied vertices against that asset. The asset and geometry id must be in place
 * before the build.
 */
#include "nodes/leaf/CLeafNode.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "tests/nodes/leaf/LegacyLeafTestNodes.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using LegacyLeafTests::CTestLegacyLeaf;
using LegacyLeafTests::SLegacyLeafRig;
using R = CLeafNode;

namespace
{
// A mesh of nLods levels; level k holds k + 1 copies of the unit square, so a level can be told by
// its vertex count and copies of one corner share their position. Levels in anEmpty have no vertices.
std::unique_ptr<SMeshInfo> MakeSquares(int nLods, const std::vector<int>& anEmpty = {})
{
    // Three levels, for example, have 4, 8 and 12 vertices when none of them is listed as empty.
    auto pMesh = std::make_unique<SMeshInfo>();
    const CAssets::SMeshLod& square = CLeafMeshNode::BuiltInLeafMesh().m_vLods[0];
    pMesh->m_vLods.resize(std::size_t(nLods));
    for (int k = 0; k < nLods; ++k)
    {
        CAssets::SMeshLod& lod = pMesh->m_vLods[std::size_t(k)];
        // Extents are copied before the empty check, so a level without vertices still has a size.
        lod.Extents = square.Extents;
        if (std::find(anEmpty.begin(), anEmpty.end(), k) != anEmpty.end())
            continue;
        for (int s = 0; s <= k; ++s)
        {
            // The base must be read before the vertices are added. For the second copy it is 4, so
            // index 2 of the square becomes 6.
            const std::int32_t nBase = std::int32_t(lod.Vertices.size());
            lod.Vertices.insert(lod.Vertices.end(), square.Vertices.begin(), square.Vertices.end());
            // Distances run parallel to the vertices, one entry for each, so both arrays have to
            // grow together.
            lod.m_vVertexDistances.insert(lod.m_vVertexDistances.end(), square.m_vVertexDistances.begin(),
                                          square.m_vVertexDistances.end());
            for (const std::int32_t nIndex : square.Indices)
                lod.Indices.push_back(nBase + nIndex);
            for (const std::int32_t nIndex : square.QuadIndices)
                lod.QuadIndices.push_back(nBase + nIndex);
        }
    }
    return pMesh;
}

// A mesh leaf with no alignment or hang, from a start frame set by the test.
void PlainMeshLeaf(CTestLegacyLeaf& leaf, const SMatrix3x3& matStart)
{
    // Alignment and hang would turn the frame further, so both are zeroed to let a case switch on
    // just the effect it checks.
    leaf.SetFloat(R::R_MESHES_ALIGNMENT, 0.0f);
    leaf.SetFloat(R::R_MESHES_HANG, 0.0f);
    leaf.m_matStartFrame = matStart;
}

// Rows are given in the order across, up, out; the third is the direction the leaf faces.
SMatrix3x3 FrameOfRows(const SVector3& r0, const SVector3& r1, const SVector3& r2)
{
    SMatrix3x3 m;
    m.SetRow(0, r0);
    m.SetRow(1, r1);
    m.SetRow(2, r2);
    return m;
}

// An absent mesh is answered with an empty one, which lets a case check for zero vertices without
// a null test.
const SSkinMesh& LeafMesh(const CLeafNode& leaf)
{
    static const SSkinMesh s_empty;
    const std::vector<SLeafLodRecord>& aRecords = leaf.GetLodRecords();
    return aRecords.size() == 1 && aRecords[0].m_pMesh ? *aRecords[0].m_pMesh : s_empty;
}

// The out axis +X, up the limb +Z, across +Y.
const SMatrix3x3 kmatHorizontal = FrameOfRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
} // namespace

TEST(CLeafNodeMeshes, CameraFacingStartsFromTheIdentity)
{
    CTestLegacyLeaf leaf;
    PlainMeshLeaf(leaf, kmatHorizontal);
    leaf.SetInt(R::R_MESHES_ORIENTATION, R::ORIENT_CAMERA_FACING);
    SMatrix3x3 matFrame;
    SVector3 n, b, t;
    leaf.ComputeMeshFrame(R::knBuiltInMesh, matFrame, n, b, t);
    // The start frame was deliberately not the identity, so this shows that a camera-facing leaf
    // ignores it.
    EXPECT_EQ(matFrame, SMatrix3x3());
    EXPECT_EQ(n, SVector3(0, 0, 1));
    EXPECT_EQ(b, SVector3(0, 1, 0));
    EXPECT_EQ(t, SVector3(1, 0, 0));
    EXPECT_NE(leaf.GetLeafState() & R::LS_CAMERA_FACING, 0);
    EXPECT_FLOAT_EQ(leaf.GetLeafWidth(), 4.0f);
}

TEST(CLeafNodeMeshes, HangTurnsTheFaceTowardTheSky)
{
    for (const float fHang : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(fHang);
        CTestLegacyLeaf leaf;
        PlainMeshLeaf(leaf, kmatHorizontal);
        leaf.SetFloat(R::R_MESHES_HANG, fHang);
        SMatrix3x3 matFrame;
        SVector3 n, b, t;
        leaf.ComputeMeshFrame(R::knBuiltInMesh, matFrame, n, b, t);
        // Hang is a fraction of a quarter turn. At 0.5 the angle is 45 degrees and the normal is
        // about (0.707, 0, 0.707); at 1 it points straight up.
        const float fAngle = fHang * 1.5707964f;
        ExpectVectorNear(n, SVector3(std::cos(fAngle), 0.0f, std::sin(fAngle)), 1e-5f);
        EXPECT_EQ(leaf.GetLeafState() & R::LS_CAMERA_FACING, 0);
    }
}

TEST(CLeafNodeMeshes, AlignmentBringsTheLeafUpAcrossItsFace)
{
    CTestLegacyLeaf leaf;
    // The leaf starts with its up axis along +Y and its face along +X. Full alignment turns it a
    // quarter turn about the face, so up becomes +Z and the normal stays put.
    PlainMeshLeaf(leaf, FrameOfRows({0, 0, -1}, {0, 1, 0}, {1, 0, 0}));
    leaf.SetFloat(R::R_MESHES_ALIGNMENT, 1.0f);
    SMatrix3x3 matFrame;
    SVector3 n, b, t;
    leaf.ComputeMeshFrame(R::knBuiltInMesh, matFrame, n, b, t);
    ExpectVectorNear(b, SVector3(0.0f, 0.0f, 1.0f), 1e-5f);
    ExpectVectorNear(n, SVector3(1.0f, 0.0f, 0.0f), 1e-5f);
}

TEST(CLeafNodeMeshes, UnifiedOrientationMirrorsOutAndRightRotations)
{
    // Returns the frame by value from a fresh leaf, so no state carries over from one call to the
    // next.
    auto frameOf = [](std::uint32_t uPlacement, float fOut, float fRight) {
        CTestLegacyLeaf leaf;
        PlainMeshLeaf(leaf, SMatrix3x3());
        leaf.SetBool(R::R_PLACEMENT_UNIFY_ORIENTATION, true);
        leaf.m_nPlacementCode = uPlacement;
        leaf.SetFloat(R::R_MESHES_OUT_ROTATION, fOut);
        leaf.SetFloat(R::R_MESHES_RIGHT_ROTATION, fRight);
        SMatrix3x3 matFrame;
        SVector3 n, b, t;
        leaf.ComputeMeshFrame(R::knBuiltInMesh, matFrame, n, b, t);
        return matFrame;
    };
    // With unified orientation, placement code 1 negates both rotations: 0.25 and 0.1 must act
    // like -0.25 and -0.1 under code 0.
    const SMatrix3x3 matMirrored = frameOf(1, 0.25f, 0.1f);
    const SMatrix3x3 matPlain = frameOf(0, -0.25f, -0.1f);
    for (int r = 0; r < 3; ++r)
        ExpectVectorNear(matMirrored.GetRow(r), matPlain.GetRow(r), 1e-6f);
    // Guards against an empty success: if the rotations were ignored, the frames compared above
    // would match as well.
    EXPECT_NE(frameOf(0, 0.25f, 0.1f), matMirrored);
}

TEST(CLeafNodeMeshes, MeshLeafIsTheAssetScaledAndMovedToTheLeaf)
{
    SLegacyLeafRig rig;
    rig.leaf.m_pMesh = MakeSquares(1);
    // The geometry id makes the leaf use its assigned mesh and not a card.
    rig.leaf.m_nGeometryId = 5;
    rig.leaf.SetFloat(R::R_PLACEMENT_DISTANCE, 0.0f);
    rig.leaf.SetFloat(R::R_LEAVES_SIZE, 2.0f);
    rig.leaf.SetFloat(R::R_MESHES_ALIGNMENT, 0.0f);
    rig.leaf.SetFloat(R::R_MESHES_HANG, 0.0f);
    rig.PlaceAndBuild();
    const SSkinMesh& mesh = LeafMesh(rig.leaf);
    ASSERT_EQ(mesh.m_uiNumVertices, 4u);
    ASSERT_EQ(mesh.m_uiNumIndices, 6u);
    EXPECT_TRUE(rig.leaf.TestState(CNode::NS_HAS_SKIN));
    const CAssets::SMeshLod& square = rig.leaf.m_pMesh->m_vLods[0];
    const SMatrix3x3& F = rig.leaf.m_matStartFrame;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const SMeshVertex& v = mesh.m_pVertices[i];
        // With alignment and hang at zero the start frame is the whole rotation, so a vertex is
        // the asset position rotated, scaled by the size of 2 and moved to the leaf.
        ExpectVectorNear(v.m_vecPosition, rig.leaf.GetLeafPosition() + F.Transform(square.Vertices[i].Position) * 2.0f,
                         1e-5f);
        ExpectVectorNear(SVector3(v.m_afAnchor[0], v.m_afAnchor[1], v.m_afAnchor[2]), rig.leaf.GetLeafPosition(), 0.0f);
        EXPECT_EQ(v.m_afTexCoords[0], square.Vertices[i].TexCoord[0]);
    }
    // A mesh leaf's box is its scale times the farthest extent corner around the leaf.
    SBox box;
    rig.leaf.GetBoundingBox(box);
    // The root of 1.25 is the length of a 1 by 0.5 offset. Scaled by 2 it gives about 2.236, used
    // on all three axes so the box holds whichever way the leaf is turned.
    const float h = 2.0f * std::sqrt(1.25f);
    ExpectVectorNear(box.m_vecMax - rig.leaf.GetLeafPosition(), SVector3(h, h, h), 1e-5f);
}

TEST(CLeafNodeMeshes, FlippedMeshMirrorsXAndReversesTheWinding)
{
    SLegacyLeafRig plain;
    SLegacyLeafRig flipped;
    // Both rigs get the same setup, so the flip edit below is the one difference between them.
    for (SLegacyLeafRig* pRig : {&plain, &flipped})
    {
        pRig->leaf.m_pMesh = MakeSquares(1);
        pRig->leaf.m_nGeometryId = 5;
        pRig->leaf.SetFloat(R::R_MESHES_ALIGNMENT, 0.0f);
        pRig->leaf.SetFloat(R::R_MESHES_HANG, 0.0f);
    }
    flipped.leaf.SetEditCode(R::R_LEAVES_FLIP, 1);
    plain.PlaceAndBuild();
    flipped.PlaceAndBuild();
    const SSkinMesh& a = LeafMesh(plain.leaf);
    const SSkinMesh& b = LeafMesh(flipped.leaf);
    ASSERT_EQ(b.m_uiNumIndices, 6u);
    // Mirroring turns triangles inside out, so the last two indices of each are swapped: 0, 1, 2
    // becomes 0, 2, 1 and 0, 2, 3 becomes 0, 3, 2.
    EXPECT_EQ(std::vector<std::uint32_t>(b.m_pIndices, b.m_pIndices + 6),
              (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    // Across the leaf is the start frame's first row, +Y here.
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        const SVector3 vecA = a.m_pVertices[i].m_vecPosition - plain.leaf.GetLeafPosition();
        const SVector3 vecB = b.m_pVertices[i].m_vecPosition - flipped.leaf.GetLeafPosition();
        ExpectVectorNear(vecB, SVector3(vecA.x, -vecA.y, vecA.z), 1e-5f);
    }
}

TEST(CLeafNodeMeshes, JitterMovesSharedPositionsAlike)
{
    SLegacyLeafRig rig;
    rig.leaf.m_pMesh = MakeSquares(2);
    // Removing the first level leaves the one with two coincident squares as level 0, so vertex i
    // and vertex i + 4 start at the same point.
    rig.leaf.m_pMesh->m_vLods.erase(rig.leaf.m_pMesh->m_vLods.begin());
    rig.leaf.m_nGeometryId = 5;
    rig.leaf.SetFloat(R::R_MESHES_JITTER, 0.3f);
    rig.leaf.SetFloat(R::R_CARDS_OFFSET_A, 0.5f);
    rig.PlaceAndBuild();
    const SSkinMesh& mesh = LeafMesh(rig.leaf);
    ASSERT_EQ(mesh.m_uiNumVertices, 8u);
    // Vertices that share a position must be moved identically, or the surface would tear open at
    // its seams; hence the exact comparison.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(mesh.m_pVertices[i].m_vecPosition, mesh.m_pVertices[i + 4].m_vecPosition) << i;

    // The second rig has the same offset but no jitter setting. It proves that the jitter moved
    // something, since unmoved copies would also agree with each other.
    SLegacyLeafRig still;
    still.leaf.m_pMesh = MakeSquares(1);
    still.leaf.m_nGeometryId = 5;
    still.leaf.SetFloat(R::R_CARDS_OFFSET_A, 0.5f);
    still.PlaceAndBuild();
    bool bAnyMoved = false;
    for (std::uint32_t i = 0; i < 4; ++i)
        bAnyMoved = bAnyMoved || !(LeafMesh(still.leaf).m_pVertices[i].m_vecPosition == mesh.m_pVertices[i].m_vecPosition);
    EXPECT_TRUE(bAnyMoved);
}

TEST(CLeafNodeMeshes, MeshIndexChoosesTheAssetLevel)
{
    struct SCase
    {
        float m_fMeshIndex;
        std::vector<int> m_anEmpty;
        std::uint32_t m_uiVertices;
    };
    // Index 1 picks level 0, 0.5 picks level 1 and 0 picks level 2. If the chosen level is empty
    // the search steps back towards level 0: with 1 and 2 empty, index 0 ends at level 0 and its 4
    // vertices.
    const SCase aCases[] = {
        {1.0f, {}, 4}, {0.5f, {}, 8}, {0.0f, {}, 12}, {0.0f, {2}, 8}, {0.0f, {1, 2}, 4},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fMeshIndex);
        SLegacyLeafRig rig;
        rig.leaf.m_pMesh = MakeSquares(3, c.m_anEmpty);
        rig.leaf.m_nGeometryId = 5;
        rig.leaf.SetFloat(R::R_LOD_MESH_INDEX, c.m_fMeshIndex);
        rig.PlaceAndBuild();
        EXPECT_EQ(LeafMesh(rig.leaf).m_uiNumVertices, c.m_uiVertices);
    }
}

TEST(CLeafNodeMeshes, PuffinessTurnsNormalsAwayFromTheCentre)
{
    SLegacyLeafRig rig;
    rig.leaf.m_pMesh = MakeSquares(1);
    rig.leaf.m_nGeometryId = 5;
    rig.leaf.SetFloat(R::R_LIGHTING_PUFFINESS, 1.0f);
    rig.PlaceAndBuild();
    const SSkinMesh& mesh = LeafMesh(rig.leaf);
    ASSERT_EQ(mesh.m_uiNumVertices, 4u);
    // The centre is the mean of the four built positions, and at full puffiness a normal is the
    // unit vector from there to its vertex.
    SVector3 c;
    for (std::uint32_t i = 0; i < 4; ++i)
        c += mesh.m_pVertices[i].m_vecPosition / 4.0f;
    for (std::uint32_t i = 0; i < 4; ++i)
        ExpectVectorNear(mesh.m_pVertices[i].m_vecNormal, (mesh.m_pVertices[i].m_vecPosition - c).Normalized(), 1e-4f);
}

TEST(CLeafNodeMeshes, MissingAssetBuildsNothing)
{
    SLegacyLeafRig rig;
    // The id asks for a mesh, but no asset is assigned. The leaf must neither fall back to a card
    // nor claim to have a skin.
    rig.leaf.m_nGeometryId = 5;
    rig.PlaceAndBuild();
    EXPECT_EQ(LeafMesh(rig.leaf).m_uiNumVertices, 0u);
    EXPECT_FALSE(rig.leaf.TestState(CNode::NS_HAS_SKIN));
}
