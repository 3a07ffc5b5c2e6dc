#include "render/CBillboardRenderer.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/SBillboardView.h"
#include "geometry/textures/IBillboardRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/SShaderConstants.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/CubeMeshAsset.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"
#include "tests/support/TestPicturePath.h"

#include <QDir>
#include <QFileInfo>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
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

// The Hazel sample computed, in a run that may draw.
::testing::AssertionResult LoadDrawnHazel(SSampleTree& tree)
{
    if (!EnsureGuiApplication() || !COffscreenGLContext::Get().MakeCurrent())
        return ::testing::AssertionFailure() << "no OpenGL context";
    tree.m_app.SetOpenGLAllowed(true);
    if (!tree.Load("Learning/Hazel.avp") || !tree.Model().ComputeHeadless(0))
        return ::testing::AssertionFailure() << "the sample did not load and compute";
    return ::testing::AssertionSuccess();
}

// A game export with nCards side billboards and no top-down one in an atlas of nResolution pixels.
SExportOptions SideBillboardOptions(int nCards, int nResolution)
{
    SExportOptions sOptions;
    sOptions.m_bGameExport = true;
    sOptions.m_eGroupingLod = 2;
    sOptions.m_nBillboardCount = nCards;
    sOptions.m_bBillboardTopDown = false;
    sOptions.m_nBillboardAtlasResolution = nResolution;
    return sOptions;
}

// The export geometry of the computed model as a game export has it before its billboards.
::testing::AssertionResult PrepareGameGeometry(CTreeModel& model, CTreeGeometry& geometry)
{
    model.PrepareForExport(geometry);
    if (!geometry.BuildMaterials(nullptr))
        return ::testing::AssertionFailure() << "the materials were not built";
    geometry.BuildLods();
    return ::testing::AssertionSuccess();
}

} // namespace

// The sample's billboards: one atlas per channel with the tree in every cell, cutouts that enclose
// what was drawn, and a billboard level after the geometry levels.
TEST(CBillboardRenderer, RendersASamplesBillboardsAndAddsTheirLevel)
{
    SSampleTree tree;
    ASSERT_TRUE(LoadDrawnHazel(tree));
    CTreeModel& model = tree.Model();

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
            TestPicturePath(QStringLiteral("billboard_atlas.png")).toStdString();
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

// A Geometry force that joins the tree is drawn into its cards in its own material, and the
// specular and metallic atlases show the materials' values instead of black.
TEST(CBillboardRenderer, DrawsGeometryForcesAndTheMaterialsSpecularMaps)
{
    SSampleTree tree;
    ASSERT_TRUE(LoadDrawnHazel(tree));
    CTreeModel& model = tree.Model();
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    CAssets& assets = *model.GetAssets();
    ASSERT_FALSE(assets.GetMaterials().empty());
    for (CAssets::SMaterial& material : assets.GetMaterials())
    {
        CAssets::STextureSlot& specular = material.Maps[CAssets::SLOT_SPECULAR];
        specular.ColorX = specular.ColorY = specular.ColorZ = 0.6f;
        material.Maps[CAssets::SLOT_METALLIC].ColorX = 0.75f;
    }
    // A cube beside the tree, a tenth of its height, seen by the first card (looking along -x)
    // near the start of its right axis (+y).
    const float fSide = 0.1f * (box.m_vecMax.z - box.m_vecMin.z);
    AddCubeMeshAsset(assets, "Beside cube", 902, 0.5f * fSide);
    model.OnMeshAssetsChanged(false, false);
    CForceObject* pCube = model.CreateForce(CForceObject::knTypeGeometry);
    ASSERT_NE(pCube, nullptr);
    pCube->FindProperty(u"Mesh:Mesh")->SetInt(902);
    pCube->FindProperty(u"Mesh:Include in model")->SetBool(true);
    pCube->FindProperty(u"Mesh:Material:Material")->SetInt(assets.GetMaterials().front().ID);
    const SVector3 vCube(0.5f * (box.m_vecMin.x + box.m_vecMax.x), box.m_vecMin.y - 2.0f * fSide,
                         box.m_vecMin.z + 2.0f * fSide);
    pCube->SetTranslation(vCube);

    const SExportOptions sOptions = SideBillboardOptions(4, 128);
    CTreeGeometry geometry(model, sOptions);
    ASSERT_TRUE(PrepareGameGeometry(model, geometry));
    CBillboardRenderer renderer(model);
    geometry.m_pBillboardRenderer = &renderer;
    CAssets::SMaterial material;
    std::vector<SBillboardView> aViews;
    const int nFilterLevel = model.GetTextureFilterLevel();
    ASSERT_TRUE(geometry.GenerateBillboards("Hazel", {4, 5}, material, aViews));
    ASSERT_EQ(aViews.size(), 4u);
    EXPECT_EQ(model.GetTextureFilterLevel(), nFilterLevel) << "the viewport's filtering is put back";

    FIBITMAP* pOpacity = FreeImage_Load(FIF_TIFF, material.Maps[CAssets::SLOT_OPACITY].TexFilename.c_str(), 0);
    ASSERT_NE(pOpacity, nullptr);
    // Where the cube lies on the first card.
    const SBillboardView& view = aViews[0];
    const float fRight = (vCube - view.m_vCenter).Dot(view.m_vRight);
    const float fUp = (vCube - view.m_vCenter).Dot(view.m_vUp);
    const float u = 0.5f + fRight / view.m_fWidth;
    const float v = 0.5f + fUp / view.m_fHeight;
    ASSERT_GT(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    const int res = 128;
    const int x = int(float(res) * (view.m_vAtlasOffset[0] + u * view.m_vAtlasScale[0]));
    const int y = int(float(res) * (view.m_vAtlasOffset[1] + v * view.m_vAtlasScale[1]));
    EXPECT_GT(FreeImage_GetScanLine(pOpacity, y)[x * 3], 200) << "the cube is missing from the card";

    // The tree's covered pixels carry the materials' specular colour (linear, as the colour channel
    // takes its tint) and metallic amount.
    const float afSpecular[3] = {0.6f, 0.6f, 0.6f};
    float afLinear[3];
    CAssets::SrgbToLinear(afLinear, afSpecular);
    const int nSpecular = int(afLinear[0] * 255.0f + 0.5f);
    for (const auto& [nSlot, nExpected] : {std::pair{CAssets::SLOT_SPECULAR, nSpecular}, {CAssets::SLOT_METALLIC, 191}})
    {
        FIBITMAP* pMap = FreeImage_Load(FIF_TIFF, material.Maps[std::size_t(nSlot)].TexFilename.c_str(), 0);
        ASSERT_NE(pMap, nullptr) << nSlot;
        int nCovered = 0;
        int nNear = 0;
        for (int row = 0; row < res; ++row)
        {
            const BYTE* pCover = FreeImage_GetScanLine(pOpacity, row);
            const BYTE* pLine = FreeImage_GetScanLine(pMap, row);
            for (int col = 0; col < res; ++col)
                if (pCover[col * 3] > 250)
                {
                    ++nCovered;
                    nNear += std::abs(int(pLine[col * 3 + 1]) - nExpected) <= 12 ? 1 : 0;
                }
        }
        ASSERT_GT(nCovered, 100);
        EXPECT_GT(nNear, nCovered / 2) << "slot " << nSlot;
        FreeImage_Unload(pMap);
    }
    FreeImage_Unload(pOpacity);
}

// The cards hold only what the export holds: the cutouts are alpha-tested and never blended, so
// every pixel of the opacity atlas is covered or empty; the start disc and its outline, which only
// help editing, leave nothing there. A depth fade that a tree window left in the shared constants
// does not reach the cards, so two renders give the same pixels.
TEST(CBillboardRenderer, CardsHoldOnlyTheExportedGeometry)
{
    SSampleTree tree;
    ASSERT_TRUE(LoadDrawnHazel(tree));
    CTreeModel& model = tree.Model();
    const SExportOptions sOptions = SideBillboardOptions(3, 200);
    CTreeGeometry geometry(model, sOptions);
    ASSERT_TRUE(PrepareGameGeometry(model, geometry));
    CBillboardRenderer renderer(model);
    geometry.m_pBillboardRenderer = &renderer;

    const auto RenderColorAndOpacity = [&](std::vector<BYTE>& aColor, std::vector<BYTE>& aOpacity) {
        CAssets::SMaterial material;
        std::vector<SBillboardView> aViews;
        ASSERT_TRUE(geometry.GenerateBillboards("Hazel", {0}, material, aViews));
        for (auto [nSlot, pBytes] : {std::pair{0, &aColor}, {1, &aOpacity}})
        {
            FIBITMAP* pMap = FreeImage_Load(FIF_TIFF, material.Maps[std::size_t(nSlot)].TexFilename.c_str(), 0);
            ASSERT_NE(pMap, nullptr);
            pBytes->clear();
            for (unsigned y = 0; y < FreeImage_GetHeight(pMap); ++y)
                pBytes->insert(pBytes->end(), FreeImage_GetScanLine(pMap, int(y)),
                               FreeImage_GetScanLine(pMap, int(y)) + 3 * FreeImage_GetWidth(pMap));
            FreeImage_Unload(pMap);
        }
    };
    std::vector<BYTE> aColor;
    std::vector<BYTE> aOpacity;
    RenderColorAndOpacity(aColor, aOpacity);
    ASSERT_EQ(aOpacity.size(), std::size_t(200 * 200 * 3));
    int nCovered = 0;
    int nPartial = 0;
    for (BYTE b : aOpacity)
    {
        nCovered += b == 255 ? 1 : 0;
        nPartial += b != 0 && b != 255 ? 1 : 0;
    }
    EXPECT_GT(nCovered, 3000) << "the tree is in the cards";
    EXPECT_EQ(nPartial, 0) << "partly covered pixels: something blended was drawn";


    // What a tree window with a depth fade leaves behind for the next drawing in the process.
    const float afFade[3] = {0.0f, 10.0f, 1.0f};
    std::copy(afFade, afFade + 3, &g_ShaderConstants[SShaderConstants::knDepthFade]);
    std::vector<BYTE> aColorAgain;
    std::vector<BYTE> aOpacityAgain;
    RenderColorAndOpacity(aColorAgain, aOpacityAgain);
    std::fill(&g_ShaderConstants[SShaderConstants::knDepthFade], &g_ShaderConstants[SShaderConstants::knDepthFade] + 3,
              0.0f);
    EXPECT_FALSE(model.IsBillboardRendering()) << "the viewport draws its editing aids again";
    EXPECT_TRUE(aColorAgain == aColor) << "the colour atlas changed between two renders";
    EXPECT_TRUE(aOpacityAgain == aOpacity) << "the opacity atlas changed between two renders";
}

// Channels of one drawing state are drawn in one pass, one target each: every channel's picture
// is the one it gets when drawn alone, and the opacity and subsurface-amount channels, whose modes
// draw without the depth test, are never drawn with the others.
TEST(CBillboardRenderer, ChannelsDrawnTogetherAreTheChannelsDrawnAlone)
{
    SSampleTree tree;
    ASSERT_TRUE(LoadDrawnHazel(tree));
    CTreeModel& model = tree.Model();
    CTreeGeometry geometry(model, SideBillboardOptions(3, 128));
    ASSERT_TRUE(PrepareGameGeometry(model, geometry));
    std::vector<SBillboardView> aViews;
    ASSERT_TRUE(geometry.LayOutBillboardViews(aViews));
    const std::vector<SBillboardPass> aPasses = geometry.MakeBillboardPasses({1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    ASSERT_EQ(aPasses.size(), std::size_t(12));

    CBillboardRenderer renderer(model);
    ASSERT_TRUE(renderer.BeginBillboards(128));
    std::vector<std::vector<std::uint8_t>> aaTogether;
    std::vector<std::size_t> auGroups;
    while (aaTogether.size() < aPasses.size())
    {
        std::vector<std::vector<std::uint8_t>> aaGroup;
        const std::vector<SBillboardPass> aRest(aPasses.begin() + std::ptrdiff_t(aaTogether.size()), aPasses.end());
        const std::size_t uDrawn = renderer.RenderBillboardChannels(aRest, aViews, aaGroup);
        ASSERT_GT(uDrawn, std::size_t(0));
        ASSERT_EQ(aaGroup.size(), uDrawn);
        auGroups.push_back(uDrawn);
        for (std::vector<std::uint8_t>& aPixels : aaGroup)
            aaTogether.push_back(std::move(aPixels));
    }
    EXPECT_EQ(auGroups, (std::vector<std::size_t>{1, 6, 1, 4})) << "opacity | colour to subsurface | amount | rest";
    for (std::size_t i = 0; i < aPasses.size(); ++i)
    {
        std::vector<std::vector<std::uint8_t>> aaAlone;
        ASSERT_EQ(renderer.RenderBillboardChannels({aPasses[i]}, aViews, aaAlone), std::size_t(1));
        ASSERT_EQ(aaAlone[0].size(), std::size_t(128 * 128 * 4));
        EXPECT_TRUE(aaAlone[0] == aaTogether[i]) << aPasses[i].m_strRenderMode;
        // The tree is in the picture, not only the clear colour.
        EXPECT_NE(std::count(aaAlone[0].begin(), aaAlone[0].end(), aaAlone[0][0]), std::ptrdiff_t(aaAlone[0].size()))
            << aPasses[i].m_strRenderMode;
    }
    renderer.EndBillboards();
}
