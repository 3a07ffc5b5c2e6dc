#pragma once

struct FIBITMAP;

// Where one adjusted slot may go straight to the 8-bit pixels of its file instead of floats.
struct SChannelFileBytes
{
    bool m_bSingleChannel = false;
    bool m_bSrgb = false;
    // Set, with the float image left empty, when the slot went this way; the caller frees it.
    FIBITMAP* m_pBitmap = nullptr;
};
