#include "gui/cutout/CutoutDisplay.h"

#include "assets/CAssets.h"
#include "assets/cutout/CutoutSlots.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace
{
// A 32 x 32 picture: its top half (100, 150, 200) at alpha 255, its bottom half at alpha 0.
QString WriteHalfOpaque(const QTemporaryDir& folder)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgba(100, 150, 200, y < 16 ? 255 : 0));
    const QString strPath = folder.filePath(QStringLiteral("leaf.png"));
    EXPECT_TRUE(image.save(strPath, "PNG"));
    return strPath;
}
} // namespace

TEST(CutoutDisplay, ColourAdjustmentsFollowTheMapPreview)
{
    struct SCase
    {
        const char* m_szName;
        std::function<void(CAssets::STextureSlot&)> m_fnAdjust;
        float m_afOut[3];
    } aCases[] = {
        {"none", [](CAssets::STextureSlot&) {}, {0.2f, 0.4f, 0.6f}},
        {"invert green", [](CAssets::STextureSlot& s) { s.TexInvertGreen = true; }, {0.2f, 0.6f, 0.6f}},
        {"brightness", [](CAssets::STextureSlot& s) { s.TexBrightness = 0.1f; }, {0.3f, 0.5f, 0.7f}},
        {"no saturation", [](CAssets::STextureSlot& s) { s.TexSaturation = -1.0f; }, {0.363f, 0.363f, 0.363f}},
        // A channel shift takes the other two down by half as much: full red shows red.
        {"red shift", [](CAssets::STextureSlot& s) { s.TexRed = 0.5f; }, {0.7f, 0.15f, 0.35f}},
        {"full red", [](CAssets::STextureSlot& s) { s.TexRed = 1.0f; }, {1.0f, 0.0f, 0.1f}},
        {"levels, then to linear",
         [](CAssets::STextureSlot& s) {
             s.TexMax = 0.5f;
             s.TexToLinear = true;
         },
         {0.0100228f, 0.0331048f, 0.0732390f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CAssets::STextureSlot slot;
        slot.TexFilename = "colour.png";
        c.m_fnAdjust(slot);
        float afValue[3] = {0.2f, 0.4f, 0.6f};
        AdjustCutoutColor(slot, false, afValue);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(afValue[i], c.m_afOut[i], 1e-4f);
    }
}

TEST(CutoutDisplay, TheShowChoicesPickTheMapAndItsAdjustments)
{
    QTemporaryDir folder;
    CAssets::SMaterial material;
    const std::string strFile = WriteHalfOpaque(folder).toStdString();
    material.Maps[CAssets::SLOT_COLOR].TexFilename = strFile;
    // The colour brightened by 0.2; the opacity, the same picture's alpha, inverted.
    material.Maps[CAssets::SLOT_COLOR].TexBrightness = 0.2f;
    material.Maps[CAssets::SLOT_OPACITY].TexFilename = strFile;
    material.Maps[CAssets::SLOT_OPACITY].TexSource = 4;
    material.Maps[CAssets::SLOT_OPACITY].TexInvert = true;
    struct SCase
    {
        const char* m_szName;
        bool m_bColor, m_bOpacity, m_bHeight;
        QRgb m_uiTop, m_uiBottom;
    } aCases[] = {
        {"colour", true, false, false, qRgba(151, 202, 251, 255), qRgba(151, 202, 251, 255)},
        {"colour and opacity", true, true, false, qRgba(151, 202, 251, 0), qRgba(151, 202, 251, 255)},
        {"opacity", false, true, false, qRgb(0, 0, 0), qRgb(255, 255, 255)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const QImage image = MakeCutoutDisplayImage(material, c.m_bColor, c.m_bOpacity, c.m_bHeight);
        ASSERT_EQ(image.size(), QSize(32, 32));
        for (const auto& [nRow, uiExpected] : {std::pair(3, c.m_uiTop), std::pair(28, c.m_uiBottom)})
        {
            const QRgb uiSeen = image.pixel(5, nRow);
            EXPECT_NEAR(qRed(uiSeen), qRed(uiExpected), 1);
            EXPECT_NEAR(qGreen(uiSeen), qGreen(uiExpected), 1);
            EXPECT_NEAR(qBlue(uiSeen), qBlue(uiExpected), 1);
            EXPECT_EQ(qAlpha(uiSeen), qAlpha(uiExpected));
        }
    }
    // Nothing chosen, or a height map the material does not have: nothing to draw.
    EXPECT_TRUE(MakeCutoutDisplayImage(material, false, false, false).isNull());
    EXPECT_TRUE(MakeCutoutDisplayImage(material, true, true, true).isNull());
}
