#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the levels of a DDS file lie and how their texels are stored, read from the file's header
// and checked against the file's length before any level is touched. The file is the 4 bytes
// "DDS ", a 124-byte header and the levels from offset 128, largest first.
struct SDDSLayout
{
    enum EFormat
    {
        eDXT1,
        eDXT3,
        eDXT5,
        eLuminance,
        eLuminanceAlpha,
        eBGRA,
        eBGR
    };

    struct SLevel
    {
        uint64_t m_nOffset = 0; // from the start of the file
        uint64_t m_nSize = 0;   // bytes
        uint32_t m_nWidth = 0;
        uint32_t m_nHeight = 0;
    };

    EFormat m_eFormat = eBGR;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    uint32_t m_nMipmapCount = 0; // as the header gives it; 0 means one level
    // Bytes per 4 x 4 block for the DXT formats, bytes per texel for the others.
    uint32_t m_nUnitBytes = 0;
    std::vector<SLevel> m_aLevels;

    // False, layout unspecified, for a file shorter than its header, without the magic, a cube
    // map, another FourCC, a width or height of 0 or above 2^30, plain texels whose bit count
    // does not match their format, or levels that run past the end of the file.
    bool Parse(const uint8_t* pBytes, size_t nSize);

    bool IsCompressed() const;

    // Turns level nLevel upside down in place; pFile is the whole file the layout was parsed
    // from. Plain levels swap rows. Compressed levels reverse the order of their block rows and
    // the texel rows inside each block; a level less than 4 texels high reverses its rows inside
    // its one block row. Blocks cannot share rows, so a taller level whose height is not a multiple
    // of 4 comes out moved by the rows its last block row leaves unused.
    void FlipLevel(uint8_t* pFile, size_t nLevel) const;

    // Reverses texel rows 0 to nRows - 1 (at most 4) of one block of a DXT format.
    static void FlipBlockRows(EFormat eFormat, uint8_t* pBlock, int nRows);
};
