#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Loads a DDS file into a new OpenGL texture: DXT1, DXT3 and DXT5 go to the card still compressed,
// luminance, luminance-alpha, BGRA and BGR texels as they are. Filters are OpenGL enumerants; the
// header's size comes back in nWidth and nHeight. With bFlip every level is turned upside down
// first. The texture name, left bound, or 0 (sizes 0) when the file cannot be read, the layout is
// refused (see SDDSLayout::Parse), texture compression is missing, OpenGL may not be used now, or
// OpenGL rejects a level.
uint32_t LoadDDSTexture(const std::string& strPath, int nMinFilter, int nMagFilter, int& nWidth, int& nHeight,
                        bool bFlip);
// The same over the bytes of a whole file, which a flip changes in place.
uint32_t UploadDDS(uint8_t* pBytes, size_t nSize, int nMinFilter, int nMagFilter, int& nWidth, int& nHeight,
                   bool bFlip);

// Turn nCount consecutive blocks of one block row upside down: texel row r of each block takes
// the old row 3 - r.
void FlipDXT1Blocks(uint8_t* pBlocks, int nCount);
void FlipDXT3Blocks(uint8_t* pBlocks, int nCount);
void FlipDXT5Blocks(uint8_t* pBlocks, int nCount);
