#include "render/CDepthMaskRaster.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace
{

constexpr float kafIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kafNoTurn[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

struct SMesh
{
    std::vector<float> m_afPositions;
    std::vector<std::uint32_t> m_auIndices;

    // Two triangles over the rectangle at depth z, sharing their diagonal.
    void AddQuad(float x0, float y0, float x1, float y1, float z)
    {
        const std::uint32_t uFirst = std::uint32_t(m_afPositions.size() / 3);
        const float afCorners[12] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
        m_afPositions.insert(m_afPositions.end(), afCorners, afCorners + 12);
        for (const std::uint32_t u : {0u, 1u, 2u, 0u, 2u, 3u})
            m_auIndices.push_back(uFirst + u);
    }

    CDepthMaskRaster::SSource Source() const
    {
        CDepthMaskRaster::SSource source;
        source.m_pfPositions = m_afPositions.data();
        source.m_nVertices = m_afPositions.size() / 3;
        source.m_pIndices = m_auIndices.data();
        source.m_nIndices = m_auIndices.size();
        return source;
    }
};

float DepthAt(const CDepthMaskRaster& raster, int nWidth, int x, int y)
{
    return std::bit_cast<float>(raster.GetDepthImage()[std::size_t(y) * std::size_t(nWidth) + std::size_t(x)]);
}

} // namespace

// A square over the centres of 20 by 20 pixels, its two triangles sharing a diagonal: every
// pixel once, none outside, its depth as 24 bits read back; the outline two pixels around it.
TEST(CDepthMaskRaster, FillsThePixelCentresATriangleCoversAndWidensAroundThem)
{
    constexpr int knSize = 40;
    SMesh mesh;
    mesh.AddQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.0f);
    CDepthMaskRaster raster;
    raster.Begin(knSize, knSize, kafIdentity, kafNoTurn);
    raster.Add(mesh.Source());
    const std::vector<float>& afOutline = raster.Draw(2);
    const float fHalf = float(std::uint32_t(0.5 * 16777215.0 + 0.5)) / 16777215.0f;
    int nDrawn = 0;
    for (int y = 0; y < knSize; ++y)
        for (int x = 0; x < knSize; ++x)
        {
            const bool bInside = x >= 10 && x < 30 && y >= 10 && y < 30;
            const float fDepth = DepthAt(raster, knSize, x, y);
            EXPECT_EQ(fDepth, bInside ? fHalf : 1.0f) << x << ", " << y;
            nDrawn += fDepth < 1.0f ? 1 : 0;
        }
    EXPECT_EQ(nDrawn, 400);
    const auto OutlineAt = [&afOutline](int x, int y) { return afOutline[std::size_t(y) * knSize + std::size_t(x)]; };
    EXPECT_EQ(OutlineAt(20, 20), 2.0f);
    EXPECT_EQ(OutlineAt(8, 20), fHalf);
    EXPECT_EQ(OutlineAt(31, 29), fHalf);
    EXPECT_EQ(OutlineAt(9, 9), fHalf);
    // Beyond the disc's radius of two, also diagonally.
    EXPECT_EQ(OutlineAt(7, 20), 1.0f);
    EXPECT_EQ(OutlineAt(8, 8), 1.0f);
    EXPECT_EQ(OutlineAt(31, 31), 1.0f);
    int anRect[4] = {};
    ASSERT_TRUE(raster.GetOutlineRect(anRect));
    EXPECT_EQ(anRect[0], 8);
    EXPECT_EQ(anRect[3], 31);
    EXPECT_EQ(raster.GetTriangleCount(), 2u);
}

// A floor reaching from behind the eye to far ahead and far to both sides: clipped at the near
// plane and the guard band, it fills the view below its horizon only, never the sky above, where
// the corners behind the eye would land unclipped.
TEST(CDepthMaskRaster, GeometryBehindTheEyeIsClippedAtTheNearPlane)
{
    constexpr int knSize = 64;
    constexpr float kfNear = 0.1f;
    constexpr float kfFar = 1000.0f;
    // A perspective projection looking down -z, as rows: clip = p * M.
    const float afProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (kfFar + kfNear) / (kfNear - kfFar), -1,
                                    0, 0, 2.0f * kfFar * kfNear / (kfNear - kfFar), 0};
    SMesh mesh;
    const float afFloor[12] = {-5000, -1, 50, 5000, -1, 50, 5000, -1, -500, -5000, -1, -500};
    mesh.m_afPositions.assign(afFloor, afFloor + 12);
    mesh.m_auIndices = {0, 1, 2, 0, 2, 3};
    CDepthMaskRaster raster;
    raster.Begin(knSize, knSize, afProjection, kafNoTurn);
    raster.Add(mesh.Source());
    raster.Draw(1);
    // The horizon of the floor's far edge: 1/500 below the middle.
    for (int y = 0; y < knSize; ++y)
        for (int x = 0; x < knSize; ++x)
        {
            const float fDepth = DepthAt(raster, knSize, x, y);
            if (y < knSize / 2 - 1)
                EXPECT_LT(fDepth, 1.0f) << x << ", " << y;
            else if (y >= knSize / 2)
                EXPECT_EQ(fDepth, 1.0f) << x << ", " << y;
            EXPECT_GE(fDepth, 0.0f);
        }
    // Nearer rows are nearer.
    EXPECT_LT(DepthAt(raster, knSize, 32, 0), DepthAt(raster, knSize, 32, knSize / 2 - 4));
}
