/*
 * Creates an OpenGL texture from a decoded image and fills its mipmap chain with levels averaged
 * on the CPU. The size and alpha flag go into the texture definition, then the loop uploads a
 * level, halves it and carries on with the result. At the end the new name is noted as written and
 * unbound. An OpenGL context must be current.
 */
#include "framework/ZelTextureDef.h"

#include "framework/ZelImage.h"

#include "framework/ZelPixelStoreScope.h"
#include "framework/ZelTextureWrites.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

// Rows are tightly packed in source and target. An odd last column or row is dropped, so 5x3
// becomes 2x1; pTarget needs room for the halved size times nChannels.
void BuildHalfSizeLevel(const uint8_t* pSource, int nWidth, int nHeight, int nChannels, uint8_t* pTarget)
{
    const int nHalfWidth = nWidth / 2;
    const int nHalfHeight = nHeight / 2;
    const size_t nSourceRow = size_t(nWidth) * nChannels;
    for (int y = 0; y < nHalfHeight; ++y)
    {
        const uint8_t* pRow0 = pSource + size_t(2 * y) * nSourceRow;
        const uint8_t* pRow1 = pRow0 + nSourceRow;
        uint8_t* pOut = pTarget + size_t(y) * nHalfWidth * nChannels;
        for (int x = 0; x < nHalfWidth; ++x)
        {
            for (int c = 0; c < nChannels; ++c)
            {
                const size_t nLeft = size_t(2 * x) * nChannels + c;
                const size_t nRight = nLeft + nChannels;
                // The four bytes / 255, summed and times 63.75, is the sum over 4 (taken exactly).
                pOut[size_t(x) * nChannels + c] =
                    uint8_t((unsigned(pRow0[nLeft]) + pRow0[nRight] + pRow1[nLeft] + pRow1[nRight]) / 4);
            }
        }
    }
}

void UploadTextureWithMipmaps(ZelTextureDef& texture, const ZelImage& image)
{
    const int nChannels = image.GetChannels();
    // Other texel sizes would make OpenGL read past the block or mis-step its rows.
    if (image.GetPixels() == nullptr || (nChannels != 3 && nChannels != 4))
        return;

    int nWidth = image.GetWidth();
    int nHeight = image.GetHeight();
    texture.m_nWidth = uint16_t(nWidth);
    texture.m_nHeight = uint16_t(nHeight);
    texture.m_nFlags &= uint8_t(~ZelTextureDef::kFromDDS);
    if (nChannels == 4)
        texture.m_nFlags |= ZelTextureDef::kHasAlpha;

    const ZelPixelStoreScope pixelStore;
    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, nWidth);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows carry no padding: a 3-channel row 5 texels wide is 15 bytes, and OpenGL's default
    // alignment of 4 would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    GLuint nName = 0;
    glGenTextures(1, &nName);
    texture.m_nName = nName;
    glBindTexture(GL_TEXTURE_2D, nName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    const GLint nInternalFormat = nChannels == 4 ? GL_RGBA8 : GL_RGB8;
    const GLenum eFormat = nChannels == 4 ? GL_BGRA : GL_BGR;
    const uint8_t* pLevel = image.GetPixels();
    std::vector<uint8_t> acCurrent;
    std::vector<uint8_t> acNext;
    int nLevels = 0;
    // The chain ends before a side of 1 is uploaded: 8x4 gives the levels 8x4 and 4x2, and the 2x1
    // built after them ends the loop.
    while (nWidth >= 2 && nHeight > 1)
    {
        glTexImage2D(GL_TEXTURE_2D, nLevels, nInternalFormat, nWidth, nHeight, 0, eFormat, GL_UNSIGNED_BYTE, pLevel);
        ++nLevels;
        const int nNextWidth = nWidth / 2;
        const int nNextHeight = nHeight / 2;
        if (nNextWidth < 2)
            break;
        acNext.resize(size_t(nNextWidth) * size_t(nNextHeight) * size_t(nChannels));
        BuildHalfSizeLevel(pLevel, nWidth, nHeight, nChannels, acNext.data());
        // The next level is built in the other buffer because pLevel may point into acCurrent;
        // swapping then keeps both allocations for reuse.
        acCurrent.swap(acNext);
        pLevel = acCurrent.data();
        nWidth = nNextWidth;
        nHeight = nNextHeight;
    }

    // The chain does not reach 1x1, so without this limit the mipmap filter would find the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(nLevels - 1, 0));
    ZelNoteTextureWrite(nName);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
