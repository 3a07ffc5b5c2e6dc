/*
 * Turns five handles into a bent strip over a texture and maps points of the straightened
 * rectangle back onto it. SetHandles, DragHandle, MakeLinear and Reset change only the handles;
 * UpdateStraighten then samples the centre line and both side lines into polylines, and the
 * mapping, the pixel copy and the warning search read those. After a handle or aspect change
 * UpdateStraighten has to run, or they still describe the earlier strip. Lengths and directions
 * are measured with x stretched by the material aspect, while handles and finished polylines are
 * stored in plain texture coordinates.
 */
#include "assets/cutout/CCutoutStrip.h"

#include "framework/GeometryQueries.h"

#include <algorithm>
#include <cmath>

namespace
{
SVector3 StripLerp(const SVector3& a, const SVector3& b, float f)
{
    return a + (b - a) * f;
}

float StripLength(const SVector3& v)
{
    return std::sqrt(v.LengthSquared());
}

// A zero vector comes back unchanged instead of dividing by zero, so coincident points lead to a
// zero offset in UpdateStraighten.
SVector3 StripNormalised(const SVector3& v)
{
    const float f = StripLength(v);
    return f > 0.0f ? v * (1.0f / f) : v;
}

// Barycentric weights of p on abc in the plane; all zero for a triangle without area.
std::array<float, 3> StripBarycentric(const SVector3& p, const SVector3& a, const SVector3& b, const SVector3& c)
{
    // Twice the signed area of abc. The weights are divided by it, so its sign cancels and either
    // winding gives the same result.
    const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (det == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    const float w0 = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / det;
    const float w1 = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / det;
    return {w0, w1, 1.0f - w0 - w1};
}
} // namespace

CCutoutStrip::CCutoutStrip()
{
    SetHandles({0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f});
    UpdateStraighten();
}

void CCutoutStrip::SetHandles(const std::array<float, 10>& afHandles)
{
    for (std::size_t i = 0; i < 5; ++i)
        m_aHandles[i] = SVector3(afHandles[2 * i], afHandles[2 * i + 1], 0.0f);
}

std::array<float, 10> CCutoutStrip::GetHandlePairs() const
{
    std::array<float, 10> af{};
    for (std::size_t i = 0; i < 5; ++i)
    {
        af[2 * i] = m_aHandles[i].x;
        af[2 * i + 1] = m_aHandles[i].y;
    }
    return af;
}

void CCutoutStrip::DragHandle(int nHandle, const SVector3& to, bool bAlone)
{
    if (nHandle < 0 || nHandle > 4)
        return;
    const SVector3 target(to.x, to.y, 0.0f);
    if (nHandle == 0)
    {
        // The offset has to be taken before handle 0 is overwritten. With bAlone only the width
        // handle, index 4, moves along, which keeps the strip width.
        const SVector3 offset = target - m_aHandles[0];
        for (std::size_t i = 1; i < 5; ++i)
            if (!bAlone || i == 4)
                m_aHandles[i] = m_aHandles[i] + offset;
        m_aHandles[0] = target;
        return;
    }
    if (nHandle == 3 && !bAlone)
    {
        // Along and across P0->P3 in the displayed frame, where x is stretched by the aspect.
        const float m = m_fMaterialAspect;
        auto shown = [m](const SVector3& p) { return SVector3(m * p.x, p.y, 0.0f); };
        const SVector3 origin = shown(m_aHandles[0]);
        const SVector3 a = shown(m_aHandles[3]) - origin;
        const SVector3 b = shown(target) - origin;
        const float fLength2 = a.x * a.x + a.y * a.y;
        if (fLength2 > 0.0f)
            for (const std::size_t i : {std::size_t(1), std::size_t(2), std::size_t(4)})
            {
                // s and t place the handle along and across P0->P3 as fractions of its length; the
                // same fractions of b turn and scale it. With aspect 1, P0 at (0.5, 0) and P3
                // dragged from (0.5, 1) to (0.5, 2), the width handle at (1, 0) has s = 0, t =
                // -0.5 and lands at (1.5, 0), so the width doubles too.
                const SVector3 p = shown(m_aHandles[i]) - origin;
                const float s = (p.x * a.x + p.y * a.y) / fLength2;
                const float t = (a.x * p.y - a.y * p.x) / fLength2;
                const SVector3 q = origin + SVector3(s * b.x - t * b.y, s * b.y + t * b.x, 0.0f);
                m_aHandles[i] = SVector3(q.x / m, q.y, 0.0f);
            }
    }
    m_aHandles[std::size_t(nHandle)] = target;
}

// Works in the stretched frame and divides by m at the end, because a right angle in the displayed
// frame is not one in texture coordinates unless the aspect is 1.
void CCutoutStrip::MakeLinear()
{
    const float m = m_fMaterialAspect;
    const SVector3 P0(m * m_aHandles[0].x, m_aHandles[0].y, 0.0f);
    const SVector3 P3(m * m_aHandles[3].x, m_aHandles[3].y, 0.0f);
    const SVector3 H(m * m_aHandles[4].x, m_aHandles[4].y, 0.0f);
    const SVector3 d = P3 - P0;
    const SVector3 P1 = P0 + d * 0.25f;
    const SVector3 P2 = P0 + d * 0.75f;
    const float fWidth = StripLength(H - P0);
    const float fLength = StripLength(d);
    const SVector3 P4 = fLength > 0.0f ? P0 + SVector3(-d.y, d.x, 0.0f) * (fWidth / fLength) : P0;
    m_aHandles[1] = SVector3(P1.x / m, P1.y, 0.0f);
    m_aHandles[2] = SVector3(P2.x / m, P2.y, 0.0f);
    m_aHandles[4] = SVector3(P4.x / m, P4.y, 0.0f);
}

void CCutoutStrip::Reset()
{
    SetHandles({0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f});
}

void CCutoutStrip::StraightenPixels(const std::uint32_t* puiTexture, int nTextureWidth, int nTextureHeight,
                                    std::uint32_t* puiOut, int nWidth, int nHeight, std::uint32_t uiBorder) const
{
#pragma omp parallel for schedule(static) if (nHeight >= 64)
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            // Samples pixel centres and flips v because row 0 is the top: with nHeight 4, row 0
            // reads v = 0.875.
            const SVector3 t = MapStraightenedToTexture((float(x) + 0.5f) / float(nWidth),
                                                        1.0f - (float(y) + 0.5f) / float(nHeight));
            std::uint32_t& uiOut = puiOut[std::size_t(y) * std::size_t(nWidth) + std::size_t(x)];
            if (puiTexture == nullptr || !(t.x >= 0.0f && t.x <= 1.0f && t.y >= 0.0f && t.y <= 1.0f))
            {
                uiOut = uiBorder;
                continue;
            }
            // A coordinate of exactly 1 would index one past the end: 1.0 * 256 gives 256, which
            // is held at 255.
            const int tx = std::min(int(t.x * float(nTextureWidth)), nTextureWidth - 1);
            const int ty = std::min(int((1.0f - t.y) * float(nTextureHeight)), nTextureHeight - 1);
            uiOut = puiTexture[std::size_t(ty) * std::size_t(nTextureWidth) + std::size_t(tx)];
        }
}

std::vector<SVector3> CCutoutStrip::SampleStraightenCurve(const SVector3& Q0, const SVector3& Q1, const SVector3& Q2,
                                                          const SVector3& Q3, float& fLength)
{
    // Inner control points of the cubic that passes through Q1 at t = 1/4 and Q2 at t = 3/4.
    const SVector3 R1 = Q1 - Q0 * 0.421875f - Q3 * 0.015625f;
    const SVector3 R2 = Q2 - Q0 * 0.015625f - Q3 * 0.421875f;
    // At t = 1/4 the Bernstein weights are 27/64, 27/64, 9/64 and 1/64, and mirrored at 3/4. R1
    // and R2 hold what is left for the inner points, and 6.3209877 is 4096/648, the inverse
    // determinant of that 2 x 2 system.
    const SVector3 C1 = (R1 * 0.421875f - R2 * 0.140625f) * 6.3209877f;
    const SVector3 C2 = (R2 * 0.421875f - R1 * 0.140625f) * 6.3209877f;
    constexpr int knSamples = 100;
    std::vector<SVector3> aSamples(knSamples);
    std::vector<float> afLength(knSamples, 0.0f);
    for (int i = 0; i < knSamples; ++i)
    {
        const float t = float(i) / float(knSamples - 1);
        const float s = 1.0f - t;
        aSamples[std::size_t(i)] = Q0 * (s * s * s) + C1 * (3.0f * s * s * t) + C2 * (3.0f * s * t * t) + Q3 * (t * t * t);
        if (i > 0)
            afLength[std::size_t(i)] =
                afLength[std::size_t(i - 1)] + StripLength(aSamples[std::size_t(i)] - aSamples[std::size_t(i - 1)]);
    }
    fLength = afLength.back();
    std::vector<SVector3> aOut(knPolylinePoints);
    aOut.front() = Q0;
    aOut.back() = Q3;
    for (int j = 1; j + 1 < knPolylinePoints; ++j)
    {
        // Finds the sample segment that reaches the target length; j = 1 aims for 1/31 of the
        // curve. k starts at 1 so that k - 1 is valid.
        const float fTarget = float(j) * fLength / float(knPolylinePoints - 1);
        std::size_t k = 1;
        while (k + 1 < afLength.size() && afLength[k] < fTarget)
            ++k;
        const float fSpan = afLength[k] - afLength[k - 1];
        const float f = fSpan > 0.0f ? (fTarget - afLength[k - 1]) / fSpan : 0.0f;
        aOut[std::size_t(j)] = StripLerp(aSamples[k - 1], aSamples[k], f);
    }
    return aOut;
}

// Offsets the four centre points to both sides by the half width and runs the same kind of cubic
// through each set, so one index stands for the same v on all three lines.
void CCutoutStrip::UpdateStraighten()
{
    const float m = m_fMaterialAspect;
    SVector3 P[4];
    for (int i = 0; i < 4; ++i)
        P[i] = SVector3(m * m_aHandles[std::size_t(i)].x, m_aHandles[std::size_t(i)].y, 0.0f);
    const SVector3 H(m * m_aHandles[4].x, m_aHandles[4].y, 0.0f);
    const float d = StripLength(H - P[0]);
    // Chords stand in for tangents; an inner point uses the chord between its neighbours, such as
    // P0 to P2 at P1. Only their direction counts, since each is normalised below.
    const SVector3 T[4] = {P[1] - P[0], P[2] - P[0], P[3] - P[1], P[3] - P[2]};
    SVector3 aRight[4];
    SVector3 aLeft[4];
    SVector3 O0;
    for (int i = 0; i < 4; ++i)
    {
        // The tangent turned a quarter clockwise (y up).
        const SVector3 O = StripNormalised(T[i].Cross(SVector3(0.0f, 0.0f, 1.0f))) * d;
        if (i == 0)
            O0 = O;
        aRight[i] = P[i] + O;
        aLeft[i] = P[i] - O;
    }
    float L = 0.0f;
    float fUnused = 0.0f;
    m_aCentre = SampleStraightenCurve(P[0], P[1], P[2], P[3], L);
    m_aRight = SampleStraightenCurve(aRight[0], aRight[1], aRight[2], aRight[3], fUnused);
    m_aLeft = SampleStraightenCurve(aLeft[0], aLeft[1], aLeft[2], aLeft[3], fUnused);
    // Full width over centre length: the default strip at aspect 1 has d = 0.5 and L = 1, which
    // gives 1.
    m_fStripAspect = L > 0.0f ? 2.0f * d / L : 1.0f;
    for (std::vector<SVector3>* pLine : {&m_aCentre, &m_aRight, &m_aLeft})
        for (SVector3& p : *pLine)
            p.x /= m;
    // Keeps the distance d but moves the handle onto the perpendicular at P0, so it agrees with
    // the start of the right line.
    m_aHandles[4] = SVector3((P[0].x + O0.x) / m, P[0].y + O0.y, 0.0f);
}

SVector3 CCutoutStrip::MapStraightenedToTexture(float u, float v) const
{
    // Past the ends the strip does not reach.
    v = std::clamp(v, 0.0f, 1.0f);
    const int c = knPolylinePoints - 1;
    // With 31 segments, v = 0.5 gives 15.5: index 15 and fraction 0.5. At v = 1 both indices are
    // 31 and the fraction is 0.
    const int i = std::min(int(float(c) * v), c);
    const int i1 = std::min(i + 1, c);
    const float f = float(c) * v - float(i);
    const SVector3 C = StripLerp(m_aCentre[std::size_t(i)], m_aCentre[std::size_t(i1)], f);
    const SVector3 Lp = StripLerp(m_aLeft[std::size_t(i)], m_aLeft[std::size_t(i1)], f);
    const SVector3 Rp = StripLerp(m_aRight[std::size_t(i)], m_aRight[std::size_t(i1)], f);
    // u = 0 is the left line, 0.5 the centre and 1 the right line. u is not clamped, so other
    // values extend past the sides.
    if (u < 0.5f)
        return Lp + (C - Lp) * (2.0f * u);
    return C + (Rp - C) * (2.0f * (u - 0.5f));
}

// Compares two opposite corners, the left line's start with (0, 0) and the right line's end with
// (1, 1), which the default strip meets at aspect 1.
bool CCutoutStrip::IsStraightenIdentity() const
{
    const SVector3& a = m_aLeft.front();
    const SVector3& b = m_aRight.back();
    return std::abs(a.x) < 1e-5f && std::abs(a.y) < 1e-5f && std::abs(a.z) < 1e-5f && std::abs(b.x - 1.0f) < 1e-5f &&
           std::abs(b.y - 1.0f) < 1e-5f && std::abs(b.z) < 1e-5f;
}

bool CCutoutStrip::FindUVWarningTriangles(const std::vector<SVector3>& aPoints,
                                          const std::vector<std::int32_t>& anIndices,
                                          const std::vector<SVector3>& aAnchors, int nLevel,
                                          std::vector<std::int32_t>& anMarked) const
{
    anMarked.clear();
    if (nLevel <= 0)
        return false;
    const std::size_t nTriangles = anIndices.size() / 3;
    std::vector<bool> abMarked(nTriangles, nLevel >= 3);
    auto corner = [&](std::size_t t, int k) -> const SVector3& {
        return aPoints[std::size_t(anIndices[3 * t + std::size_t(k)])];
    };
    auto mapped = [&](const SVector3& p) { return MapStraightenedToTexture(p.x, p.y); };
    if (nLevel == 1 || nLevel == 2)
    {
        // The first tolerance is a distance in texture coordinates, the second a fraction of the
        // edge length: at level 1 an edge of 0.5 may deviate by 0.04.
        const float a = nLevel == 1 ? 0.01f : 0.001f;
        const float e = nLevel == 1 ? 0.08f : 0.05f;
        for (const SVector3& anchor : aAnchors)
            for (std::size_t t = 0; t < nTriangles; ++t)
            {
                if (!PointInTriangle(anchor, corner(t, 0), corner(t, 1), corner(t, 2)))
                    continue;
                const std::array<float, 3> w = StripBarycentric(anchor, corner(t, 0), corner(t, 1), corner(t, 2));
                const SVector3 blend =
                    mapped(corner(t, 0)) * w[0] + mapped(corner(t, 1)) * w[1] + mapped(corner(t, 2)) * w[2];
                if (StripLength(mapped(anchor) - blend) > a)
                    abMarked[t] = true;
                // An anchor is judged in the first triangle that contains it, so one on a shared
                // edge does not mark both neighbours.
                break;
            }
        // A mesh edge interpolates linearly, so its midpoint shows the mean of the end mappings,
        // while a bent strip maps the midpoint elsewhere.
        for (std::size_t t = 0; t < nTriangles; ++t)
            for (int k = 0; k < 3 && !abMarked[t]; ++k)
            {
                const SVector3& p = corner(t, k);
                const SVector3& q = corner(t, (k + 1) % 3);
                const SVector3 mid = mapped((p + q) * 0.5f);
                const SVector3 mean = (mapped(p) + mapped(q)) * 0.5f;
                if (StripLength(mid - mean) > e * StripLength(q - p))
                    abMarked[t] = true;
            }
    }
    for (std::size_t t = 0; t < nTriangles; ++t)
        if (abMarked[t])
            anMarked.insert(anMarked.end(), anIndices.begin() + std::ptrdiff_t(3 * t),
                            anIndices.begin() + std::ptrdiff_t(3 * t + 3));
    return !anMarked.empty();
}
