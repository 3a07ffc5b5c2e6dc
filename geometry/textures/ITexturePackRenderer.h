#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SFloatImage;

// The values a packing function reads besides its six inputs, in the order they are set.
struct STexturePackPassValues
{
    float m_fOutputIndex = 0.0f;
    float m_fTwoSided = 0.0f;
    float m_fAtlas = 0.0f;
    float m_fBillboard = 0.0f;
};

// Draws texture packer outputs on the graphics card. The export geometry prepares the inputs and
// judges and writes what comes back; an OpenGL layer implements the drawing.
class ITexturePackRenderer
{
public:
    virtual ~ITexturePackRenderer() = default;

    // Compiles the packing function; every input reads as opaque white until it is set. False when
    // the function cannot be used; the renderer reports why.
    virtual bool BeginPacking(const std::string& strShader) = 0;
    // Uploads input nInput of the six pairs (Color+Opacity, Normal+Gloss, Specular+Metallic,
    // SubsurfaceColor+SubsurfaceAmount, Custom+AO, Custom2+Height) and lets its pixels go, so that
    // the host holds no input the card already has.
    virtual bool SetPackingInput(int nInput, SFloatImage& input) = 0;
    // Makes the card's storage for input nInput at nWidth x nHeight ahead of SetPackingInput, while
    // the input is still being read; an input of another size is taken in as it comes.
    virtual void ReservePackingInput(int nInput, int nWidth, int nHeight) = 0;
    // One output drawn over a canvas of nWidth x nHeight: 4 bytes per pixel in blue, green, red,
    // alpha order, bottom row first, written to pPixels.
    virtual bool RenderPackedOutput(const STexturePackPassValues& values, int nWidth, int nHeight,
                                    std::uint8_t* pPixels) = 0;
    // Releases the inputs and the canvas; the per-pass values return to their defaults.
    virtual void EndPacking() = 0;
};
