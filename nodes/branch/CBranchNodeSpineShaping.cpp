/*
 * Reshapes the sampled spine in m_vSpine in place, by sideways noise, by straightening
 * near-straight runs, or by pulling stretches towards straight lines between knots. Noise and
 * straightening move positions first and then turn the frames along the new segments, with the
 * last sample taking the frame of the one before it. Jinks instead blend frame, position and
 * attributes together. Noise and jinks seed a local cursor from their own seed setting, and the
 * noise also reads the level 0 skin to fade itself in near the base.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "mesh/SPerturbationTable.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr std::uint8_t kuShapingObstacleBit = 0x02;

// Turns the frame of sample a so that its forward axis runs along the segment to sample b.
void AlignShapingFrame(SSpinePoint& a, const SSpinePoint& b)
{
    // Two samples at the same place give no direction, so the frame is left as it was.
    const SVector3 d = b.m_vecPosition - a.m_vecPosition;
    if (d.Length() == 0.0f)
        return;
    TurnFrameFromTo(a.m_mFrame, a.m_mFrame.GetRow(2), d);
}
} // namespace

// Measures from the first skin vertex to the first spine point of level 0, so it relies on vertex
// 0 lying on the base ring. Without points or vertices it returns 0, which the noise takes as a
// sign to skip its fade at the base.
float CBranchNode::GetSkinBaseRadius() const
{
    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    if (m_sLod0.m_vSpinePoints.empty() || skin.m_uiNumVertices == 0)
        return 0.0f;
    return (skin.m_pVertices[0].m_vecPosition - m_sLod0.m_vSpinePoints.front().m_vecPosition).Length();
}

// The length is the straight distance between the end samples, not the length along the curve. An
// amount of 0.5 on a spine spanning 20 units gives 0.5 * 20 * 0.1 = 1.
float CBranchNode::GetLateNoiseScale() const
{
    if (m_vSpine.empty())
        return 0.0f;
    const float fLength = (m_vSpine.back().m_vecPosition - m_vSpine.front().m_vecPosition).Length();
    return GetFloatSetting(R_SPINE_NOISE_LATE_AMOUNT) * fLength * 0.1f;
}

void CBranchNode::ApplyLateNoise(float s)
{
    ApplyLateNoiseBeforeObstacles(s, -1);
}

// With nLookAhead of 0 or more, the walk ends at the first sample flagged as an obstacle, and that
// sample and those after it keep their positions. At 0 the noise stops abruptly there; from 1 up
// it fades out first.
void CBranchNode::ApplyLateNoiseBeforeObstacles(float s, int nLookAhead)
{
    const int n = int(m_vSpine.size());
    if (n < 2)
        return;
    // nLookAhead < 0: the plain late noise, which ignores obstacles.
    const bool bObstacles = nLookAhead >= 0;
    const float r = GetSkinBaseRadius();
    const float F = r > 0.0f ? 3.0f * r : 0.0f;
    // Taken before the loop, because the loop moves both end samples.
    const float L = (m_vSpine.back().m_vecPosition - m_vSpine.front().m_vecPosition).Length();
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(GetIntSetting(R_SPINE_NOISE_SEED) + 1000));
    SPerturbationTable tableA;
    SPerturbationTable tableB;
    // Both tables draw from one cursor, so swapping these two calls would swap the noise of the
    // two side axes.
    DrawRandomPerturbation(tableA, uiCursor);
    DrawRandomPerturbation(tableB, uiCursor);
    const float T = GetFloatSetting(R_SPINE_NOISE_LATE_TURBULENCE);
    // The square root makes low settings smooth more strongly: 0.25 already gives k 0.5.
    const float k = std::sqrt(std::clamp(GetFloatSetting(R_SPINE_NOISE_LATE_SMOOTH), 0.0f, 1.0f));

    SVector3 o(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        SSpinePoint& point = m_vSpine[std::size_t(i)];
        if (bObstacles && (point.m_ucFlags & kuShapingObstacleBit) != 0)
            break;
        const float u = float(i) / float(n - 1);
        const float x = u * T;
        const float nA = SampleOctaveNoise(tableA, x);
        const float nB = SampleOctaveNoise(tableB, x);
        float w = EvaluateSpineCurve(u, R_SPINE_NOISE_LATE_AMOUNT);
        // Logistic rise over the first F units from the base: about 0.0025 at the base, 0.5 at F /
        // 2 and 0.9975 from F on.
        if (F > 0.0f)
            w *= 1.0f / (1.0f + std::exp(-(12.0f * std::min(u * L / F, 1.0f) - 6.0f)));
        // The frame of this sample has not been turned yet, so the offset follows the axes from
        // before the noise.
        const SVector3 vecRaw = point.m_mFrame.GetRow(0) * (nA * s * w) + point.m_mFrame.GetRow(1) * (nB * s * w);
        // Running average of the offsets: k 0 uses the raw noise, while k 1 keeps o at zero and so
        // removes the noise altogether.
        o = vecRaw + (o - vecRaw) * k;
        const SVector3 vecOld = point.m_vecPosition;
        point.m_vecPosition += o;
        if (bObstacles && nLookAhead >= 1)
        {
            // Fade out over the look-ahead window before the next obstacle.
            for (int q = 0; q < nLookAhead && i + q < n; ++q)
            {
                if ((m_vSpine[std::size_t(i + q)].m_ucFlags & kuShapingObstacleBit) != 0)
                {
                    // With nLookAhead 4, a sample one step before the obstacle keeps a quarter of
                    // its offset and one three steps before keeps three quarters. The running
                    // offset o itself is not faded.
                    point.m_vecPosition = vecOld + (point.m_vecPosition - vecOld) * (float(q) / float(nLookAhead));
                    break;
                }
            }
        }
        if (i >= 1)
        {
            // The previous sample can be turned now that both ends of its segment have their final
            // positions.
            AlignShapingFrame(m_vSpine[std::size_t(i - 1)], point);
            if (i == n - 1)
                point.m_mFrame = m_vSpine[std::size_t(i - 1)].m_mFrame;
        }
    }
}

// Walks the spine in runs whose forward axes stay within fLimit of the axis at the run's start,
// and flattens the inside of a run onto its chord. A straightness of 0.5 gives a limit of 22.5.
void CBranchNode::StraightenSpine()
{
    const float fLimit = GetFloatSetting(R_SPINE_SHAPE_STRAIGHTNESS) * 45.0f;
    const int n = int(m_vSpine.size());
    if (!(fLimit > 0.0f) || n < 2)
        return;
    int i = 0;
    while (i < n - 1)
    {
        const SVector3 vecTangent = m_vSpine[std::size_t(i)].m_mFrame.GetRow(2);
        int j = i + 1;
        while (j < n - 1 && SpineAngleBetween(vecTangent, m_vSpine[std::size_t(j)].m_mFrame.GetRow(2)) <= fLimit)
            ++j;
        const SVector3 P = m_vSpine[std::size_t(i)].m_vecPosition;
        const SVector3 d = m_vSpine[std::size_t(j)].m_vecPosition - P;
        const float fLengthSquared = d.Dot(d);
        if (fLengthSquared > 0.0f)
        {
            // The ends and the samples next to them stay put, which softens the joints. A run from
            // 0 to 8 moves samples 2 to 6, and a run of fewer than four segments moves nothing.
            for (int m = i + 2; m <= j - 2; ++m)
            {
                SVector3& p = m_vSpine[std::size_t(m)].m_vecPosition;
                // Projection onto the chord removes the sideways part and keeps how far along the
                // sample lies.
                p = P + d * ((p - P).Dot(d) / fLengthSquared);
            }
        }
        i = j + 2;
    }
    for (int a = 0; a + 1 < n; ++a)
        AlignShapingFrame(m_vSpine[std::size_t(a)], m_vSpine[std::size_t(a + 1)]);
    m_vSpine[std::size_t(n - 1)].m_mFrame = m_vSpine[std::size_t(n - 2)].m_mFrame;
}

void CBranchNode::ApplyJinks()
{
    const int n = int(m_vSpine.size());
    const float fAmount = GetFloatSetting(R_SPINE_JINK_AMOUNT);
    if (!(fAmount > 0.0f) || n < 2)
        return;
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, std::uint32_t(GetIntSetting(R_SPINE_JINK_SEED)));
    const float L = (m_vSpine.back().m_vecPosition - m_vSpine.front().m_vecPosition).Length();
    // The relative part grows with the span and is rounded: absolute 3, span 10 and relative 0.4
    // give 3 + int(2.5) = 5.
    const int b = GetIntSetting(R_SPINE_JINK_ABSOLUTE) + int(L * 0.5f * GetFloatSetting(R_SPINE_JINK_RELATIVE) + 0.5f);
    if (b < 1)
        return;
    const float U = GetFloatSetting(R_SPINE_JINK_UNIFORMITY);
    const int nMode = SVertexAttributes::CurrentMode();
    int t = 0;
    int j = 1;
    while (j < n)
    {
        const float r = DrawRandom(uiCursor);
        // For draws spread evenly over 0 to 1 the step averages 1 / b, and uniformity 1 makes it
        // exactly that. With b 5, U 0.5 and r 0.25 it is 0.05 + 0.1 = 0.15 of the spine.
        const float fStep = r * 2.0f * (1.0f - U) / float(b) + U / float(b);
        const float fAlong = float(j) / float(n - 1);
        const float q = std::clamp(float(t) / float(n) + fStep * EvaluateSpineCurve(fAlong, R_SPINE_JINK_ABSOLUTE),
                                   0.0f, 1.0f);
        int v = int(float(n) * q);
        // The next knot must lie past t, both to make progress and to keep v - t above zero in the
        // division below. As t is at most n - 2 here, the clamp to n - 1 cannot undo this.
        if (v <= t)
            v = t + 1;
        if (v >= n)
            v = n - 1;
        const float fWeight = fAmount * EvaluateSpineCurve(fAlong, R_SPINE_JINK_AMOUNT);
        const SSpinePoint knotStart = m_vSpine[std::size_t(t)];
        const SSpinePoint knotEnd = m_vSpine[std::size_t(v)];
        for (int m = j; m <= v; ++m)
        {
            SSpinePoint& point = m_vSpine[std::size_t(m)];
            const SSpinePoint D = SSpinePoint::Lerp(knotStart, knotEnd, float(m - t) / float(v - t), nMode);
            // Weight 0 leaves the sample alone and 1 puts it on the line between the knots.
            // Radius, length and flags of the blend are dropped, so the sample keeps its own.
            const SSpinePoint blended = SSpinePoint::Lerp(point, D, fWeight, nMode);
            point.m_mFrame = blended.m_mFrame;
            point.m_vecPosition = blended.m_vecPosition;
            point.m_sAttributes = blended.m_sAttributes;
        }
        t = v;
        j = v + 1;
        if (v >= n - 1)
            break;
    }
}
