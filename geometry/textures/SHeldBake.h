#pragma once

#include <memory>

struct FIBITMAP;

// A baked channel held in memory for the texture packing, as its file would load (32 bits,
// opaque). A canvas of one colour keeps a single pixel of it and the size it stands for.
struct SHeldBake
{
    std::shared_ptr<FIBITMAP> m_pBitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
