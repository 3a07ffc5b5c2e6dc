/*
 * Tests a step of length fStep against the obstruction scene and bends its direction until it
 * keeps off the surfaces, or reports that it could not. ComputeObstruction works in a fixed order:
 * look-ahead probes that call it again with longer steps, deflection by ray casts, a pull along a
 * nearby surface with noise and bounce, a push away from the closest point, and a final check of
 * the resulting step. The helpers above it supply the angle, the slide along a plane and the noise
 * value. Bounce values and the random cursor live in the caller's settings and carry over from one
 * call to the next.
 */
#include "scene/forces/CForceObject.h"

#include "framework/RandomTable.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelSysApp.h"
#include "scene/forces/SObstructionSettings.h"
#include "scene/SceneRayTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Gives the angle in degrees. A zero-length vector counts as 0 degrees, so it does not exceed a
// positive deflection limit.
float ObstructionAngle(const SVector3& vecA, const SVector3& vecB)
{
    const float fLengths = vecA.Length() * vecB.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float fCos = vecA.Dot(vecB) / fLengths;
    // Rounding can push the cosine of parallel vectors just past 1 or -1, where acos would return
    // NaN.
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * 57.2957763671875f;
}

// Moves the point along the normal by its signed distance to the plane, which needs a unit normal.
// With normal (0,1,0) and a plane through (0,2,0), the point (0,5,0) is 3 away and lands on
// (0,2,0).
SVector3 ObstructionProjectOntoPlane(const SVector3& vecPoint, const SVector3& vecNormal, const SVector3& vecOnPlane)
{
    return vecPoint - vecNormal * (vecPoint - vecOnPlane).Dot(vecNormal);
}

// The step from P of length a towards the plane through vecOnPlane with unit normal n, heading for
// the projection of vecToward.
SVector3 ObstructionSlideAlongPlane(const SVector3& vecP, const SVector3& vecToward, const SVector3& vecNormal,
                         const SVector3& vecOnPlane, float fStep)
{
    const SVector3 vecProjected = ObstructionProjectOntoPlane(vecP, vecNormal, vecOnPlane);
    const SVector3 vecTangent = (ObstructionProjectOntoPlane(vecToward, vecNormal, vecOnPlane) - vecProjected).Normalized();
    // The step is the long side of a right triangle and the distance to the plane is one short
    // side, so this is the other: step 5 at distance 3 slides 4 along the plane. If the plane is
    // farther than the step, abs keeps the root real; step 3 at distance 5 also gives 4.
    const float fS = std::sqrt(std::abs(fStep * fStep - (vecP - vecProjected).LengthSquared()));
    return (vecProjected + vecTangent * fS - vecP).Normalized();
}

// Adds four tables of different length, each read at the same phase with linear interpolation. The
// phase is expected in 0 to 1.
float SampleObstructionNoise(const SPerturbationTable& table, float fPhase)
{
    const float* apOctaves[4] = {table.m_afOctave1, table.m_afOctave2, table.m_afOctave3, table.m_afOctave4};
    const int anCounts[4] = {SPerturbationTable::knOctave1, SPerturbationTable::knOctave2,
                             SPerturbationTable::knOctave3, SPerturbationTable::knOctave4};
    float fSum = 0.0f;
    for (int nOctave = 0; nOctave < 4; ++nOctave)
    {
        const int nCount = anCounts[nOctave];
        const float* pValues = apOctaves[nOctave];
        // With 8 entries, a phase of 0.3 gives position 2.4, so entry 2 is blended 0.4 of the way
        // to entry 3. The last entry blends towards the first, which lets the noise repeat without
        // a jump.
        const int i = std::clamp(int(std::floor(fPhase * float(nCount))), 0, nCount - 1);
        fSum += pValues[i] + (pValues[(i + 1) % nCount] - pValues[i]) * (fPhase * float(nCount) - float(i));
    }
    return fSum;
}
} // namespace

// Returns 0 when nothing stands in the way, 1 when this call or a probe had to bend the path, or
// the give-up action from the settings. vecDirection is input and output, and may have changed
// even when the result is a give-up.
int CForceObject::ComputeObstruction(const SVector3& vecReference, const SVector3& vecPosition,
                                     SVector3& vecDirection, float fStep, float fOffset, float fContact,
                                     SObstructionSettings* pSettings, bool& bHit, bool& bBent,
                                     SVector3* pFirstHit) const
{
    if (pSettings == nullptr || (m_nSource == knSourceMeshAsset && m_uMeshGeometryId == knInvalidGeometryId))
        return knResultFree;
    SObstructionSettings& settings = *pSettings;
    if (settings.m_pScene == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL] Superscene not initialized for obstruction.\n");
        return knResultFree;
    }
    int nLookAheadResult = 0;
    bool bHitRecorded = false;
    const bool bMayRecord = settings.m_bPrimary && pFirstHit != nullptr && settings.m_bRecordHit;
    // Keeps the first contact of the call and ignores later ones. Probes are not primary, so they
    // do not write it.
    const auto RecordHit = [&](const SVector3& vecPoint) {
        if (bMayRecord && !bHitRecorded)
        {
            *pFirstHit = vecPoint;
            bHitRecorded = true;
        }
    };
    // Action 0 lets the step go on although no clear direction was found; the flag lets the caller
    // tell that from a step that was free.
    const auto GiveUp = [&settings]() {
        if (settings.m_nGiveUpAction == 0)
            settings.m_bGaveUpAndKept = true;
        return settings.m_nGiveUpAction;
    };

    // Look-ahead probes with longer steps pull the direction early.
    if (settings.m_bPrimary)
    {
        const int nLookAhead = settings.m_nLookAhead;
        // Runs from the farthest probe to the nearest, so the nearest has the last and strongest
        // say. With a look-ahead of 3 the probes are 4, 3 and 2 steps long and are blended in with
        // weights 0.25, 0.5 and 0.75.
        for (int n = nLookAhead; n >= 1; --n)
        {
            // The copy keeps bounce and give-up changes of the probe out of the real settings, and
            // clearing m_bPrimary stops it from starting probes of its own.
            SObstructionSettings probe = settings;
            probe.m_bPrimary = false;
            SVector3 vecProbe = vecDirection;
            bool bProbeBent = false;
            if (ComputeObstruction(vecReference, vecPosition, vecProbe, float(n + 1) * fStep, fOffset, fContact,
                                   &probe, bHit, bProbeBent, nullptr) != 0)
                nLookAheadResult = 1;
            const SVector3 vecBlended =
                vecDirection + (vecProbe - vecDirection) * (1.0f - float(n) / float(nLookAhead + 1));
            // Opposite directions can cancel to zero, which has no direction to normalize, so the
            // old one stays.
            if (vecBlended.LengthSquared() > 0.0f)
                vecDirection = vecBlended.Normalized();
        }
    }

    // Deflection iterations.
    const int nIterations = std::min(settings.m_nMaxIterations, 30);
    bool bDeflected = false;
    int nTotalHits = 0;
    if (nIterations >= 2)
    {
        SVector3 vecOrigin = vecPosition;
        bool bBackFaceSkipped = false;
        bool bFrontFaceHit = false;
        // Each pass gathers up to 10 hits along the current direction, averages the way around
        // them and tries again with the new direction. A pass without usable hits ends the search.
        for (int nJ = 1; nJ <= nIterations - 1; ++nJ)
        {
            SVector3 vecSumDirection, vecSumNormal;
            int nCount = 0;
            std::uint32_t uLastPrimitive = SSceneRayHit::knNone, uLastGeometry = SSceneRayHit::knNone;
            for (int nCast = 0; nCast < 10; ++nCast)
            {
                SSceneRayHit hit;
                if (!TraceSceneRay(settings.m_pScene, vecOrigin, vecDirection, hit, settings.m_bSkipBackFaces))
                    break;
                // Moves on by a hundredth of a step so the next cast can get past this face.
                // Meeting the same triangle again means it did not, and ends the casts unless a
                // back face has been skipped.
                vecOrigin = vecOrigin + vecDirection * (fStep * 0.01f);
                if (hit.m_uPrimitive == uLastPrimitive && hit.m_uGeometry == uLastGeometry && !bBackFaceSkipped)
                    break;
                uLastPrimitive = hit.m_uPrimitive;
                uLastGeometry = hit.m_uGeometry;
                // Distance is measured from vecPosition, not from the moving origin. With contact
                // 2, a factor of 0.9 and step 1, hits nearer than 2.8 count.
                if (!((hit.m_vecPoint - vecPosition).Length() < fContact * settings.m_fOneMinusTolerance + fStep))
                    break;
                RecordHit(hit.m_vecPoint);
                SVector3 vecNormal = hit.m_vecNormal;
                // A normal pointing along the ray means the face was hit from behind. It is either
                // skipped or turned round, so that a positive offset puts the plane on the side
                // the ray came from.
                if (vecNormal.Dot(vecDirection) >= 0.0f)
                {
                    if (settings.m_bSkipBackFaces)
                    {
                        bBackFaceSkipped = true;
                        continue;
                    }
                    vecNormal = -vecNormal;
                }
                else
                {
                    bFrontFaceHit = true;
                }
                const SVector3 vecUnit = vecNormal.Normalized();
                const SVector3 vecOnPlane = hit.m_vecPoint + vecNormal * fOffset;
                vecSumDirection += ObstructionSlideAlongPlane(vecPosition, hit.m_vecPoint, vecUnit, vecOnPlane, fStep);
                vecSumNormal += vecNormal;
                ++nCount;
            }
            if (nCount == 0)
                break;
            const SVector3 vecA = (vecSumDirection / float(nCount)).Normalized();
            const SVector3 vecM = (vecSumNormal / float(nCount)).Normalized();
            // The first pass slides along the surface; later ones lean more and more towards the
            // averaged normal, straight away from it. With 5 iterations the weights are 0, 0.2,
            // 0.4 and 0.6.
            const float fT = float(nJ - 1) / float(nIterations);
            vecDirection = (vecA + (vecM - vecA) * fT).Normalized();
            if (ObstructionAngle(vecDirection, vecReference) > settings.m_fDeflectionLimit)
                vecDirection = -vecDirection;
            bDeflected = true;
            nTotalHits += nCount;
        }
        // Nothing but back faces was met, so there is no surface to go round and the stages below
        // are left out.
        if (bBackFaceSkipped && !bFrontFaceHit)
        {
            bHit = false;
            return nLookAheadResult;
        }
    }

    SVector3 vecNext = vecPosition + vecDirection * fStep;

    // Follow the surface, with noise and bounce.
    if (settings.m_fFollowStrength > 0.0f && fOffset > 0.0f)
    {
        SVector3 vecClosest;
        if (FindClosestPoint(vecNext, vecClosest, &settings.m_apForces, FLT_MAX))
        {
            // Full pull up to the offset, fading to none at one and a half times the offset. With
            // offset 2, distance 2 gives weight 1, distance 2.5 gives 0.5 squared = 0.25, and
            // distance 3 gives 0.
            const float fRatio = ((vecNext - vecClosest).Length() - fOffset) / (0.5f * fOffset);
            const float fBase = 1.0f - std::min(1.0f, std::max(0.0f, fRatio));
            const float fW = fBase * fBase;
            const SVector3 vecToward = (vecClosest - vecNext).Normalized();
            SSceneRayHit hit;
            // The closest point carries no surface frame, so a ray towards it fetches the binormal
            // to follow.
            if (TraceSceneRay(settings.m_pScene, vecNext, vecToward, hit, false, true))
            {
                const float fX = settings.m_fPathPosition * settings.m_fFollowNoiseTurbulence * settings.m_fTurbulenceScale;
                // Keeps just the fraction, so a path position of any size stays within the range
                // the noise tables accept.
                const float fPhase = fX - std::floor(fX);
                const float fAngle = SampleObstructionNoise(settings.m_sNoise, fPhase) * settings.m_fNoiseAmountScale *
                                         settings.m_fFollowNoiseAmount +
                                     settings.m_fFollowAngle;
                SVector3 vecBinormal = hit.m_vecInterpolatedBinormal;
                if (fAngle != 0.0f)
                {
                    SMatrix3x3 matTurn;
                    matTurn.RotateAxis(SAxisAngle(hit.m_vecNormal.x, hit.m_vecNormal.y, hit.m_vecNormal.z, fAngle));
                    vecBinormal = matTurn.Transform(vecBinormal);
                }
                vecDirection = (vecDirection + vecBinormal * (settings.m_fFollowStrength * fW)).Normalized();
                vecNext = vecPosition + vecDirection * fStep;
            }
            // A new bounce starts when the last one is used up and the step ends almost at the
            // offset distance or nearer.
            if (settings.m_fBounceChance > 0.0f && settings.m_fCurrentBounce <= 0.0f && fW > 0.9f)
            {
                float fBounce = 0.0f;
                const float fR1 = DrawRandom(settings.m_uBounceCursor);
                if (settings.m_fBounceChance * settings.m_fBounceChanceScale > fR1)
                {
                    // The strength lies between this lower end and the full value: strength 2 with
                    // variation 0.25 gives 1.5 to 2 for a random number from 0 to 1. It is drawn
                    // just when the chance test succeeds.
                    const float fLow = settings.m_fBounceStrength * (1.0f - settings.m_fBounceVariation);
                    const float fR2 = DrawRandom(settings.m_uBounceCursor);
                    fBounce = std::max(0.0f, fLow + (settings.m_fBounceStrength - fLow) * fR2) *
                              settings.m_fBounceStrengthScale;
                }
                // A failed draw stores 0, so the next call close to a surface may try again.
                settings.m_fCurrentBounce = fBounce;
                settings.m_fBounceRecoveryStep =
                    fBounce * settings.m_fBounceRecovery * settings.m_fBounceRecoveryScale * 0.05f;
            }
        }
    }

    // After ray hits the distance is taken as unproven, and the loop below has to confirm it. An
    // offset under a tenth of the step is too small to insist on.
    bool bFarEnough = nTotalHits == 0 || fOffset < fStep * 0.1f;

    // Keep off the surface.
    if (settings.m_bPrimary)
    {
        for (int n = 0; n < nIterations; ++n)
        {
            SVector3 vecClosest;
            if (!FindClosestPoint(vecNext, vecClosest, &settings.m_apForces, FLT_MAX))
                break;
            if (!((vecNext - vecClosest).Length() < fContact * settings.m_fOneMinusTolerance))
            {
                bFarEnough = true;
                break;
            }
            RecordHit(vecClosest);
            bDeflected = true;
            const SVector3 vecNormal = (vecNext - vecClosest).Normalized();
            vecDirection = ObstructionSlideAlongPlane(vecPosition, vecClosest, vecNormal, vecClosest + vecNormal * fOffset, fStep);
            vecNext = vecPosition + vecDirection * fStep;
        }
    }

    int nResult = 0;
    // An untouched, clear step passes on what the probes found. A bent probe reports 1 without a
    // limit test here, while a bent primary step must be both clear and within the limit or it
    // gives up.
    if (!bDeflected && bFarEnough)
    {
        nResult = nLookAheadResult;
    }
    else if (!settings.m_bPrimary)
    {
        nResult = 1;
    }
    else if (bFarEnough)
    {
        if (ObstructionAngle(vecDirection, vecReference) > settings.m_fDeflectionLimit)
        {
            bBent = true;
            nResult = GiveUp();
        }
        else
        {
            nResult = 1;
        }
    }
    else
    {
        nResult = GiveUp();
    }
    // Actions above 1 are final. Results 0 and 1 still have to pass the checks below, which can
    // turn either into a give-up.
    if (nResult > 1)
        return nResult;

    // Final checks: the step itself must be clear and within the limit.
    SSceneRayHit hit;
    if (TraceSceneRay(settings.m_pScene, vecPosition, vecDirection, hit, settings.m_bSkipBackFaces) &&
        hit.m_fDistance < fStep)
        nResult = GiveUp();
    if (ObstructionAngle(vecDirection, vecReference) > settings.m_fDeflectionLimit)
    {
        bBent = true;
        nResult = GiveUp();
    }
    if (nResult == 1)
        bHit = true;
    return nResult;
}
