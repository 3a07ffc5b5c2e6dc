#include "geometry/CTreeGeometry.h"

#include "geometry/textures/AtlasPacker.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SAtlasChartSpec
{
    float w, h;
    bool bWrap;
    int nAtlas;
};

// The side of the square canvas the charts of one atlas were placed in, from the widest chart.
float AtlasChartCanvasSide(const SUnwrapChart& chart) { return chart.m_vSize[0] / chart.m_vAtlasExtent[0]; }
} // namespace

TEST(CTreeGeometryAtlasCharts, CanvasAndPowersMatchTheLayouts)
{
    struct SCase
    {
        const char* pName;
        bool bGame;
        std::vector<SAtlasChartSpec> aCharts;
        float fCanvasMin, fCanvasMax;
    };
    const std::vector<SCase> aCases = {
        {"single chart", false, {{2, 1, false, 0}}, 2.0f, 2.5f},
        {"two equal charts", false, {{1, 1, false, 0}, {1, 1, false, 0}}, 2.0f, 2.1f},
        {"only full-height charts", false, {{0.5f, 1, true, 0}, {0.25f, 1, true, 0}}, 1.0f, 1.25f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CCaptureConsoleApp app;
        CTreeModel model;
        SExportOptions o;
        o.m_bGameExport = c.bGame;
        CTreeGeometry geometry(model, o);
        std::vector<SUnwrapChart*> apCharts;
        for (std::size_t i = 0; i < c.aCharts.size(); ++i)
        {
            SBatchMaterialKey key;
            key.m_nMaterialId = int(i);
            key.m_nAtlas = c.aCharts[i].nAtlas;
            SUnwrapChart& chart = geometry.m_mapBakedMaterials[key];
            chart.m_vSize[0] = c.aCharts[i].w;
            chart.m_vSize[1] = c.aCharts[i].h;
            chart.m_bWrapV = c.aCharts[i].bWrap;
            apCharts.push_back(&chart);
        }
        float afScale[2] = {0.0f, 0.0f};
        geometry.PackAtlasCharts(afScale, 0);
        EXPECT_EQ(afScale[0], 1.0f);
        EXPECT_EQ(afScale[1], 1.0f);
        const float fSide = AtlasChartCanvasSide(*apCharts[0]);
        EXPECT_GE(fSide, c.fCanvasMin - 1e-4f);
        EXPECT_LE(fSide, c.fCanvasMax + 1e-4f);
        for (std::size_t i = 0; i < apCharts.size(); ++i)
        {
            SCOPED_TRACE(i);
            // Charts as large as the size base are never scaled, whatever power they end with.
            if (!apCharts[i]->m_bWrapV)
            {
                EXPECT_NEAR(apCharts[i]->m_vAtlasExtent[0] * fSide, apCharts[i]->m_vSize[0], 1e-4f);
            }
            EXPECT_LE(apCharts[i]->m_vAtlasOffset[0] + apCharts[i]->m_vAtlasExtent[0], 1.0f + 1e-5f);
            EXPECT_LE(apCharts[i]->m_vAtlasOffset[1] + apCharts[i]->m_vAtlasExtent[1], 1.0f + 1e-5f);
        }
        if (c.aCharts[0].bWrap)
        {
            EXPECT_FLOAT_EQ(apCharts[0]->m_vAtlasExtent[1], 1.0f);
        }
    }
}

TEST(CTreeGeometryAtlasCharts, SmallChartsGrowAndGameSizesSnapToFivePercent)
{
    CCaptureConsoleApp app;
    CTreeModel model;
    SExportOptions o;
    o.m_bGameExport = true;
    CTreeGeometry geometry(model, o);
    SBatchMaterialKey key;
    SUnwrapChart& big = geometry.m_mapBakedMaterials[key];
    // A wide chart leaves a half-height strip the small chart can grow into.
    big.m_vSize[0] = 1.0f;
    big.m_vSize[1] = 0.5f;
    key.m_nMaterialId = 1;
    SUnwrapChart& small = geometry.m_mapBakedMaterials[key];
    small.m_vSize[0] = small.m_vSize[1] = 0.26f;
    key.m_nMaterialId = 2;
    key.m_nAtlas = 1;
    SUnwrapChart& other = geometry.m_mapBakedMaterials[key];
    other.m_vSize[0] = other.m_vSize[1] = 0.33f;
    float afScale[2];
    geometry.PackAtlasCharts(afScale, 0);
    EXPECT_FLOAT_EQ(small.m_vSize[0], 0.25f);
    EXPECT_FLOAT_EQ(big.m_vSize[0], 1.0f);
    // The small chart took some of the room the big one left: a power below 1 enlarges it.
    EXPECT_LT(small.m_fPower, 1.0f);
    EXPECT_GT(small.m_vAtlasExtent[0], 0.3f);
    // Charts of another atlas are left alone.
    EXPECT_FLOAT_EQ(other.m_vSize[0], 0.33f);
    EXPECT_EQ(other.m_vAtlasExtent[0], 0.0f);
}
