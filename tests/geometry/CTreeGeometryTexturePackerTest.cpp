/*
 * Runs PackTextures against a fake renderer and small XML definitions, with the output pixels
 * computed on the CPU. SPackerTest writes a definition into a temporary folder, makes the test app
 * return that folder as the packing folder, and hands the geometry its fake renderer. During
 * packing the fake records inputs, reservations and passes, and fills the pixels from the test's
 * m_pixel function. The tests then compare those records with the returned outputs, the list of
 * written textures and the files on disk. A test must set m_pixel before packing if any output
 * will be drawn, since calling an empty std::function throws.
 */
#include "geometry/CTreeGeometry.h"

#include "geometry/textures/ITexturePackRenderer.h"
#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/SHeldBake.h"
#include "geometry/textures/SPackedTexture.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
class CPackerTestApp : public CCaptureConsoleApp
{
public:
    // SPackerTest points m_strFolder at its temporary folder before any packing starts.
    QString GetTexturePackingFolder() override { return m_strFolder; }
    QString m_strFolder;
};

// Draws each output with a function of the pixel and the pass values, as a packing shader would.
class CFakePackRenderer : public ITexturePackRenderer
{
public:
    using FPixel = std::function<std::array<std::uint8_t, 4>(int nOutput, int x, int y)>;
    bool BeginPacking(const std::string& strShader) override
    {
        m_strShader = strShader;
        return true;
    }
    bool SetPackingInput(int nInput, SFloatImage& input) override
    {
        // Keeps the order of the calls as well as their number; the count is what
        // ReservePackingInput stores to show when a reservation came.
        m_anInputs.push_back(nInput);
        m_nInputs = int(m_anInputs.size());
        m_aInputSizes.push_back({input.m_nWidth, input.m_nHeight});
        // The size is noted first, then the pixels are dropped: PackTextures cannot count on an
        // input's pixels once it has handed them over.
        input.m_aData.clear();
        return true;
    }
    bool RenderPackedOutput(const STexturePackPassValues& values, int nWidth, int nHeight,
                            std::uint8_t* pPixels) override
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
        // Recorded before the failure check, so a pass that fails still counts as drawn.
        m_aPasses.push_back(values);
        if (int(values.m_fOutputIndex) == m_nFailingOutput)
            return false;
        for (int y = 0; y < m_nHeight; ++y)
            for (int x = 0; x < m_nWidth; ++x)
            {
                const std::array<std::uint8_t, 4> c = m_pixel(int(values.m_fOutputIndex), x, y);   // r, g, b, a
                // Rows are tightly packed at four bytes a pixel: with a width of 8, pixel (3, 2)
                // starts at (2 * 8 + 3) * 4 = 76. The buffer holds blue, green, red, alpha, so a
                // returned {51, 102, 153, 255} is stored as 153, 102, 51, 255.
                std::uint8_t* p = &pPixels[(std::size_t(y) * m_nWidth + x) * 4];
                p[0] = c[2];
                p[1] = c[1];
                p[2] = c[0];
                p[3] = c[3];
            }
        return true;
    }
    void ReservePackingInput(int nInput, int nWidth, int nHeight) override
    {
        m_aReserved.push_back({nInput, nWidth, nHeight, m_nInputs});
    }
    void EndPacking() override { ++m_nEnds; }

    FPixel m_pixel;
    // The card fails to draw this output.
    int m_nFailingOutput = -1;
    std::string m_strShader;
    int m_nInputs = 0;
    std::vector<int> m_anInputs;
    std::vector<std::array<int, 2>> m_aInputSizes;
    // Size of the latest pass, which the tests read as the canvas size PackTextures chose.
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nEnds = 0;
    std::vector<STexturePackPassValues> m_aPasses;
    // Input, width, height and how many inputs had been set before.
    std::vector<std::array<int, 4>> m_aReserved;
};

struct SPackerTest
{
    // The geometry is built from m_model, so m_model has to stay declared before it: members are
    // initialised in order of declaration.
    explicit SPackerTest(const char* pDefinition, const SExportOptions& o = SExportOptions()) : m_geometry(m_model, o)
    {
        m_app.m_strFolder = m_dir.path();
        QFile file(m_dir.path() + "/Test.xml");
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pDefinition);
        file.close();
        m_strOut = m_dir.path() + "/out";
        // Made here because a missing output folder makes the texture write fail, which
        // BadDefinitionsAndFailedWrites tests on purpose.
        QDir().mkpath(m_strOut);
        m_geometry.m_sOptions.m_strTexturePacking = "Test";
        // A plain pointer to a member of this fixture; the fixture keeps the renderer.
        m_geometry.m_pTexturePackRenderer = &m_renderer;
        // The expected file names drop the _Mat ending: with the suffix _Color the file is
        // Bark_Color.png.
        m_material.Name = "Bark_Mat";
        m_material.ID = 4;
        // An opaque material: every canvas pixel counts.
        for (CAssets::STextureSlot& slot : m_material.Maps)
        {
            // With no file and a colour of one, a slot gives a flat input. Tests that need real
            // maps fill in their slots after construction.
            slot.TexFilename.clear();
            slot.Generate.Edit().Type = 0;
            slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
        }
    }
    bool Pack(std::vector<SPackedTexture>& aOutputs, std::vector<std::string>* pSuffixes = nullptr)
    {
        // The textures go into the folder of the tree file named here, so the tests look for them
        // in m_strOut.
        return m_geometry.PackTextures(m_material, (m_strOut + "/tree.fbx").toStdString(), aOutputs, false, pSuffixes);
    }

    CPackerTestApp m_app;
    QTemporaryDir m_dir;
    QString m_strOut;
    CTreeModel m_model;
    CTreeGeometry m_geometry;
    CFakePackRenderer m_renderer;
    CAssets::SMaterial m_material;
};
} // namespace

TEST(CTreeGeometryTexturePacker, OutputsAreReducedOrWrittenByWhatVaries)
{
    // Texture1 is left out on purpose, to show that a gap in the numbering gives an unused output
    // and does not shift the later ones.
    SPackerTest t("<ArborvaneTexturePacker Shader=\"body\">"
                  "<Texture0 Suffix=\"_Color\" MipGenerationFlag=\"AlphaIsOpacity\"/>"
                  "<Texture2 Suffix=\"_Flat\"/>"
                  "<Texture3 Suffix=\"_Black\" Type=\"auto\"/>"
                  "<Texture4 Suffix=\"_Red\"/>"
                  "<Texture5 Suffix=\"_Small\" Type=\"Texture\"/>"
                  "<Texture6 Suffix=\"_Skipped\" Skip=\"TRUE\"/>"
                  "<Texture7 Suffix=\"_Alpha\" Type=\"FullTexture\"/>"
                  "</ArborvaneTexturePacker>");
    // Output 0 varies in colour and alpha, 2 is one opaque colour, 4 varies in red only, and 7 is
    // one colour with partial alpha. Outputs 3 and 5 share the all-zero default and differ only in
    // their Type.
    t.m_renderer.m_pixel = [](int n, int x, int y) -> std::array<std::uint8_t, 4> {
        switch (n)
        {
        case 0: return {std::uint8_t(x * 50), 10, 20, std::uint8_t(y * 60)};
        case 2: return {51, 102, 153, 255};
        case 4: return {std::uint8_t(x * 60), 0, 0, 0};
        case 7: return {9, 9, 9, 128};
        default: return {0, 0, 0, 0};
        }
    };
    std::vector<SPackedTexture> aOutputs;
    std::vector<std::string> astrSuffixes;
    ASSERT_TRUE(t.Pack(aOutputs, &astrSuffixes));
    EXPECT_EQ(t.m_renderer.m_strShader, "body");
    // Six inputs are set even though no slot has a map.
    EXPECT_EQ(t.m_renderer.m_nInputs, 6);
    EXPECT_EQ(t.m_renderer.m_anInputs, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(t.m_renderer.m_nEnds, 1);
    // The list runs up to the highest index defined, 7, and so has 8 entries. The suffix list is
    // longer, with 16, and keeps the suffix of a skipped output while an undefined one stays
    // empty.
    ASSERT_EQ(aOutputs.size(), 8u);
    ASSERT_EQ(astrSuffixes.size(), 16u);
    EXPECT_EQ(astrSuffixes[6], "_Skipped");
    EXPECT_EQ(astrSuffixes[1], "");

    EXPECT_TRUE(aOutputs[0].m_bUsed);
    EXPECT_EQ(aOutputs[0].m_strFile, "Bark_Color.png");
    EXPECT_FALSE(aOutputs[1].m_bUsed);
    EXPECT_TRUE(aOutputs[2].m_bUsed);
    // An output of one colour is not written: it stays used, without a file, and carries the
    // colour as fractions. Green is 102 / 255 = 0.4.
    EXPECT_TRUE(aOutputs[2].m_strFile.empty());
    EXPECT_FLOAT_EQ(aOutputs[2].m_afColor[1], 0.4f);
    // With Type auto, an all-zero output counts as unused, whereas output 5 with the same pixels
    // is written because its Type is Texture.
    EXPECT_FALSE(aOutputs[3].m_bUsed);
    EXPECT_EQ(aOutputs[4].m_strFile, "Bark_Red.png");
    EXPECT_EQ(aOutputs[5].m_strFile, "Bark_Small.png");
    EXPECT_FALSE(aOutputs[6].m_bUsed);
    EXPECT_EQ(aOutputs[7].m_strFile, "Bark_Alpha.png");
    // FullTexture writes even a flat output. Its colour is then 1 and not 9 / 255, as the value is
    // already in the file's pixels.
    EXPECT_FLOAT_EQ(aOutputs[7].m_afColor[0], 1.0f);

    struct SFileCase
    {
        const char* pName;
        unsigned uBpp;
        unsigned uSize;
    };
    // No map sets a size here, so the canvas is read back from the renderer instead of being
    // assumed.
    const unsigned uCanvas = unsigned(t.m_renderer.m_nWidth);
    // Varying or partial alpha needs 32 bits, while the red-only output fits in 8. The flat _Small
    // shrinks to 4 by 4, but the equally flat _Alpha keeps the canvas size because of its
    // FullTexture type.
    for (const SFileCase& c : {SFileCase{"Bark_Color.png", 32, uCanvas}, SFileCase{"Bark_Red.png", 8, uCanvas},
                               SFileCase{"Bark_Small.png", 8, 4}, SFileCase{"Bark_Alpha.png", 32, uCanvas}})
    {
        SCOPED_TRACE(c.pName);
        const std::string strPath = (t.m_strOut + "/" + c.pName).toStdString();
        FIBITMAP* pBitmap = FreeImage_Load(FIF_PNG, strPath.c_str(), 0);
        ASSERT_NE(pBitmap, nullptr);
        EXPECT_EQ(FreeImage_GetBPP(pBitmap), c.uBpp);
        EXPECT_EQ(FreeImage_GetWidth(pBitmap), c.uSize);
        FreeImage_Unload(pBitmap);
    }
    // The written outputs are 0, 4, 5 and 7, so entry 1 is the grey _Red map.
    ASSERT_EQ(t.m_geometry.m_aWrittenTextures.size(), 4u);
    EXPECT_EQ(t.m_geometry.m_aWrittenTextures[0].m_nMaterialId, 4);
    EXPECT_EQ(t.m_geometry.m_aWrittenTextures[1].m_strFormat, "PNG (Grayscale)");
    // Eight indices less the undefined 1 and the skipped 6 leave six passes, and the second pass
    // draws output 2.
    ASSERT_EQ(t.m_renderer.m_aPasses.size(), 6u);
    EXPECT_EQ(t.m_renderer.m_aPasses[1].m_fOutputIndex, 2.0f);
}

TEST(CTreeGeometryTexturePacker, NormalMapsAreDrawnFirstAndRecordedInOutputOrder)
{
    SPackerTest t("<ArborvaneTexturePacker>"
                  "<Texture0 Suffix=\"_Color\" MipGenerationFlag=\"AlphaIsOpacity\"/>"
                  "<Texture1 Suffix=\"_Other\"/>"
                  "<Texture2 Suffix=\"_Normal\" MipGenerationFlag=\"RgbIsNormal\"/>"
                  "<Texture3 Suffix=\"_Specular\"/>"
                  "</ArborvaneTexturePacker>");
    t.m_renderer.m_pixel = [](int n, int x, int y) -> std::array<std::uint8_t, 4> {
        // Adding the output number to red gives each output its own pixels, and both axes vary, so
        // none of them is reduced to a colour.
        return {std::uint8_t(x * 40 + n), std::uint8_t(y * 30), 20, 255};
    };
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(t.Pack(aOutputs));
    std::vector<float> afDrawn;
    for (const STexturePackPassValues& values : t.m_renderer.m_aPasses)
        afDrawn.push_back(values.m_fOutputIndex);
    // Output 2, flagged RgbIsNormal, moves to the front; the others keep their order. The flag
    // decides this, not the suffix.
    EXPECT_EQ(afDrawn, (std::vector<float>{2.0f, 0.0f, 1.0f, 3.0f}));
    ASSERT_EQ(aOutputs.size(), 4u);
    const char* apNames[] = {"Bark_Color.png", "Bark_Other.png", "Bark_Normal.png", "Bark_Specular.png"};
    // The records must follow the output order even though the files were made in drawing order,
    // so entry 0 is the colour map although it was drawn second.
    ASSERT_EQ(t.m_geometry.m_aWrittenTextures.size(), 4u);
    for (std::size_t n = 0; n < 4; ++n)
    {
        SCOPED_TRACE(apNames[n]);
        EXPECT_EQ(aOutputs[n].m_strFile, apNames[n]);
        EXPECT_EQ(QFileInfo(QString::fromStdString(t.m_geometry.m_aWrittenTextures[n].m_strFile)).fileName(),
                  QString::fromLatin1(apNames[n]));
    }

    // The card fails on the normal map, the first drawn: nothing else is drawn or left written.
    SPackerTest failing("<ArborvaneTexturePacker><Texture0 Suffix=\"_Color\"/>"
                        "<Texture1 Suffix=\"_Normal\" MipGenerationFlag=\"RgbIsNormal\"/></ArborvaneTexturePacker>");
    failing.m_renderer.m_pixel = t.m_renderer.m_pixel;
    // Output 1 is the flagged normal map and so the first pass, which is why a single pass is
    // expected below.
    failing.m_renderer.m_nFailingOutput = 1;
    // aOutputs still holds the four entries of the packing above, so finding it empty shows that a
    // failed packing clears it.
    EXPECT_FALSE(failing.Pack(aOutputs));
    EXPECT_TRUE(aOutputs.empty());
    EXPECT_EQ(failing.m_renderer.m_aPasses.size(), 1u);
    EXPECT_TRUE(failing.m_geometry.m_aWrittenTextures.empty());
    EXPECT_EQ(QDir(failing.m_strOut).entryList(QDir::Files), QStringList());
}

TEST(CTreeGeometryTexturePacker, PairsOfWholeHeldBakesHaveTheirStorageMadeAhead)
{
    SPackerTest t("<ArborvaneTexturePacker><Texture0 Suffix=\"_Color\"/></ArborvaneTexturePacker>");
    // A bake held whole, a bake of one colour held as its one pixel, and another held whole.
    const auto holdBake = [&t](const std::string& strName, int nPixels) {
        FIBITMAP* pBitmap = FreeImage_Allocate(nPixels, nPixels, 32);
        for (int y = 0; y < nPixels; ++y)
            for (int x = 0; x < nPixels; ++x)
            {
                BYTE* p = FreeImage_GetScanLine(pBitmap, y) + 4 * x;
                p[FI_RGBA_RED] = BYTE(x * 30);
                p[FI_RGBA_GREEN] = BYTE(y * 30);
                p[FI_RGBA_BLUE] = 7;
                p[FI_RGBA_ALPHA] = 255;
            }
        // The key has to equal the slot's TexFilename set below, as no such file exists on disk to
        // be read instead.
        SHeldBake& held = t.m_geometry.m_mapHeldBakes[strName];
        // The held bake takes over the bitmap and frees it with FreeImage_Unload.
        held.m_pBitmap.reset(pBitmap, FreeImage_Unload);
        // The stated size is 8 by 8 whatever the bitmap's own size. That is how bake_2, with its
        // single pixel, stands for a larger bake of one colour.
        held.m_nWidth = held.m_nHeight = 8;
    };
    holdBake("bake_0.tif", 8);
    holdBake("bake_2.tif", 1);
    holdBake("bake_4.tif", 8);
    // Slots are packed in pairs, so slots 0, 2 and 4 lead inputs 0, 1 and 2.
    for (const int nSlot : {0, 2, 4})
    {
        t.m_material.Maps[std::size_t(nSlot)].TexFilename = "bake_" + std::to_string(nSlot) + ".tif";
        t.m_material.Maps[std::size_t(nSlot)].TexEnabled = true;
    }
    t.m_renderer.m_pixel = [](int, int x, int) -> std::array<std::uint8_t, 4> { return {std::uint8_t(x * 10), 0, 0, 255}; };
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(t.Pack(aOutputs));
    // The colour's pair first, before any input is set; the specular's once the colour's is in.
    EXPECT_EQ(t.m_renderer.m_aReserved, (std::vector<std::array<int, 4>>{{0, 8, 8, 0}, {2, 8, 8, 1}}));
    EXPECT_EQ(t.m_renderer.m_anInputs, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(t.m_renderer.m_aInputSizes.size(), 6u);
    EXPECT_EQ(t.m_renderer.m_aInputSizes[0], (std::array<int, 2>{8, 8}));
    // The one-pixel bake reaches the renderer as one texel and is not spread out to its stated 8
    // by 8.
    EXPECT_EQ(t.m_renderer.m_aInputSizes[1], (std::array<int, 2>{1, 1}));
    EXPECT_EQ(t.m_renderer.m_aInputSizes[2], (std::array<int, 2>{8, 8}));
    EXPECT_EQ(t.m_renderer.m_nWidth, 8);
    ASSERT_EQ(aOutputs.size(), 1u);
    EXPECT_EQ(aOutputs[0].m_strFile, "Bark_Color.png");
    // What the material read is let go with the packing.
    EXPECT_TRUE(t.m_geometry.m_mapHeldBakes.empty());
}

TEST(CTreeGeometryTexturePacker, ForcedTexturesSkippedWritingAndPassValues)
{
    SExportOptions o;
    o.m_bTextureSkipWriting = true;
    SPackerTest t("<ArborvaneTexturePacker ForceTextures=\"True\"><Texture0 Suffix=\"_C\"/></ArborvaneTexturePacker>", o);
    t.m_material.ID = 12345;
    // One flat colour, which the first test shows being reduced to a colour without a file;
    // ForceTextures makes it a texture all the same.
    t.m_renderer.m_pixel = [](int, int, int) -> std::array<std::uint8_t, 4> { return {10, 20, 30, 255}; };
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(t.Pack(aOutputs));
    ASSERT_EQ(aOutputs.size(), 1u);
    EXPECT_TRUE(aOutputs[0].m_bUsed);
    // The name is still given out when writing is skipped, so an output can name a file that this
    // run did not create. The written list and the folder stay empty.
    EXPECT_EQ(aOutputs[0].m_strFile, "Bark_C.png");
    EXPECT_TRUE(t.m_geometry.m_aWrittenTextures.empty());
    EXPECT_EQ(QDir(t.m_strOut).entryList(QDir::Files).size(), 0);
    ASSERT_EQ(t.m_renderer.m_aPasses.size(), 1u);
    EXPECT_EQ(t.m_renderer.m_aPasses[0].m_fTwoSided, 1.0f);
    EXPECT_EQ(t.m_renderer.m_aPasses[0].m_fAtlas, 1.0f);
    EXPECT_EQ(t.m_renderer.m_aPasses[0].m_fBillboard, 0.0f);
}

TEST(CTreeGeometryTexturePacker, BadDefinitionsAndFailedWrites)
{
    {
        SPackerTest t("<OtherRoot><Texture0/></OtherRoot>");
        // Filled with three entries beforehand so that the check below proves a rejected
        // definition clears the list.
        std::vector<SPackedTexture> aOutputs(3);
        EXPECT_FALSE(t.Pack(aOutputs));
        EXPECT_TRUE(aOutputs.empty());
    }
    {
        SPackerTest t("<ArborvaneTexturePacker><Texture0 Suffix=\"_C\"/></ArborvaneTexturePacker>");
        // A name that leads out of the packing folder gives no packing. m_pixel is not set, so
        // this case also relies on failing before anything is drawn.
        t.m_geometry.m_sOptions.m_strTexturePacking = "../Test";
        std::vector<SPackedTexture> aOutputs;
        EXPECT_FALSE(t.Pack(aOutputs));
    }
    {
        // The output folder is missing: the texture is reported and offered nowhere.
        SPackerTest t("<ArborvaneTexturePacker><Texture0 Suffix=\"_C\"/></ArborvaneTexturePacker>");
        // Red varies with x, so the output needs a file and the write is really attempted.
        t.m_renderer.m_pixel = [](int, int x, int) -> std::array<std::uint8_t, 4> { return {std::uint8_t(x), 1, 2, 255}; };
        std::vector<SPackedTexture> aOutputs;
        // Called directly because Pack uses the folder that exists. The result is still true: a
        // failed write costs that one texture, not the packing, unlike a failed draw, which ends
        // it.
        ASSERT_TRUE(t.m_geometry.PackTextures(t.m_material, (t.m_dir.path() + "/nowhere/tree.fbx").toStdString(), aOutputs,
                                              false, nullptr));
        ASSERT_EQ(aOutputs.size(), 1u);
        EXPECT_FALSE(aOutputs[0].m_bUsed);
        EXPECT_TRUE(aOutputs[0].m_strFile.empty());
        EXPECT_TRUE(t.m_geometry.m_aWrittenTextures.empty());
        EXPECT_NE(t.m_app.TakeText().find("<error>"), std::string::npos);
    }
    {
        // The card fails on a later output: the maps written before it are taken back.
        SPackerTest t("<ArborvaneTexturePacker><Texture0 Suffix=\"_C\"/><Texture1 Suffix=\"_N\"/>"
                      "<Texture2 Suffix=\"_S\"/></ArborvaneTexturePacker>");
        t.m_renderer.m_pixel = [](int n, int x, int) -> std::array<std::uint8_t, 4> {
            // Outputs 0 and 1 both vary and so get files before output 2 fails. No output carries
            // the normal flag, so they are drawn in the order 0, 1, 2.
            return {std::uint8_t(x + n), 1, 2, 255};
        };
        t.m_renderer.m_nFailingOutput = 2;
        std::vector<SPackedTexture> aOutputs;
        EXPECT_FALSE(t.Pack(aOutputs));
        EXPECT_TRUE(aOutputs.empty());
        EXPECT_TRUE(t.m_geometry.m_aWrittenTextures.empty());
        // EndPacking must run once even when a pass fails, or the renderer would be left in the
        // middle of a packing.
        EXPECT_EQ(t.m_renderer.m_nEnds, 1);
        EXPECT_EQ(QDir(t.m_strOut).entryList(QDir::Files), QStringList());
    }
}

TEST(CTreeGeometryTexturePacker, FlatInputsReachTheCardAsOneTexelOnTheMapsCanvas)
{
    SPackerTest t("<ArborvaneTexturePacker Shader=\"body\"><Texture0 Suffix=\"_Color\"/></ArborvaneTexturePacker>");
    QImage image(8, 8, QImage::Format_RGB32);
    // A gradient in both directions, so the map cannot be taken for a single colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 30, 7));
    // Saved beside the definition and not in the output folder, which keeps source and packed
    // files apart.
    const QString strMap = t.m_dir.path() + "/bark.png";
    ASSERT_TRUE(image.save(strMap));
    // Only slot 0 gets a map; the other slots keep the flat setup from the fixture.
    t.m_material.Maps[0].TexFilename = strMap.toStdString();
    t.m_material.Maps[0].TexEnabled = true;
    t.m_renderer.m_pixel = [](int, int x, int) -> std::array<std::uint8_t, 4> { return {std::uint8_t(x * 10), 0, 0, 255}; };
    std::vector<SPackedTexture> aOutputs;
    ASSERT_TRUE(t.Pack(aOutputs));
    // The colour map's pair keeps its pixels; the pairs without a map are one colour each.
    ASSERT_EQ(t.m_renderer.m_aInputSizes.size(), 6u);
    EXPECT_EQ(t.m_renderer.m_aInputSizes[0], (std::array<int, 2>{8, 8}));
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(t.m_renderer.m_aInputSizes[i], (std::array<int, 2>{1, 1})) << i;
    // The canvas follows the 8 by 8 map although five of the six inputs are one texel, so flat
    // inputs do not shrink the output.
    EXPECT_EQ(t.m_renderer.m_nWidth, 8);
    EXPECT_EQ(t.m_renderer.m_nHeight, 8);
    ASSERT_EQ(aOutputs.size(), 1u);
    EXPECT_EQ(aOutputs[0].m_strFile, "Bark_Color.png");
}
