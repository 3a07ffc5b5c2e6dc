#pragma once

#include <cstdint>
#include <vector>

struct SFloatImage;

// One corner of a chart's triangles: where it lands in the current rectangle (0 to 1 on each
// axis) and where it reads the material's source maps.
struct SUnwrapBakeVertex
{
    float m_afPosition[2] = {0.0f, 0.0f};
    float m_afTexCoord[2] = {0.0f, 0.0f};
    // How much of a layer covers what was drawn before: a blend mesh's vertex opacity, else 1.
    float m_fOpacity = 1.0f;
    // A masked blend layer's mask coordinates (U, V) and which mask it reads: 1 the top one
    // (texture unit 10), 0 the bottom one (unit 9).
    float m_afMask[3] = {0.0f, 0.0f, 0.0f};
};

// Draws charts in texture space with the bake shader. The export geometry lays the charts out,
// prepares the source maps and judges and writes what comes back; an OpenGL layer draws.
class IUnwrapBakeRenderer
{
public:
    virtual ~IUnwrapBakeRenderer() = default;

    // Makes the drawing context current and a canvas of nWidth x nHeight; false when none can be had.
    virtual bool BeginUnwrapBake(int nWidth, int nHeight) = 0;
    // Keeps one material's six source pairs (Color+Opacity, Normal+Gloss, Specular+Metallic,
    // SubsurfaceColor+SubsurfaceAmount, Custom+AO, Custom2+Height) for the draws that name it.
    virtual bool SetBakeSources(int nMaterial, const std::vector<const SFloatImage*>& apPairs) = 0;
    // Clears the canvas rectangle at (0, 0) of nWidth x nHeight to the colour; later draws fill it.
    virtual void ClearBakeRect(int nWidth, int nHeight, const float afColor[4]) = 0;
    // Triangles reading pair nPair of the material: its colour part, or its alpha part on all three
    // components. A normal map's X and Y turn by fNormalAngle, as the chart's texture space turned.
    // Each corner covers what is below by its opacity.
    virtual bool DrawBakeTriangles(int nMaterial, int nPair, bool bAlphaPart, bool bNormal, float fNormalAngle,
                                   const std::vector<SUnwrapBakeVertex>& aCorners) = 0;
    // Whether the following draws are a masked blend layer: each corner's opacity is then scaled
    // by the mask it names, as bound on texture units 9 and 10 by the caller (the tree model's
    // built-in textures).
    virtual void SetBakeBlendMask(bool bMasked) = 0;
    // The rectangle at (0, 0): 4 bytes per pixel in blue, green, red, alpha order, bottom row first.
    virtual bool ReadBakeRect(int nWidth, int nHeight, std::vector<std::uint8_t>& aPixels) = 0;
    // Releases the canvas and every kept source.
    virtual void EndUnwrapBake() = 0;
};
