/*
 * Resamples a spine's path into the points from which its geometry is built, and answers where
 * along the spine a child attaches and how thick the branch is there. For each arm a sorted list
 * of fractions from 0 to 1 is made first, then adjusted for the weld, the fork, a break, a growth
 * stop and the frond range, in that order; only afterwards is the path evaluated at those
 * fractions. Indices into the list, such as the fork's, must be moved along with each insertion or
 * removal. Queries use the first record and share one choice of arm and one search, so the same
 * position and seed give matching frames and radii.
 */
#include "nodes/spine/CSpineNode.h"

#include "assets/CAssets.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SpineFrameTurns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Inserts x before the first entry greater than it; answers its index.
int InsertSampleFraction(std::vector<float>& afEntries, float x)
{
    // The list must already be sorted. An equal entry stays in front: putting 0.5 into 0, 0.5, 1
    // answers index 2.
    const auto itAt = std::upper_bound(afEntries.begin(), afEntries.end(), x);
    const auto itInserted = afEntries.insert(itAt, x);
    return int(itInserted - afEntries.begin());
}

// Where a spine point lies between two samples, as child frame queries hand it on.
struct SSpineLocation
{
    std::int32_t m_nArm = 0;
    // The sample just before the point.
    std::int32_t m_nSample = 0;
    // Distance along the spine from that sample to the point. The struct is copied out byte by
    // byte, so the order and size of its fields matter to whoever reads it.
    float m_fPast = 0.0f;
};
} // namespace

// ---- Samples of the geometry record ----

void CSpineNode::BuildSpineSamples(SSpineLodRecord& record)
{
    // Only the first record feeds the node's box, so the box is emptied just for that one;
    // BuildArmSamples adds the points.
    if (&record == &m_vecLodRecords.front())
        SetBoundingBox(SBox());
    // All arms are cleared, including the fork arms of a spine that no longer forks, so that no
    // old samples remain.
    for (int k = 0; k < ARM_COUNT; ++k)
    {
        if (record.m_apArms[std::size_t(k)])
            record.m_apArms[std::size_t(k)]->m_vSamples.clear();
    }

    std::vector<float> afEntries;
    for (int k = 0; k < ARM_COUNT; ++k)
    {
        // The fork is tested on each pass because BuildArmSamples can withdraw it when an arm
        // turns out too short.
        if (k > 0 && !IsForked())
            break;
        BuildArmSamples(record, k, afEntries);
    }
    if (IsForked())
    {
        const std::vector<SSpinePoint>& aLeft = record.m_apArms[ARM_LEFT]->m_vSamples;
        const std::vector<SSpinePoint>& aRight = record.m_apArms[ARM_RIGHT]->m_vSamples;
        // A fork needs a first step on both sides; with fewer than two samples on either one, the
        // spine stops counting as forked.
        if (aLeft.size() < 2 || aRight.size() < 2)
        {
            m_ucSpineFlags &= std::uint8_t(~kuForked);
        }
        else
        {
            // The fork direction is the sum of the first steps of both arms. Steps of (1, 0, 1)
            // and (-1, 0, 1) give (0, 0, 1). Opposite steps cancel out, and the earlier direction
            // is then kept.
            const SVector3 vecSum =
                (aLeft[1].m_vecPosition - aLeft[0].m_vecPosition) + (aRight[1].m_vecPosition - aRight[0].m_vecPosition);
            if (vecSum.LengthSquared() != 0.0f)
                record.m_vecForkDirection = vecSum.Normalized();
        }
    }
    // Comes last because the wind attributes are filled from the finished samples. Modes above 7
    // get neither kind.
    const int nMode = SVertexAttributes::CurrentMode();
    if (nMode == 6 || nMode == 7)
        FillWindAttributesLayered(record);
    else if (nMode <= 5)
        FillWindAttributesFlat(record);
}

// Shapes the fractions near the base so that one ring lies at the weld distance with rings evenly
// spaced below it. The index of that ring is stored in the record.
void CSpineNode::InsertWeldRings(SSpineLodRecord& record, std::vector<float>& afEntries, int& e)
{
    (void)e;
    // Set before the early exits, so it is valid even when nothing is welded.
    record.m_nWeldRingCount = 1;
    if (!(m_ucSpineFlags & kuWeldActive) || m_fTotalLength == 0.0f)
        return;
    const int k = GetIntSetting(R_SEGMENTS_WELD);
    // The weld distance as a share of the spine: 2 on a length of 10 gives 0.2.
    const float w = m_fWeldDistance / m_fTotalLength;
    if (k <= 0 || !(w > 0.0f))
        return;
    const float g = std::min(1.0f, w);
    // This style replaces the rings below the weld with exactly k new ones. With k = 2 and w =
    // 0.2, entries up to 0.23 are removed, then 0.1 and 0.2 are inserted. The first and last
    // entries stay.
    if (GetIntSetting(R_WELDING_STYLE) >= 1)
    {
        for (std::size_t i = 1; i + 1 < afEntries.size();)
        {
            if (afEntries[i] <= g + 0.15f * w)
                afEntries.erase(afEntries.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
        for (int i = 1; i <= k; ++i)
            afEntries.insert(afEntries.begin() + i, float(i) / float(k) * g);
        record.m_nWeldRingCount = k;
        return;
    }
    int d = -1;
    // The last entry is left out of the search, so a weld that covers the whole spine finds no
    // place and the count stays at 1.
    const std::size_t nScan = afEntries.size() - 1;
    for (std::size_t i = 0; i < nScan; ++i)
    {
        if (afEntries[i] == g)
        {
            d = int(i);
            break;
        }
        if (afEntries[i] < g && g < afEntries[i + 1])
        {
            afEntries.insert(afEntries.begin() + std::ptrdiff_t(i + 1), g);
            d = int(i + 1);
            break;
        }
    }
    if (d < 0)
        return;
    // Too few rings lie below the weld, so zeros are added in front to make up the number; the
    // loop below gives them their values. With k = 4 and the weld ring at index 2, two are added
    // and the ring moves to index 4.
    if (d < k)
    {
        afEntries.insert(afEntries.begin(), std::size_t(k - d), 0.0f);
        d = k;
    }
    // Here d is at least k and so at least 1, which makes the division valid. For d = 4 and g =
    // 0.2 the entries become 0, 0.05, 0.1 and 0.15.
    for (int i = 0; i < d; ++i)
        afEntries[std::size_t(i)] = float(i) / float(d) * g;
    record.m_nWeldRingCount = d;
    // A ring directly above the weld that is closer than 15 percent of the weld fraction is
    // removed, unless it is the last one.
    if (d < int(afEntries.size()) - 2 && afEntries[std::size_t(d + 1)] - g < 0.15f * w)
        afEntries.erase(afEntries.begin() + d + 1);
}

// Stores the frond's sample range and length on an arm. Here a is the fork sample or -1, b and c
// are the first and last frond samples, and d and e are the matching fractions. A c of -1 means
// that the frond runs to the end of the arm.
void CSpineNode::SetFrondRange(SSpineArmGeometry& arm, int a, int b, int c, float d, float e) const
{
    const std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
    // Without a usable start the arm is left as it was; the caller has set its range to -1
    // beforehand.
    if (b < 0 || b >= int(aSamples.size()))
        return;
    const int nLast = int(aSamples.size()) - 1;
    if (IsForked() && a >= 0)
    {
        // A frond that starts at or beyond the fork has no part on the main arm.
        if (b >= a)
            return;
        arm.m_nFrondStart = b;
        arm.m_fFrondStartDistance = aSamples[std::size_t(b)].m_fLength;
        if (c == -1 || c > a)
        {
            // The range stops at the fork, but the length covers the whole frond, including what
            // continues on the fork arms. With the fork at 5, a start of 2 and an end of 9, the
            // main arm holds samples 2 to 5.
            arm.m_nFrondEnd = std::min(a, nLast);
            arm.m_fFrondLength = (e - d) * m_fTotalLength;
        }
        else
        {
            arm.m_nFrondEnd = c;
            arm.m_fFrondLength = aSamples[std::size_t(std::min(c, nLast))].m_fLength - arm.m_fFrondStartDistance;
        }
    }
    else
    {
        arm.m_nFrondStart = b;
        arm.m_fFrondStartDistance = aSamples[std::size_t(b)].m_fLength;
        if (c != -1 && c <= nLast)
        {
            arm.m_nFrondEnd = c;
            arm.m_fFrondLength = aSamples[std::size_t(c)].m_fLength - arm.m_fFrondStartDistance;
        }
        else
        {
            arm.m_nFrondEnd = nLast;
            arm.m_fFrondLength = (e - d) * m_fTotalLength;
        }
    }
    arm.m_fFrondLengthCopy = arm.m_fFrondLength;
}

// Builds the samples of one arm, using afEntries as working space that is refilled on each call.
// The fractions cover the path from the node's start even for a fork arm; the part before the fork
// is cut off near the end.
void CSpineNode::BuildArmSamples(SSpineLodRecord& record, int nArm, std::vector<float>& afEntries)
{
    SSpineArmGeometry& arm = *record.m_apArms[std::size_t(nArm)];
    const bool bForked = IsForked();

    // Segment count.
    const float m = GetFloatSetting(R_SEGMENTS_MULTIPLIER) * EvaluateSpineCurve(0.0f, R_LOD_SEGMENT_MULTIPLIER);
    const float s = EvaluateSpineCurve(0.0f, R_LOD_LENGTH_SEGMENTS);
    const std::int32_t nStyle = GetIntSetting(R_SEGMENTS_STYLE);
    float n = 0.0f;
    // Styles 2 and 3 take the segment setting as a count. The others scale it with length: a
    // setting of 10 on a length of 50 with size scalar 1 gives 10 x 50 x 0.04 = 20 segments.
    if (nStyle == 2 || nStyle == 3)
    {
        n = GetCountSetting(R_SEGMENTS_LENGTH) * s * m;
    }
    else
    {
        const float fScalar = GetSizeScalar();
        const float r = fScalar != 0.0f ? m_fTotalLength / fScalar : 0.0f;
        n = GetCountSetting(R_SEGMENTS_LENGTH) * r * 0.04f * s * m;
    }
    // A forked spine needs at least two segments, one on each side of the fork.
    n = std::max(n, bForked ? 2.0f : 1.0f);
    // "Segments:Length" reaches 100000: the count is held to what a spine can use.
    const unsigned int nCount = unsigned(std::min(n, float(knMaxSpinePoints)));

    const ZelBezierSpline* pCurve =
        m_pGenerator != nullptr ? const_cast<CGenerator*>(m_pGenerator)->GetPropertyCurve(R_SEGMENTS_LENGTH) : nullptr;
    // A curve on the segment property decides the spacing; without one the fractions are even, so
    // 4 segments give 0, 0.25, 0.5, 0.75 and 1.
    if (pCurve != nullptr)
    {
        m_aParameters[R_SEGMENTS_LENGTH].EvaluateCurve(nCount, afEntries, pCurve, m_vecEdits, false);
    }
    else
    {
        afEntries.clear();
        for (unsigned int i = 0; i <= nCount; ++i)
            afEntries.push_back(float(i) / float(nCount));
    }
    if (afEntries.size() < 2)
        afEntries = {0.0f, 1.0f};

    const std::vector<SSpinePoint>& aMainPath = *m_apArmPaths[ARM_MAIN];
    int e = -1;
    // Runs before the fork is inserted, so the fork's index below already counts the weld rings.
    InsertWeldRings(record, afEntries, e);
    if (bForked)
    {
        const float f = float(m_nForkIndex) / float(aMainPath.size());
        record.m_fForkRadius = std::max(0.0f, EvaluateSpineCurve(f, R_BRANCH_RADIUS) * m_fBaseRadius);
        // From here on e is the index of the fork sample, and -1 means that there is none.
        e = InsertSampleFraction(afEntries, f);
        const float a = std::min(m_afForkCosines[1], m_afForkCosines[2]);
        const float z = m_fTotalLength != 0.0f
                            ? std::fabs(record.m_fForkRadius * 2.0f *
                                        (GetFloatSetting(R_BIFURCATION_DISTANCE) + 1.0f -
                                         std::fabs(std::sin(3.14159265f * a))) /
                                        m_fTotalLength)
                            : 0.0f;
        // Clears the entries closer to the fork than z, a gap that grows with the fork's radius,
        // but keeps the last entry. The next statement then puts one ring exactly at that gap, so
        // e + 1 is the first ring past the fork.
        while (e + 2 < int(afEntries.size()) &&
               afEntries[std::size_t(e + 1)] - afEntries[std::size_t(e)] < z)
            afEntries.erase(afEntries.begin() + e + 1);
        afEntries.insert(afEntries.begin() + e + 1, std::min(1.0f, afEntries[std::size_t(e)] + z));
        const float c = float(afEntries.size());
        const int nWeldRings = (m_ucSpineFlags & kuWeldActive) ? record.m_nWeldRingCount : 1;
        // Drops the ring before the fork when it is nearer than half the average spacing; with 20
        // entries that is 0.025. Weld rings are exempt, and e moves down with the removal.
        if (e > nWeldRings && afEntries[std::size_t(e)] - afEntries[std::size_t(e - 1)] < 0.5f / c)
        {
            afEntries.erase(afEntries.begin() + e - 1);
            --e;
        }
        if (e + 1 < int(afEntries.size()) - 1 &&
            afEntries[std::size_t(e + 2)] - afEntries[std::size_t(e + 1)] < 0.5f / c)
            afEntries.erase(afEntries.begin() + e + 2);
    }

    // Break.
    SSpineBreak& sBreak = m_asBreaks[std::size_t(nArm)];
    if (sBreak.IsBroken())
    {
        const float b = sBreak.m_fPosition;
        // A fork arm that breaks before its first ring past the fork still keeps that ring, so it
        // has the two samples it needs.
        if (nArm > 0 && e >= 0 && e + 1 < int(afEntries.size()) && b < afEntries[std::size_t(e + 1)])
        {
            afEntries.resize(std::size_t(e + 2));
        }
        else
        {
            const float v = float(afEntries.size());
            int nAt = int(afEntries.size()) - 1;
            // A break beyond the last entry inserts nothing, and the list keeps its end.
            if (b < afEntries.back())
                nAt = InsertSampleFraction(afEntries, b);
            afEntries.resize(std::size_t(nAt + 1));
            if (nAt > 2 && afEntries[std::size_t(nAt)] - afEntries[std::size_t(nAt - 1)] < 0.5f / v)
                afEntries.erase(afEntries.begin() + nAt - 1);
        }
    }

    // Growth stop.
    const float fStop = m_afStopFraction[std::size_t(nArm)];
    if (fStop != -1.0f && fStop < afEntries.back())
    {
        // Growth ends before the break is reached, so the arm no longer counts as broken.
        if (sBreak.IsBroken() && fStop < sBreak.m_fPosition)
            sBreak.m_bBroken &= std::uint8_t(~SSpineBreak::kuBroken);
        const float v = float(afEntries.size());
        // The index is held at 1 or more, so at least two entries are left after the cut.
        const int k = std::max(InsertSampleFraction(afEntries, fStop), 1);
        afEntries.resize(std::size_t(k + 1));
        if (k > 2 && afEntries[std::size_t(k)] - afEntries[std::size_t(k - 1)] < 0.5f / v)
            afEntries.erase(afEntries.begin() + k - 1);
    }

    // Frond range.
    float F0 = GetFloatSetting(R_FROND_START);
    float F1 = GetFloatSetting(R_FROND_END);
    const std::int32_t nFrondMaterial =
        ResolveOverrideValue(GetIntSetting(R_MATERIALS_FROND), GetOverrideSetting(R_MATERIALS_FROND));
    bool bTied = bForked && GetBoolSetting(R_BIFURCATION_ADJUST_FROND_START);
    // Even without the setting, a frond is tied to the fork if it has a material and would start
    // at or before the fork. The start of 0 then means directly after the fork.
    if (!bTied && nFrondMaterial != 0 && m_fForkSpot >= F0 && bForked)
    {
        bTied = true;
        F0 = 0.0f;
    }
    int nFrondStart = -1;
    int nFrondEnd = -1;
    if (F1 > F0 && GetBoolSetting(R_GEOMETRY_TYPES_FROND))
    {
        // When the branch is welded, the frond starts no earlier than the weld's end.
        if (GetBoolSetting(R_GEOMETRY_TYPES_BRANCH) && GetBoolSetting(R_WELDING_ENABLED) && m_fTotalLength != 0.0f)
            F0 = std::max(F0, m_fWeldDistance / m_fTotalLength);
        bool bFixed = false;
        if (bTied && e >= 0)
        {
            // Tied fronds measure their range from the fork to the tip. With the fork at 0.4, a
            // start of 0.5 becomes 0.7 and an end of 1 stays 1.
            const float fFork = afEntries[std::size_t(e)];
            if (F0 != 0.0f)
                F0 = (1.0f - fFork) * F0 + fFork;
            else
            {
                nFrondStart = e + 1;
                bFixed = true;
            }
            F1 = (1.0f - fFork) * F1 + fFork;
        }
        // Answers the index of an entry equal to x, inserting one if needed. The answer is -1 when
        // x lies past the last entry, as it can after a break or growth stop. An insertion at or
        // before the fork moves e up.
        auto findOrInsert = [&afEntries, &e](float x) {
            for (int i = 0; i < int(afEntries.size()); ++i)
                if (afEntries[std::size_t(i)] == x)
                    return i;
            if (x > afEntries.back())
                return -1;
            const int nAt = InsertSampleFraction(afEntries, x);
            if (e >= nAt)
                ++e;
            return nAt;
        };
        // Moves e down when an entry before the fork goes. The conditions at the calls keep the
        // fork entry itself from being removed.
        auto removeAt = [&afEntries, &e](int i) {
            afEntries.erase(afEntries.begin() + i);
            if (e > i)
                --e;
        };
        if (!bFixed)
            nFrondStart = findOrInsert(F0);
        if (nFrondStart >= 0 && nFrondStart < int(afEntries.size()))
        {
            const float q = 0.5f / float(afEntries.size());
            int c = nFrondStart;
            // Removes a close neighbour of the frond's start, but not the first entry, the fork,
            // or the ring directly after the fork, which the test against e + 2 protects.
            if (c >= 2 && c - 1 != e && c != e + 2 &&
                afEntries[std::size_t(c)] - afEntries[std::size_t(c - 1)] < q)
            {
                removeAt(c - 1);
                --c;
            }
            if (c + 1 < int(afEntries.size()) - 1 && c + 1 != e && c != e &&
                afEntries[std::size_t(c + 1)] - afEntries[std::size_t(c)] < q)
                removeAt(c + 1);
            nFrondStart = c;
            // A result of -1 is kept on purpose of meaning: the frond then runs to the end of the
            // arm.
            int d = findOrInsert(F1);
            if (d > 0)
            {
                // The neighbour must also lie beyond the frond's start, otherwise its removal
                // would make nFrondStart point at the wrong entry.
                if (d - 1 != e && d != e + 2 && d - 1 > nFrondStart &&
                    afEntries[std::size_t(d)] - afEntries[std::size_t(d - 1)] < q)
                {
                    removeAt(d - 1);
                    --d;
                }
                if (d + 1 < int(afEntries.size()) - 1 && d + 1 != e && d != e &&
                    afEntries[std::size_t(d + 1)] - afEntries[std::size_t(d)] < q)
                    removeAt(d + 1);
            }
            nFrondEnd = d;
        }
        else
        {
            nFrondStart = -1;
        }
    }

    // Samples from the path.
    const std::vector<SSpinePoint>* pPath = m_apArmPaths[std::size_t(nArm)].get();
    std::vector<SSpinePoint>& aSamples = arm.m_vSamples;
    // Cleared before the path is checked, so an arm without a path ends up empty.
    aSamples.clear();
    arm.m_fArmLength = 0.0f;
    if (pPath == nullptr || pPath->empty())
        return;
    const int p = int(pPath->size());
    const bool bFirstRecord = &record == &m_vecLodRecords.front();
    SBox box;
    GetBoundingBox(box);
    aSamples.resize(afEntries.size());
    for (std::size_t i = 0; i < afEntries.size(); ++i)
    {
        if (i == 0)
        {
            // The first sample keeps everything stored in the path's first point; the later ones
            // get just a blended frame and position and a measured length.
            aSamples[0] = pPath->front();
        }
        else
        {
            aSamples[i] = SSpinePoint();
            // Turns the fraction into a position among the path points: with 11 points, 0.25 gives
            // 2.5, halfway between points 2 and 3.
            const float x = float(p - 1) * afEntries[i];
            const int a = std::clamp(int(x), 0, p - 1);
            const int b = std::min(p - 1, a + 1);
            const float u = x - float(a);
            const SSpinePoint& pa = (*pPath)[std::size_t(a)];
            const SSpinePoint& pb = (*pPath)[std::size_t(b)];
            for (int r = 0; r < 3; ++r)
                aSamples[i].m_mFrame.SetRow(r, pa.m_mFrame.GetRow(r) + (pb.m_mFrame.GetRow(r) - pa.m_mFrame.GetRow(r)) * u);
            // Blended rows are no longer unit length or at right angles, so the frame has to be
            // repaired.
            aSamples[i].m_mFrame.Orthonormalize();
            aSamples[i].m_vecPosition = pa.m_vecPosition + (pb.m_vecPosition - pa.m_vecPosition) * u;
            // Length is summed over the straight steps between samples, so it depends on the
            // segment count and can be shorter than the path.
            arm.m_fArmLength += (aSamples[i].m_vecPosition - aSamples[i - 1].m_vecPosition).Length();
            aSamples[i].m_fLength = arm.m_fArmLength;
        }
        if (bFirstRecord)
            box.AddPoint(aSamples[i].m_vecPosition);
    }
    if (bFirstRecord)
        SetBoundingBox(box);

    // One sample gives no direction to work with. On a fork arm this also withdraws the fork.
    if (aSamples.size() < 2)
    {
        aSamples.clear();
        if (nArm > 0)
            m_ucSpineFlags &= std::uint8_t(~kuForked);
        return;
    }

    // A broken arm is measured against the full length, so its fractions stop short: a break after
    // 6 of 10 ends at 0.6. An unbroken arm ends at 1.
    const float L = sBreak.IsBroken() ? m_fTotalLength : arm.m_fArmLength;
    const std::size_t nLast = aSamples.size() - 1;
    for (std::size_t i = 0; i < aSamples.size(); ++i)
    {
        SSpinePoint& sample = aSamples[i];
        sample.m_fPositionFraction = L != 0.0f ? sample.m_fLength / L : 0.0f;
        SVector3 vecTangent;
        if (i == 0)
            vecTangent = aSamples[1].m_vecPosition - aSamples[0].m_vecPosition;
        else if (i == nLast)
            vecTangent = sample.m_vecPosition - aSamples[i - 1].m_vecPosition;
        else
            vecTangent = aSamples[i + 1].m_vecPosition - aSamples[i - 1].m_vecPosition;
        vecTangent.Normalize();
        const SVector3 z = sample.m_mFrame.GetRow(2);
        const float fAngle = SpineAngleBetween(z, vecTangent);
        const SVector3 vecAxis = z.Cross(vecTangent).Normalized();
        // Turns the frame so that its third row follows the tangent taken from the neighbouring
        // samples. No turn is made when the two are parallel, as they then define no axis.
        if (fAngle != 0.0f && vecAxis.LengthSquared() != 0.0f)
            TurnFrameAboutWorldAxis(sample.m_mFrame, vecAxis, fAngle);
    }

    // Split at the fork: the main arm ends at the fork sample, the fork arms begin there.
    arm.m_nFrondStart = -1;
    // Reset first because SetFrondRange returns without writing when there is no usable range.
    arm.m_nFrondEnd = -1;
    if (!(bForked && e >= 0))
        SetFrondRange(arm, -1, nFrondStart, nFrondEnd, F0, F1);
    if (bForked && e >= 0)
    {
        if (nArm == ARM_MAIN)
        {
            SetFrondRange(arm, e, nFrondStart, nFrondEnd, F0, F1);
            // The fork sample stays as the main arm's last point, and each fork arm starts at that
            // same index, so the arms meet.
            if (int(aSamples.size()) > e + 1)
                aSamples.resize(std::size_t(e + 1));
            arm.m_fArmLength = aSamples.back().m_fLength;
        }
        else if (int(aSamples.size()) < e)
        {
            // A break or growth stop cut this arm below the fork, so nothing is left to branch
            // off.
            m_ucSpineFlags &= std::uint8_t(~kuForked);
            aSamples.clear();
        }
        else
        {
            if (nFrondStart >= 0 && (nFrondEnd == -1 || nFrondEnd >= e))
            {
                // Indices are shifted by e to match the list after the cut: with e = 5, a frond
                // from 6 to 12 becomes 1 to 7. A start before the fork becomes 0.
                arm.m_nFrondStart = std::max(0, nFrondStart - e);
                // Uses the unshifted index, so it must be read before the samples in front of the
                // fork are erased.
                arm.m_fFrondStartDistance = aSamples[std::size_t(std::min(nFrondStart, int(aSamples.size()) - 1))].m_fLength;
                if (nFrondEnd == -1 || nFrondEnd >= int(aSamples.size()))
                {
                    arm.m_nFrondEnd = int(aSamples.size()) - e - 1;
                    arm.m_fFrondLength = (F1 - F0) * m_fTotalLength;
                }
                else
                {
                    arm.m_nFrondEnd = nFrondEnd - e;
                    arm.m_fFrondLength = aSamples[std::size_t(nFrondEnd)].m_fLength - arm.m_fFrondStartDistance;
                }
                arm.m_fFrondLengthCopy = arm.m_fFrondLength;
            }
            aSamples.erase(aSamples.begin(), aSamples.begin() + e);
            if (aSamples.size() > 1)
            {
                // The samples keep their lengths measured from the node's start; the arm's own
                // length is reduced to the part after the fork.
                arm.m_fArmLength -= aSamples.front().m_fLength;
                // The fork sample's frame was turned toward a direction averaged across the fork,
                // so the next sample's frame replaces it.
                aSamples.front().m_mFrame = aSamples[1].m_mFrame;
            }
            else
            {
                m_ucSpineFlags &= std::uint8_t(~kuForked);
                aSamples.clear();
            }
        }
    }
    arm.m_fSkinLength = arm.m_fArmLength;
    // When growth stops before the break position, the fractions are rescaled so that the last
    // sample is at 1 and curves run their full course over the shortened arm.
    if (fStop >= 0.0f && fStop < sBreak.m_fPosition && !aSamples.empty())
    {
        const float fEnd = aSamples.back().m_fLength;
        for (SSpinePoint& sample : aSamples)
            sample.m_fPositionFraction = fEnd != 0.0f ? sample.m_fLength / fEnd : 0.0f;
    }

    // The radius along the samples, until the skin builder measures its own rings.
    for (SSpinePoint& sample : aSamples)
    {
        sample.m_fRadius =
            std::max(EvaluateSpineCurve(sample.m_fPositionFraction, R_BRANCH_RADIUS) * m_fBaseRadius, 0.0f);
        sample.m_fBaseRadius = sample.m_fRadius;
    }
}

// ---- Frame query for children ----

int CSpineNode::ChooseArm(const SSpineLodRecord& record, float fPosition, std::uint32_t uiSeed) const
{
    if (!IsForked() || !record.m_apArms[ARM_MAIN])
        return ARM_MAIN;
    const std::vector<SSpinePoint>& aMain = record.m_apArms[ARM_MAIN]->m_vSamples;
    // The point is on a fork arm if it lies past the fork spot or past the main arm's last sample.
    const bool bBeyond = fPosition > m_fForkSpot || (!aMain.empty() && fPosition > aMain.back().m_fPositionFraction);
    if (!bBeyond)
        return ARM_MAIN;
    // The lowest bit of the seed picks the side, odd for right and even for left, so one seed gets
    // the same side on each query.
    const int nArm = (uiSeed & 1u) != 0 ? ARM_RIGHT : ARM_LEFT;
    return record.m_apArms[std::size_t(nArm)] ? nArm : ARM_MAIN;
}

// Finds the samples on either side of a position and how far it lies between them. For fractions
// 0, 0.5, 1 and a position of 0.6 the pair is 1 and 2 with a fraction of 0.2. False means that the
// position is past the last sample, for example beyond a break, or that there are no samples.
bool CSpineNode::LocateOnSpineSamples(const std::vector<SSpinePoint>& aSamples, float fPosition, int& nAfter,
                                      int& nBefore, float& fFraction) const
{
    for (int k = 0; k < int(aSamples.size()); ++k)
    {
        // The small tolerance lets a position of 1 match a last fraction that rounding left
        // slightly lower.
        if (aSamples[std::size_t(k)].m_fPositionFraction >= fPosition - 1e-7f)
        {
            nAfter = k;
            nBefore = k > 0 ? k - 1 : 0;
            const float v0 = aSamples[std::size_t(nBefore)].m_fPositionFraction;
            const float v1 = aSamples[std::size_t(k)].m_fPositionFraction;
            fFraction = v1 != v0 ? (fPosition - v0) / (v1 - v0) : 1.0f;
            return true;
        }
    }
    return false;
}

// Gives a child its position, frame and radius at a fraction along the spine, with fAngle as a
// share of a full turn around it. If no point is found the frame outputs stay unwritten; if a mask
// rejects the point they have been written, so callers must go by the result.
bool CSpineNode::GetAttachmentFrame(float fPosition, float fAngle, int /*nAnchorIndex*/, SVector3& vecPosition,
                                    SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                    float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                    CGenerator* pGenerator, bool bFlag)
{
    if (m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN])
        return false;
    const SSpineLodRecord& record = m_vecLodRecords[0];
    SSpineLocation location;
    const int nArm = ChooseArm(record, fPosition, uiSeedId);
    if (IsForked())
        location.m_nArm = nArm;
    const std::vector<SSpinePoint>& aSamples = record.m_apArms[std::size_t(nArm)]->m_vSamples;
    int nAfter = 0;
    int nBefore = 0;
    float f = 0.0f;
    const bool bFound = LocateOnSpineSamples(aSamples, fPosition, nAfter, nBefore, f);
    // Callers hand in a zeroed record large enough for any node type's details.
    if (!bFound)
    {
        // The arm is reported even though no point was found on it.
        if (pDetails != nullptr && IsForked())
            std::memcpy(pDetails, &location.m_nArm, sizeof(location.m_nArm));
        return false;
    }
    const SSpinePoint& a = aSamples[std::size_t(nBefore)];
    const SSpinePoint& b = aSamples[std::size_t(nAfter)];
    vecPosition = a.m_vecPosition + (b.m_vecPosition - a.m_vecPosition) * f;
    SMatrix3x3 matAt;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            matAt(r, c) = a.m_mFrame(r, c) + (b.m_mFrame(r, c) - a.m_mFrame(r, c)) * f;
    matAt.Orthonormalize();
    // Converts turns to radians: 0.25 gives 90 degrees, about 1.57.
    const float t = fAngle * 360.0f * 0.017453292f;
    const SVector3 x = matAt.GetRow(0);
    const SVector3 y = matAt.GetRow(1);
    // Works from the copies x and y, since the first row is already overwritten when the second is
    // computed.
    matAt.SetRow(0, x * std::cos(t) + y * std::sin(t));
    matAt.SetRow(1, y * std::cos(t) - x * std::sin(t));
    matFrame = matAt;
    matParentFrame = matAt;
    fAttachValue = a.m_fLength + (b.m_fLength - a.m_fLength) * f + GetDistanceOffset();
    // Takes 85 percent of the radius, so a radius of 2 is reported as 1.7, a little inside the
    // surface.
    fAttachRadius = 0.85f * (a.m_fRadius + (b.m_fRadius - a.m_fRadius) * f);
    // With bFlag set, -1 tells the caller that there is no branch geometry here.
    if (bFlag && !GetBoolSetting(R_GEOMETRY_TYPES_BRANCH))
        fAttachRadius = -1.0f;
    location.m_nSample = nBefore;
    location.m_fPast = (b.m_fLength - a.m_fLength) * f;
    if (pDetails != nullptr)
        std::memcpy(pDetails, &location, sizeof(location));

    const float fSink = GetSink();
    const std::vector<SSpinePoint>& aMain = record.m_apArms[ARM_MAIN]->m_vSamples;
    // The sink moves the point back along the main arm's direction near its base, also when the
    // point is on a fork arm.
    if (fSink != 0.0f && aMain.size() > 1)
        vecPosition -= aMain[1].m_mFrame.GetRow(2) * fSink;

    if (pGenerator != nullptr && m_pGenerator != nullptr && m_pGenerator->GetModel() != nullptr &&
        m_pGenerator->GetModel()->GetAssets() != nullptr)
    {
        std::vector<std::int32_t> anMasks;
        pGenerator->GetMaskIds(anMasks);
        // Masks are tested last, against the position after the sink.
        if (!anMasks.empty() && !PassesMasks(vecPosition, matFrame, anMasks, *m_pGenerator->GetModel()->GetAssets()))
            return false;
    }
    return true;
}

// Gives the radius that a child at this position would meet, from the same arm as
// GetAttachmentFrame if the seed is the same. Without branch geometry both results are -1; with
// the skin suppressed both are 0.
float CSpineNode::GetRadiusAt(float fPosition, std::uint32_t uiSeed, float& fInner) const
{
    if (!GetBoolSetting(R_GEOMETRY_TYPES_BRANCH))
    {
        fInner = -1.0f;
        return -1.0f;
    }
    // Here, and when the position cannot be located below, fInner is not written, so the caller
    // should set it beforehand.
    if (m_vecLodRecords.empty() || !m_vecLodRecords[0].m_apArms[ARM_MAIN])
        return 0.0f;
    const SSpineLodRecord& record = m_vecLodRecords[0];
    if (record.m_uFlags & SSpineLodRecord::kuBranchSkinSuppressed)
    {
        fInner = 0.0f;
        return 0.0f;
    }
    const std::vector<SSpinePoint>& aSamples =
        record.m_apArms[std::size_t(ChooseArm(record, fPosition, uiSeed))]->m_vSamples;
    int nAfter = 0;
    int nBefore = 0;
    float f = 0.0f;
    if (!LocateOnSpineSamples(aSamples, fPosition, nAfter, nBefore, f))
        return 0.0f;
    const SSpinePoint& a = aSamples[std::size_t(nBefore)];
    const SSpinePoint& b = aSamples[std::size_t(nAfter)];
    fInner = 0.85f * (a.m_fBaseRadius + (b.m_fBaseRadius - a.m_fBaseRadius) * f);
    return 0.85f * (a.m_fRadius + (b.m_fRadius - a.m_fRadius) * f);
}
