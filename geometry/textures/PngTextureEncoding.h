#pragma once

#include <string>

struct FIBITMAP;

// Encodes a 24- or 32-bit colour bitmap as the image library's PNG writer does at its fastest
// level, byte for byte, with the rows filtered side by side: only the compression runs in order.
// False, with strBytes untouched, for a bitmap whose file that writer shapes in ways not
// repeated here (grey or palette images, one row or column, profiles, metadata, no resolution);
// the caller then saves it through the library.
bool EncodePngTexture(FIBITMAP* pBitmap, std::string& strBytes);
