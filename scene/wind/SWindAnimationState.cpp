/*
 * Turns a wind strength and direction into rows of shader values for one of several wind models.
 * SetTargetStrength and StartDirectionTransition record timed transitions, which Advance then
 * steps: it fixes the time step, updates gust, direction and strength in that order, converts the
 * effective strength into a table position and calls the evaluator of the current kind. The
 * evaluators keep running sums, as legacy phases in m_afPhase and as scroll offsets inside the
 * Games and VFX output rows, so those blocks are state as well as results. GetParameters exposes
 * the block of the current kind, and Reset clears the running sums for a fresh start such as
 * WarmUp.
 */
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>

namespace
{
// The logistic ramp every transition uses: 0.00247 at 0, 0.5 at 0.5, 0.99753 at 1.
float WindLogistic(float fS)
{
    // The curve touches neither 0 nor 1, so Advance puts a finished transition on its target
    // itself instead of relying on this value.
    return 1.0f / (1.0f + std::exp(-(12.0f * fS - 6.0f)));
}

// Both indices must lie inside the table. Advance ensures this, and at the top end it passes the
// same index twice with fraction 0, which yields the last sample unchanged.
float WindLerp(const float* pTable, int nLow, int nHigh, float fFraction)
{
    return pTable[nLow] + (pTable[nHigh] - pTable[nLow]) * fFraction;
}

void SetWindRow(float* pRow, float fX, float fY, float fZ, float fW)
{
    pRow[0] = fX;
    pRow[1] = fY;
    pRow[2] = fZ;
    pRow[3] = fW;
}

// Scrolls a noise offset (the first three floats of a row) against the wind.
void ScrollWindOffset(float* pRow, const float* pDirection, float fStepTimesSpeed)
{
    // Subtracts from what the row already holds, so the offset is a running sum over all advances.
    // The fourth float is left for the caller, which stores a different value there.
    for (int i = 0; i < 3; ++i)
        pRow[i] -= fStepTimesSpeed * pDirection[i];
}

void ClearWindOffset(float* pRow)
{
    // The fourth float survives, since it is no part of the offset.
    pRow[0] = pRow[1] = pRow[2] = 0.0f;
}

// Has static lifetime, so GetActiveCommon can hand out a reference to it.
const SWindCommonParams kDefaultWindCommon;
} // namespace

float Normalize(float afVector[3])
{
    const float fLength =
        std::sqrt(afVector[0] * afVector[0] + afVector[1] * afVector[1] + afVector[2] * afVector[2]);
    // A zero vector skips the division and keeps its value. The returned 0 lets
    // StartDirectionTransition recognise a midpoint that has no direction.
    if (fLength > 0.0f)
    {
        for (int i = 0; i < 3; ++i)
            afVector[i] /= fLength;
    }
    return fLength;
}

SWindAnimationState::SWindAnimationState(std::int32_t nKind) : m_nKind(nKind)
{
}

SWindAnimationState::SWindAnimationState(const SWindAnimationState& other)
{
    *this = other;
}

SWindAnimationState& SWindAnimationState::operator=(const SWindAnimationState& other)
{
    // The outputs, phases and transition values below must all be copied together: leaving one out
    // would make the copy jump on its next advance.
    if (&other == this)
        return *this;
    m_nKind = other.m_nKind;
    m_sLegacy = other.m_sLegacy;
    m_sGames = other.m_sGames;
    m_sVfx = other.m_sVfx;
    m_sLumberyard = other.m_sLumberyard;
    // Always this state's own block of its kind, also when the other was never updated and
    // points nowhere: a copy never reads another state's settings.
    if (m_nKind == WIND_KIND_GAMES)
        m_pActiveParams = &m_sGames.m_sCommon;
    else if (m_nKind == WIND_KIND_VFX)
        m_pActiveParams = &m_sVfx.m_sCommon;
    else if (m_nKind == WIND_KIND_LUMBERYARD)
        m_pActiveParams = &m_sLumberyard.m_sCommon;
    else
        m_pActiveParams = &m_sLegacy.m_sCommon;
    m_sLegacyOutput = other.m_sLegacyOutput;
    // The Games and VFX rows hold accumulated scroll offsets, so these blocks cannot simply be
    // recomputed from the parameters.
    m_sGamesOutput = other.m_sGamesOutput;
    m_sVfxOutput = other.m_sVfxOutput;
    m_sLumberyardOutput = other.m_sLumberyardOutput;
    m_fTime = other.m_fTime;
    m_fTimeStep = other.m_fTimeStep;
    m_bGustsAllowed = other.m_bGustsAllowed;
    m_fGust = other.m_fGust;
    m_fGustTarget = other.m_fGustTarget;
    m_fGustStartTime = other.m_fGustStartTime;
    m_fGustStartValue = other.m_fGustStartValue;
    m_fGustRiseEnd = other.m_fGustRiseEnd;
    m_fGustHoldEnd = other.m_fGustHoldEnd;
    m_fGustFallEnd = other.m_fGustFallEnd;
    // With the generator state copied, the copy draws the same gust sequence as its source from
    // here on, yet the two advance separately.
    m_uRandom = other.m_uRandom;
    m_fStrength = other.m_fStrength;
    m_fTargetStrength = other.m_fTargetStrength;
    m_fEffectiveStrength = other.m_fEffectiveStrength;
    m_fStrengthStartTime = other.m_fStrengthStartTime;
    m_fStrengthEndTime = other.m_fStrengthEndTime;
    m_fStrengthStart = other.m_fStrengthStart;
    std::copy_n(other.m_vDirection, 3, m_vDirection);
    std::copy_n(other.m_vTargetDirection, 3, m_vTargetDirection);
    std::copy_n(other.m_vStartDirection, 3, m_vStartDirection);
    std::copy_n(other.m_vMidDirection, 3, m_vMidDirection);
    m_fDirectionStartTime = other.m_fDirectionStartTime;
    m_fDirectionEndTime = other.m_fDirectionEndTime;
    std::copy_n(other.m_afPhase, 10, m_afPhase);
    return *this;
}

const SWindCommonParams& SWindAnimationState::GetActiveCommon() const
{
    // Before a block is selected, the defaults give response times of 5 and 2.5 and a gust
    // frequency of 0, with which UpdateGust starts no gust.
    return m_pActiveParams != nullptr ? *m_pActiveParams : kDefaultWindCommon;
}

void SWindAnimationState::SelectActiveParams()
{
    if (m_nKind >= WIND_KIND_LEGACY_CUSTOM && m_nKind <= WIND_KIND_LEGACY_PALM)
        m_pActiveParams = &m_sLegacy.m_sCommon;
    else if (m_nKind == WIND_KIND_GAMES)
        m_pActiveParams = &m_sGames.m_sCommon;
    else if (m_nKind == WIND_KIND_VFX)
        m_pActiveParams = &m_sVfx.m_sCommon;
    else if (m_nKind == WIND_KIND_LUMBERYARD)
        m_pActiveParams = &m_sLumberyard.m_sCommon;
}

const float* SWindAnimationState::GetParameters() const
{
    // The pointer leads into this state: its values change in place with the next Advance, and it
    // is valid only as long as the state lives. The block length depends on the kind: 60 floats
    // for legacy, 48 for Games, 84 for VFX and 10 for Lumberyard.
    if (m_nKind >= WIND_KIND_LEGACY_CUSTOM && m_nKind <= WIND_KIND_LEGACY_PALM)
        return &m_sLegacyOutput.m_aafRows[0][0];
    if (m_nKind == WIND_KIND_GAMES)
        return &m_sGamesOutput.m_aafRows[0][0];
    if (m_nKind == WIND_KIND_VFX)
        return &m_sVfxOutput.m_aafRows[0][0];
    if (m_nKind == WIND_KIND_LUMBERYARD)
        return m_sLumberyardOutput.m_afValues;
    return nullptr;
}

void SWindAnimationState::SetTargetStrength(float fStrength)
{
    // Compared with the target, not the moving strength: a refill with the same target lets the
    // running transition finish instead of starting it again from wherever it is.
    if (fStrength == m_fTargetStrength)
        return;
    // Half of the response time is a fixed minimum and the other half grows with the size of the
    // change. With a response of 5, going from 0 to 1 takes 2.5 + 2.5 = 5, while 0.2 to 0.4 takes
    // 2.5 + 0.5 = 3.
    const float fResponse = GetActiveCommon().m_fStrengthResponseTime;
    m_fStrengthStartTime = m_fTime;
    // Starting from the current strength, not the old target, lets a new target interrupt a
    // running transition without a large jump.
    m_fStrengthStart = m_fStrength;
    m_fTargetStrength = fStrength;
    m_fStrengthEndTime = m_fTime + fResponse * 0.5f + std::fabs(fStrength - m_fStrength) * fResponse * 0.5f;
}

void SWindAnimationState::StartDirectionTransition(const float afDirection[3])
{
    // Unlike SetTargetStrength, this has no test for an unchanged target: each call restarts the
    // transition from the present direction.
    const float fResponse = GetActiveCommon().m_fDirectionResponseTime;
    std::copy_n(afDirection, 3, m_vTargetDirection);
    m_fDirectionStartTime = m_fTime;
    std::copy_n(m_vDirection, 3, m_vStartDirection);
    const float fDot = afDirection[0] * m_vDirection[0] + afDirection[1] * m_vDirection[1] +
                       afDirection[2] * m_vDirection[2];
    // For unit vectors the dot product maps the angle to a share from 0 to 1. With a response of
    // 2.5, an unchanged direction takes 1.25, a right angle 1.875 and a reversal 2.5.
    m_fDirectionEndTime = m_fTime + fResponse * 0.5f + (1.0f - (fDot + 1.0f) * 0.5f) * fResponse * 0.5f;

    for (int i = 0; i < 3; ++i)
        m_vMidDirection[i] = (m_vStartDirection[i] + afDirection[i]) * 0.5f;
    // Opposite directions have no midpoint: turn through a horizontal side instead, so that the
    // wind never passes through a zero vector.
    if (Normalize(m_vMidDirection) < 1.0e-3f)
    {
        // The start direction turned a quarter circle around the vertical axis: (1, 0, 0) gives
        // (0, 1, 0).
        m_vMidDirection[0] = -m_vStartDirection[1];
        m_vMidDirection[1] = m_vStartDirection[0];
        m_vMidDirection[2] = 0.0f;
        if (Normalize(m_vMidDirection) < 1.0e-3f)
        {
            // A vertical start such as (0, 0, 1) has no horizontal part to turn, so the x axis
            // serves as the side.
            m_vMidDirection[0] = 1.0f;
            m_vMidDirection[1] = 0.0f;
            m_vMidDirection[2] = 0.0f;
        }
    }
}

void SWindAnimationState::Advance(float fTime, bool bUpdate)
{
    // The negated test catches NaN as well as negative times. It also keeps the recorded time at 0
    // or above, so that -1 can only mean that no advance has happened yet.
    if (!(fTime > 0.0f))
        fTime = 0.0f;
    // The first advance gets a step of 0, so phases and offsets do not leap by the whole start
    // time. A time earlier than the last one gives a negative step, which runs them backwards.
    m_fTimeStep = m_fTime == -1.0f ? 0.0f : fTime - m_fTime;
    m_fTime = fTime;

    if (!bUpdate)
    {
        // Strength, direction and gust stay frozen on this path. The rest rows overwrite the Games
        // and VFX scroll offsets with 0, whereas the legacy phases in m_afPhase are kept.
        WriteRestValues();
        return;
    }

    // Runs before the strength is stepped, so a gust that starts now is sized by the strength of
    // the previous update. When gusts are off, the gust drops to 0 at once, without a fall.
    if (m_bGustsAllowed != 0 && m_nKind != WIND_KIND_LUMBERYARD)
        UpdateGust(fTime);
    else
        m_fGust = 0.0f;

    // Direction: half linear, half logistic, along two legs through the midpoint.
    {
        const float fSpan = m_fDirectionEndTime - m_fDirectionStartTime;
        // An empty span counts as finished, which keeps a new state on its target direction. The
        // clamp holds the start direction's end of the ramp if time moves back before the
        // transition began.
        const float fF = fSpan == 0.0f ? 1.0f : std::clamp((fTime - m_fDirectionStartTime) / fSpan, 0.0f, 1.0f);
        if (fF >= 1.0f)
        {
            // The ramp stops short of 1; a finished transition sits on its target.
            std::copy_n(m_vTargetDirection, 3, m_vDirection);
        }
        else
        {
            const float fG = WindLogistic(fF);
            // The mean of the linear and logistic values. At fF = 0.25 the logistic gives 0.047,
            // so fH is about 0.149 and the direction is about 30% along the first leg.
            const float fH = (fF - fG) * 0.5f + fG;
            for (int i = 0; i < 3; ++i)
            {
                // Each leg covers half of fH, hence the factor 2. Both formulas give the midpoint
                // at 0.5, so the turn is continuous there.
                m_vDirection[i] = fH < 0.5f
                                      ? m_vStartDirection[i] + (m_vMidDirection[i] - m_vStartDirection[i]) * 2.0f * fH
                                      : m_vMidDirection[i] +
                                            (m_vTargetDirection[i] - m_vMidDirection[i]) * 2.0f * (fH - 0.5f);
            }
        }
        // Blending two unit vectors cuts across the arc and comes out shorter than 1. Normalizing
        // restores the length, on which the scroll speeds and the anchor position depend.
        Normalize(m_vDirection);
    }

    // Strength: pure logistic.
    {
        const float fSpan = m_fStrengthEndTime - m_fStrengthStartTime;
        const float fS = fSpan == 0.0f ? 0.0f : std::clamp((fTime - m_fStrengthStartTime) / fSpan, 0.0f, 1.0f);
        if (fS >= 1.0f)
            m_fStrength = m_fTargetStrength;
        else
            m_fStrength = m_fStrengthStart + WindLogistic(fS) * (m_fTargetStrength - m_fStrengthStart);
    }

    int nSamples = knWindLegacySamples;
    if (m_nKind == WIND_KIND_LUMBERYARD)
    {
        // This model takes no gust and reads no strength tables, so its strength is neither summed
        // nor clamped here.
        m_fEffectiveStrength = m_fStrength;
    }
    else
    {
        // The clamp to 0..1 is what keeps the table position computed below within the samples.
        m_fEffectiveStrength = std::max(std::min(m_fStrength + m_fGust, 1.0f), 0.0f);
        if (m_nKind == WIND_KIND_VFX)
            nSamples = knWindVfxSamples;
        else if (m_nKind == WIND_KIND_GAMES)
            nSamples = knWindGamesSamples;
    }

    // Spreads strength 0..1 over the sample intervals. With 10 samples, 0.5 gives 4.5: samples 4
    // and 5 with fraction 0.5. Strength 1 gives 9, where sample 10 would lie past the end, so both
    // indices become 9.
    const float fB = float(nSamples - 1) * m_fEffectiveStrength;
    int nLow = int(fB);
    int nHigh = nLow + 1;
    float fFraction = 0.0f;
    if (nHigh >= nSamples)
        nLow = nHigh = nSamples - 1;
    else if (nLow < 0)
        nLow = nHigh = 0;
    else
        fFraction = fB - float(nLow);

    if (m_nKind >= WIND_KIND_LEGACY_CUSTOM && m_nKind <= WIND_KIND_LEGACY_PALM)
        EvaluateLegacy(nLow, nHigh, fFraction);
    else if (m_nKind == WIND_KIND_GAMES)
        EvaluateGames(nLow, nHigh, fFraction);
    else if (m_nKind == WIND_KIND_VFX)
        EvaluateVfx(nLow, nHigh, fFraction);
    else if (m_nKind == WIND_KIND_LUMBERYARD)
        EvaluateLumberyard();
}

void SWindAnimationState::EvaluateLegacy(int nLow, int nHigh, float fFraction)
{
    const SWindLegacyParams& p = m_sLegacy;
    // The order here fixes the phase slots, and the loops below find theirs by arithmetic: 1 +
    // nLevel for branches and 3 + 3 * nGroup for leaf groups. Moving an entry would feed a row
    // with another motion's phase.
    const float* apFrequencies[10] = {p.m_afGlobalFrequency,  p.m_afBranchFrequency[0], p.m_afBranchFrequency[1],
                                      p.m_afRippleFrequency1, p.m_afTumbleFrequency1,   p.m_afTwitchFrequency1,
                                      p.m_afRippleFrequency2, p.m_afTumbleFrequency2,   p.m_afTwitchFrequency2,
                                      p.m_afFrondRippleFrequency};
    // Phase grows by frequency times step instead of being frequency times total time. If the
    // frequency rises from 2 to 4 at time 10, the product would jump from 20 to 40, while the sum
    // just grows faster.
    for (int k = 0; k < 10; ++k)
        m_afPhase[k] += WindLerp(apFrequencies[k], nLow, nHigh, fFraction) * m_fTimeStep;

    const auto L = [&](const float* pTable) { return WindLerp(pTable, nLow, nHigh, fFraction); };
    float(*aRows)[4] = m_sLegacyOutput.m_aafRows;
    const float* d = m_vDirection;
    SetWindRow(aRows[0], d[0], d[1], d[2], m_fEffectiveStrength);
    // The anchor lies downwind of its centre by the product of both scales. The vertical offset is
    // added before scaling, so with scales 2 and 3 an offset of 0.5 raises the anchor by 3.
    const float fAnchor = p.m_fAnchorScale * p.m_fAnchorDistanceScale;
    SetWindRow(aRows[1], d[0] * fAnchor + p.m_vAnchorCentre[0], d[1] * fAnchor + p.m_vAnchorCentre[1],
               (d[2] + p.m_fAnchorVerticalOffset) * fAnchor + p.m_vAnchorCentre[2], m_fTime);
    SetWindRow(aRows[2], m_afPhase[0], L(p.m_afGlobalDistance), p.m_fTreeHeight == 0.0f ? 1.0f : p.m_fTreeHeight,
               p.m_fHeightExponent);
    // The other three floats of this row are not written here and keep what the initial state or
    // WriteRestValues put there.
    aRows[3][0] = L(p.m_afGlobalDirectionAdherence);

    for (int nLevel = 0; nLevel < 2; ++nLevel)
    {
        const SWindLegacyBranchParams& b = p.m_asBranch[nLevel];
        float* pFirst = aRows[4 + 2 * nLevel];
        float* pSecond = aRows[5 + 2 * nLevel];
        SetWindRow(pFirst, m_afPhase[1 + nLevel], L(b.m_afDistance), b.m_fSwayBias, b.m_fSwayFrequency);
        // Flags 3 and 9 belong to the two branch levels. Only when its flag is set does a level's
        // direction adherence grow with the anchor scale.
        const bool bDirectional = p.m_abFeature[3 + 6 * nLevel] != 0;
        pSecond[0] = L(b.m_afWhip);
        pSecond[1] = L(b.m_afDirectionAdherence) * (bDirectional ? p.m_fAnchorScale : 1.0f);
        pSecond[2] = b.m_fTurbulence;
    }

    for (int nGroup = 0; nGroup < 2; ++nGroup)
    {
        const SWindLegacyLeafGroupParams& g = p.m_asLeafGroup[nGroup];
        // Group 0 uses phases 3 to 5 and rows 8 to 10, group 1 phases 6 to 8 and rows 11 to 13.
        const int nPhase = 3 + 3 * nGroup;
        float(*aGroupRows)[4] = aRows + 8 + 3 * nGroup;
        SetWindRow(aGroupRows[0], m_afPhase[nPhase], L(g.m_afRippleDistance), g.m_fLeewardFactor,
                   m_afPhase[nPhase + 1]);
        SetWindRow(aGroupRows[1], L(g.m_afTumbleFlip), L(g.m_afTumbleTwist), L(g.m_afTumbleDirectionAdherence),
                   L(g.m_afTwitchThrow));
        const float fTwitch = L(nGroup == 0 ? p.m_afTwitchFrequency1 : p.m_afTwitchFrequency2);
        // Sharpness is divided by the frequency, so a near-zero frequency yields 0 instead of a
        // huge or infinite value. Sharpness 20 at frequency 4 gives 50.
        aGroupRows[2][0] = fTwitch < 0.001f ? 0.0f : 10.0f * g.m_fTwitchSharpness / fTwitch;
        aGroupRows[2][1] = m_afPhase[nPhase + 2];
    }

    SetWindRow(aRows[14], m_afPhase[9], L(p.m_afFrondRippleDistance), p.m_fFrondRippleTile,
               p.m_fFrondLightingScalar);
}

void SWindAnimationState::EvaluateGames(int nLow, int nHigh, float fFraction)
{
    const SWindGamesParams& p = m_sGames;
    const auto L = [&](const float* pTable) { return WindLerp(pTable, nLow, nHigh, fFraction); };
    float(*aRows)[4] = m_sGamesOutput.m_aafRows;

    // The shared motion fills rows 3 and 4, the two levels rows 5 to 8, all with the same layout.
    const SWindGamesGroupParams* apGroups[3] = {&p.m_sShared, &p.m_asLevel[0], &p.m_asLevel[1]};
    for (int g = 0; g < 3; ++g)
    {
        const SWindGamesGroupParams& group = *apGroups[g];
        float* pOffset = aRows[3 + 2 * g];
        // The output row is itself the accumulator, so only its fourth float may be assigned here.
        // A speed of 2 over a step of 0.5 moves the offset by 0.1 against the wind.
        ScrollWindOffset(pOffset, m_vDirection, m_fTimeStep * L(group.m_afSpeed) * 0.1f);
        pOffset[3] = group.m_fIndependence;
        SetWindRow(aRows[4 + 2 * g], L(group.m_afBend), L(group.m_afOscillation), L(group.m_afTurbulence),
                   L(group.m_afFlexibility));
    }
    ScrollWindOffset(aRows[9], m_vDirection, m_fTimeStep * L(p.m_sRipple.m_afSpeed) * 0.1f);
    aRows[9][3] = p.m_sRipple.m_fIndependence;

    const float* d = m_vDirection;
    SetWindRow(aRows[0], d[0], d[1], d[2], m_fEffectiveStrength);
    SetWindRow(aRows[1], p.m_sTreeBox.m_afMin[0], p.m_sTreeBox.m_afMin[1], p.m_sTreeBox.m_afMin[2],
               p.m_sRipple.m_fStartHeight);
    SetWindRow(aRows[2], p.m_sTreeBox.m_afMax[0], p.m_sTreeBox.m_afMax[1], p.m_sTreeBox.m_afMax[2],
               p.m_afStretchLimit[0]);
    SetWindRow(aRows[10], L(p.m_sRipple.m_afPlanar), L(p.m_sRipple.m_afDirectional), L(p.m_sRipple.m_afFlexibility),
               p.m_sRipple.m_fShimmer);
    aRows[11][0] = p.m_afStretchLimit[1];
}

void SWindAnimationState::EvaluateVfx(int nLow, int nHigh, float fFraction)
{
    const SWindVfxParams& p = m_sVfx;
    const auto L = [&](const float* pTable) { return WindLerp(pTable, nLow, nHigh, fFraction); };
    float(*aRows)[4] = m_sVfxOutput.m_aafRows;
    // A flat or empty tree has no height to divide by.
    const float fPerHeight = p.m_fTreeHeight > 0.0f ? 1.0f / p.m_fTreeHeight : 0.05f;

    const float* d = m_vDirection;
    SetWindRow(aRows[0], d[0], d[1], d[2], m_fEffectiveStrength);
    // Does not reuse fPerHeight because the fallback differs: without a height this float is 1,
    // while the independence values are scaled by 0.05.
    aRows[1][0] = p.m_fTreeHeight > 0.0f ? 1.0f / p.m_fTreeHeight : 1.0f;
    SetWindRow(aRows[2], p.m_afModelScalars[0], p.m_afModelScalars[1], p.m_afModelScalars[2], p.m_afModelScalars[3]);

    for (int r = 0; r < 5; ++r)
    {
        const SWindVfxBranchParams& b = p.m_asBranch[r];
        float* pOffset = aRows[3 + 2 * r];
        ScrollWindOffset(pOffset, m_vDirection, m_fTimeStep * L(b.m_afFrequency));
        // The first branch entry passes this field on unscaled. The others are divided by the tree
        // height, so 1 becomes 0.02 at a height of 50.
        pOffset[3] = r == 0 ? b.m_fStartOrIndependence : b.m_fStartOrIndependence * fPerHeight;
        // Only the bend is capped at 1; the other table values go out as interpolated.
        SetWindRow(aRows[4 + 2 * r], std::min(L(b.m_afBend), 1.0f), L(b.m_afTurbulence), L(b.m_afTwistOrFlexibility),
                   b.m_fChaos);
    }

    ScrollWindOffset(aRows[13], m_vDirection, m_fTimeStep * L(p.m_afFrondTurbulenceFrequency));
    aRows[13][3] = p.m_fFrondTurbulenceIndependence * fPerHeight;
    aRows[14][0] = L(p.m_afFrondBend);
    aRows[14][1] = L(p.m_afFrondTurbulenceAmount);
    aRows[14][2] = p.m_fFrondTurbulenceRipple;

    for (int g = 0; g < 2; ++g)
    {
        const SWindVfxLeafGroupParams& leaf = p.m_asLeafGroup[g];
        // Each leaf group takes three rows, 15 to 17 and 18 to 20. The first two of each carry
        // separate scroll offsets, for turbulence and flutter.
        float(*aGroupRows)[4] = aRows + 15 + 3 * g;
        ScrollWindOffset(aGroupRows[0], m_vDirection, m_fTimeStep * L(leaf.m_afTurbulenceFrequency));
        aGroupRows[0][3] = leaf.m_fTurbulenceIndependence * fPerHeight;
        ScrollWindOffset(aGroupRows[1], m_vDirection, m_fTimeStep * L(leaf.m_afFlutterFrequency));
        aGroupRows[1][3] = L(leaf.m_afBend);
        aGroupRows[2][0] = L(leaf.m_afTurbulenceAmount);
        aGroupRows[2][1] = L(leaf.m_afFlutterAmount);
    }
}

void SWindAnimationState::EvaluateLumberyard()
{
    const SWindLumberyardParams& p = m_sLumberyard;
    // A flat list of ten floats instead of rows. Strength goes out as a plain value, and the
    // tuning values pass through unchanged.
    float* v = m_sLumberyardOutput.m_afValues;
    v[0] = m_vDirection[0];
    v[1] = m_vDirection[1];
    v[2] = m_vDirection[2];
    v[3] = m_fEffectiveStrength;
    v[4] = m_fTime;
    v[5] = p.m_fBending;
    v[6] = p.m_fBranchAmplitude;
    v[7] = p.m_fEdgesAmplitude;
    v[8] = p.m_fDetailFrequency;
    v[9] = p.m_fTreeHeight > 0.0f ? 1.0f / p.m_fTreeHeight : 1.0f;
}

void SWindAnimationState::WriteRestValues()
{
    if (m_nKind >= WIND_KIND_LEGACY_CUSTOM && m_nKind <= WIND_KIND_LEGACY_PALM)
    {
        float(*aRows)[4] = m_sLegacyOutput.m_aafRows;
        for (int r = 0; r < 15; ++r)
            SetWindRow(aRows[r], 0.0f, 0.0f, 0.0f, 0.0f);
        SetWindRow(aRows[0], 1.0f, 0.0f, 0.0f, 0.0f);
        SetWindRow(aRows[2], 0.0f, 0.0f, 1.0f, 1.0f);
        // The -1 entries in rows 3, 5, 7, 10 and 13 sit in floats that EvaluateLegacy leaves
        // alone, so they remain after the wind starts running.
        SetWindRow(aRows[3], 0.0f, -1.0f, -1.0f, -1.0f);
        SetWindRow(aRows[5], 0.0f, 0.0f, 0.0f, -1.0f);
        SetWindRow(aRows[7], 0.0f, 0.0f, 0.0f, -1.0f);
        SetWindRow(aRows[8], 0.0f, 0.0f, 1.0f, 0.0f);
        SetWindRow(aRows[11], 0.0f, 0.0f, 1.0f, 0.0f);
        SetWindRow(aRows[10], 1.0f, 0.0f, -1.0f, -1.0f);
        SetWindRow(aRows[13], 1.0f, 0.0f, -1.0f, -1.0f);
        SetWindRow(aRows[14], 0.0f, 0.0f, 0.0f, 1.0f);
    }
    else if (m_nKind == WIND_KIND_GAMES)
    {
        float(*aRows)[4] = m_sGamesOutput.m_aafRows;
        SetWindRow(aRows[0], 1.0f, 0.0f, 0.0f, 0.0f);
        // At rest the box is a unit cube around the origin, not the tree's own box, which
        // EvaluateGames writes on the next running update.
        SetWindRow(aRows[1], -0.5f, -0.5f, -0.5f, 0.0f);
        SetWindRow(aRows[2], 0.5f, 0.5f, 0.5f, 0.0f);
        for (int r = 3; r <= 10; ++r)
            SetWindRow(aRows[r], 0.0f, 0.0f, 0.0f, 0.0f);
        aRows[11][0] = 0.0f;
    }
    else if (m_nKind == WIND_KIND_VFX)
    {
        float(*aRows)[4] = m_sVfxOutput.m_aafRows;
        SetWindRow(aRows[0], 1.0f, 0.0f, 0.0f, 0.0f);
        aRows[1][0] = 1.0f;
        // The model scalars do not depend on the wind, so they are the same at rest as in
        // EvaluateVfx.
        const float* s = m_sVfx.m_afModelScalars;
        SetWindRow(aRows[2], s[0], s[1], s[2], s[3]);
        for (int r = 3; r <= 20; ++r)
            SetWindRow(aRows[r], 0.0f, 0.0f, 0.0f, 0.0f);
    }
    else if (m_nKind == WIND_KIND_LUMBERYARD)
    {
        std::fill_n(m_sLumberyardOutput.m_afValues, 10, 0.0f);
        m_sLumberyardOutput.m_afValues[0] = 1.0f;
    }
}

void SWindAnimationState::Reset()
{
    // Strength, direction, gust and generator state are not touched, so a replay after this call
    // continues from them and draws new gusts.
    m_fTime = -1.0f;
    m_fTimeStep = 0.0f;
    std::fill_n(m_afPhase, 10, 0.0f);
    // These are the rows that the evaluators pass to ScrollWindOffset, cleared for both models
    // whatever the current kind. A new scrolling row has to be added to its list, or its old
    // offset would outlive a reset.
    for (int r : {3, 5, 7, 9})
        ClearWindOffset(m_sGamesOutput.m_aafRows[r]);
    for (int r : {3, 5, 7, 9, 11, 13, 15, 16, 18, 19})
        ClearWindOffset(m_sVfxOutput.m_aafRows[r]);
}

void SWindAnimationState::WarmUp(float fStart, float fDuration, float fStep)
{
    Reset();
    // A step that does not move forward would never reach the end: advance once.
    if (!(fStep > 0.0f))
    {
        Advance(fStart, true);
        return;
    }
    // The time is summed step by step in floats, as every player of the wind does, so a warm-up
    // ends on the same update as the frames that follow it (1/24 over 10 s: 240 updates).
    const float fEnd = fStart + fDuration;
    // The end time is included. From 0 over 1 with a step of 0.25 there are five updates, the
    // first with a time step of 0. A negative duration runs none.
    for (float fTime = fStart; fTime <= fEnd; fTime += fStep)
        Advance(fTime, true);
}
