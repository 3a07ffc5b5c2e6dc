/*
 * Rasterises indexed triangles and quads into a depth buffer on the CPU and widens what they cover
 * into an outline mask. Begin sets the size and matrices and empties the list of sources, Add
 * collects sources, and Draw does the work: it transforms vertices in parallel, fills triangles
 * into the shared depth buffer, then widens it row by row. In the result a covered pixel holds
 * 2.0, a pixel within the radius of one holds the nearest depth in reach, and the others hold 1.0.
 * GetOutlineRect describes the last Draw.
 */
#include "render/CDepthMaskRaster.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

namespace
{

// Window positions are integers in 1/256 of a pixel, with pixel centres at 128, 384 and so on.
// Whole numbers make the edge tests exact, so neighbouring triangles leave no cracks.
constexpr int knSubpixelBits = 8;
constexpr std::int64_t knSubpixels = std::int64_t(1) << knSubpixelBits;
constexpr std::int64_t knHalfPixel = knSubpixels / 2;
// Clip space beyond which a vertex is clipped before it is snapped: |x|, |y| <= 256 w keeps every
// snapped coordinate under 2^29 for the largest viewport, and every edge product inside 64 bits.
constexpr double kdGuardBand = 256.0;
// One bit per plane, in consecutive powers of two, because FillClipped walks them by shifting. The
// far plane has no bit; Fill rejects depths beyond it pixel by pixel.
constexpr std::uint32_t kuClipNear = 1u;
constexpr std::uint32_t kuClipRight = 2u;
constexpr std::uint32_t kuClipLeft = 4u;
constexpr std::uint32_t kuClipTop = 8u;
constexpr std::uint32_t kuClipBottom = 16u;
// The bits of 1.0f: nothing drawn.
constexpr std::uint32_t kuEmpty = 0x3F800000u;
// One unit of polygon offset of a 24-bit depth.
constexpr double kdDepthUnit = 1.0 / 16777216.0;
constexpr std::size_t knVerticesPerJob = 8192;
constexpr std::size_t knTrianglesPerJob = 4096;

std::uint32_t ClipCode(double x, double y, double z, double w)
{
    std::uint32_t uCode = 0;
    // A w of zero or less counts as before the near plane, so a vertex with code 0 can be divided
    // by w.
    if (z < -w || w <= 0.0)
        uCode |= kuClipNear;
    if (x > kdGuardBand * w)
        uCode |= kuClipRight;
    if (x < -kdGuardBand * w)
        uCode |= kuClipLeft;
    if (y > kdGuardBand * w)
        uCode |= kuClipTop;
    if (y < -kdGuardBand * w)
        uCode |= kuClipBottom;
    return uCode;
}

// The plane's signed distance: inside where it is not negative.
double PlaneDistance(double x, double y, double z, double w, std::uint32_t uPlane)
{
    switch (uPlane)
    {
    case kuClipNear:
        return z + w;
    case kuClipRight:
        return kdGuardBand * w - x;
    case kuClipLeft:
        return kdGuardBand * w + x;
    case kuClipTop:
        return kdGuardBand * w - y;
    default:
        return kdGuardBand * w + y;
    }
}

// Nearest integer, halves away from zero, without a call.
std::int64_t RoundToInteger(double d)
{
    return d >= 0.0 ? std::int64_t(d + 0.5) : -std::int64_t(0.5 - d);
}

// Floor of a / 256: an arithmetic shift rounds toward minus infinity.
std::int64_t FloorSubpixels(std::int64_t a)
{
    // A value of -1 gives -1 here, where a division by 256 would give 0 and pull in a pixel
    // outside the image.
    return a >> knSubpixelBits;
}

} // namespace

void CDepthMaskRaster::SRect::Include(const SRect& other)
{
    // The corners of an empty rectangle bound nothing and must not stretch this one.
    if (other.IsEmpty())
        return;
    m_nX0 = std::min(m_nX0, other.m_nX0);
    m_nY0 = std::min(m_nY0, other.m_nY0);
    m_nX1 = std::max(m_nX1, other.m_nX1);
    m_nY1 = std::max(m_nY1, other.m_nY1);
}

void CDepthMaskRaster::Begin(int nWidth, int nHeight, const float afViewProjection[16], const float afTurntable[12])
{
    m_nWidth = std::clamp(nWidth, 0, knMaxSize);
    m_nHeight = std::clamp(nHeight, 0, knMaxSize);
    // The matrices are copied, so the caller's arrays are free again after this call.
    std::copy(afViewProjection, afViewProjection + 16, m_afMatrix);
    std::copy(afTurntable, afTurntable + 12, m_afTurntable);
    m_aSources.clear();
    m_uTriangles = 0;
}

void CDepthMaskRaster::Add(const SSource& source)
{
    if (source.m_pfPositions == nullptr || source.m_nVertices == 0 || source.m_pIndices == nullptr ||
        source.m_nIndices < (source.m_bQuads ? 4u : 3u))
        return;
    // The description is copied but not the arrays it points to: positions and indices are read
    // during Draw and have to stay in place until it returns.
    m_aSources.push_back(source);
    // Incomplete primitives are left out of the count: ten quad indices make two quads and so four
    // triangles.
    m_uTriangles += source.m_bQuads ? source.m_nIndices / 4 * 2 : source.m_nIndices / 3;
}

bool CDepthMaskRaster::GetOutlineRect(int anRect[4]) const
{
    if (m_outline.IsEmpty())
        return false;
    // All four are pixel positions, and the far corner is inclusive. When there is no outline the
    // array is left as it was.
    anRect[0] = m_outline.m_nX0;
    anRect[1] = m_outline.m_nY0;
    anRect[2] = m_outline.m_nX1;
    anRect[3] = m_outline.m_nY1;
    return true;
}

CDepthMaskRaster::SClipVertex CDepthMaskRaster::ToClip(const float* pfPosition) const
{
    const double adIn[3] = {pfPosition[0], pfPosition[1], pfPosition[2]};
    double adTurned[3];
    for (int j = 0; j < 3; ++j)
        adTurned[j] = adIn[0] * m_afTurntable[j] + adIn[1] * m_afTurntable[4 + j] + adIn[2] * m_afTurntable[8 + j];
    double adClip[4];
    for (int j = 0; j < 4; ++j)
        adClip[j] = adTurned[0] * m_afMatrix[j] + adTurned[1] * m_afMatrix[4 + j] + adTurned[2] * m_afMatrix[8 + j] +
                    m_afMatrix[12 + j];
    return {adClip[0], adClip[1], adClip[2], adClip[3]};
}

CDepthMaskRaster::SScreenVertex CDepthMaskRaster::ToScreen(const SClipVertex& clip) const
{
    SScreenVertex screen;
    screen.m_uClip = ClipCode(clip.x, clip.y, clip.z, clip.w);
    // The position stays unset for a coded vertex. TriangleJob respects that by reading positions
    // only when all three codes are zero.
    if (screen.m_uClip != 0)
        return screen;
    const double dInverse = 1.0 / clip.w;
    // Maps -1..1 to 0..width in subpixels: x / w = 0 at a width of 800 gives 102400, which is 400
    // pixels. Row 0 is the bottom of the image.
    screen.m_nX =
        std::int32_t(RoundToInteger((clip.x * dInverse + 1.0) * 0.5 * double(m_nWidth) * double(knSubpixels)));
    screen.m_nY =
        std::int32_t(RoundToInteger((clip.y * dInverse + 1.0) * 0.5 * double(m_nHeight) * double(knSubpixels)));
    screen.m_fZ = float(clip.z * dInverse * 0.5 + 0.5);
    return screen;
}

void CDepthMaskRaster::PlanJobs()
{
    m_aVertexJobs.clear();
    m_aTriangleJobs.clear();
    m_anVertexStarts.assign(m_aSources.size(), 0);
    std::size_t nVertices = 0;
    for (std::size_t s = 0; s < m_aSources.size(); ++s)
    {
        const SSource& source = m_aSources[s];
        // All sources share m_aScreen, each from its own start. Sources of 10000 and 500 vertices
        // start at 0 and 10000 and make three vertex jobs: 0 to 8192, 8192 to 10000, and 0 to 500.
        m_anVertexStarts[s] = nVertices;
        for (std::size_t i = 0; i < source.m_nVertices; i += knVerticesPerJob)
            m_aVertexJobs.push_back({s, i, std::min(i + knVerticesPerJob, source.m_nVertices)});
        nVertices += source.m_nVertices;
        const std::size_t nPrimitives = source.m_nIndices / (source.m_bQuads ? 4u : 3u);
        for (std::size_t i = 0; i < nPrimitives; i += knTrianglesPerJob)
            m_aTriangleJobs.push_back({s, i, std::min(i + knTrianglesPerJob, nPrimitives)});
    }
    // Sized before the threads start, so that they write into it without it moving.
    m_aScreen.resize(nVertices);
}

void CDepthMaskRaster::TransformJob(const SJob& job)
{
    const SSource& source = m_aSources[job.m_nSource];
    // Jobs cover separate ranges of vertices, so the threads write here without locking.
    SScreenVertex* pOut = m_aScreen.data() + m_anVertexStarts[job.m_nSource];
    for (std::size_t i = job.m_nFirst; i < job.m_nEnd; ++i)
        pOut[i] = ToScreen(ToClip(source.m_pfPositions + 3 * i));
}

bool CDepthMaskRaster::PixelBox(const SScreenVertex& a, const SScreenVertex& b, const SScreenVertex& c,
                                SRect& box) const
{
    const std::int64_t nArea = (std::int64_t(b.m_nX) - a.m_nX) * (std::int64_t(c.m_nY) - a.m_nY) -
                               (std::int64_t(c.m_nX) - a.m_nX) * (std::int64_t(b.m_nY) - a.m_nY);
    // Corners that snap onto one line cover no pixel centre, and Fill could not divide by their
    // area.
    if (nArea == 0)
        return false;
    const std::int64_t nMinX = std::min({a.m_nX, b.m_nX, c.m_nX});
    const std::int64_t nMaxX = std::max({a.m_nX, b.m_nX, c.m_nX});
    const std::int64_t nMinY = std::min({a.m_nY, b.m_nY, c.m_nY});
    const std::int64_t nMaxY = std::max({a.m_nY, b.m_nY, c.m_nY});
    // The first pixel whose centre is not before the minimum, and below the last whose centre is
    // not past the maximum. A triangle from 129 to 383 gives first 1 and last 0: it lies between
    // two centres, and the box is empty.
    box.m_nX0 = int(std::max<std::int64_t>(FloorSubpixels(nMinX - knHalfPixel + knSubpixels - 1), 0));
    box.m_nX1 = int(std::min<std::int64_t>(FloorSubpixels(nMaxX - knHalfPixel), m_nWidth - 1));
    box.m_nY0 = int(std::max<std::int64_t>(FloorSubpixels(nMinY - knHalfPixel + knSubpixels - 1), 0));
    box.m_nY1 = int(std::min<std::int64_t>(FloorSubpixels(nMaxY - knHalfPixel), m_nHeight - 1));
    return !box.IsEmpty();
}

void CDepthMaskRaster::TriangleJob(const SJob& job, SRect& drawn)
{
    const SSource& source = m_aSources[job.m_nSource];
    const SScreenVertex* pScreen = m_aScreen.data() + m_anVertexStarts[job.m_nSource];
    const std::size_t nPerPrimitive = source.m_bQuads ? 4 : 3;
    const auto Triangle = [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        // A triangle with an index beyond the source's vertices is dropped before anything is read
        // through it.
        if (i0 >= source.m_nVertices || i1 >= source.m_nVertices || i2 >= source.m_nVertices)
            return;
        const SScreenVertex& a = pScreen[i0];
        const SScreenVertex& b = pScreen[i1];
        const SScreenVertex& c = pScreen[i2];
        if ((a.m_uClip | b.m_uClip | c.m_uClip) == 0)
        {
            Fill(a, b, c, source.m_bOffset, drawn);
            return;
        }
        // A bit common to all three codes puts the whole triangle outside one plane, so nothing of
        // it can show.
        if ((a.m_uClip & b.m_uClip & c.m_uClip) != 0)
            return;
        // Clip positions are not stored in the first pass, so the few triangles that cross a plane
        // compute theirs again.
        const SClipVertex aCorners[3] = {ToClip(source.m_pfPositions + 3 * std::size_t(i0)),
                                         ToClip(source.m_pfPositions + 3 * std::size_t(i1)),
                                         ToClip(source.m_pfPositions + 3 * std::size_t(i2))};
        FillClipped(aCorners, source.m_bOffset, drawn);
    };
    for (std::size_t p = job.m_nFirst; p < job.m_nEnd; ++p)
    {
        const std::uint32_t* pIndex = source.m_pIndices + p * nPerPrimitive;
        Triangle(pIndex[0], pIndex[1], pIndex[2]);
        // The second half of the quad, sharing the diagonal from corner 0 to corner 2.
        if (source.m_bQuads)
            Triangle(pIndex[0], pIndex[2], pIndex[3]);
    }
}

void CDepthMaskRaster::FillClipped(const SClipVertex (&aCorners)[3], bool bOffset, SRect& drawn)
{
    // Sutherland-Hodgman against every plane a corner lies outside of; three corners and five
    // planes make at most eight.
    SClipVertex aPolygon[8];
    SClipVertex aNext[8];
    int nCount = 3;
    std::copy(aCorners, aCorners + 3, aPolygon);
    std::uint32_t uPlanes = 0;
    // Planes that no corner lies outside of cannot cut the triangle and are skipped in the loop.
    for (const SClipVertex& v : aCorners)
        uPlanes |= ClipCode(v.x, v.y, v.z, v.w);
    for (std::uint32_t uPlane = kuClipNear; uPlane <= kuClipBottom && nCount >= 3; uPlane <<= 1)
    {
        if ((uPlanes & uPlane) == 0)
            continue;
        int nNext = 0;
        for (int i = 0; i < nCount; ++i)
        {
            const SClipVertex& p = aPolygon[i];
            const SClipVertex& q = aPolygon[(i + 1) % nCount];
            const double dP = PlaneDistance(p.x, p.y, p.z, p.w, uPlane);
            const double dQ = PlaneDistance(q.x, q.y, q.z, q.w, uPlane);
            if (dP >= 0.0 && nNext < 8)
                aNext[nNext++] = p;
            if ((dP >= 0.0) != (dQ >= 0.0) && nNext < 8)
            {
                // The share of the way from p to q at which the distance reaches zero: distances
                // of 3 and -1 give 0.75.
                const double t = dP / (dP - dQ);
                aNext[nNext++] = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z + t * (q.z - p.z),
                                  p.w + t * (q.w - p.w)};
            }
        }
        nCount = nNext;
        std::copy(aNext, aNext + nCount, aPolygon);
    }
    if (nCount < 3)
        return;
    SScreenVertex aScreen[8];
    for (int i = 0; i < nCount; ++i)
    {
        const SClipVertex& v = aPolygon[i];
        if (v.w <= 0.0)
            return;
        // Inside every plane now, up to rounding: snapped without the codes' test.
        const double dInverse = 1.0 / v.w;
        aScreen[i].m_nX =
            std::int32_t(RoundToInteger((v.x * dInverse + 1.0) * 0.5 * double(m_nWidth) * double(knSubpixels)));
        aScreen[i].m_nY =
            std::int32_t(RoundToInteger((v.y * dInverse + 1.0) * 0.5 * double(m_nHeight) * double(knSubpixels)));
        // Rounding can leave a corner cut at the near plane slightly below zero, hence the lower
        // bound.
        aScreen[i].m_fZ = float(std::max(v.z * dInverse * 0.5 + 0.5, 0.0));
    }
    // The clipped polygon is convex, so a fan from its first corner covers it: five corners make
    // three triangles.
    for (int i = 1; i + 1 < nCount; ++i)
        Fill(aScreen[0], aScreen[i], aScreen[i + 1], bOffset, drawn);
}

void CDepthMaskRaster::Fill(const SScreenVertex& a, const SScreenVertex& bIn, const SScreenVertex& cIn, bool bOffset,
                            SRect& drawn)
{
    const SScreenVertex* pB = &bIn;
    const SScreenVertex* pC = &cIn;
    std::int64_t nArea = (std::int64_t(pB->m_nX) - a.m_nX) * (std::int64_t(pC->m_nY) - a.m_nY) -
                         (std::int64_t(pC->m_nX) - a.m_nX) * (std::int64_t(pB->m_nY) - a.m_nY);
    if (nArea == 0)
        return;
    // Swapping two corners makes the area positive, so that inside means positive for the edges
    // below. Triangles of either winding are therefore drawn.
    if (nArea < 0)
    {
        std::swap(pB, pC);
        nArea = -nArea;
    }
    const SScreenVertex& b = *pB;
    const SScreenVertex& c = *pC;
    SRect box;
    if (!PixelBox(a, b, c, box))
        return;
    // Counts the whole box, which may hold more than the pixels written; the outline needs just a
    // bound that leaves none out.
    drawn.Include(box);
    const std::int64_t nX0 = box.m_nX0;
    const std::int64_t nY0 = box.m_nY0;

    // Edge functions, positive inside; an edge that is neither top nor left keeps its own
    // centres out, so that two triangles sharing it fill each pixel once.
    struct SEdge
    {
        std::int64_t m_nStepX, m_nStepY, m_nRowStart;
    };
    const auto MakeEdge = [&](const SScreenVertex& p, const SScreenVertex& q) {
        const std::int64_t nDX = std::int64_t(q.m_nX) - p.m_nX;
        const std::int64_t nDY = std::int64_t(q.m_nY) - p.m_nY;
        // With y upward and the corners counter-clockwise, a left edge runs down and a top edge
        // runs left. A centre exactly on an edge has the value 0: it stays 0 and inside on these,
        // and becomes -1 and outside on the others.
        const bool bTopLeft = nDY < 0 || (nDY == 0 && nDX < 0);
        const std::int64_t nSX = nX0 * knSubpixels + knHalfPixel;
        const std::int64_t nSY = nY0 * knSubpixels + knHalfPixel;
        SEdge edge;
        edge.m_nStepX = -nDY * knSubpixels;
        edge.m_nStepY = nDX * knSubpixels;
        edge.m_nRowStart = nDX * (nSY - p.m_nY) - nDY * (nSX - p.m_nX) - (bTopLeft ? 0 : 1);
        return edge;
    };
    SEdge aEdges[3] = {MakeEdge(a, b), MakeEdge(b, c), MakeEdge(c, a)};

    // Window depth is affine in the window: its plane through the three corners.
    const double dInverseArea = 1.0 / double(nArea);
    const double dZB = double(b.m_fZ) - a.m_fZ;
    const double dZC = double(c.m_fZ) - a.m_fZ;
    // Gradients are per subpixel, since corners and area are in those units; the steps below scale
    // them to whole pixels.
    const double dGradX =
        (dZB * double(std::int64_t(c.m_nY) - a.m_nY) - dZC * double(std::int64_t(b.m_nY) - a.m_nY)) * dInverseArea;
    const double dGradY =
        (dZC * double(std::int64_t(b.m_nX) - a.m_nX) - dZB * double(std::int64_t(c.m_nX) - a.m_nX)) * dInverseArea;
    const double dStepX = dGradX * double(knSubpixels);
    const double dStepY = dGradY * double(knSubpixels);
    // The same form as glPolygonOffset(1, 2): the steeper slope per pixel plus two depth units,
    // which pushes the surface away from the viewer.
    const double dOffset = bOffset ? std::max(std::fabs(dStepX), std::fabs(dStepY)) + 2.0 * kdDepthUnit : 0.0;
    double dRowZ = double(a.m_fZ) + dGradX * double(nX0 * knSubpixels + knHalfPixel - a.m_nX) +
                   dGradY * double(nY0 * knSubpixels + knHalfPixel - a.m_nY);

    const auto Write = [dOffset](std::uint32_t& uPixel, double dZ) {
        // Beyond the far plane, as its clipping would leave it.
        if (dZ > 1.0)
            return;
        // Stored as the 24-bit depth reads back; threads share pixels, and the least wins.
        const double dDepth = std::clamp(dZ + dOffset, 0.0, 1.0);
        // Multiplying in double by the inverse rounds to the same float as the single-precision
        // division by 16777215 for every 24-bit value, without the division's wait.
        const std::uint32_t uValue = std::bit_cast<std::uint32_t>(
            float(double(std::uint32_t(dDepth * 16777215.0 + 0.5)) * (1.0 / 16777215.0)));
        std::atomic_ref<std::uint32_t> pixel(uPixel);
        std::uint32_t uOld = pixel.load(std::memory_order_relaxed);
        // A failed exchange reloads uOld, so the loop ends once this depth is stored or a nearer
        // one is found. The result does not depend on the order of the threads, and relaxed access
        // is enough because a barrier comes before the buffer is read.
        while (uValue < uOld && !pixel.compare_exchange_weak(uOld, uValue, std::memory_order_relaxed))
        {
        }
    };
    const std::int64_t nColumns = box.m_nX1 - box.m_nX0 + 1;
    for (std::int64_t y = nY0; y <= box.m_nY1; ++y)
    {
        // The row's run inside all three edges, from where each edge function turns non-negative:
        // the same pixels a test of every pixel of the box finds.
        std::int64_t nFirst = 0;
        std::int64_t nLast = nColumns - 1;
        for (const SEdge& edge : aEdges)
        {
            const std::int64_t e = edge.m_nRowStart;
            const std::int64_t s = edge.m_nStepX;
            if (s > 0)
            {
                if (e < 0)
                    nFirst = std::max(nFirst, (-e + s - 1) / s);
            }
            else if (e < 0)
            {
                // Outside at the first column and not rising, so no column of the row is inside;
                // the loop below then does not run.
                nLast = -1;
            }
            else if (s < 0)
            {
                // Rounded down to the last column inside: e = 5 and s = -2 give 2, where the value
                // is 1.
                nLast = std::min(nLast, e / -s);
            }
        }
        std::uint32_t* puRow = m_auDepth.data() + std::size_t(y) * std::size_t(m_nWidth) + std::size_t(nX0);
        for (std::int64_t i = nFirst; i <= nLast; ++i)
            Write(puRow[i], dRowZ + dStepX * double(i));
        aEdges[0].m_nRowStart += aEdges[0].m_nStepY;
        aEdges[1].m_nRowStart += aEdges[1].m_nStepY;
        aEdges[2].m_nRowStart += aEdges[2].m_nStepY;
        dRowZ += dStepY;
    }
}

void CDepthMaskRaster::WidenRow(int y, float* __restrict pfNearest)
{
    float* pfRow = m_afOutline.data() + std::size_t(y) * std::size_t(m_nWidth);
    if (y < m_outline.m_nY0 || y > m_outline.m_nY1)
    {
        // Rows out of reach are still written in full, because Draw does not clear the outline
        // left by an earlier call.
        std::fill_n(pfRow, m_nWidth, 1.0f);
        return;
    }
    // Whole rows at a time, so that the minima vectorise; samples beyond the image take its edge,
    // as the texture's clamp does. Only the columns the outline can reach.
    const int nFirst = m_outline.m_nX0;
    const int nEnd = m_outline.m_nX1 + 1;
    const int nWidth = m_nWidth;
    const int nRadius = m_nRadius;
    const std::uint32_t* puDepth = m_auDepth.data();
    const auto Depth = [](std::uint32_t uBits) { return std::bit_cast<float>(uBits); };
    std::fill(pfNearest + nFirst, pfNearest + nEnd, 1.0f);
    for (int dy = -nRadius; dy <= nRadius; ++dy)
    {
        const std::uint32_t* puSamples =
            puDepth + std::size_t(std::clamp(y + dy, 0, m_nHeight - 1)) * std::size_t(nWidth);
        const int nHalf = m_anHalfWidths[std::size_t(dy + nRadius)];
        for (int dx = -nHalf; dx <= nHalf; ++dx)
        {
            // Splits the columns by where x + dx falls: left of the image, within it, or right of
            // it. With dx = -3 and nFirst = 0, columns 0 to 2 take the sample of column 0, and
            // from 3 on column x - 3 is read directly.
            const int nFrom = std::clamp(-dx, nFirst, nEnd);
            const int nTo = std::clamp(nWidth - dx, nFrom, nEnd);
            for (int x = nFirst; x < nFrom; ++x)
                pfNearest[x] = std::min(pfNearest[x], Depth(puSamples[0]));
            const std::uint32_t* __restrict puShifted = puSamples + dx;
            for (int x = nFrom; x < nTo; ++x)
            {
                const float fSample = Depth(puShifted[x]);
                pfNearest[x] = fSample < pfNearest[x] ? fSample : pfNearest[x];
            }
            for (int x = nTo; x < nEnd; ++x)
                pfNearest[x] = std::min(pfNearest[x], Depth(puSamples[nWidth - 1]));
        }
    }
    const std::uint32_t* puCentre = puDepth + std::size_t(y) * std::size_t(nWidth);
    std::fill_n(pfRow, nFirst, 1.0f);
    // The value 2.0 lies above any depth, so covered pixels stay distinct from the rim around
    // them.
    for (int x = nFirst; x < nEnd; ++x)
        pfRow[x] = Depth(puCentre[x]) < 1.0f ? 2.0f : pfNearest[x];
    std::fill(pfRow + nEnd, pfRow + nWidth, 1.0f);
}

const std::vector<float>& CDepthMaskRaster::Draw(int nRadius)
{
    const std::size_t nPixels = std::size_t(m_nWidth) * std::size_t(m_nHeight);
    m_auDepth.resize(nPixels);
    m_afOutline.resize(nPixels);
    // The disc the driver's widening pass samples, as the half width of each of its rows.
    m_nRadius = std::clamp(nRadius, 0, knMaxRadius);
    m_anHalfWidths.assign(std::size_t(2 * m_nRadius + 1), 0);
    for (int dy = -m_nRadius; dy <= m_nRadius; ++dy)
    {
        int nHalf = 0;
        // Grows each row while its end still lies within the circle. A radius of 3 gives half
        // widths 0, 2, 2, 3, 2, 2, 0.
        while ((nHalf + 1) * (nHalf + 1) + dy * dy <= m_nRadius * m_nRadius)
            ++nHalf;
        m_anHalfWidths[std::size_t(dy + m_nRadius)] = nHalf;
    }
    PlanJobs();
    m_drawn = SRect();
    m_outline = SRect();
    const int nRows = m_nHeight;
    const int nVertexJobs = int(m_aVertexJobs.size());
    const int nTriangleJobs = int(m_aTriangleJobs.size());
    // One team for every step: waking the workers costs more than some of the steps.
#pragma omp parallel if (nRows >= 64 || nTriangleJobs > 1)
    {
#pragma omp for schedule(dynamic, 1) nowait
        // Transforming and clearing touch different buffers, so no thread waits between them; the
        // barrier further down waits for both.
        for (int j = 0; j < nVertexJobs; ++j)
            TransformJob(m_aVertexJobs[std::size_t(j)]);
#pragma omp for schedule(static) nowait
        for (int y = 0; y < nRows; ++y)
            std::fill_n(m_auDepth.data() + std::size_t(y) * std::size_t(m_nWidth), std::size_t(m_nWidth), kuEmpty);
        // The clearing and the vertices first.
#pragma omp barrier
        SRect drawn;
#pragma omp for schedule(dynamic, 1) nowait
        for (int j = 0; j < nTriangleJobs; ++j)
            TriangleJob(m_aTriangleJobs[std::size_t(j)], drawn);
#pragma omp critical(DepthMaskRasterDrawn)
        // Each thread gathers its own rectangle, and they are joined one at a time. The barrier
        // that follows makes the sum complete before the outline is taken from it.
        m_drawn.Include(drawn);
#pragma omp barrier
#pragma omp single
        if (!m_drawn.IsEmpty())
        {
            // Widening reaches m_nRadius pixels past the drawn box, cut to the image. One thread
            // sets this, and the others wait at the end of the block, so WidenRow sees the
            // finished rectangle.
            m_outline.m_nX0 = std::max(m_drawn.m_nX0 - m_nRadius, 0);
            m_outline.m_nY0 = std::max(m_drawn.m_nY0 - m_nRadius, 0);
            m_outline.m_nX1 = std::min(m_drawn.m_nX1 + m_nRadius, m_nWidth - 1);
            m_outline.m_nY1 = std::min(m_drawn.m_nY1 + m_nRadius, m_nHeight - 1);
        }
        // One row of scratch space per thread, reused for each row it widens.
        std::vector<float> afNearest(static_cast<std::size_t>(m_nWidth));
#pragma omp for schedule(dynamic, 8)
        for (int y = 0; y < nRows; ++y)
            WidenRow(y, afNearest.data());
    }
    // The vector belongs to this object, and the next Draw overwrites it.
    return m_afOutline;
}
