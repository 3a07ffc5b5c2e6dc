#pragma once

#include "framework/ZelTextureText.h"
#include "render/SOverlayLabel.h"

#include <array>
#include <vector>

class ZelTexture;

// Draws the flat layer a tree window lays over its views: label panels, the hover hint, the safe
// frame, the message banner and slider handles, in window pixels from the bottom-left corner. The
// window decides what is shown; this only draws.
class COverlayPainter
{
public:
    // Left, bottom, right, top; left above right is empty.
    using SRect = std::array<float, 4>;
    static constexpr SRect kEmptyRect{1.0f, 1.0f, -1.0f, -1.0f};

    // Orthographic window pixels, depth, lighting and alpha test off, blending on; matrices and
    // attributes are pushed until End.
    void Begin(int nWidth, int nHeight);
    void End();
    ZelTextureText& GetText() { return m_text; }

    // The overlay labels on one rounded panel and each scene label on its own box; the scene labels
    // are consumed. The panel's top, 0 when both lists are empty; its outline goes to pPanel.
    float DrawLabels(const std::vector<SOverlayLabel>& aOverlay, std::vector<SOverlayLabel>& aScene,
                     const float afPanel[4], float fRadius, SRect* pPanel);
    // A dark tag with the text, its top-left corner at the point.
    void DrawHint(float fX, float fY, float fSize, const QString& strText);
    void DrawSafeFrame(const SRect& rect);
    // Right-aligned at the window's edge with its baseline at fY; the box it covers.
    SRect DrawBanner(int nWidth, float fY, float fPixelRatio, const QString& strText, bool bHovered);
    // One text at the anchor in the current size; bUpwards turns it to run bottom to top.
    void DrawText(float fX, float fY, int nStyle, const float afColor[4], const char* pText, bool bUpwards);
    // Line segments, four floats (x0, y0, x1, y1) each.
    static void DrawLines(const std::vector<float>& afSegments, const float afColor[4]);
    // A connected line through x, y pairs.
    static void DrawLineStrip(const std::vector<float>& afPoints, const float afColor[4], float fWidth);
    // Outlined triangles, six floats each: white, cyan where the flag is set.
    static void DrawTriangleOutlines(const std::vector<float>& afPoints, const std::vector<bool>& abMarked);
    // A filled circle.
    static void FillDisc(float fX, float fY, float fRadius, const float afColor[4]);
    // A plain rectangle in a colour.
    static void FillRect(const SRect& rect, const float afColor[4]);
    // A square handle drawn with the fill and then the outline image.
    static void DrawHandle(const SRect& rect, ZelTexture* pFill, ZelTexture* pOutline, const float afFill[4],
                           const float afOutline[4]);

private:
    ZelTextureText m_text;
};
