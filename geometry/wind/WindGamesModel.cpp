/*
 * Moves single vertices by two wind models. The Games model applies leaf ripple, branch level 2,
 * branch level 1 and the shared sway in that order, each to the point the previous step left, with
 * offsets drawn from noise. The Lumberyard model first derives a sway from the frame and the
 * placement, then adds small detail waves and bends the whole vertex. A memo or a sway passed in
 * by the caller saves repeated work, but it holds only for vertices with the same frame and
 * placement.
 */
#include "geometry/wind/WindVertexModels.h"

#include "geometry/wind/WindMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double kdGamesTwoPi = 6.283185307179586;

// The placement's position is the first three of the twelve floats; adding it to noise points and
// phases makes separate placements move differently.
SVector3 GamesPlacement(const float afSceneFrame[12])
{
    return {afSceneFrame[0], afSceneFrame[1], afSceneFrame[2]};
}

// Bends one branch level about the segment base below the point, keeping the segment's length.
// The bend reads the frame and the segment only, not the point.
SVector3 GamesSegmentBend(const SGamesWindVertex& v, const SWindGamesGroupFrame& g, const SVector3& D, float fWeight,
                          const SVector3& vecNoisePoint, SGamesWindMemo::SLevel& level, SGamesLatticeCache& cache)
{
    // The key leaves out the frame, the group and the placement, so a memo must not outlive them
    // and each branch level needs its own entry. The comparison is by bits: 0.0 and -0.0 count as
    // different, which costs only a recomputation.
    const float afKey[7] = {D.x, D.y, D.z, fWeight, vecNoisePoint.x, vecNoisePoint.y, vecNoisePoint.z};
    if (level.m_bValid && std::memcmp(level.m_afKey, afKey, sizeof(afKey)) == 0)
        return level.m_vecOffset;
    const SVector3& W = v.m_sFrame.m_vecDirection;
    const float fAlong = W.Dot(D);
    // The upward part grows with how closely the segment follows the wind. For W = D = (1, 0, 0)
    // the push runs along (1, 0, 1) normalised; for a segment at right angles to the wind it is W
    // itself.
    const SVector3 V = (W + SVector3(0.0f, 0.0f, fAlong * fAlong)).Normalized();
    const SVector3 p =
        GamesPlacement(v.m_afSceneFrame) + g.m_vecFlow + vecNoisePoint * g.m_fIndependence + V * (fWeight * g.m_fFlexibility);
    const SVector3 N = GamesNoiseOffset(p, cache);
    level.m_vecOffset =
        ((V * N.x + SVector3(0.0f, 0.0f, g.m_fTurbulence * N.y)) * g.m_fOscillation + V * g.m_fBend) * fWeight;
    std::copy_n(afKey, 7, level.m_afKey);
    level.m_bValid = true;
    return level.m_vecOffset;
}

SVector3 GamesLevelBend(const SGamesWindVertex& v, const SWindGamesGroupFrame& g, const SVector3& P,
                        const SVector3& D, float fWeight, const SVector3& vecNoisePoint, float fStretchLimit,
                        SGamesWindMemo::SLevel& level, SGamesLatticeCache& cache)
{
    const float L = fWeight * fStretchLimit;
    // Written as a negation so that a NaN length also leaves the point alone.
    if (!(L > 0.0f))
        return P;
    const SVector3 vecOffset = GamesSegmentBend(v, g, D, fWeight, vecNoisePoint, level, cache);
    const SVector3 vecBase = P - D * L;
    // The point stays L away from the base. With D = (0, 0, 1), L = 2 and an offset of (2, 0, 0),
    // it goes from 2 above the base to about 1.41 up and 1.41 aside. D must have unit length, or a
    // zero offset would still move the point.
    return vecBase + (D * L + vecOffset).Normalized() * L;
}

float LumberyardFrac(float x)
{
    return x - std::floor(x);
}

// Gives 1 at whole numbers and 0 halfway between them: 0.75 becomes 0.5.
float LumberyardTri(float x)
{
    return std::fabs(2.0f * LumberyardFrac(x) - 1.0f);
}

SVector3 LumberyardDetailBending(const SLumberyardWindVertex& v, const SLumberyardWindSway& sway, SVector3 Q)
{
    const SWindLumberyardFrame& f = v.m_sFrame;
    const float fTime = f.m_fTime;
    const float k = sway.m_fDetailScale;
    const float c = sway.m_fPlacementPhase + v.m_vecColor.y;
    const float q = fTime + c;
    // The position enters this phase, so edge flutter differs across the mesh, while q depends on
    // time, placement and colour alone.
    const float fPhase = (Q.x + Q.y + Q.z) * c + fTime;
    const float DF = f.m_fDetailFrequency;
    // The 0.5 puts each wave on the zero of LumberyardTri, so a detail scale of 0, as in still
    // air, gives no detail motion.
    const float s1 = (2.0f * LumberyardFrac(1.975f * fPhase) - 1.0f) * DF * k + 0.5f;
    const float s2 = (2.0f * LumberyardFrac(0.793f * fPhase) - 1.0f) * DF * k + 0.5f;
    const float s3 = (2.0f * LumberyardFrac(0.375f * q) - 1.0f) * DF * k + 0.5f;
    const float s4 = (2.0f * LumberyardFrac(0.193f * q) - 1.0f) * DF * k + 0.5f;
    const float fEdge = LumberyardTri(s2) + LumberyardTri(s1);
    const float fEdgeScale = v.m_vecColor.x * f.m_fLeafAmplitude * fEdge;
    Q.x += fEdgeScale * v.m_vecNormal.x;
    Q.y += fEdgeScale * v.m_vecNormal.y;
    Q.z += (1.0f - v.m_vecColor.z) * f.m_fBranchAmplitude * (LumberyardTri(s4) + LumberyardTri(s3));
    return Q;
}
} // namespace

void GamesEvaluateVertex(SGamesWindVertex& v)
{
    SGamesWindMemo memo;
    GamesEvaluateVertex(v, memo);
}

void GamesEvaluateVertex(SGamesWindVertex& v, SGamesWindMemo& memo)
{
    SGamesLatticeCache& cache = memo.m_sLattice;
    const SWindGamesFrame& f = v.m_sFrame;
    const SVector3& W = f.m_vecDirection;
    const SVector3 g = GamesPlacement(v.m_afSceneFrame);
    SVector3 P = v.m_vecPosition;

    if (v.m_bRipple != 0)
    {
        const SWindGamesRippleFrame& r = f.m_sRipple;
        const float w = v.m_fRippleWeight;
        const SVector3 N =
            GamesNoiseOffset(g + r.m_vecFlow + P * r.m_fIndependence + W * (r.m_fFlexibility * w), cache);
        P += (W * ((N.x + 0.25f) * r.m_fDirectional) + SVector3(0.0f, 0.0f, N.y * r.m_fPlanar)) * w;
    }
    // Level 2 goes before level 1, so the level 1 bend carries the point as level 2 has already
    // moved it. Memo entry 1 belongs to level 2 and entry 0 to level 1.
    if (v.m_bLevel2 != 0)
        P = GamesLevelBend(v, f.m_asGroup[2], P, v.m_vecDirection2, v.m_fWeight2, v.m_vecNoisePoint2, f.m_fStretchLimit2,
                           memo.m_asLevel[1], cache);
    if (v.m_bLevel1 != 0)
        P = GamesLevelBend(v, f.m_asGroup[1], P, v.m_vecDirection1, v.m_fWeight1, v.m_vecNoisePoint1, f.m_fStretchLimit1,
                           memo.m_asLevel[0], cache);

    const float r = P.Length();
    const float fTop = f.m_vecBoxMax.z;
    // A tree without height has nothing above its start height to sway.
    if (v.m_bShared != 0 && r > 0.0f && fTop > 0.0f)
    {
        const SWindGamesGroupFrame& s = f.m_asGroup[0];
        // With a top of 10 and a start of 0.2, a point at height 6 gets (6 - 2) / 10 = 0.4 and so
        // a weight of 0.16; at or below height 2 the weight is 0.
        const float fAbove = std::max(0.0f, P.z - fTop * f.m_fHeightStart) / fTop;
        const float h = fAbove * fAbove;
        const SVector3 N = GamesNoiseOffset(g + s.m_vecFlow + W * (h * s.m_fFlexibility), cache);
        const SVector3 vecOffset =
            ((W * N.x + SVector3(W.y, -W.x, 0.0f) * (s.m_fTurbulence * N.y)) * s.m_fOscillation + W * s.m_fBend) * h;
        // Restoring the distance from the origin makes the tree lean instead of stretch.
        P = (P + vecOffset).Normalized() * r;
    }
    v.m_vecPosition = P;
}

SLumberyardWindSway LumberyardFrameSway(const SLumberyardWindVertex& v)
{
    const SWindLumberyardFrame& f = v.m_sFrame;
    const SVector3 g = GamesPlacement(v.m_afSceneFrame);
    const float fTime = f.m_fTime;

    SLumberyardWindSway sway;
    float x = 0.25f * f.m_fStrength * f.m_vecDirection.x;
    float y = 0.25f * f.m_fStrength * f.m_vecDirection.y;
    // Soft limit: a length l becomes 2l / (l + 2), which stays below 2. A strength of 8 along x
    // gives l = 2 and ends as 1; a strength of 24 gives 6 and ends as 1.5.
    const float fWindLength = std::sqrt(x * x + y * y);
    x *= 2.0f / (fWindLength + 2.0f);
    y *= 2.0f / (fWindLength + 2.0f);

    // A smaller inverse height means a slower sway: 0.1 gives c = 3 and a frequency of 0.4 / 4 +
    // 0.2 = 0.3. Zero skips the division and gives 0.6.
    const float c = f.m_fInverseHeight > 0.0f ? 0.3f / f.m_fInverseHeight : f.m_fInverseHeight;
    const float fFrequency = float(0.4 / (double(c) + 1.0)) + 0.2f;
    const float fMain = float(std::sin(double(float(double(g.x) * 0.125) + fTime * fFrequency) * kdGamesTwoPi));
    const float fCross =
        float(std::sin(double(float(double(fFrequency) * 1.125) * fTime + float(double(g.y) * 0.125)) * kdGamesTwoPi));
    sway.m_fX = x;
    sway.m_fY = y;
    sway.m_fMainScaled = fMain * (y * 0.002f + x * 0.008f);
    sway.m_fCrossScaled = fCross * (y * 0.008f - x * 0.002f);
    sway.m_fLength = std::sqrt(x * x + y * y);
    const float B = std::sqrt((x + sway.m_fMainScaled) * (x + sway.m_fMainScaled) +
                              (y + sway.m_fCrossScaled) * (y + sway.m_fCrossScaled));
    sway.m_fDetailScale = float(0.6 * double(B));
    sway.m_fPlacementPhase = 2.0f * (g.x + g.y + g.z);
    return sway;
}

void LumberyardEvaluateVertex(SLumberyardWindVertex& v)
{
    LumberyardEvaluateVertex(v, LumberyardFrameSway(v));
}

void LumberyardEvaluateVertex(SLumberyardWindVertex& v, const SLumberyardWindSway& sway)
{
    const SWindLumberyardFrame& f = v.m_sFrame;
    const float x = sway.m_fX;
    const float y = sway.m_fY;
    const float A = sway.m_fLength;
    const SVector3 Q = LumberyardDetailBending(v, sway, v.m_vecPosition * 0.3f);

    // The bend grows with the square of the height, because N squares a term linear in Q.z.
    const float r = 0.1f * f.m_fBend;
    const float fBendRoot = 2.0f * A * r * Q.z;
    const float N = fBendRoot * fBendRoot;
    const float R = Q.Length();
    // With wind along x, 50 * 0.008 lets the main oscillation vary the push between 0.6 and 1.4
    // times x.
    const SVector3 vecBent(Q.x + (50.0f * sway.m_fMainScaled + x) * r * N, Q.y + (50.0f * sway.m_fCrossScaled + y) * r * N,
                           Q.z);
    // Keeps the length the detail step left and undoes the scaling by 0.3.
    v.m_vecPosition = vecBent.Normalized() * (R / 0.3f);
}
