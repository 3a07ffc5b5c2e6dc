#include "geometry/textures/PngTextureEncoding.h"

#include "framework/SUninitialisedAllocator.h"
#include "geometry/RunEachAtOnce.h"

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The filters the library's writer tries on every row.
constexpr int c_nFilterNone = 0;
constexpr int c_nFilterSub = 1;
constexpr int c_nFilterPaeth = 4;
// Its deflate output goes out in chunks of its buffer size.
constexpr std::size_t c_uIdatChunk = 8192;
// A part is worth a thread from about this much filtered data; a few parts keep most of the speed
// and lose little of the compression to their borders.
constexpr std::size_t c_uPartBytes = 64 * 1024;
constexpr std::size_t c_nMaxParts = 6;
// Rows are filtered a band at a time between calls into the stream.
constexpr int c_nBandRows = 32;
// Deflate's window: a part starts from the filtered rows just before it as its dictionary.
constexpr std::size_t c_uWindowBytes = 32768;

void PutBigEndian(std::string& strBytes, std::uint32_t u)
{
    const char ac[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    strBytes.append(ac, 4);
}

void AppendChunk(std::string& strBytes, const char* pType, const std::uint8_t* pData, std::size_t uLength)
{
    PutBigEndian(strBytes, std::uint32_t(uLength));
    const std::size_t uStart = strBytes.size();
    strBytes.append(pType, 4);
    if (uLength > 0)
        strBytes.append(reinterpret_cast<const char*>(pData), uLength);
    const uLong uCrc = crc32(0L, reinterpret_cast<const Bytef*>(strBytes.data() + uStart), uInt(uLength + 4));
    PutBigEndian(strBytes, std::uint32_t(uCrc));
}

// A residual's cost as the writer sums it: its distance from zero, bytes of 128 and up negative.
// The smaller of v and -v is that distance, without a branch.
inline unsigned FilterCost(std::uint8_t v)
{
    return std::min(v, std::uint8_t(0u - v));
}

// One row in file order (top first) as R, G, B[, A] bytes.
void ReadFileRow(FIBITMAP* pBitmap, int nHeight, int nFileRow, int nWidth, int nSourceBytes, int nPixelBytes,
                 std::uint8_t* pOut)
{
    const BYTE* pIn = FreeImage_GetScanLine(pBitmap, nHeight - 1 - nFileRow);
    if (nPixelBytes == 1)
    {
        std::memcpy(pOut, pIn, std::size_t(nWidth));
        return;
    }
    for (int x = 0; x < nWidth; ++x)
    {
        const BYTE* p = pIn + std::size_t(x) * std::size_t(nSourceBytes);
        std::uint8_t* q = pOut + std::size_t(x) * std::size_t(nPixelBytes);
        q[0] = p[FI_RGBA_RED];
        q[1] = p[FI_RGBA_GREEN];
        q[2] = p[FI_RGBA_BLUE];
        if (nPixelBytes == 4)
            q[3] = p[FI_RGBA_ALPHA];
    }
}

// Filters one row as the writer would: a filter byte, then the residuals of the cheapest of
// none, sub and Paeth, the first of them on a tie. Past the first pixel no loop branches, so each
// runs in vector lanes.
void FilterRow(const std::uint8_t* pRow, const std::uint8_t* pAbove, std::size_t uRowBytes, std::size_t uBpp,
               std::uint8_t* pOut, std::uint8_t* pTry)
{
    const std::size_t uFirst = std::min(uBpp, uRowBytes);
    unsigned uNone = 0;
    for (std::size_t i = 0; i < uRowBytes; ++i)
        uNone += FilterCost(pRow[i]);
    unsigned uBest = uNone;
    int nFilter = c_nFilterNone;
    unsigned uSub = 0;
    for (std::size_t i = 0; i < uFirst; ++i)
    {
        pTry[i] = pRow[i];
        uSub += FilterCost(pRow[i]);
    }
    for (std::size_t i = uFirst; i < uRowBytes; ++i)
    {
        const std::uint8_t v = std::uint8_t(pRow[i] - pRow[i - uBpp]);
        pTry[i] = v;
        uSub += FilterCost(v);
    }
    if (uSub < uBest)
    {
        uBest = uSub;
        nFilter = c_nFilterSub;
        std::memcpy(pOut + 1, pTry, uRowBytes);
    }
    // Without a left neighbour Paeth predicts the byte above.
    unsigned uPaeth = 0;
    for (std::size_t i = 0; i < uFirst; ++i)
    {
        const std::uint8_t v = std::uint8_t(pRow[i] - pAbove[i]);
        pTry[i] = v;
        uPaeth += FilterCost(v);
    }
    for (std::size_t i = uFirst; i < uRowBytes; ++i)
    {
        const int a = pRow[i - uBpp];
        const int b = pAbove[i];
        const int c = pAbove[i - uBpp];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int nPredicted = (pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c;
        const std::uint8_t v = std::uint8_t(pRow[i] - nPredicted);
        pTry[i] = v;
        uPaeth += FilterCost(v);
    }
    if (uPaeth < uBest)
    {
        nFilter = c_nFilterPaeth;
        std::memcpy(pOut + 1, pTry, uRowBytes);
    }
    else if (nFilter == c_nFilterNone)
    {
        std::memcpy(pOut + 1, pRow, uRowBytes);
    }
    pOut[0] = std::uint8_t(nFilter);
}

// The writer names the smallest window that covers a small image in the stream's header.
void NarrowWindowInHeader(std::uint8_t* pHeader, std::size_t uImageSize)
{
    if (uImageSize > 16384)
        return;
    unsigned uCmf = pHeader[0];
    if ((uCmf & 0x0f) != 8 || (uCmf & 0xf0) > 0x70)
        return;
    unsigned uInfo = uCmf >> 4;
    unsigned uHalfWindow = 1u << (uInfo + 7);
    if (uImageSize > uHalfWindow)
        return;
    do
    {
        uHalfWindow >>= 1;
        --uInfo;
    } while (uInfo > 0 && uImageSize <= uHalfWindow);
    uCmf = (uCmf & 0x0f) | (uInfo << 4);
    pHeader[0] = std::uint8_t(uCmf);
    unsigned uFlags = pHeader[1] & 0xe0;
    uFlags += 0x1f - ((uCmf << 8) + uFlags) % 0x1f;
    pHeader[1] = std::uint8_t(uFlags);
}
// One run of rows as raw deflate: ended by a sync flush, so the next part's blocks start on a
// byte, or finished when it is the last; with the checksum of its filtered bytes.
// Deflate writes every byte of its output before it is read: none is zeroed first.
using CPngBytes = std::vector<std::uint8_t, SUninitialisedAllocator<std::uint8_t>>;

struct SPngPart
{
    CPngBytes m_aBytes;
    uLong m_uAdler = 0;
    std::size_t m_uRawBytes = 0;
    bool m_bDone = false;
};

// Filters rows [nFirst, nFirst + n) of file order (row y reads row y - 1 too) into pOut.
void FilterFileRows(FIBITMAP* pBitmap, int nHeight, int nWidth, int nSourceBytes, int nPixelBytes, int nFirst,
                    int nEnd, std::vector<std::uint8_t>& aRow, std::vector<std::uint8_t>& aAbove,
                    std::vector<std::uint8_t>& aTry, std::uint8_t* pOut)
{
    const std::size_t uRowBytes = aRow.size();
    for (int y = nFirst; y < nEnd; ++y)
    {
        if (y == nFirst && y > 0)
            ReadFileRow(pBitmap, nHeight, y - 1, nWidth, nSourceBytes, nPixelBytes, aAbove.data());
        else if (y == 0)
            std::fill(aAbove.begin(), aAbove.end(), std::uint8_t(0));
        else
            aAbove.swap(aRow);
        ReadFileRow(pBitmap, nHeight, y, nWidth, nSourceBytes, nPixelBytes, aRow.data());
        FilterRow(aRow.data(), aAbove.data(), uRowBytes, std::size_t(nPixelBytes),
                  pOut + std::size_t(y - nFirst) * (uRowBytes + 1), aTry.data());
    }
}

// Feeds the input to the stream, growing the output as it fills, until the flush is complete.
int DeflateInto(z_stream& stream, CPngBytes& aOut, int nFlush)
{
    for (;;)
    {
        if (stream.avail_out == 0)
        {
            const std::size_t uUsed = aOut.size();
            aOut.resize(uUsed + std::max<std::size_t>(uUsed / 2, 4096));
            stream.next_out = aOut.data() + uUsed;
            stream.avail_out = uInt(aOut.size() - uUsed);
        }
        const int nResult = deflate(&stream, nFlush);
        if (nResult == Z_STREAM_END)
            return nResult;
        if (nResult != Z_OK && nResult != Z_BUF_ERROR)
            return nResult;
        // Done once all input is taken and, for a flush, the output did not fill up.
        if (stream.avail_in == 0 && stream.avail_out != 0 && nFlush != Z_FINISH)
            return Z_OK;
        if (nResult == Z_BUF_ERROR && stream.avail_out != 0)
            return nResult;
    }
}

void EncodePngPart(FIBITMAP* pBitmap, int nHeight, int nWidth, int nSourceBytes, int nPixelBytes, int nFirst,
                   int nEnd, bool bLast, SPngPart& part)
{
    const std::size_t uRowBytes = std::size_t(nWidth) * std::size_t(nPixelBytes);
    const std::size_t uStride = uRowBytes + 1;
    std::vector<std::uint8_t> aRow(uRowBytes), aAbove(uRowBytes), aTry(uRowBytes);
    // The library's stream settings: its fastest level, its default memory, filtered data.
    z_stream stream = {};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return;
    const int nBandRows = std::max(c_nBandRows, int(c_uWindowBytes / uStride) + 1);
    CPngBytes aBand(std::size_t(nBandRows) * uStride);
    int nResult = Z_OK;
    if (nFirst > 0)
    {
        // The rows just before this part, as a single stream would still see them.
        const int nDictionaryFirst = std::max(0, nFirst - int((c_uWindowBytes + uStride - 1) / uStride));
        FilterFileRows(pBitmap, nHeight, nWidth, nSourceBytes, nPixelBytes, nDictionaryFirst, nFirst, aRow, aAbove, aTry,
                       aBand.data());
        const std::size_t uDictionary = std::size_t(nFirst - nDictionaryFirst) * uStride;
        const std::size_t uUsed = std::min(uDictionary, c_uWindowBytes);
        nResult = deflateSetDictionary(&stream, aBand.data() + (uDictionary - uUsed), uInt(uUsed));
    }
    part.m_aBytes.resize(std::size_t(deflateBound(&stream, uLong(std::size_t(nEnd - nFirst) * uStride))) + 64);
    stream.next_out = part.m_aBytes.data();
    stream.avail_out = uInt(part.m_aBytes.size());
    uLong uAdler = adler32(0L, Z_NULL, 0);
    for (int y = nFirst; y < nEnd && nResult == Z_OK; y += nBandRows)
    {
        const int nBandEnd = std::min(nEnd, y + nBandRows);
        FilterFileRows(pBitmap, nHeight, nWidth, nSourceBytes, nPixelBytes, y, nBandEnd, aRow, aAbove, aTry,
                       aBand.data());
        const std::size_t uBytes = std::size_t(nBandEnd - y) * uStride;
        uAdler = adler32(uAdler, aBand.data(), uInt(uBytes));
        // The stream copies what it takes: the band is free once the call returns.
        stream.next_in = aBand.data();
        stream.avail_in = uInt(uBytes);
        const bool bEnd = nBandEnd == nEnd;
        nResult = DeflateInto(stream, part.m_aBytes, !bEnd ? Z_NO_FLUSH : bLast ? Z_FINISH : Z_SYNC_FLUSH);
    }
    const std::size_t uOut = part.m_aBytes.size() - stream.avail_out;
    deflateEnd(&stream);
    if (nResult != (bLast ? Z_STREAM_END : Z_OK))
        return;
    part.m_aBytes.resize(uOut);
    part.m_uAdler = uAdler;
    part.m_uRawBytes = std::size_t(nEnd - nFirst) * uStride;
    part.m_bDone = true;
}
} // namespace

bool EncodePngTexture(FIBITMAP* pBitmap, std::string& strBytes)
{
    if (pBitmap == nullptr || FreeImage_GetImageType(pBitmap) != FIT_BITMAP || !FreeImage_HasPixels(pBitmap))
        return false;
    const unsigned uBitsPerPixel = FreeImage_GetBPP(pBitmap);
    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    const int nHeight = int(FreeImage_GetHeight(pBitmap));
    const unsigned uResX = FreeImage_GetDotsPerMeterX(pBitmap);
    const unsigned uResY = FreeImage_GetDotsPerMeterY(pBitmap);
    const FIICCPROFILE* pProfile = FreeImage_GetICCProfile(pBitmap);
    // Grey only as a plain ramp; what else the library would add or change is left to it.
    const bool bGrey = uBitsPerPixel == 8;
    if ((uBitsPerPixel != 24 && uBitsPerPixel != 32 && !bGrey) || nWidth < 1 || nHeight < 1 || nWidth >= 32768 ||
        nHeight >= 32768 || (pProfile != nullptr && pProfile->size != 0) || FreeImage_HasBackgroundColor(pBitmap) ||
        (uBitsPerPixel != 32 && FreeImage_IsTransparent(pBitmap)) ||
        (bGrey && FreeImage_GetColorType(pBitmap) != FIC_MINISBLACK))
        return false;
    for (FREE_IMAGE_MDMODEL eModel : {FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_XMP, FIMD_IPTC, FIMD_CUSTOM})
        if (FreeImage_GetMetadataCount(eModel, pBitmap) != 0)
            return false;
    // A 32-bit image whose alpha is all opaque is written without it, as the library does.
    const int nSourceBytes = int(uBitsPerPixel / 8);
    const int nPixelBytes = bGrey ? 1 : uBitsPerPixel == 32 && FreeImage_IsTransparent(pBitmap) ? 4 : 3;
    const std::size_t uRowBytes = std::size_t(nWidth) * std::size_t(nPixelBytes);
    const std::size_t uStride = uRowBytes + 1;
    const std::size_t uImageSize = uStride * std::size_t(nHeight);
    // A row's filter reads only that row and the one above, so runs of rows are filtered and
    // compressed side by side, each run as its own part of one stream.
    const int nMaxParts = int(std::clamp<std::size_t>(uImageSize / c_uPartBytes, 1, c_nMaxParts));
    const int nPartRows = (nHeight + nMaxParts - 1) / nMaxParts;
    const int nParts = (nHeight + nPartRows - 1) / nPartRows;
    std::vector<SPngPart> aParts(static_cast<std::size_t>(nParts));
    const auto encodePart = [&](int nPart) {
        const int nFirst = nPart * nPartRows;
        EncodePngPart(pBitmap, nHeight, nWidth, nSourceBytes, nPixelBytes, nFirst, std::min(nHeight, nFirst + nPartRows),
                      nPart + 1 == nParts, aParts[std::size_t(nPart)]);
    };
    // Threads of their own: a map is often encoded inside another map's team, where OpenMP would run it alone.
    RunEachAtOnce(nParts, encodePart);
    std::size_t uCompressed = 6;
    uLong uAdler = adler32(0L, Z_NULL, 0);
    for (const SPngPart& part : aParts)
    {
        if (!part.m_bDone)
            return false;
        uCompressed += part.m_aBytes.size();
        uAdler = adler32_combine(uAdler, part.m_uAdler, z_off_t(part.m_uRawBytes));
    }
    // The stream's header as the library's fastest level writes it, its window narrowed as it narrows it.
    CPngBytes aCompressed;
    aCompressed.reserve(uCompressed);
    aCompressed.push_back(0x78);
    aCompressed.push_back(0x01);
    NarrowWindowInHeader(aCompressed.data(), uImageSize);
    for (SPngPart& part : aParts)
    {
        aCompressed.insert(aCompressed.end(), part.m_aBytes.begin(), part.m_aBytes.end());
        CPngBytes().swap(part.m_aBytes);
    }
    for (int k = 0; k < 4; ++k)
        aCompressed.push_back(std::uint8_t(std::uint32_t(uAdler) >> (24 - 8 * k)));

    std::string strOut;
    strOut.reserve(uCompressed + uCompressed / c_uIdatChunk * 12 + 128);
    static const char s_acSignature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', char(0x1a), '\n'};
    strOut.append(s_acSignature, 8);
    std::uint8_t aHeader[13] = {};
    for (int k = 0; k < 4; ++k)
    {
        aHeader[k] = std::uint8_t(std::uint32_t(nWidth) >> (24 - 8 * k));
        aHeader[4 + k] = std::uint8_t(std::uint32_t(nHeight) >> (24 - 8 * k));
    }
    aHeader[8] = 8;
    aHeader[9] = bGrey ? 0 : nPixelBytes == 4 ? 6 : 2;
    AppendChunk(strOut, "IHDR", aHeader, sizeof(aHeader));
    if (uResX != 0 && uResY != 0)
    {
        std::uint8_t aPhys[9] = {};
        for (int k = 0; k < 4; ++k)
        {
            aPhys[k] = std::uint8_t(uResX >> (24 - 8 * k));
            aPhys[4 + k] = std::uint8_t(uResY >> (24 - 8 * k));
        }
        aPhys[8] = 1;
        AppendChunk(strOut, "pHYs", aPhys, sizeof(aPhys));
    }
    for (std::size_t uOffset = 0; uOffset < aCompressed.size(); uOffset += c_uIdatChunk)
        AppendChunk(strOut, "IDAT", aCompressed.data() + uOffset, std::min(c_uIdatChunk, aCompressed.size() - uOffset));
    AppendChunk(strOut, "IEND", nullptr, 0);
    strBytes = std::move(strOut);
    return true;
}
