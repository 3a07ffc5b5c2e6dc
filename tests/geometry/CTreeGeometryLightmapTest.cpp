/*
 * Checks the layout made by GenerateLightmapUVs: batches are gathered into charts by part, the
 * charts are sized and packed into a lightmap that grows when they cannot fit, and the resulting
 * coordinates are written to the vertices. A fixture adds grid meshes with known areas and UVs
 * directly as batches, and the tests compare chart rectangles with the coordinates in the meshes.
 * The last test compares a sample tree's results on one and eight threads.
 */
#include "geometry/CTreeGeometry.h"

#include "framework/SMeshVertexExtra.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/geometry/ExportTestTree.h"
#include "tests/support/SampleGeometryThreads.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Geometry with hand-made batches, each its own chart through its part index.
struct SLightmapTestGeometry
{
    // The geometry is built on the model, so m_model must stay declared before m_geometry: members
    // are initialised in declaration order.
    SLightmapTestGeometry() : m_geometry(m_model, SExportOptions()) {}

    // The batch covers the mesh's whole index range, and its part index decides which chart it
    // joins. The returned reference goes stale when a later Add outgrows the vector's capacity, so
    // tests reserve space first or add just one batch.
    SGeometryBatch& Add(SSkinMesh* pMesh, int nPart, int nLod = 0, float fLightmapScale = 1.0f)
    {
        SGeometryBatch b;
        b.m_nLod = nLod;
        b.m_nPartIndex = nPart;
        b.m_eGeometryType = SGeometryBatch::Leaves;
        b.m_nMaterialId = 1;
        b.m_pMesh = pMesh;
        b.m_nFirstIndex = 0;
        b.m_nEndIndex = int(pMesh->m_uiNumIndices);
        b.m_fLightmapScale = fLightmapScale;
        m_geometry.m_aBatches.push_back(b);
        return m_geometry.m_aBatches.back();
    }
    // Makes nx by ny cells of side fStep. The fixture owns the mesh, and the raw pointer stays
    // valid as more are added because the vector moves the owning pointers, not the meshes.
    SSkinMesh* Grid(int nx, int ny, float fStep = 1.0f)
    {
        m_apMeshes.push_back(MakeExportGridMesh(nx, ny, 0.0f, fStep));
        return m_apMeshes.back().get();
    }
    // Searches by part index alone and takes the first match. A missing part is recorded as a
    // failure, and a static empty chart gives the caller a valid reference to carry on with.
    const SUnwrapChart& Chart(int nPart) const
    {
        for (const auto& [key, chart] : m_geometry.m_mapBakedMaterials)
            if (key.m_uObject == std::uint64_t(nPart))
                return chart;
        static const SUnwrapChart s_none;
        ADD_FAILURE() << "no chart for part " << nPart;
        return s_none;
    }

    CCaptureConsoleApp m_app;
    CTreeModel m_model;
    CTreeGeometry m_geometry;
    std::vector<std::unique_ptr<SSkinMesh>> m_apMeshes;
};

void ExpectLightmapUVsInside(const SSkinMesh& mesh, const SUnwrapChart& chart)
{
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        // Values 5 and 6 of the extra data hold the lightmap U and V, in the same axis order as
        // the chart's offset and extent.
        const float* p = &mesh.m_pVertexExtras[i].m_afValues7[5];
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_GE(p[k], chart.m_vAtlasOffset[k] - 1e-5f);
            EXPECT_LE(p[k], chart.m_vAtlasOffset[k] + chart.m_vAtlasExtent[k] + 1e-5f);
        }
    }
}
} // namespace

TEST(CTreeGeometryLightmap, ResolutionGrowsUntilTheChartsCanFit)
{
    struct SCase
    {
        int nCharts;
        int nStart;
        int nExpected;
    };
    // A chart takes a cell of at least 2 by 2 pixels. For 100 charts, 400 pixels exceed 16 x 16 =
    // 256 but fit in 32 x 32 = 1024; four charts need 16 pixels, so 2 grows to 4; one chart turns
    // 1 into 2 and leaves 16 as it is.
    const SCase aCases[] = {{1, 1, 2}, {1, 16, 16}, {100, 16, 32}, {4, 2, 4}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nCharts) + " charts from " + std::to_string(c.nStart));
        SLightmapTestGeometry t;
        t.m_geometry.m_aBatches.reserve(std::size_t(c.nCharts));
        for (int i = 0; i < c.nCharts; ++i)
            t.Add(t.Grid(1, 1), i + 1);
        int nResolution = c.nStart;
        t.m_geometry.GenerateLightmapUVs(&nResolution);
        EXPECT_EQ(nResolution, c.nExpected);
        ASSERT_EQ(t.m_geometry.m_mapBakedMaterials.size(), std::size_t(c.nCharts));
        for (int i = 0; i < c.nCharts; ++i)
        {
            const SUnwrapChart& chart = t.Chart(i + 1);
            EXPECT_TRUE(chart.m_bUnwrapped);
            // Placed rectangles start 0.1 pixel into their cell and stay inside the lightmap.
            for (int k = 0; k < 2; ++k)
            {
                EXPECT_GT(chart.m_vAtlasExtent[k], 0.0f);
                EXPECT_GE(chart.m_vAtlasOffset[k], 0.1f / float(nResolution) - 1e-6f);
                EXPECT_LE(chart.m_vAtlasOffset[k] + chart.m_vAtlasExtent[k], 1.0f);
            }
            ExpectLightmapUVsInside(*t.m_apMeshes[std::size_t(i)], chart);
        }
    }
}

TEST(CTreeGeometryLightmap, ChartSizesFollowAreaAndUvAspect)
{
    SLightmapTestGeometry t;
    t.m_geometry.m_aBatches.reserve(4);
    t.Add(t.Grid(1, 1, 4.0f), 1);   // area 16
    t.Add(t.Grid(1, 1, 4.0f), 2);   // same area and aspect
    // The grid's side is a quarter of the others', yet its chart side comes to three quarters of
    // theirs: the fourth root of 1/16 is 0.5, which is averaged with 1.
    t.Add(t.Grid(1, 1, 1.0f), 3);   // 1/16 of the area
    int nResolution = 64;
    t.m_geometry.GenerateLightmapUVs(&nResolution);
    const SUnwrapChart& a = t.Chart(1);
    const SUnwrapChart& b = t.Chart(2);
    const SUnwrapChart& c = t.Chart(3);
    EXPECT_FLOAT_EQ(a.m_fArea, 16.0f);
    EXPECT_FLOAT_EQ(a.m_vBaseSize[0], b.m_vBaseSize[0]);
    EXPECT_FLOAT_EQ(a.m_vBaseSize[1], b.m_vBaseSize[1]);
    // (1 + (1/16)^0.25) / (1 + 1) = 0.75.
    EXPECT_NEAR(c.m_vBaseSize[0] / a.m_vBaseSize[0], 0.75f, 1e-5f);
    EXPECT_NEAR(c.m_vBaseSize[1] / a.m_vBaseSize[1], 0.75f, 1e-5f);
    EXPECT_FLOAT_EQ(a.m_vAtlasExtent[0], b.m_vAtlasExtent[0]);
}

TEST(CTreeGeometryLightmap, FlatUvsGetTheSmallestCellAndMapToItsCorner)
{
    SLightmapTestGeometry t;
    t.m_geometry.m_aBatches.reserve(2);
    SSkinMesh* pFlat = t.Grid(1, 1);
    // With the UVs all in one point, the chart's UV range is zero on both axes. Dividing by it
    // would give NaN, so the vertices must land on the chart's corner instead.
    for (std::uint32_t i = 0; i < pFlat->m_uiNumVertices; ++i)
        pFlat->m_pVertices[i].m_afTexCoords[0] = pFlat->m_pVertices[i].m_afTexCoords[1] = 0.5f;
    t.Add(pFlat, 1);
    t.Add(t.Grid(2, 2), 2);
    int nResolution = 16;
    t.m_geometry.GenerateLightmapUVs(&nResolution);
    const SUnwrapChart& flat = t.Chart(1);
    // Of the smallest cell's 2 pixels, 1.2 are margin, which leaves 0.8 pixels or 0.05 of the map.
    // The factor 16 holds only if the resolution has not grown.
    EXPECT_NEAR(flat.m_vAtlasExtent[0] * 16.0f, 2.0f - 1.2f, 1e-4f);
    EXPECT_NEAR(flat.m_vAtlasExtent[1] * 16.0f, 2.0f - 1.2f, 1e-4f);
    for (std::uint32_t i = 0; i < pFlat->m_uiNumVertices; ++i)
    {
        EXPECT_FLOAT_EQ(pFlat->m_pVertexExtras[i].m_afValues7[5], flat.m_vAtlasOffset[0]);
        EXPECT_FLOAT_EQ(pFlat->m_pVertexExtras[i].m_afValues7[6], flat.m_vAtlasOffset[1]);
        EXPECT_FALSE(std::isnan(pFlat->m_pVertexExtras[i].m_afValues7[5]));
    }
}

TEST(CTreeGeometryLightmap, HigherLodsShareTheirChartAndTheModelKeepsEveryCorner)
{
    SLightmapTestGeometry t;
    t.m_geometry.m_aBatches.reserve(3);
    SSkinMesh* pLod0 = t.Grid(4, 2);
    SSkinMesh* pLod1 = t.Grid(2, 1);
    t.Add(pLod0, 1, 0);
    t.Add(pLod1, 1, 1);
    t.Add(t.Grid(1, 1), 7, 1);   // no LOD 0 chart: an empty chart at the origin
    int nResolution = 32;
    t.m_geometry.GenerateLightmapUVs(&nResolution);
    const SUnwrapChart& chart = t.Chart(1);
    // The chart lists just the LOD 0 batch; the LOD 1 mesh borrows its rectangle and so reads the
    // same part of the lightmap.
    EXPECT_EQ(chart.m_aBatches.size(), 1u);
    ExpectLightmapUVsInside(*pLod1, chart);
    // Opposite grid corners reach the chart's opposite corners at both LODs.
    for (const SSkinMesh* pMesh : {pLod0, pLod1})
    {
        const float* pFirst = &pMesh->m_pVertexExtras[0].m_afValues7[5];
        const float* pLast = &pMesh->m_pVertexExtras[pMesh->m_uiNumVertices - 1].m_afValues7[5];
        EXPECT_FLOAT_EQ(pFirst[0], chart.m_vAtlasOffset[0]);
        EXPECT_FLOAT_EQ(pLast[0], chart.m_vAtlasOffset[0] + chart.m_vAtlasExtent[0]);
        EXPECT_FLOAT_EQ(pLast[1], chart.m_vAtlasOffset[1] + chart.m_vAtlasExtent[1]);
    }
    const SSkinMesh& orphan = *t.m_apMeshes[2];
    EXPECT_EQ(orphan.m_pVertexExtras[3].m_afValues7[5], 0.0f);
    // The model keeps one UV per index, not per vertex, and the batch without a LOD 0 chart counts
    // too. With two triangles per cell that is 48 + 12 + 6 = 66 corners and 22 triangles.
    const std::size_t uCorners = pLod0->m_uiNumIndices + pLod1->m_uiNumIndices + orphan.m_uiNumIndices;
    EXPECT_EQ(t.m_model.GetLightmapCornerUVs().size(), uCorners);
    EXPECT_EQ(t.m_model.GetLightmapTriangleSources().size(), uCorners / 3);
}

TEST(CTreeGeometryLightmap, BranchUvShiftIsRemovedAndTheReferenceTriangleIsReal)
{
    SLightmapTestGeometry t;
    SSkinMesh* pMesh = t.Grid(1, 1);
    // Shifted U everywhere: without the shift the chart spans U 0..1 exactly.
    for (std::uint32_t i = 0; i < pMesh->m_uiNumVertices; ++i)
    {
        pMesh->m_pVertices[i].m_afTexCoords[0] += 3.0f;
        // Records the shift already contained in the vertex's U, so that it can be subtracted
        // again for branches: U 3..4 is then measured as 0..1.
        pMesh->m_pVertexExtras[i].m_afValues7[0] = 3.0f;
    }
    SGeometryBatch& b = t.Add(pMesh, 1);
    b.m_eGeometryType = SGeometryBatch::Branches;
    int nResolution = 16;
    t.m_geometry.GenerateLightmapUVs(&nResolution);
    const SUnwrapChart& chart = t.Chart(1);
    EXPECT_FLOAT_EQ(chart.m_vUvMin[0], 0.0f);
    EXPECT_FLOAT_EQ(chart.m_vUvMax[0], 1.0f);
    // The chart's offset is above zero, so a reference triangle left at the origin would fail
    // here.
    for (const auto& afUV : t.m_geometry.m_avLightmapReferenceUVs)
    {
        EXPECT_GE(afUV[0], chart.m_vAtlasOffset[0]);
        EXPECT_GE(afUV[1], chart.m_vAtlasOffset[1]);
    }
}

namespace
{
class CCountingContinueApp : public CCaptureConsoleApp
{
public:
    bool ContinueOperation(int nProgress, const QString& strStatus) override
    {
        EXPECT_EQ(nProgress, 0);
        EXPECT_TRUE(strStatus.isEmpty());
        ++m_nAsked;
        return true;
    }
    int m_nAsked = 0;
};
} // namespace

// The count has a lower bound only: one question per placed chart gives 3, and a repeated packing
// attempt would ask again.
TEST(CTreeGeometryLightmap, PackingAsksToGoOnAfterEachChart)
{
    SLightmapTestGeometry t;
    // Made after the fixture's own application, so that it is the one asked.
    CCountingContinueApp app;
    t.m_geometry.m_aBatches.reserve(3);
    for (int nPart = 1; nPart <= 3; ++nPart)
        t.Add(t.Grid(1, 1, 1.0f), nPart);
    int nResolution = 64;
    t.m_geometry.GenerateLightmapUVs(&nResolution);
    // At least one attempt placed all three charts.
    EXPECT_GE(app.m_nAsked, 3);
}

// A sample tree's charts are measured side by side and their corners placed side by side: the
// corners the model keeps, the reference triangle and the resolution are the same bits on one
// thread and on eight.
TEST(CTreeGeometryLightmap, SampleTreeLightmapDoesNotDependOnTheThreadCount)
{
    SExportOptions o;
    o.m_bGameExport = true;
    o.m_bIncludeLightmapUVs = true;
    ExpectSampleGeometryReadsAlikeOnOneAndEightThreads("Learning/Hazel.avp", o, [](CTreeGeometry& geometry,
                                                                                   CTreeModel& model) {
        // Local to the callback, so each run starts from 64 and not from a size that the run
        // before had grown to.
        int nResolution = 64;
        geometry.GenerateLightmapUVs(&nResolution);
        // Enough charts to be measured side by side.
        EXPECT_GE(geometry.m_mapBakedMaterials.size(), 64u);
        std::vector<float> afResult = {float(nResolution)};
        for (const auto& afCorner : geometry.m_avLightmapReferenceUVs)
            afResult.insert(afResult.end(), std::begin(afCorner), std::end(afCorner));
        for (const std::array<float, 2>& afUV : model.GetLightmapCornerUVs())
            afResult.insert(afResult.end(), afUV.begin(), afUV.end());
        return afResult;
    });
}
