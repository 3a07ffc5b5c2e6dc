/*
 * Checks painting on the 256 by 256 layers of a cutout: a colour layer, a list of section layers
 * and a bit mask. PaintStroke only gathers weights for the stroke in progress; EndStroke applies
 * them to the colour layer or the current section and drops them, while OverlayPixels previews the
 * result before that. Mask strokes take effect at once. The paint colour and section index are
 * state of the object, so they are set before the stroke or fill that uses them.
 */
#include "assets/cutout/CCutoutLayers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
// One view pixel per texel.
const SCutoutView kView{256.0f, 256.0f, 0.0f, 0.0f};

// Reads column k of row j from the row-major weights. Valid only while a stroke is in progress,
// because EndStroke empties the array.
float StrokeWeight(const CCutoutLayers& layers, int k, int j)
{
    return layers.GetStrokeWeights()[std::size_t(j * CCutoutLayers::knSide + k)];
}
} // namespace

TEST(CCutoutLayers, StrokeWeightsFallOffBetweenTheRadii)
{
    const struct
    {
        float m_fFalloff;
        // The dab is centred on column 100, so 110 lies exactly one radius away. With falloff 0.5
        // the weight is still full at distance 5, a quarter at 10 and gone at 16. With falloff 0
        // the edge is hard: distance 9 is in, 10 is out.
        int m_nColumn;
        float m_fWeight;
    } aCases[] = {
        {0.5f, 103, 1.0f}, {0.5f, 105, 1.0f}, {0.5f, 110, 0.25f}, {0.5f, 116, 0.0f},
        {0.0f, 109, 1.0f}, {0.0f, 110, 0.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_nColumn);
        CCutoutLayers layers;
        const SVector3 centre(100.0f, 100.0f, 0.0f);
        layers.PaintStroke(centre, centre, 10.0f, c.m_fFalloff, kView);
        EXPECT_NEAR(StrokeWeight(layers, c.m_nColumn, 100), c.m_fWeight, 1e-5f);
    }
}

TEST(CCutoutLayers, ColourStrokeChangesTheLayerOnceAtItsEndWithinTheMargin)
{
    const struct
    {
        const char* m_szName;
        bool m_bTransparentMargin;
        // Packed with alpha in the top byte and red in the lowest, so 0xFF0000FF is opaque red.
        std::uint32_t m_uiCentre;
    } aCases[] = {{"no margin", false, 0xFF0000FFu}, {"margin on a transparent texture", true, 0xFFFFFFFFu}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCutoutLayers layers;
        if (c.m_bTransparentMargin)
            layers.UpdateMarginLayer(std::vector<std::uint32_t>(64 * 64 / 32, 0u), 64, 64, 2.0f);
        layers.SetPaintColor({255, 0, 0, 255});
        const SVector3 centre(50.0f, 50.0f, 0.0f);
        layers.PaintStroke(centre, SVector3(60.0f, 50.0f, 0.0f), 8.0f, 0.2f, kView);
        // Column 55 of row 50 lies midway along the stroke, yet stays white until the stroke ends.
        // The margin case keeps it white even then, since the margin mask, one bit per texel with
        // 32 to a word, has no bit set.
        EXPECT_EQ(layers.GetColorLayer()[50 * 256 + 55], 0xFFFFFFFFu);
        layers.EndStroke(false);
        EXPECT_EQ(layers.GetColorLayer()[50 * 256 + 55], c.m_uiCentre);
        EXPECT_EQ(layers.GetColorLayer()[200 * 256 + 200], 0xFFFFFFFFu);
        EXPECT_TRUE(layers.GetStrokeWeights().empty());
    }
}

TEST(CCutoutLayers, SectionStrokeAppendsMissingLayersAndMarksTowardsFull)
{
    CCutoutLayers layers;
    layers.GetSectionLayers().emplace_back(256 * 256, std::uint8_t(0));
    // Only layer 0 exists. Ending the stroke on index 2 has to append layers 1 and 2, and layer 1
    // must stay zero.
    layers.SetSectionIndex(2);
    layers.SetPaintColor({255, 127, 127, 255});
    layers.PaintStroke(SVector3(20.0f, 20.0f, 0.0f), SVector3(20.0f, 20.0f, 0.0f), 5.0f, 0.0f, kView);
    layers.EndStroke(true);
    ASSERT_EQ(layers.GetSectionLayers().size(), 3u);
    EXPECT_EQ(layers.GetSectionLayers()[2][20 * 256 + 20], 255);
    EXPECT_EQ(layers.GetSectionLayers()[1][20 * 256 + 20], 0);
    // The flag is false for the current section and true for the colour layer, the reverse of
    // EndStroke, where true means the section.
    layers.FillLayer(0, false);
    EXPECT_EQ(layers.GetSectionLayers()[2][20 * 256 + 20], 0);
}

TEST(CCutoutLayers, MaskMarkClearsEraseSetsAndResetRestores)
{
    CCutoutLayers layers;
    const SVector3 a(30.5f, 40.5f, 0.0f);
    const SVector3 b(60.5f, 40.5f, 0.0f);
    // The mask starts fully set and marking clears bits. Row 45 is 5 texels off the line, outside
    // the radius of 3, so its bit stays set.
    layers.PaintMaskStroke(a, b, false, 3.0f, kView);
    EXPECT_FALSE(layers.MaskBit(30, 40));
    EXPECT_FALSE(layers.MaskBit(45, 40));
    EXPECT_FALSE(layers.MaskBit(60, 40));
    EXPECT_TRUE(layers.MaskBit(45, 45));
    // Erasing around a alone sets the bits there again; b is 30 texels away and stays cleared.
    layers.PaintMaskStroke(a, a, true, 3.0f, kView);
    EXPECT_TRUE(layers.MaskBit(30, 40));
    EXPECT_FALSE(layers.MaskBit(60, 40));
    layers.ResetMask();
    EXPECT_TRUE(layers.MaskBit(60, 40));
}

TEST(CCutoutLayers, FillsSetTheColourLayer)
{
    CCutoutLayers layers;
    layers.SetPaintColor({10, 20, 30, 255});
    const struct
    {
        int m_nKind;
        // Kind 0 is black, 1 white and 2 the paint colour, where 10, 20, 30 pack as 0A, 14, 1E
        // from the lowest byte up. Black comes before white because a new layer is already white
        // and would pass the white case unfilled.
        std::uint32_t m_ui;
    } aCases[] = {{0, 0xFF000000u}, {1, 0xFFFFFFFFu}, {2, 0xFF1E140Au}};
    for (const auto& c : aCases)
    {
        layers.FillLayer(c.m_nKind, true);
        EXPECT_EQ(layers.GetColorLayer()[12345], c.m_ui);
    }
}

TEST(GaussianBlurGrid, KeepsTheSumAndSpreadsASpike)
{
    std::vector<float> af(21 * 21, 0.0f);
    af[10 * 21 + 10] = 1.0f;
    GaussianBlurGrid(4.0f, af, 21, 21, false, false);
    float fSum = 0.0f;
    for (const float f : af)
        fSum += f;
    // The blur spreads the spike without losing or adding weight: the peak falls below 0.2, cells
    // two columns away gain some, and the total stays 1.
    EXPECT_NEAR(fSum, 1.0f, 1e-4f);
    EXPECT_GT(af[10 * 21 + 12], 0.0f);
    EXPECT_LT(af[10 * 21 + 10], 0.2f);
}

TEST(CCutoutLayers, OverlayShowsTheLayerWithTheStrokeInProgress)
{
    const struct
    {
        const char* m_szName;
        bool m_bSectionTool;
        bool m_bStroke;
        std::array<std::uint8_t, 4> m_auPaint;
        // Overlay pixels hold red above green and blue, unlike the colour layer, where red is
        // lowest. A section value of 200 gives red C8 and 200 * 127 / 255 = 99, or 63, for green
        // and blue.
        std::uint32_t m_uiCentre;
        std::uint32_t m_uiOutside;
    } aCases[] = {
        // The section as red with green and blue at half; no layer reads black.
        {"section", true, false, {255, 127, 127, 255}, 0xFFC86363u, 0xFF000000u},
        {"section stroke", true, true, {255, 127, 127, 255}, 0xFFFF7F7Fu, 0xFF000000u},
        {"erasing section stroke", true, true, {0, 0, 0, 255}, 0xFF000000u, 0xFF000000u},
        {"colour", false, false, {0, 0, 255, 255}, 0x80FFFFFFu, 0xFFFFFFFFu},
        {"colour stroke", false, true, {0, 0, 255, 255}, 0xFF0000FFu, 0xFFFFFFFFu},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCutoutLayers layers;
        // Section 1 exists and holds 200 at the centre; the colour layer is half transparent there.
        layers.GetSectionLayers().emplace_back(256 * 256, std::uint8_t(0));
        layers.GetSectionLayers()[0][100 * 256 + 100] = 200;
        layers.GetColorLayer()[100 * 256 + 100] = 0x80FFFFFFu;
        layers.SetPaintColor(c.m_auPaint);
        if (c.m_bStroke)
            layers.PaintStroke(SVector3(100.0f, 100.0f, 0.0f), SVector3(100.0f, 100.0f, 0.0f), 3.0f, 0.0f, kView);
        std::vector<std::uint32_t> auiPixels;
        // The stroke has not been ended, so its effect can come only from the pending weights.
        layers.OverlayPixels(c.m_bSectionTool, auiPixels);
        ASSERT_EQ(auiPixels.size(), 256u * 256u);
        EXPECT_EQ(auiPixels[100 * 256 + 100], c.m_uiCentre);
        // Beyond the section there is none; the colour layer is white.
        layers.SetSectionIndex(c.m_bSectionTool ? 3 : 0);
        layers.OverlayPixels(c.m_bSectionTool, auiPixels);
        EXPECT_EQ(auiPixels[10 * 256 + 10], c.m_uiOutside);
    }
}

TEST(CCutoutLayers, SectionsPaintMarkAndEraseAndDeleteMovesLaterOnesDown)
{
    CCutoutLayers layers;
    const SVector3 centre(50.0f, 50.0f, 0.0f);
    for (int nSection = 0; nSection < 2; ++nSection)
    {
        layers.SetSectionIndex(nSection);
        layers.SetPaintColor({255, 127, 127, 255});
        // Section index 0 gets radius 4 and index 1 gets radius 8, so a texel at distance 6 tells
        // them apart.
        layers.PaintStroke(centre, centre, 4.0f + 4.0f * float(nSection), 0.0f, kView);
        layers.EndStroke(true);
    }
    // Erase half of section 2 back.
    layers.SetPaintColor({0, 0, 0, 255});
    // The index is still 1 after the loop. Black paint erases within radius 4, which leaves a ring
    // of 255 that includes column 56.
    layers.PaintStroke(centre, centre, 4.0f, 0.0f, kView);
    layers.EndStroke(true);
    ASSERT_EQ(layers.GetSectionLayers().size(), 2u);
    EXPECT_EQ(layers.GetSectionLayers()[1][50 * 256 + 50], 0);
    EXPECT_EQ(layers.GetSectionLayers()[1][50 * 256 + 56], 255);
    EXPECT_EQ(layers.GetSectionLayers()[0][50 * 256 + 50], 255);
    // The colour layer was not touched.
    EXPECT_EQ(layers.GetColorLayer()[50 * 256 + 50], 0xFFFFFFFFu);

    layers.SetSectionIndex(0);
    EXPECT_TRUE(layers.DeleteSection());
    ASSERT_EQ(layers.GetSectionLayers().size(), 1u);
    // Column 56 was marked only in the second section, so finding it at index 0 proves that the
    // later layer moved down.
    EXPECT_EQ(layers.GetSectionLayers()[0][50 * 256 + 56], 255);
    // An index past the last layer deletes nothing and returns false.
    layers.SetSectionIndex(4);
    EXPECT_FALSE(layers.DeleteSection());
}
