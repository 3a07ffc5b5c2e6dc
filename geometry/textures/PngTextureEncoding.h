#pragma once

#include <string>

struct FIBITMAP;

// Encodes a grey, 24- or 32-bit bitmap as a PNG of the pixels the image library's writer would
// store at its fastest level, its filters chosen row by row as that writer chooses them, with runs
// of rows filtered and compressed side by side into one stream.
// False, with strBytes untouched, for a bitmap whose file that writer shapes in ways not repeated
// here (palette or transparent-key images, profiles, metadata); the caller then saves it through
// the library.
bool EncodePngTexture(FIBITMAP* pBitmap, std::string& strBytes);
