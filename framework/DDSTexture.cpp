/*
 * Steps through consecutive compressed blocks, 8 bytes apart for DXT1 and 16 for DXT3 and DXT5,
 * and has SDDSLayout flip each in place; a count of zero does nothing.
 */
#include "framework/DDSTexture.h"

#include "framework/SDDSLayout.h"

void FlipDXT1Blocks(uint8_t* pBlocks, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        SDDSLayout::FlipBlockRows(SDDSLayout::eDXT1, pBlocks + 8 * i, 4);
}

void FlipDXT3Blocks(uint8_t* pBlocks, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        SDDSLayout::FlipBlockRows(SDDSLayout::eDXT3, pBlocks + 16 * i, 4);
}

void FlipDXT5Blocks(uint8_t* pBlocks, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        SDDSLayout::FlipBlockRows(SDDSLayout::eDXT5, pBlocks + 16 * i, 4);
}
