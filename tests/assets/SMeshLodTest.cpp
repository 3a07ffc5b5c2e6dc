/*
 * Checks the mesh record itself: its default values, the vertex order used for welding, and what
 * copying and assigning do. Plain data travels with a copy, but the picking mesh and the ray-cast
 * scene stay with the record they were built for. The tests that need picking data take a
 * one-triangle mesh from a shared helper and build a real scene from it.
 */
#include "assets/SMeshLod.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// One triangle in the plane z = 0, enough for a ray-cast scene.
std::unique_ptr<SSkinMesh> MakePickingMesh()
{
    auto pMesh = std::make_unique<SSkinMesh>();
    std::vector<SMeshVertex> vVertices(3);
    // Vertex 0 keeps its default position and serves as the corner at the origin.
    vVertices[1].m_vecPosition = SVector3(1.0f, 0.0f, 0.0f);
    vVertices[2].m_vecPosition = SVector3(0.0f, 1.0f, 0.0f);
    pMesh->AppendVertices(vVertices, {0, 1, 2});
    return pMesh;
}

} // namespace

TEST(CAssetsSMeshLod, NewRecordIsEmpty)
{
    const CAssets::SMeshLod lod;
    EXPECT_TRUE(lod.Vertices.empty());
    EXPECT_TRUE(lod.Filename.empty());
    const float fMax = std::numeric_limits<float>::max();
    // The box starts inside out, minima at the largest float and maxima at its negative, so the
    // first point replaces both sides: x = 2 gives min(fMax, 2) = 2 and max(-fMax, 2) = 2.
    EXPECT_EQ(lod.Extents, (std::array<float, 6>{fMax, fMax, fMax, -fMax, -fMax, -fMax}));
    EXPECT_EQ(lod.OrigExtents, lod.Extents);
    EXPECT_EQ(lod.OrigScale, 1.0f);
    // A new record counts as loaded although it has no vertices, so this flag does not tell
    // whether there is geometry.
    EXPECT_TRUE(lod.m_bLoaded);
    // Index 0 is a valid vertex, so "none" has to be a negative number.
    EXPECT_EQ(lod.m_nNearestVertex, -1);
    EXPECT_EQ(lod.m_pPickingMesh, nullptr);
    EXPECT_FALSE(lod.m_cRayCast.IsCreated());
    EXPECT_FALSE(lod.m_bCutout || lod.TwoSided || lod.ImproveFolding);
    EXPECT_EQ(lod.Straighten, (std::array<float, 10>{0.5f, 0, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1, 1, 0}));
    EXPECT_EQ(lod.SnapTolerance, 0.0f);
}

TEST(CAssetsSMeshLod, DefaultVertexIsZeroButWhite)
{
    const SMeshLodVertex vertex;
    EXPECT_EQ(vertex.Position, SVector3());
    EXPECT_EQ(vertex.Normal, SVector3());
    // White is also what a text mesh shows when its corner lines leave out the colours.
    EXPECT_EQ(vertex.Color, SVector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(vertex.TexCoord, (std::array<float, 2>{0.0f, 0.0f}));
    EXPECT_EQ(vertex.m_auReserved, (std::array<std::uint32_t, 16>{}));
}

TEST(CAssetsSMeshLod, WeldOrderComparesComponentsInTurn)
{
    using FEdit = std::function<void(SMeshLodVertex&)>;
    struct SCase
    {
        const char* m_pName;
        FEdit m_fnEdit; // applied to the second vertex
        bool m_bFirstLess;
        bool m_bSecondLess;
    };
    // A NaN ends the comparison with neither vertex less. If it were skipped, the normals 0 and 1
    // in that case would decide and make the first vertex less.
    const float fNaN = std::nanf("");
    const SCase aCases[] = {
        {"equal", [](SMeshLodVertex&) {}, false, false},
        {"position x", [](SMeshLodVertex& v) { v.Position.x = 1.0f; }, true, false},
        {"position z decides after equal x, y", [](SMeshLodVertex& v) { v.Position.z = -1.0f; }, false, true},
        {"normal", [](SMeshLodVertex& v) { v.Normal.y = 1.0f; }, true, false},
        {"texture coordinate", [](SMeshLodVertex& v) { v.TexCoord[1] = 0.5f; }, true, false},
        {"second texture coordinate", [](SMeshLodVertex& v) { v.TexCoord2[0] = 0.5f; }, true, false},
        {"colour", [](SMeshLodVertex& v) { v.Color.z = 0.5f; }, false, true},
        {"loaded coordinate ignored", [](SMeshLodVertex& v) { v.LoadedTexCoord[0] = 3.0f; }, false, false},
        {"reserved words ignored", [](SMeshLodVertex& v) { v.m_auReserved[5] = 7; }, false, false},
        {"tangent ignored", [](SMeshLodVertex& v) { v.Tangent.x = 1.0f; }, false, false},
        {"NaN decides nothing", [fNaN](SMeshLodVertex& v) { v.Position.x = fNaN; v.Normal.x = 1.0f; }, false, false},
        {"earlier component wins", [](SMeshLodVertex& v) { v.Position.y = -1.0f; v.Normal.x = 5.0f; }, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const SMeshLodVertex first;
        SMeshLodVertex second;
        c.m_fnEdit(second);
        // Both directions are tested because two vertices count as equal exactly when neither is
        // less. A field that the order ignores can therefore differ between vertices that are
        // equal for welding.
        EXPECT_EQ(MeshVertexLess(first, second), c.m_bFirstLess);
        EXPECT_EQ(MeshVertexLess(second, first), c.m_bSecondLess);
    }
}

TEST(CAssetsSMeshLod, CopyTakesEverythingButThePickingData)
{
    // Declared first and so destroyed last, after the records whose scenes were built while it
    // existed.
    CCaptureConsoleApp app;
    CAssets::SMeshLod source;
    // The values differ from the known defaults, such as OrigScale 4 against 1 and
    // m_nNearestVertex 0 against -1, so a field that the copy leaves out fails its check below. A
    // field added to the record needs a line in both halves of this test.
    source.Vertices.resize(3);
    source.Indices = {0, 1, 2};
    source.QuadIndices = {0, 1, 2, 2};
    source.m_vVertexDistances = {0.0f, 1.0f, 1.0f};
    source.Layers = {{0.1f, 0.2f, 0.3f}};
    source.Filename = "leaf.obj#Stem";
    source.Extents = {0, 0, 0, 1, 1, 1};
    source.OrigScale = 4.0f;
    source.m_bLoaded = false;
    source.m_nNearestVertex = 0;
    source.Anchors.resize(2);
    source.m_vInstances.resize(1);
    source.m_bCutout = true;
    source.CutoutStyle = 2;
    source.Points = {{0.5f, 0.5f}};
    source.Mask = std::vector<bool>(8, true);
    source.CutoutAnchors = {{0.1f, 0.2f}};
    source.AnchorIds = {4};
    source.AnchorSides = {2};
    source.Color = {0xFFFFFFFFu};
    source.CutoutLayers = {std::vector<std::uint8_t>(4, 1)};
    source.Straighten[9] = 0.5f;
    source.m_pPickingMesh = MakePickingMesh();
    source.m_cRayCast.Build(source.m_pPickingMesh.get(), CRayCast::knClosestPoint);
    // Without a scene in the source, the check that the copy has none would prove nothing.
    ASSERT_TRUE(source.m_cRayCast.IsCreated());

    const CAssets::SMeshLod copy(source);

    EXPECT_EQ(copy.Vertices.size(), 3u);
    EXPECT_EQ(copy.Indices, source.Indices);
    EXPECT_EQ(copy.QuadIndices, source.QuadIndices);
    EXPECT_EQ(copy.m_vVertexDistances, source.m_vVertexDistances);
    EXPECT_EQ(copy.Layers, source.Layers);
    EXPECT_EQ(copy.Filename, "leaf.obj#Stem");
    EXPECT_EQ(copy.Extents, source.Extents);
    EXPECT_EQ(copy.OrigScale, 4.0f);
    EXPECT_FALSE(copy.m_bLoaded);
    EXPECT_EQ(copy.m_nNearestVertex, 0);
    EXPECT_EQ(copy.Anchors.size(), 2u);
    EXPECT_EQ(copy.m_vInstances.size(), 1u);
    EXPECT_TRUE(copy.m_bCutout);
    EXPECT_EQ(copy.CutoutStyle, 2);
    EXPECT_EQ(copy.Points, source.Points);
    EXPECT_EQ(copy.Mask, source.Mask);
    EXPECT_EQ(copy.CutoutAnchors, source.CutoutAnchors);
    EXPECT_EQ(copy.AnchorIds, source.AnchorIds);
    EXPECT_EQ(copy.AnchorSides, source.AnchorSides);
    EXPECT_EQ(copy.Color, source.Color);
    EXPECT_EQ(copy.CutoutLayers, source.CutoutLayers);
    EXPECT_EQ(copy.Straighten[9], 0.5f);
    // A copied level therefore starts without picking data and needs its own build before it can
    // be picked.
    EXPECT_EQ(copy.m_pPickingMesh, nullptr);
    EXPECT_FALSE(copy.m_cRayCast.IsCreated());
    // The source keeps its own.
    EXPECT_NE(source.m_pPickingMesh, nullptr);
    EXPECT_TRUE(source.m_cRayCast.IsCreated());
}

TEST(CAssetsSMeshLod, AssignmentFreesTheTargetsPickingData)
{
    CCaptureConsoleApp app;
    CAssets::SMeshLod source;
    source.Filename = "new.obj";
    CAssets::SMeshLod target;
    target.m_pPickingMesh = MakePickingMesh();
    target.m_cRayCast.Build(target.m_pPickingMesh.get(), CRayCast::knClosestPoint);
    ASSERT_TRUE(target.m_cRayCast.IsCreated());

    // The target's picking data was built from its former geometry. Keeping it would let rays hit
    // a shape the record no longer describes, so the assignment has to drop both the mesh and the
    // scene.
    target = source;

    EXPECT_EQ(target.Filename, "new.obj");
    EXPECT_EQ(target.m_pPickingMesh, nullptr);
    EXPECT_FALSE(target.m_cRayCast.IsCreated());

    // Assigning a record to itself keeps what it has.
    source.m_pPickingMesh = MakePickingMesh();
    // Going through a reference keeps compilers from warning about a plain self-assignment.
    // Without a check for identity, the assignment would clear the picking mesh here as it does
    // for other targets.
    const CAssets::SMeshLod& self = source;
    source = self;
    EXPECT_NE(source.m_pPickingMesh, nullptr);
}
