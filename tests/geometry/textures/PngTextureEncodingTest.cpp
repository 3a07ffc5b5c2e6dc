/*
 * Encodes bitmaps with EncodePngTexture and with the image library, then compares the two results
 * by decoded pixels, by size and by inflating the image data on its own. MakePatternBitmap builds
 * the input, LibraryPngBytes makes the reference file and DecodePng turns either file back into a
 * bitmap. Afterwards WriteTextureFile saves the same bitmap, and its file has to hold the bytes
 * EncodePngTexture gave, or the library's pixels where that function declined.
 */
#include "geometry/textures/PngTextureEncoding.h"

#include "geometry/textures/STextureExportRecord.h"
#include "geometry/textures/TextureFileWriter.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SPngBitmapFree
{
    void operator()(FIBITMAP* p) const { FreeImage_Unload(p); }
};
using CPngTestBitmap = std::unique_ptr<FIBITMAP, SPngBitmapFree>;

enum class EPattern
{
    Noise,
    Gradient,
    Flat,
    HolesInAlpha,
    OpaqueAlpha,
};

// m_bEncodedHere is the return value expected from EncodePngTexture; false means the image is left
// to the library.
struct SPngCase
{
    const char* m_pName;
    int m_nWidth;
    int m_nHeight;
    int m_nBpp;
    EPattern m_ePattern;
    bool m_bEncodedHere;
};

CPngTestBitmap MakePatternBitmap(const SPngCase& c)
{
    CPngTestBitmap pBitmap(FreeImage_Allocate(c.m_nWidth, c.m_nHeight, c.m_nBpp));
    const int nBytes = c.m_nBpp / 8;
    // A fixed start value gives the same noise in each run, so a failure can be repeated.
    std::uint32_t uState = 12345u;
    for (int y = 0; y < c.m_nHeight; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap.get(), y);
        for (int x = 0; x < c.m_nWidth; ++x)
        {
            BYTE* p = pLine + x * nBytes;
            for (int k = 0; k < nBytes; ++k)
            {
                uState = uState * 1664525u + 1013904223u;
                switch (c.m_ePattern)
                {
                // The top eight bits are used because the low bits of such a generator repeat
                // after short periods.
                case EPattern::Noise: p[k] = BYTE(uState >> 24); break;
                case EPattern::Gradient: p[k] = BYTE(x * (k + 1) + y * 3); break;
                case EPattern::Flat: p[k] = BYTE(40 + 50 * k); break;
                case EPattern::HolesInAlpha:
                case EPattern::OpaqueAlpha: p[k] = BYTE((x / 3 + y / 5 + (uState >> 30)) * (k + 2)); break;
                }
            }
            // Whole transparent black rows and blocks, as an atlas has around its charts.
            if (c.m_ePattern == EPattern::HolesInAlpha && ((y / 7) % 3 == 0 || (x / 11) % 4 == 1))
                std::memset(p, 0, std::size_t(nBytes));
            // The byte count check keeps this write inside the pixel, as a three-byte pixel has no
            // alpha at index 3.
            if (c.m_ePattern == EPattern::OpaqueAlpha && nBytes == 4)
                p[FI_RGBA_ALPHA] = 255;
        }
    }
    return pBitmap;
}

// Returns an empty string when saving fails, which the caller asserts against. The acquired
// pointer belongs to the memory stream, so the bytes are copied out before the stream is closed.
std::string LibraryPngBytes(FIBITMAP* pBitmap)
{
    FIMEMORY* pMemory = FreeImage_OpenMemory();
    BYTE* pData = nullptr;
    DWORD uSize = 0;
    std::string strBytes;
    if (FreeImage_SaveToMemory(FIF_PNG, pBitmap, pMemory, PNG_Z_BEST_SPEED) &&
        FreeImage_AcquireMemory(pMemory, &pData, &uSize))
        strBytes.assign(reinterpret_cast<const char*>(pData), uSize);
    FreeImage_CloseMemory(pMemory);
    return strBytes;
}

CPngTestBitmap DecodePng(const std::string& strBytes)
{
    // The stream reads the string's own buffer in place, so strBytes must outlive it; the loaded
    // bitmap has its own pixels and survives the close.
    FIMEMORY* pMemory =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(strBytes.data())), DWORD(strBytes.size()));
    CPngTestBitmap pBitmap(FreeImage_LoadFromMemory(FIF_PNG, pMemory, 0));
    FreeImage_CloseMemory(pMemory);
    return pBitmap;
}

// The same size, layout and bytes in every row.
void ExpectSamePixels(FIBITMAP* pExpected, FIBITMAP* pActual)
{
    ASSERT_NE(pExpected, nullptr);
    ASSERT_NE(pActual, nullptr);
    ASSERT_EQ(FreeImage_GetWidth(pActual), FreeImage_GetWidth(pExpected));
    ASSERT_EQ(FreeImage_GetHeight(pActual), FreeImage_GetHeight(pExpected));
    ASSERT_EQ(FreeImage_GetBPP(pActual), FreeImage_GetBPP(pExpected));
    ASSERT_EQ(FreeImage_GetColorType(pActual), FreeImage_GetColorType(pExpected));
    // Only the pixel bytes are compared, without row padding: 257 pixels of 24 bits take 771 bytes
    // in a 772-byte row.
    const std::size_t uRowBytes = std::size_t(FreeImage_GetWidth(pExpected)) * FreeImage_GetBPP(pExpected) / 8;
    int nDifferentRows = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(pExpected); ++y)
        nDifferentRows += std::memcmp(FreeImage_GetScanLine(pExpected, int(y)), FreeImage_GetScanLine(pActual, int(y)),
                                      uRowBytes) != 0;
    EXPECT_EQ(nDifferentRows, 0);
}

// The concatenated image data of the file inflates whole, its checksum included.
bool InflatesWhole(const std::string& strPng, std::size_t uRawBytes)
{
    std::string strStream;
    // Chunks start after the 8-byte signature. Each has a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte checksum, hence the step of 12 plus the length.
    for (std::size_t u = 8; u + 12 <= strPng.size();)
    {
        const auto byteAt = [&](std::size_t i) { return std::uint32_t(std::uint8_t(strPng[i])); };
        const std::uint32_t uLength = byteAt(u) << 24 | byteAt(u + 1) << 16 | byteAt(u + 2) << 8 | byteAt(u + 3);
        if (strPng.compare(u + 4, 4, "IDAT") == 0)
            strStream.append(strPng, u + 8, uLength);
        u += 12 + std::size_t(uLength);
    }
    // The spare byte exposes a stream that is too long: one extra byte changes uSize, and more
    // make uncompress fail for lack of room.
    std::vector<Bytef> aRaw(uRawBytes + 1);
    uLongf uSize = uLongf(aRaw.size());
    return uncompress(aRaw.data(), &uSize, reinterpret_cast<const Bytef*>(strStream.data()), uLong(strStream.size()))
               == Z_OK && uSize == uRawBytes;
}
} // namespace

// Every texture PNG decodes to the pixels of the library's own file, in about as few bytes: those
// encoded here (noise defeats no filter, flat rows and transparent holes tie them, rows that do not
// split evenly between the threads, single rows, columns and pixels, grey ramps) and those left
// to it (palette images).
TEST(PngTextureEncoding, WrittenPixelsMatchTheImageLibrarysWriter)
{
    static const SPngCase s_aCases[] = {
        {"noise rgba", 300, 257, 32, EPattern::Noise, true},
        {"noise rgb", 257, 300, 24, EPattern::Noise, true},
        {"gradient rgba", 512, 130, 32, EPattern::Gradient, true},
        {"gradient rgb", 64, 64, 24, EPattern::Gradient, true},
        {"uneven rows rgb", 517, 389, 24, EPattern::Gradient, true},
        {"uneven rows rgba", 611, 203, 32, EPattern::HolesInAlpha, true},
        {"flat small", 4, 4, 32, EPattern::Flat, true},
        {"flat rgb", 40, 9, 24, EPattern::Flat, true},
        {"alpha holes", 700, 333, 32, EPattern::HolesInAlpha, true},
        {"opaque alpha is dropped", 200, 300, 32, EPattern::OpaqueAlpha, true},
        {"narrow", 2, 1000, 32, EPattern::Noise, true},
        {"grey", 32, 32, 8, EPattern::Gradient, true},
        {"one row", 64, 1, 32, EPattern::Noise, true},
        {"one column", 1, 64, 24, EPattern::Noise, true},
        {"one pixel rgb", 1, 1, 24, EPattern::Noise, true},
        {"one pixel rgba", 1, 1, 32, EPattern::HolesInAlpha, true},
        {"palette", 16, 16, 4, EPattern::Flat, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const SPngCase& c : s_aCases)
    {
        SCOPED_TRACE(c.m_pName);
        // A 4-bit image has no whole byte per pixel, so its m_ePattern is not applied.
        CPngTestBitmap pBitmap = c.m_nBpp == 4 ? CPngTestBitmap(FreeImage_Allocate(c.m_nWidth, c.m_nHeight, 4))
                                               : MakePatternBitmap(c);
        if (c.m_nBpp == 8)
        {
            // Entry i becomes grey i, which makes the 8-bit image a greyscale one rather than a
            // palette image.
            RGBQUAD* pPalette = FreeImage_GetPalette(pBitmap.get());
            for (int i = 0; i < 256; ++i)
                pPalette[i].rgbRed = pPalette[i].rgbGreen = pPalette[i].rgbBlue = BYTE(i);
        }
        const std::string strLibrary = LibraryPngBytes(pBitmap.get());
        ASSERT_FALSE(strLibrary.empty());
        // The reference is the decoded file and not pBitmap, because writing may change the
        // layout: fully opaque 32-bit pixels come back as 24-bit.
        const CPngTestBitmap pLibrary = DecodePng(strLibrary);
        std::string strOwn = "untouched";
        ASSERT_EQ(EncodePngTexture(pBitmap.get(), strOwn), c.m_bEncodedHere);
        if (c.m_bEncodedHere)
        {
            ExpectSamePixels(pLibrary.get(), DecodePng(strOwn).get());
            const std::size_t uPixelBytes = FreeImage_GetBPP(pLibrary.get()) / 8;
            // A PNG row starts with one filter byte, so the opaque 200 x 300 image inflates to
            // (200 * 3 + 1) * 300 = 180300 bytes.
            EXPECT_TRUE(InflatesWhole(strOwn, (std::size_t(c.m_nWidth) * uPixelBytes + 1) * std::size_t(c.m_nHeight)));
            // The threads' parts cost a few bytes each at their borders.
            EXPECT_LE(strOwn.size(), strLibrary.size() + strLibrary.size() / 50 + 64);
        }
        else
        {
            // A declined image must leave the output string as it was.
            EXPECT_EQ(strOwn, "untouched");
        }
        const std::string strPath = (dir.path() + QStringLiteral("/map.png")).toStdString();
        STextureExportRecord record;
        ASSERT_TRUE(WriteTextureFile(pBitmap.get(), strPath, TextureUsagePlain, record));
        const QByteArray data = ReadBytes(QString::fromStdString(strPath));
        ExpectSamePixels(pLibrary.get(), DecodePng(std::string(data.constData(), std::size_t(data.size()))).get());
        if (c.m_bEncodedHere)
        {
            EXPECT_TRUE(std::string(data.constData(), std::size_t(data.size())) == strOwn);
        }
    }
}
