#include "geometry/textures/PngTextureEncoding.h"

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <vector>

namespace
{
// The filters the library's writer tries on every row.
constexpr int c_nFilterNone = 0;
constexpr int c_nFilterSub = 1;
constexpr int c_nFilterPaeth = 4;
// Its deflate output goes out in chunks of its buffer size.
constexpr std::size_t c_uIdatChunk = 8192;
// Filtering costs about a third of compressing: two helpers keep well ahead of it.
constexpr int c_nBandRows = 32;
constexpr int c_nFilterHelpers = 2;
constexpr int c_nRingBands = 16;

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
inline unsigned FilterCost(std::uint8_t v)
{
    return v < 128 ? v : 256u - v;
}

// One row in file order (top first) as R, G, B[, A] bytes.
void ReadFileRow(FIBITMAP* pBitmap, int nHeight, int nFileRow, int nWidth, int nSourceBytes, int nPixelBytes,
                 std::uint8_t* pOut)
{
    const BYTE* pIn = FreeImage_GetScanLine(pBitmap, nHeight - 1 - nFileRow);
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
// none, sub and Paeth, the first of them on a tie.
void FilterRow(const std::uint8_t* pRow, const std::uint8_t* pAbove, std::size_t uRowBytes, std::size_t uBpp,
               std::uint8_t* pOut, std::uint8_t* pTry)
{
    unsigned uNone = 0;
    for (std::size_t i = 0; i < uRowBytes; ++i)
        uNone += FilterCost(pRow[i]);
    unsigned uBest = uNone;
    int nFilter = c_nFilterNone;
    unsigned uSub = 0;
    for (std::size_t i = 0; i < uRowBytes; ++i)
    {
        const std::uint8_t v = std::uint8_t(pRow[i] - (i >= uBpp ? pRow[i - uBpp] : 0));
        pTry[i] = v;
        uSub += FilterCost(v);
    }
    if (uSub < uBest)
    {
        uBest = uSub;
        nFilter = c_nFilterSub;
        std::memcpy(pOut + 1, pTry, uRowBytes);
    }
    unsigned uPaeth = 0;
    for (std::size_t i = 0; i < uRowBytes; ++i)
    {
        const int a = i >= uBpp ? pRow[i - uBpp] : 0;
        const int b = pAbove[i];
        const int c = i >= uBpp ? pAbove[i - uBpp] : 0;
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
    // What else the writer would add or change is left to it.
    if ((uBitsPerPixel != 24 && uBitsPerPixel != 32) || nWidth <= 1 || nHeight <= 1 || nWidth >= 32768 ||
        nHeight >= 32768 || uResX == 0 || uResY == 0 || (pProfile != nullptr && pProfile->size != 0) ||
        FreeImage_HasBackgroundColor(pBitmap) || (uBitsPerPixel == 24 && FreeImage_IsTransparent(pBitmap)))
        return false;
    for (FREE_IMAGE_MDMODEL eModel : {FIMD_COMMENTS, FIMD_EXIF_MAIN, FIMD_XMP, FIMD_IPTC, FIMD_CUSTOM})
        if (FreeImage_GetMetadataCount(eModel, pBitmap) != 0)
            return false;
    // A 32-bit image whose alpha is all opaque is written without it.
    const int nSourceBytes = int(uBitsPerPixel / 8);
    const int nPixelBytes = uBitsPerPixel == 32 && FreeImage_IsTransparent(pBitmap) ? 4 : 3;
    const std::size_t uRowBytes = std::size_t(nWidth) * std::size_t(nPixelBytes);
    const std::size_t uStride = uRowBytes + 1;
    const std::size_t uImageSize = uStride * std::size_t(nHeight);
    // A row's filter reads only that row and the one above: bands of rows are filtered on helper
    // threads while this one compresses the bands before them, in order. The bands pass through a
    // ring of a few, so an encode holds little more than its file.
    const int nBands = (nHeight + c_nBandRows - 1) / c_nBandRows;
    const int nHelpers = std::int64_t(nWidth) * nHeight >= 65536 ? c_nFilterHelpers : 0;
    const int nSlots = nHelpers > 0 ? std::min(nBands, c_nRingBands) : 1;
    const std::size_t uBandBytes = std::size_t(c_nBandRows) * uStride;
    std::vector<std::uint8_t> aRing(uBandBytes * std::size_t(nSlots));
    struct SRowScratch
    {
        std::vector<std::uint8_t> m_aRow;
        std::vector<std::uint8_t> m_aAbove;
        std::vector<std::uint8_t> m_aTry;
    };
    std::vector<SRowScratch> aScratch(std::size_t(std::max(nHelpers, 1)));
    for (SRowScratch& scratch : aScratch)
    {
        scratch.m_aRow.resize(uRowBytes);
        scratch.m_aAbove.resize(uRowBytes);
        scratch.m_aTry.resize(uRowBytes);
    }
    const auto filterBand = [&](int nBand, SRowScratch& scratch) {
        std::uint8_t* pSlot = aRing.data() + std::size_t(nBand % nSlots) * uBandBytes;
        const int nFirst = nBand * c_nBandRows;
        const int nEnd = std::min(nHeight, nFirst + c_nBandRows);
        for (int y = nFirst; y < nEnd; ++y)
        {
            if (y == nFirst && y > 0)
                ReadFileRow(pBitmap, nHeight, y - 1, nWidth, nSourceBytes, nPixelBytes, scratch.m_aAbove.data());
            else if (y == 0)
                std::fill(scratch.m_aAbove.begin(), scratch.m_aAbove.end(), std::uint8_t(0));
            else
                scratch.m_aAbove.swap(scratch.m_aRow);
            ReadFileRow(pBitmap, nHeight, y, nWidth, nSourceBytes, nPixelBytes, scratch.m_aRow.data());
            FilterRow(scratch.m_aRow.data(), scratch.m_aAbove.data(), uRowBytes, std::size_t(nPixelBytes),
                      pSlot + std::size_t(y - nFirst) * uStride, scratch.m_aTry.data());
        }
    };
    // A helper fills a slot once the band before it there is compressed; compression takes each
    // band once it is filtered.
    std::mutex ringMutex;
    std::condition_variable ringChanged;
    int nCompressedBands = 0;
    std::vector<char> abFiltered(std::size_t(nBands), 0);
    std::vector<std::future<void>> aHelpers;
    for (int k = 0; k < nHelpers; ++k)
        aHelpers.push_back(std::async(std::launch::async, [&, k] {
            for (int nBand = k; nBand < nBands; nBand += nHelpers)
            {
                {
                    std::unique_lock lock(ringMutex);
                    ringChanged.wait(lock, [&] { return nBand < nCompressedBands + nSlots; });
                }
                filterBand(nBand, aScratch[std::size_t(k)]);
                {
                    const std::lock_guard lock(ringMutex);
                    abFiltered[std::size_t(nBand)] = 1;
                }
                ringChanged.notify_all();
            }
        }));

    // The library's stream: its fastest level, its default window and memory, filtered data.
    z_stream stream = {};
    const bool bStarted = deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK;
    std::vector<std::uint8_t> aCompressed(bStarted ? std::size_t(deflateBound(&stream, uLong(uImageSize))) : 0);
    stream.next_out = aCompressed.data();
    stream.avail_out = uInt(aCompressed.size());
    int nResult = bStarted ? Z_OK : Z_STREAM_ERROR;
    for (int nBand = 0; nBand < nBands; ++nBand)
    {
        if (nHelpers > 0)
        {
            std::unique_lock lock(ringMutex);
            ringChanged.wait(lock, [&] { return abFiltered[std::size_t(nBand)] != 0; });
        }
        else
        {
            filterBand(nBand, aScratch.front());
        }
        if (nResult == Z_OK)
        {
            // The stream copies what it takes: the slot is free once the call returns.
            const std::size_t uRows = std::size_t(std::min(c_nBandRows, nHeight - nBand * c_nBandRows));
            stream.next_in = aRing.data() + std::size_t(nBand % nSlots) * uBandBytes;
            stream.avail_in = uInt(uRows * uStride);
            nResult = deflate(&stream, nBand + 1 == nBands ? Z_FINISH : Z_NO_FLUSH);
            if (nResult == Z_OK && stream.avail_in != 0)
                nResult = Z_BUF_ERROR;
        }
        {
            const std::lock_guard lock(ringMutex);
            nCompressedBands = nBand + 1;
        }
        ringChanged.notify_all();
    }
    for (std::future<void>& helper : aHelpers)
        helper.wait();
    const std::size_t uCompressed = std::size_t(stream.total_out);
    if (bStarted)
        deflateEnd(&stream);
    if (nResult != Z_STREAM_END || uCompressed < 2)
        return false;
    NarrowWindowInHeader(aCompressed.data(), uImageSize);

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
    aHeader[9] = nPixelBytes == 4 ? 6 : 2;
    AppendChunk(strOut, "IHDR", aHeader, sizeof(aHeader));
    std::uint8_t aPhys[9] = {};
    for (int k = 0; k < 4; ++k)
    {
        aPhys[k] = std::uint8_t(uResX >> (24 - 8 * k));
        aPhys[4 + k] = std::uint8_t(uResY >> (24 - 8 * k));
    }
    aPhys[8] = 1;
    AppendChunk(strOut, "pHYs", aPhys, sizeof(aPhys));
    for (std::size_t uOffset = 0; uOffset < uCompressed; uOffset += c_uIdatChunk)
        AppendChunk(strOut, "IDAT", aCompressed.data() + uOffset, std::min(c_uIdatChunk, uCompressed - uOffset));
    AppendChunk(strOut, "IEND", nullptr, 0);
    strBytes = std::move(strOut);
    return true;
}
