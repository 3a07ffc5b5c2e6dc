/*
 * Finds where a branch's spine bends enough to carry a fork, and measures how far a ray may run
 * before it leaves the shape control envelope. The fork search scores inner spine points by their
 * bend and by how long the spine runs fairly straight on both sides, thins them by spacing and
 * appends pairs of position and turn. The envelope query picks its method by the style setting.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/SCurveParameter.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SpineFrameTurns.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct SForkCandidate
{
    float m_fFraction = 0.0f;
    float m_fValue = 0.0f;
    int m_nPoint = 0;
    float m_fBend = 0.0f;
    SVector3 m_vecBendDirection;
};
} // namespace

void CBranchNode::FindForkPoints(float fThreshold, float fAngleFactor, float fSpacing, float fLocality,
                                 std::vector<std::pair<float, float>>& aPoints, bool bBeforeBendEdits) const
{
    // The spacing divides the reaches below, so zero means no search at all.
    if (fSpacing == 0.0f)
        return;
    // The bends change the spine itself; the spine as walked is kept beside them.
    const bool bUnbent = bBeforeBendEdits && m_pFreehand && m_pFreehand->m_nCurrentBendIndex >= 0 &&
                         !m_pFreehand->m_aUnbentSpine.empty();
    const std::vector<SSpinePoint>& aSpine = bUnbent ? m_pFreehand->m_aUnbentSpine : m_vSpine;
    const int n = int(aSpine.size());
    if (n < 3)
        return;
    const float T = fThreshold * 0.25f;
    const float A = fAngleFactor * 90.0f;
    auto P = [&](int k) { return aSpine[std::size_t(k)].m_vecPosition; };
    auto t = [&](int k) { return aSpine[std::size_t(k)].m_fPositionFraction; };

    std::vector<SForkCandidate> aCandidates;
    for (int m = 1; m <= n - 2; ++m)
    {
        SVector3 B = P(m) - P(m - 1);
        float f = t(m) - t(m - 1);
        // The run behind the point grows until a segment strays A degrees or more from the sum so
        // far. A segment starting 0.5 back weighs 0.5^5, about 0.03, so the near ones set the
        // direction.
        for (int k = m - 2; k >= 0; --k)
        {
            const SVector3 s = P(k + 1) - P(k);
            if (SpineAngleBetween(s, B) >= A)
                break;
            f = t(m) - t(k);
            B += s * std::pow(1.0f - f, 5.0f);
        }
        SVector3 Fw = P(m + 1) - P(m);
        float h = t(m + 1) - t(m);
        for (int k = m + 2; k <= n - 1; ++k)
        {
            const SVector3 s = P(k) - P(k - 1);
            if (SpineAngleBetween(s, Fw) >= A)
                break;
            h = t(k) - t(m);
            Fw += s * std::pow(1.0f - h, 5.0f);
        }
        const float W = std::clamp(f / fSpacing, 0.0f, 1.0f);
        const float V = std::clamp(h / fSpacing, 0.0f, 1.0f);
        const float fBeta = SpineAngleBetween(P(m) - P(m - 1), P(m + 1) - P(m));
        const float K = std::clamp(fBeta / 90.0f, 0.0f, 1.0f);
        const float S = (V + W) * 0.5f * std::sqrt(K);
        // Locality blends from S, which also needs long runs on both sides, to K, the bend alone.
        // A 45 degree bend with full reaches has K 0.5 and S 0.707; locality 0.5 gives 0.604,
        // which passes T = 0.25 for a threshold of 1.
        const float fValue = S + fLocality * (K - S);
        if (fValue >= T)
            aCandidates.push_back({t(m), fValue, m, fBeta, B.Normalized() - Fw.Normalized()});
    }

    for (std::size_t i = 0; i + 1 < aCandidates.size();)
    {
        // Candidates closer than half the spacing compete: the weaker goes, and on a tie the later
        // one. The index stays put so that the survivor meets its next neighbour. Looking back is
        // not needed, since a survivor never lies before the one it replaces.
        if (aCandidates[i + 1].m_fFraction - aCandidates[i].m_fFraction < fSpacing * 0.5f)
        {
            if (aCandidates[i + 1].m_fValue > aCandidates[i].m_fValue)
                aCandidates.erase(aCandidates.begin() + std::ptrdiff_t(i));
            else
                aCandidates.erase(aCandidates.begin() + std::ptrdiff_t(i + 1));
        }
        else
            ++i;
    }

    for (const SForkCandidate& candidate : aCandidates)
    {
        const float fFraction = candidate.m_fFraction + std::clamp(candidate.m_fBend / 90.0f, 0.0f, 1.0f) * 0.01f;
        SMatrix3x3 matFrame = aSpine[std::size_t(candidate.m_nPoint)].m_mFrame;
        const float a = SpineAngleBetween(matFrame.GetRow(1), candidate.m_vecBendDirection);
        // The measured angle has no sign, so both turns are tried: w is what remains after turning
        // by +a, v after -a, and the smaller remainder decides. The result is a share of a full
        // turn, so 90 degrees becomes 0.25 or -0.25.
        matFrame.RotateZ(a);
        const float w = SpineAngleBetween(matFrame.GetRow(1), candidate.m_vecBendDirection);
        matFrame.RotateZ(-2.0f * a);
        const float v = SpineAngleBetween(matFrame.GetRow(1), candidate.m_vecBendDirection);
        aPoints.emplace_back(fFraction, v > w ? a / 360.0f : -a / 360.0f);
    }
}

float CBranchNode::DistanceToShapeEnvelope(const SVector3& vecOrigin, const SVector3& vecSizePoint,
                                           const SVector3& vecDirection, float fScale, int nDepth) const
{
    const std::int32_t nStyle = GetIntSetting(R_SHAPE_CONTROL_STYLE);
    float fDistance = -1.0f;
    if (nStyle == 1)
    {
        const float L = GetLength();
        float e = 1.0f;
        const SVector3& axis = m_vecShapeControlDir;
        if (L > 0.0f && axis.LengthSquared() > 0.0f)
        {
            const float u = (vecSizePoint - m_vecShapeControlPos).Dot(axis) / axis.Dot(axis);
            const float x = std::max(0.0f, axis.Length() * std::fabs(u) / L);
            e = EvaluateSpineCurve(std::min(x, 1.0f), R_SHAPE_CONTROL_SIZE_ABSOLUTE) *
                EvaluateSpineCurve((axis.Dot(vecDirection) + 1.0f) * 0.5f, R_SHAPE_CONTROL_SIZE_ABSOLUTE);
        }
        const float R = m_fShapeControlSize * e;
        const SVector3 vecToCentre = m_vecShapeControlPos - vecOrigin;
        if (m_fShapeControlSize > 0.0f && vecToCentre.LengthSquared() <= R * R)
        {
            const float b = vecToCentre.Dot(vecDirection);
            // This is the far crossing of a sphere of radius R, for a direction of unit length.
            // The origin lies inside, which keeps the root real. With R = 5 and the centre 3
            // ahead, b is 3 and q is 3 + 5 = 8.
            const float q = b + std::sqrt(b * b - vecToCentre.LengthSquared() + R * R);
            if (std::isfinite(q) && q > 0.0f)
                fDistance = q;
        }
    }
    else if (nStyle == 2)
    {
        // The envelope is the meshes of the node's active forces; the first one the ray meets bounds it.
        for (const SCurveParameter& entry : m_vecForceParameters)
        {
            if (entry.m_pForce == nullptr || !entry.IsActiveForNode(*this, false))
                continue;
            SVector3 vecHit;
            SVector3 vecNormal;
            float fHit = 0.0f;
            if (entry.m_pForce->IntersectMeshAsset(vecOrigin, vecDirection, vecHit, vecNormal, fHit))
            {
                // First means first in list order, not nearest, so the order of the entries
                // matters when several meshes lie on the ray.
                fDistance = fHit;
                break;
            }
        }
    }
    else
    {
        const_cast<CBranchNode*>(this)->ReportMessage(31);
        return -1.0f;
    }
    // A miss leaves before the scaling, so it stays exactly -1.
    if (fDistance < 0.0f)
        return -1.0f;
    fDistance *= fScale;
    const std::int32_t nLevels = m_pGenerator != nullptr ? m_pGenerator->GetShapeControlLevelCount() : 0;
    // The last level keeps the full distance: with 3 levels, depth 2 is unscaled while depths 0
    // and 1 are multiplied by the distribution.
    if (nLevels > 0 && nDepth != nLevels - 1)
        fDistance *= GetFloatSetting(R_SHAPE_CONTROL_DISTRIBUTION);
    return fDistance;
}

void CBranchNode::GetShapeControlFlags(bool& bHas, bool& bStop, bool& bHas2,
                                       const PropertyList& aGeneratorProperties) const
{
    const auto Record = [&](int nRecord) -> ZelProperty* {
        return std::size_t(nRecord) < aGeneratorProperties.size() ? aGeneratorProperties[std::size_t(nRecord)]
                                                                  : nullptr;
    };
    ZelProperty* pStyle = Record(R_SHAPE_CONTROL_STYLE);
    ZelProperty* pStop = Record(R_SPINE_LENGTH_STOP_SHAPE_CONTROL);
    // A list too short for the record, or a null entry, reads as false.
    bHas = pStyle != nullptr && pStyle->GetInt() != 0;
    bHas2 = bHas;
    bStop = pStop != nullptr && pStop->GetBool();
}
