/*
 * Writes small bitmaps and float images to temporary folders and checks the files, through two
 * entry points. WriteTextureFile takes a finished bitmap; CTreeGeometry::WriteFloatImage first
 * converts an SFloatImage, with optional single channel, sRGB curve, size limit and extension
 * change. Both return success and fill an STextureExportRecord, which the tests compare with the
 * file on disk. Files are read back as raw bytes, through the image library or with oiiotool, so
 * that tool has to be installed. Each test creates a CCaptureConsoleApp before it writes.
 */
#include "geometry/textures/TextureFileWriter.h"

#include "geometry/CTreeGeometry.h"
#include "geometry/textures/SFloatImage.h"
#include "geometry/textures/STextureExportRecord.h"
#include "geometry/textures/STextureOutputSettings.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SBitmapFree
{
    void operator()(FIBITMAP* p) const { FreeImage_Unload(p); }
};
using CTestBitmap = std::unique_ptr<FIBITMAP, SBitmapFree>;

// x counts bytes, not pixels, so the channels of a pixel differ in steps of 7 and 32-bit images
// get varying alpha. The first pixel of row 0 is 0, 7, 14, 21.
CTestBitmap MakeTestBitmap(int w, int h, int nBpp)
{
    CTestBitmap pBitmap(FreeImage_Allocate(w, h, nBpp));
    const int nBytes = nBpp / 8;
    for (int y = 0; y < h; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap.get(), y);
        for (int x = 0; x < w * nBytes; ++x)
            pLine[x] = BYTE((x * 7 + y * 13) & 0xFF);
    }
    return pBitmap;
}

// Channels are interleaved and share one value, alpha included, so a test that needs another alpha
// sets it afterwards.
SFloatImage MakeFloatImage(int w, int h, int nChannels, float fValue)
{
    SFloatImage image;
    image.m_nWidth = w;
    image.m_nHeight = h;
    image.m_nChannels = nChannels;
    image.m_aData.assign(std::size_t(w) * h * nChannels, fValue);
    return image;
}

std::uint32_t ReadWord(const QByteArray& data, int nOffset)
{
    std::uint32_t u = 0;
    // Little-endian: the byte at nOffset + 3 is taken first and ends up highest. The cast stops a
    // negative char from spreading its sign bits.
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | std::uint8_t(data[nOffset + i]);
    return u;
}

std::string TempPath(const QTemporaryDir& dir, const char* pName)
{
    return (dir.path() + "/" + pName).toStdString();
}
} // namespace

TEST(TextureFileWriter, DdsHeaderLevelsAndSizes)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    struct SCase
    {
        int w, h, nBpp;
        const char* pFourCc;
        // uLinearSize is the byte size of the largest level alone, while nFileSize covers the
        // header and the whole chain.
        std::uint32_t uLinearSize, uLevels;
        qint64 nFileSize;
    };
    // Level byte sizes: blocks of 4 x 4 pixels, partial blocks rounded up.
    const SCase aCases[] = {
        {256, 64, 32, "DXT5", 16384, 9, 128 + 16 * (1024 + 256 + 64 + 16 + 4 + 2 + 1 + 1 + 1)},
        {256, 64, 24, "DXT1", 8192, 9, 128 + 8 * (1024 + 256 + 64 + 16 + 4 + 2 + 1 + 1 + 1)},
        {1, 1, 32, "DXT5", 16, 1, 128 + 16},
        {8, 1, 24, "DXT1", 16, 4, 128 + 8 * 5},
        {1, 5, 32, "DXT5", 32, 3, 128 + 16 * (2 + 1 + 1)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.pFourCc);
        CTestBitmap pBitmap = MakeTestBitmap(c.w, c.h, c.nBpp);
        // The name is reused by each case, so the exact size check also shows that nothing of a
        // longer earlier file remains.
        const std::string strPath = TempPath(dir, "t.dds");
        STextureExportRecord record;
        ASSERT_TRUE(WriteTextureFile(pBitmap.get(), strPath, TextureUsagePlain, record));
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        ASSERT_EQ(data.size(), c.nFileSize);
        EXPECT_EQ(data.left(4), QByteArray("DDS "));
        EXPECT_EQ(ReadWord(data, 4), 124u);
        EXPECT_EQ(ReadWord(data, 8), 0x000A1007u);
        EXPECT_EQ(ReadWord(data, 12), std::uint32_t(c.h));
        EXPECT_EQ(ReadWord(data, 16), std::uint32_t(c.w));
        EXPECT_EQ(ReadWord(data, 20), c.uLinearSize);
        EXPECT_EQ(ReadWord(data, 24), 0u);
        EXPECT_EQ(ReadWord(data, 28), c.uLevels);
        for (int nOffset = 32; nOffset < 76; nOffset += 4)
            EXPECT_EQ(ReadWord(data, nOffset), 0u);
        EXPECT_EQ(ReadWord(data, 76), 32u);
        EXPECT_EQ(ReadWord(data, 80), 4u);
        EXPECT_EQ(data.mid(84, 4), QByteArray(c.pFourCc));
        for (int nOffset = 88; nOffset < 108; nOffset += 4)
            EXPECT_EQ(ReadWord(data, nOffset), 0u);
        EXPECT_EQ(ReadWord(data, 108), 0x00401008u);
        for (int nOffset = 112; nOffset < 128; nOffset += 4)
            EXPECT_EQ(ReadWord(data, nOffset), 0u);
        EXPECT_EQ(record.m_strFile, strPath);
        // The format text names the compression, which follows the bitmap's depth: 32 bits give
        // DXT5, 24 bits DXT1.
        EXPECT_EQ(record.m_strFormat, std::string("DDS (") + c.pFourCc + ")");
        EXPECT_EQ(record.m_nWidth, c.w);
        EXPECT_EQ(record.m_nHeight, c.h);
    }
}

TEST(TextureFileWriter, DdsReadsBackWithRealReaders)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    QStringList astrArguments = {QStringLiteral("--info"), QStringLiteral("-v")};
    for (int nBpp : {24, 32})
    {
        SCOPED_TRACE(nBpp);
        const std::string strPath = TempPath(dir, nBpp == 32 ? "a.dds" : "b.dds");
        CTestBitmap pBitmap = MakeTestBitmap(64, 32, nBpp);
        STextureExportRecord record;
        ASSERT_TRUE(WriteTextureFile(pBitmap.get(), strPath, TextureUsageAlphaIsOpacity, record));
        CTestBitmap pRead(FreeImage_Load(FIF_DDS, strPath.c_str(), 0));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(pRead.get()), 64u);
        EXPECT_EQ(FreeImage_GetHeight(pRead.get()), 32u);
        astrArguments << QString::fromStdString(strPath);
    }
    // One run for both files: starting the tool is the slow part.
    QProcess process;
    process.start(QStringLiteral("oiiotool"), astrArguments);
    // The wait also returns false when the tool could not be started, hence the message.
    ASSERT_TRUE(process.waitForFinished(60000)) << "oiiotool (openimageio-tools) must be installed";
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const std::string strInfo = process.readAllStandardOutput().toStdString();
    for (const char* pExpected : {"a.dds :   64 x   32, 4 channel", "b.dds :   64 x   32, 4 channel", "\"DXT1\"", "\"DXT5\""})
        EXPECT_NE(strInfo.find(pExpected), std::string::npos) << pExpected << "\n" << strInfo;
    std::size_t uLevels = 0;
    // The newline at the end of the text makes sure the chain stops at 1x1. Searching again from u
    // + 1 counts one match per file.
    for (std::size_t u = strInfo.find("MIP-map levels: 64x32 32x16 16x8 8x4 4x2 2x1 1x1\n"); u != std::string::npos;
         u = strInfo.find("MIP-map levels: 64x32 32x16 16x8 8x4 4x2 2x1 1x1\n", u + 1))
        ++uLevels;
    EXPECT_EQ(uLevels, 2u) << strInfo;
}

TEST(TextureFileWriter, DdsLeavesTheCallersBitmapAlone)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    CTestBitmap pBitmap = MakeTestBitmap(16, 16, 32);
    // The copy is taken before the write because the writer gets the caller's own pixels and could
    // change them in place.
    CTestBitmap pBefore(FreeImage_Clone(pBitmap.get()));
    STextureExportRecord record;
    ASSERT_TRUE(WriteTextureFile(pBitmap.get(), TempPath(dir, "c.dds"), TextureUsagePlain, record));
    // Rows of 16 pixels at 4 bytes have no padding, so the 1024 bytes can be compared in one
    // piece.
    EXPECT_EQ(std::memcmp(FreeImage_GetBits(pBitmap.get()), FreeImage_GetBits(pBefore.get()), 16 * 16 * 4), 0);
}

TEST(TextureFileWriter, GnfIsWrittenAsDds)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    CTestBitmap pBitmap = MakeTestBitmap(8, 8, 24);
    STextureExportRecord record;
    ASSERT_TRUE(WriteTextureFile(pBitmap.get(), TempPath(dir, "leaf.gnf"), TextureUsagePlain, record));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/leaf.dds"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/leaf.gnf"));
    // The record names the file that was written, not the one asked for.
    EXPECT_EQ(record.m_strFile, TempPath(dir, "leaf.dds"));
}

TEST(TextureFileWriter, ExportSettingsOnlyBesideOpacityTiffsWithAlpha)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    struct SCase
    {
        const char* pName;
        int nBpp;
        int nUsage;
        bool bSettings;
    };
    // The settings file needs all three conditions, and each further case lacks one: b the usage,
    // c the alpha channel, d the tiff extension.
    const SCase aCases[] = {{"a.tiff", 32, 1, true}, {"b.tiff", 32, 0, false}, {"c.tiff", 24, 1, false}, {"d.png", 32, 1, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        CTestBitmap pBitmap = MakeTestBitmap(4, 4, c.nBpp);
        STextureExportRecord record;
        ASSERT_TRUE(WriteTextureFile(pBitmap.get(), TempPath(dir, c.pName), c.nUsage, record));
        QFile settings(dir.path() + "/" + c.pName + ".exportsettings");
        EXPECT_EQ(settings.exists(), c.bSettings);
        if (c.bSettings)
        {
            ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
            EXPECT_EQ(settings.readAll().toStdString(), std::string(c_pTextureExportSettingsText));
        }
    }
}

TEST(TextureFileWriter, FailuresFillNoRecordAndAreReported)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    CTestBitmap pBitmap = MakeTestBitmap(4, 4, 32);
    // One path fails for its unknown extension; the other two fail because the folder does not
    // exist, once as PNG and once as DDS. The writer does not create folders.
    const std::string astrPaths[] = {TempPath(dir, "x.unknownext"), TempPath(dir, "missing/folder/x.png"),
                                     TempPath(dir, "missing/folder/x.dds")};
    for (const std::string& strPath : astrPaths)
    {
        SCOPED_TRACE(strPath);
        // A new record per path, so empty strings prove that this call filled nothing in.
        STextureExportRecord record;
        EXPECT_FALSE(WriteTextureFile(pBitmap.get(), strPath, TextureUsagePlain, record));
        EXPECT_TRUE(record.m_strFile.empty());
        EXPECT_TRUE(record.m_strFormat.empty());
        EXPECT_NE(app.TakeText().find("<error>"), std::string::npos);
    }
    SFloatImage image = MakeFloatImage(4, 4, 3, 0.5f);
    STextureExportRecord record;
    EXPECT_FALSE(CTreeGeometry::WriteFloatImage(TempPath(dir, "y.unknownext"), false, image, false, record, 0, nullptr));
    EXPECT_TRUE(record.m_strFile.empty());
    // No half-written or temporary file may remain after the four failures.
    EXPECT_TRUE(dir.isValid() && QDir(dir.path()).isEmpty());
}

TEST(CTreeGeometryTextureFiles, FloatImageBitDepthsFormatsAndValues)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // bSingle asks for one channel, bSrgb for the sRGB curve; nByte is the expected stored byte,
    // green or grey.
    struct SCase
    {
        const char* pName;
        int nChannels;
        bool bSingle;
        bool bSrgb;
        float fValue;
        float fAlpha;
        const char* pFormat;
        unsigned uBpp;
        int nByte;
    };
    // Values are cut, not rounded: 0.5 * 255 = 127.5 is stored as 127 and 0.25 as 63. With the
    // sRGB curve 0.5 becomes about 0.735, stored as 187. A single channel drops alpha, so b.png
    // has 8 bits.
    const SCase aCases[] = {
        // An opaque alpha channel would be dropped by the PNG encoder itself.
        {"a.png", 4, false, true, 1.0f, 0.5f, "PNG (RGBA)", 32, 255},
        {"b.png", 4, true, true, 1.0f, 0.5f, "PNG (Grayscale)", 8, 255},
        {"c.png", 3, false, false, 0.5f, 0.0f, "PNG (RGB)", 24, 127},
        {"d.png", 3, false, true, 0.5f, 0.0f, "PNG (RGB)", 24, 187},
        {"e.bmp", 3, false, false, 0.25f, 0.0f, "BMP (RGB)", 24, 63},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        SFloatImage image = MakeFloatImage(8, 4, c.nChannels, c.fValue);
        if (c.nChannels == 4)
            for (std::size_t i = 3; i < image.m_aData.size(); i += 4)
                image.m_aData[i] = c.fAlpha;
        STextureExportRecord record;
        ASSERT_TRUE(CTreeGeometry::WriteFloatImage(TempPath(dir, c.pName), c.bSingle, image, c.bSrgb, record, 0, nullptr));
        EXPECT_EQ(record.m_strFormat, c.pFormat);
        CTestBitmap pRead(FreeImage_Load(FreeImage_GetFIFFromFilename(c.pName), TempPath(dir, c.pName).c_str(), 0));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(FreeImage_GetBPP(pRead.get()), c.uBpp);
        // An 8-bit row has one byte per pixel, so the grey value is at index 0.
        EXPECT_EQ(int(FreeImage_GetScanLine(pRead.get(), 1)[c.uBpp == 8 ? 0 : FI_RGBA_GREEN]), c.nByte);
    }
}

TEST(CTreeGeometryTextureFiles, RepeatedColoursAreWrittenAsTheirFirstOccurrence)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    // More colours than the writer keeps, so that remembered colours are displaced and collide.
    constexpr int c_nColours = 6000;
    // 512 x 256 gives 131072 pixels, so 6000 colours repeat about 22 times.
    constexpr int w = 512;
    constexpr int h = 256;
    struct SCase
    {
        const char* pName;
        int nChannels;
        bool bSingle;
        bool bSrgb;
    };
    const SCase aCases[] = {
        {"rgb.png", 3, false, true}, {"rgba.png", 4, false, true}, {"grey.png", 3, true, true}, {"linear.tga", 4, false, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        // No two colours alike, and runs of them that differ in red alone.
        auto Colour = [&](int i, float* pOut) {
            // Red tells apart the 997 colours of a group, and i / 997 runs from 0 to 6 for i below
            // 6000. Taken modulo 7 it stays unique, so no two colours match.
            pOut[0] = float(i % 997) / 996.0f;
            for (int k = 1; k < c.nChannels; ++k)
                pOut[k] = float((i / 997 + k) % 7) / 6.0f;
        };
        // Each colour once, in order, then the same colours scattered and repeated.
        SFloatImage once = MakeFloatImage(w, h, c.nChannels, 0.0f);
        SFloatImage repeated = MakeFloatImage(w, h, c.nChannels, 0.0f);
        std::vector<int> anColour(std::size_t(w) * h);
        for (std::size_t i = 0; i < anColour.size(); ++i)
        {
            // Multiplying by 7919 jumps through the colours: pixel 1 gets colour 1919, pixel 3
            // gets 5758.
            anColour[i] = int((i * 7919 + (i / 3) % 5) % c_nColours);
            // Pixel i of the first image has colour i while i is below 6000, so a colour number is
            // also the place of its first occurrence.
            Colour(int(i % c_nColours), &once.m_aData[i * std::size_t(c.nChannels)]);
            Colour(anColour[i], &repeated.m_aData[i * std::size_t(c.nChannels)]);
        }
        const std::string strOnce = TempPath(dir, (std::string("once-") + c.pName).c_str());
        const std::string strRepeated = TempPath(dir, (std::string("repeated-") + c.pName).c_str());
        STextureExportRecord record;
        ASSERT_TRUE(CTreeGeometry::WriteFloatImage(strOnce, c.bSingle, once, c.bSrgb, record, 0, nullptr));
        ASSERT_TRUE(CTreeGeometry::WriteFloatImage(strRepeated, c.bSingle, repeated, c.bSrgb, record, 0, nullptr));
        const FREE_IMAGE_FORMAT eFormat = FreeImage_GetFIFFromFilename(c.pName);
        CTestBitmap pOnce(FreeImage_Load(eFormat, strOnce.c_str(), 0));
        CTestBitmap pRepeated(FreeImage_Load(eFormat, strRepeated.c_str(), 0));
        ASSERT_NE(pOnce, nullptr);
        ASSERT_NE(pRepeated, nullptr);
        const int nBytes = int(FreeImage_GetBPP(pOnce.get())) / 8;
        int nWrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Colour 1919 is looked up in row 1919 / 512 = 3, column 383. Float row y is taken
                // as scan line y in both files, so the two images must keep the same row order.
                const int nFirst = anColour[std::size_t(y) * w + x];
                const BYTE* pGot = FreeImage_GetScanLine(pRepeated.get(), y) + x * nBytes;
                const BYTE* pWanted = FreeImage_GetScanLine(pOnce.get(), nFirst / w) + (nFirst % w) * nBytes;
                nWrong += std::memcmp(pGot, pWanted, std::size_t(nBytes)) != 0;
            }
        EXPECT_EQ(nWrong, 0);
    }
}

TEST(CTreeGeometryTextureFiles, ThreeChannelDdsGetsOpaqueAlphaAndDxt5)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    const SFloatImage image = MakeFloatImage(16, 8, 3, 0.5f);
    STextureExportRecord record;
    // bSingle is set and the image has three channels, yet the file keeps neither layout: it gets
    // 32 bits with alpha 255.
    ASSERT_TRUE(CTreeGeometry::WriteFloatImage(TempPath(dir, "n.dds"), true, image, false, record, 0, nullptr));
    EXPECT_EQ(record.m_strFormat, "DDS (DXT5)");
    CTestBitmap pRead(FreeImage_Load(FIF_DDS, TempPath(dir, "n.dds").c_str(), 0));
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(FreeImage_GetBPP(pRead.get()), 32u);
    EXPECT_EQ(int(FreeImage_GetScanLine(pRead.get(), 0)[FI_RGBA_ALPHA]), 255);
}

TEST(CTreeGeometryTextureFiles, ExrKeepsFloatsAndSingleChannelIsLuminance)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SFloatImage image = MakeFloatImage(4, 4, 3, 0.0f);
    // Red is the first float of a pixel; with red at 1 and the rest at 0, the luminance is red's
    // weight, 0.2126.
    for (std::size_t i = 0; i < image.m_aData.size(); i += 3)
        image.m_aData[i] = 1.0f;
    STextureExportRecord record;
    ASSERT_TRUE(CTreeGeometry::WriteFloatImage(TempPath(dir, "g.exr"), true, image, true, record, 0, nullptr));
    CTestBitmap pRead(FreeImage_Load(FIF_EXR, TempPath(dir, "g.exr").c_str(), 0));
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(FreeImage_GetImageType(pRead.get()), FIT_FLOAT);
    // bSrgb is true here, but the value stays linear; with the sRGB curve it would be about 0.50.
    EXPECT_NEAR(reinterpret_cast<const float*>(FreeImage_GetScanLine(pRead.get(), 0))[0], 0.2126f, 1e-3f);
}

TEST(CTreeGeometryTextureFiles, SizeLimitAndExtensionChange)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    struct SCase
    {
        int w, h, nLimit, nExpectedW, nExpectedH;
    };
    // The longer side is brought to the limit and the shape kept: 64 x 128 with limit 32 becomes
    // 16 x 32. 32 x 16 is under 64 and is not enlarged.
    const SCase aCases[] = {{256, 128, 64, 64, 32}, {128, 128, 64, 64, 64}, {64, 128, 32, 16, 32}, {32, 16, 64, 32, 16}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        STextureOutputSettings settings;
        settings.m_bLimitSize = true;
        settings.m_nMaxSize = c.nLimit;
        settings.m_bChangeExtension = true;
        settings.m_strExtension = "tga";
        STextureExportRecord record;
        ASSERT_TRUE(CTreeGeometry::WriteFloatImage(TempPath(dir, "s.png"), false, MakeFloatImage(c.w, c.h, 3, 0.2f), false,
                                                   record, 0, &settings));
        EXPECT_EQ(record.m_strFile, TempPath(dir, "s.tga"));
        EXPECT_EQ(record.m_nWidth, c.nExpectedW);
        EXPECT_EQ(record.m_nHeight, c.nExpectedH);
    }
}

TEST(TextureFileWriter, EarlierFilesAreReplacedNotRewritten)
{
    CCaptureConsoleApp app;
    struct SCase
    {
        const char* pName;
        const char* pCheckedFile;
        int nUsage;
    };
    // A second name for the earlier file sees whether it was rewritten in place: a write that
    // fails half-way there would leave neither the old file nor a new one.
    const SCase aCases[] = {{"a.png", "a.png", TextureUsagePlain},
                            {"b.dds", "b.dds", TextureUsagePlain},
                            {"c.tiff", "c.tiff", TextureUsageAlphaIsOpacity},
                            {"c.tiff", "c.tiff.exportsettings", TextureUsageAlphaIsOpacity}};
    // c.tiff comes twice because one call writes two files, and each must replace its predecessor.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pCheckedFile);
        QTemporaryDir dir;
        const QString strChecked = dir.path() + "/" + c.pCheckedFile;
        QFile earlier(strChecked);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        // Both names share one file until the writer puts a new one under the checked name; kept
        // then still reads as earlier.
        std::filesystem::create_hard_link(strChecked.toStdString(), (dir.path() + "/kept").toStdString());
        CTestBitmap pBitmap = MakeTestBitmap(8, 8, 32);
        STextureExportRecord record;
        ASSERT_TRUE(WriteTextureFile(pBitmap.get(), TempPath(dir, c.pName), c.nUsage, record));
        QFile kept(dir.path() + "/kept");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
        QFile written(strChecked);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_NE(written.readAll(), QByteArray("earlier"));
        // No temporary file is left behind.
        QStringList astrExpected = {QString::fromLatin1(c.pName), QStringLiteral("kept")};
        if (c.nUsage == TextureUsageAlphaIsOpacity)
            astrExpected.append(QString::fromLatin1(c.pName) + ".exportsettings");
        // entryList returns names sorted, so the expected names are sorted before the comparison.
        astrExpected.sort();
        // Hidden files are listed too, so a leftover with a leading dot would be found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), astrExpected);
    }
}
