/*
 * Exercises the mesh, cutout and displacement queries of CAssets on data built in memory, with one
 * small file written where a reload is needed. The tests that need a library create a CAssets, add
 * materials or meshes to it, set the fields the case is about and compare what the query returns.
 * AddMeshWithTriangle supplies the geometry, so the expected positions and distances follow from a
 * right triangle with unit legs at the origin. Order matters in two places: a changed chain link
 * shows up after RebuildLodChains, and a ray can hit after BuildPickingMesh.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/DisplacementNoise.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "tests/assets/MeshTestFiles.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Counts the notifications and ignores their three flags, so a test can tell how often the library
// reported a change but not what kind it was.
class CCountingOwner : public CAssetsOwner
{
public:
    void OnMaterialAssetsChanged(bool, bool, bool) override { ++m_nMaterialAssetsChanged; }
    int m_nMaterialAssetsChanged = 0;
};

// Gives every level the same triangle and the same OrigScale. The positions are stored as they
// are, so with fScale 2 the vertex (1, 0, 0) stands for (2, 0, 0) in file units. The returned
// reference points into the library's own mesh list, so callers finish with it or fetch the mesh
// again after adding another.
CAssets::SMesh& AddMeshWithTriangle(CAssets& assets, const std::string& strName, int nId, float fScale)
{
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh(strName, nId)];
    for (CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        lod.OrigScale = fScale;
        for (const SVector3& v : {SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(0, 1, 0)})
        {
            SMeshLodVertex sVertex;
            sVertex.Position = v;
            lod.Vertices.push_back(sVertex);
        }
        lod.Indices = {0, 1, 2};
        // The distances are derived from the positions, so they are computed after the vertices
        // are in place.
        CAssets::ComputeVertexDistances(lod);
    }
    return mesh;
}

} // namespace

// Grid values sit at whole multiples of 1/size. At (0.25, 0.25) on the 2 x 2 grid the sample lies
// halfway between all four values: (0 + 1 + 2 + 3) / 4 = 1.5. At u = 0.75 it lies between column 1
// and column 0 across the wrap, which gives 1.5 again.
TEST(CAssets, SampleBilinearWrapsAndBlendsNeighbours)
{
    const float afGrid[4] = {0, 1, 2, 3};
    struct SCase
    {
        float u;
        float v;
        float m_fExpected;
    };
    // The last three rows are the edge cases. (1.25, -2.75) wraps to (0.25, 0.25); 0.999999999f
    // rounds to 1.0f and must wrap to column 0 instead of reading past the row; a NaN coordinate
    // counts as 0, so with v = 0.5 the result is the first value of row 1, which is 2.
    const SCase aCases[] = {
        {0.25f, 0.25f, 1.5f}, {0.75f, 0.25f, 1.5f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 1.0f},
        {1.25f, -2.75f, 1.5f}, {0.999999999f, 0.0f, 0.0f}, {NAN, 0.5f, 2.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::to_string(sCase.u) + ", " + std::to_string(sCase.v));
        EXPECT_FLOAT_EQ(CAssets::SampleBilinear(afGrid, 2, 2, sCase.u, sCase.v), sCase.m_fExpected);
    }
    const float fSingle = 7.0f;
    EXPECT_EQ(CAssets::SampleBilinear(&fSingle, 1, 1, 0.3f, 12.7f), 7.0f);
    // A null grid is answered with 0 even though the size claims 2 x 2.
    EXPECT_EQ(CAssets::SampleBilinear(nullptr, 2, 2, 0.3f, 0.7f), 0.0f);
}

TEST(CAssets, SampleDisplacementFallsBackToAHalf)
{
    CAssets assets(nullptr);
    EXPECT_EQ(assets.SampleDisplacement(99, -1, 0.2f, 0.3f), 0.5f);
    EXPECT_EQ(assets.SampleDisplacement(CAssets::c_nDisplacementHeightMap, 99, 0.2f, 0.3f), 0.5f);
    // The new entry has no samples yet, so its ID is known and the answer is still the neutral
    // 0.5.
    const unsigned nIndex = assets.AddRoughness("Bumps", 4);
    EXPECT_EQ(assets.SampleDisplacement(4, -1, 0.2f, 0.3f), 0.5f);

    float afSamples[1] = {0.9f};
    assets.GetRoughnesses()[nIndex].m_pSamples = afSamples;
    assets.GetRoughnesses()[nIndex].m_nWidth = 1;
    assets.GetRoughnesses()[nIndex].m_nHeight = 1;
    EXPECT_FLOAT_EQ(assets.SampleDisplacement(4, -1, 0.2f, 0.3f), 0.9f);
    // The array is a local declared after the library and is destroyed before it, so the pointer
    // is taken back while both still exist.
    assets.GetRoughnesses()[nIndex].m_pSamples = nullptr;
}

TEST(CAssets, SampleDisplacementOfTheNoiseStaysInItsBand)
{
    CAssets assets(nullptr);
    // The 200 points run over roughly -3 to 24 in u and 0 to 14 in v, so negative coordinates and
    // many tiles are covered.
    for (int i = 0; i < 200; ++i)
    {
        const float u = float(i) * 0.137f - 3.0f;
        const float v = float(i) * 0.071f;
        const float fValue = assets.SampleDisplacement(CAssets::c_nDisplacementNoise, -1, u, v);
        EXPECT_GE(fValue, 0.25f);
        EXPECT_LE(fValue, 0.75f);
        // Shifting by whole tiles, one forward in u and three back in v, must give the same value
        // up to rounding.
        EXPECT_NEAR(fValue, assets.SampleDisplacement(CAssets::c_nDisplacementNoise, -1, u + 1.0f, v - 3.0f), 1e-4f);
    }
}

TEST(CAssets, DisplacementNoiseIsQuantisedAndTiles)
{
    const int n = g_nDisplacementNoiseSize;
    float fLargestStep = 0.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float fValue = g_afDisplacementNoise[std::size_t(y) * n + x];
            // The table holds k / 255 - 0.5 for whole k, so this expression gives k back. For
            // example k = 128 is stored as about 0.00196 and returns as 128.
            const float fLevel = fValue * 255.0f + 127.5f;
            EXPECT_NEAR(fLevel, std::round(fLevel), 1e-3f);
            // Neighbours across the wrap are as close as any others.
            const float fRight = g_afDisplacementNoise[std::size_t(y) * n + (x + 1) % n];
            const float fBelow = g_afDisplacementNoise[std::size_t((y + 1) % n) * n + x];
            fLargestStep = std::max({fLargestStep, std::fabs(fValue - fRight), std::fabs(fValue - fBelow)});
        }
    // A limit of 0.15 is about 38 of the 255 steps; a visible seam at the tile border would exceed
    // it.
    EXPECT_LT(fLargestStep, 0.15f);
}

TEST(CAssets, SampleMaskWithoutAnImageIsZero)
{
    CAssets::SMask mask;
    EXPECT_EQ(CAssets::SampleMask(mask, 0.5f, 0.5f), 0.0f);
    float afSamples[4] = {0, 1, 2, 3};
    mask.m_pSamples = afSamples;
    mask.m_nWidth = 2;
    mask.m_nHeight = 2;
    EXPECT_FLOAT_EQ(CAssets::SampleMask(mask, 0.25f, 0.25f), 1.5f);
}

// With c_nCutoutAny the main mesh comes first and the supplemental ones follow, and uPick is taken
// modulo their number: picks 0 to 3 over {10, 11} give 10, 11, 10, 11.
TEST(CAssets, ResolveCutoutMeshPicksAmongTheMaterialsMeshes)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Leaf", 3)];
    material.CutoutMeshID = 10;
    material.SupplementalCutoutMeshIDs = {11};
    const int anAny[4] = {10, 11, 10, 11};
    for (unsigned uPick = 0; uPick < 4; ++uPick)
        EXPECT_EQ(assets.ResolveCutoutMesh(3, CAssets::c_nCutoutAny, uPick), anAny[uPick]);
    EXPECT_EQ(assets.ResolveCutoutMesh(3, CAssets::c_nCutoutMain, 5), 10);
    EXPECT_EQ(assets.ResolveCutoutMesh(3, CAssets::c_nCutoutSupplemental, 5), 11);
    // A plain mesh ID passes through unchanged, even one the material does not use.
    EXPECT_EQ(assets.ResolveCutoutMesh(3, 42, 5), 42);
    // For an unknown material there is nothing to choose from, so the selector itself comes back.
    EXPECT_EQ(assets.ResolveCutoutMesh(99, CAssets::c_nCutoutAny, 5), CAssets::c_nCutoutAny);
    material.SupplementalCutoutMeshIDs.clear();
    // An empty supplemental list gives 0 and must not reach the modulo, which would divide by
    // zero.
    EXPECT_EQ(assets.ResolveCutoutMesh(3, CAssets::c_nCutoutSupplemental, 5), 0);
}

TEST(CAssets, GetCutoutMeshCandidatesListsWhatTheSelectorCanGive)
{
    CAssets assets(nullptr);
    CAssets::SMaterial& material = assets.GetMaterials()[assets.AddMaterial("Leaf", 3)];
    // Starts from an empty vector on every call, because the function appends to what it is given.
    const auto Candidates = [&](int nSelector) {
        std::vector<int> anOut;
        assets.GetCutoutMeshCandidates(3, nSelector, anOut);
        return anOut;
    };
    // With no mesh set, the list still holds one negative entry, so callers must expect values
    // here that are not mesh IDs.
    EXPECT_EQ(Candidates(CAssets::c_nCutoutAny), (std::vector<int>{-3}));
    EXPECT_EQ(Candidates(CAssets::c_nCutoutMain), (std::vector<int>{-1}));
    material.CutoutMeshID = 10;
    material.SupplementalCutoutMeshIDs = {11, 12, 11};
    // Duplicates stay in the list, so 11 counts twice and keeps its double weight when one
    // candidate is drawn.
    EXPECT_EQ(Candidates(CAssets::c_nCutoutAny), (std::vector<int>{10, 11, 12, 11}));
    EXPECT_EQ(Candidates(CAssets::c_nCutoutSupplemental), (std::vector<int>{11, 12, 11}));
    // A plain ID is matched against the supplemental list and listed once per occurrence. The main
    // mesh's ID 10 is not matched there and falls through to -3.
    EXPECT_EQ(Candidates(11), (std::vector<int>{11, 11}));
    EXPECT_EQ(Candidates(10), (std::vector<int>{-3}));

    // The -3 entry goes into an empty vector only; one that already has content stays as it was.
    std::vector<int> anPrefilled = {7};
    assets.GetCutoutMeshCandidates(3, 10, anPrefilled);
    EXPECT_EQ(anPrefilled, (std::vector<int>{7}));
}

TEST(CAssets, GetCutoutMeshNamesAndBoundsCoverTheMeshesThatExist)
{
    CAssets assets(nullptr);
    assets.AddMaterial("Leaf", 3);
    CAssets::SMesh& meshA = AddMeshWithTriangle(assets, "A", 10, 1.0f);
    // Extents hold the three minima and then the three maxima. Joined with B's box, each minimum
    // takes the smaller and each maximum the larger value: {-1, -3, 0, 1, 2, 4}.
    meshA.m_vLods[0].OrigExtents = {-1, 0, 0, 1, 2, 0};
    CAssets::SMesh& meshB = AddMeshWithTriangle(assets, "B", 11, 1.0f);
    meshB.m_vLods[0].OrigExtents = {0, -3, 0, 0.5f, 0, 4};
    assets.GetMaterials()[0].CutoutMeshID = 10;
    // No mesh has ID 99, so it must be skipped in the names, the IDs and the bounds without
    // shifting the entries after it.
    assets.GetMaterials()[0].SupplementalCutoutMeshIDs = {99, 11};

    std::vector<std::string> astrNames;
    std::vector<int> anIds;
    assets.GetCutoutMeshNames(3, astrNames, anIds);
    EXPECT_EQ(astrNames, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(anIds, (std::vector<int>{10, 11}));
    EXPECT_EQ(assets.GetMeshBounds(3), (std::array<float, 6>{-1, -3, 0, 1, 2, 4}));
    EXPECT_EQ(assets.GetMeshBounds(99), CAssets::SMeshLod::EmptyExtents());
}

// Setting a cutout mesh with the last argument true changes the mesh's Flip, and doing it again
// must undo that for each of the eight values.
TEST(CAssets, SetCutoutMeshTwiceGivesTheFlipBack)
{
    CCaptureConsoleApp app;
    CAssets assets(nullptr);
    assets.AddMaterial("Leaf", 3);
    CAssets::SMesh& mesh = AddMeshWithTriangle(assets, "A", 10, 1.0f);
    for (int nFlip = 0; nFlip < 8; ++nFlip)
    {
        SCOPED_TRACE(nFlip);
        mesh.Flip = nFlip;
        assets.SetCutoutMesh(3, 10, true);
        EXPECT_NE(mesh.Flip, nFlip);
        EXPECT_EQ(mesh.WindY, 1.0f);
        assets.SetCutoutMesh(3, 10, true);
        EXPECT_EQ(mesh.Flip, nFlip);
    }
    EXPECT_EQ(assets.GetMaterials()[0].CutoutMeshID, 10);
    // The material takes the ID without checking that such a mesh exists.
    assets.SetCutoutMesh(3, 77, true);
    EXPECT_EQ(assets.GetMaterials()[0].CutoutMeshID, 77);
}

// Level 0 has m_bCutout unset and receives the defaults. Level 1 has it set and must keep its
// pivot and its empty point list, so a user's cutout is not overwritten.
TEST(CAssets, ResetMeshCutoutsGivesUninitialisedLevelsTheDefaultCutout)
{
    CAssets::SMesh mesh;
    mesh.m_vLods[1].m_bCutout = true;
    mesh.m_vLods[1].PivotX = 0.7f;
    CAssets::ResetMeshCutouts(mesh);
    const CAssets::SMeshLod& lod = mesh.m_vLods[0];
    EXPECT_TRUE(lod.m_bCutout);
    EXPECT_EQ(lod.PivotX, 0.5f);
    EXPECT_EQ(lod.PivotY, 0.25f);
    EXPECT_EQ(lod.Points, (std::vector<std::array<float, 2>>{{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}}));
    EXPECT_EQ(lod.Mask.size(), 65536u);
    EXPECT_EQ(lod.Color.size(), 65536u);
    EXPECT_EQ(lod.Color[100], 0xFFFFFFFFu);
    EXPECT_EQ(mesh.m_vLods[1].PivotX, 0.7f);
    EXPECT_TRUE(mesh.m_vLods[1].Points.empty());
}

// A level counts as usable while it has indices. Clearing them leaves A with levels 0 and 1 and B
// with level 0. Appended levels are rescaled by the ratio of the two OrigScale values: B's vertex
// (1, 0, 0) becomes 4 / 2 = 2 in A's chain, and A's becomes 2 / 4 = 0.5 in B's.
TEST(CAssets, RebuildLodChainsJoinsTheLevelsOfNamedMeshes)
{
    CAssets assets(nullptr);
    CAssets::SMesh& meshA = AddMeshWithTriangle(assets, "A", 1, 2.0f);
    meshA.m_vLods[2].Indices.clear();
    CAssets::SMesh& meshB = AddMeshWithTriangle(assets, "B", 2, 4.0f);
    meshB.m_vLods[1].Indices.clear();
    meshB.m_vLods[2].Indices.clear();
    assets.GetMeshes()[0].MoreLodsMeshID = 2;
    assets.GetMeshes()[1].MoreLodsMeshID = 1;
    assets.RebuildLodChains();

    // A: its two usable levels, then B's one at A's scale; the walk ends back at A.
    const SMeshInfo* pChainA = assets.GetMesh(1);
    ASSERT_TRUE(pChainA != nullptr);
    ASSERT_EQ(pChainA->m_vLods.size(), 3u);
    EXPECT_EQ(pChainA->Name, "A");
    EXPECT_EQ(pChainA->m_vLods[2].Vertices[1].Position, SVector3(2, 0, 0));
    // B: its level, then A's two at half the scale.
    const SMeshInfo* pChainB = assets.GetMesh(2);
    ASSERT_EQ(pChainB->m_vLods.size(), 3u);
    EXPECT_EQ(pChainB->m_vLods[0].Vertices[1].Position, SVector3(1, 0, 0));
    EXPECT_EQ(pChainB->m_vLods[1].Vertices[1].Position, SVector3(0.5f, 0, 0));

    // A mesh naming itself, or no mesh, is padded to three levels.
    assets.GetMeshes()[1].MoreLodsMeshID = 2;
    // Chains are fetched again after each rebuild; the pointers taken before it are not used any
    // more.
    assets.RebuildLodChains();
    ASSERT_EQ(assets.GetMesh(2)->m_vLods.size(), 3u);
    EXPECT_TRUE(assets.GetMesh(2)->m_vLods[1].Indices.empty());

    assets.GetMeshes()[0].MoreLodsMeshID = -1;
    assets.RebuildLodChains();
    EXPECT_EQ(assets.GetMeshes()[0].m_pLodChain, nullptr);
    // Without a chain, GetMesh hands out the library's own mesh, seen as its SMeshInfo base.
    EXPECT_EQ(assets.GetMesh(1), static_cast<SMeshInfo*>(&assets.GetMeshes()[0]));
    EXPECT_EQ(assets.GetMesh(99), nullptr);
}

// The missing list is filled during the lookup. The distances are measured from the origin, so the
// triangle gives 0, 1 and 1.
TEST(CAssets, GetMeshComputesMissingVertexDistances)
{
    CAssets assets(nullptr);
    CAssets::SMesh& mesh = AddMeshWithTriangle(assets, "A", 1, 1.0f);
    mesh.m_vLods[0].m_vVertexDistances.clear();
    const SMeshInfo* pMesh = assets.GetMesh(1);
    ASSERT_TRUE(pMesh != nullptr);
    EXPECT_EQ(pMesh->m_vLods[0].m_vVertexDistances, (std::vector<float>{0, 1, 1}));
}

TEST(CAssets, MeshCollectionsEmptyTheirLevelsAndReloadWhenSwitchedOff)
{
    CCaptureConsoleApp app;
    CMeshTestFolder folder;
    CCountingOwner owner;
    CAssets assets(&owner);
    CAssets::SMesh& mesh = AddMeshWithTriangle(assets, "A", 1, 1.0f);
    // The file is twice the size of the triangle in memory and is read when the collection flag is
    // switched off again, since that reloads the level from its Filename.
    mesh.m_vLods[0].Filename = folder.Write("leaf.obj", "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n");
    mesh.m_nCollectionCount = 5;
    CAssets::SetMeshCollection(mesh, true);
    EXPECT_TRUE(assets.IsMeshCollection(1));
    EXPECT_EQ(mesh.m_nCollectionCount, 0);
    for (const CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        EXPECT_TRUE(lod.Vertices.empty());
        EXPECT_EQ(lod.Extents, CAssets::SMeshLod::EmptyExtents());
    }
    CAssets::SetMeshCollection(mesh, false);
    EXPECT_FALSE(assets.IsMeshCollection(1));
    EXPECT_EQ(mesh.m_vLods[0].Vertices.size(), 3u);
    EXPECT_FALSE(assets.IsMeshCollection(99));

    AddMeshWithTriangle(assets, "B", 2, 1.0f).Collection = true;
    AddMeshWithTriangle(assets, "C", 3, 1.0f).Collection = true;
    EXPECT_TRUE(assets.RemoveCollectionMeshes());
    EXPECT_EQ(assets.GetMeshes().size(), 1u);
    // Nothing is left to remove, and the return value says so.
    EXPECT_FALSE(assets.RemoveCollectionMeshes());
    // The counter is never reset, so this covers every call since the library was created.
    EXPECT_EQ(owner.m_nMaterialAssetsChanged, 2);
}

// The ray starts at (0.2, 0.2, 1) and goes straight down. It meets z = 0 inside the triangle
// because 0.2 + 0.2 is below 1, while (2, 2) lies outside. Filling the level is not enough: before
// BuildPickingMesh the same ray misses.
TEST(SMeshInfo, IntersectRayHitsLevelZerosPickingMesh)
{
    CCaptureConsoleApp app;
    ASSERT_NE(app.GetRayTracingDevice(), nullptr) << "no ray-tracing device";
    SMeshInfo mesh;
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    for (const SVector3& v : {SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(0, 1, 0)})
    {
        SMeshLodVertex sVertex;
        sVertex.Position = v;
        sVertex.Normal = SVector3(0, 0, 1);
        lod.Vertices.push_back(sVertex);
    }
    lod.Indices = {0, 1, 2};
    SMeshVertex sHit;
    SMeshVertexExtra sExtra;
    EXPECT_FALSE(mesh.IntersectRay(SVector3(0.2f, 0.2f, 1), SVector3(0, 0, -1), sHit, sExtra));
    mesh.BuildPickingMesh(0);
    EXPECT_TRUE(mesh.IntersectRay(SVector3(0.2f, 0.2f, 1), SVector3(0, 0, -1), sHit, sExtra));
    EXPECT_NEAR(sHit.m_vecPosition.x, 0.2f, 1e-5f);
    EXPECT_FALSE(mesh.IntersectRay(SVector3(2, 2, 1), SVector3(0, 0, -1), sHit, sExtra));
}
