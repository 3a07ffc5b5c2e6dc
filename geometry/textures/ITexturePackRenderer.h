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

    // Compiles the packing function and uploads the six input pairs (Color+Opacity, Normal+Gloss,
    // Specular+Metallic, SubsurfaceColor+SubsurfaceAmount, Custom+AO, Custom2+Height) for a canvas
    // of nWidth x nHeight. False when the function cannot be used; the renderer reports why. Each
    // input's pixels are let go once the renderer holds its copy: the graphics card's copies and
    // the host's of all six at once would be the export's peak.
    virtual bool BeginPacking(const std::string& strShader, const std::vector<SFloatImage*>& apInputs, int nWidth,
                              int nHeight) = 0;
    // One output drawn over the whole canvas: 4 bytes per pixel in blue, green, red, alpha order,
    // bottom row first.
    virtual bool RenderPackedOutput(const STexturePackPassValues& values, std::vector<std::uint8_t>& aPixels) = 0;
    // Releases the inputs and the canvas; the per-pass values return to their defaults.
    virtual void EndPacking() = 0;
};
