#pragma once

#include "framework/SVector3.h"

#include <array>
#include <cstdint>
#include <vector>

// Canvas to view pixels (y up): view = canvas * scale + offset, per axis.
struct SCutoutView
{
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;

    SVector3 ToView(float x, float y) const { return SVector3(x * m_fScaleX + m_fOffsetX, y * m_fScaleY + m_fOffsetY, 0.0f); }
    SVector3 ToCanvas(const SVector3& v) const
    {
        return SVector3((v.x - m_fOffsetX) / m_fScaleX, (v.y - m_fOffsetY) / m_fScaleY, 0.0f);
    }
};

// The cutout editor's paint layers over the unit square: the mask (removes regions from the
// mesh), the vertex colour layer and the section layers, with their brushes and fills. Colour and
// section strokes gather weights while the button is down and change the layer once at its end.
class CCutoutLayers
{
public:
    static constexpr int knSide = 256;

    CCutoutLayers();

    // Mask brush of radius fRadius view pixels from one view position to another.
    void PaintMaskStroke(const SVector3& from, const SVector3& to, bool bErase, float fRadius, const SCutoutView& view);
    // Colour or section brush: weights only, applied by EndStroke. fRadius from the brush size, in view pixels.
    void PaintStroke(const SVector3& from, const SVector3& to, float fRadius, float fFalloff, const SCutoutView& view);
    // bSections: into the current section layer (paint red is the target), else into the colour layer.
    void EndStroke(bool bSections);
    // 0 black, 1 white, 2 the paint colour.
    void FillLayer(int nKind, bool bColorTool);
    // Where colour and section painting may act: the opacity grid, widened by fMargin (< 0: everywhere).
    void UpdateMarginLayer(const std::vector<std::uint32_t>& auiGrid, int nWidth, int nHeight, float fMargin);
    void ResetMask();
    // The colour layer, or the current section (red, with green and blue at half), with any stroke
    // in progress blended in as its end would: one 0xAARRGGBB per texel, row 0 at v = 0.
    void OverlayPixels(bool bSectionTool, std::vector<std::uint32_t>& auiOut) const;
    // Removes the current section when it exists; later ones move down.
    bool DeleteSection();

    std::vector<std::uint32_t>& GetMask() { return m_auiMask; }
    std::size_t GetMaskBits() const { return m_nMaskBits; }
    void SetMask(const std::vector<std::uint32_t>& auiMask, std::size_t nBits);
    std::vector<std::uint32_t>& GetColorLayer() { return m_auiColor; }
    std::vector<std::vector<std::uint8_t>>& GetSectionLayers() { return m_aSections; }
    const std::vector<float>& GetStrokeWeights() const { return m_afStroke; }
    const std::vector<float>& GetMarginLayer() const { return m_afMargin; }
    void SetSectionIndex(int nIndex) { m_nSection = nIndex; }
    int GetSectionIndex() const { return m_nSection; }
    // R, G, B, A.
    void SetPaintColor(const std::array<std::uint8_t, 4>& auColor) { m_auPaint = auColor; }
    const std::array<std::uint8_t, 4>& GetPaintColor() const { return m_auPaint; }
    bool MaskBit(int nColumn, int nRow) const;

private:
    int ColorSide() const;

    std::vector<std::uint32_t> m_auiMask;
    std::size_t m_nMaskBits = 0;
    std::vector<std::uint32_t> m_auiColor;
    std::vector<std::vector<std::uint8_t>> m_aSections;
    std::vector<float> m_afStroke;
    std::vector<float> m_afMargin;
    std::array<std::uint8_t, 4> m_auPaint = {255, 255, 255, 255};
    int m_nSection = 0;
};

// Separable Gaussian blur of a width x height grid in place, sigma = fMargin / 2.
void GaussianBlurGrid(float fMargin, std::vector<float>& afGrid, int nWidth, int nHeight, bool bWrapRows,
                      bool bWrapColumns);
