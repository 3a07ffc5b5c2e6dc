#include "render/CDepthMaskRaster.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <utility>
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

// Triangles of every shape and size, their corners on the 1/256-pixel grid the raster snaps to:
// each fills exactly the pixel centres its edges take in, a centre on an edge only for a top or
// left edge, as a test of every centre against the three edges finds.
TEST(CDepthMaskRaster, EachTriangleFillsExactlyTheCentresItsEdgesTakeIn)
{
    constexpr int knSize = 48;
    constexpr std::int64_t knSub = 256;
    std::mt19937 engine(7);
    // Corners mostly inside the view, some on shared lines, so that edges pass through centres.
    std::uniform_int_distribution<std::int64_t> coordinate(0, knSize * knSub - 1);
    std::uniform_int_distribution<int> snap(0, 3);
    CDepthMaskRaster raster;
    int nFilled = 0;
    for (int n = 0; n < 400; ++n)
    {
        std::int64_t anX[3];
        std::int64_t anY[3];
        for (int k = 0; k < 3; ++k)
        {
            anX[k] = coordinate(engine);
            anY[k] = coordinate(engine);
            // A quarter of the corners on a pixel centre's row or column.
            if (snap(engine) == 0)
                anX[k] = anX[k] / knSub * knSub + knSub / 2;
            if (snap(engine) == 0)
                anY[k] = anY[k] / knSub * knSub + knSub / 2;
        }
        if (n % 5 == 0)
            anY[2] = anY[1]; // a horizontal edge
        SMesh mesh;
        for (int k = 0; k < 3; ++k)
        {
            mesh.m_afPositions.push_back(float(double(anX[k]) / double(knSize * knSub / 2) - 1.0));
            mesh.m_afPositions.push_back(float(double(anY[k]) / double(knSize * knSub / 2) - 1.0));
            mesh.m_afPositions.push_back(0.0f);
        }
        mesh.m_auIndices = {0, 1, 2};
        raster.Begin(knSize, knSize, kafIdentity, kafNoTurn);
        raster.Add(mesh.Source());
        raster.Draw(1);

        std::int64_t nArea = (anX[1] - anX[0]) * (anY[2] - anY[0]) - (anX[2] - anX[0]) * (anY[1] - anY[0]);
        int b = 1;
        int c = 2;
        if (nArea < 0)
            std::swap(b, c);
        const int aOrder[3] = {0, b, c};
        for (int y = 0; y < knSize; ++y)
            for (int x = 0; x < knSize; ++x)
            {
                const std::int64_t nCX = x * knSub + knSub / 2;
                const std::int64_t nCY = y * knSub + knSub / 2;
                bool bInside = nArea != 0;
                for (int e = 0; e < 3 && bInside; ++e)
                {
                    const int p = aOrder[e];
                    const int q = aOrder[(e + 1) % 3];
                    const std::int64_t nDX = anX[q] - anX[p];
                    const std::int64_t nDY = anY[q] - anY[p];
                    const std::int64_t nEdge = nDX * (nCY - anY[p]) - nDY * (nCX - anX[p]);
                    const bool bTopLeft = nDY < 0 || (nDY == 0 && nDX < 0);
                    bInside = nEdge > 0 || (nEdge == 0 && bTopLeft);
                }
                const bool bFilled = DepthAt(raster, knSize, x, y) < 1.0f;
                EXPECT_EQ(bFilled, bInside) << "triangle " << n << " at " << x << ", " << y;
                nFilled += bFilled ? 1 : 0;
            }
    }
    EXPECT_GT(nFilled, 10000);
}
