/*
 * Copies the output values of a wind state into frame structs with named fields, one function for
 * each of four wind kinds. Each function reads its own output block only: direction and strength
 * first, then repeated groups found by a fixed row stride. Values pass through unchanged, except
 * that a zero level length in the Vfx block becomes 1. The indices below are the row layout
 * itself, so they must change together with the code that fills the rows. The structs hold copies
 * and go stale once the state advances.
 */
#include "geometry/wind/SWindFrames.h"

#include "scene/wind/SWindAnimationState.h"

namespace
{
// Takes the first three floats of a row; callers read the fourth themselves, as it carries a
// separate scalar.
SVector3 WindFrameRowVector(const float* pRow)
{
    return {pRow[0], pRow[1], pRow[2]};
}
} // namespace

SWindLegacyFrame GetWindLegacyFrame(const SWindAnimationState& state)
{
    const float(*r)[4] = state.m_sLegacyOutput.m_aafRows;
    SWindLegacyFrame f;
    f.m_vecDirection = WindFrameRowVector(r[0]);
    f.m_fStrength = r[0][3];
    f.m_vecAnchor = WindFrameRowVector(r[1]);
    f.m_fTime = r[1][3];
    f.m_fGlobalPhase = r[2][0];
    f.m_fGlobalDistance = r[2][1];
    f.m_fGlobalHeight = r[2][2];
    f.m_fGlobalHeightExponent = r[2][3];
    f.m_fGlobalDirectionAdherence = r[3][0];
    // Each level takes two rows from row 4 on: level 0 reads rows 4 and 5, level 1 reads rows 6
    // and 7.
    for (int n = 0; n < 2; ++n)
    {
        SWindLegacyBranchFrame& b = f.m_asBranch[n];
        const float* p = r[4 + 2 * n];
        const float* q = r[5 + 2 * n];
        b.m_fPhase = p[0];
        b.m_fDistance = p[1];
        b.m_fTwitch = p[2];
        b.m_fTwitchFreqScale = p[3];
        b.m_fWhip = q[0];
        b.m_fDirectionAdherence = q[1];
        b.m_fTurbulence = q[2];
    }
    // Each leaf group takes three rows from row 8 on: group 0 reads rows 8 to 10, group 1 rows 11
    // to 13, which ends just before the frond row 14.
    for (int g = 0; g < 2; ++g)
    {
        SWindLegacyLeafFrame& l = f.m_asLeaf[g];
        const float* p = r[8 + 3 * g];
        const float* q = r[9 + 3 * g];
        const float* t = r[10 + 3 * g];
        l.m_fRipplePhase = p[0];
        l.m_fRippleDistance = p[1];
        l.m_fLeewardScalar = p[2];
        l.m_fTumblePhase = p[3];
        l.m_fTumbleFlip = q[0];
        l.m_fTumbleTwist = q[1];
        l.m_fTumbleDirectionAdherence = q[2];
        l.m_fTwitchThrow = q[3];
        l.m_fTwitchExponent = t[0];
        l.m_fTwitchPhase = t[1];
    }
    f.m_fFrondRipplePhase = r[14][0];
    f.m_fFrondRippleDistance = r[14][1];
    f.m_fFrondRippleTile = r[14][2];
    f.m_fFrondRippleLightingScalar = r[14][3];
    return f;
}

SWindGamesFrame GetWindGamesFrame(const SWindAnimationState& state)
{
    const float(*r)[4] = state.m_sGamesOutput.m_aafRows;
    SWindGamesFrame f;
    f.m_vecDirection = WindFrameRowVector(r[0]);
    f.m_fStrength = r[0][3];
    // A box corner fills three floats, so the fourth of its row carries an unrelated scalar.
    f.m_vecBoxMin = WindFrameRowVector(r[1]);
    f.m_fHeightStart = r[1][3];
    f.m_vecBoxMax = WindFrameRowVector(r[2]);
    f.m_fStretchLimit1 = r[2][3];
    // Two rows per group from row 3 on; the last group ends at row 8, just before the ripple rows.
    for (int g = 0; g < 3; ++g)
    {
        SWindGamesGroupFrame& group = f.m_asGroup[g];
        const float* p = r[3 + 2 * g];
        const float* q = r[4 + 2 * g];
        group.m_vecFlow = WindFrameRowVector(p);
        group.m_fIndependence = p[3];
        group.m_fBend = q[0];
        group.m_fOscillation = q[1];
        group.m_fTurbulence = q[2];
        group.m_fFlexibility = q[3];
    }
    f.m_sRipple.m_vecFlow = WindFrameRowVector(r[9]);
    f.m_sRipple.m_fIndependence = r[9][3];
    f.m_sRipple.m_fPlanar = r[10][0];
    f.m_sRipple.m_fDirectional = r[10][1];
    f.m_sRipple.m_fFlexibility = r[10][2];
    f.m_sRipple.m_fShimmer = r[10][3];
    f.m_fStretchLimit2 = r[11][0];
    return f;
}

SWindVfxFrame GetWindVfxFrame(const SWindAnimationState& state)
{
    const float(*r)[4] = state.m_sVfxOutput.m_aafRows;
    SWindVfxFrame f;
    f.m_vecDirection = WindFrameRowVector(r[0]);
    f.m_fStrength = r[0][3];
    f.m_fInverseHeight = r[1][0];
    // Only an exact zero is replaced; negative lengths pass through.
    for (int k = 0; k < 4; ++k)
    {
        // Level lengths divide the distances along the levels; a level the model has not measured
        // counts as length 1, as the model itself stores it.
        f.m_afLevelLength[k] = r[2][k] != 0.0f ? r[2][k] : 1.0f;
    }
    // Two rows per entry from row 3 on: entry 0 reads rows 3 and 4, entry 4 reads rows 11 and 12.
    for (int b = 0; b < 5; ++b)
    {
        SWindVfxBranchFrame& branch = f.m_asBranch[b];
        const float* p = r[3 + 2 * b];
        const float* q = r[4 + 2 * b];
        branch.m_vecFlow = WindFrameRowVector(p);
        branch.m_fIndependence = p[3];
        branch.m_fBend = q[0];
        branch.m_fTurbulence = q[1];
        branch.m_fFlexibility = q[2];
        branch.m_fChaos = q[3];
    }
    f.m_sFrond.m_vecFlow = WindFrameRowVector(r[13]);
    f.m_sFrond.m_fIndependence = r[13][3];
    f.m_sFrond.m_fBend = r[14][0];
    f.m_sFrond.m_fTurbulence = r[14][1];
    f.m_sFrond.m_fRipple = r[14][2];
    // Three rows per group from row 15 on, so group 1 reads rows 18 to 20.
    for (int g = 0; g < 2; ++g)
    {
        SWindVfxLeafFrame& leaf = f.m_asLeaf[g];
        const float* p = r[15 + 3 * g];
        const float* q = r[16 + 3 * g];
        const float* t = r[17 + 3 * g];
        leaf.m_vecFlow = WindFrameRowVector(p);
        leaf.m_fIndependence = p[3];
        leaf.m_vecFlutterFlow = WindFrameRowVector(q);
        leaf.m_fBend = q[3];
        leaf.m_fTurbulence = t[0];
        leaf.m_fFlutter = t[1];
    }
    return f;
}

SWindLumberyardFrame GetWindLumberyardFrame(const SWindAnimationState& state)
{
    // This block is a flat run of ten floats, not rows of four.
    const float* v = state.m_sLumberyardOutput.m_afValues;
    SWindLumberyardFrame f;
    f.m_vecDirection = {v[0], v[1], v[2]};
    f.m_fStrength = v[3];
    f.m_fTime = v[4];
    f.m_fBend = v[5];
    f.m_fBranchAmplitude = v[6];
    f.m_fLeafAmplitude = v[7];
    f.m_fDetailFrequency = v[8];
    f.m_fInverseHeight = v[9];
    return f;
}
