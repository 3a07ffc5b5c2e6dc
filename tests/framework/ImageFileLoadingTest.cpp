/*
 * Tests image loading from the header checks up to the converted pixels. Small builders write BMP,
 * TGA, PNG and icon headers byte by byte, so a test can declare any size without holding the
 * pixels. ImageHeaderFitsFile is judged on such headers in memory, mostly in pairs one byte apart
 * around the limit; LoadImageBitmap is then run on real files in a temporary folder to show that
 * the same kinds of lies give a null bitmap. Bitmaps from a successful load belong to the test,
 * which unloads them.
 */
#include "framework/ImageFileLoading.h"

#include "tests/framework/DDSTestFiles.h"
#include "tests/framework/ImageTestFiles.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Writes the low 16 bits, low byte first, and drops the rest. The vector must already reach past
// nOffset + 1, because the Put functions overwrite bytes and do not grow it.
void Put16(std::vector<uint8_t>& acBytes, size_t nOffset, uint32_t nValue)
{
    acBytes[nOffset] = uint8_t(nValue);
    acBytes[nOffset + 1] = uint8_t(nValue >> 8);
}

// Low byte first, as BMP, TGA and icon files store numbers: 0x01020304 becomes 04 03 02 01.
void Put32(std::vector<uint8_t>& acBytes, size_t nOffset, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        acBytes[nOffset + i] = uint8_t(nValue >> (8 * i));
}

// High byte first, the order PNG uses: 13 becomes 00 00 00 0D.
void Put32BE(std::vector<uint8_t>& acBytes, size_t nOffset, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        acBytes[nOffset + i] = uint8_t(nValue >> (24 - 8 * i));
}

// Builds a 14-byte file header and a 40-byte info header, with the pixels declared to start at
// byte 54. The height is signed because a negative one marks rows stored top-down; the cast keeps
// its bits, so -2 is written as 0xFFFFFFFE and a reader has to take the absolute value.
std::vector<uint8_t> BmpHeader(int32_t nWidth, int32_t nHeight, uint32_t nBits, uint32_t nCompression)
{
    std::vector<uint8_t> acBytes(54, 0);
    acBytes[0] = 'B';
    acBytes[1] = 'M';
    Put32(acBytes, 10, 54);
    Put32(acBytes, 14, 40);
    Put32(acBytes, 18, uint32_t(nWidth));
    Put32(acBytes, 22, uint32_t(nHeight));
    Put16(acBytes, 26, 1);
    Put16(acBytes, 28, nBits);
    Put32(acBytes, 30, nCompression);
    return acBytes;
}

// The older BMP form: a 12-byte info header with 16-bit sizes, so the pixels start at 14 + 12 =
// 26. The value 12 at offset 14 is what tells it apart from the 40-byte form.
std::vector<uint8_t> BmpCoreHeader(uint32_t nWidth, uint32_t nHeight, uint32_t nBits)
{
    std::vector<uint8_t> acBytes(26, 0);
    acBytes[0] = 'B';
    acBytes[1] = 'M';
    Put32(acBytes, 10, 26);
    Put32(acBytes, 14, 12);
    Put16(acBytes, 18, nWidth);
    Put16(acBytes, 20, nHeight);
    Put16(acBytes, 22, 1);
    Put16(acBytes, 24, nBits);
    return acBytes;
}

// nIdLength only declares the identifier that sits between the 18-byte header and the pixels. The
// identifier bytes are not added here, so callers count them in the file length.
std::vector<uint8_t> TgaHeader(uint8_t nType, uint32_t nWidth, uint32_t nHeight, uint8_t nBits, uint8_t nIdLength = 0)
{
    std::vector<uint8_t> acBytes(18, 0);
    acBytes[0] = nIdLength;
    acBytes[2] = nType;
    Put16(acBytes, 12, nWidth);
    Put16(acBytes, 14, nHeight);
    acBytes[16] = nBits;
    return acBytes;
}

// Holds the 8-byte signature and a whole IHDR chunk: 4 bytes of length, 4 of type, 13 of data and
// 4 of checksum, 33 in all. The checksum stays 0, so these bytes suit a check that reads the
// declared sizes, not a full decode.
std::vector<uint8_t> PngHeader(uint32_t nWidth, uint32_t nHeight, uint8_t nDepth, uint8_t nColorType)
{
    const uint8_t acStart[16] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::vector<uint8_t> acBytes(33, 0);
    for (size_t i = 0; i < 16; ++i)
        acBytes[i] = acStart[i];
    Put32BE(acBytes, 16, nWidth);
    Put32BE(acBytes, 20, nHeight);
    acBytes[24] = nDepth;
    acBytes[25] = nColorType;
    return acBytes;
}

// An icon directory of nCount entries whose first picture has nSize bytes at nOffset.
std::vector<uint8_t> IcoHeader(uint32_t nCount, uint32_t nSize, uint32_t nOffset)
{
    // A 6-byte directory head and one 16-byte entry. Just the first entry is written, whatever
    // nCount declares, with its size at 6 + 8 and its offset at 6 + 12.
    std::vector<uint8_t> acBytes(22, 0);
    Put16(acBytes, 2, 1);
    Put16(acBytes, 4, nCount);
    Put32(acBytes, 14, nSize);
    Put32(acBytes, 18, nOffset);
    return acBytes;
}

// Works on its own copy, so the header passed in stays whole. A length above the current size
// would append zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> acBytes, size_t nLength)
{
    acBytes.resize(nLength);
    return acBytes;
}

} // namespace

TEST(ImageFileLoading, HeaderFitsOnlyFilesLongEnoughForTheirPixels)
{
    struct SCase
    {
        const char* m_pName;
        FREE_IMAGE_FORMAT m_eFormat;
        std::vector<uint8_t> m_acHeader;
        uint64_t m_nFileLength;
        bool m_bFits;
    };
    // The bit-field row is one short of 54 + 16 bytes. Run-length BMP data has no length that
    // follows from its dimensions, so that row passes at 60 bytes. The 0x7FFFFFFF row would need
    // 2^64 - 2^34 + 4 bytes, which a narrower or signed 64-bit product cannot hold. For PNG, 1000
    // rows of 4001 bytes make 4001000; 3877 * 1032 = 4001064 covers that and 3876 * 1032 = 4000032
    // does not. Two icon entries end at 6 + 32 = 38, so a picture at 22 overlaps them.
    const SCase aCases[] = {
        // 4 x 2 x 24 bits: rows of 12 bytes after 54 header bytes.
        {"BMP exact", FIF_BMP, BmpHeader(4, 2, 24, 0), 78, true},
        {"BMP one short", FIF_BMP, BmpHeader(4, 2, 24, 0), 77, false},
        // 3 x 2 x 24 bits: rows padded to 12, the last row's 9 bytes may stand alone.
        {"BMP unpadded last row", FIF_BMP, BmpHeader(3, 2, 24, 0), 75, true},
        {"BMP unpadded last row short", FIF_BMP, BmpHeader(3, 2, 24, 0), 74, false},
        {"BMP top-down", FIF_BMP, BmpHeader(4, -2, 24, 0), 78, true},
        {"BMP top-down short", FIF_BMP, BmpHeader(4, -2, 24, 0), 77, false},
        {"BMP bit fields", FIF_BMP, BmpHeader(2, 2, 32, 3), 53 + 16, false},
        {"BMP lying 20000 x 20000", FIF_BMP, BmpHeader(20000, 20000, 24, 0), 60, false},
        {"BMP lying 0x7FFFFFFF wide", FIF_BMP, BmpHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 0), 1000, false},
        {"BMP run-length coded", FIF_BMP, BmpHeader(20000, 20000, 8, 1), 60, true},
        {"BMP core header", FIF_BMP, BmpCoreHeader(4, 2, 24), 26 + 24, true},
        {"BMP core header short", FIF_BMP, BmpCoreHeader(4, 2, 24), 26 + 23, false},
        {"BMP header cut", FIF_BMP, Cut(BmpHeader(4, 2, 24, 0), 30), 78, false},
        {"TGA plain exact", FIF_TARGA, TgaHeader(2, 4, 2, 24), 18 + 24, true},
        {"TGA plain one short", FIF_TARGA, TgaHeader(2, 4, 2, 24), 18 + 23, false},
        {"TGA with identifier", FIF_TARGA, TgaHeader(3, 4, 2, 8, 10), 18 + 10 + 8, true},
        {"TGA with identifier short", FIF_TARGA, TgaHeader(3, 4, 2, 8, 10), 18 + 10 + 7, false},
        {"TGA lying 65535 x 65535", FIF_TARGA, TgaHeader(2, 65535, 65535, 32), 1000, false},
        // Run-length: one 4-byte packet covers up to 128 pixels of 3 bytes.
        {"TGA run-length", FIF_TARGA, TgaHeader(10, 4, 2, 24), 18 + 4, true},
        {"TGA run-length short", FIF_TARGA, TgaHeader(10, 4, 2, 24), 18 + 3, false},
        {"TGA run-length lying", FIF_TARGA, TgaHeader(10, 65535, 65535, 32), 100000, false},
        {"TGA header cut", FIF_TARGA, std::vector<uint8_t>(17, 0), 1000, false},
        {"TGA of a kind no decoder reads", FIF_TARGA, TgaHeader(0xff, 51210, 32060, 16), 574, false},
        // 1000 x 1000 RGBA rows of 4001 bytes expand at most 1032 times.
        {"PNG within deflate's bound", FIF_PNG, PngHeader(1000, 1000, 8, 6), 3877, true},
        {"PNG beyond deflate's bound", FIF_PNG, PngHeader(1000, 1000, 8, 6), 3876, false},
        {"PNG lying 100000 x 100000", FIF_PNG, PngHeader(100000, 100000, 16, 6), 100, false},
        {"PNG header cut", FIF_PNG, Cut(PngHeader(1, 1, 8, 0), 25), 1000, false},
        {"icon inside the file", FIF_ICO, IcoHeader(1, 40 + 64, 22), 22 + 104, true},
        {"icon one byte past the end", FIF_ICO, IcoHeader(1, 40 + 64, 22), 22 + 103, false},
        {"icon over its directory", FIF_ICO, IcoHeader(2, 40 + 64, 22), 1000, false},
        {"icon without pictures", FIF_ICO, IcoHeader(0, 40 + 64, 22), 1000, false},
        {"icon directory past the end", FIF_ICO, IcoHeader(24, 2835, 2835), 390, false},
        {"icon header cut", FIF_ICO, Cut(IcoHeader(1, 104, 22), 21), 1000, false},
        {"JPEG not judged", FIF_JPEG, std::vector<uint8_t>(4, 0xFF), 4, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // Header size and file length are separate arguments: the first says how many bytes may be
        // read from the pointer, the second is just a claim, so no file of that length has to
        // exist.
        EXPECT_EQ(ImageHeaderFitsFile(int(c.m_eFormat), c.m_acHeader.data(), c.m_acHeader.size(), c.m_nFileLength),
                  c.m_bFits);
    }
}

TEST(ImageFileLoading, DdsHeaderFitsOnlyFilesHoldingTheFirstLevel)
{
    SDDSTestFile dxt1 = SDDSTestFile::Compressed("DXT1", 8, 8);
    SDDSTestFile dxt5 = SDDSTestFile::Compressed("DXT5", 5, 3);
    // Rounding 0xFFFFFFFF up to whole blocks adds 3, which wraps to 2 in 32 bits and would leave 0
    // blocks. The refusal expected for this header therefore depends on wider arithmetic.
    SDDSTestFile lying = SDDSTestFile::Compressed("DXT5", 0xFFFFFFFFu, 0xFFFFFFFFu);
    SDDSTestFile other = SDDSTestFile::Compressed("ATI2", 0xFFFFFFFFu, 0xFFFFFFFFu);
    SDDSTestFile bgra = SDDSTestFile::BGRA(3, 2);
    SDDSTestFile bgraWide = SDDSTestFile::BGRA(0xFFFFFFFFu, 0xFFFFFFFFu);
    SDDSTestFile noBits = SDDSTestFile::BGRA(3, 2);
    // With 0 bits per pixel the rows would take no bytes and a file of any length would seem long
    // enough, so this header must be refused outright.
    noBits.m_nBitCount = 0;
    SDDSTestFile hugeBits = SDDSTestFile::BGRA(3, 2);
    hugeBits.m_nBitCount = 0xFFFFFFFFu;
    std::vector<uint8_t> acNoMagic = dxt1.Build({});
    acNoMagic[0] = 'X';
    struct SCase
    {
        const char* m_pName;
        std::vector<uint8_t> m_acHeader;
        uint64_t m_nFileLength;
        bool m_bFits;
    };
    // The block formats count in 4 x 4 blocks: 5 x 3 pixels take 2 x 1 blocks, and 2 * 16 = 32
    // bytes. BGRA takes 4 bytes a pixel, so 3 x 2 needs 24. Both limits come on top of the 128
    // header bytes, and only the first level is counted.
    const SCase aCases[] = {
        // 8 x 8 DXT1: four blocks of 8 bytes after the 128 header bytes.
        {"DXT1 exact", dxt1.Build({}), 128 + 32, true},
        {"DXT1 one short", dxt1.Build({}), 128 + 31, false},
        // 5 x 3 rounds up to 2 x 1 blocks of 16 bytes.
        {"DXT5 partial blocks", dxt5.Build({}), 128 + 32, true},
        {"DXT5 partial blocks short", dxt5.Build({}), 128 + 31, false},
        {"DXT5 lying 2^32 - 1 square", lying.Build({}), 1u << 20, false},
        // Codes the decoder does not read allocate nothing.
        {"other FourCC", other.Build({}), 128, true},
        {"BGRA exact", bgra.Build({}), 128 + 24, true},
        {"BGRA one short", bgra.Build({}), 128 + 23, false},
        {"BGRA lying 2^32 - 1 square", bgraWide.Build({}), 1u << 20, false},
        {"no bit count", noBits.Build({}), 1000, false},
        {"lying bit count", hugeBits.Build({}), 1000, false},
        {"shorter than the header", dxt1.Build({}), 127, false},
        {"header cut", Cut(dxt1.Build({}), 127), 1000, false},
        {"no magic", acNoMagic, 1000, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(ImageHeaderFitsFile(int(FIF_DDS), c.m_acHeader.data(), c.m_acHeader.size(), c.m_nFileLength),
                  c.m_bFits);
    }
}

TEST(ImageFileLoading, LoadRefusesLyingHeadersBeforeDecoding)
{
    CImageTestFolder folder;
    struct SCase
    {
        const char* m_pName;
        const char* m_pFile;
        std::vector<uint8_t> m_acBytes;
    };
    std::vector<uint8_t> acBmp = BmpHeader(20000, 20000, 24, 0);
    // The file ends 6 bytes after its header, though 20000 x 20000 pixels of 3 bytes would take
    // 1.2 billion bytes. Decoding it would mean allocating that much first.
    acBmp.resize(60, 0);
    std::vector<uint8_t> acTga = TgaHeader(2, 65535, 65535, 32);
    acTga.resize(64, 0);
    std::vector<uint8_t> acDds = SDDSTestFile::Compressed("DXT5", 65535, 65535).Build(std::vector<uint8_t>(64, 0));
    const SCase aCases[] = {
        {"BMP", "lie.bmp", acBmp},
        {"TGA", "lie.tga", acTga},
        {"DDS", "lie.dds", acDds},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const std::string strPath = folder.Path(c.m_pFile);
        // If the write failed, the load below would return null because of the missing file and
        // prove nothing about the header.
        ASSERT_TRUE(WriteTestFile(strPath, c.m_acBytes));
        // Starts as true so that the check below shows the loader clearing the flag even when it
        // refuses the file.
        bool bTransparent = true;
        EXPECT_EQ(LoadImageBitmap(strPath, &bTransparent), nullptr);
        EXPECT_FALSE(bTransparent);
    }
}

TEST(ImageFileLoading, PngDeclaredSizeComesFromTheHeaderAlone)
{
    CImageTestFolder folder;
    const std::string strPng = folder.Path("small.png");
    ASSERT_TRUE(SaveTestBitmap(FreeImage_Allocate(7, 3, 24), FIF_PNG, strPng));
    const std::string strBmp = folder.Path("small.bmp");
    ASSERT_TRUE(SaveTestBitmap(FreeImage_Allocate(7, 3, 24), FIF_BMP, strBmp));
    // The shortest header that can answer: 8 signature bytes, 4 of chunk length, 4 of chunk type,
    // then width and height at 16 and 20. The height ends at byte 24, so the copy of 23 bytes made
    // below lacks its last byte.
    std::vector<uint8_t> acHeader(24, 0);
    const uint8_t acSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(acSignature, acSignature + 8, acHeader.begin());
    Put32BE(acHeader, 8, 13);
    std::copy_n("IHDR", 4, acHeader.begin() + 12);
    Put32BE(acHeader, 16, 65535);
    Put32BE(acHeader, 20, 40000);
    // A header that declares more than the file holds still answers: nothing is decoded.
    const std::string strLie = folder.Path("lie.png");
    ASSERT_TRUE(WriteTestFile(strLie, acHeader));
    const std::string strCut = folder.Path("cut.png");
    ASSERT_TRUE(WriteTestFile(strCut, std::vector<uint8_t>(acHeader.begin(), acHeader.begin() + 23)));
    struct SCase
    {
        const char* m_pName;
        std::string m_strPath;
        bool m_bRead;
        uint32_t m_nWidth;
        uint32_t m_nHeight;
    };
    const SCase aCases[] = {
        {"PNG", strPng, true, 7, 3},
        {"declared only", strLie, true, 65535, 40000},
        {"cut before the height", strCut, false, 0, 0},
        {"BMP", strBmp, false, 0, 0},
        {"missing", folder.Path("missing.png"), false, 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        EXPECT_EQ(ReadPngDeclaredSize(c.m_strPath, nWidth, nHeight), c.m_bRead);
        // The sizes are compared only after a successful read; what a failed read leaves in them
        // is not part of this test.
        if (c.m_bRead)
        {
            EXPECT_EQ(nWidth, c.m_nWidth);
            EXPECT_EQ(nHeight, c.m_nHeight);
        }
    }
}

TEST(ImageFileLoading, LoadGivesStandardBitmapsThirtyTwoBits)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("grey.bmp");
    FIBITMAP* pGrey = FreeImage_Allocate(3, 2, 8);
    RGBQUAD* pPalette = FreeImage_GetPalette(pGrey);
    // A grey ramp in which index and colour are equal. The fourth byte of each entry is 0, and the
    // loaded bitmap must still be reported as not transparent.
    for (int i = 0; i < 256; ++i)
        pPalette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    // Saving also frees pGrey, and pPalette points into it, so neither may be used after this
    // line.
    ASSERT_TRUE(SaveTestBitmap(pGrey, FIF_BMP, strPath));
    bool bTransparent = true;
    FIBITMAP* pBitmap = LoadImageBitmap(strPath, &bTransparent);
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(FreeImage_GetBPP(pBitmap), 32u);
    EXPECT_EQ(FreeImage_GetWidth(pBitmap), 3u);
    EXPECT_FALSE(bTransparent);
    FreeImage_Unload(pBitmap);
    EXPECT_EQ(LoadImageBitmap(""), nullptr);
    EXPECT_EQ(LoadImageBitmap(folder.Path("missing.png")), nullptr);
}

namespace
{

// A version 2 targa: 2 x 2 pixels, then a postage stamp of the size given with nStampBytes of
// pixels, an extension area pointing at it, and the footer pointing at the area (at nExtension
// instead when not 0).
std::vector<uint8_t> TgaWithStamp(uint8_t nStampWidth, uint8_t nStampHeight, size_t nStampBytes, uint32_t nExtension = 0)
{
    std::vector<uint8_t> acBytes = TgaHeader(2, 2, 2, 24);
    // The main picture: 2 x 2 pixels of 3 bytes, directly after the 18 header bytes.
    acBytes.resize(18 + 12, 0x40);
    const size_t nStamp = acBytes.size();
    acBytes.push_back(nStampWidth);
    acBytes.push_back(nStampHeight);
    acBytes.resize(acBytes.size() + nStampBytes, 0x80);
    const size_t nArea = acBytes.size();
    acBytes.resize(nArea + 495, 0);
    Put16(acBytes, nArea, 495);
    // Offset 486 of the extension area holds the file position of the postage stamp, which starts
    // with its width and height bytes.
    Put32(acBytes, nArea + 486, uint32_t(nStamp));
    const size_t nFooter = acBytes.size();
    acBytes.resize(nFooter + 8, 0);
    // The footer starts with two 32-bit offsets, the extension area and the developer area; the
    // second stays 0.
    Put32(acBytes, nFooter, nExtension != 0 ? nExtension : uint32_t(nArea));
    // The 17 characters and the terminating zero make up the 18 signature bytes, so the array size
    // has to include the zero.
    const char acSignature[18] = "TRUEVISION-XFILE.";
    acBytes.insert(acBytes.end(), acSignature, acSignature + sizeof(acSignature));
    return acBytes;
}

} // namespace

TEST(ImageFileLoading, TargaPostageStampsLoadOnlyWhenTheirRowsAreInTheFile)
{
    CImageTestFolder folder;
    struct SCase
    {
        const char* m_pName;
        std::vector<uint8_t> m_acBytes;
        bool m_bLoads;
    };
    // The main picture is the same valid one in all rows, so a refusal comes from the stamp or the
    // extension area. 166 pixels of 3 bytes need 498, which is exactly 3 stamp bytes plus the 495
    // of the area; with 2 stamp bytes one is lacking. In the last row the area really starts at 38
    // and the footer at 533, but an area at 200 would run to 695.
    const SCase aCases[] = {
        {"stamp that fits", TgaWithStamp(2, 1, 6), true},
        {"stamp of 200 x 200 in 6 bytes", TgaWithStamp(200, 200, 6), false},
        // The decoder reads everything from the stamp to the footer, the extension area too.
        {"stamp reaching the footer", TgaWithStamp(166, 1, 3), true},
        {"stamp one byte past the footer", TgaWithStamp(166, 1, 2), false},
        {"extension area past the footer", TgaWithStamp(2, 1, 6, 200), false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const std::string strPath = folder.Path("stamp.tga");
        ASSERT_TRUE(WriteTestFile(strPath, c.m_acBytes));
        FIBITMAP* pBitmap = LoadImageBitmap(strPath);
        EXPECT_EQ(pBitmap != nullptr, c.m_bLoads);
        if (pBitmap != nullptr)
        {
            EXPECT_EQ(FreeImage_GetWidth(pBitmap), 2u);
            FreeImage_Unload(pBitmap);
        }
    }
}

TEST(ImageFileLoading, ConvertsEveryPixelTypeToBgraBytes)
{
    struct SCase
    {
        const char* m_pName;
        FREE_IMAGE_TYPE m_eType;
        int m_nBits;
        std::vector<uint8_t> m_acRaw; // the bytes of one row of two pixels
        std::vector<uint8_t> m_acExpected;
    };
    // Copies the values as they lie in memory, so each row can be written in the pixel type's own
    // numbers. The vector is built before the temporary argument goes away.
    auto Raw = [](const auto& aValues) {
        const auto* p = reinterpret_cast<const uint8_t*>(aValues.data());
        return std::vector<uint8_t>(p, p + aValues.size() * sizeof(aValues[0]));
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Channels are cut down, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.25 gives 63. Values
    // outside the range are clamped, so -100 becomes 0 and 3.0 becomes 255, and NaN becomes 0. The
    // 16-bit and float colour types store red first, so {65535, 0, 257} comes out as blue 1, green
    // 0, red 255. Types without alpha get 255, and the 24-bit, double and complex rows expect
    // opaque black whatever they hold.
    const SCase aCases[] = {
        {"32-bit bitmap", FIT_BITMAP, 32, {1, 2, 3, 4, 250, 251, 252, 253}, {1, 2, 3, 4, 250, 251, 252, 253}},
        {"24-bit bitmap", FIT_BITMAP, 24, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 255, 0, 0, 0, 255}},
        {"unsigned 16", FIT_UINT16, 16, Raw(std::vector<uint16_t>{65535, 32896}), {255, 255, 255, 255, 128, 128, 128, 255}},
        {"signed 16", FIT_INT16, 16, Raw(std::vector<int16_t>{-100, 16383}), {0, 0, 0, 255, 127, 127, 127, 255}},
        {"unsigned 32", FIT_UINT32, 32, Raw(std::vector<uint32_t>{0xFFFFFFFF, 0x80000000}),
         {254, 254, 254, 255, 127, 127, 127, 255}},
        {"signed 32", FIT_INT32, 32, Raw(std::vector<int32_t>{0x7FFFFFFF, -1}), {254, 254, 254, 255, 0, 0, 0, 255}},
        {"float", FIT_FLOAT, 32, Raw(std::vector<float>{0.5f, 2.0f}), {127, 127, 127, 255, 255, 255, 255, 255}},
        {"float below 0 and NaN", FIT_FLOAT, 32, Raw(std::vector<float>{-1.0f, fNaN}), {0, 0, 0, 255, 0, 0, 0, 255}},
        {"RGB 16", FIT_RGB16, 48, Raw(std::vector<uint16_t>{65535, 0, 257, 0, 0, 0}), {1, 0, 255, 255, 0, 0, 0, 255}},
        {"RGBA 16", FIT_RGBA16, 64, Raw(std::vector<uint16_t>{0, 65535, 0, 32896, 1, 2, 3, 4}),
         {0, 255, 0, 128, 0, 0, 0, 0}},
        {"RGB float", FIT_RGBF, 96, Raw(std::vector<float>{1.0f, 0.25f, 0.0f, 0, 0, 3.0f}),
         {0, 63, 255, 255, 255, 0, 0, 255}},
        {"RGBA float", FIT_RGBAF, 128, Raw(std::vector<float>{0, 0, 1.0f, 0.5f, 0, 0, 0, 0}),
         {255, 0, 0, 127, 0, 0, 0, 0}},
        {"double", FIT_DOUBLE, 64, Raw(std::vector<double>{1.0, 0.5}), {0, 0, 0, 255, 0, 0, 0, 255}},
        {"complex", FIT_COMPLEX, 128, Raw(std::vector<double>{1.0, 1.0, 1.0, 1.0}), {0, 0, 0, 255, 0, 0, 0, 255}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        FIBITMAP* pBitmap = FreeImage_AllocateT(c.m_eType, 2, 1, c.m_nBits);
        ASSERT_NE(pBitmap, nullptr);
        std::copy(c.m_acRaw.begin(), c.m_acRaw.end(), FreeImage_GetScanLine(pBitmap, 0));
        // Two pixels of 4 bytes, filled with a marker so that a byte the conversion skips shows up
        // in the comparison.
        std::vector<uint8_t> acRow(8, 0xCD);
        ConvertBitmapRowToBGRA(pBitmap, 0, acRow.data());
        EXPECT_EQ(acRow, c.m_acExpected);
        FreeImage_Unload(pBitmap);
    }
}

// An icon loads; the same icon whose picture claims 30000 pixels a side in its few bytes is
// refused before the decoder allocates it.
TEST(ImageFileLoading, IconsLoadUnlessTheirPictureLiesAboutItsSize)
{
    CImageTestFolder folder;
    const std::string strPath = folder.Path("icon.ico");
    FIBITMAP* pIcon = FreeImage_Allocate(16, 16, 32);
    ASSERT_TRUE(SaveTestBitmap(pIcon, FIF_ICO, strPath));
    FIBITMAP* pBitmap = LoadImageBitmap(strPath);
    ASSERT_NE(pBitmap, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(pBitmap), 16u);
    EXPECT_EQ(FreeImage_GetHeight(pBitmap), 16u);
    FreeImage_Unload(pBitmap);

    std::vector<uint8_t> acBytes = ReadTestFile(strPath);
    ASSERT_GE(acBytes.size(), 22u + 40u);
    // Bytes 18 to 21 hold the first entry's picture offset, low byte first, the same field
    // IcoHeader fills.
    const uint32_t nOffset = uint32_t(acBytes[18]) | (uint32_t(acBytes[19]) << 8) | (uint32_t(acBytes[20]) << 16) |
                             (uint32_t(acBytes[21]) << 24);
    ASSERT_LE(nOffset + 40u, acBytes.size());
    // An icon may also hold a PNG picture. The 40 is the size field of a bitmap header, and the
    // two writes below hit width and height only in that layout.
    ASSERT_EQ(acBytes[nOffset], 40u) << "a bitmap picture";
    Put32(acBytes, nOffset + 4, 30000);
    // The height in an icon's bitmap header counts the colour rows and the mask rows together, so
    // 60000 stands for 30000 pixels. The directory entry is left as it was, so its size and offset
    // still fit the file and only the picture's own header lies.
    Put32(acBytes, nOffset + 8, 60000);
    const std::string strLie = folder.Path("lie.ico");
    ASSERT_TRUE(WriteTestFile(strLie, acBytes));
    EXPECT_EQ(LoadImageBitmap(strLie), nullptr);
}
