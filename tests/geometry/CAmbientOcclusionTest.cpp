#include "geometry/CAmbientOcclusion.h"

#include "framework/SBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The 64 views of an 8 x 8 canvas of one-pixel tiles, each the identity transform between depths
// 1 and 3.
std::vector<SOcclusionView> OnePixelViews()
{
    std::vector<SOcclusionView> aViews(64);
    for (SOcclusionView& view : aViews)
    {
        view.m_matViewProjection.SetIdentity();
        view.m_fNear = 1.0f;
        view.m_fFar = 3.0f;
    }
    return aViews;
}

} // namespace

// One cell, 64 one-pixel views: 20 see geometry there, 10 of them in front of the cell; the rest
// see background. D = 1.1 * 10 / 20 = 0.55 and openness = 1 - 1 / (e^2.6 + 1).
TEST(CAmbientOcclusion, CellOpennessFollowsTheViewsThatSeeIt)
{
    std::vector<SOcclusionView> aViews = OnePixelViews();
    std::vector<float> afDepth(64, 1.0f);
    for (int v = 0; v < 64; ++v)
        aViews[std::size_t(v)].m_vDirection = v < 10 ? SVector3(0.0f, 0.0f, -1.0f) : SVector3(1.0f, 0.0f, 0.0f);
    // The cell projects to depth 0.5, linear 2/3: 0.9 lies behind it, 0.5 in front.
    for (int v = 0; v < 20; ++v)
        afDepth[std::size_t(v)] = v < 10 ? 0.9f : 0.5f;

    SAmbientOcclusionVolume volume;
    volume.m_nGridSize = 2;
    CAmbientOcclusion::EvaluateCells(volume, aViews, afDepth, 8, 1);
    ASSERT_EQ(volume.m_aCells.size(), 8u);
    const std::array<float, 4>& cell = volume.m_aCells[0];
    EXPECT_NEAR(cell[3], 1.0f - 1.0f / (std::exp(2.6f) + 1.0f), 1e-5f);
    EXPECT_NEAR(cell[3], 0.931f, 1e-3f);
    EXPECT_FLOAT_EQ(cell[2], -1.0f);

    // Seen by no view in front of geometry: open.
    CAmbientOcclusion::EvaluateCells(volume, aViews, std::vector<float>(64, 1.0f), 8, 1);
    EXPECT_EQ(volume.m_aCells[0][3], 1.0f);
    EXPECT_EQ(volume.m_aCells[0][0], 0.0f);

    // The blur keeps a uniform volume as it is.
    CAmbientOcclusion::BlurCells(volume, 2);
    EXPECT_FLOAT_EQ(volume.m_aCells[7][3], 1.0f);
}

// Empty and flat volumes answer without dividing by zero; the tables of kinds hold.
TEST(CAmbientOcclusion, SamplingAndKindsAtTheirEdges)
{
    SAmbientOcclusionVolume empty;
    EXPECT_EQ(empty.Sample(SVector3(1.0f, 2.0f, 3.0f)), 1.0f);
    empty.m_nGridSize = 32;
    EXPECT_EQ(empty.Sample(SVector3()), 1.0f) << "a grid size without cells";

    SAmbientOcclusionVolume flat;
    flat.m_nGridSize = 2;
    flat.m_vSize = SVector3(2.0f, 2.0f, 0.0f);
    flat.m_aCells.assign(8, {0.0f, 0.0f, 1.0f, 1.0f});
    for (int z = 0; z < 2; ++z)
        flat.m_aCells[std::size_t(1 + 2 * 2 * z)][3] = 0.0f; // x = 1, y = 0
    const float fHalf = flat.Sample(SVector3(1.0f, 0.0f, 5.0f));
    EXPECT_FLOAT_EQ(fHalf, 0.5f);

    SVector3 vMinimum;
    SVector3 vSize;
    EXPECT_FALSE(CAmbientOcclusion::ExtendBox(SBox(), 32, vMinimum, vSize));
    ASSERT_TRUE(CAmbientOcclusion::ExtendBox(SBox(SVector3(0, 0, 0), SVector3(32, 64, 0)), 32, vMinimum, vSize));
    EXPECT_EQ(vMinimum, SVector3(-1.0f, -2.0f, 0.0f));
    EXPECT_EQ(vSize, SVector3(34.0f, 68.0f, 0.0f));

    struct SKindCase
    {
        int m_nKind, m_nCanvas, m_nTile, m_nGrid, m_nBlur, m_nVolume;
    };
    for (const SKindCase& c : {SKindCase{0, 512, 64, 32, 1, 0}, SKindCase{1, 512, 64, 32, 1, 1},
                               SKindCase{2, 512, 64, 64, 1, 1}, SKindCase{3, 1024, 128, 128, 2, 1},
                               SKindCase{4, 2048, 256, 256, 3, 1}, SKindCase{5, 512, 64, 32, 1, 2},
                               SKindCase{9, 512, 64, 32, 1, 1}})
    {
        const CAmbientOcclusion::SKindSettings s = CAmbientOcclusion::GetKindSettings(c.m_nKind);
        EXPECT_EQ(s.m_nCanvas, c.m_nCanvas) << c.m_nKind;
        EXPECT_EQ(s.m_nTile, c.m_nTile) << c.m_nKind;
        EXPECT_EQ(s.m_nGrid, c.m_nGrid) << c.m_nKind;
        EXPECT_EQ(s.m_nBlurPasses, c.m_nBlur) << c.m_nKind;
        EXPECT_EQ(CAmbientOcclusion::GetVolumeIndex(c.m_nKind), c.m_nVolume) << c.m_nKind;
    }

    // Every view looks at the box's centre from outside it, upper-hemisphere eyes above the low mark.
    const SVector3 vLow(0.0f, 0.0f, 0.0f);
    const SVector3 vBox(2.0f, 2.0f, 4.0f);
    for (int nKind : {0, 1, 5})
    {
        const std::vector<SOcclusionView> aViews = CAmbientOcclusion::BuildViews(nKind, 64, vLow, vBox);
        ASSERT_EQ(aViews.size(), 64u);
        for (const SOcclusionView& view : aViews)
        {
            EXPECT_GT(view.m_fNear, 0.0f) << nKind;
            EXPECT_GT(view.m_fFar, view.m_fNear) << nKind;
            const SVector3 vCentreClip = view.m_matViewProjection.TransformPoint(SVector3(1.0f, 1.0f, 2.0f));
            EXPECT_NEAR(vCentreClip.x, 0.0f, 1e-4f) << nKind;
            EXPECT_NEAR(vCentreClip.y, 0.0f, 1e-4f) << nKind;
            if (nKind == 1)
            {
                EXPECT_GT(view.m_vEye.z, vBox.Length() * 0.25f);
            }
        }
    }
}

// 64 one-pixel views, so that every cell of a row sees the same pixels, and the identity transform,
// so that its depth follows z alone: the cells of a row must be equal wherever they fall in it,
// whether eight at a time, four at a time or one by one (a row of 14 takes all three); and so
// through the blur.
TEST(CAmbientOcclusion, CellsOfARowAgreeWhateverPartOfTheRowTestsThem)
{
    std::vector<SOcclusionView> aViews = OnePixelViews();
    std::vector<float> afDepth(64, 1.0f);
    for (int v = 0; v < 64; ++v)
    {
        SOcclusionView& view = aViews[std::size_t(v)];
        const float fTurn = 2.3999631f * float(v);
        view.m_vDirection = SVector3(std::cos(fTurn), std::sin(fTurn), float(v) / 32.0f - 1.0f);
        view.m_vDirection.Normalize();
        // Three quarters of the views see geometry, at depths spread over the cells' own.
        if (v < 48)
            afDepth[std::size_t(v)] = 0.5f + 0.5f * (float(v) + 0.5f) / 48.0f;
    }
    constexpr int G = 14;
    SAmbientOcclusionVolume volume;
    volume.m_nGridSize = G;
    volume.m_vMinimum = SVector3(-1.0f, -1.0f, -0.95f);
    volume.m_vSize = SVector3(2.0f, 2.0f, 1.9f);
    CAmbientOcclusion::EvaluateCells(volume, aViews, afDepth, 8, 1);
    ASSERT_EQ(volume.m_aCells.size(), std::size_t(G * G * G));
    const auto cell = [&](int x, int y, int z) { return volume.m_aCells[std::size_t(x + G * (y + G * z))]; };
    for (int z = 0; z < G; ++z)
        for (int y = 0; y < G; ++y)
            for (int x = 1; x < G; ++x)
                ASSERT_EQ(cell(x, y, z), cell(0, y, z)) << "cell " << x << ", " << y << ", " << z;
    // Not all alike: the depths seen split the slices into nearer and farther.
    EXPECT_NE(cell(0, 0, 0)[3], cell(0, 0, G - 1)[3]);
    EXPECT_GT(cell(0, 0, G / 2)[3], 0.0f);
    EXPECT_LT(cell(0, 0, G / 2)[3], 1.0f);

    // Inner cells of a row have alike neighbourhoods, so the blur keeps them alike too, eight,
    // four or one at a time.
    CAmbientOcclusion::BlurCells(volume, 1);
    for (int z = 1; z < G - 1; ++z)
        for (int y = 1; y < G - 1; ++y)
            for (int x = 2; x < G - 1; ++x)
                ASSERT_EQ(cell(x, y, z), cell(1, y, z)) << "blurred cell " << x << ", " << y << ", " << z;
    EXPECT_NE(cell(1, 1, 1)[3], cell(1, 1, G - 2)[3]);
}
