#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SBillboardView;

// One channel pass of the billboard atlas.
struct SBillboardPass
{
    // The render-mode file the tree is drawn with.
    std::string m_strRenderMode;
    float m_afClearColor[3] = {0.0f, 0.0f, 0.0f};
    bool m_bOpacityPass = false;
    float m_fTopDownHeight = 0.5f;
};

// Draws the tree into the billboard atlas, one orthographic camera per card. The export geometry
// lays out the cards and post-processes and writes what comes back; an OpenGL layer draws.
class IBillboardRenderer
{
public:
    virtual ~IBillboardRenderer() = default;

    // Makes the drawing context current and an nResolution square canvas; false when none can be had.
    virtual bool BeginBillboards(int nResolution) = 0;
    // Clears a canvas per pass and draws every view into its cell, the first passes of aPasses at
    // once, as many as the renderer can draw together (they share the first pass's top-down
    // height). Answers how many it drew, 0 when it could draw none; aaPixels holds one picture per
    // pass drawn: 4 bytes per pixel in blue, green, red, alpha order, bottom row first.
    virtual std::size_t RenderBillboardChannels(const std::vector<SBillboardPass>& aPasses,
                                                const std::vector<SBillboardView>& aViews,
                                                std::vector<std::vector<std::uint8_t>>& aaPixels) = 0;
    // Puts the model's render mode and drawing state back.
    virtual void EndBillboards() = 0;
};
