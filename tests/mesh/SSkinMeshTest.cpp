#include "mesh/SSkinMesh.h"

#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinTriangleTable.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/support/SkinMeshIndices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{

std::array<float, 4> Occlusion(const SSkinMesh& cMesh, std::uint32_t i)
{
    const float* p = cMesh.m_pVertexExtras[i].m_vAmbientOcclusion;
    return {p[0], p[1], p[2], p[3]};
}

// A mesh of uVertices numbered vertices, each its own index, vertex v with bone id v + 1; returns
// their positions.
std::vector<SVector3> FillNumberedMesh(SSkinMesh& cMesh, std::uint32_t uVertices)
{
    std::vector<SVector3> aPositions;
    std::vector<std::uint32_t> aIndices;
    for (std::uint32_t v = 0; v < uVertices; ++v)
    {
        aPositions.emplace_back(float(v), float(v % 7) + 1.0f, -float(v));
        aIndices.push_back(v);
    }
    FillSkinMesh(cMesh, aPositions, aIndices);
    for (std::uint32_t v = 0; v < uVertices; ++v)
        cMesh.m_pVertexExtras[v].m_nBoneId = std::int32_t(v + 1);
    return aPositions;
}
} // namespace

// Construction and storage

TEST(SSkinMesh, ConstructedMeshIsEmpty)
{
    const SSkinMesh cMesh;
    EXPECT_EQ(cMesh.m_pVertices, nullptr);
    EXPECT_EQ(cMesh.m_pVertexExtras, nullptr);
    EXPECT_EQ(cMesh.m_pIndices, nullptr);
    EXPECT_EQ(cMesh.m_pQuadIndices, nullptr);
    EXPECT_EQ(cMesh.m_uiNumVertices + cMesh.m_uiMaxVertices + cMesh.m_uiNumIndices + cMesh.m_uiMaxIndices +
                  cMesh.m_uiNumQuadIndices + cMesh.m_uiMaxQuadIndices + cMesh.m_uiComputedVertices,
              0u);
    EXPECT_EQ(cMesh.m_iStripLast, -1);
    EXPECT_EQ(cMesh.m_iStripPrevious, -1);
    EXPECT_EQ(cMesh.m_cBounds.m_vecMin, SVector3(FLT_MAX, FLT_MAX, FLT_MAX));
    EXPECT_EQ(cMesh.m_cBounds.m_vecMax, SVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    EXPECT_TRUE(cMesh.m_bStripParity);
    EXPECT_FALSE(cMesh.m_bHasWindExtra || cMesh.m_bOwnerFlag1 || cMesh.m_bOwnerFlag2 || cMesh.m_bAnchorValid ||
                 cMesh.m_bExportRelative || cMesh.m_bVertexPivots);
    EXPECT_FALSE(cMesh.m_pTriangleTable);
    EXPECT_TRUE(cMesh.m_vAmbientOcclusion.empty());
}

TEST(SSkinMesh, ResizeVerticesKeepsStorageWhenItSuffices)
{
    SSkinMesh cMesh;
    cMesh.ResizeVertices(4);
    cMesh.m_pVertices[1].m_vecPosition = SVector3(1, 2, 3);
    SMeshVertex* pBlock = cMesh.m_pVertices;

    cMesh.ResizeVertices(2);
    EXPECT_EQ(cMesh.m_pVertices, pBlock);
    EXPECT_EQ(cMesh.m_uiNumVertices, 2u);
    EXPECT_EQ(cMesh.m_uiMaxVertices, 4u);
    EXPECT_EQ(cMesh.m_uiComputedVertices, 2u);
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3(1, 2, 3));
}

TEST(SSkinMesh, ResizeVerticesGrowsToExactlyTheCountAndLosesTheContents)
{
    SSkinMesh cMesh;
    cMesh.ResizeVertices(2);
    cMesh.m_pVertices[1].m_vecPosition = SVector3(1, 2, 3);

    cMesh.ResizeVertices(7);
    EXPECT_EQ(cMesh.m_uiMaxVertices, 7u);
    EXPECT_EQ(cMesh.m_uiNumVertices, 7u);
    EXPECT_EQ(cMesh.m_uiComputedVertices, 7u);
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3());
    // The extras follow the vertices in the same block.
    EXPECT_EQ(static_cast<void*>(cMesh.m_pVertexExtras), static_cast<void*>(cMesh.m_pVertices + 7));
}

TEST(SSkinMesh, ResizeVerticesUnfilledLeavesOnlyANewBlockToTheCaller)
{
    SSkinMesh cMesh;
    EXPECT_EQ(cMesh.ResizeVerticesUnfilled(6), 0u);
    EXPECT_EQ(cMesh.m_uiMaxVertices, 6u);
    EXPECT_EQ(cMesh.m_uiNumVertices, 6u);
    EXPECT_EQ(cMesh.m_uiComputedVertices, 6u);
    cMesh.FillVertices(0, 6);
    cMesh.m_pVertices[4].m_vecPosition = SVector3(1, 2, 3);

    // Storage that suffices keeps its contents, and nothing is left to fill.
    EXPECT_EQ(cMesh.ResizeVerticesUnfilled(5), 6u);
    EXPECT_EQ(cMesh.m_uiNumVertices, 5u);
    EXPECT_EQ(cMesh.m_pVertices[4].m_vecPosition, SVector3(1, 2, 3));
    EXPECT_EQ(cMesh.ResizeVerticesUnfilled(0), 6u);
}

TEST(SSkinMesh, ResizeIndexListsFollowTheSizingRule)
{
    SSkinMesh cMesh;
    cMesh.ResizeIndices(6);
    cMesh.m_pIndices[5] = 9;
    cMesh.ResizeIndices(3);
    cMesh.ResizeIndices(6);
    EXPECT_EQ(cMesh.m_uiMaxIndices, 6u);
    EXPECT_EQ(cMesh.m_pIndices[5], 9u);

    cMesh.ResizeQuadIndices(8);
    cMesh.ResizeQuadIndices(12);
    EXPECT_EQ(cMesh.m_uiNumQuadIndices, 12u);
    EXPECT_EQ(cMesh.m_uiMaxQuadIndices, 12u);
}

TEST(SSkinMesh, CheckVertexCountRejectsMoreVerticesThanComputed)
{
    CCaptureConsoleApp app;
    SSkinMesh cMesh;
    cMesh.ResizeVertices(4);

    cMesh.CheckVertexCount(5);
    EXPECT_EQ(app.TakeText(), "<error>[INTERNAL ERROR] Actual vertices used greater than number computed.\n");
    EXPECT_EQ(cMesh.m_uiNumVertices, 4u);

    cMesh.CheckVertexCount(3);
    EXPECT_EQ(app.TakeText(), "");
    EXPECT_EQ(cMesh.m_uiNumVertices, 3u);
    EXPECT_EQ(cMesh.m_uiComputedVertices, 4u);
}

TEST(SSkinMesh, ReduceVertexCountStopsAtZero)
{
    SSkinMesh cMesh;
    cMesh.ResizeVertices(4);
    cMesh.ReduceVertexCount(1);
    EXPECT_EQ(cMesh.m_uiNumVertices, 3u);
    cMesh.ReduceVertexCount(10);
    EXPECT_EQ(cMesh.m_uiNumVertices, 0u);
}

TEST(SSkinMesh, ClearReleasesStorageAndKeepsTheRest)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.SetQuadIndices({0, 1, 2, 2}, true);
    cMesh.BuildTriangleNormals();
    cMesh.m_vAmbientOcclusion.resize(3);
    cMesh.SetAnchor({1, 2, 3}, true);

    cMesh.Clear();
    EXPECT_EQ(cMesh.m_pVertices, nullptr);
    EXPECT_EQ(cMesh.m_pIndices, nullptr);
    EXPECT_EQ(cMesh.m_pQuadIndices, nullptr);
    EXPECT_EQ(cMesh.m_uiMaxVertices + cMesh.m_uiMaxIndices + cMesh.m_uiMaxQuadIndices, 0u);
    EXPECT_FALSE(cMesh.m_pTriangleTable);
    EXPECT_TRUE(cMesh.m_vAmbientOcclusion.empty());
    EXPECT_EQ(cMesh.m_vAnchor, SVector3(1, 2, 3));
    EXPECT_TRUE(cMesh.m_bAnchorValid);
}

// A mesh whose extra records no reader needs hands back their pages: the vertices, the index
// lists and the counts stay as they were.
TEST(SSkinMesh, ReleaseVertexExtrasKeepsTheVertices)
{
    constexpr std::uint32_t kuVertices = 40000;
    SSkinMesh cMesh;
    const std::vector<SVector3> aPositions = FillNumberedMesh(cMesh, kuVertices);
    SMeshVertex* pBlock = cMesh.m_pVertices;

    cMesh.ReleaseVertexExtras();
    EXPECT_EQ(cMesh.m_pVertices, pBlock);
    EXPECT_EQ(cMesh.m_uiNumVertices, kuVertices);
    EXPECT_EQ(cMesh.m_uiNumIndices, kuVertices);
    std::uint32_t uChanged = 0;
    for (std::uint32_t v = 0; v < kuVertices; ++v)
        if (!(cMesh.m_pVertices[v].m_vecPosition == aPositions[v]) || cMesh.m_pIndices[v] != v)
            ++uChanged;
    EXPECT_EQ(uChanged, 0u);
#if defined(__linux__)
    // Inside the block the pages were handed back: they read as zeros.
    EXPECT_EQ(cMesh.m_pVertexExtras[kuVertices / 2].m_nBoneId, 0);
#endif
}

// A converted mesh hands back the pages of the vertices no later reader needs: every vertex and
// extra record from the given index on, the index lists and the counts stay as they were.
TEST(SSkinMesh, ReleaseVerticesBeforeKeepsEverythingFromTheIndexOn)
{
    constexpr std::uint32_t kuVertices = 40000;
    for (const std::uint32_t uEnd : {0u, 1u, 12345u, 20001u, kuVertices - 1, kuVertices, kuVertices + 7})
    {
        SCOPED_TRACE(uEnd);
        SSkinMesh cMesh;
        const std::vector<SVector3> aPositions = FillNumberedMesh(cMesh, kuVertices);
        SMeshVertex* pBlock = cMesh.m_pVertices;

        cMesh.ReleaseVerticesBefore(uEnd);
        EXPECT_EQ(cMesh.m_pVertices, pBlock);
        EXPECT_EQ(cMesh.m_uiNumVertices, kuVertices);
        EXPECT_EQ(cMesh.m_uiNumIndices, kuVertices);
        std::uint32_t uChanged = 0;
        for (std::uint32_t v = std::min(uEnd, kuVertices); v < kuVertices; ++v)
            if (!(cMesh.m_pVertices[v].m_vecPosition == aPositions[v]) || cMesh.m_pVertexExtras[v].m_nBoneId != std::int32_t(v + 1)
                || cMesh.m_pIndices[v] != v)
                ++uChanged;
        EXPECT_EQ(uChanged, 0u);
#if defined(__linux__)
        // Well inside the released range the pages were handed back: they read as zeros.
        if (uEnd >= 12345u)
        {
            EXPECT_EQ(cMesh.m_pVertices[uEnd / 2].m_vecPosition, SVector3(0, 0, 0));
            EXPECT_EQ(cMesh.m_pVertexExtras[uEnd / 2].m_nBoneId, 0);
        }
#endif
        // The index lists are read after the vertices: none of them is released.
        for (std::uint32_t v = 0; v < std::min(uEnd, kuVertices); ++v)
            if (cMesh.m_pIndices[v] != v)
                ++uChanged;
        EXPECT_EQ(uChanged, 0u);
    }
}

// Converted meshes cleared together hand back only whole pages of their own blocks: the meshes
// between them in the heap, which share their blocks' edge pages, keep every value.
TEST(SSkinMesh, ClearReleasingPagesLeavesTheOtherMeshesWhole)
{
    // Small meshes of a few pages each, made one after the other as a compute makes them.
    constexpr std::uint32_t kuMeshes = 24;
    std::vector<std::unique_ptr<SSkinMesh>> apMeshes;
    std::vector<std::vector<SVector3>> aaPositions;
    for (std::uint32_t m = 0; m < kuMeshes; ++m)
    {
        apMeshes.push_back(std::make_unique<SSkinMesh>());
        aaPositions.push_back(FillNumberedMesh(*apMeshes.back(), 300 + 97 * m));
    }
    SSkinMesh cEmpty;
    std::vector<SSkinMesh*> apCleared = {nullptr, &cEmpty};
    for (std::uint32_t m = 0; m < kuMeshes; m += 2)
        apCleared.push_back(apMeshes[m].get());

    SSkinMesh::ClearReleasingPages(apCleared);
    for (std::uint32_t m = 0; m < kuMeshes; ++m)
    {
        SCOPED_TRACE(m);
        const SSkinMesh& cMesh = *apMeshes[m];
        if (m % 2 == 0)
        {
            EXPECT_EQ(cMesh.m_pVertices, nullptr);
            EXPECT_EQ(cMesh.m_pIndices, nullptr);
            EXPECT_EQ(cMesh.m_uiMaxVertices + cMesh.m_uiMaxIndices, 0u);
            continue;
        }
        ASSERT_EQ(cMesh.m_uiNumVertices, aaPositions[m].size());
        std::uint32_t uChanged = 0;
        for (std::uint32_t v = 0; v < cMesh.m_uiNumVertices; ++v)
            if (!(cMesh.m_pVertices[v].m_vecPosition == aaPositions[m][v]) ||
                cMesh.m_pVertexExtras[v].m_nBoneId != std::int32_t(v + 1) || cMesh.m_pIndices[v] != v)
                ++uChanged;
        EXPECT_EQ(uChanged, 0u);
    }
    EXPECT_EQ(cEmpty.m_pVertices, nullptr);
}

TEST(SSkinMesh, ResetCountsKeepsStorage)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.m_uiBufferVertexEnd = 3;
    SMeshVertex* pBlock = cMesh.m_pVertices;

    cMesh.ResetCounts();
    EXPECT_EQ(cMesh.m_uiNumVertices + cMesh.m_uiNumIndices + cMesh.m_uiBufferVertexEnd, 0u);
    EXPECT_EQ(cMesh.m_pVertices, pBlock);
    EXPECT_EQ(cMesh.m_uiMaxVertices, 3u);
}

TEST(SSkinMesh, CopyFromCopiesGeometryAndKeepsOwnPlacement)
{
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    cSource.SetQuadIndices({0, 1, 2, 2}, true);
    cSource.m_pVertexExtras[2].m_nBoneId = 7;
    cSource.SetAnchor({1, 2, 3}, true);
    cSource.m_vAmbientOcclusion = {{0, 0, 0, 0.5f}};
    cSource.m_iStripLast = 4;
    cSource.m_bOwnerFlag2 = true;
    cSource.m_bStripParity = false;
    cSource.m_bExportRelative = true;
    cSource.SetBounds({{0, 0, 0}, {1, 1, 1}});
    cSource.BuildTriangleNormals();

    SSkinMesh cCopy;
    cCopy.m_bExportRelative = false;
    cCopy.m_uiBufferIndexEnd = 9;
    cCopy.m_uiBufferVertexEnd = 5;
    cCopy.m_nTileU = 2;
    cCopy.CopyFrom(cSource);

    EXPECT_NE(cCopy.m_pVertices, cSource.m_pVertices);
    EXPECT_EQ(cCopy.m_uiNumVertices, 3u);
    EXPECT_EQ(cCopy.m_uiComputedVertices, 3u);
    EXPECT_EQ(cCopy.m_pVertices[1].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_EQ(cCopy.m_pVertexExtras[2].m_nBoneId, 7);
    EXPECT_EQ(Indices(cCopy), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 2}));
    EXPECT_EQ(Quads(cCopy), (std::vector<std::uint32_t>{0, 1, 2, 2}));
    EXPECT_EQ(cCopy.m_vAnchor, SVector3(1, 2, 3));
    EXPECT_TRUE(cCopy.m_bAnchorValid);
    EXPECT_TRUE(cCopy.m_bOwnerFlag2);
    EXPECT_FALSE(cCopy.m_bStripParity);
    EXPECT_EQ(cCopy.m_iStripLast, 4);
    EXPECT_EQ(cCopy.m_vAmbientOcclusion.size(), 1u);
    ASSERT_TRUE(cCopy.m_pTriangleTable);
    EXPECT_EQ(cCopy.m_pTriangleTable->m_aNormals[0], SVector3(0, 0, 1));
    // Its own bounds, export mode, buffer vertex range and tile stay; the index range is reset.
    EXPECT_FALSE(cCopy.m_cBounds.IsValid());
    EXPECT_FALSE(cCopy.m_bExportRelative);
    EXPECT_EQ(cCopy.m_uiBufferIndexEnd, 0u);
    EXPECT_EQ(cCopy.m_uiBufferVertexEnd, 5u);
    EXPECT_EQ(cCopy.m_nTileU, 2);
}

TEST(SSkinMesh, CopyFromEmptySourceReleasesAllStorage)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.SetQuadIndices({0, 1, 2, 2}, true);
    cMesh.BuildTriangleNormals();

    cMesh.CopyFrom(SSkinMesh());
    EXPECT_EQ(cMesh.m_pVertices, nullptr);
    EXPECT_EQ(cMesh.m_pVertexExtras, nullptr);
    EXPECT_EQ(cMesh.m_pIndices, nullptr);
    EXPECT_EQ(cMesh.m_pQuadIndices, nullptr);
    EXPECT_EQ(cMesh.m_uiMaxVertices + cMesh.m_uiMaxIndices + cMesh.m_uiMaxQuadIndices, 0u);
    EXPECT_FALSE(cMesh.m_pTriangleTable);
}

TEST(SSkinMesh, CopyConstructionIsDeep)
{
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    SSkinMesh cCopy(cSource);
    cSource.m_pVertices[0].m_vecPosition = SVector3(5, 5, 5);
    EXPECT_EQ(cCopy.m_pVertices[0].m_vecPosition, SVector3());
    EXPECT_EQ(Indices(cCopy), Indices(cSource));
}

TEST(SSkinMesh, MovedMeshesKeepEverything)
{
    // A growing list relocates its meshes by moving them.
    std::vector<SSkinMesh> aMeshes(1);
    FillUnitTriangle(aMeshes[0]);
    aMeshes[0].SetBounds({{0, 0, 0}, {1, 1, 0}});
    aMeshes[0].m_nTileV = 3;
    aMeshes[0].m_bExportRelative = true;
    aMeshes[0].m_bStripParity = false;
    const SMeshVertex* pBlock = aMeshes[0].m_pVertices;
    for (int i = 0; i < 20; ++i)
        aMeshes.emplace_back();

    const SSkinMesh& cMoved = aMeshes[0];
    EXPECT_EQ(cMoved.m_pVertices, pBlock);
    EXPECT_EQ(cMoved.m_uiNumIndices, 3u);
    EXPECT_EQ(cMoved.m_cBounds, SBox({0, 0, 0}, {1, 1, 0}));
    EXPECT_EQ(cMoved.m_nTileV, 3);
    EXPECT_TRUE(cMoved.m_bExportRelative);
    EXPECT_FALSE(cMoved.m_bStripParity);

    SSkinMesh cTarget;
    FillUnitTriangle(cTarget);
    cTarget = std::move(aMeshes[0]);
    EXPECT_EQ(cTarget.m_pVertices, pBlock);
    EXPECT_EQ(aMeshes[0].m_pVertices, nullptr);
    EXPECT_TRUE(aMeshes[0].m_bStripParity);
}

TEST(SSkinMesh, AppendVerticesKeepsTheOldVerticesAndExtrasWhenTheBlockGrows)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.m_pVertexExtras[1].m_nBoneId = 3;
    cMesh.m_pVertexExtras[1].m_vAmbientOcclusion[3] = 0.25f;

    cMesh.AppendVertices({MakeVertex({0, 0, 1}), MakeVertex({1, 0, 1})}, {0, 3, 4});
    EXPECT_EQ(cMesh.m_uiNumVertices, 5u);
    EXPECT_EQ(cMesh.m_uiMaxVertices, 5u);
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_EQ(cMesh.m_pVertices[4].m_vecPosition, SVector3(1, 0, 1));
    EXPECT_EQ(cMesh.m_pVertexExtras[1].m_nBoneId, 3);
    EXPECT_EQ(cMesh.m_pVertexExtras[1].m_vAmbientOcclusion[3], 0.25f);
    // New extras get the working defaults.
    EXPECT_EQ(Occlusion(cMesh, 4), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(cMesh.m_pVertexExtras[4].m_vSavedPosition.x, -FLT_MAX);
    // Appended indices are taken as they are.
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 1, 2, 0, 3, 4}));
}

TEST(SSkinMesh, SetQuadIndicesBuildsTwoTrianglesPerWholeQuad)
{
    struct SCase
    {
        std::vector<std::uint32_t> aQuads;
        bool bKeep;
        std::vector<std::uint32_t> aTriangles;
        std::vector<std::uint32_t> aKept;
    };
    const SCase aCases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, true, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{0, 1, 2, 3, 4, 5}, true, {0, 1, 2, 0, 2, 3}, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, false, {0, 1, 2, 0, 2, 3}, {}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.aQuads.size());
        SSkinMesh cMesh;
        cMesh.SetQuadIndices(sCase.aQuads, sCase.bKeep);
        EXPECT_EQ(Indices(cMesh), sCase.aTriangles);
        EXPECT_EQ(Quads(cMesh), sCase.aKept);
        if (!sCase.bKeep)
        {
            EXPECT_EQ(cMesh.m_pQuadIndices, nullptr);
        }
    }
}

TEST(SSkinMesh, SetVerticesLeavesExtrasAlone)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.m_pVertexExtras[0].m_nBoneId = 5;
    cMesh.SetVertices({MakeVertex({7, 0, 0}), MakeVertex({8, 0, 0})});
    EXPECT_EQ(cMesh.m_uiNumVertices, 2u);
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3(8, 0, 0));
    EXPECT_EQ(cMesh.m_pVertexExtras[0].m_nBoneId, 5);
}

// Anchor, bounds and placement

TEST(SSkinMesh, ExpandBoundsVisitsIndexedPositionsWithTheAnchor)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}, {1, 2, 0}, {0, 1, 3}, {50, 50, 50}}, {0, 1, 2});
    SBox cBox;
    cMesh.ExpandBounds(cBox);
    EXPECT_EQ(cBox, SBox({0, 0, 0}, {1, 2, 3}));

    cMesh.SetAnchor({10, 0, 0}, true);
    cBox.Reset();
    cMesh.ExpandBounds(cBox);
    EXPECT_EQ(cBox, SBox({10, 0, 0}, {11, 2, 3}));

    SMatrix4x4 matTransform;
    matTransform.SetTranslation({0, 0, 100});
    cBox.Reset();
    ExpandBoundsByIndexedPoints(cMesh, cBox, matTransform);
    EXPECT_EQ(cBox, SBox({10, 0, 100}, {11, 2, 103}));
}

TEST(SSkinMesh, ExpandBoundsSkipsPositionsWithNaN)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{std::numeric_limits<float>::quiet_NaN(), 0, 0}}, {0, 0, 0});
    SBox cBox;
    cMesh.ExpandBounds(cBox);
    EXPECT_EQ(cBox, SBox());
}

TEST(SSkinMesh, TranslateMovesPositionsAndLodPositionsOnly)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.SaveRestPositions();
    cMesh.m_pVertices[1].m_afAnchor[0] = 4;

    cMesh.Translate({0, 0, 0});
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3(1, 0, 0));

    cMesh.Translate({1, 2, 3});
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3(0, -2, -3));
    EXPECT_EQ(cMesh.m_pVertices[1].m_afLodData[0], 0.0f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_afLodData[2], -3.0f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_afAnchor[0], 4.0f);
}

TEST(SSkinMesh, ApplyAnchorWritesPivotsUnlessVerticesKeepTheirOwn)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.SetAnchor({1, 2, 3}, false);
    cMesh.m_bVertexPivots = true;
    cMesh.ApplyAnchor();
    EXPECT_EQ(cMesh.m_pVertices[2].m_afAnchor[1], 0.0f);

    cMesh.m_bVertexPivots = false;
    cMesh.ApplyAnchor();
    EXPECT_EQ(cMesh.m_pVertices[2].m_afAnchor[0], 1.0f);
    EXPECT_EQ(cMesh.m_pVertices[2].m_afAnchor[1], 2.0f);
    EXPECT_EQ(cMesh.m_pVertices[2].m_afAnchor[2], 3.0f);
}

// Whole-mesh vertex edits

TEST(SSkinMesh, VertexEditsWriteEveryVertex)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        cMesh.m_pVertexExtras[i].m_vLodSource = SVector3(float(i), 9, 9);
        cMesh.m_pVertexExtras[i].m_vSavedPosition = SVector3(float(i), 7, 7);
    }
    cMesh.SetVertexField(-1.0f);
    cMesh.SetVertexId(12);
    cMesh.CopyLodPositionsFromExtras();
    cMesh.RestoreSavedPositions();
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cMesh.m_pVertices[i].m_afLodData[3], -1.0f);
        EXPECT_EQ(cMesh.m_pVertexExtras[i].m_nBoneId, 12);
        EXPECT_EQ(cMesh.m_pVertices[i].m_afLodData[1], 9.0f);
        EXPECT_EQ(cMesh.m_pVertices[i].m_vecPosition, SVector3(float(i), 7, 7));
    }
    cMesh.SaveRestPositions();
    EXPECT_EQ(cMesh.m_pVertices[2].m_afLodData[1], 7.0f);
}

TEST(SSkinMesh, ClearVertexAttributesTouchesOnlyIndexedVertices)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, {0, 1, 2});
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        cMesh.m_pVertices[i].m_sAttributes.m_afValues[5] = 1.0f;
        cMesh.m_pVertices[i].m_afTexCoords[2] = 1.0f;
        cMesh.m_pVertices[i].m_afAnchor[3] = 1.0f;
    }
    cMesh.ClearVertexAttributes();
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3());
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecNormal, SVector3());
    EXPECT_EQ(cMesh.m_pVertices[1].m_sAttributes.m_afValues[5], 0.0f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_afTexCoords[2], 0.0f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_afAnchor[3], 0.0f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecTangent, SVector3(1, 0, 0));
    EXPECT_EQ(cMesh.m_pVertices[3].m_vecPosition, SVector3(4, 4, 4));
    EXPECT_EQ(cMesh.m_pVertices[3].m_sAttributes.m_afValues[5], 1.0f);
}

TEST(SSkinMesh, ApplyAmbientOcclusionMovesMatchingRecordsOnly)
{
    const std::array<float, 4> afDefault = {0, 0, 0, 1};
    const std::array<float, 4> afUntouched = {0, 0, 1, 1};
    struct SCase
    {
        const char* pName;
        std::vector<std::array<float, 4>> aStaged;
        bool bReset;
        bool bConsume;
        std::array<float, 4> afVertex1;
        bool bStagedKept;
    };
    const SCase aCases[] = {
        {"empty", {}, false, false, afUntouched, true},
        {"empty, reset", {}, true, false, afDefault, true},
        {"wrong length", {{1, 2, 3, 0.5f}}, false, false, afDefault, true},
        {"matching", {{1, 2, 3, 0.5f}, {5, 6, 7, 0.25f}, {0, 0, 0, 0}}, false, false, {5, 6, 7, 0.25f}, true},
        {"matching, consumed", {{1, 2, 3, 0.5f}, {5, 6, 7, 0.25f}, {0, 0, 0, 0}}, false, true, {5, 6, 7, 0.25f},
         false},
        {"matching, reset", {{1, 2, 3, 0.5f}, {5, 6, 7, 0.25f}, {0, 0, 0, 0}}, true, false, {5, 6, 7, 0.25f},
         false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.pName);
        SSkinMesh cMesh;
        FillUnitTriangle(cMesh);
        cMesh.m_vAmbientOcclusion = sCase.aStaged;
        cMesh.ApplyAmbientOcclusion(sCase.bReset, sCase.bConsume);
        EXPECT_EQ(Occlusion(cMesh, 1), sCase.afVertex1);
        EXPECT_EQ(cMesh.m_vAmbientOcclusion.size(), sCase.bStagedKept ? sCase.aStaged.size() : 0u);
    }
}

// Winding, normals and back faces

TEST(SSkinMesh, FlipWindingTurnsTrianglesAndQuads)
{
    SSkinMesh cMesh;
    cMesh.SetQuadIndices({0, 1, 2, 3}, true);
    cMesh.FlipWinding();
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(Quads(cMesh), (std::vector<std::uint32_t>{0, 3, 2, 1}));
}

TEST(SSkinMesh, FlipNormalsAndWindingNeedsTriangles)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}}, {});
    cMesh.FlipNormalsAndWinding();
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecNormal, SVector3(0, 0, 1));

    FillUnitTriangle(cMesh);
    cMesh.ResizeQuadIndices(4);
    cMesh.m_pQuadIndices[1] = 1;
    cMesh.ClearQuadIndices(false);
    cMesh.FlipNormalsAndWinding();
    EXPECT_EQ(cMesh.m_pVertices[2].m_vecNormal, SVector3(0, 0, -1));
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(cMesh.m_pQuadIndices[1], 1u);
}

TEST(SSkinMesh, MakeDoubleSidedAppendsAFlippedCopy)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.m_pVertexExtras[1].m_nBoneId = 4;
    cMesh.SetQuadIndices({0, 1, 2, 2}, true);
    cMesh.MakeDoubleSided();

    EXPECT_EQ(cMesh.m_uiNumVertices, 6u);
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 2, 3, 5, 4, 3, 5, 5}));
    EXPECT_EQ(Quads(cMesh), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 5, 5, 4}));
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cMesh.m_pVertices[3 + i].m_vecPosition, cMesh.m_pVertices[i].m_vecPosition);
        EXPECT_EQ(cMesh.m_pVertices[i].m_vecNormal, SVector3(0, 0, 1));
        EXPECT_EQ(cMesh.m_pVertices[3 + i].m_vecNormal, SVector3(0, 0, -1));
    }
    EXPECT_EQ(cMesh.m_pVertexExtras[4].m_nBoneId, 4);
}

TEST(SSkinMesh, MakeDoubleSidedOfOneTriangle)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.MakeDoubleSided();
    EXPECT_EQ(cMesh.m_uiNumVertices, 6u);
    EXPECT_EQ(Indices(cMesh), (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(cMesh.m_pQuadIndices, nullptr);
}

TEST(SSkinMesh, CopyAndRecomputeNormalsWithoutThicknessLeavesTheSource)
{
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    SSkinMesh cBack;
    cBack.CopyAndRecomputeNormals(cSource, 0.0f);
    EXPECT_EQ(Indices(cBack), (std::vector<std::uint32_t>{0, 2, 1}));
    EXPECT_EQ(cBack.m_pVertices[1].m_vecNormal, SVector3(0, 0, -1));
    EXPECT_EQ(cBack.m_pVertices[1].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_EQ(cSource.m_pVertices[1].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_EQ(cSource.m_pVertices[1].m_vecNormal, SVector3(0, 0, 1));
}

TEST(SSkinMesh, CopyAndRecomputeNormalsMovesTheSheetsApart)
{
    SSkinMesh cSource;
    FillUnitTriangle(cSource);
    SSkinMesh cBack;
    cBack.CopyAndRecomputeNormals(cSource, 0.5f);
    // (p2 - p1) x (p0 - p1) of the counter-clockwise triangle points to +Z.
    EXPECT_EQ(cSource.m_pVertices[2].m_vecPosition, SVector3(0, 1, 0.25f));
    EXPECT_EQ(cBack.m_pVertices[2].m_vecPosition, SVector3(0, 1, -0.25f));
}

// Render buffers

TEST(SSkinMesh, ExportVerticesPreparesAndCopiesTheVertices)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.SetAnchor({1, 2, 3}, true);
    cMesh.m_bExportRelative = true;
    cMesh.m_pVertexExtras[1].m_vAmbientOcclusion[3] = 0.5f;
    cMesh.m_pVertexExtras[1].m_afValues7[5] = 0.125f;
    cMesh.m_pVertexExtras[1].m_afValues7[6] = 0.375f;

    std::vector<SMeshVertex> aOut(3);
    SBox cBox;
    cMesh.ExportVertices(aOut.data(), cBox, 42, true);
    EXPECT_EQ(aOut[1].m_vecPosition, SVector3(0, -2, -3));
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecPosition, SVector3(1, 0, 0));
    EXPECT_EQ(aOut[1].m_fPositionW, 0.5f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_fPositionW, 0.5f);
    EXPECT_EQ(aOut[1].m_nPickIndex, 42);
    EXPECT_EQ(aOut[1].m_afAnchor[2], 3.0f);
    EXPECT_EQ(aOut[1].m_vecBinormal, SVector3(0.125f, 0.375f, 0));
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecBinormal, SVector3(0, 1, 0));
    // Empty bounds leave the box alone; valid ones grow it.
    EXPECT_EQ(cBox, SBox());
    cMesh.SetBounds({{-1, -1, -1}, {2, 2, 2}});
    cMesh.ExportVertices(aOut.data(), cBox, 0, false);
    EXPECT_EQ(cBox, SBox({-1, -1, -1}, {2, 2, 2}));
}

TEST(SSkinMesh, ExportVerticesInPlaceKeepsOwnPivots)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.SetAnchor({1, 2, 3}, false);
    cMesh.m_bVertexPivots = true;
    cMesh.m_pVertices[0].m_afAnchor[0] = 8;
    SBox cBox;
    cMesh.ExportVertices(cMesh.m_pVertices, cBox, 0, false);
    EXPECT_EQ(cMesh.m_pVertices[0].m_afAnchor[0], 8.0f);
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecPosition, SVector3());
}
