#include "nodes/meshconverter/CConversionToolsNode.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/SampleTree.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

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
} // namespace

// The learning sample's converter shows its region on the stump; selected, it also shows the
// unwrapped tile on a black panel at the lower left with the tile bar beside it.
TEST(CConversionToolsNodeDraw, SelectedConverterShowsItsTileAtTheLowerLeft)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    app.SetOpenGLAllowed(true);
    const QString strFolder = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/";
    ASSERT_TRUE(document.LoadModel(QDir::cleanPath(strFolder + QStringLiteral("Learning/Stump_converter.avp")), false));
    CTreeModel& model = document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    CConversionToolsNode* pConverter = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (auto* pCandidate = dynamic_cast<CConversionToolsNode*>(pNode))
                pConverter = pCandidate;
        }
    }
    ASSERT_NE(pConverter, nullptr);
    ASSERT_TRUE(pConverter->IsRegionValid());
    CModelRenderer renderer(model);
    ASSERT_TRUE(renderer.LoadShaders());

    SBox box;
    model.GetTreeBounds(box);
    const SCameraView view = COffscreenModelView::FrameFront(box, knConverterDrawWidth, knConverterDrawHeight);
    int nTileWidth = 0;
    int nTileHeight = 0;
    int nTiles = 0;
    CConversionToolsNode::ComputePreviewLayout(knConverterDrawWidth, knConverterDrawHeight, 1.0f,
                                               pConverter->GetRegionSpine().back().m_fLength,
                                               pConverter->GetMeanRadius(), false, nTileWidth, nTileHeight, nTiles);
    ASSERT_GT(nTileHeight, 4);
    ASSERT_LT(nTileHeight + 60, knConverterDrawHeight);
    for (const bool bSelected : {false, true})
    {
        SCOPED_TRACE(bSelected);
        pConverter->SetSelected(bSelected);
        std::vector<std::uint8_t> aRgba;
        ASSERT_TRUE(COffscreenModelView::Render(model, view, kafConverterDrawBackground, aRgba));
        const auto Black = [](int r, int g, int b) { return r < 12 && g < 12 && b < 12; };
        const auto Bar = [](int r, int g, int b) { return ConverterDrawNear(r, g, b, 255, 153, 204); };
        // The panel's black rim left of the tile, the bar right of it, the bark inside it.
        const int nRim = ConverterDrawCount(aRgba, 45, 50, 45, 50 + nTileHeight, Black);
        const int nBar = ConverterDrawCount(aRgba, nTileWidth + 56, nTileWidth + 59, 52, 48 + nTileHeight, Bar);
        const int nBark = ConverterDrawCount(aRgba, 52, 48 + nTileWidth, 52, 48 + nTileHeight,
                                             [&](int r, int g, int b) { return !Black(r, g, b) && !Bar(r, g, b); });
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
        const QString strPicture = QDir::tempPath() + "/arborvane_converter_preview.png";
        QImage(aRgba.data(), knConverterDrawWidth, knConverterDrawHeight, knConverterDrawWidth * 4,
               QImage::Format_RGBA8888)
            .mirrored()
            .save(strPicture);
        std::printf("Picture of the converter's preview: %s\n", qPrintable(strPicture));
    }
    pConverter->SetSelected(false);
}
