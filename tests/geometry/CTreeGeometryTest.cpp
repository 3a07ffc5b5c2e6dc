#include "geometry/CTreeGeometry.h"

#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "geometry/textures/IUnwrapSettings.h"
#include "scene/wind/CFan.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SBoneRecord.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/geometry/ExportTestTree.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
void AddLibraryMaterial(CTreeModel& model, int nId, const char* pName, float fVariation = 0.0f)
{
    CAssets::SMaterial material;
    material.ID = nId;
    material.Name = pName;
    material.VariationAmount = fVariation;
    model.GetAssets()->GetMaterials().push_back(material);
}

std::size_t CountFaces(const SGeometryNode& node, std::uint32_t uMaterial)
{
    const auto it = node.m_mapFaces.find(uMaterial);
    return it == node.m_mapFaces.end() ? 0 : it->second.size();
}

std::vector<std::string> ChildNames(const SGeometryNode& node)
{
    std::vector<std::string> astrNames;
    for (const SGeometryNode* pChild : node.m_aChildren)
        astrNames.push_back(pChild->m_strName);
    return astrNames;
}
} // namespace

TEST(CTreeGeometry, DefaultOptions)
{
    const SExportOptions o;
    EXPECT_TRUE(o.m_bInclude3dGeometry);
    EXPECT_TRUE(o.m_bIncludeLightmapUVs);
    EXPECT_EQ(o.m_eGroupingLod, 1);
    EXPECT_EQ(o.m_eVertexColorRed, 2);
    EXPECT_EQ(o.m_eVertexColorGreen, 3);
    EXPECT_EQ(o.m_eVertexColorBlue, 4);
    EXPECT_EQ(o.m_eVertexColorAlpha, 1);
    EXPECT_EQ(o.m_eFbxRootObject, 2);
}

TEST(CTreeGeometry, ConstructorBuildsTheExportTransform)
{
    CTreeModel model;
    SExportOptions o;
    o.m_bSwapYZ = true;
    o.m_bFlipX = true;
    o.m_fScale = 2.0f;
    const CTreeGeometry geometry(model, o);
    // Row-vector form: y maps to -z and z to y after the -90 degree turn about X; x is mirrored.
    SMatrix3x3 expected;
    expected.SetIdentity();
    expected.RotateX(-90.0f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(geometry.m_matTransform(r, c), expected(r, c) * (c == 0 ? -2.0f : 2.0f), 1e-6f);

    SExportOptions meters;
    meters.m_eConvertToUnit = 2;
    const CTreeGeometry converted(model, meters);
    EXPECT_NEAR(converted.m_sOptions.m_fScale, 0.3048f, 1e-6f);
    EXPECT_NEAR(converted.m_matTransform(1, 1), 0.3048f, 1e-6f);
    EXPECT_EQ(CTreeGeometry(model, SExportOptions()).m_sOptions.m_fScale, 1.0f);
}

TEST(CTreeGeometry, AddBatchDropsShortRangesAndSplitsBlends)
{
    CTreeModel model;
    auto pMesh = MakeExportGridMesh(2, 1);
    auto pBlend = MakeExportGridMesh(1, 1);
    {
        CTreeGeometry geometry(model, SExportOptions());
        SGeometryBatch batch;
        batch.m_pMesh = pMesh.get();
        batch.m_nFirstIndex = 0;
        batch.m_nEndIndex = 2;
        geometry.AddBatch(batch);
        EXPECT_TRUE(geometry.m_aBatches.empty());
        // The blend part of a dropped batch still arrives.
        batch.m_pBlendMesh = pBlend.get();
        batch.m_nBlendMaterialId = 4;
        geometry.AddBatch(batch);
        ASSERT_EQ(geometry.m_aBatches.size(), 1u);
        EXPECT_TRUE(geometry.m_aBatches[0].m_bBlend);
        EXPECT_EQ(geometry.m_aBatches[0].m_nMaterialId, 4);
        EXPECT_EQ(geometry.m_aBatches[0].m_nEndIndex, 6);
    }
    struct SCase
    {
        int m_nBlends;
        bool m_bGame;
        bool m_bUnwrap;
        std::size_t m_uBatches;
        bool m_bKeepsBlend;
    };
    for (const SCase& c : {SCase{0, true, false, 1, false}, SCase{1, true, false, 2, false},
                           SCase{2, false, false, 2, false}, SCase{1, false, true, 1, true}})
    {
        SExportOptions o;
        o.m_eIncludeVertexBlends = c.m_nBlends;
        o.m_bGameExport = c.m_bGame;
        o.m_bUnwrapUVs = c.m_bUnwrap;
        CTreeGeometry geometry(model, o);
        SGeometryBatch batch;
        batch.m_pMesh = pMesh.get();
        batch.m_pBlendMesh = pBlend.get();
        batch.m_nBlendMaterialId = 4;
        batch.m_nPartIndex = 3;
        geometry.AddBatch(batch);
        ASSERT_EQ(geometry.m_aBatches.size(), c.m_uBatches) << c.m_nBlends;
        EXPECT_EQ(geometry.m_aBatches[0].m_pBlendMesh != nullptr, c.m_bKeepsBlend);
        if (c.m_uBatches == 2)
        {
            EXPECT_TRUE(geometry.m_aBatches[1].m_bBlend);
            EXPECT_EQ(geometry.m_aBatches[1].m_nPartIndex, -1);
        }
    }
}

// Exporters that instance leaf meshes trust the id: it survives only for a leaf that names a mesh
// asset and level the library holds.
TEST(CTreeGeometry, AddBatchKeepsOnlyMeshAssetIdsTheLibraryHolds)
{
    CTreeModel model;
    CAssets& assets = *model.GetAssets();
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Oak leaf", 7)];
    mesh.m_vLods.resize(2);
    mesh.m_vLods[0].Indices = {0, 1, 2};
    auto pMesh = MakeExportGridMesh(1, 1);
    struct SCase
    {
        const char* m_szName;
        int m_nType;
        int m_nAsset;
        int m_nMeshLod;
        int m_nKept;
    };
    const SCase aCases[] = {
        {"leaf placing a held mesh", SGeometryBatch::Leaves, 7, 0, 7},
        {"camera-facing leaf", SGeometryBatch::CameraFacingLeaves, 7, 0, 7},
        {"built-in leaf mesh", SGeometryBatch::Leaves, -3, 0, 0},
        {"mesh the library lacks", SGeometryBatch::Leaves, 8, 0, 0},
        {"level without triangles", SGeometryBatch::Leaves, 7, 1, 0},
        {"level past the asset's levels", SGeometryBatch::Leaves, 7, 2, 0},
        {"branch", SGeometryBatch::Branches, 7, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CTreeGeometry geometry(model, SExportOptions());
        SGeometryBatch batch;
        batch.m_eGeometryType = c.m_nType;
        batch.m_nMeshAssetId = c.m_nAsset;
        batch.m_nMeshLod = c.m_nMeshLod;
        batch.m_pMesh = pMesh.get();
        geometry.AddBatch(batch);
        ASSERT_EQ(geometry.m_aBatches.size(), 1u);
        EXPECT_EQ(geometry.m_aBatches[0].m_nMeshAssetId, c.m_nKept);
    }
}

TEST(CTreeGeometry, AddBoneReplacesAnEqualId)
{
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    SBoneRecord bone;
    bone.m_uiID = 7;
    bone.m_fRadius = 1.0f;
    geometry.AddBone(bone, nullptr);
    geometry.m_mapBones[7].m_aChildIds.push_back(3);
    bone.m_fRadius = 2.0f;
    geometry.AddBone(bone, nullptr);
    ASSERT_EQ(geometry.m_mapBones.size(), 1u);
    EXPECT_EQ(geometry.m_mapBones[7].m_fRadius, 2.0f);
    EXPECT_TRUE(geometry.m_mapBones[7].m_aChildIds.empty());
}

TEST(CTreeGeometry, MakeUniqueName)
{
    std::set<std::string> setUsed;
    EXPECT_EQ(CTreeGeometry::MakeUniqueName("Branch", setUsed), "Branch");
    EXPECT_EQ(CTreeGeometry::MakeUniqueName("Branch", setUsed), "Branch_2");
    EXPECT_EQ(CTreeGeometry::MakeUniqueName("Branch_2", setUsed), "Branch_3");
    EXPECT_EQ(CTreeGeometry::MakeUniqueName("Young Branch", setUsed), "Young_Branch");
    EXPECT_EQ(CTreeGeometry::MakeUniqueName("1_2", setUsed), "1_2");
    EXPECT_EQ(CTreeGeometry::MakeUniqueName("1_2", setUsed), "_2");
}

TEST(CTreeGeometry, GameExportBuildsOneNodePerLodWithItsCounts)
{
    SExportTestTree tree;
    AddLibraryMaterial(tree.m_model, 1, "Bark");
    AddLibraryMaterial(tree.m_model, 2, "Leaf");
    SExportOptions o;
    o.m_bGameExport = true;
    o.m_eAtlasInclude = 0;
    CTreeGeometry geometry(tree.m_model, o);
    tree.Submit(geometry, 2);
    EXPECT_TRUE(geometry.BuildMaterials(nullptr));
    geometry.BuildLods();
    geometry.FinishHierarchy(geometry.m_sRoot, SVector3());

    EXPECT_EQ(ChildNames(geometry.m_sRoot), (std::vector<std::string>{"LOD0", "LOD1"}));
    struct SLodCounts
    {
        std::size_t m_uVertices, m_uBark, m_uLeaves;
    };
    // Quads become two triangles in a game export; each branch mesh keeps its own vertices.
    const SLodCounts aExpected[2] = {{3 * 15 + 2 * 4, 3 * 16, 2 * 2}, {3 * 6 + 2 * 4, 3 * 4, 2 * 2}};
    for (int nLod = 0; nLod < 2; ++nLod)
    {
        const SGeometryNode& lod = *geometry.m_sRoot.m_aChildren[nLod];
        EXPECT_EQ(lod.m_aVertices.size(), aExpected[nLod].m_uVertices) << nLod;
        EXPECT_EQ(lod.m_aPositionIndices.size(), aExpected[nLod].m_uVertices) << nLod;
        EXPECT_EQ(CountFaces(lod, 1), aExpected[nLod].m_uBark) << nLod;
        EXPECT_EQ(CountFaces(lod, 2), aExpected[nLod].m_uLeaves) << nLod;
        EXPECT_EQ(lod.m_nQuadCount, 0u);
        EXPECT_EQ(lod.m_mapFaces.size(), 2u);
    }
    EXPECT_EQ(geometry.m_nNodeCount, 3u);
    EXPECT_EQ(geometry.m_nFaceCount, 3u * 16 + 4 + 3 * 4 + 4);
    EXPECT_EQ(geometry.m_mapMaterials.size(), 2u);
    EXPECT_EQ(geometry.m_mapMaterials[1].Name, "Bark_Mat");
    EXPECT_EQ(geometry.m_mapMaterials[2].Name, "Leaf_Mat");
}

TEST(CTreeGeometry, HierarchyLevelsNameNodesAfterGenerators)
{
    SExportTestTree tree;
    SExportOptions o;
    o.m_nGroupingHierarchyLevel = 3;
    CTreeGeometry geometry(tree.m_model, o);
    tree.Submit(geometry, 1);
    geometry.BuildLods();
    ASSERT_EQ(ChildNames(geometry.m_sRoot), (std::vector<std::string>{"Trunk"}));
    const SGeometryNode& trunk = *geometry.m_sRoot.m_aChildren[0];
    EXPECT_EQ(trunk.m_pSourceNode, &tree.m_trunk);
    ASSERT_EQ(ChildNames(trunk), (std::vector<std::string>{"Branch", "Branch_2"}));
    EXPECT_EQ(ChildNames(*trunk.m_aChildren[1]), (std::vector<std::string>{"Leaf_2"}));
    // Non-game quads stay quads.
    EXPECT_EQ(trunk.m_nQuadCount, 8u);
    EXPECT_EQ(trunk.m_aVertices.size(), 15u);

    SExportOptions all;
    all.m_nGroupingHierarchyLevel = 0;
    CTreeGeometry flat(tree.m_model, all);
    tree.Submit(flat, 1);
    flat.BuildLods();
    EXPECT_TRUE(flat.m_sRoot.m_aChildren.empty());
    EXPECT_EQ(flat.m_sRoot.m_nQuadCount, 3u * 8 + 2);
    flat.CountGeometryNodes();
    EXPECT_EQ(flat.m_nNodeCount, 1u);
}

TEST(CTreeGeometry, MaterialAndTypeGroupingNodes)
{
    SExportTestTree tree;
    AddLibraryMaterial(tree.m_model, 1, "Bark.png");
    AddLibraryMaterial(tree.m_model, 2, "Leaf.tga");
    SExportOptions o;
    o.m_eGrouping = 1;
    CTreeGeometry geometry(tree.m_model, o);
    tree.Submit(geometry, 1);
    EXPECT_TRUE(geometry.BuildMaterials(nullptr));
    geometry.BuildLods();
    // Nodes are named after the safe material names without "_Mat".
    EXPECT_EQ(ChildNames(geometry.m_sRoot), (std::vector<std::string>{"Bark_png", "Leaf_tga"}));
    EXPECT_EQ(geometry.m_sRoot.m_aChildren[0]->m_nQuadCount, 3u * 8);

    o.m_eGrouping = 2;
    CTreeGeometry byType(tree.m_model, o);
    tree.Submit(byType, 1);
    byType.BuildLods();
    EXPECT_EQ(ChildNames(byType.m_sRoot), (std::vector<std::string>{"Branches", "Leaves"}));
}

TEST(CTreeGeometry, DegenerateFacesAreDroppedOrReduced)
{
    CTreeModel model;
    auto pMesh = MakeExportGridMesh(1, 1);
    // The grid's quad is (0, 1, 3, 2). Its corners p0, p1, p2 collinear, p3 off the line: the quad
    // becomes the triangle (i0, i2, i3).
    pMesh->m_pVertices[1].m_vecPosition = SVector3(0.5f, 0.5f, 0.0f);
    pMesh->m_pVertices[3].m_vecPosition = SVector3(1.0f, 1.0f, 0.0f);
    pMesh->m_pVertices[2].m_vecPosition = SVector3(0.0f, 1.0f, 0.0f);
    SExportOptions o;
    CTreeGeometry geometry(model, o);
    SGeometryBatch batch;
    batch.m_pMesh = pMesh.get();
    batch.m_eGeometryType = SGeometryBatch::Branches;
    batch.m_nMaterialId = 1;
    geometry.AddBatch(batch);
    geometry.BuildLods();
    const SGeometryNode::FaceList& aFaces = geometry.m_sRoot.m_mapFaces[1];
    ASSERT_EQ(aFaces.size(), 1u);
    EXPECT_TRUE(aFaces[0].IsTriangle());
    // The collinear corner is used by no face, so it has no export vertex.
    EXPECT_EQ(geometry.m_sRoot.m_aVertices.size(), 3u);
    ExpectVectorNear(geometry.m_sRoot.m_aVertices[aFaces[0].m_aiVertices[2]].m_vecOffset, SVector3(0, 1, 0));

    // A triangle with two equal positions is dropped.
    auto pTriangle = MakeExportGridMesh(1, 1);
    pTriangle->m_uiNumQuadIndices = 0;
    pTriangle->m_pVertices[1].m_vecPosition = pTriangle->m_pVertices[0].m_vecPosition;
    CTreeGeometry second(model, o);
    batch.m_pMesh = pTriangle.get();
    second.AddBatch(batch);
    second.BuildLods();
    EXPECT_EQ(second.m_sRoot.m_nTriangleCount, 1u);
    EXPECT_EQ(second.m_sRoot.m_aVertices.size(), 3u);
}

TEST(CTreeGeometry, LargeNodesAppendTheirBatchesSideBySideAsOneAfterAnother)
{
    CTreeModel model;
    AddLibraryMaterial(model, 1, "Bark");
    AddLibraryMaterial(model, 2, "Leaf");
    // Enough mesh vertices in one node that its batches are converted side by side.
    auto pLarge = MakeExportGridMesh(300, 240, 0.0f, 0.01f);
    auto pSmall = MakeExportGridMesh(40, 30, 1.0f);
    for (std::uint32_t v = 0; v < pLarge->m_uiNumVertices; ++v)
    {
        pLarge->m_pVertices[v].m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
        pLarge->m_pVertices[v].m_uiColor = v * 2654435761u;
    }
    // A quad whose first three corners are collinear, and one collapsed to a point.
    pLarge->m_pVertices[1].m_vecPosition = SVector3(0.005f, 0.0f, 0.0f);
    pLarge->m_pVertices[302].m_vecPosition = pLarge->m_pVertices[301].m_vecPosition;
    pLarge->m_pVertices[303].m_vecPosition = pLarge->m_pVertices[301].m_vecPosition;
    std::vector<SGeometryBatch> aBatches;
    auto add = [&](SSkinMesh* pMesh, int nMaterial, int nType, int nFirst, int nEnd, int nFirstQuad, int nEndQuad) {
        SGeometryBatch& batch = aBatches.emplace_back();
        batch.m_pMesh = pMesh;
        batch.m_nMaterialId = nMaterial;
        batch.m_eGeometryType = nType;
        batch.m_nPartIndex = int(aBatches.size());
        batch.m_nFirstIndex = nFirst;
        batch.m_nEndIndex = nEnd;
        batch.m_nFirstQuadIndex = nFirstQuad;
        batch.m_nEndQuadIndex = nEndQuad;
        batch.m_vecTileShift[0] = 0.25f * float(aBatches.size());
    };
    // Two ranges of one mesh, a whole mesh, triangles only, and leaves of another material.
    add(pLarge.get(), 1, SGeometryBatch::Branches, 0, 60000, 0, 40000);
    add(pLarge.get(), 1, SGeometryBatch::Branches, 60000, 432000, 40000, 288000);
    add(pSmall.get(), 2, SGeometryBatch::Leaves, -1, -1, 0, 0);
    add(pSmall.get(), 1, SGeometryBatch::Branches, 0, 3000, 0, 0);
    add(pLarge.get(), 2, SGeometryBatch::Leaves, 120000, 121200, 0, 0);

    for (const bool bGame : {false, true})
    {
        SExportOptions o;
        o.m_bGameExport = bGame;
        o.m_eAtlasInclude = 0;
        // Everything in one node.
        o.m_eGrouping = 0;
        o.m_nGroupingHierarchyLevel = 0;
        auto build = [&](CTreeGeometry& geometry) {
            for (const SGeometryBatch& batch : aBatches)
                geometry.AddBatch(batch);
            geometry.BuildLods();
        };
        CTreeGeometry sideBySide(model, o);
        build(sideBySide);
        CTreeGeometry oneThread(model, o);
        const int nThreads = omp_get_max_threads();
        omp_set_num_threads(1);
        build(oneThread);
        omp_set_num_threads(nThreads);
        // Inside a parallel region, as when several nodes are appended at once: batch after batch.
        CTreeGeometry oneAfterAnother(model, o);
#pragma omp parallel num_threads(2)
        {
#pragma omp single
            build(oneAfterAnother);
        }
        auto node = [](const CTreeGeometry& geometry) -> const SGeometryNode& {
            return geometry.m_sRoot.m_aChildren.empty() ? geometry.m_sRoot : *geometry.m_sRoot.m_aChildren.front();
        };
        const SGeometryNode& expected = node(oneAfterAnother);
        ASSERT_GT(expected.m_aVertices.size(), 65536u);
        EXPECT_EQ(expected.m_mapFaces.size(), 2u);
        for (const CTreeGeometry* pGeometry : {&sideBySide, &oneThread})
        {
            const SGeometryNode& actual = node(*pGeometry);
            ExpectVectorNear(actual.m_vecPivot, expected.m_vecPivot, 0.0f);
            EXPECT_EQ(actual.m_nTriangleCount, expected.m_nTriangleCount);
            EXPECT_EQ(actual.m_nQuadCount, expected.m_nQuadCount);
            EXPECT_EQ(actual.m_nFaceCount, expected.m_nFaceCount);
            ASSERT_EQ(actual.m_aVertices.size(), expected.m_aVertices.size());
            for (std::size_t i = 0; i < expected.m_aVertices.size(); ++i)
            {
                const SExportVertex& a = actual.m_aVertices[i];
                const SExportVertex& e = expected.m_aVertices[i];
                ASSERT_TRUE(a.m_vecOffset == e.m_vecOffset && a.m_vecAnchor == e.m_vecAnchor
                            && a.m_vecNormal == e.m_vecNormal && a.m_vecTexCoord[0] == e.m_vecTexCoord[0]
                            && a.m_vecTexCoord[1] == e.m_vecTexCoord[1] && a.m_vecColor[0] == e.m_vecColor[0]
                            && actual.ObjectKeyOf(a) == expected.ObjectKeyOf(e) && a.m_eGeometryType == e.m_eGeometryType)
                    << "vertex " << i << (bGame ? " of the game export" : "");
            }
            ASSERT_EQ(actual.m_mapFaces.size(), expected.m_mapFaces.size());
            for (const auto& [uMaterial, aFaces] : expected.m_mapFaces)
            {
                const SGeometryNode::FaceList& aActual = actual.m_mapFaces.at(uMaterial);
                ASSERT_EQ(aActual.size(), aFaces.size()) << uMaterial;
                for (std::size_t f = 0; f < aFaces.size(); ++f)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(aActual[f].m_aiVertices[k], aFaces[f].m_aiVertices[k]) << uMaterial << " face " << f;
            }
        }
    }
}

TEST(CTreeGeometry, FinishingSharesPositionsPerObjectOnly)
{
    CTreeModel model;
    SExportOptions o;
    CTreeGeometry geometry(model, o);
    SGeometryNode& node = geometry.m_sRoot;
    auto addVertex = [&](std::uint64_t uKey, int nType, SVector3 vecPosition) {
        SExportVertex v;
        v.m_uObjectKeyIndex = std::uint32_t(node.m_aObjectKeys.size());
        node.m_aObjectKeys.push_back(uKey);
        v.m_eGeometryType = std::uint8_t(nType);
        v.m_vecOffset = vecPosition;
        v.m_fAmbientOcclusion = 0.5f;
        node.m_aVertices.push_back(v);
    };
    addVertex(1, SGeometryBatch::Branches, SVector3(1, 0, 0));
    addVertex(1, SGeometryBatch::Branches, SVector3(1, 0, 0));
    addVertex(2, SGeometryBatch::Branches, SVector3(1, 0, 0));
    addVertex(3, SGeometryBatch::SubDivBranches, SVector3(0, 0, -0.0f));
    addVertex(4, SGeometryBatch::SubDivBranches, SVector3(0, 0, 0.0f));
    addVertex(5, SGeometryBatch::Leaves, SVector3(2, 0, 0));
    addVertex(5, SGeometryBatch::Leaves, SVector3(2, 0, 0));
    geometry.FinishHierarchy(node, SVector3());
    EXPECT_EQ(node.m_aPositionIndices, (std::vector<std::uint32_t>{0, 2, 3, 5, 6}));
    // Ground strength 1 with neutral settings leaves occlusion unchanged.
    EXPECT_FLOAT_EQ(node.m_aVertices[0].m_fAmbientOcclusion, 0.5f);
}

TEST(CTreeGeometry, FinishingOrdersFacesAndReversesMirroredWinding)
{
    CTreeModel model;
    SExportOptions o;
    o.m_bFlipX = true;
    CTreeGeometry geometry(model, o);
    SGeometryNode& node = geometry.m_sRoot;
    node.m_aVertices.resize(4);
    for (std::size_t i = 0; i < 4; ++i)
        node.m_aVertices[i].m_vecOffset = SVector3(float(i), float(i * i), 0.0f);
    auto quad = [](std::uint32_t uTag) {
        SExportFace f;
        const std::uint32_t a[4] = {uTag, 1, 2, 3};
        std::copy(a, a + 4, f.m_aiVertices);
        return f;
    };
    auto triangle = [](std::uint32_t uTag) {
        SExportFace f;
        const std::uint32_t a[3] = {uTag, 1, 2};
        std::copy(a, a + 3, f.m_aiVertices);
        return f;
    };
    // Q1 T1 Q2 T2, told apart by their first vertex.
    node.m_mapFaces[0] = {quad(0), triangle(1), quad(2), triangle(3)};
    geometry.FinishHierarchy(node, SVector3());
    const SGeometryNode::FaceList& aFaces = node.m_mapFaces[0];
    const std::uint32_t auFirst[4] = {3, 1, 2, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(aFaces[i].m_aiVertices[0], auFirst[i]) << i;
    // Winding reversed: triangles swap corners 1 and 2, quads 1 and 3.
    EXPECT_EQ(aFaces[0].m_aiVertices[1], 2u);
    EXPECT_EQ(aFaces[0].m_aiVertices[2], 1u);
    EXPECT_EQ(aFaces[3].m_aiVertices[1], 3u);
    EXPECT_EQ(aFaces[3].m_aiVertices[3], 1u);
    EXPECT_EQ(aFaces[0].m_aiPositions[1], 2u);
}

// Triangles alone still put the wholly unblended ones first, as a pass from both ends does.
TEST(CTreeGeometry, FinishingPutsUnblendedTrianglesFirst)
{
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    SGeometryNode& node = geometry.m_sRoot;
    node.m_aVertices.resize(4);
    for (std::size_t i = 0; i < 4; ++i)
        node.m_aVertices[i].m_vecOffset = SVector3(float(i), float(i * i), 0.0f);
    node.m_aVertices[3].m_fBlend = 0.5f;
    auto triangle = [](std::uint32_t uTag) {
        SExportFace f;
        const std::uint32_t a[3] = {uTag, 1, 2};
        std::copy(a, a + 3, f.m_aiVertices);
        return f;
    };
    // The first is blended through its vertex 3.
    node.m_mapFaces[0] = {triangle(3), triangle(0), triangle(1)};
    geometry.FinishHierarchy(node, SVector3());
    const SGeometryNode::FaceList& aFaces = node.m_mapFaces[0];
    const std::uint32_t auFirst[3] = {1, 0, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(aFaces[i].m_aiVertices[0], auFirst[i]) << i;
}

TEST(CTreeGeometry, FinishingTheWholeOakInOneNodeIsAlikeOnOneAndEightThreads)
{
    SSampleTree sample;
    ASSERT_TRUE(sample.Load("VFX/Oak.avp"));
    ASSERT_TRUE(sample.Model().ComputeHeadless(0));
    struct SFinished
    {
        std::size_t m_uVertices = 0;
        std::vector<std::uint32_t> m_auPositions;
        std::vector<std::uint32_t> m_auCorners;
        SBox m_box;
    };
    const auto [one, eight] = BuildOnOneAndEightThreads(
        [&]
        {
            // Every batch in the root, so that the numbering of shared positions runs on all threads.
            SExportOptions o;
            o.m_eGrouping = 0;
            CTreeGeometry geometry(sample.Model(), o);
            sample.Model().PrepareForExport(geometry);
            geometry.BuildLods();
            geometry.FinishHierarchy(geometry.m_sRoot, SVector3());
            const SGeometryNode& root = geometry.m_sRoot;
            SFinished finished;
            finished.m_uVertices = root.m_aVertices.size();
            finished.m_auPositions = root.m_aPositionIndices;
            for (const auto& [uMaterial, aFaces] : root.m_mapFaces)
                for (const SExportFace& face : aFaces)
                    finished.m_auCorners.insert(finished.m_auCorners.end(), face.m_aiPositions, face.m_aiPositions + 4);
            finished.m_box = root.m_boxBounds;
            return finished;
        });
    EXPECT_GT(one.m_uVertices, 100000u);
    // Positions are shared, and the bounds hold the tree.
    EXPECT_LT(one.m_auPositions.size(), one.m_uVertices);
    EXPECT_TRUE(one.m_box.IsValid());
    EXPECT_TRUE(one.m_auPositions == eight.m_auPositions);
    EXPECT_TRUE(one.m_auCorners == eight.m_auCorners);
    // Bit for bit, so that a zero keeps its sign.
    EXPECT_EQ(std::memcmp(&one.m_box, &eight.m_box, sizeof(SBox)), 0);
}

TEST(CTreeGeometry, FinishingBoundsOfAnEmptyParent)
{
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    SGeometryNode* pChild = geometry.m_sRoot.AddChild("Child");
    SExportVertex v;
    v.m_vecAnchor = SVector3(10, 20, 30);
    pChild->m_aVertices.push_back(v);
    pChild->m_vecPivot = SVector3(1, 2, 3);
    geometry.FinishHierarchy(geometry.m_sRoot, SVector3());
    ExpectVectorNear(geometry.m_sRoot.m_boxBounds.m_vecMax, SVector3());
    ExpectVectorNear(geometry.m_sRoot.m_boxBoundsAll.m_vecMax, SVector3(10, 20, 30));
    ExpectVectorNear(geometry.m_sRoot.m_vecPivot, SVector3(1, 2, 3));
    EXPECT_EQ(pChild->m_nId, 1);
}

TEST(CTreeGeometry, VertexColorPackingReadsOldValues)
{
    CTreeModel model;
    SExportOptions o;
    o.m_eVertexColorRed = 6;
    o.m_eVertexColorGreen = 1;
    o.m_eVertexColorBlue = 1;
    o.m_eVertexColorAlpha = 2;
    CTreeGeometry geometry(model, o);
    SExportVertex v;
    v.m_vecColor[0] = 0.25f;
    v.m_fAmbientOcclusion = 0.75f;
    geometry.m_sRoot.AddChild("Child")->m_aVertices.push_back(v);
    geometry.ApplyVertexColorPacking(geometry.m_sRoot);
    const float* afColor = geometry.m_sRoot.m_aChildren[0]->m_aVertices[0].m_vecColor;
    EXPECT_EQ(afColor[0], 0.75f);
    EXPECT_EQ(afColor[1], 1.0f);
    EXPECT_EQ(afColor[2], 1.0f);
    EXPECT_EQ(afColor[3], 0.25f);
}

TEST(CTreeGeometry, BatchMaterialKeyOrderAndText)
{
    SBatchMaterialKey a;
    a.m_nMaterialId = 7;
    EXPECT_EQ(a.ToString(), "7_0_0_0_0");
    SBatchMaterialKey b = a;
    b.m_uObject = 1;
    a.m_nAtlas = 0;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    SBatchMaterialKey c = a;
    c.m_nInstance = 1;
    EXPECT_TRUE(b < c);   // the object decides last
}

TEST(CTreeGeometry, ChartTilesPlaceTextureCoordinates)
{
    CTreeModel model;
    auto pMesh = MakeExportGridMesh(1, 1);
    SExportOptions o;
    o.m_bUnwrapUVs = true;
    o.m_bIncludeLightmapUVs = false;
    CTreeGeometry geometry(model, o);
    SGeometryBatch batch;
    batch.m_pMesh = pMesh.get();
    batch.m_eGeometryType = SGeometryBatch::Caps;
    batch.m_nMaterialId = 3;
    geometry.AddBatch(batch);
    const SBatchMaterialKey key = geometry.MakeBatchMaterialKey(geometry.m_aBatches[0], true, false, 0);
    // Without unwrapped-mesh settings every row is stacked, keyed by geometry type.
    EXPECT_EQ(key.m_uSource, std::uint64_t(SGeometryBatch::Caps));
    EXPECT_EQ(key.m_uObject, 0u);
    SUnwrapChart& chart = geometry.m_mapBakedMaterials.at(key);
    EXPECT_FALSE(chart.m_bUnwrapped);
    chart.m_nTile = 1012;
    chart.m_vUvMin[0] = chart.m_vUvMin[1] = 0.0f;
    chart.m_vUvMax[0] = chart.m_vUvMax[1] = 1.0f;
    geometry.BuildLods();
    for (const SExportVertex& v : geometry.m_sRoot.m_aVertices)
    {
        EXPECT_GE(v.m_vecTexCoord[0], 1.0f);
        EXPECT_GE(v.m_vecTexCoord[1], 1.0f);
        EXPECT_EQ(v.m_vecLightmapTexCoord[0], 0.0f);
    }
    ASSERT_EQ(geometry.m_sRoot.m_aVertices.size(), 4u);
    EXPECT_EQ(geometry.m_sRoot.m_aVertices[0].m_vecTexCoord[0], 1.0f);
    EXPECT_EQ(geometry.m_sRoot.m_aVertices[2].m_vecTexCoord[0], 2.0f);
}

namespace
{
class CUdimUnwrapSettings : public IUnwrapSettings
{
public:
    int GetControlMode() const override { return 0; }
    int GetFavorArea() const override { return 0; }
    int GetGeneratorRow(const CGenerator*) const override { return -1; }
    bool IsRowUnwrapped(int) const override { return false; }
    float GetRowScale(int) const override { return 1.0f; }
    bool UsesUdimLayout() const override { return true; }
};
} // namespace

TEST(CTreeGeometry, BakedTextureFileNames)
{
    CTreeModel model;
    CTreeGeometry geometry(model, SExportOptions());
    CAssets::SMaterial material;
    material.AtlasName = "Bark";
    EXPECT_EQ(geometry.GetBakedTextureFileName(material, 0, -1), "");

    geometry.m_strBakeBaseName = "/out/tree_";
    EXPECT_EQ(geometry.GetBakedTextureFileName(material, 0, 1001), "/out/tree_Bark.tif");
    EXPECT_EQ(geometry.GetBakedTextureFileName(material, 2, 1001), "/out/tree_Bark_2.tif");

    const CUdimUnwrapSettings udim;
    geometry.m_pUnwrapSettings = &udim;
    EXPECT_EQ(geometry.GetBakedTextureFileName(material, 0, -1), "/out/tree_Bark.<UDIM>.tif");
    EXPECT_EQ(geometry.GetBakedTextureFileName(material, 11, 1002), "/out/tree_Bark_11.1002.tif");
}

TEST(CTreeGeometry, EngineWindSettingsComeFromTheWindObject)
{
    CTreeModel model;
    ASSERT_NE(model.GetFan(), nullptr);
    model.GetFan()->FindProperty(u"Lumberyard:Detail frequency")->SetReal(2.5f);
    model.GetFan()->FindProperty(u"Lumberyard:Branch amplitude")->SetReal(0.25f);
    model.GetFan()->FindProperty(u"Lumberyard:Edges amplitude")->SetReal(0.125f);
    CTreeGeometry geometry(model, SExportOptions());
    float afSettings[3] = {-1, -1, -1};
    geometry.GetLumberyardWindSettings(afSettings[0], afSettings[1], afSettings[2]);
    EXPECT_FLOAT_EQ(afSettings[0], 2.5f);
    EXPECT_FLOAT_EQ(afSettings[1], 0.25f);
    EXPECT_FLOAT_EQ(afSettings[2], 0.125f);
}
