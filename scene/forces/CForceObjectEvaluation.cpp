/*
 * Works out the vector that a force yields at a point, either as a plain force or, with bAlign
 * set, for alignment with its own attenuation range. ComputeForce gathers a scalar factor from the
 * caller's scale, the growth animation and the containers, then turns it into a vector by force
 * type. Geometry forces branch off to ComputeGeometryForce, which works from the closest point on
 * the mesh. Attenuation serves both paths. The evaluation is const and may run on worker threads,
 * so it should not change the force.
 */
#include "scene/forces/CForceObject.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "scene/forces/IForceHost.h"
#include "scene/SClosestPointQuery.h"

#include <algorithm>
#include <cfloat>

namespace
{
SVector3 NormalizedForceVector(const SVector3& vec)
{
    return vec.Normalized();
}

// v·M with v a row vector.
SVector3 ForceRowTimesMatrix(const SVector3& vec, const SMatrix3x3& mat)
{
    return mat.Transform(vec);
}
} // namespace

float CForceObject::EvaluateAnimationProfile(float fX)
{
    // The curve is made on demand, so this has to come before the evaluation.
    m_pLifetime->EnsureProfileCurve();
    return m_pLifetime->EvaluateProfile(fX);
}

// Gives 1 up to the start distance and falls to 0 at the end distance. From 10 to 30, a distance
// of 20 gives 0.5 when linear and 0.25 when quadratic. Hard attenuation looks at the end distance
// only, and an unknown type counts as full effect.
float CForceObject::Attenuation(bool bAlign, float fDistance, bool bContainer) const
{
    const std::int32_t nType = bAlign ? m_nAlignAttenuationType : m_nAttenuationType;
    const float fEnd = bAlign ? m_fAlignDistance : m_fDistance;
    const float fStart = bAlign ? m_fAlignStart : m_fStart;
    switch (nType)
    {
    case knAttenuationNone:
        // No attenuation means full effect at any distance for a force itself, but no effect
        // outside a container.
        return bContainer ? 0.0f : 1.0f;
    case knAttenuationLinear:
    case knAttenuationQuadratic:
    {
        // Without a falloff the range is a hard edge at the start; the edge itself still counts
        // as inside, so the factor never divides by zero.
        if (fEnd <= fStart)
            return fDistance <= fStart ? 1.0f : 0.0f;
        const float fX = (fDistance - fStart) / (fEnd - fStart);
        if (nType == knAttenuationLinear)
            return 1.0f - std::clamp(fX, 0.0f, 1.0f);
        // Inside the start distance fX is negative, and without this exit the square below would
        // rise above 1.
        if (fX < 0.0f)
            return 1.0f;
        const float fRest = 1.0f - std::min(fX, 1.0f);
        return fRest * fRest;
    }
    case knAttenuationHard:
        return fDistance <= fEnd ? 1.0f : 0.0f;
    default:
        return 1.0f;
    }
}

void CForceObject::ComputeForce(bool bAlign, int nAxis, float fScale, const SVector3& vecSeasonPoint,
                                const SMatrix3x3& matFrameA, const SVector3& vecPoint, const SMatrix3x3& matFrameB,
                                const SVector3& vecDirection, const SVector3& vecReference, SVector3& vecOut,
                                int nBehaviorIndex) const
{
    // Cleared first, so the early returns here and in ComputeGeometryForce leave a zero vector.
    vecOut = SVector3();
    nAxis = std::clamp(nAxis, 0, 2);
    float fD = fScale;

    // Growth animation.
    std::int32_t nFrame = 0;
    // A duration of 0 switches the animation off. Starting at frame 10 with a duration of 20,
    // frame 15 reads the profile at 0.25; frames up to 10 read it at 0 and frames from 30 on at 1.
    if (m_nDuration != 0 && m_pHost != nullptr && m_pHost->GetGrowthFrame(nFrame))
    {
        float fM = 0.0f;
        if (nFrame >= m_nStartFrame + m_nDuration)
            fM = 1.0f;
        else if (nFrame > m_nStartFrame)
            fM = float(nFrame - m_nStartFrame) / float(m_nDuration);
        // Made once under a lock, so workers may be first.
        m_pProfile->EnsureProfileCurve();
        fD *= m_pProfile->EvaluateProfile(fM);
    }

    // Containers.
    if (!m_apInclude.empty())
    {
        // The largest factor among the including containers counts, so one that holds the point is
        // enough; the loop ends at 1 because it cannot rise further.
        float fH = 0.0f;
        for (const CForceObject* pContainer : m_apInclude)
        {
            if (fH >= 1.0f)
                break;
            if (pContainer->IsInside(vecPoint))
                fH = 1.0f;
            else
                fH = std::max(fH, std::clamp(Attenuation(bAlign, 0.0f, true), 0.0f, 1.0f));
        }
        fD *= fH;
    }
    if (!m_apExclude.empty())
    {
        // The reverse of the above: the smallest factor counts, and a single container around the
        // point brings the force to 0.
        float fH = 1.0f;
        for (const CForceObject* pContainer : m_apExclude)
        {
            if (fH <= 0.0f)
                break;
            if (pContainer->IsInside(vecPoint))
                fH = 0.0f;
            else
                fH = std::min(fH, 1.0f - std::clamp(Attenuation(bAlign, 0.0f, true), 0.0f, 1.0f));
        }
        fD *= fH;
    }

    // For a plain force a zero factor ends the work here, which spares the closest point search.
    // Alignment goes on even at zero.
    if (!m_bEnabled || (fD == 0.0f && !bAlign))
        return;

    if (m_nType == knTypeGeometry)
    {
        if (nBehaviorIndex < 0 || nBehaviorIndex >= int(m_aBehaviors.size()))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL] behavior index out of bounds.\n");
            return;
        }
        ComputeGeometryForce(bAlign, nAxis, fD, vecPoint, matFrameB, vecReference, vecOut, nBehaviorIndex);
        return;
    }

    // Containers take the place of the distance falloff, so it applies only when there are none.
    if (m_apInclude.empty() && m_apExclude.empty())
        fD *= Attenuation(bAlign, (m_vecPosition - vecPoint).Length(), false);
    // The strength scales the plain force only; alignment leaves it out for these types.
    if (!bAlign)
        fD *= m_fStrength;

    const SVector3 vecA = matFrameB.GetRow(nAxis);
    switch (m_nType)
    {
    case knTypeDirection:
    case knTypeSeasonWind:
        vecOut = NormalizedForceVector(m_vecDirection) * fD;
        break;
    case knTypeMagnet:
        vecOut = NormalizedForceVector(m_vecPosition - vecPoint) * fD;
        break;
    case knTypeGnarl:
        vecOut = NormalizedForceVector(vecA.Cross(m_vecDirection)) * fD;
        break;
    case knTypeTwist:
    {
        const SVector3 vecG = ForceRowTimesMatrix(m_vecDirection, matFrameA);
        // The weight falls as the axis nears the twist direction: with unit vectors 60 degrees
        // apart the dot product is 0.5 and half the force is left, and when they are parallel
        // nothing is.
        vecOut = NormalizedForceVector(vecA.Cross(vecG)) * (fD * (1.0f - std::abs(vecA.Dot(vecG))));
        break;
    }
    case knTypeCurl:
    {
        const SVector3 vecG = ForceRowTimesMatrix(m_vecSide, matFrameB);
        vecOut = NormalizedForceVector(vecA.Cross(vecG)) * fD;
        break;
    }
    case knTypePlanar:
        if (!bAlign)
        {
            // Takes away the part of the axis along m_vecDirection, leaving the part in the plane
            // across it. For the axis (0.6, 0.8, 0) and the direction (0, 1, 0) the result is (1,
            // 0, 0) times fD.
            vecOut = NormalizedForceVector(vecA - m_vecDirection * vecA.Dot(m_vecDirection)) * fD;
        }
        else
        {
            // The cross product gives a line within the plane but not which way to follow it; the
            // sign is chosen to agree with vecA. If the axis is parallel to m_vecDirection there
            // is no such line, and vecA is kept.
            const SVector3 vecN = matFrameA.GetRow(nAxis).Cross(m_vecDirection);
            const float fLength = vecN.Length();
            if (fLength > 0.0f)
            {
                const SVector3 vecUnit = vecN / fLength;
                vecOut = vecUnit.Dot(vecA) > 0.0f ? vecUnit * fD : vecUnit * -fD;
            }
            else
            {
                vecOut = vecA * fD;
            }
        }
        break;
    case knTypeReturn:
        vecOut = NormalizedForceVector(vecDirection) * fD;
        break;
    case knTypeSeasonLight:
        vecOut = NormalizedForceVector(m_vecPosition - vecSeasonPoint) * fD;
        break;
    case knTypeKnockout:
    {
        // Maps the dot product from -1..1 to 0..1 and compares it with a threshold that sinks as
        // fD grows. With fD = 0.25 the threshold is 0.75, so a dot product of 0.6 gives 0.8 and
        // passes. The x of 1 is a yes or no mark, not a direction.
        const float fT = (1.0f + m_vecDirection.Dot(vecDirection)) * 0.5f;
        const float fK = 1.0f - std::clamp(fD, 0.0f, 1.0f);
        if (fT > fK)
            vecOut = SVector3(1.0f, 0.0f, 0.0f);
        break;
    }
    default:
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - '%s']Invalid force type.\n",
                                qPrintable(GetName()));
        break;
    }
}

// Action 1 attracts to the mesh and action 0 avoids it; others leave vecOut as it came in, which
// is why ComputeForce clears it and checks the behavior index first.
void CForceObject::ComputeGeometryForce(bool bAlign, int nAxis, float fD, const SVector3& vecPoint,
                                        const SMatrix3x3& matFrame, const SVector3& vecReference, SVector3& vecOut,
                                        int nBehaviorIndex) const
{
    const std::int32_t nAction = m_aBehaviors[size_t(nBehaviorIndex)].m_nForceAction;
    if (nAction != 0 && nAction != 1)
        return;
    SVector3 vecClosest;
    // FLT_MAX puts no practical limit on the search distance. Without a closest point the force
    // has no effect.
    if (!FindClosestPoint(vecPoint, vecClosest, nullptr, FLT_MAX))
        return;
    const float fC = Attenuation(bAlign, (vecClosest - vecPoint).Length(), false);
    const SVector3 vecA = matFrame.GetRow(nAxis);
    if (nAction == 1)
    {
        // Attract
        if (!bAlign)
        {
            fD *= m_fStrength;
            vecOut = (vecClosest - vecPoint).Normalized() * (fC * fD);
            return;
        }
        const SVector3 vecM = (vecClosest - vecPoint).Normalized();
        // For alignment the result is perpendicular to both the reference and the way to the
        // surface. Of the two opposite vectors that fit, the one on the side of vecA is taken,
        // which keeps the turn small.
        SVector3 vecTurn = vecReference.Cross(vecM).Normalized();
        if (vecA.Dot(vecTurn) < 0.0f)
            vecTurn = -vecTurn;
        vecOut = vecTurn * (fC * fD);
        return;
    }
    // Avoid: only align evaluation weighs in the strength.
    if (bAlign)
        fD *= m_fStrength;
    // A negative factor ends here, so avoiding does not flip into attraction.
    if (fD < 0.0f)
        return;
    const SVector3 vecG = (vecPoint - vecClosest).Normalized();
    if (bAlign)
    {
        vecOut = vecG * (fC * fD);
        return;
    }
    // vecG points away from the surface, so a positive value means the axis already leads away and
    // needs no push.
    const float fU = vecA.Dot(vecG);
    if (fU > 0.0f)
        return;
    // Removes the part of the axis that heads into the surface and weighs the rest by how directly
    // it did. With vecA (0.6, -0.8, 0) and vecG (0, 1, 0), fU is -0.8 and the result is (1, 0, 0)
    // * 0.8 * fC * fD, a push along the surface.
    vecOut = (vecA - vecG * fU).Normalized() * (-fU * fC * fD);
}
