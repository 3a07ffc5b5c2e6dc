#include "framework/ImageFileLoading.h"

#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"

#include <QString>

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

namespace
{

constexpr size_t kHeaderBytes = 128;

uint32_t ReadU16LE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t ReadU32LE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t ReadU32BE(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Whether nCount items of nItemBytes fit in nAvailable bytes, without forming the product.
bool Fits(uint64_t nCount, uint64_t nItemBytes, uint64_t nAvailable)
{
    return nItemBytes == 0 || nCount <= nAvailable / nItemBytes;
}

bool BmpFits(const uint8_t* pHeader, size_t nLength, uint64_t nFileLength)
{
    if (nLength < 18)
        return false;
    const uint32_t nInfoSize = ReadU32LE(pHeader + 14);
    int64_t nWidth = 0;
    int64_t nHeight = 0;
    uint32_t nBits = 0;
    uint32_t nCompression = 0;
    if (nInfoSize == 12)
    {
        if (nLength < 26)
            return false;
        nWidth = ReadU16LE(pHeader + 18);
        nHeight = ReadU16LE(pHeader + 20);
        nBits = ReadU16LE(pHeader + 24);
    }
    else if (nInfoSize >= 40)
    {
        if (nLength < 34)
            return false;
        nWidth = int32_t(ReadU32LE(pHeader + 18));
        nHeight = int32_t(ReadU32LE(pHeader + 22)); // negative for pictures stored top row first
        nBits = ReadU16LE(pHeader + 28);
        nCompression = ReadU32LE(pHeader + 30);
    }
    else
    {
        return true; // a variant the decoder judges itself
    }
    // Run-length coded pictures may skip to their end with a few bytes, and embedded JPEG or PNG
    // data has its own bound; only plain rows have a fixed size.
    const bool bPlainRows = nCompression == 0 || nCompression == 3 || nCompression == 6;
    if (!bPlainRows || nWidth <= 0 || nHeight == 0 || nBits == 0)
        return true;
    const uint64_t nRows = uint64_t(nHeight < 0 ? -nHeight : nHeight);
    const uint64_t nRowBits = uint64_t(nWidth) * nBits;
    const uint64_t nPaddedRow = (nRowBits + 31) / 32 * 4;
    const uint64_t nLastRow = (nRowBits + 7) / 8; // the last row's padding is sometimes left out
    const uint64_t nHeaders = 14 + uint64_t(nInfoSize);
    if (nHeaders > nFileLength)
        return false;
    const uint64_t nAvailable = nFileLength - nHeaders;
    if (nLastRow > nAvailable)
        return false;
    return Fits(nRows - 1, nPaddedRow, nAvailable - nLastRow);
}

bool TgaFits(const uint8_t* pHeader, size_t nLength, uint64_t nFileLength)
{
    if (nLength < 18)
        return false;
    const uint64_t nIdLength = pHeader[0];
    const uint32_t nColorMapType = pHeader[1];
    const uint32_t nType = pHeader[2];
    const uint64_t nColorMapLength = ReadU16LE(pHeader + 5);
    const uint64_t nColorMapEntryBytes = (uint64_t(pHeader[7]) + 7) / 8;
    const uint64_t nWidth = ReadU16LE(pHeader + 12);
    const uint64_t nHeight = ReadU16LE(pHeader + 14);
    const uint64_t nPixelBytes = (uint64_t(pHeader[16]) + 7) / 8;
    if (nWidth == 0 || nHeight == 0 || nPixelBytes == 0)
        return true;
    const uint64_t nHeaders = 18 + nIdLength + (nColorMapType != 0 ? nColorMapLength * nColorMapEntryBytes : 0);
    if (nHeaders > nFileLength)
        return false;
    const uint64_t nAvailable = nFileLength - nHeaders;
    const uint64_t nPixels = nWidth * nHeight;
    if (nType >= 1 && nType <= 3)
        return Fits(nPixels, nPixelBytes, nAvailable);
    if (nType >= 9 && nType <= 11)
    {
        // A run packet is one count byte and one pixel, and covers at most 128 pixels.
        const uint64_t nPackets = nAvailable / (1 + nPixelBytes);
        return nPixels <= nPackets * 128;
    }
    // No other kind can be decoded, but the decoder allocates the declared picture before it
    // finds that out: gigabytes for a damaged header.
    return false;
}

bool PngFits(const uint8_t* pHeader, size_t nLength, uint64_t nFileLength)
{
    if (nLength < 26)
        return false;
    const uint64_t nWidth = ReadU32BE(pHeader + 16);
    const uint64_t nHeight = ReadU32BE(pHeader + 20);
    const uint64_t nDepth = pHeader[24];
    uint64_t nChannels = 0;
    switch (pHeader[25])
    {
    case 0: nChannels = 1; break;
    case 2: nChannels = 3; break;
    case 3: nChannels = 1; break;
    case 4: nChannels = 2; break;
    case 6: nChannels = 4; break;
    default: return true; // the decoder refuses it
    }
    if (nWidth == 0 || nHeight == 0 || nDepth == 0)
        return true;
    // Every row is a filter byte and its packed samples; deflate expands at most 1032 times.
    constexpr uint64_t kMaxExpansion = 1032;
    if (nFileLength > std::numeric_limits<uint64_t>::max() / kMaxExpansion)
        return true;
    const uint64_t nRowBytes = 1 + (nWidth * nDepth * nChannels + 7) / 8;
    return Fits(nHeight, nRowBytes, nFileLength * kMaxExpansion);
}

// Only level 0 is decoded: its blocks or rows must lie after the 128 header bytes.
bool DdsFits(const uint8_t* pHeader, size_t nLength, uint64_t nFileLength)
{
    constexpr uint64_t kDataOffset = 128;
    if (nLength < kDataOffset || pHeader[0] != 'D' || pHeader[1] != 'D' || pHeader[2] != 'S' || pHeader[3] != ' ')
        return false;
    const uint64_t nHeight = ReadU32LE(pHeader + 12);
    const uint64_t nWidth = ReadU32LE(pHeader + 16);
    const uint32_t nFlags = ReadU32LE(pHeader + 80);
    if (nWidth == 0 || nHeight == 0)
        return true; // the decoder refuses it
    if (kDataOffset > nFileLength)
        return false;
    const uint64_t nAvailable = nFileLength - kDataOffset;
    if ((nFlags & 0x4) != 0)
    {
        const uint8_t* pFourCC = pHeader + 84;
        uint64_t nBlockBytes = 0;
        if (pFourCC[0] == 'D' && pFourCC[1] == 'X' && pFourCC[2] == 'T')
        {
            if (pFourCC[3] == '1')
                nBlockBytes = 8;
            else if (pFourCC[3] >= '2' && pFourCC[3] <= '5')
                nBlockBytes = 16;
        }
        if (nBlockBytes == 0)
            return true; // a code the decoder does not read, so it allocates nothing
        // Each factor is below 2^31, so the block count fits in 64 bits.
        const uint64_t nBlocks = ((nWidth + 3) / 4) * ((nHeight + 3) / 4);
        return Fits(nBlocks, nBlockBytes, nAvailable);
    }
    const uint64_t nBits = ReadU32LE(pHeader + 88);
    if (nBits == 0 || nBits > 64)
        return false; // no texel format has such a size
    const uint64_t nRowBytes = (nWidth * nBits + 7) / 8;
    return Fits(nHeight, nRowBytes, nAvailable);
}

// An icon's directory and its first entry, the picture the decoder reads: the entry must lie
// inside the file, or the decoder reads a picture header from beyond its end.
bool IcoFits(const uint8_t* pHeader, size_t nLength, uint64_t nFileLength)
{
    if (nLength < 22 || ReadU16LE(pHeader) != 0)
        return false;
    const uint32_t nType = ReadU16LE(pHeader + 2);
    const uint64_t nCount = ReadU16LE(pHeader + 4);
    if ((nType != 1 && nType != 2) || nCount == 0 || 6 + 16 * nCount > nFileLength)
        return false;
    const uint64_t nSize = ReadU32LE(pHeader + 14);
    const uint64_t nOffset = ReadU32LE(pHeader + 18);
    return nSize >= 40 && nOffset >= 6 + 16 * nCount && nOffset + nSize <= nFileLength;
}

// The header of an icon's first picture (pPicture, nLength bytes of it) against the nSize bytes
// its entry gives it: an embedded PNG by deflate's bound, a bitmap by its rows (its height counts
// the colour rows and the mask's).
bool IcoPictureFits(const uint8_t* pPicture, size_t nLength, uint64_t nSize)
{
    if (nLength >= 8 && pPicture[0] == 0x89 && pPicture[1] == 'P' && pPicture[2] == 'N' && pPicture[3] == 'G')
        return PngFits(pPicture, nLength, nSize);
    if (nLength < 16)
        return false;
    const int64_t nWidth = int32_t(ReadU32LE(pPicture + 4));
    const int64_t nHeight = int32_t(ReadU32LE(pPicture + 8));
    const uint64_t nBits = ReadU16LE(pPicture + 14);
    if (nWidth <= 0 || nHeight == 0 || nBits == 0 || nBits > 32)
        return false;
    const uint64_t nRows = std::max<uint64_t>(uint64_t(nHeight < 0 ? -nHeight : nHeight) / 2, 1);
    const uint64_t nRowBytes = (uint64_t(nWidth) * nBits + 31) / 32 * 4;
    return Fits(nRows, nRowBytes, nSize);
}

FREE_IMAGE_FORMAT DetectFormat(const std::string& strPath)
{
#ifdef _WIN32
    const std::wstring strWide = QString::fromUtf8(strPath.c_str()).toStdWString();
    FREE_IMAGE_FORMAT eFormat = FreeImage_GetFileTypeU(strWide.c_str(), 0);
    if (eFormat == FIF_UNKNOWN)
        eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(strPath));
#else
    // Narrow file names are UTF-8 here, and FreeImage's wide-path functions exist only on Windows.
    FREE_IMAGE_FORMAT eFormat = FreeImage_GetFileType(strPath.c_str(), 0);
    if (eFormat == FIF_UNKNOWN)
        eFormat = FREE_IMAGE_FORMAT(ImageFormatFromFileName(strPath));
#endif
    return eFormat;
}

FIBITMAP* LoadWithFreeImage(FREE_IMAGE_FORMAT eFormat, const std::string& strPath, int nFlags)
{
#ifdef _WIN32
    const std::wstring strWide = QString::fromUtf8(strPath.c_str()).toStdWString();
    return FreeImage_LoadU(eFormat, strWide.c_str(), nFlags);
#else
    return FreeImage_Load(eFormat, strPath.c_str(), nFlags);
#endif
}

std::FILE* OpenImageFile(const std::string& strPath)
{
#ifdef _WIN32
    const std::wstring strWide = QString::fromUtf8(strPath.c_str()).toStdWString();
    return _wfopen(strWide.c_str(), L"rb");
#else
    return std::fopen(strPath.c_str(), "rb");
#endif
}

// The first bytes of the file and its length; false when it cannot be opened.
bool ReadFileStart(const std::string& strPath, uint8_t* pHeader, size_t& nHeaderLength, uint64_t& nFileLength)
{
    std::FILE* pFile = OpenImageFile(strPath);
    if (pFile == nullptr)
        return false;
    nHeaderLength = std::fread(pHeader, 1, kHeaderBytes, pFile);
    bool bOk = std::fseek(pFile, 0, SEEK_END) == 0;
#ifdef _WIN32
    const int64_t nEnd = bOk ? _ftelli64(pFile) : -1;
#else
    const int64_t nEnd = bOk ? int64_t(ftello(pFile)) : -1;
#endif
    std::fclose(pFile);
    if (nEnd < 0)
        return false;
    nFileLength = uint64_t(nEnd);
    return true;
}

// The header of an icon's first picture, read at the offset its directory entry gives (which
// IcoFits found inside the file).
bool IcoFirstPictureFits(const std::string& strPath, const uint8_t* pHeader)
{
    const uint64_t nSize = ReadU32LE(pHeader + 14);
    const uint64_t nOffset = ReadU32LE(pHeader + 18);
    std::FILE* pFile = OpenImageFile(strPath);
    if (pFile == nullptr)
        return false;
    uint8_t acPicture[40] = {};
    size_t nRead = 0;
#ifdef _WIN32
    if (_fseeki64(pFile, int64_t(nOffset), SEEK_SET) == 0)
#else
    if (fseeko(pFile, off_t(nOffset), SEEK_SET) == 0)
#endif
        nRead = std::fread(acPicture, 1, std::min<uint64_t>(sizeof(acPicture), nSize), pFile);
    std::fclose(pFile);
    return IcoPictureFits(acPicture, nRead, nSize);
}

// A run-length coded targa's packets, walked as its decoder walks them: they must cover the picture
// exactly. A packet that runs past the last pixel made the decoder write beyond the picture.
bool TgaPacketsFitPicture(const std::string& strPath, const uint8_t* pHeader)
{
    const uint32_t nType = pHeader[2];
    if (nType < 9 || nType > 11)
        return true;
    const uint64_t nPixelBytes = (uint64_t(pHeader[16]) + 7) / 8;
    const uint64_t nPixels = uint64_t(ReadU16LE(pHeader + 12)) * ReadU16LE(pHeader + 14);
    if (nPixelBytes == 0 || nPixels == 0)
        return true;
    const uint64_t nColorMapBytes = pHeader[1] != 0 ? ReadU16LE(pHeader + 5) * ((uint64_t(pHeader[7]) + 7) / 8) : 0;
    std::FILE* pFile = OpenImageFile(strPath);
    if (pFile == nullptr)
        return false;
    bool bFits = std::fseek(pFile, long(18 + pHeader[0] + nColorMapBytes), SEEK_SET) == 0;
    uint64_t nCovered = 0;
    while (bFits && nCovered < nPixels)
    {
        const int nPacket = std::fgetc(pFile);
        if (nPacket == EOF)
            break; // a picture cut short: the decoder stops at the end of its data
        const uint64_t nCount = uint64_t(nPacket & 0x7f) + 1;
        nCovered += nCount;
        bFits = nCovered <= nPixels &&
                std::fseek(pFile, long((nPacket & 0x80) != 0 ? nPixelBytes : nCount * nPixelBytes), SEEK_CUR) == 0;
    }
    std::fclose(pFile);
    return bFits;
}

// A version 2 targa's footer may point at an extension area, and that at a postage stamp whose rows
// the decoder copies whole from what it read of the file: the area and the stamp's rows must lie
// before the footer, or the decoder reads beyond its buffer.
bool TgaExtensionFits(const std::string& strPath, const uint8_t* pHeader, uint64_t nFileLength)
{
    constexpr uint64_t knFooterBytes = 26;
    constexpr uint64_t knExtensionBytes = 495;
    constexpr uint64_t knStampOffsetField = 486;
    static const char kacSignature[18] = "TRUEVISION-XFILE.";
    if (nFileLength < 18 + knFooterBytes)
        return true;
    std::FILE* pFile = OpenImageFile(strPath);
    if (pFile == nullptr)
        return false;
    const uint64_t nFooter = nFileLength - knFooterBytes;
    uint8_t acFooter[knFooterBytes] = {};
    const auto Read = [pFile](uint64_t nOffset, uint8_t* pBytes, size_t nCount) {
        return std::fseek(pFile, long(nOffset), SEEK_SET) == 0 && std::fread(pBytes, 1, nCount, pFile) == nCount;
    };
    bool bFits = Read(nFooter, acFooter, knFooterBytes);
    const uint64_t nExtension = ReadU32LE(acFooter);
    if (bFits && std::memcmp(acFooter + 8, kacSignature, sizeof(kacSignature)) == 0 && nExtension > 0)
    {
        uint8_t acStampOffset[4] = {};
        bFits = nExtension + knExtensionBytes <= nFooter && Read(nExtension + knStampOffsetField, acStampOffset, 4);
        const uint64_t nStamp = ReadU32LE(acStampOffset);
        if (bFits && nStamp > 0 && nStamp < nFooter)
        {
            uint8_t acStampSize[2] = {};
            bFits = nStamp + 2 <= nFooter && Read(nStamp, acStampSize, 2);
            const uint64_t nRowBytes = uint64_t(pHeader[16]) * acStampSize[0] / 8;
            bFits = bFits && uint64_t(acStampSize[1]) * nRowBytes <= nFooter - nStamp - 2;
        }
    }
    std::fclose(pFile);
    return bFits;
}

uint8_t ToByte(float fValue)
{
    // Written so that NaN becomes 0.
    const float fScaled = fValue * 255.0f;
    if (!(fScaled > 0.0f))
        return 0;
    if (fScaled >= 255.0f)
        return 255;
    return uint8_t(fScaled);
}

void StorePixel(uint8_t* pOut, uint8_t nRed, uint8_t nGreen, uint8_t nBlue, uint8_t nAlpha)
{
    pOut[0] = nBlue;
    pOut[1] = nGreen;
    pOut[2] = nRed;
    pOut[3] = nAlpha;
}

} // namespace

int ImageFormatFromFileName(const std::string& strPath)
{
    static std::mutex s_mutex;
    const std::lock_guard<std::mutex> lock(s_mutex);
#ifdef _WIN32
    return int(FreeImage_GetFIFFromFilenameU(QString::fromUtf8(strPath.c_str()).toStdWString().c_str()));
#else
    return int(FreeImage_GetFIFFromFilename(strPath.c_str()));
#endif
}

bool ImageHeaderFitsFile(int nFormat, const uint8_t* pHeader, size_t nHeaderLength, uint64_t nFileLength)
{
    switch (FREE_IMAGE_FORMAT(nFormat))
    {
    case FIF_BMP: return BmpFits(pHeader, nHeaderLength, nFileLength);
    case FIF_TARGA: return TgaFits(pHeader, nHeaderLength, nFileLength);
    case FIF_PNG: return PngFits(pHeader, nHeaderLength, nFileLength);
    case FIF_DDS: return DdsFits(pHeader, nHeaderLength, nFileLength);
    case FIF_ICO: return IcoFits(pHeader, nHeaderLength, nFileLength);
    default: return true;
    }
}

bool ReadPngDeclaredSize(const std::string& strPath, uint32_t& nWidth, uint32_t& nHeight)
{
    static constexpr uint8_t kacSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t acHeader[kHeaderBytes] = {};
    size_t nHeaderLength = 0;
    uint64_t nFileLength = 0;
    // The signature, then the first chunk, which must be the header: length, "IHDR", width, height.
    if (!ReadFileStart(strPath, acHeader, nHeaderLength, nFileLength) || nHeaderLength < 24
        || std::memcmp(acHeader, kacSignature, sizeof(kacSignature)) != 0 || std::memcmp(acHeader + 12, "IHDR", 4) != 0)
        return false;
    nWidth = ReadU32BE(acHeader + 16);
    nHeight = ReadU32BE(acHeader + 20);
    return true;
}

FIBITMAP* LoadImageBitmap(const std::string& strPath, bool* pbTransparent, bool bKeepOpaqueRgb)
{
    if (pbTransparent != nullptr)
        *pbTransparent = false;
    if (strPath.empty())
        return nullptr;

    const FREE_IMAGE_FORMAT eFormat = DetectFormat(strPath);
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(eFormat))
        return nullptr;

    uint8_t acHeader[kHeaderBytes] = {};
    size_t nHeaderLength = 0;
    uint64_t nFileLength = 0;
    if (!ReadFileStart(strPath, acHeader, nHeaderLength, nFileLength) ||
        !ImageHeaderFitsFile(int(eFormat), acHeader, nHeaderLength, nFileLength))
        return nullptr;

    if (eFormat == FIF_ICO && !IcoFirstPictureFits(strPath, acHeader))
        return nullptr;
    if (eFormat == FIF_TARGA &&
        (!TgaPacketsFitPicture(strPath, acHeader) || !TgaExtensionFits(strPath, acHeader, nFileLength)))
        return nullptr;

    int nFlags = 0;
    if (eFormat == FIF_ICO)
        nFlags = ICO_MAKEALPHA;
    else if (eFormat == FIF_JPEG)
        nFlags = JPEG_ACCURATE | JPEG_EXIFROTATE;
    FIBITMAP* pBitmap = LoadWithFreeImage(eFormat, strPath, nFlags);
    if (pBitmap == nullptr)
        return nullptr;
    if (FreeImage_GetWidth(pBitmap) == 0 || FreeImage_GetHeight(pBitmap) == 0 || !FreeImage_HasPixels(pBitmap))
    {
        FreeImage_Unload(pBitmap);
        return nullptr;
    }

    if (pbTransparent != nullptr)
        *pbTransparent = FreeImage_IsTransparent(pBitmap) != FALSE;
    const bool bKeep = bKeepOpaqueRgb && FreeImage_GetBPP(pBitmap) == 24 && !FreeImage_IsTransparent(pBitmap);
    if (FreeImage_GetImageType(pBitmap) == FIT_BITMAP && FreeImage_GetBPP(pBitmap) != 32 && !bKeep)
    {
        FIBITMAP* pConverted = FreeImage_ConvertTo32Bits(pBitmap);
        FreeImage_Unload(pBitmap);
        pBitmap = pConverted;
    }
    return pBitmap;
}

void ConvertBitmapRowToBGRA(FIBITMAP* pBitmap, int nRow, uint8_t* pRow)
{
    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    const BYTE* pLine = FreeImage_GetScanLine(pBitmap, nRow);
    switch (FreeImage_GetImageType(pBitmap))
    {
    case FIT_BITMAP:
        if (FreeImage_GetBPP(pBitmap) != 32)
            break;
        for (int x = 0; x < nWidth; ++x)
        {
            const BYTE* p = pLine + 4 * x;
            StorePixel(pRow + 4 * x, p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], p[FI_RGBA_ALPHA]);
        }
        return;
    case FIT_UINT16:
        // v / 65535 * 255 is exactly v / 257, taken in integers so whole values stay whole.
        for (int x = 0; x < nWidth; ++x)
        {
            const uint8_t n = uint8_t(reinterpret_cast<const uint16_t*>(pLine)[x] / 257);
            StorePixel(pRow + 4 * x, n, n, n, 255);
        }
        return;
    case FIT_INT16:
        for (int x = 0; x < nWidth; ++x)
        {
            const int32_t v = reinterpret_cast<const int16_t*>(pLine)[x];
            const uint8_t n = v <= 0 ? 0 : uint8_t(v * 255 / 32767);
            StorePixel(pRow + 4 * x, n, n, n, 255);
        }
        return;
    case FIT_UINT32:
        for (int x = 0; x < nWidth; ++x)
        {
            const uint64_t v = reinterpret_cast<const uint32_t*>(pLine)[x];
            const uint8_t n = uint8_t((v * 255) >> 32);
            StorePixel(pRow + 4 * x, n, n, n, 255);
        }
        return;
    case FIT_INT32:
        for (int x = 0; x < nWidth; ++x)
        {
            const int64_t v = reinterpret_cast<const int32_t*>(pLine)[x];
            const uint8_t n = v <= 0 ? 0 : uint8_t((v * 255) >> 31);
            StorePixel(pRow + 4 * x, n, n, n, 255);
        }
        return;
    case FIT_FLOAT:
        for (int x = 0; x < nWidth; ++x)
        {
            const uint8_t n = ToByte(reinterpret_cast<const float*>(pLine)[x]);
            StorePixel(pRow + 4 * x, n, n, n, 255);
        }
        return;
    case FIT_RGB16:
        for (int x = 0; x < nWidth; ++x)
        {
            const FIRGB16& p = reinterpret_cast<const FIRGB16*>(pLine)[x];
            StorePixel(pRow + 4 * x, uint8_t(p.red / 257), uint8_t(p.green / 257), uint8_t(p.blue / 257), 255);
        }
        return;
    case FIT_RGBA16:
        for (int x = 0; x < nWidth; ++x)
        {
            const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(pLine)[x];
            StorePixel(pRow + 4 * x, uint8_t(p.red / 257), uint8_t(p.green / 257), uint8_t(p.blue / 257),
                       uint8_t(p.alpha / 257));
        }
        return;
    case FIT_RGBF:
        for (int x = 0; x < nWidth; ++x)
        {
            const FIRGBF& p = reinterpret_cast<const FIRGBF*>(pLine)[x];
            StorePixel(pRow + 4 * x, ToByte(p.red), ToByte(p.green), ToByte(p.blue), 255);
        }
        return;
    case FIT_RGBAF:
        for (int x = 0; x < nWidth; ++x)
        {
            const FIRGBAF& p = reinterpret_cast<const FIRGBAF*>(pLine)[x];
            StorePixel(pRow + 4 * x, ToByte(p.red), ToByte(p.green), ToByte(p.blue), ToByte(p.alpha));
        }
        return;
    default:
        break;
    }
    for (int x = 0; x < nWidth; ++x)
        StorePixel(pRow + 4 * x, 0, 0, 0, 255);
}

bool SaveImageBitmapReplacing(FIBITMAP* pBitmap, int nFormat, const std::string& strPath, int nFlags)
{
    FIMEMORY* pMemory = FreeImage_OpenMemory();
    BYTE* pData = nullptr;
    DWORD uSize = 0;
    const bool bEncoded = pMemory != nullptr && pBitmap != nullptr &&
                          FreeImage_SaveToMemory(FREE_IMAGE_FORMAT(nFormat), pBitmap, pMemory, nFlags) &&
                          FreeImage_AcquireMemory(pMemory, &pData, &uSize);
    bool bWritten = false;
    if (bEncoded)
        bWritten = ZelWriteFileReplacing(strPath, std::string(reinterpret_cast<const char*>(pData), uSize));
    else
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: the image could not be encoded.\n",
                                strPath.c_str());
    if (pMemory != nullptr)
        FreeImage_CloseMemory(pMemory);
    return bWritten;
}
