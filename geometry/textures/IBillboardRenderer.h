#pragma once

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
    // Clears the canvas and draws every view into its cell: 4 bytes per pixel in blue, green, red,
    // alpha order, bottom row first.
    virtual bool RenderBillboardChannel(const SBillboardPass& pass, const std::vector<SBillboardView>& aViews,
                                        std::vector<std::uint8_t>& aPixels) = 0;
    // Puts the model's render mode and drawing state back.
    virtual void EndBillboards() = 0;
};
