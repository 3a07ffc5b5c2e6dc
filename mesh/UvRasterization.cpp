/*
 * Turns lines and texture-space triangles into grid texels. A triangle's corners are pushed
 * outwards, converted to texel positions and sorted by row; its three edges then go through
 * RasterizeLine, and a row loop fills the inside. Everything is appended to the caller's list,
 * which is not cleared, and texels outside the grid are left out.
 */
#include "mesh/UvRasterization.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace
{

bool InGrid(std::int32_t nX, std::int32_t nY, std::int32_t nGridSize)
{
    return nX >= 0 && nY >= 0 && nX < nGridSize && nY < nGridSize;
}

} // namespace

void RasterizeLine(std::int32_t nX0, std::int32_t nY0, std::int32_t nX1, std::int32_t nY1, TexelList& aTexels,
                   std::int32_t nGridSize)
{
    // Steps along the longer axis; the other advances when the error runs out.
    const std::int32_t nDx = std::abs(nX1 - nX0);
    const std::int32_t nDy = std::abs(nY1 - nY0);
    const bool bAlongX = nDx >= nDy;
    const std::int32_t nLong = bAlongX ? nDx : nDy;
    const std::int32_t nShort = bAlongX ? nDy : nDx;
    const std::int32_t nStepX = nX0 < nX1 ? 1 : -1;
    const std::int32_t nStepY = nY0 < nY1 ? 1 : -1;
    std::int32_t nX = nX0;
    std::int32_t nY = nY0;
    // Starting at half the long side centres the side steps. From (0,0) to (4,2) the error starts
    // at 2 and the texels are (0,0), (1,0), (2,1), (3,1), (4,2).
    std::int32_t nError = nLong / 2;
    // The bound is inclusive so that both ends are written; a line of length zero still gives its
    // one texel.
    for (std::int32_t i = 0; i <= nLong; ++i)
    {
        if (InGrid(nX, nY, nGridSize))
            aTexels.emplace_back(nX, nY);
        (bAlongX ? nX : nY) += bAlongX ? nStepX : nStepY;
        nError -= nShort;
        if (nError < 0)
        {
            (bAlongX ? nY : nX) += bAlongX ? nStepY : nStepX;
            nError += nLong;
        }
    }
}

void RasterizeUvTriangle(TexelList& aTexels, const float afA[2], const float afB[2], const float afC[2],
                         std::int32_t nGridSize)
{
    const float fN = float(nGridSize);
    const float fCentreU = (afA[0] + afB[0] + afC[0]) / 3.0f;
    const float fCentreV = (afA[1] + afB[1] + afC[1]) / 3.0f;
    const float fPush = 0.75f / fN;

    std::array<std::array<std::int32_t, 2>, 3> aCorners;
    const float* apSource[3] = {afA, afB, afC};
    for (int i = 0; i < 3; ++i)
    {
        float fU = apSource[i][0];
        float fV = apSource[i][1];
        const float fDu = fU - fCentreU;
        const float fDv = fV - fCentreV;
        const float fLength = std::sqrt(fDu * fDu + fDv * fDv);
        // A corner that coincides with the centroid has no direction to be pushed in, and dividing
        // by its length would fail.
        if (fLength > 0.0f)
        {
            fU += fDu / fLength * fPush;
            fV += fDv / fLength * fPush;
        }
        aCorners[size_t(i)] = {std::int32_t(fU * fN), std::int32_t(fV * fN)};
    }
    // The fill below relies on this order: corner 0 to corner 2 is the edge that spans all rows,
    // and corner 1 is where the short side changes edges.
    std::sort(aCorners.begin(), aCorners.end(),
              [](const std::array<std::int32_t, 2>& a, const std::array<std::int32_t, 2>& b) { return a[1] < b[1]; });

    RasterizeLine(aCorners[0][0], aCorners[0][1], aCorners[1][0], aCorners[1][1], aTexels, nGridSize);
    RasterizeLine(aCorners[1][0], aCorners[1][1], aCorners[2][0], aCorners[2][1], aTexels, nGridSize);
    RasterizeLine(aCorners[2][0], aCorners[2][1], aCorners[0][0], aCorners[0][1], aTexels, nGridSize);

    // Column of the edge from a to b at row nY, in integers.
    const auto EdgeColumn = [](const std::array<std::int32_t, 2>& a, const std::array<std::int32_t, 2>& b,
                               std::int32_t nY)
    {
        // A level edge has no slope to divide by, so its first corner's column stands for it; the
        // outline has already added the rest of that row.
        if (b[1] == a[1])
            return a[0];
        // The product is taken in 64 bits before the division. From (2,0) to (8,4), row 1 gives 2
        // + 6 * 1 / 4 = 3.
        return a[0] + std::int32_t(std::int64_t(b[0] - a[0]) * (nY - a[1]) / (b[1] - a[1]));
    };

    const std::int32_t nTop = std::max(aCorners[0][1], 0);
    const std::int32_t nBottom = std::min(aCorners[2][1], nGridSize - 1);
    for (std::int32_t nY = nTop; nY <= nBottom; ++nY)
    {
        // The long edge spans every row; the short one is the upper or the lower edge.
        const std::int32_t nLong = EdgeColumn(aCorners[0], aCorners[2], nY);
        const std::int32_t nShort = nY < aCorners[1][1] ? EdgeColumn(aCorners[0], aCorners[1], nY)
                                                        : EdgeColumn(aCorners[1], aCorners[2], nY);
        // Either edge can be the left one, so the span is ordered first and then cut to the grid;
        // a span wholly outside ends up with nFrom above nTo and adds nothing.
        const std::int32_t nFrom = std::max(std::min(nLong, nShort), 0);
        const std::int32_t nTo = std::min(std::max(nLong, nShort), nGridSize - 1);
        for (std::int32_t nX = nFrom; nX <= nTo; ++nX)
            aTexels.emplace_back(nX, nY);
    }
}
