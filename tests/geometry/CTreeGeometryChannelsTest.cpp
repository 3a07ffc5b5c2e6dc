/*
 * Checks how a material's texture slots become float images: reading or replacing the file,
 * picking source channels, bringing slots to one size, applying the adjustments, and writing the
 * result back as baked files. The tests write small PNG files into a temporary folder, point slots
 * of a hand-made material at them, load through CTreeGeometry and compare single pixels with
 * values worked out from the bytes. The baking test instead fills the material list of the model
 * itself, since baking changes those slots in place. Temporary folders go with their test, so
 * paths must not outlive it.
 */
#include "geometry/CTreeGeometry.h"

#include "geometry/textures/SFloatImage.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Writes a PNG whose pixel (x, y) the function gives as red, green, blue, alpha bytes.
std::string WriteChannelTestImage(const QTemporaryDir& dir, const char* pName, int w, int h, int nBpp,
                                  const std::function<void(int, int, BYTE*)>& pixel)
{
    // FreeImage counts scan lines from the bottom, so y = 0 is the lowest row of the picture. The
    // loaded float images keep that order, which lets the tests index them with the same x and y.
    FIBITMAP* pBitmap = FreeImage_Allocate(w, h, nBpp);
    for (int y = 0; y < h; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        for (int x = 0; x < w; ++x)
        {
            // Alpha starts opaque, so a pixel function that sets three bytes only still gives a
            // full pixel.
            BYTE ab[4] = {0, 0, 0, 255};
            pixel(x, y, ab);
            BYTE* p = pLine + x * (nBpp / 8);
            p[FI_RGBA_RED] = ab[0];
            p[FI_RGBA_GREEN] = ab[1];
            p[FI_RGBA_BLUE] = ab[2];
            // A 24-bit pixel has three bytes: a fourth would land in the next pixel, or past the
            // data at the end of a row.
            if (nBpp == 32)
                p[FI_RGBA_ALPHA] = ab[3];
        }
    }
    const std::string strPath = (dir.path() + "/" + pName).toStdString();
    // A failed save is reported without leaving the function, so the bitmap is still unloaded.
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, pBitmap, strPath.c_str(), 0));
    FreeImage_Unload(pBitmap);
    return strPath;
}

std::string WriteConstantChannelImage(const QTemporaryDir& dir, const char* pName, int w, int h, BYTE uValue)
{
    return WriteChannelTestImage(dir, pName, w, h, 24, [&](int, int, BYTE* p) { p[0] = p[1] = p[2] = uValue; });
}

// A slot that reads its file exactly: neutral adjustments and multiplier 1.
CAssets::STextureSlot PlainChannelSlot(const std::string& strFile, int nSource)
{
    CAssets::STextureSlot slot;
    slot.TexFilename = strFile;
    // Of the sources used in the tests, 0 keeps the three colour channels, 2 takes green, 4 alpha
    // and 5 a weighted grey; a single channel is repeated over all three outputs.
    slot.TexSource = nSource;
    slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
    slot.Generate.Edit().Type = 0;
    slot.Generate.Edit().File.Remap = 0.0f;
    return slot;
}

// Bundles what a load needs. Members are constructed in declaration order, whatever the
// initialiser list names: the application exists before the model, and the model before the
// geometry that is given it. They are destroyed in reverse.
struct SChannelTest
{
    explicit SChannelTest(const SExportOptions& o = SExportOptions()) : m_geometry(m_model, o)
    {
        // The name has an effect: the size test shows that a material called Tree_Billboard_Mat
        // escapes the resolution limit, which this one obeys.
        m_material.Name = "Bark_Mat";
        m_material.ID = 3;
    }
    CCaptureConsoleApp m_app;
    CTreeModel m_model;
    CTreeGeometry m_geometry;
    CAssets::SMaterial m_material;
};
} // namespace

TEST(CTreeGeometryChannels, MissingImagesBecomeSmallConstantsOrFail)
{
    SChannelTest t;
    CAssets::STextureSlot& color = t.m_material.Maps[0];
    color.TexFilename.clear();
    color.ColorX = 0.5f, color.ColorY = 0.25f, color.ColorZ = 1.0f;
    color.TexToLinear = true;
    t.m_material.Maps[3].TexFilename.clear();
    t.m_material.Maps[3].ColorX = 0.3f;
    t.m_material.Maps[2].TexFilename.clear();
    // Copies the finished slot 0, file name cleared and colour set; turning the flag off
    // afterwards touches the copy alone.
    t.m_material.Maps[4] = color;
    t.m_material.Maps[4].TexToLinear = false;
    SFloatImage images[4];
    // The true lets a slot without a file become a constant image; the last check passes false and
    // expects failure instead.
    ASSERT_TRUE(t.m_geometry.LoadAdjustedChannels(t.m_material, {0, 3, 2, 4}, true,
                                                  {&images[0], &images[1], &images[2], &images[3]}));
    float afLinear[3];
    const float afColor[3] = {0.5f, 0.25f, 1.0f};
    CAssets::SrgbToLinear(afLinear, afColor);
    // In the order of the slots asked for, 0, 3, 2, 4. Slot 3 repeats its single value, and slot 2
    // gives the flat normal (0, 0, 1) encoded as 0.5, 0.5, 1. Slots 0 and 4 hold the same colour,
    // but with TexToLinear off it comes out linearised.
    const float aafExpected[4][3] = {{0.5f, 0.25f, 1.0f}, {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 1.0f},
                                     {afLinear[0], afLinear[1], afLinear[2]}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i].m_nWidth, 4);
        EXPECT_EQ(images[i].m_nHeight, 4);
        EXPECT_EQ(images[i].m_nChannels, 3);
        ASSERT_EQ(images[i].m_aData.size(), 48u);
        // A 4 x 4 image of three channels has 48 floats, so 45 is where the last pixel starts: the
        // constant must reach the end.
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(images[i].m_aData[45 + k], aafExpected[i][k]);
    }
    SFloatImage untouched;
    untouched.m_nWidth = 7;
    // A refused load must leave the caller's image untouched, hence the marker width of 7.
    EXPECT_FALSE(t.m_geometry.LoadAdjustedChannel(t.m_material, 3, false, untouched));
    EXPECT_EQ(untouched.m_nWidth, 7);
}

TEST(CTreeGeometryChannels, CommonSizeLimitsAndPowerOfTwoRounding)
{
    QTemporaryDir dir;
    const std::string strSmall = WriteConstantChannelImage(dir, "small.png", 60, 40, 100);
    const std::string strLarge = WriteConstantChannelImage(dir, "large.png", 128, 128, 100);
    struct SCase
    {
        const char* pName;
        bool bGame;
        int nLimit;
        const char* pMaterial;
        bool bBothSlots;
        int nWidth, nHeight;
    };
    // Slots loaded together come out at one size, the larger one, and a limit of -1 means none.
    // Game export rounds each side up to a power of two after limiting: 128 is cut to 100 and
    // returns to 128, while 60 x 40 becomes 64 x 64.
    const SCase aCases[] = {
        {"both at the larger size", false, -1, "Bark_Mat", true, 128, 128},
        {"limited", false, 64, "Bark_Mat", true, 64, 64},
        {"game rounds up", true, 100, "Bark_Mat", true, 128, 128},
        {"game keeps aspect", true, -1, "Bark_Mat", false, 64, 64},
        {"plain keeps odd sizes", false, -1, "Bark_Mat", false, 60, 40},
        {"billboards keep their size", false, 16, "Tree_Billboard_Mat", true, 128, 128},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SExportOptions o;
        o.m_bGameExport = c.bGame;
        o.m_nTextureMaxResolution = c.nLimit;
        SChannelTest t(o);
        t.m_material.Name = c.pMaterial;
        t.m_material.Maps[0] = PlainChannelSlot(strSmall, 0);
        t.m_material.Maps[3] = PlainChannelSlot(c.bBothSlots ? strLarge : strSmall, 1);
        SFloatImage a, b;
        ASSERT_TRUE(t.m_geometry.LoadAdjustedChannels(t.m_material, {0, 3}, false, {&a, &b}));
        EXPECT_EQ(a.m_nWidth, c.nWidth);
        EXPECT_EQ(a.m_nHeight, c.nHeight);
        EXPECT_EQ(b.m_nWidth, c.nWidth);
        EXPECT_EQ(b.m_nHeight, c.nHeight);
    }
}

TEST(CTreeGeometryChannels, SourceChannelsNormalizeAndFlips)
{
    QTemporaryDir dir;
    // Red rises with x, green is constant, blue falls with y, no alpha.
    const std::string strRgb = WriteChannelTestImage(dir, "rgb.png", 8, 8, 24, [](int x, int y, BYTE* p) {
        // With x and y up to 7 the products stay at or below 210, so no byte wraps. Pixel (3, 4)
        // is 90, 102, 135.
        p[0] = BYTE(x * 30);
        p[1] = 102;
        p[2] = BYTE(255 - y * 30);
    });
    const std::string strGrey = WriteConstantChannelImage(dir, "grey.png", 8, 8, 153);
    struct SCase
    {
        const char* pName;
        int nSlot;
        std::string strFile;
        int nSource;
        bool bNormalize;
        bool bBakedFlip;
        int x, y;
        float afExpected[3];
    };
    // Grey is the weighted sum of red, green and blue at pixel (3, 4), about 0.399.
    const float fGrey = 0.2126f * 90 / 255.0f + 0.7152f * 102 / 255.0f + 0.0722f * 135 / 255.0f;
    // Normalising stretches a channel to its full range: red ends at 210 / 255 and becomes 1 at x
    // = 7. A constant has no range to divide by and keeps its 0.6. Flipped opacity turns 153 / 255
    // = 0.6 into 0.4.
    const SCase aCases[] = {
        {"rgb", 0, strRgb, 0, false, false, 3, 4, {90 / 255.0f, 102 / 255.0f, 135 / 255.0f}},
        {"green", 3, strRgb, 2, false, false, 3, 4, {0.4f, 0.4f, 0.4f}},
        {"grey", 3, strRgb, 5, false, false, 3, 4, {fGrey, fGrey, fGrey}},
        {"alpha of an opaque image", 3, strRgb, 4, false, false, 0, 0, {1, 1, 1}},
        {"normalize a constant", 3, strGrey, 1, true, false, 2, 2, {0.6f, 0.6f, 0.6f}},
        {"normalize a ramp", 3, strRgb, 1, true, false, 7, 0, {1, 1, 1}},
        {"opacity flipped when baked", 1, strGrey, 1, false, true, 1, 1, {0.4f, 0.4f, 0.4f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SExportOptions o;
        // The flip case turns on both options together, unwrapping as well as flipping.
        o.m_bUnwrapUVs = c.bBakedFlip;
        o.m_bFlipOpacity = c.bBakedFlip;
        SChannelTest t(o);
        CAssets::STextureSlot& slot = t.m_material.Maps[c.nSlot];
        slot = PlainChannelSlot(c.strFile, c.nSource);
        // With this off the file's values are not converted, so the expected numbers are plain
        // bytes over 255.
        slot.TexToLinear = false;
        slot.Normalize = c.bNormalize;
        if (c.nSlot == 0)
        {
            // Colour multipliers are linearised: white stays white.
            slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
        }
        SFloatImage image;
        ASSERT_TRUE(t.m_geometry.LoadAdjustedChannel(t.m_material, c.nSlot, false, image));
        ASSERT_EQ(image.m_nWidth, 8);
        // Three floats a pixel, row by row: (3, 4) starts at (4 * 8 + 3) * 3 = 105.
        const float* p = &image.m_aData[(std::size_t(c.y) * 8 + c.x) * 3];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c.afExpected[k], 2e-3f) << k;
    }
}

TEST(CTreeGeometryChannels, AdjustedNormalsAreUnitVectors)
{
    QTemporaryDir dir;
    // These bytes are no unit vectors to begin with: pixel (0, 0) decodes to (-1, -1, 0.57), about
    // 1.52 long. The adjustments below bend them further, so the lengths come right only if
    // normalising is the last step.
    const std::string strNormal = WriteChannelTestImage(dir, "n.png", 8, 8, 24, [](int x, int y, BYTE* p) {
        p[0] = BYTE(x * 30);
        p[1] = BYTE(y * 30);
        p[2] = BYTE(200);
    });
    SChannelTest t;
    CAssets::STextureSlot& slot = t.m_material.Maps[2];
    slot = PlainChannelSlot(strNormal, 0);
    slot.TexContrast = 0.3f;
    slot.TexBrightness = 0.1f;
    slot.ColorX = 0.7f;
    SFloatImage image;
    ASSERT_TRUE(t.m_geometry.LoadAdjustedChannel(t.m_material, 2, false, image));
    for (std::size_t i = 0; i < image.m_aData.size(); i += 3)
    {
        // Undoes the 0 to 1 encoding of a normal before measuring its length.
        const float x = 2 * image.m_aData[i] - 1, y = 2 * image.m_aData[i + 1] - 1, z = 2 * image.m_aData[i + 2] - 1;
        ASSERT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0f, 1e-4f) << i;
    }
}

TEST(CTreeGeometryChannels, PairsTakeAlphaFromTheSecondSlot)
{
    QTemporaryDir dir;
    SChannelTest t;
    // The colour is 4 x 4 and the opacity 8 x 8: the pair takes the larger size, so the colour is
    // scaled up to match. 51 / 255 gives 0.2 and 204 / 255 gives 0.8.
    t.m_material.Maps[0] = PlainChannelSlot(WriteConstantChannelImage(dir, "c.png", 4, 4, 51), 0);
    t.m_material.Maps[0].TexToLinear = false;
    t.m_material.Maps[1] = PlainChannelSlot(WriteConstantChannelImage(dir, "o.png", 8, 8, 204), 1);
    SFloatImage pair;
    ASSERT_TRUE(t.m_geometry.LoadAdjustedChannelPair(t.m_material, 0, 1, false, pair));
    EXPECT_EQ(pair.m_nChannels, 4);
    EXPECT_EQ(pair.m_nWidth, 8);
    EXPECT_NEAR(pair.m_aData[0], 0.2f, 1e-2f);
    EXPECT_NEAR(pair.m_aData[3], 0.8f, 1e-3f);
}

TEST(CTreeGeometryChannels, RgbHsvRoundTrip)
{
    // The grey entry has no spread between its channels and so no hue of its own; the range checks
    // would fail on a NaN from dividing by that zero. Hue runs from 0 to 1, not in degrees.
    const float aafColors[][3] = {{1, 0, 0}, {0.2f, 0.6f, 0.4f}, {0.3f, 0.3f, 0.9f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.9f, 0.1f}};
    for (const auto& afColor : aafColors)
    {
        float h, s, v, r, g, b;
        CTreeGeometry::RgbToHsv(afColor[0], afColor[1], afColor[2], h, s, v);
        EXPECT_GE(h, 0.0f);
        EXPECT_LE(h, 1.0f);
        CTreeGeometry::HsvToRgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, afColor[0], 1e-5f);
        EXPECT_NEAR(g, afColor[1], 1e-5f);
        EXPECT_NEAR(b, afColor[2], 1e-5f);
    }
}

TEST(CTreeGeometryChannels, BakingSharesFilesAndMovesSlotsOnlyAfterWriting)
{
    QTemporaryDir dir;
    SChannelTest t;
    const std::string strSource = WriteConstantChannelImage(dir, "src.png", 4, 4, 128);
    // A reference to the model's own list: the checks below see what baking changes there.
    std::vector<CAssets::SMaterial>& aMaterials = t.m_model.GetAssets()->GetMaterials();
    aMaterials.clear();
    for (int i = 0; i < 2; ++i)
    {
        CAssets::SMaterial material;
        material.Name = i == 0 ? "Bark" : "Bark/Two";
        material.ID = i + 1;
        // With the other slots disabled, slot 0 is all there is to bake. The assignment that
        // follows replaces that slot whole, so its own flag returns to the default.
        for (CAssets::STextureSlot& slot : material.Maps)
            slot.TexEnabled = false;
        material.Maps[0] = PlainChannelSlot(strSource, 0);
        material.Maps[0].TexToLinear = true;
        // A brightness other than 0 gives baking something to do. Both materials get the same file
        // and adjustments, which is what lets them share one result.
        material.Maps[0].TexBrightness = 0.1f;
        aMaterials.push_back(material);
    }
    // A folder that cannot be written: nothing moves and the adjustments stay.
    t.m_geometry.BakeTextureAdjustments((dir.path() + "/missing").toStdString(), nullptr);
    EXPECT_EQ(aMaterials[0].Maps[0].TexFilename, strSource);
    EXPECT_FLOAT_EQ(aMaterials[0].Maps[0].TexBrightness, 0.1f);
    EXPECT_FLOAT_EQ(aMaterials[1].Maps[0].TexBrightness, 0.1f);

    const QString strOut = dir.path() + "/out";
    // Baking does not create its folder, as the call above shows, so it has to exist first.
    ASSERT_TRUE(QDir().mkpath(strOut));
    t.m_geometry.BakeTextureAdjustments(strOut.toStdString(), nullptr);
    // The shared file is named after the first material; the slash in the second name never
    // reaches the disk.
    const std::string strBaked = (strOut + "/Bark_0.png").toStdString();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(strBaked)));
    EXPECT_EQ(aMaterials[0].Maps[0].TexFilename, strBaked);
    EXPECT_EQ(aMaterials[1].Maps[0].TexFilename, strBaked);
    // The brightness is now in the pixels; left in the slot, it would be applied a second time on
    // loading.
    EXPECT_FLOAT_EQ(aMaterials[0].Maps[0].TexBrightness, 0.0f);
    EXPECT_FLOAT_EQ(aMaterials[1].Maps[0].TexBrightness, 0.0f);
    EXPECT_EQ(QDir(strOut).entryList(QDir::Files).size(), 1);
}

TEST(CTreeGeometryChannels, RepeatedColoursAreAdjustedAsTheirFirstOccurrence)
{
    QTemporaryDir dir;
    // More colours than are remembered, many differing in red alone, then the same ones scattered.
    constexpr int c_nColours = 6000;
    constexpr int w = 512;
    constexpr int h = 256;
    std::vector<int> anColour(std::size_t(w) * h);
    // Steps of 7919 scatter the colours: pixels 0 to 3 get 0, 1919, 3838 and 5758.
    for (std::size_t i = 0; i < anColour.size(); ++i)
        anColour[i] = int((i * 7919 + (i / 3) % 5) % c_nColours);
    // Each number below 6000 has its own colour, since green gives i / 251 (at most 23) and red
    // the remainder. 1000 becomes 247, 27, 240, and no byte overflows.
    auto Colour = [](int i, BYTE* p) {
        p[0] = BYTE(i % 251);
        p[1] = BYTE((i / 251) * 9);
        p[2] = BYTE(255 - (i / 251) * 5);
    };
    // Colour i sits at pixel i for the first 6000 pixels, then the sequence starts over; those
    // first ones are the reference.
    const std::string strOnce = WriteChannelTestImage(dir, "once.png", w, h, 24,
                                                      [&](int x, int y, BYTE* p) { Colour((y * w + x) % c_nColours, p); });
    const std::string strRepeated = WriteChannelTestImage(dir, "repeated.png", w, h, 24, [&](int x, int y, BYTE* p) {
        Colour(anColour[std::size_t(y) * w + x], p);
    });
    struct SCase
    {
        const char* pName;
        int nSlot;
    };
    const SCase aCases[] = {{"colour", 0}, {"normal", 2}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SChannelTest t;
        t.m_material.VariationAmount = 0.3f;
        SFloatImage images[2];
        const std::string* apFiles[2] = {&strOnce, &strRepeated};
        for (int i = 0; i < 2; ++i)
        {
            CAssets::STextureSlot& slot = t.m_material.Maps[c.nSlot];
            // Assigning a fresh slot drops the settings of the previous round, so both images get
            // exactly the same adjustments.
            slot = PlainChannelSlot(*apFiles[i], 0);
            slot.TexToLinear = true;
            slot.TexSaturation = 0.4f;
            slot.TexContrast = 0.2f;
            slot.TexRed = 0.05f;
            slot.ColorX = 0.8f;
            ASSERT_TRUE(t.m_geometry.LoadAdjustedChannel(t.m_material, c.nSlot, false, images[i]));
        }
        ASSERT_EQ(images[1].m_aData.size(), std::size_t(w) * h * 3);
        int nWrong = 0;
        // Pixel i of the scattered image is compared with the first pixel of its colour in the
        // ordered one. The comparison is exact: a remembered result must equal the computed one to
        // the last bit, and must not depend on where the pixel lies. Counting gives one number
        // instead of a message per float.
        for (std::size_t i = 0; i < anColour.size(); ++i)
            for (int k = 0; k < 3; ++k)
                nWrong += images[1].m_aData[i * 3 + k] != images[0].m_aData[std::size_t(anColour[i]) * 3 + k];
        EXPECT_EQ(nWrong, 0);
    }
}
