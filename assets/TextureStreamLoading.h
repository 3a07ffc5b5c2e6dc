#pragma once

#include <cstdint>

struct FIBITMAP;
struct STextureChannelSettings;
struct STextureStreamRequest;

// Builds the pixels of a combined-texture request on the calling thread: each channel from its
// procedural fill (1024 x 1024; a height fill of the normal map becomes a normal map) or from its
// image file (optionally recoloured), both scaled to one power-of-two size under the request's
// limit (at least 16), packed into 4 bytes per pixel, the alpha measured, and the whole mip chain
// appended. Fills the request's sizes, failure flags, alpha statistics, output size and Pixels,
// and sets Loaded. The buffer the request held is not released: it belongs to whoever put it
// there. Touches nothing but the request and the image library, so the streaming thread may run
// it; it uses OpenMP loops inside.
void LoadTextureRequest(STextureStreamRequest& request);

// Appends the mip levels behind level 0 (nWidth x nHeight, 4 bytes per pixel) while both halves
// of the last level exceed 8. Normal maps average their colour as a unit vector, other textures in
// a gamma-2 space; alpha is a plain mean; values round to the nearest byte. The block must hold
// 4 * floor(4 * nWidth * nHeight / 3) bytes.
void BuildStreamedMipLevels(std::uint8_t* pPixels, int nWidth, int nHeight, bool bNormalMap);

// The 1024 x 1024 32-bit picture of a slot's procedural fill; the fill of a normal map is read as
// heights and turned into normals. Null when out of memory; the caller frees it with FreeImage_Unload.
FIBITMAP* GenerateTextureChannelBitmap(const STextureChannelSettings& settings, bool bNormalMap);
