#pragma once

#include <cstdint>

class ZelImage;

// The record of one texture: what a handle holds and what the texture cache keeps per path.
class ZelTextureDef
{
public:
    static constexpr uint8_t kKeepAliveMask = 0x1F;
    static constexpr uint8_t kHasAlpha = 0x20;
    static constexpr uint8_t kFromDDS = 0x40;
    static constexpr uint8_t kCubeMap = 0x80;

    virtual ~ZelTextureDef() = default;

    uint32_t m_nName = 0;     // OpenGL texture name, 0 when nothing is loaded
    int32_t m_nReferences = 0; // meaningful in the cache's copy
    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    uint8_t m_nFlags = 0;     // keep-alive count in bits 0-4, then the flags above
};

// Uploads the image as a new GL_TEXTURE_2D with a mipmap chain built on the processor, and fills
// the record's name, size and alpha flag. Needs a current context. Images of other than 3 or 4
// bytes per texel, or without pixels, give no name. Images narrower than 2 texels or only one
// texel high upload no level.
void UploadTextureWithMipmaps(ZelTextureDef& texture, const ZelImage& image);

// The next mipmap level of a level of nWidth x nHeight texels of nChannels bytes: half the width
// and half the height (integer halves), each byte the mean of the 2 x 2 bytes below it, rounded
// down. pTarget holds (nWidth / 2) * (nHeight / 2) * nChannels bytes.
void BuildHalfSizeLevel(const uint8_t* pSource, int nWidth, int nHeight, int nChannels, uint8_t* pTarget);
