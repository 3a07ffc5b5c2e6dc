#include "render/CBillboardRenderer.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/SBillboardView.h"
#include "render/COffscreenGLContext.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QFileInfo>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Covered pixels (blue byte above 3) of one cell of a 24-bit atlas, and their bounds in cell units.
struct SBillboardCellCover
{
    int m_nCovered = 0;
    float m_afMin[2] = {1.0f, 1.0f};
    float m_afMax[2] = {0.0f, 0.0f};
};

SBillboardCellCover MeasureBillboardCell(FIBITMAP* pAtlas, const SBillboardView& view)
{
    SBillboardCellCover cover;
    const int res = int(FreeImage_GetWidth(pAtlas));
    const int x0 = int(float(res) * view.m_vAtlasOffset[0]);
    const int y0 = int(float(res) * view.m_vAtlasOffset[1]);
    const int W = int(float(res) * view.m_vAtlasScale[0]);
    const int H = int(float(res) * view.m_vAtlasScale[1]);
    for (int y = 0; y < H; ++y)
    {
        const BYTE* pLine = FreeImage_GetScanLine(pAtlas, y0 + y);
        for (int x = 0; x < W; ++x)
            if (pLine[(x0 + x) * 3] > 3)
            {
                ++cover.m_nCovered;
                const float u = float(x) / float(W);
                const float v = float(y) / float(H);
                cover.m_afMin[0] = std::min(cover.m_afMin[0], u);
                cover.m_afMin[1] = std::min(cover.m_afMin[1], v);
                cover.m_afMax[0] = std::max(cover.m_afMax[0], u);
                cover.m_afMax[1] = std::max(cover.m_afMax[1], v);
            }
    }
    return cover;
}

} // namespace

// The sample's billboards: one atlas per channel with the tree in every cell, cutouts that enclose
// what was drawn, and a billboard level after the geometry levels.
TEST(CBillboardRenderer, RendersASamplesBillboardsAndAddsTheirLevel)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    SSampleTree tree;
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load("Learning/Hazel.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));

    std::string strFolder;
    {
        SExportOptions sOptions;
        sOptions.m_bGameExport = true;
        sOptions.m_eGroupingLod = 2;
        sOptions.m_nBillboardCount = 4;
        sOptions.m_nBillboardAtlasResolution = 250;
        CTreeGeometry geometry(model, sOptions);
        model.PrepareForExport(geometry);
        ASSERT_TRUE(geometry.BuildMaterials(nullptr));
        geometry.BuildLods();
        geometry.FinishHierarchy(geometry.m_sRoot, SVector3());
        geometry.m_sRoot.m_strName = "Hazel";
        const std::size_t uLevels = geometry.m_sRoot.m_aChildren.size();
        ASSERT_GT(uLevels, 0u);
        CBillboardRenderer renderer(model);
        geometry.m_pBillboardRenderer = &renderer;

        CAssets::SMaterial material;
        std::vector<SBillboardView> aViews;
        ASSERT_TRUE(geometry.GenerateBillboards("Hazel", {0, 2}, material, aViews));
        ASSERT_EQ(aViews.size(), 5u);
        EXPECT_EQ(material.ID, 9999);
        EXPECT_EQ(material.Name, "Hazel_Billboard_Mat");
        strFolder = geometry.GetTemporaryFolder();
        for (int nSlot : {0, 1, 2})
            EXPECT_EQ(material.Maps[std::size_t(nSlot)].TexFilename,
                      strFolder + "/Billboard_" + std::to_string(nSlot) + ".tif");

        FIBITMAP* pOpacity = FreeImage_Load(FIF_TIFF, material.Maps[1].TexFilename.c_str(), 0);
        FIBITMAP* pColor = FreeImage_Load(FIF_TIFF, material.Maps[0].TexFilename.c_str(), 0);
        ASSERT_NE(pOpacity, nullptr);
        ASSERT_NE(pColor, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(pOpacity), 250u);
        // A picture for a developer to look at, beside the test program.
        const std::string strPng =
            (QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + QStringLiteral("/billboard_atlas.png")).toStdString();
        EXPECT_TRUE(FreeImage_Save(FIF_PNG, pColor, strPng.c_str(), 0));
        std::printf("Billboard colour atlas: %s\n", strPng.c_str());
        for (const SBillboardView& view : aViews)
        {
            const SBillboardCellCover cover = MeasureBillboardCell(pOpacity, view);
            EXPECT_GT(cover.m_nCovered, 50) << "a cell without the tree";
            ASSERT_EQ(view.m_aCutout.size(), 6u);
            EXPECT_EQ(view.m_aCutoutIndices.size(), 12u);
            float afMin[2] = {1.0f, 1.0f};
            float afMax[2] = {0.0f, 0.0f};
            for (const auto& p : view.m_aCutout)
                for (int k = 0; k < 2; ++k)
                {
                    EXPECT_GE(p[std::size_t(k)], 0.0f);
                    EXPECT_LE(p[std::size_t(k)], 1.0f);
                    afMin[k] = std::min(afMin[k], p[std::size_t(k)]);
                    afMax[k] = std::max(afMax[k], p[std::size_t(k)]);
                }
            for (int k = 0; k < 2; ++k)
            {
                EXPECT_LE(afMin[k], cover.m_afMin[k] + 0.03f);
                EXPECT_GE(afMax[k], cover.m_afMax[k] - 0.03f);
            }
            // Colour was padded outwards: no black pixel is left in the cell.
            const BYTE* pMiddle = FreeImage_GetScanLine(
                pColor, int(250.0f * (view.m_vAtlasOffset[1] + 0.5f * view.m_vAtlasScale[1])));
            const int x = int(250.0f * view.m_vAtlasOffset[0]) + 1;
            EXPECT_GT(pMiddle[x * 3] + pMiddle[x * 3 + 1] + pMiddle[x * 3 + 2], 0);
        }
        FreeImage_Unload(pOpacity);
        FreeImage_Unload(pColor);

        geometry.ExportBillboards("Hazel", {0});
        ASSERT_EQ(geometry.m_sRoot.m_aChildren.size(), uLevels + 1);
        const SGeometryNode& level = *geometry.m_sRoot.m_aChildren.back();
        EXPECT_EQ(level.m_strName, "Hazel_Billboard_LOD" + std::to_string(uLevels));
        EXPECT_EQ(level.m_eWindGroup, 4);
        EXPECT_EQ(level.m_aVertices.size(), 30u);
        ASSERT_EQ(level.m_mapFaces.count(9999u), 1u);
        EXPECT_EQ(level.m_mapFaces.at(9999u).size(), 20u);
        EXPECT_EQ(geometry.m_mapMaterials.at(9999).Name, "Hazel_Billboard_Mat");
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(strFolder)));
    }
    // The export's temporary folder goes with its geometry.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strFolder)));
}
