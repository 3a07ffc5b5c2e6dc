#pragma once

// One rectangle placed by the square atlas packer.
struct SAtlasRect
{
    // Any unit shared by all rectangles of one packing.
    float m_vSize[2] = {1.0f, 1.0f};
    // The caller's copy of the size; the packer does not read it.
    float m_vBaseSize[2] = {0.0f, 0.0f};
    // Size exponent while the packer's size base is positive.
    float m_fPower = 1.0f;
    // Takes the full height of the cell it lands in.
    bool m_bWrapV = false;
    // Results, as fractions of the canvas: lower-left corner and size.
    float m_vAtlasOffset[2] = {0.0f, 0.0f};
    float m_vAtlasExtent[2] = {0.0f, 0.0f};
};
