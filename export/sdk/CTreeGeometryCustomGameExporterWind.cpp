/*
 * Converts the wind settings of an animation state into the configuration that the export writes.
 * FillWindConfig copies the common gust and response values, fills the branch records through
 * FillBranch and then handles the ripple. Curves go through CopyScaledCurve and single floats
 * through Finite, so no infinite or undefined number reaches the result.
 */
#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "scene/wind/SWindAnimationState.h"

#include <cmath>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

namespace
{
// An engine cannot recover from an infinite or undefined wind value: such a value becomes 0.
float Finite(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}

void FillBranch(const SWindGamesGroupParams& group, CWindConfigSDKWriter::CBranchWriter& branch, float fScale,
                float fSpeedFactor, bool bScaleIndependence)
{
    CTreeGeometryCustomGameExporter::CopyScaledCurve(group.m_afBend, branch.m_afBend, fScale);
    CTreeGeometryCustomGameExporter::CopyScaledCurve(group.m_afOscillation, branch.m_afOscillation, fScale);
    CTreeGeometryCustomGameExporter::CopyScaledCurve(group.m_afSpeed, branch.m_afSpeed, fSpeedFactor);
    CTreeGeometryCustomGameExporter::CopyScaledCurve(group.m_afTurbulence, branch.m_afTurbulence, 1.0f);
    CTreeGeometryCustomGameExporter::CopyScaledCurve(group.m_afFlexibility, branch.m_afFlexibility, 1.0f);
    branch.m_fIndependence = Finite(group.m_fIndependence * (bScaleIndependence ? fScale : 1.0f));
}
} // namespace

// No length is passed, so pafSamples must hold at least knCurveSamples floats. The product is what
// gets tested, so a finite sample that overflows when scaled also becomes 0.
void CTreeGeometryCustomGameExporter::CopyScaledCurve(const float* pafSamples, std::vector<float>& afCurve,
                                                      float fFactor)
{
    afCurve.resize(CWindConfigSDKWriter::knCurveSamples);
    for (int i = 0; i < CWindConfigSDKWriter::knCurveSamples; ++i)
        afCurve[std::size_t(i)] = Finite(pafSamples[i] * fFactor);
}

void CTreeGeometryCustomGameExporter::FillWindConfigSdk(const SWindAnimationState& state, CWindConfigSDKWriter& wind,
                                                        float fScale)
{
    // Here speeds take the same factor as distances, and independence and shimmer are scaled too.
    FillWindConfig(state, wind, fScale, fScale, true);
}

void CTreeGeometryCustomGameExporter::FillWindConfig(const SWindAnimationState& state, CWindConfigSDKWriter& wind,
                                                     float fScale, float fSpeedFactor, bool bScaleIndependence)
{
    const SWindGamesParams& p = state.m_sGames;
    const SWindCommonParams& c = p.m_sCommon;
    wind.m_cCommon.m_fStrengthResponseTime = Finite(c.m_fStrengthResponseTime);
    wind.m_cCommon.m_fDirectionResponseTime = Finite(c.m_fDirectionResponseTime);
    wind.m_cCommon.m_fGustFrequency = Finite(c.m_fGustFrequency);
    wind.m_cCommon.m_fGustStrengthMin = Finite(c.m_fGustStrengthMin);
    wind.m_cCommon.m_fGustStrengthMax = Finite(c.m_fGustStrengthMax);
    wind.m_cCommon.m_fGustDurationMin = Finite(c.m_fGustDurationMin);
    wind.m_cCommon.m_fGustDurationMax = Finite(c.m_fGustDurationMax);
    wind.m_cCommon.m_fGustRise = Finite(c.m_fGustRiseScalar);
    wind.m_cCommon.m_fGustFall = Finite(c.m_fGustFallScalar);

    // Branch 0 is the shared one, so level n of the source lands in branch n + 1.
    FillBranch(p.m_sShared, wind.m_aBranches[0], fScale, fSpeedFactor, bScaleIndependence);
    FillBranch(p.m_asLevel[0], wind.m_aBranches[1], fScale, fSpeedFactor, bScaleIndependence);
    FillBranch(p.m_asLevel[1], wind.m_aBranches[2], fScale, fSpeedFactor, bScaleIndependence);

    const SWindGamesRippleParams& r = p.m_sRipple;
    CopyScaledCurve(r.m_afPlanar, wind.m_cRipple.m_afPlanar, fScale);
    CopyScaledCurve(r.m_afDirectional, wind.m_cRipple.m_afDirectional, fScale);
    CopyScaledCurve(r.m_afSpeed, wind.m_cRipple.m_afSpeed, fSpeedFactor);
    CopyScaledCurve(r.m_afFlexibility, wind.m_cRipple.m_afFlexibility, 1.0f);
    // A zero scale would divide the shimmer by zero; there is nothing to shimmer then.
    if (!bScaleIndependence)
        wind.m_cRipple.m_fShimmer = Finite(r.m_fShimmer);
    else
        wind.m_cRipple.m_fShimmer = fScale != 0.0f ? Finite(r.m_fShimmer / fScale) : 0.0f;
    // Independence is multiplied by the scale where shimmer is divided by it: at a scale of 2, 0.5
    // becomes 1.0 for the former and 0.25 for the latter.
    wind.m_cRipple.m_fIndependence = Finite(r.m_fIndependence * (bScaleIndependence ? fScale : 1.0f));

    // The start height and the stretch limits are copied without fScale.
    wind.m_fStartHeight = Finite(r.m_fStartHeight);
    wind.m_fLevel1StretchLimit = Finite(p.m_afStretchLimit[0]);
    wind.m_fLevel2StretchLimit = Finite(p.m_afStretchLimit[1]);
    wind.m_bSharedEnabled = p.m_bSharedEnabled != 0;
    wind.m_bLevel1Enabled = p.m_bLevel1Enabled != 0;
    wind.m_bLevel2Enabled = p.m_bLevel2Enabled != 0;
    wind.m_bRippleEnabled = p.m_bRippleEnabled != 0;
    wind.m_bShimmerEnabled = p.m_bShimmer != 0;
}
