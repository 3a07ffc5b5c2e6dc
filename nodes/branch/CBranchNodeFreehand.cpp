#include "nodes/branch/CBranchNode.h"

#include "framework/FrameAlignment.h"
#include "framework/ZelSysApp.h"
#include "nodes/SNodeFreehandData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
SVector3 FreehandDirection(const SVector3& vecFrom, const SVector3& vecTo)
{
    SVector3 v = vecTo - vecFrom;
    v.Normalize(); // a zero segment stays zero
    return v;
}

// The frame whose Z runs along vecDirection and whose X comes as close as it can to vecSide.
void FreehandAlignFrame(SMatrix3x3& matFrame, const SVector3& vecDirection, const SVector3& vecSide)
{
    AlignFrameToDirection(vecDirection, SVector3(0.0f, 0.0f, 1.0f), matFrame);
    RotateFrameTowards(vecSide, matFrame.GetRow(0), vecDirection, matFrame);
}

// Position fractions by length along the points.
void FreehandMeasureFractions(std::vector<SSpinePoint>& aPoints)
{
    float fTotal = 0.0f;
    for (std::size_t i = 1; i < aPoints.size(); ++i)
        fTotal += (aPoints[i].m_vecPosition - aPoints[i - 1].m_vecPosition).Length();
    float fSoFar = 0.0f;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        if (i > 0)
            fSoFar += (aPoints[i].m_vecPosition - aPoints[i - 1].m_vecPosition).Length();
        aPoints[i].m_fPositionFraction = fTotal > 0.0f ? fSoFar / fTotal : 0.0f;
    }
}

// The source resampled into aOut at as many points, evenly spaced by arc length over fLength;
// answers the length resampled, or 0 (aOut untouched) for fewer than 2 points or no length.
float FreehandResampleByArcLength(const std::vector<SSpinePoint>& aSource, std::vector<SSpinePoint>& aOut,
                                  float fLength, int nAttributeMode)
{
    const std::size_t n = aSource.size();
    if (n < 2 || !(fLength > 0.0f))
        return 0.0f;
    std::vector<float> afAt(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i)
        afAt[i] = afAt[i - 1] + (aSource[i].m_vecPosition - aSource[i - 1].m_vecPosition).Length();
    const float fSourceLength = afAt.back();
    std::vector<SSpinePoint> aResult(n);
    std::size_t k = 1;
    for (std::size_t j = 0; j < n; ++j)
    {
        // A source shorter than the length ends where the source ends.
        const float fWanted = std::min(fLength * float(j) / float(n - 1), fSourceLength);
        while (k < n - 1 && afAt[k] < fWanted)
            ++k;
        const float fSpan = afAt[k] - afAt[k - 1];
        const float u = fSpan > 0.0f ? std::clamp((fWanted - afAt[k - 1]) / fSpan, 0.0f, 1.0f) : 0.0f;
        aResult[j] = SSpinePoint::Lerp(aSource[k - 1], aSource[k], u, nAttributeMode);
    }
    FreehandMeasureFractions(aResult);
    aOut.swap(aResult);
    return std::min(fLength, fSourceLength);
}
} // namespace

bool CBranchNode::SampleLevelSpine(std::vector<SSpinePoint>& aOut, const std::vector<SSpinePoint>& aSource,
                                   float /*fDetail*/)
{
    // Every level samples the walk's own points; levels above 0 thin them later.
    aOut = aSource;
    if (aOut.size() < 2)
    {
        aOut.clear();
        ReportMessage(23);
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    FreehandMeasureFractions(aOut);
    return true;
}

void CBranchNode::ApplyFreehandBends()
{
    SNodeFreehandData* pFreehand = m_pFreehand.get();
    if (pFreehand == nullptr)
        return;
    pFreehand->m_aUnbentSpine.clear();
    if (pFreehand->m_aBends.empty() || m_vSpine.size() < 2)
        return;
    // The unbent spine, for fork points placed before the bends.
    if (!SampleLevelSpine(pFreehand->m_aUnbentSpine, m_vSpine, 0.0f))
        return;

    const int n = int(m_vSpine.size());
    std::vector<SVector3> aDirections(static_cast<std::size_t>(n));
    std::vector<float> afLengths(std::size_t(n), 0.0f);
    auto P = [this](int i) -> SVector3& { return m_vSpine[std::size_t(i)].m_vecPosition; };
    auto F = [this](int i) -> SMatrix3x3& { return m_vSpine[std::size_t(i)].m_mFrame; };
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nAttributeMode = pApp != nullptr ? pApp->GetVertexAttributeLayout() : 9;
    bool bShifted = false;

    const int nRecords = std::min(int(pFreehand->m_aBends.size()), pFreehand->m_nCurrentBendIndex);
    for (int r = 0; r < nRecords; ++r)
    {
        const SFreehandBend& bend = pFreehand->m_aBends[std::size_t(r)];
        const int v = int(float(n - 1) * bend.m_fPivot + 0.5f);
        int g = int(float(n - 1) * bend.m_fGrab + 0.5f);
        if (g == v)
            ++g;
        const int w = std::min(n - 1, g);
        // A pivot before the start (the default -1) or past the tip names no stretch of this spine.
        if (v < 0 || v >= w)
            continue;
        const float fPower = 9.0f * bend.m_fCurvature + 1.0f;
        auto s = [&](int i) { return std::pow(float(i - v) / float(w - v), fPower); };

        if (bend.m_bTwist)
        {
            for (int i = v; i < n; ++i)
                F(i).RotateZ(std::min(1.0f, s(i)) * bend.m_fTwist);
            continue;
        }

        const SVector3 d = FreehandDirection(P(v), P(v + 1));
        SMatrix3x3 Q;
        FreehandAlignFrame(Q, d, m_matStartFrame.GetRow(0));
        const SVector3 o = Q.Transform(bend.m_matPivotInverseWhenApplied.Transform(bend.m_vecBendPos - bend.m_vecGrabAtBend));

        const SVector3 vecOldW = P(w);
        const SVector3 e = FreehandDirection(P(w - 1), P(w));
        for (int i = v; i <= w; ++i)
            afLengths[std::size_t(i)] = i > 0 ? (P(i) - P(i - 1)).Length() : 0.0f;
        for (int i = v; i <= w; ++i)
        {
            P(i) = P(i) + o * s(i);
            aDirections[std::size_t(i)] = i > 0 ? FreehandDirection(P(i - 1), P(i)) : SVector3();
        }
        if (!bend.m_bShift)
        {
            for (int i = v + 1; i <= w; ++i)
                P(i) = P(i - 1) + aDirections[std::size_t(i)] * afLengths[std::size_t(i)];
        }

        // The tail follows rigidly, turned as the direction at the grabbed point turned.
        const SVector3 f = FreehandDirection(P(w - 1), P(w));
        SMatrix3x3 R;
        AlignFrameToDirection(f, e, R);
        for (int i = w + 1; i < n; ++i)
            P(i) = R.Transform(P(i) - vecOldW) + P(w);

        for (int i = v + 1; i < n; ++i)
        {
            const SVector3 vecSide = F(i - 1).GetRow(0);
            FreehandAlignFrame(F(i), FreehandDirection(P(i - 1), P(i)), vecSide);
        }
        F(n - 1) = F(n - 2);

        bShifted = bShifted || bend.m_bShift;
        if (bShifted)
        {
            const std::vector<SSpinePoint> aCopy = m_vSpine;
            m_fLength = FreehandResampleByArcLength(aCopy, m_vSpine, m_fLength, nAttributeMode);
        }
    }
}
