#pragma once

#include <array>
#include <string>

// One output of a texture packer definition for one material.
struct SPackedTexture
{
    // A texture was produced, or a constant colour that is not black.
    bool m_bUsed = false;
    // File name without folder; empty for a constant colour.
    std::string m_strFile;
    // The constant colour, or (1, 1, 1, 1) when a texture was produced.
    std::array<float, 4> m_afColor = {0.0f, 0.0f, 0.0f, 0.0f};
};
