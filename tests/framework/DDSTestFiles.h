#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Builds DDS files byte by byte for the loader's tests: the magic, a 124-byte header with the
// fields the loader reads, then the given level bytes.
struct SDDSTestFile
{
    uint32_t m_nWidth = 8;
    uint32_t m_nHeight = 8;
    uint32_t m_nMipmapCount = 0;
    uint32_t m_nPixelFlags = 0x4; // FourCC
    char m_acFourCC[4] = {'D', 'X', 'T', '1'};
    uint32_t m_nBitCount = 0;
    uint32_t m_nCaps2 = 0;

    static void PutU32(std::vector<uint8_t>& acBytes, size_t nOffset, uint32_t nValue)
    {
        for (int i = 0; i < 4; ++i)
            acBytes[nOffset + i] = uint8_t(nValue >> (8 * i));
    }

    std::vector<uint8_t> Build(const std::vector<uint8_t>& acData) const
    {
        std::vector<uint8_t> acBytes(128 + acData.size(), 0);
        std::memcpy(acBytes.data(), "DDS ", 4);
        PutU32(acBytes, 4, 124);
        PutU32(acBytes, 12, m_nHeight);
        PutU32(acBytes, 16, m_nWidth);
        PutU32(acBytes, 28, m_nMipmapCount);
        PutU32(acBytes, 76, 32);
        PutU32(acBytes, 80, m_nPixelFlags);
        std::memcpy(acBytes.data() + 84, m_acFourCC, 4);
        PutU32(acBytes, 88, m_nBitCount);
        if (m_nPixelFlags == 0x41 || m_nPixelFlags == 0x40)
        {
            // Masks of BGRA or BGR texels, as writers set them.
            PutU32(acBytes, 92, 0x00FF0000);
            PutU32(acBytes, 96, 0x0000FF00);
            PutU32(acBytes, 100, 0x000000FF);
            PutU32(acBytes, 104, m_nPixelFlags == 0x41 ? 0xFF000000 : 0);
        }
        PutU32(acBytes, 108, 0x1000);
        PutU32(acBytes, 112, m_nCaps2);
        for (size_t i = 0; i < acData.size(); ++i)
            acBytes[128 + i] = acData[i];
        return acBytes;
    }

    // A plain BGRA file (alpha flag only, as the loader reads it).
    static SDDSTestFile BGRA(uint32_t nWidth, uint32_t nHeight)
    {
        SDDSTestFile file;
        file.m_nWidth = nWidth;
        file.m_nHeight = nHeight;
        file.m_nPixelFlags = 0x41;
        std::memset(file.m_acFourCC, 0, 4);
        file.m_nBitCount = 32;
        return file;
    }

    static SDDSTestFile Compressed(const char* pFourCC, uint32_t nWidth, uint32_t nHeight)
    {
        SDDSTestFile file;
        file.m_nWidth = nWidth;
        file.m_nHeight = nHeight;
        std::memcpy(file.m_acFourCC, pFourCC, 4);
        return file;
    }
};

// Distinct bytes, so moved bytes are told apart.
inline std::vector<uint8_t> CountingBytes(size_t nCount, uint8_t nStart = 1)
{
    std::vector<uint8_t> acBytes(nCount);
    for (size_t i = 0; i < nCount; ++i)
        acBytes[i] = uint8_t(nStart + i);
    return acBytes;
}
