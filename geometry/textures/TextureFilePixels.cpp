/*
 * Prepares the pixels of a map file: one function allocates the bitmap at 8, 24 or 32 bits, the
 * other turns one float pixel into its bytes. The caller's nStride has to match the depth
 * allocated, since it alone decides whether an alpha byte is written.
 */
#include "geometry/textures/TextureFilePixels.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>

namespace
{
float EncodeTextureFileSrgb(float x)
{
    // In single precision the curve ends just below 1, which would truncate white to 254.
    if (x >= 1.0f)
        return 1.0f;
    // For example 0.5 encodes to about 0.735, which becomes byte 187.
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

std::uint8_t TextureFileByte(float v)
{
    // Truncates rather than rounds: 0.5 gives 127, and only 1 and above reach 255. The clamp holds
    // slightly out-of-range input to a byte.
    return std::uint8_t(std::clamp(int(std::trunc(255.0f * v)), 0, 255));
}
} // namespace

FIBITMAP* AllocateTextureFileBitmap(int nWidth, int nHeight, bool bSingleChannel, int nChannels, bool bDds)
{
    const int nBpp = bSingleChannel ? 8 : (nChannels == 4 || bDds) ? 32 : 24;
    FIBITMAP* pBitmap = FreeImage_Allocate(nWidth, nHeight, nBpp);
    // 8-bit bitmaps need a grey ramp to count as grey images.
    RGBQUAD* pPalette = pBitmap != nullptr && nBpp == 8 ? FreeImage_GetPalette(pBitmap) : nullptr;
    if (pPalette != nullptr)
        for (int i = 0; i < 256; ++i)
            pPalette[i].rgbRed = pPalette[i].rgbGreen = pPalette[i].rgbBlue = BYTE(i);
    return pBitmap;
}

void TextureFilePixelBytes(const float afPixel[4], int nChannels, bool bSrgb, bool bSingleChannel, int nStride,
                           std::uint8_t abOut[4])
{
    float r = afPixel[0], g = afPixel[1], b = afPixel[2];
    const float a = nChannels == 4 ? afPixel[3] : 0.0f;
    if (bSrgb)
    {
        r = EncodeTextureFileSrgb(r);
        g = EncodeTextureFileSrgb(g);
        b = EncodeTextureFileSrgb(b);
    }
    std::fill(abOut, abOut + 4, std::uint8_t(0));
    // With bSrgb set, the luminance is weighed from the already encoded values, not the linear
    // ones.
    if (bSingleChannel)
        abOut[0] = TextureFileByte(0.2126f * r + 0.7152f * g + 0.0722f * b);
    else
    {
        abOut[FI_RGBA_BLUE] = TextureFileByte(b);
        abOut[FI_RGBA_GREEN] = TextureFileByte(g);
        abOut[FI_RGBA_RED] = TextureFileByte(r);
        if (nStride == 4)
            abOut[FI_RGBA_ALPHA] = nChannels == 4 ? TextureFileByte(a) : 255;
    }
}
