/*
 * Checks that drawing a cutout's opacity with OpenGL gives nearly the same grid as working it out
 * on the processor. One made-up opacity map goes through RenderCutoutOpacityGrid and
 * MakeCutoutOpacityGrid with the same slot, strip and mask, and the two grids are compared cell by
 * cell within a tolerance set for each case. The opaque counts of the drawn grids are then
 * compared between cases, so brightening or a mask that both paths ignored would fail too.
 */
#include "render/CutoutOpacityRendering.h"

#include "assets/cutout/CCutoutLayers.h"
#include "assets/cutout/CCutoutStrip.h"
#include "assets/cutout/CutoutSlots.h"
#include "render/COffscreenGLContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/GLTestApplication.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace
{
// A 64 x 48 opacity map: an opaque ellipse, half-opaque rings round it, transparent corners.
std::vector<float> LeafSamples()
{
    std::vector<float> afSamples(64 * 48, 0.0f);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = (float(x) + 0.5f - 30.0f) / 24.0f;
            const float dy = (float(y) + 0.5f - 26.0f) / 20.0f;
            const float r = dx * dx + dy * dy;
            // On the row y = 26, x = 30 gives r near 0.001 and the value 1, x = 54 gives about
            // 1.04 and the faint 0.03, and x = 57 gives about 1.31 and 0.
            afSamples[std::size_t(y * 64 + x)] = r < 1.0f ? 1.0f : (r < 1.3f ? 0.03f : 0.0f);
        }
    return afSamples;
}

int CountOpaque(const SCutoutGrid& grid)
{
    int n = 0;
    for (int y = 0; y < grid.m_nHeight; ++y)
        for (int x = 0; x < grid.m_nWidth; ++x)
            n += grid.Opaque(x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST(CutoutOpacityRendering, TheDrawnGridMatchesTheProcessorsOnStraightAndBentStrips)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    CCaptureConsoleApp app;
    const std::vector<float> afSamples = LeafSamples();
    struct SCase
    {
        const char* m_szName;
        std::array<float, 10> m_afStrip;
        std::function<void(CAssets::STextureSlot&)> m_fnAdjust;
        bool m_bMask;
        // Cells in 1000 that may differ: on a sample's edge either way, and on a bent strip where
        // the drawn triangles and the processor's mapping part a little.
        int m_nDifferPerMille;
    } aCases[] = {
        {"straight", {0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f}, [](CAssets::STextureSlot&) {},
         false, 5},
        // The faint ring counts once brightened.
        {"brightened", {0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f},
         [](CAssets::STextureSlot& s) { s.TexBrightness = 0.05f; }, false, 5},
        {"inverted and bent", {0.5f, 0.0f, 0.65f, 0.3f, 0.4f, 0.7f, 0.5f, 1.0f, 0.9f, 0.0f},
         [](CAssets::STextureSlot& s) { s.TexInvert = true; }, false, 20},
        {"masked", {0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f}, [](CAssets::STextureSlot&) {},
         true, 5},
    };
    // Filled in the order of aCases, which the comparisons after the loop rely on: 0 is straight,
    // 1 brightened, 3 masked. Adding or moving a case means changing this size and those indices.
    int anOpaque[4] = {};
    int nCase = 0;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCutoutStrip strip;
        strip.SetMaterialAspect(64.0f / 48.0f);
        strip.SetHandles(c.m_afStrip);
        strip.UpdateStraighten();
        CAssets::STextureSlot slot;
        slot.TexFilename = "opacity.png";
        c.m_fnAdjust(slot);
        // Declared outside the branch because pMask points to it until both grids are made.
        CCutoutLayers layers;
        if (c.m_bMask)
        {
            // The lower half masked out.
            std::vector<std::uint32_t> auiMask(256 * 256 / 32, ~0u);
            // One bit a cell, 32 to a word: 65536 cells take 2048 words, of which the first 1024
            // are cleared.
            for (std::size_t i = 0; i < 256 * 128 / 32; ++i)
                auiMask[i] = 0u;
            layers.SetMask(auiMask, 256 * 256);
        }
        const CCutoutLayers* pMask = c.m_bMask ? &layers : nullptr;
        SCutoutGrid drawn;
        ASSERT_TRUE(RenderCutoutOpacityGrid(afSamples.data(), 64, 48, slot, strip, 128, pMask, drawn));
        const SCutoutGrid computed = MakeCutoutOpacityGrid(afSamples.data(), 64, 48, slot, strip, 128, pMask);
        ASSERT_EQ(drawn.m_nWidth, computed.m_nWidth);
        ASSERT_EQ(drawn.m_nHeight, computed.m_nHeight);
        int nDiffer = 0;
        for (int y = 0; y < drawn.m_nHeight; ++y)
            for (int x = 0; x < drawn.m_nWidth; ++x)
                nDiffer += drawn.Opaque(x, y) != computed.Opaque(x, y) ? 1 : 0;
        // Rounded down in whole numbers: a grid of 128 x 96 has 12288 cells, so 5 in 1000 lets 61
        // differ and 20 lets 245.
        EXPECT_LE(nDiffer, drawn.m_nWidth * drawn.m_nHeight * c.m_nDifferPerMille / 1000);
        anOpaque[nCase++] = CountOpaque(drawn);
        // Two empty grids would agree perfectly, so more than a tenth of the cells must be opaque.
        EXPECT_GT(anOpaque[nCase - 1], drawn.m_nWidth * drawn.m_nHeight / 10);
    }
    // The cases differ as their adjustments say.
    EXPECT_GT(anOpaque[1], anOpaque[0]);
    EXPECT_LT(anOpaque[3], anOpaque[0] * 2 / 3);
    COffscreenGLContext::Get().ReleaseFramebuffer();
}
