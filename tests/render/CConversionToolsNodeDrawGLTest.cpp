#include "nodes/meshconverter/CConversionToolsNode.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "render/C3dDisplaySystem.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "render/SShaderConstants.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"
#include "tests/support/StumpConverterSample.h"
#include "tests/support/TestPicturePath.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int knConverterDrawWidth = 400;
constexpr int knConverterDrawHeight = 300;
const float kafConverterDrawBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Pixels of the read-back rectangle [x0, x1) x [y0, y1) (bottom row first) that pass the test.
template <typename TTest>
int ConverterDrawCount(const std::vector<std::uint8_t>& aRgba, int x0, int x1, int y0, int y1, TTest test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const std::uint8_t* p = &aRgba[std::size_t((y * knConverterDrawWidth + x) * 4)];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    }
    return n;
}

bool ConverterDrawNear(int r, int g, int b, int r0, int g0, int b0)
{
    return std::abs(r - r0) <= 16 && std::abs(g - g0) <= 16 && std::abs(b - b0) <= 16;
}

// The front view of the sample's tree and the preview tile's size in it.
struct SConverterDrawView
{
    SCameraView m_view;
    int m_nTileWidth = 0;
    int m_nTileHeight = 0;
};

SConverterDrawView FrameConverterDraw(CTreeModel& model, const CConversionToolsNode& converter)
{
    SConverterDrawView frame;
    SBox box;
    model.GetTreeBounds(box);
    frame.m_view = COffscreenModelView::FrameFront(box, knConverterDrawWidth, knConverterDrawHeight);
    int nTiles = 0;
    CConversionToolsNode::ComputePreviewLayout(knConverterDrawWidth, knConverterDrawHeight, 1.0f,
                                               converter.GetRegionSpine().back().m_fLength,
                                               converter.GetMeanRadius(), false, frame.m_nTileWidth,
                                               frame.m_nTileHeight, nTiles);
    return frame;
}
} // namespace

// The learning sample's converter shows its region on the stump; selected, it also shows the
// unwrapped tile on a black panel at the lower left with the tile bar beside it. The view's depth
// fade, on in a tree window, leaves the tile's bark alone: the tile is drawn in pixels, not at a
// distance from the camera.
TEST(CConversionToolsNodeDraw, SelectedConverterShowsItsTileAtTheLowerLeft)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    app.SetOpenGLAllowed(true);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    CTreeModel& model = document.GetModel();
    ASSERT_TRUE(pConverter->IsRegionValid());
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());

    const SConverterDrawView frame = FrameConverterDraw(model, *pConverter);
    const SCameraView& view = frame.m_view;
    const int nTileWidth = frame.m_nTileWidth;
    const int nTileHeight = frame.m_nTileHeight;
    ASSERT_GT(nTileHeight, 4);
    ASSERT_LT(nTileHeight + 60, knConverterDrawHeight);
    float* pFade = &g_ShaderConstants[SShaderConstants::knDepthFade];
    float* pBackground = &g_ShaderConstants[SShaderConstants::knBackgroundColor];
    float afSavedFade[3];
    float afSavedBackground[4];
    std::copy(pFade, pFade + 3, afSavedFade);
    std::copy(pBackground, pBackground + 4, afSavedBackground);
    for (const auto& [bSelected, bFade] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}})
    {
        SCOPED_TRACE(bFade ? "selected, with the depth fade" : bSelected ? "selected" : "not selected");
        pConverter->SetSelected(bSelected);
        // As a tree window sets them for its view: the fade from the near distance on, into the
        // view's clear colour.
        if (bFade)
        {
            C3dDisplaySystem::ComputeDepthFade(0.0f, view.m_fFar, 1.0f, pFade);
            std::copy(kafConverterDrawBackground, kafConverterDrawBackground + 4, pBackground);
        }
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafConverterDrawBackground, aRgba));
        std::copy(afSavedFade, afSavedFade + 3, pFade);
        std::copy(afSavedBackground, afSavedBackground + 4, pBackground);
        const auto Black = [](int r, int g, int b) { return r < 12 && g < 12 && b < 12; };
        const auto Bar = [](int r, int g, int b) { return ConverterDrawNear(r, g, b, 255, 153, 204); };
        const auto Background = [](int r, int g, int b) { return ConverterDrawNear(r, g, b, 0, 0, 255); };
        // The panel's black rim left of the tile, the bar right of it, the bark inside it.
        const int nRim = ConverterDrawCount(aRgba, 45, 50, 45, 50 + nTileHeight, Black);
        const int nBar = ConverterDrawCount(aRgba, nTileWidth + 56, nTileWidth + 59, 52, 48 + nTileHeight, Bar);
        const int nBark =
            ConverterDrawCount(aRgba, 52, 48 + nTileWidth, 52, 48 + nTileHeight, [&](int r, int g, int b)
                               { return !Black(r, g, b) && !Bar(r, g, b) && !Background(r, g, b); });
        // The region's tube on the limb, away from the panel.
        const int nTube = ConverterDrawCount(aRgba, nTileWidth + 70, knConverterDrawWidth, 0, knConverterDrawHeight, Bar);
        EXPECT_GT(nTube, 20);
        if (!bSelected)
        {
            EXPECT_LT(nRim, 5 * nTileHeight / 4);
            EXPECT_EQ(nBar, 0);
            continue;
        }
        EXPECT_GT(nRim, 4 * nTileHeight);
        EXPECT_GT(nBar, 2 * nTileHeight);
        EXPECT_GT(nBark, (nTileWidth - 8) * (nTileHeight - 8) / 2);
        if (bFade)
            continue;
        const QString strPicture = TestPicturePath(QStringLiteral("converter_preview.png"));
        QImage(aRgba.data(), knConverterDrawWidth, knConverterDrawHeight, knConverterDrawWidth * 4,
               QImage::Format_RGBA8888)
            .mirrored()
            .save(strPicture);
        std::printf("Picture of the converter's preview: %s\n", qPrintable(strPicture));
    }
    pConverter->SetSelected(false);
}

// The tile's blends show through the masks the converter chose: drawn alone over the panel, the
// same blend skin looks different through the soft gradient than through the bark streaks.
TEST(CConversionToolsNodeDraw, TileBlendsShowThroughTheChosenMasks)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    app.SetOpenGLAllowed(true);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    CTreeModel& model = document.GetModel();
    CGenerator* pGenerator = pConverter->GetGenerator();
    ASSERT_GT(pConverter->GetBlendSkin().m_uiNumIndices, 0u);
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());
    const SConverterDrawView frame = FrameConverterDraw(model, *pConverter);
    const SCameraView& view = frame.m_view;
    const int nTileWidth = frame.m_nTileWidth;
    const int nTileHeight = frame.m_nTileHeight;
    // Blends only.
    pGenerator->FindProperty(u"Preview:Options")->SetInt(1);
    std::vector<std::vector<std::uint8_t>> aaTiles;
    for (const char* szMask : {"Soft gradient", "Bark streaks"})
    {
        SCOPED_TRACE(szMask);
        const int nMask = int(model.GetBlendMaskNames().indexOf(QLatin1String(szMask)));
        ASSERT_GE(nMask, 0) << "the standard blend masks are not installed";
        pGenerator->FindProperty(u"Region:Tiling:Top:Mask")->SetInt(nMask);
        pGenerator->FindProperty(u"Region:Tiling:Bottom:Mask")->SetInt(nMask);
        ASSERT_TRUE(model.ComputeHeadless(0));
        pConverter->SetSelected(true);
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafConverterDrawBackground, aRgba));
        // The panel keeps the scene's programs clear of the masks.
        EXPECT_EQ(model.GetBakeShaderValues()[0], 0.0f);
        aaTiles.push_back(aRgba);
    }
    const auto Black = [](int r, int g, int b) { return r < 12 && g < 12 && b < 12; };
    int nDiffering = 0;
    int nBlendPixels = 0;
    for (int y = 52; y < 48 + nTileHeight; ++y)
    {
        for (int x = 52; x < 48 + nTileWidth; ++x)
        {
            const std::size_t i = std::size_t((y * knConverterDrawWidth + x) * 4);
            const std::uint8_t* a = &aaTiles[0][i];
            const std::uint8_t* b = &aaTiles[1][i];
            nBlendPixels += !Black(a[0], a[1], a[2]) || !Black(b[0], b[1], b[2]) ? 1 : 0;
            nDiffering += std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) > 24 ? 1 : 0;
        }
    }
    EXPECT_GT(nBlendPixels, 20);
    EXPECT_GT(nDiffering, nBlendPixels / 10) << nDiffering << " of " << nBlendPixels;
    const QString strPicture = TestPicturePath(QStringLiteral("converter_masked_blends.png"));
    QImage(aaTiles[1].data(), knConverterDrawWidth, knConverterDrawHeight, knConverterDrawWidth * 4,
           QImage::Format_RGBA8888)
        .mirrored()
        .save(strPicture);
    std::printf("Picture of the converter's masked blends: %s\n", qPrintable(strPicture));
    pConverter->SetSelected(false);
}
