/*
 * Moves one vertex by summing offsets for whole-tree sway, two branch levels, and frond ripple or
 * leaf motion. Option flags on the vertex switch the parts on, and the geometry type chooses
 * between frond and leaf. Each part returns an offset, not a point, and the sum is added to the
 * rest position once at the end. A memo carries the waves that neighbouring vertices share; its
 * entries are keyed by little more than phase and weight, so it must start fresh whenever the
 * frame, the placement or the options change.
 */
#include "geometry/wind/WindVertexModels.h"

#include "geometry/wind/WindMaths.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
SVector3 LegacyPlacement(const SLegacyWindVertex& v)
{
    return {v.m_afSceneFrame[0], v.m_afSceneFrame[1], v.m_afSceneFrame[2]};
}

// Flags repeat in blocks, six per branch level and five per leaf group, so callers add 6 * n or 5
// * nGroup to the name of the first block's flag.
bool LegacyOption(const SLegacyWindVertex& v, int nOption)
{
    return v.m_anOptions[nOption] != 0;
}

// Comparing bits lets a NaN match itself and keeps 0.0 apart from -0.0, so a memo hit returns
// exactly what a recomputation would.
bool LegacySameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The sway distance of the whole tree reads only the frame and the placement.
float LegacyGlobalDistance(const SLegacyWindVertex& v, SLegacyWindMemo& memo)
{
    // There is no key here: the first vertex evaluated with this memo fixes the distance for all
    // later ones.
    if (memo.m_bGlobal)
        return memo.m_fGlobalDistance;
    const SWindLegacyFrame& f = v.m_sFrame;
    const SVector3 g = LegacyPlacement(v);
    const float fPhase = f.m_fGlobalPhase;
    const float afIn[4] = {fPhase + g.x, float(double(fPhase) * 0.8 + double(g.y)), 0.0f, 0.0f};
    float w[4];
    SmoothTriangleWave4(afIn, w);
    // The wave part swings with time, while height times adherence adds a steady lean along the
    // wind.
    memo.m_fGlobalDistance = (w[1] * w[1] + w[0]) * f.m_fGlobalDistance + f.m_fGlobalHeight * f.m_fGlobalDirectionAdherence;
    memo.m_bGlobal = true;
    return memo.m_fGlobalDistance;
}

SVector3 LegacyGlobalMotion(const SLegacyWindVertex& v, const SVector3& P, SLegacyWindMemo& memo)
{
    const SWindLegacyFrame& f = v.m_sFrame;
    const SVector3& W = f.m_vecDirection;
    const float H = f.m_fGlobalHeight;
    // The lowest quarter of the height gets a ratio of 0. With H = 10 and an exponent of 2, a
    // point at 7.5 gives a ratio of 0.5 and a factor of 0.25; the ratio reaches its cap of 1 at
    // 12.5.
    float k = std::pow(std::min(1.0f, std::max(0.0f, P.z - 0.25f * H) / H), f.m_fGlobalHeightExponent);
    k *= LegacyGlobalDistance(v, memo);
    SVector3 Q(P.x + k * W.x, P.y + k * W.y, P.z);
    // Scales the swayed point back to its old distance from the origin, so the tree bends without
    // growing longer. The length check avoids a division by zero.
    if (LegacyOption(v, LEGACY_GLOBAL_PRESERVE_SHAPE))
    {
        const float r = P.Length();
        const float fLength = Q.Length();
        if (fLength > 0.0f)
            Q *= r / fLength;
    }
    return Q - P;
}

// The level's oscillation value; afWave receives the four wave outputs.
float LegacyOscillation(const SLegacyWindVertex& v, int n, float afWave[4]);

// The oscillation reads only the frame and the level's weight and phase, which the vertices of one
// branch share.
float LegacyOscillation(const SLegacyWindVertex& v, int n, float afWave[4], SLegacyWindMemo& memo)
{
    SLegacyWindMemo::SLevel& m = memo.m_asLevel[n];
    const SLegacyWindLevel& level = v.m_asLevel[n];
    if (!m.m_bValid || !LegacySameBits(m.m_fWeight, level.m_fWeight) ||
        !LegacySameBits(m.m_fPhaseOffset, level.m_fPhaseOffset))
    {
        m.m_fValue = LegacyOscillation(v, n, m.m_afWave);
        m.m_fWeight = level.m_fWeight;
        m.m_fPhaseOffset = level.m_fPhaseOffset;
        m.m_bValid = true;
    }
    // The waves are copied on a hit as well, because the directional styles read the fourth one
    // for their whip term.
    std::copy_n(m.m_afWave, 4, afWave);
    return m.m_fValue;
}

float LegacyOscillation(const SLegacyWindVertex& v, int n, float afWave[4])
{
    const SWindLegacyBranchFrame& b = v.m_sFrame.m_asBranch[n];
    const SLegacyWindLevel& level = v.m_asLevel[n];
    const bool bWhip = LegacyOption(v, LEGACY_BRANCH_WHIP + 6 * n);
    const float m = level.m_fWeight;
    const float fBase = level.m_fPhaseOffset + b.m_fPhase;
    // The whip wave runs ahead of the base phase by 1 - m, so at full weight the two coincide and
    // lighter parts of the branch are shifted.
    const float fWhipInput = float(1.0 - double(m) + double(fBase));
    float fValue = 0.0f;
    if (LegacyOption(v, LEGACY_BRANCH_OSC_COMPLEX + 6 * n))
    {
        const float afIn[4] = {fBase, fBase * b.m_fTwitchFreqScale,
                               float(double(fBase) * double(b.m_fTwitchFreqScale) * 0.5), bWhip ? fWhipInput : 0.0f};
        SmoothTriangleWave4(afIn, afWave);
        const float q = afWave[2] * afWave[1];
        // Two rounds push the product towards 1 or -1 and keep its sign: q = 0.5 gives 0.75 and
        // then 0.875.
        const float q1 = (1.0f - std::fabs(q)) * q + q;
        const float q2 = (1.0f - std::fabs(q)) * q1 + q;
        // Twitch blends the sharpened wave with the plain one, and the sharpened share fades as
        // the strength nears 1.
        fValue = q2 * b.m_fTwitch * (1.0f - v.m_sFrame.m_fStrength) + (1.0f - b.m_fTwitch) * afWave[0];
    }
    else
    {
        const float afIn[4] = {fBase, float(double(fBase) * 0.689), 0.0f, fWhipInput};
        SmoothTriangleWave4(afIn, afWave);
        // The second wave runs at 0.689 of the rate and modulates the first, so successive swings
        // differ in size.
        fValue = afWave[0] * afWave[1] + afWave[0];
    }
    // A weight of 0 makes the factor 1, so the base of a branch does not whip.
    if (bWhip)
        fValue *= b.m_fWhip * afWave[3] * m + 1.0f;
    return fValue;
}

// Turbulence and whip scaling of the directional styles.
float LegacyDirectionalScale(const SLegacyWindVertex& v, int n, float fSecondSine, const float afWave[4])
{
    const SWindLegacyBranchFrame& b = v.m_sFrame.m_asBranch[n];
    const float c = v.m_asLevel[n].m_fCode;
    float u = 1.0f;
    if (LegacyOption(v, LEGACY_BRANCH_TURBULENCE + 6 * n))
    {
        const float A = std::sin(b.m_fTurbulence * v.m_sFrame.m_fTime * 0.1f + c);
        const float B = std::sin(fSecondSine * 0.1f + c);
        // Turbulence only ever lowers the scale for positive values: with both sines at 1 and a
        // turbulence of 0.4, u is 0.6. Whip is added afterwards and can raise it again.
        u = 1.0f - (B * A) * (B * A) * b.m_fTurbulence;
    }
    if (LegacyOption(v, LEGACY_BRANCH_WHIP + 6 * n))
        u += v.m_sFrame.m_fStrength * afWave[3] * b.m_fWhip;
    return u;
}

// The styles are tested in order and the first one set wins; with none set the level adds nothing.
// Only the frond style reads P.
SVector3 LegacyLevelOffset(const SLegacyWindVertex& v, int n, const SVector3& P, SLegacyWindMemo& memo)
{
    const SWindLegacyFrame& f = v.m_sFrame;
    const SWindLegacyBranchFrame& b = f.m_asBranch[n];
    const SLegacyWindLevel& level = v.m_asLevel[n];
    const float m = level.m_fWeight;
    float afWave[4];
    if (LegacyOption(v, LEGACY_BRANCH_SIMPLE + 6 * n))
    {
        const float fValue = LegacyOscillation(v, n, afWave, memo);
        // Only this style normalises the direction; in the other two its stored length scales the
        // swing.
        return level.m_vecDirection.Normalized() * (m * fValue * b.m_fDistance);
    }
    if (LegacyOption(v, LEGACY_BRANCH_DIRECTIONAL + 6 * n))
    {
        const float fValue = LegacyOscillation(v, n, afWave, memo);
        const SVector3 g = LegacyPlacement(v);
        const float u = LegacyDirectionalScale(v, n, g.x + b.m_fPhase + g.y, afWave);
        // The first term pushes along the wind, the second swings along the branch's own
        // direction.
        return f.m_vecDirection * (b.m_fDirectionAdherence * u * m) +
               level.m_vecDirection * (m * fValue * b.m_fDistance);
    }
    if (LegacyOption(v, LEGACY_BRANCH_DIRECTIONAL_FROND + 6 * n))
    {
        const float fValue = LegacyOscillation(v, n, afWave, memo);
        const float o = level.m_fPhaseOffset;
        const float u = LegacyDirectionalScale(v, n, o + b.m_fPhase + o, afWave);
        const SVector3 q = P + level.m_vecDirection * (m * fValue * b.m_fDistance);
        // Moves the swung point q part of the way to the anchor: a factor of 0 leaves q, a factor
        // of 1 lands on the anchor. Subtracting P turns the result into an offset.
        return (f.m_vecAnchor - q) * (b.m_fDirectionAdherence * u * m) + q - P;
    }
    return {};
}

// The tumble and twitch waves read only the frame, the leaf group and the leaf's phase c, which
// the corners of one leaf share.
const SLegacyWindMemo::SLeaf& LegacyLeafWaves(const SLegacyWindVertex& v, const SWindLegacyLeafFrame& g, int nGroup,
                                               float c, SLegacyWindMemo& memo)
{
    // The memo holds one leaf at a time, so it helps only when the vertices of a leaf come one
    // after another.
    SLegacyWindMemo::SLeaf& leaf = memo.m_sLeaf;
    if (leaf.m_bValid && leaf.m_nGroup == nGroup && LegacySameBits(leaf.m_fPhase, c))
        return leaf;
    const float fPhase = g.m_fTumblePhase;
    const float afIn[4] = {fPhase + c, float(double(fPhase) * 0.75 - double(c)),
                           float(double(fPhase) * 0.01 + double(c)), fPhase + c};
    SmoothTriangleWave4(afIn, leaf.m_afTumble);
    float E = 0.0f;
    if (LegacyOption(v, LEGACY_LEAF_TWITCH + 5 * nGroup))
    {
        const float I = g.m_fTwitchPhase + c;
        const float afTwitchIn[4] = {c * c + I, 0.87f * I + c, 0.0f, 0.0f};
        float V[4];
        SmoothTriangleWave4(afTwitchIn, V);
        // Maps the product from -1..1 to 0..1. The small floor keeps the base of the power
        // positive, so a negative exponent cannot produce infinity from a zero base.
        const float F = std::max(1e-9f, (V[1] * V[0] * V[1] + 1.0f) * 0.5f);
        // A large exponent turns the wave into short jerks: with 10, a value of 0.9 gives about
        // 0.35 but 0.5 only about 0.001.
        E = std::pow(std::min(1.0f, F), g.m_fTwitchExponent) * g.m_fTwitchThrow;
    }
    leaf.m_fTwitch = E;
    leaf.m_fPhase = c;
    leaf.m_nGroup = nGroup;
    leaf.m_bValid = true;
    return leaf;
}

// Turns the vertex about the leaf anchor in two steps, first a twist about the leaf axis, then a
// flip that also turns the leaf with the wind. Both angles scale with the weight m, so a weight of
// 0 leaves the leaf at rest.
SVector3 LegacyLeafTumble(const SLegacyWindVertex& v, const SWindLegacyLeafFrame& g, int nGroup, float m, float c,
                          const SVector3& P, SLegacyWindMemo& memo)
{
    const SVector3& W = v.m_sFrame.m_vecDirection;
    const SVector3& a = v.m_vecAnchor;
    const SVector3& L = v.m_vecLeafAxis;
    const SVector3 vecOffset = P - a;
    const float fLength = vecOffset.Length();
    // A vertex on the anchor is the pivot itself and has no direction to normalise.
    if (fLength == 0.0f)
        return {};
    const SLegacyWindMemo::SLeaf& leaf = LegacyLeafWaves(v, g, nGroup, c, memo);
    const float* T = leaf.m_afTumble;
    const SWindMatrix Ra = RotationFromAxisAngle(L, (T[1] * T[1] + T[0]) * m * g.m_fTumbleTwist);
    const float D = std::clamp(L.Dot(W), -1.0f, 1.0f);
    // The cross product vanishes when the leaf axis is parallel to the wind; the z part, then 1 or
    // -1, still gives a usable rotation axis.
    const SVector3 K = (L.Cross(W) + SVector3(0.0f, 0.0f, D)).Normalized();
    const double dD = D;
    const float fAngle = float((dD * -0.6981317007977321 * dD - 0.8726646259971648) * dD + 1.5707963267948966);

    const float E = leaf.m_fTwitch;
    const SWindMatrix Rb = RotationFromAxisAngle(
        K, (fAngle * g.m_fTumbleDirectionAdherence + (T[1] - T[0] * T[0]) * g.m_fTumbleFlip + E) * m);
    // Scaling back to the measured length keeps the vertex at its distance from the anchor.
    return a + (Rb * (Ra * vecOffset)).Normalized() * fLength - P;
}

SVector3 LegacyLeafMotion(const SLegacyWindVertex& v, const SVector3& P, SLegacyWindMemo& memo)
{
    const int nGroup = v.m_fLeafGroup2 > 0.0f ? 1 : 0;
    const SWindLegacyLeafFrame& g = v.m_sFrame.m_asLeaf[nGroup];
    const SVector3& W = v.m_sFrame.m_vecDirection;
    const SVector3& a = v.m_vecAnchor;
    const SVector3 gp = LegacyPlacement(v);

    float m = v.m_fLeafWeight;
    if (LegacyOption(v, LEGACY_LEAF_OCCLUSION + 5 * nGroup))
    {
        // A leaf straight above the trunk has no side towards the wind: it counts as half sheltered.
        double e = 0.5;
        const float fHorizontal = std::sqrt(a.x * a.x + a.y * a.y);
        // The value is 1 where the anchor lies against the wind direction and 0 where it lies
        // along it. With a leeward scalar of 0.4 the weight is multiplied by 1 on the first side,
        // 0.4 on the second and 0.7 halfway between.
        if (fHorizontal > 0.0f)
            e = (1.0 - double((a.x / fHorizontal) * W.x + (a.y / fHorizontal) * W.y)) * 0.5;
        const float fE = float(e);
        m *= (1.0f - fE) * g.m_fLeewardScalar + fE;
    }

    SVector3 vecOffset;
    const bool bNormalRipple = LegacyOption(v, LEGACY_LEAF_RIPPLE_VERTEX_NORMAL + 5 * nGroup);
    if (bNormalRipple || LegacyOption(v, LEGACY_LEAF_RIPPLE_COMPUTED + 5 * nGroup))
    {
        // P is part of this phase, so the corners of a leaf ripple out of step with one another.
        const float x = 10.0f * (gp.x + gp.y + gp.z) + 10.0f * (a.x + a.y + a.z) + 10.0f * (P.x + P.y + P.z) +
                        g.m_fRipplePhase;
        // The vertex normal takes precedence when both ripple options are set.
        const SVector3& D = bNormalRipple ? v.m_vecNormal : v.m_vecLeafRippleDirection;
        vecOffset += D * (g.m_fRippleDistance * SmoothTriangleWave(x) * m);
    }
    if (LegacyOption(v, LEGACY_LEAF_TUMBLE + 5 * nGroup))
    {
        // P is left out here, so vertices with the same anchor get the same phase, turn as one
        // piece and hit the memo.
        const float c = 10.0f * (gp.x + gp.y + gp.z) + 10.0f * (a.x + a.y + a.z);
        vecOffset += LegacyLeafTumble(v, g, nGroup, m, c, P, memo);
    }
    return vecOffset;
}

SVector3 LegacyFrondRipple(const SLegacyWindVertex& v)
{
    const SWindLegacyFrame& f = v.m_sFrame;
    const float fScale = f.m_fFrondRipplePhase * f.m_fFrondRippleTile;
    if (LegacyOption(v, LEGACY_FROND_RIPPLE_ONE_SIDED))
    {
        // Texture coordinates below 0.5 are shifted by 0.75, which puts the two halves of the
        // frond out of step.
        const float x = v.m_vecTexCoord[1] * fScale + (v.m_vecTexCoord[0] < 0.5f ? 0.75f : 0.0f);
        return v.m_vecNormal * (v.m_fFrondWeight * SmoothTriangleWave(x) * f.m_fFrondRippleDistance);
    }
    if (LegacyOption(v, LEGACY_FROND_RIPPLE_TWO_SIDED))
    {
        const float x = v.m_fFrondCoordinate * fScale;
        return v.m_vecFrondDirection * (v.m_fFrondWeight * SmoothTriangleWave(x) * f.m_fFrondRippleDistance);
    }
    return {};
}
} // namespace

void LegacyEvaluateVertex(SLegacyWindVertex& v)
{
    SLegacyWindMemo memo;
    LegacyEvaluateVertex(v, memo);
}

void LegacyEvaluateVertex(SLegacyWindVertex& v, SLegacyWindMemo& memo)
{
    // Kept as a copy of the rest position: global and leaf motion both start from it, so sway does
    // not feed into their heights and phases.
    const SVector3 P = v.m_vecPosition;
    SVector3 vecOffset;
    if (LegacyOption(v, LEGACY_GLOBAL_WIND))
        vecOffset += LegacyGlobalMotion(v, P, memo);

    // Level 2 sways the point as level 1 left it.
    const SVector3 vecLevel1 = LegacyLevelOffset(v, 0, P, memo);
    const SVector3 vecLevel2 = LegacyLevelOffset(v, 1, P + vecLevel1, memo);
    vecOffset += vecLevel1 + vecLevel2;

    // The type is cut to a whole number: 3 ripples as a frond, anything above moves as a leaf, and
    // lower values get only global and branch motion.
    const int nType = int(v.m_fGeometryType);
    if (nType == 3)
        vecOffset += LegacyFrondRipple(v);
    if (nType > 3)
        vecOffset += LegacyLeafMotion(v, P, memo);
    v.m_vecPosition = P + vecOffset;
}
