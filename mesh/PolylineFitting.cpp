#include "mesh/PolylineFitting.h"

#include "framework/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{

// Saved curves were fitted with this factor, not with an exact third.
constexpr float kfHandleFactor = 0.33333f;

std::vector<float> CumulativeLengths(const std::vector<SVector3>& aPoints)
{
    std::vector<float> aLengths(aPoints.size(), 0.0f);
    for (size_t i = 1; i < aPoints.size(); ++i)
        aLengths[i] = aLengths[i - 1] + (aPoints[i] - aPoints[i - 1]).Length();
    return aLengths;
}

// Truncation toward zero kept inside [nLow, nHigh]; NaN gives nLow. Extreme scalars would
// otherwise make the float-to-int conversion undefined.
int TruncateClamped(float fValue, int nLow, int nHigh)
{
    if (!(fValue >= float(nLow)))
        return nLow;
    if (fValue >= float(nHigh))
        return nHigh;
    return int(fValue);
}

float DistanceToSegment(const SVector3& vecPoint, const SVector3& vecA, const SVector3& vecB)
{
    const SVector3 vecAB = vecB - vecA;
    const float fJ = (vecPoint - vecA).Dot(vecAB);
    if (fJ <= 0.0f)
        return (vecPoint - vecA).Length();
    const float fLengthSquared = vecAB.LengthSquared();
    if (fJ >= fLengthSquared)
        return (vecPoint - vecB).Length();
    return (vecPoint - (vecA + vecAB * (fJ / fLengthSquared))).Length();
}

// Turning angle in degrees from edge a to edge b; 0 when either edge has no length.
float TurningAngle(const SVector3& vecA, const SVector3& vecB)
{
    const float fLengths = vecA.Length() * vecB.Length();
    if (fLengths == 0.0f)
        return 0.0f;
    const float fCos = vecA.Dot(vecB) / fLengths;
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * kfRadiansToDegrees;
}

} // namespace

float ResamplePolyline(const std::vector<SVector3>& aInput, std::vector<SVector3>& aOutput, int nCount)
{
    aOutput.clear();
    const int nInput = int(aInput.size());
    if (nInput < 2)
        return 0.0f;

    const std::vector<float> aLengths = CumulativeLengths(aInput);
    const float fTotal = aLengths[nInput - 1];
    const int nOutput = nCount == -1 ? nInput : nCount;
    if (nOutput < 1)
        return fTotal;
    aOutput.resize(nOutput);
    aOutput[0] = aInput[0];

    int nSegment = 0;
    for (int j = 1; j < nOutput - 1; ++j)
    {
        const float fTarget = (float(j) / float(nOutput - 1)) * fTotal;
        // Forward only: targets increase with j. Zero-length segments never match.
        for (int l = nSegment; l < nInput - 1; ++l)
        {
            if (aLengths[l] <= fTarget && fTarget < aLengths[l + 1])
            {
                nSegment = l;
                break;
            }
        }
        const float fSegment = aLengths[nSegment + 1] - aLengths[nSegment];
        const SVector3& vecStart = aInput[nSegment];
        // Only a polyline without length reaches a zero-length segment here.
        if (fSegment == 0.0f)
            aOutput[j] = vecStart;
        else
            aOutput[j] = vecStart + (aInput[nSegment + 1] - vecStart) * ((fTarget - aLengths[nSegment]) / fSegment);
    }

    aOutput[nOutput - 1] = aInput[nInput - 1];
    return fTotal;
}

std::vector<int> FitControlPointsToPolyline(std::vector<SVector3>& aControlPolygon,
                                            const std::vector<SVector3>& aPolyline, float fScalar, int nStyle,
                                            bool bUpStart)
{
    aControlPolygon.clear();
    const int nInput = int(aPolyline.size());
    if (nInput < 2)
        return {};

    // The spacing divides by the point count, so the resampled copy keeps the input's count and
    // callers may read the returned indices as indices into their own evenly spaced samples.
    const float fTotal = CumulativeLengths(aPolyline)[nInput - 1];
    const float fSpacing = fTotal / float(nInput);
    const int n = nInput;
    std::vector<SVector3> aSamples;
    ResamplePolyline(aPolyline, aSamples, n);
    const std::vector<float> aLengths = CumulativeLengths(aSamples);

    // A window beyond 2n reaches no further sample, so clamping it changes nothing.
    const int nWindow = std::max(2, TruncateClamped(10.0f * fScalar, 0, 2 * n + 2));
    float fThreshold = 0.75f * fSpacing;
    if (fScalar != 0.0f)
        fThreshold /= fScalar;
    const int nGap = fScalar == 0.0f ? 8 : TruncateClamped(8.0f / std::sqrt(fScalar) + 0.5f, 0, 1 << 28);

    // Deviation from the chords of growing width around each inner sample, wider chords weighing
    // more, in units of the threshold.
    std::vector<float> aError(n, 0.0f);
    for (int u = 1; u <= n - 2; ++u)
    {
        float fWeighted = 0.0f;
        float fWeights = 0.0f;
        for (int k = 1; k <= u && u + k <= n - 1 && k <= nWindow; ++k)
        {
            fWeighted += float(k) * DistanceToSegment(aSamples[u], aSamples[u - k], aSamples[u + k]);
            fWeights += float(k);
        }
        aError[u] = (fWeighted / fWeights) / fThreshold;
    }

    std::vector<int> aChosen;
    aChosen.push_back(0);
    for (int u = 1; u <= n - 2; ++u)
    {
        if (aError[u] > 1.0f)
            aChosen.push_back(u);
    }
    aChosen.push_back(n - 1);

    // Merge: close candidates go even across sharp turns, candidates nearly a gap apart only on
    // nearly straight runs. The first and last entries stay.
    const int nThird = nGap / 3;
    for (size_t i = 1; i + 2 < aChosen.size();)
    {
        const int nPrevious = aChosen[i - 1];
        const int nCurrent = aChosen[i];
        const int nNext = aChosen[i + 1];
        const int nSpan = nNext - nCurrent;
        if (nSpan >= nGap)
        {
            ++i;
            continue;
        }
        const float fAngle =
            TurningAngle(aSamples[nCurrent] - aSamples[nPrevious], aSamples[nNext] - aSamples[nCurrent]);
        float fWeight = 1.0f;
        if (nSpan > nThird)
        {
            const float fRatio = float(nSpan - nThird) / float(nGap - nThird);
            fWeight = 1.0f - fRatio * fRatio;
        }
        if (fAngle < 120.0f * fWeight)
            aChosen.erase(aChosen.begin() + ptrdiff_t(aError[nNext] <= aError[nCurrent] ? i + 1 : i));
        else
            ++i;
    }

    // Fill long stretches every two gaps until what remains is at most three gaps.
    if (nGap > 0)
    {
        const long long nStep = 2LL * nGap;
        const long long nLimit = (long long)(float(nStep) * 1.5f);
        for (size_t i = 0; i + 1 < aChosen.size(); ++i)
        {
            if (aChosen[i + 1] - aChosen[i] > nLimit && aChosen[i] + nStep < n)
                aChosen.insert(aChosen.begin() + ptrdiff_t(i + 1), int(aChosen[i] + nStep));
        }
    }

    const int nPoints = int(aChosen.size());
    aControlPolygon.reserve(size_t(3 * nPoints - 2));
    const int nHalfWindow = std::max(1, nWindow / 2);
    for (int j = 0; j < nPoints; ++j)
    {
        const int nSample = aChosen[j];
        const SVector3 vecPoint = aSamples[nSample];
        SVector3 vecBackward;
        SVector3 vecForward;
        for (int k = 1; k <= nHalfWindow; ++k)
        {
            if (nSample - k >= 0)
                vecBackward += (vecPoint - aSamples[nSample - k]).Normalized() * float(k);
            if (nSample + k <= n - 1)
                vecForward += (aSamples[nSample + k] - vecPoint).Normalized() * float(k);
        }
        const SVector3 vecSmooth = (vecBackward + vecForward).Normalized();
        vecBackward.Normalize();
        vecForward.Normalize();

        float fBefore = j >= 1 ? aLengths[nSample] - aLengths[aChosen[j - 1]] : 0.0f;
        float fAfter = j <= nPoints - 2 ? aLengths[aChosen[j + 1]] - aLengths[nSample] : 0.0f;
        if (fBefore == 0.0f)
            fBefore = fAfter;
        if (fAfter == 0.0f)
            fAfter = fBefore;

        SVector3 vecIn;
        SVector3 vecOut;
        switch (nStyle)
        {
        case 0:
            vecIn = vecPoint - vecBackward * fBefore * kfHandleFactor;
            vecOut = vecPoint + vecForward * fAfter * kfHandleFactor;
            break;
        case 1:
            vecIn = vecPoint - vecSmooth * fBefore * kfHandleFactor;
            vecOut = vecPoint + vecSmooth * fAfter * kfHandleFactor;
            break;
        default:
        {
            // Inner points get handles of equal length so the curve stays smooth through them.
            const bool bInner = j > 0 && j < nPoints - 1;
            const float fIn = bInner ? std::min(fBefore, fAfter) : fBefore;
            const float fOut = bInner ? std::min(fBefore, fAfter) : fAfter;
            vecIn = vecPoint - vecSmooth * fIn * kfHandleFactor;
            vecOut = vecPoint + vecSmooth * fOut * kfHandleFactor;
            break;
        }
        }

        if (j >= 1)
            aControlPolygon.push_back(vecIn);
        aControlPolygon.push_back(vecPoint);
        if (j <= nPoints - 2)
            aControlPolygon.push_back(vecOut);
    }

    if (bUpStart)
    {
        const float fLength = (aControlPolygon[1] - aControlPolygon[0]).Length();
        aControlPolygon[1] = aControlPolygon[0] + SVector3(0.0f, 0.0f, 1.0f) * fLength;
    }

    return aChosen;
}
