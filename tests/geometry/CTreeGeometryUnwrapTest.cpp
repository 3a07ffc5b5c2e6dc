/*
 * Checks how CTreeGeometry::UnwrapGeometry arranges charts in an atlas or in UDIM tiles, and what
 * becomes of the materials once a bake is asked for. A test usually hands the geometry a settings
 * stub by address, sometimes a renderer stub as well, adds materials and batches or takes them
 * from a sample tree, and then unwraps. Results are read back from the geometry's own members,
 * chiefly the map of baked charts in key order. With the fourth argument true the call stops at
 * the layout; with false it goes on to the renderer, whose stubs refuse the bake or return made-up
 * pixels.
 */
#include "geometry/CTreeGeometry.h"

#include "geometry/textures/IUnwrapBakeRenderer.h"
#include "geometry/textures/IUnwrapSettings.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/geometry/ExportTestTree.h"
#include "tests/support/SampleTree.h"
#include "tests/support/SampleGeometryThreads.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Starts from defaults that a test overrides field by field before the unwrap. The geometry is
// given the address of this object, so it has to stay alive through the call.
class CUnwrapTestSettings : public IUnwrapSettings
{
public:
    int GetControlMode() const override { return m_nMode; }
    int GetFavorArea() const override { return m_nFavor; }
    // No generator has a row of its own here, and IsRowUnwrapped answers false for -1.
    int GetGeneratorRow(const CGenerator*) const override { return -1; }
    // By geometry type, branch skins (rows 0 and 1) only.
    bool IsRowUnwrapped(int nRow) const override { return m_bUnwrapped && nRow >= 0 && nRow <= 1; }
    // One scale for every row leaves the chart sizes to the texture extents and the bake size,
    // from which the expected numbers below are worked out.
    float GetRowScale(int) const override { return 1.0f; }
    bool UsesUdimLayout() const override { return m_bUdim; }
    int GetBakeSize() const override { return m_nSize; }

    bool m_bUdim = false;
    // Pixels on the longer side of a UDIM tile: with 512 a square chart gets 512 x 512.
    int m_nSize = 512;
    int m_nFavor = 0;
    int m_nMode = 1;
    bool m_bUnwrapped = false;
};

// One material's grid whose texture coordinates span [u0, u1] x [v0, v1].
struct SUnwrapTestChart
{
    int m_nMaterial;
    float m_afU[2];
    // Equal ends give a chart without extent on this axis, as in the case flat along V, where both
    // are 0.5.
    float m_afV[2];
    // Charts with the same name share one atlas and its tile numbering.
    std::string m_strAtlas;
};

// Answers the unwrap's question as told and counts how often it was asked.
class CUnwrapQuestionApp : public CCaptureConsoleApp
{
public:
    int ShowQuestion(const QString&, int, int) override
    {
        ++m_nAsked;
        return m_nAnswer;
    }
    int m_nAsked = 0;
    int m_nAnswer = 0;
};

// Counts the bakes begun; has no canvas to draw into.
class CUnwrapQuestionRenderer : public IUnwrapBakeRenderer
{
public:
    // False means that no bake can start. The count is raised first, so a refused attempt is still
    // recorded.
    bool BeginUnwrapBake(int, int) override
    {
        ++m_nBegun;
        return false;
    }
    bool SetBakeSources(int, const std::vector<const SFloatImage*>&) override { return false; }
    void ClearBakeRect(int, int, const float*) override {}
    bool DrawBakeTriangles(int, int, bool, bool, float, const std::vector<SUnwrapBakeVertex>&) override { return false; }
    bool ReadBakeRect(int, int, std::vector<std::uint8_t>&) override { return false; }
    void SetBakeBlendMask(bool) override {}
    void EndUnwrapBake() override {}
    int m_nBegun = 0;
};

// Draws nothing but reads back a gradient, as if every channel had content.
class CUnwrapGradientRenderer : public CUnwrapQuestionRenderer
{
public:
    // Does not raise m_nBegun, which therefore stays 0 for this renderer.
    bool BeginUnwrapBake(int, int) override { return true; }
    bool SetBakeSources(int, const std::vector<const SFloatImage*>&) override { return true; }
    bool ReadBakeRect(int nWidth, int nHeight, std::vector<std::uint8_t>& aPixels) override
    {
        aPixels.resize(std::size_t(nWidth) * std::size_t(nHeight) * 4);
        // The operators run from left to right: i / 4 is the pixel, the remainder by the width is
        // its column, and the column is scaled to less than 255. At width 64 column 0 gives 0,
        // column 32 gives 32 * 255 / 64 = 127 and column 63 gives 251. The four channels of a
        // pixel get the same byte.
        for (std::size_t i = 0; i < aPixels.size(); ++i)
            aPixels[i] = std::uint8_t(i / 4 % std::size_t(nWidth) * 255 / std::size_t(nWidth));
        return true;
    }
};

} // namespace

// Layouts from charts of known texture extents: UDIM tile sizes and numbering, power-of-two game
// canvases, charts left out of a non-wrapping atlas or wrapping in V, and a chart flat along V.
TEST(CTreeGeometryUnwrap, LayoutsFollowTheChartsAndSettings)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bUdim;
        bool m_bGame;
        int m_nInclude;
        bool m_bVWrap;
        std::vector<SUnwrapTestChart> m_aCharts;
        // Per remaining chart in key order: size, and tile (0 in atlas layout).
        std::vector<std::array<float, 3>> m_aExpected;
        // A negative entry is not compared, here as in the expected sizes; 0 is compared, for the
        // UDIM cases and for the case that ends up without charts.
        float m_afCanvas[2];
        // Highest number of tiles in one atlas: in the second case Bark takes two and Leaf one, so
        // 2 is expected and not 3.
        int m_nMaxTiles;
    };
    // The first chart spans 3 in U and 1 in V: U gets the full 512, V gets 512 / 3, about 170.7,
    // and the expected 176 = 11 * 16 is the next multiple of 16. In the second case the numbering
    // starts again at 1001 for Leaf. The single game chart covers half of V, hence 512 x 256. A
    // chart that runs to 3 in V is dropped, with an empty list, unless wrapping is allowed. The
    // flat chart has no V extent and still gets 16 pixels.
    const std::vector<SCase> aCases = {
        {"UDIM tile three times wider than tall", true, false, 1, false,
         {{3, {0, 3}, {0, 1}, ""}}, {{512, 176, 1001}}, {0, 0}, 1},
        {"UDIM tiles numbered per atlas", true, false, 1, false,
         {{3, {0, 1}, {0, 1}, "Bark"}, {4, {0, 1}, {0, 1}, "Bark"}, {5, {0, 1}, {0, 1}, "Leaf"}},
         {{512, 512, 1001}, {512, 512, 1002}, {512, 512, 1001}}, {0, 0}, 2},
        {"single game chart on a power-of-two canvas", false, true, 1, false,
         {{3, {0, 1}, {0, 0.5f}, ""}}, {{-1, -1, 0}}, {512, 256}, 0},
        {"wrapping chart left out of a non-wrapping atlas", false, true, 1, false,
         {{3, {0, 1}, {0, 3}, ""}}, {}, {0, 0}, 0},
        {"wrapping chart kept as a full-height strip", false, true, 2, true,
         {{3, {0, 1}, {0, 3}, ""}}, {{-1, -1, 0}}, {-1, -1}, 0},
        {"chart flat along V", true, false, 1, false,
         {{3, {0, 1}, {0.5f, 0.5f}, ""}}, {{512, 16, 1001}}, {0, 0}, 1},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CCaptureConsoleApp app;
        CTreeModel model;
        SExportOptions o;
        o.m_bGameExport = c.m_bGame;
        o.m_bUnwrapUVs = true;
        o.m_eAtlasInclude = c.m_nInclude;
        o.m_bAtlasAllowVWrapping = c.m_bVWrap;
        CTreeGeometry geometry(model, o);
        CUnwrapTestSettings settings;
        settings.m_bUdim = c.m_bUdim;
        geometry.m_pUnwrapSettings = &settings;
        // Owns the meshes, because a batch holds a bare pointer to one. When the vector grows the
        // unique_ptrs move but the meshes stay in place, so the pointers in earlier batches remain
        // valid.
        std::vector<std::unique_ptr<SSkinMesh>> apMeshes;
        for (const SUnwrapTestChart& chart : c.m_aCharts)
        {
            apMeshes.push_back(MakeExportGridMesh(1, 1));
            SSkinMesh& mesh = *apMeshes.back();
            for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
            {
                float* t = mesh.m_pVertices[i].m_afTexCoords;
                // Maps the grid's 0 to 1 onto the span of the chart: with {0, 3} a coordinate of 1
                // becomes 0 + 1 * (3 - 0) = 3, and with {0.5, 0.5} every vertex lands on 0.5.
                t[0] = chart.m_afU[0] + t[0] * (chart.m_afU[1] - chart.m_afU[0]);
                t[1] = chart.m_afV[0] + t[1] * (chart.m_afV[1] - chart.m_afV[0]);
            }
            // The index operator creates the entry. The same number goes into the key, the ID and
            // the batch, which ties the batch to its material.
            CAssets::SMaterial& material = geometry.m_mapMaterials[chart.m_nMaterial];
            material.ID = chart.m_nMaterial;
            material.AtlasName = chart.m_strAtlas;
            SGeometryBatch batch;
            batch.m_pMesh = &mesh;
            batch.m_eGeometryType = SGeometryBatch::Caps;
            batch.m_nMaterialId = chart.m_nMaterial;
            geometry.AddBatch(batch);
        }
        // The layout alone is asked for, so no renderer has to be set.
        ASSERT_TRUE(geometry.UnwrapGeometry("tree.fbx", nullptr, false, true, nullptr));
        // Has to end the test on a mismatch: the loop below walks m_aExpected with an index of its
        // own and would run past its end if there were more charts than expected.
        ASSERT_EQ(geometry.m_mapBakedMaterials.size(), c.m_aExpected.size());
        std::size_t i = 0;
        for (const auto& [key, chart] : geometry.m_mapBakedMaterials)
        {
            const std::array<float, 3>& expected = c.m_aExpected[i++];
            for (int a = 0; a < 2; ++a)
            {
                // The flat chart is the hard case for this check and the next. Its V extent is 0,
                // so a size worked out from a ratio could become infinite or NaN, and its bounds
                // have to be widened for the maximum to exceed the minimum.
                EXPECT_TRUE(std::isfinite(chart.m_vSize[a]));
                EXPECT_GT(chart.m_vUvMax[a], chart.m_vUvMin[a]);
                if (expected[std::size_t(a)] >= 0.0f)
                {
                    EXPECT_EQ(chart.m_vSize[a], expected[std::size_t(a)]) << a;
                }
            }
            EXPECT_EQ(chart.m_nTile, int(expected[2]));
            EXPECT_EQ(chart.m_bWrapV, c.m_bVWrap);
            if (chart.m_bWrapV)
            {
                // A wrapping chart covers the height exactly once: the source coordinates run to 3
                // in V, yet the bounds have to be 0 and 1.
                EXPECT_EQ(chart.m_vUvMin[1], 0.0f);
                EXPECT_EQ(chart.m_vUvMax[1], 1.0f);
            }
        }
        for (int a = 0; a < 2; ++a)
        {
            if (c.m_afCanvas[a] >= 0.0f)
            {
                EXPECT_EQ(geometry.m_vBakeCanvas[a], c.m_afCanvas[a]) << a;
            }
        }
        EXPECT_EQ(geometry.m_nMaxUdimTiles, c.m_nMaxTiles);
        EXPECT_NE(geometry.m_strBakeBaseName.find("tree"), std::string::npos);
        // Layout only: nothing is baked or repointed.
        for (const auto& [nId, material] : geometry.m_mapMaterials)
            EXPECT_TRUE(material.Maps[0].TexFilename.empty());
    }
}

// A sample tree laid out in one atlas, every branch skin unwrapped on its own: placed rectangles inside
// the atlas and apart, and every exported texture coordinate inside the atlas; in UDIM layout, its
// materials stacked, on its row of tiles.
TEST(CTreeGeometryUnwrap, SampleTreeChartsStayInsideTheirPlaces)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    // The computed model serves both layouts, with a new geometry for each, so charts of the first
    // pass cannot leak into the second.
    for (bool bUdim : {false, true})
    {
        SCOPED_TRACE(bUdim ? "UDIM" : "atlas");
        SExportOptions o;
        o.m_bUnwrapUVs = true;
        o.m_bAtlasAllowSeparate = false;
        CTreeGeometry geometry(model, o);
        CUnwrapTestSettings settings;
        settings.m_bUdim = bUdim;
        settings.m_nSize = 1024;
        settings.m_nMode = 0;
        // Branch skins get charts of their own in the atlas pass; the UDIM pass leaves them
        // grouped by material.
        settings.m_bUnwrapped = !bUdim;
        geometry.m_pUnwrapSettings = &settings;
        // The order matters: the model fills the geometry, the materials are built, and then the
        // charts can be laid out. BuildLods follows after the unwrap, because the vertices it
        // produces carry the placed texture coordinates that the visit below checks.
        model.PrepareForExport(geometry);
        ASSERT_TRUE(geometry.BuildMaterials(nullptr));
        ASSERT_TRUE(geometry.UnwrapGeometry("hazel.obj", nullptr, false, true, nullptr));
        // With a single chart the overlap check would have no pair to compare and would pass
        // without testing anything.
        ASSERT_GT(geometry.m_mapBakedMaterials.size(), 1u);
        std::vector<const SUnwrapChart*> apCharts;
        for (const auto& [key, chart] : geometry.m_mapBakedMaterials)
            apCharts.push_back(&chart);
        for (std::size_t i = 0; i < apCharts.size(); ++i)
        {
            const SUnwrapChart& a = *apCharts[i];
            if (bUdim)
            {
                // The charts fall into one atlas here, so the tiles follow the map order without
                // gaps: the first is 1001, the third 1003.
                EXPECT_EQ(a.m_nTile, 1001 + int(i));
                EXPECT_EQ(std::max(a.m_vSize[0], a.m_vSize[1]), 1024.0f);
                continue;
            }
            for (int k = 0; k < 2; ++k)
            {
                EXPECT_GE(a.m_vAtlasOffset[k], 0.0f);
                EXPECT_LE(a.m_vAtlasOffset[k] + a.m_vAtlasExtent[k], 1.0f + 1e-5f);
            }
            for (std::size_t j = i + 1; j < apCharts.size(); ++j)
            {
                const SUnwrapChart& b = *apCharts[j];
                // Two rectangles are apart if one ends before the other starts on at least one
                // axis. Charts that touch pass: if a ends at 0.5 in U and b starts there, 0.5 <=
                // 0.50001 holds.
                const bool bApart = a.m_vAtlasOffset[0] + a.m_vAtlasExtent[0] <= b.m_vAtlasOffset[0] + 1e-5f ||
                                    b.m_vAtlasOffset[0] + b.m_vAtlasExtent[0] <= a.m_vAtlasOffset[0] + 1e-5f ||
                                    a.m_vAtlasOffset[1] + a.m_vAtlasExtent[1] <= b.m_vAtlasOffset[1] + 1e-5f ||
                                    b.m_vAtlasOffset[1] + b.m_vAtlasExtent[1] <= a.m_vAtlasOffset[1] + 1e-5f;
                EXPECT_TRUE(bApart) << i << " overlaps " << j;
            }
        }
        geometry.BuildLods();
        std::size_t uVertices = 0;
        // A named std::function, because the lambda calls itself for the children. It returns
        // void, as ASSERT_TRUE requires; a failed ASSERT leaves the visit of that node, not the
        // whole test.
        const std::function<void(const SGeometryNode&)> visit = [&](const SGeometryNode& node) {
            for (const SExportVertex& v : node.m_aVertices)
            {
                ++uVertices;
                for (int k = 0; k < 2; ++k)
                {
                    ASSERT_TRUE(std::isfinite(v.m_vecTexCoord[k]));
                    if (!bUdim)
                    {
                        EXPECT_GE(v.m_vecTexCoord[k], -1e-3f);
                        EXPECT_LE(v.m_vecTexCoord[k], 1.001f);
                    }
                }
                if (bUdim)
                {
                    // Tiles 1001 and on lie along U, ten to a row.
                    EXPECT_GE(v.m_vecTexCoord[0], -1e-3f);
                    // Tile 1001 covers U from 0 to 1 and tile 1010 from 9 to 10, so 10 is the
                    // limit however many tiles there are. V gets no upper limit, since further
                    // rows stack upwards.
                    EXPECT_LE(v.m_vecTexCoord[0], 10.001f);
                    EXPECT_GE(v.m_vecTexCoord[1], -1e-3f);
                }
            }
            for (const auto& pChild : node.m_aChildren)
                visit(*pChild);
        };
        visit(geometry.m_sRoot);
        // A tree without vertices would pass the checks above without running them.
        EXPECT_GT(uVertices, 100u);
    }
}

// A game atlas of a sample tree: each chart measures its batches side by side, so the layout and
// the batches' tile shifts are the same bits on one thread and on eight.
TEST(CTreeGeometryUnwrap, SampleTreeLayoutDoesNotDependOnTheThreadCount)
{
    SExportOptions o;
    o.m_bGameExport = true;
    ExpectSampleGeometryReadsAlikeOnOneAndEightThreads("Learning/Hazel.avp", o, [](CTreeGeometry& geometry,
                                                                                   CTreeModel&) {
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda has to
        // return a vector.
        EXPECT_TRUE(geometry.UnwrapGeometry("hazel.obj", nullptr, false, true, nullptr));
        std::size_t uLargest = 0;
        std::vector<float> afResult;
        for (const auto& [key, chart] : geometry.m_mapBakedMaterials)
        {
            uLargest = std::max(uLargest, chart.m_aBatches.size());
            for (int k = 0; k < 2; ++k)
                afResult.insert(afResult.end(), {chart.m_vUvMin[k], chart.m_vUvMax[k], chart.m_vSize[k],
                                                 chart.m_vAtlasOffset[k], chart.m_vAtlasExtent[k]});
            afResult.insert(afResult.end(), {chart.m_fAngle, chart.m_fArea, chart.m_fLightmapScale});
        }
        // A chart of enough batches to be measured side by side.
        EXPECT_GE(uLargest, 256u);
        for (const SGeometryBatch& b : geometry.m_aBatches)
            afResult.insert(afResult.end(), {b.m_vecTileShift[0], b.m_vecTileShift[1]});
        return afResult;
    });
}

// 9999 UDIM tiles: a headless run takes the default answer (render) and prints the question as a
// warning; a user's "No" renders nothing and the material keeps its own map; tiles are numbered either way.
TEST(CTreeGeometryUnwrap, TooManyUdimTilesAsksBeforeRendering)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bHeadless;
        // ShowQuestion returns this as it is. The 0 of the headless case goes unused, since no
        // question is expected there.
        int m_nAnswer;
        int m_nAsked;
        // Also decides the expected chart count: a bake begun and refused leaves 0 charts, one not
        // begun leaves 9999.
        int m_nBegun;
        bool m_bWarned;
    };
    const SCase aCases[] = {{"headless", true, 0, 0, 1, true}, {"answered No", false, 64, 1, 0, false},
                            {"answered Yes", false, 16, 1, 1, false}};
    // One mesh serves the batches of all three cases, as the part index is enough to tell the
    // charts apart.
    std::unique_ptr<SSkinMesh> pMesh = MakeExportGridMesh(1, 1);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CUnwrapQuestionApp app;
        app.SetHeadless(c.m_bHeadless);
        app.m_nAnswer = c.m_nAnswer;
        CTreeModel model;
        SExportOptions o;
        o.m_bUnwrapUVs = true;
        CTreeGeometry geometry(model, o);
        CUnwrapTestSettings settings;
        settings.m_bUdim = true;
        settings.m_nSize = 16;
        settings.m_nMode = 0;
        settings.m_bUnwrapped = true;
        geometry.m_pUnwrapSettings = &settings;
        CUnwrapQuestionRenderer renderer;
        geometry.m_pUnwrapBakeRenderer = &renderer;
        CAssets::SMaterial& material = geometry.m_mapMaterials[3];
        material.ID = 3;
        material.Maps[0].SetFile(0, "bark.png");
        // Every part of the node is a chart of its own.
        for (int i = 0; i < 9999; ++i)
        {
            SGeometryBatch batch;
            batch.m_pMesh = pMesh.get();
            batch.m_eGeometryType = SGeometryBatch::Branches;
            batch.m_nMaterialId = 3;
            // Part indices run from 1 to 9999 without repeats, which gives 9999 charts in one
            // unnamed atlas and so 9999 tiles.
            batch.m_nPartIndex = i + 1;
            geometry.AddBatch(batch);
        }
        // Succeeds even when the renderer refuses or the user declines; neither counts as a failed
        // unwrap.
        ASSERT_TRUE(geometry.UnwrapGeometry("tree.fbx", nullptr, false, false, nullptr));
        // A bake that drew nothing leaves no charts to place texture coordinates in.
        EXPECT_EQ(geometry.m_mapBakedMaterials.size(), c.m_nBegun != 0 ? 0u : 9999u);
        // The tile count is kept even in the cases where the charts themselves are cleared.
        EXPECT_EQ(geometry.m_nMaxUdimTiles, 9999);
        EXPECT_EQ(app.m_nAsked, c.m_nAsked);
        EXPECT_EQ(renderer.m_nBegun, c.m_nBegun);
        const std::string strText = app.TakeText();
        EXPECT_EQ(strText.find("<warning>Your settings will create >9999 UDIM tiles") != std::string::npos, c.m_bWarned)
            << strText;
        EXPECT_EQ(geometry.m_mapMaterials[3].Maps[0].TexFilename, "bark.png");
    }
}

// A game export with separate atlas materials: the two-sided and the one-sided material of the
// atlas Bark give way to treeBark_TwoSided_Mat and treeBark_Opaque_Mat, which name the baked maps.
TEST(CTreeGeometryUnwrap, AtlasMaterialsReplaceTheBakedOnes)
{
    CCaptureConsoleApp app;
    app.SetHeadless(true);
    CTreeModel model;
    SExportOptions o;
    o.m_bGameExport = true;
    o.m_eAtlasInclude = 2;
    o.m_bAtlasMaterials = true;
    o.m_bAtlasSeparateMaterials = true;
    o.m_bAtlasAllowSeparate = true;
    CTreeGeometry geometry(model, o);
    CUnwrapTestSettings settings;
    settings.m_nSize = 64;
    geometry.m_pUnwrapSettings = &settings;
    // CUnwrapQuestionRenderer would not do here: it refuses the bake, and the new materials would
    // have no baked maps to name.
    CUnwrapGradientRenderer renderer;
    geometry.m_pUnwrapBakeRenderer = &renderer;
    std::vector<std::unique_ptr<SSkinMesh>> apMeshes;
    for (int nId : {3, 4})
    {
        apMeshes.push_back(MakeExportGridMesh(1, 1));
        CAssets::SMaterial& material = geometry.m_mapMaterials[nId];
        material.ID = nId;
        material.Name = "Source" + std::to_string(nId);
        // Both materials share the atlas and differ in TwoSided, so the split into two new
        // materials comes from that flag.
        material.AtlasName = "Bark";
        material.TwoSided = nId == 3;
        SGeometryBatch batch;
        batch.m_pMesh = apMeshes.back().get();
        batch.m_eGeometryType = SGeometryBatch::Caps;
        batch.m_nMaterialId = nId;
        geometry.AddBatch(batch);
    }
    ASSERT_TRUE(geometry.UnwrapGeometry("/out/tree.fbx", nullptr, false, false, nullptr));
    // at() throws if the atlas was not registered, which fails the test; the index operator would
    // add an entry of 0 and hide the error.
    const int nAtlas = geometry.m_mapAtlasIndices.at("Bark");
    EXPECT_EQ(geometry.m_mapMaterials.count(3), 0u);
    EXPECT_EQ(geometry.m_mapMaterials.count(4), 0u);
    // The new ids follow from the atlas index: index 0 gives 23456 and 12345, index 1 gives 23466
    // and 12355. The remap leads from a removed id to its replacement.
    EXPECT_EQ(geometry.m_mapGameMaterialRemap[3], nAtlas * 10 + 23456);
    EXPECT_EQ(geometry.m_mapGameMaterialRemap[4], nAtlas * 10 + 12345);
    const CAssets::SMaterial& two = geometry.m_mapMaterials.at(nAtlas * 10 + 23456);
    const CAssets::SMaterial& one = geometry.m_mapMaterials.at(nAtlas * 10 + 12345);
    EXPECT_EQ(two.Name, "treeBark_TwoSided_Mat");
    EXPECT_TRUE(two.TwoSided);
    EXPECT_EQ(one.Name, "treeBark_Opaque_Mat");
    EXPECT_FALSE(one.TwoSided);
    EXPECT_EQ(geometry.m_mapMaterialsByName.count("treeBark_Opaque_Mat"), 1u);
    for (int nSlot = 0; nSlot < CAssets::c_nTextureSlots; ++nSlot)
    {
        const std::string& strFile = two.Maps[std::size_t(nSlot)].TexFilename;
        // A game export's bakes are held for its packing, not written.
        EXPECT_NE(geometry.FindHeldBake(strFile).m_pBitmap, nullptr) << nSlot << " " << strFile;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strFile))) << nSlot << " " << strFile;
        // Both new materials name the same file for a slot, so they share one set of baked maps.
        EXPECT_EQ(one.Maps[std::size_t(nSlot)].TexFilename, strFile);
    }
    // The file name joins the export's base name, the atlas name and the slot number: tree, Bark
    // and _1 for slot 1.
    EXPECT_NE(two.Maps[1].TexFilename.find("treeBark_1.tif"), std::string::npos) << two.Maps[1].TexFilename;
}
