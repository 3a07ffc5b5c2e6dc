#pragma once

#include "geometry/textures/ITexturePackRenderer.h"
#include "render/SCachedShader.h"

#include <array>
#include <cstdint>

// Draws texture packer outputs with the packer's GLSL function: the six input pairs as textures
// on units 0 to 5, one quad over a framebuffer of the canvas size per output, read back as bytes.
// Needs an OpenGL context current from BeginPacking to EndPacking.
class CTexturePackRenderer : public ITexturePackRenderer
{
public:
    ~CTexturePackRenderer() override;

    bool BeginPacking(const std::string& strShader) override;
    bool SetPackingInput(int nInput, SFloatImage& input) override;
    void ReservePackingInput(int nInput, int nWidth, int nHeight) override;
    bool RenderPackedOutput(const STexturePackPassValues& values, int nWidth, int nHeight,
                            std::uint8_t* pPixels) override;
    void EndPacking() override;

private:
    bool MakeCanvas(int nWidth, int nHeight);
    void ReleaseCanvas();

    SCachedShader m_program;
    std::array<std::uint32_t, 6> m_auiTextures = {};
    // The size each input's storage was made at ahead of its pixels; 0 x 0 when none was.
    std::array<std::array<int, 2>, 6> m_aanReserved = {};
    std::uint32_t m_uiFramebuffer = 0;
    std::uint32_t m_uiColorBuffer = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
