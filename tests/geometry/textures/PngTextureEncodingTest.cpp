#include "geometry/textures/PngTextureEncoding.h"

#include "geometry/textures/STextureExportRecord.h"
#include "geometry/textures/TextureFileWriter.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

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
            if (c.m_ePattern == EPattern::OpaqueAlpha && nBytes == 4)
                p[FI_RGBA_ALPHA] = 255;
        }
    }
    return pBitmap;
}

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
} // namespace

// Every texture PNG is the library's own bytes: those encoded here (noise defeats no filter,
// flat rows and transparent holes tie them) and those left to it (grey and palette images,
// single rows and columns, which it shapes its own way).
TEST(PngTextureEncoding, WrittenBytesMatchTheImageLibrarysWriter)
{
    static const SPngCase s_aCases[] = {
        {"noise rgba", 300, 257, 32, EPattern::Noise, true},
        {"noise rgb", 257, 300, 24, EPattern::Noise, true},
        {"gradient rgba", 512, 130, 32, EPattern::Gradient, true},
        {"gradient rgb", 64, 64, 24, EPattern::Gradient, true},
        {"flat small", 4, 4, 32, EPattern::Flat, true},
        {"flat rgb", 40, 9, 24, EPattern::Flat, true},
        {"alpha holes", 700, 333, 32, EPattern::HolesInAlpha, true},
        {"opaque alpha is dropped", 200, 300, 32, EPattern::OpaqueAlpha, true},
        {"narrow", 2, 1000, 32, EPattern::Noise, true},
        {"grey", 32, 32, 8, EPattern::Gradient, false},
        {"one row", 64, 1, 32, EPattern::Noise, false},
        {"one column", 1, 64, 24, EPattern::Noise, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const SPngCase& c : s_aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CPngTestBitmap pBitmap = MakePatternBitmap(c);
        const std::string strLibrary = LibraryPngBytes(pBitmap.get());
        ASSERT_FALSE(strLibrary.empty());
        std::string strOwn = "untouched";
        EXPECT_EQ(EncodePngTexture(pBitmap.get(), strOwn), c.m_bEncodedHere);
        EXPECT_TRUE(c.m_bEncodedHere ? strOwn == strLibrary : strOwn == "untouched");
        const std::string strPath = (dir.path() + QStringLiteral("/map.png")).toStdString();
        STextureExportRecord record;
        ASSERT_TRUE(WriteTextureFile(pBitmap.get(), strPath, TextureUsagePlain, record));
        const QByteArray data = ReadBytes(QString::fromStdString(strPath));
        EXPECT_EQ(std::size_t(data.size()), strLibrary.size());
        EXPECT_TRUE(std::string(data.constData(), std::size_t(data.size())) == strLibrary);
    }
}
