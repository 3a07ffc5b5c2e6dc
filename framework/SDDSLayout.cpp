#include "framework/SDDSLayout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

constexpr size_t kHeaderEnd = 128;
constexpr uint32_t kLargestSide = 1u << 30;

// Header fields, as offsets from the start of the file.
constexpr size_t kHeightOffset = 12;
constexpr size_t kWidthOffset = 16;
constexpr size_t kMipmapCountOffset = 28;
constexpr size_t kPixelFlagsOffset = 80;
constexpr size_t kFourCCOffset = 84;
constexpr size_t kBitCountOffset = 88;
constexpr size_t kCaps2Offset = 112;

constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagLuminance = 0x20000;
constexpr uint32_t kCaps2CubeMap = 0x200;

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The 16 three-bit alpha indices of a DXT5 block, row by row, 12 bits per row.
uint64_t ReadAlphaIndices(const uint8_t* pBlock)
{
    uint64_t nBits = 0;
    for (int i = 0; i < 6; ++i)
        nBits |= uint64_t(pBlock[2 + i]) << (8 * i);
    return nBits;
}

void WriteAlphaIndices(uint8_t* pBlock, uint64_t nBits)
{
    for (int i = 0; i < 6; ++i)
        pBlock[2 + i] = uint8_t(nBits >> (8 * i));
}

} // namespace

bool SDDSLayout::IsCompressed() const
{
    return m_eFormat == eDXT1 || m_eFormat == eDXT3 || m_eFormat == eDXT5;
}

bool SDDSLayout::Parse(const uint8_t* pBytes, size_t nSize)
{
    m_aLevels.clear();
    if (pBytes == nullptr || nSize < kHeaderEnd || std::memcmp(pBytes, "DDS ", 4) != 0)
        return false;
    if ((ReadU32(pBytes + kCaps2Offset) & kCaps2CubeMap) != 0)
        return false;

    m_nHeight = ReadU32(pBytes + kHeightOffset);
    m_nWidth = ReadU32(pBytes + kWidthOffset);
    m_nMipmapCount = ReadU32(pBytes + kMipmapCountOffset);
    if (m_nWidth == 0 || m_nHeight == 0 || m_nWidth > kLargestSide || m_nHeight > kLargestSide)
        return false;

    const uint32_t nFlags = ReadU32(pBytes + kPixelFlagsOffset);
    if ((nFlags & kFlagFourCC) != 0)
    {
        const uint8_t* pFourCC = pBytes + kFourCCOffset;
        if (std::memcmp(pFourCC, "DXT1", 4) == 0)
        {
            m_eFormat = eDXT1;
            m_nUnitBytes = 8;
        }
        else if (std::memcmp(pFourCC, "DXT3", 4) == 0)
        {
            m_eFormat = eDXT3;
            m_nUnitBytes = 16;
        }
        else if (std::memcmp(pFourCC, "DXT5", 4) == 0)
        {
            m_eFormat = eDXT5;
            m_nUnitBytes = 16;
        }
        else
        {
            return false;
        }
    }
    else
    {
        if ((nFlags & kFlagLuminance) != 0)
        {
            const bool bAlpha = (nFlags & kFlagAlphaPixels) != 0;
            m_eFormat = bAlpha ? eLuminanceAlpha : eLuminance;
            m_nUnitBytes = bAlpha ? 2 : 1;
        }
        else if ((nFlags & kFlagAlphaPixels) != 0)
        {
            m_eFormat = eBGRA;
            m_nUnitBytes = 4;
        }
        else
        {
            m_eFormat = eBGR;
            m_nUnitBytes = 3;
        }
        // Other texel sizes (16-bit colours, 32-bit colours without alpha) would be read with the
        // wrong stride; FreeImage reads those.
        if (ReadU32(pBytes + kBitCountOffset) != 8 * m_nUnitBytes)
            return false;
    }

    // Every level must lie inside the file before anything is uploaded or flipped; each level
    // takes at least one byte, so a lying level count runs out of file quickly.
    const uint32_t nLevels = std::max<uint32_t>(m_nMipmapCount, 1);
    uint64_t nOffset = kHeaderEnd;
    uint32_t nWidth = m_nWidth;
    uint32_t nHeight = m_nHeight;
    for (uint32_t i = 0; i < nLevels; ++i)
    {
        const uint64_t nAvailable = uint64_t(nSize) - nOffset;
        uint64_t nRowBytes = 0;
        uint64_t nRows = 0;
        if (IsCompressed())
        {
            nRowBytes = (uint64_t(nWidth) + 3) / 4 * m_nUnitBytes;
            nRows = (uint64_t(nHeight) + 3) / 4;
        }
        else
        {
            nRowBytes = uint64_t(nWidth) * m_nUnitBytes;
            nRows = nHeight;
        }
        // Both factors stay below 2^35, so the product cannot overflow.
        const uint64_t nLevelSize = nRowBytes * nRows;
        if (nLevelSize > nAvailable)
        {
            m_aLevels.clear();
            return false;
        }
        SLevel level;
        level.m_nOffset = nOffset;
        level.m_nSize = nLevelSize;
        level.m_nWidth = nWidth;
        level.m_nHeight = nHeight;
        m_aLevels.push_back(level);
        nOffset += nLevelSize;
        nWidth = std::max<uint32_t>(nWidth / 2, 1);
        nHeight = std::max<uint32_t>(nHeight / 2, 1);
    }
    return true;
}

void SDDSLayout::FlipBlockRows(EFormat eFormat, uint8_t* pBlock, int nRows)
{
    nRows = std::clamp(nRows, 0, 4);
    // The colour part (the whole DXT1 block, the second half of the others) has one index byte
    // per row in its last four bytes.
    uint8_t* pColorIndices = pBlock + (eFormat == eDXT1 ? 4 : 12);
    std::reverse(pColorIndices, pColorIndices + nRows);
    if (eFormat == eDXT3)
    {
        // Explicit alpha: 16 bits per row.
        for (int i = 0; i < nRows / 2; ++i)
        {
            std::swap(pBlock[2 * i], pBlock[2 * (nRows - 1 - i)]);
            std::swap(pBlock[2 * i + 1], pBlock[2 * (nRows - 1 - i) + 1]);
        }
    }
    else if (eFormat == eDXT5)
    {
        const uint64_t nOld = ReadAlphaIndices(pBlock);
        uint64_t nNew = nOld;
        for (int r = 0; r < nRows; ++r)
        {
            const uint64_t nRowBits = (nOld >> (12 * (nRows - 1 - r))) & 0xFFF;
            nNew = (nNew & ~(uint64_t(0xFFF) << (12 * r))) | (nRowBits << (12 * r));
        }
        WriteAlphaIndices(pBlock, nNew);
    }
}

void SDDSLayout::FlipLevel(uint8_t* pFile, size_t nLevel) const
{
    if (pFile == nullptr || nLevel >= m_aLevels.size())
        return;
    const SLevel& level = m_aLevels[nLevel];
    uint8_t* pLevel = pFile + level.m_nOffset;

    uint64_t nRowBytes = 0;
    uint64_t nRows = 0;
    if (IsCompressed())
    {
        nRowBytes = (uint64_t(level.m_nWidth) + 3) / 4 * m_nUnitBytes;
        nRows = (uint64_t(level.m_nHeight) + 3) / 4;
        const int nTexelRows = level.m_nHeight < 4 ? int(level.m_nHeight) : 4;
        const uint64_t nBlocks = nRowBytes / m_nUnitBytes * nRows;
        for (uint64_t i = 0; i < nBlocks; ++i)
            FlipBlockRows(m_eFormat, pLevel + i * m_nUnitBytes, nTexelRows);
    }
    else
    {
        nRowBytes = uint64_t(level.m_nWidth) * m_nUnitBytes;
        nRows = level.m_nHeight;
    }
    for (uint64_t i = 0; i < nRows / 2; ++i)
        std::swap_ranges(pLevel + i * nRowBytes, pLevel + (i + 1) * nRowBytes, pLevel + (nRows - 1 - i) * nRowBytes);
}
