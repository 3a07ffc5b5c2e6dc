/*
 * Turns the drawn strokes into three forces and a chain of linked generators, one for each stroke
 * level. Each stroke is first measured into six metrics plus a bend and a noise profile, then
 * compared with the other strokes under its ancestors, which needs all metrics finished. After
 * that each level is gathered into one record of maxima and averaged curves, and that record is
 * written into a generator loaded from a template. Shapes travel as curves, mostly scaled to 0..1,
 * while the level maxima carry the strength. Results are stored in the strokes themselves, so the
 * order of the passes matters.
 */
#include "gui/generation/CSketchTree.h"

#include "framework/CSplineProperty.h"
#include "framework/SVector3.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

using SketchVec = CSketchTree::Point;

// The generator property each stroke metric drives, in metric order.
const char16_t* const kaszSketchMetricKeys[CSketchTree::knMetricCount] = {
    u"Spine:Length:Absolute",       u"Spine:Length:+ % of parent", u"Spine:Orientation:Start angle",
    u"Forces:Down",                 u"Spine:Noise:Late:Amount",    u"Spine:Noise:Late:Turbulence"};

// Indices into m_afMetrics, which has the same order as the key table above; moving an entry in
// one means moving it in the other.
constexpr int knSketchDroop = 3;
constexpr int knSketchRoughness = 4;
constexpr int knSketchWiggle = 5;

SketchVec SketchSub(const SketchVec& a, const SketchVec& b)
{
    return {a[0] - b[0], a[1] - b[1]};
}

float SketchLength(const SketchVec& a)
{
    return std::hypot(a[0], a[1]);
}

// A vector without length comes back unchanged, so coinciding samples add nothing to a sum of
// directions instead of dividing by zero.
SketchVec SketchUnit(const SketchVec& a)
{
    const float fLength = SketchLength(a);
    return fLength != 0.0f ? SketchVec{a[0] / fLength, a[1] / fLength} : a;
}

// Degrees between two directions; 0 when either has no length.
float SketchAngle(const SketchVec& a, const SketchVec& b)
{
    const float fLengths = SketchLength(a) * SketchLength(b);
    if (fLengths == 0.0f)
        return 0.0f;
    // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN, so both ends are
    // answered before it is called.
    const float c = (a[0] * b[0] + a[1] * b[1]) / fLengths;
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.295776f;
}

// The unit sum of the segments first..last that lie inside the list.
SketchVec SketchDirection(const std::vector<SketchVec>& aPoints, int nFirst, int nLast)
{
    SketchVec sum = {0.0f, 0.0f};
    // The steps are summed before they are scaled, so a long segment weighs more than a short one.
    // A range past the end of the list is cut short, and an empty one gives the zero vector.
    for (int j = std::max(0, nFirst); j <= nLast && j + 1 < int(aPoints.size()); ++j)
    {
        const SketchVec step = SketchSub(aPoints[size_t(j) + 1], aPoints[size_t(j)]);
        sum = {sum[0] + step[0], sum[1] + step[1]};
    }
    return SketchUnit(sum);
}

// Replaces each y by the mean of itself and its direct neighbours; x stays. An end has one
// neighbour only, so 0, 3, 6 becomes 1.5, 3, 4.5.
void SketchSmoothY(std::vector<SketchVec>& aPoints)
{
    // The means are read from a copy, otherwise an already smoothed value would leak into the next
    // one.
    const std::vector<SketchVec> aInput = aPoints;
    const size_t n = aInput.size();
    for (size_t i = 0; i < n; ++i)
    {
        float fSum = aInput[i][1];
        int nCount = 1;
        if (i > 0)
        {
            fSum += aInput[i - 1][1];
            ++nCount;
        }
        if (i + 1 < n)
        {
            fSum += aInput[i + 1][1];
            ++nCount;
        }
        aPoints[i][1] = fSum / float(nCount);
    }
}

float SketchRatio(float fValue, float fDivisor)
{
    return fDivisor != 0.0f ? fValue / fDivisor : 0.0f;
}

SketchVec SketchRawPosition(const SSketchPoint& point)
{
    return {point.m_fX, point.m_fY};
}

// A curve through the points, each with a flat tangent of no length; untouched without points.
void SketchRebuildCurve(ZelBezierSpline& curve, const std::vector<SketchVec>& aPoints)
{
    if (aPoints.empty())
        return;
    curve.Reset();
    for (const SketchVec& point : aPoints)
        curve.AddControlPoint({point[0], point[1]}, {1.0f, 0.0f}, 0.0f);
}

// Zero steps give the stroke itself, one step its parent. The result is null when the chain ends
// early.
const SSketchStroke* SketchAncestor(const SSketchStroke& stroke, int nSteps)
{
    const SSketchStroke* pStroke = &stroke;
    for (int i = 0; i < nSteps && pStroke != nullptr; ++i)
        pStroke = pStroke->m_pParent;
    return pStroke;
}

} // namespace

// A stroke of level n has n ancestors to be compared under, hence n sample depths. The maxima
// start at the lowest float so that the first stroke always replaces them.
CSketchTree::SSketchLevel::SSketchLevel(int nLevel)
    : m_nLevel(nLevel), m_aSamples(size_t(nLevel)), m_aBendCurve(knCurvePoints, Point{0.0f, 0.0f}),
      m_aNoiseCurve(knCurvePoints, Point{0.0f, 0.0f})
{
    m_afMaxima.fill(-FLT_MAX);
}

void CSketchTree::MakeGenerators(CTreeModel& model, CTreeDocument& document)
{
    struct SForce
    {
        const char* m_szName;
        int m_nType;
        float m_fZ;
        float m_fDegrees;
    };
    // The forces are set five units apart along z, and only the last one is rotated, by half a
    // turn about the x axis.
    for (const SForce& entry : {SForce{"Down", CForceObject::knTypeDirection, -5.0f, 0.0f},
                                SForce{"Return", CForceObject::knTypeReturn, -10.0f, 0.0f},
                                SForce{"Up", CForceObject::knTypeDirection, -15.0f, 180.0f}})
    {
        CForceObject* pForce = model.CreateForce(CForceObject::knTypeDirection);
        if (pForce == nullptr)
            continue;
        // A new kind renames a force at its next update: the kind goes first, the name after it.
        pForce->FindProperty(u"Force:Type")->SetInt(entry.m_nType);
        pForce->Refresh();
        pForce->SetName(QString::fromLatin1(entry.m_szName));
        pForce->SetTranslation(SVector3(0.0f, 0.0f, entry.m_fZ));
        if (entry.m_fDegrees != 0.0f)
            pForce->SetRotation(SVector3(1.0f, 0.0f, 0.0f), entry.m_fDegrees);
        document.AddObject(pForce);
    }

    // Two separate passes: a parent profile divides by maxima taken over siblings and cousins, so
    // every stroke must have its metrics before the first profile is built.
    for (const std::unique_ptr<SSketchStroke>& pChild : m_root.m_apChildren)
        ComputeStrokeMetrics(*pChild);
    for (const std::unique_ptr<SSketchStroke>& pChild : m_root.m_apChildren)
        BuildParentProfiles(*pChild);

    CGenerator* pParent = model.GetTreeGenerator();
    // Works from the trunks outwards, because each generator is linked to the one made for the
    // level before. The first level without strokes ends the loop.
    for (int nLevel = 1;; ++nLevel)
    {
        SSketchLevel level(nLevel);
        AccumulateLevel(m_root, level);
        if (level.m_nCount == 0)
            break;
        // The loose samples, one per stroke, are replaced in place by fitted curves of
        // knCurvePoints points, which is what SetMetricProperty later writes out.
        for (std::array<std::vector<Point>, knMetricCount>& aDepth : level.m_aSamples)
        {
            for (std::vector<Point>& aSamples : aDepth)
            {
                if (!aSamples.empty())
                    aSamples = FitProfileCurve(aSamples);
            }
        }
        NormalizeWeightedProfile(level.m_aBendCurve, level.m_fBendWeight);
        NormalizeWeightedProfile(level.m_aNoiseCurve, level.m_fNoiseWeight);
        // Widens the range covered by the strokes a little and keeps it within the parent: 0.3 to
        // 0.8 becomes 0.27 to 0.88, and an end at 0.95 stops at 1.
        level.m_fFirst = std::max(0.0f, level.m_fFirst * 0.9f);
        level.m_fLast = std::min(1.0f, level.m_fLast * 1.1f);
        // A rough, wiggly stroke droops less than its bend alone says.
        const float fDamping = std::min(1.0f, level.m_afMaxima[knSketchRoughness] * level.m_afMaxima[knSketchWiggle]);
        // The damping takes away half of the droop at most. Roughness 0.8 and wiggle 0.5 give 0.4,
        // which leaves 80 percent of it.
        level.m_afMaxima[knSketchDroop] *= 1.0f - 0.5f * fDamping;

        CGenerator* pGenerator = AddLevelGenerator(model, document, level, pParent);
        // Without a generator there is nothing to link deeper levels to, so the conversion stops
        // here; forces and generators already added stay.
        if (pGenerator == nullptr)
            break;
        SetGenerationProperties(*pGenerator, level);
        for (int j = 0; j < knMetricCount; ++j)
            SetMetricProperty(*pGenerator, level, j);
        pParent = pGenerator;
    }
    model.SetNeedsCompute();
}

// Fills the metrics of a stroke and of all strokes below it. It reads the parent without a check,
// so it must start at the children of the root, not at the root itself. From the parent it uses
// only drawn data, never its metrics.
void CSketchTree::ComputeStrokeMetrics(SSketchStroke& stroke)
{
    const SSketchStroke& parent = *stroke.m_pParent;
    const std::vector<SSketchPoint>& aPoints = stroke.m_aPoints;
    const int n = int(aPoints.size());
    stroke.m_afMetrics[0] = stroke.m_fLength;
    stroke.m_afMetrics[1] = SketchRatio(stroke.m_fLength, parent.m_fLength);

    // The ground line runs along x: an upright stroke on it stands at half a turn, the start angle
    // at which a trunk stands up on the tree's root.
    Point parentDirection = {1.0f, 0.0f};
    if (parent.m_pParent != nullptr)
    {
        parentDirection = {0.0f, 0.0f};
        const int a = stroke.m_nAttachSegment;
        const int nParent = int(parent.m_aPoints.size());
        int nChords = 0;
        // Averages up to five chords that widen around the attach segment, so that one jittery
        // segment does not decide the direction. With segment 4 they run 4 to 5, 3 to 6, 2 to 7, 1
        // to 8 and 0 to 9. The loop stops as soon as a chord would leave the parent, and a segment
        // of -1 gives no chord.
        for (int j = 0; a >= 0 && j < 5 && a - j >= 0 && a + 1 + j < nParent; ++j)
        {
            const Point chord = SketchUnit(SketchSub(SketchRawPosition(parent.m_aPoints[size_t(a + 1 + j)]),
                                                     SketchRawPosition(parent.m_aPoints[size_t(a - j)])));
            parentDirection = {parentDirection[0] + chord[0], parentDirection[1] + chord[1]};
            ++nChords;
        }
        if (nChords > 0)
            parentDirection = {parentDirection[0] / float(nChords), parentDirection[1] / float(nChords)};
    }

    Point startDirection = {0.0f, 0.0f};
    // The start direction is the mean over the first third of the samples: 30 samples give nine
    // steps. Below six samples it stays zero, and the start angle then becomes 0.
    const int nRange = n / 3;
    if (nRange > 1)
    {
        int nSteps = 0;
        for (int i = 1; i < nRange && i < n; ++i)
        {
            const Point step = SketchUnit(
                SketchSub(SketchRawPosition(aPoints[size_t(i)]), SketchRawPosition(aPoints[size_t(i) - 1])));
            startDirection = {startDirection[0] + step[0], startDirection[1] + step[1]};
            ++nSteps;
        }
        startDirection = {startDirection[0] / float(nSteps), startDirection[1] / float(nSteps)};
    }
    // Scaled so that 180 degrees is 1; a right angle gives 0.5. The angle has no sign, so both
    // sides of the parent count alike.
    stroke.m_afMetrics[2] = SketchAngle(startDirection, parentDirection) / 180.0f;

    ComputeBendProfile(stroke);
    ComputeNoiseProfile(stroke);
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_apChildren)
        ComputeStrokeMetrics(*pChild);
}

// Measures where along the stroke it turns downwards (the profile) and how far it sinks overall
// (the droop metric). Both come from the twice-smoothed points, so that pencil jitter does not
// count as bending.
void CSketchTree::ComputeBendProfile(SSketchStroke& stroke)
{
    const std::vector<Point>& aSmoothed = stroke.m_aSmoothedTwice;
    stroke.m_aBendProfile.clear();
    // A turn needs two segments. Shorter strokes get a flat profile and no droop, which also gives
    // them no weight in the level's bend curve.
    if (aSmoothed.size() < 3)
    {
        stroke.m_aBendProfile = {{0.0f, 0.0f}, {1.0f, 0.0f}};
        stroke.m_afMetrics[knSketchDroop] = 0.0f;
        return;
    }
    std::vector<Point> aThinned = aSmoothed;
    SketchSmoothY(aThinned);
    // Every second point is dropped until 20 or fewer are left, so 50 points go to 25 and then 13.
    // Turns are thus taken over longer segments, and at least three points always remain, as the
    // clamp below needs.
    while (aThinned.size() > 20)
    {
        std::vector<Point> aKept;
        for (size_t i = 0; i < aThinned.size(); i += 2)
            aKept.push_back(aThinned[i]);
        aThinned = std::move(aKept);
    }
    const int n = int(aThinned.size());
    float fSmallest = FLT_MAX;
    float fLargest = -FLT_MAX;
    for (int i = 0; i < n; ++i)
    {
        // At the ends the first and the last two segments stand in for the missing neighbour.
        const int nIn = std::clamp(i, 1, n - 2);
        const Point in = SketchUnit(SketchSub(aThinned[size_t(nIn)], aThinned[size_t(nIn) - 1]));
        const Point out = SketchUnit(SketchSub(aThinned[size_t(nIn) + 1], aThinned[size_t(nIn)]));
        // The loss of upward direction at this point: positive where the stroke bends down,
        // negative where it bends up.
        const float fTurn = in[1] - out[1];
        stroke.m_aBendProfile.push_back({float(i) / float(n - 1), fTurn});
        fSmallest = std::min(fSmallest, fTurn);
        fLargest = std::max(fLargest, fTurn);
    }
    // Equal turns have no range to divide by and are kept as they are, with their positions
    // unchanged.
    if (fSmallest < fLargest)
    {
        for (Point& point : stroke.m_aBendProfile)
        {
            const float u = point[0];
            // Stretches the turns to 0..1 and shifts the inner positions towards the start, while
            // both ends stay: 0.5 moves to 0.375.
            point = {u + (u * u - u) * 0.5f, (point[1] - fSmallest) / (fLargest - fSmallest)};
        }
    }

    const Point start = SketchDirection(aSmoothed, 0, n / 4 + 1);
    const Point chord = SketchUnit(SketchSub(aSmoothed.back(), aSmoothed.front()));
    // Here y grows upwards. A stroke that starts straight up, 180 degrees from down, and has a
    // level chord, 90 degrees from down, gets a droop of 90 / 180 = 0.5.
    const Point down = {0.0f, -1.0f};
    // Only a chord that points further down than the start counts as a droop.
    stroke.m_afMetrics[knSketchDroop] =
        SketchAngle(start, down) > SketchAngle(chord, down) ? SketchAngle(start, chord) / 180.0f : 0.0f;
}

// Compares the raw samples with their smoothed copies: the distance gives the roughness and its
// profile, the changes of side give the wiggle. It needs m_fLength to be set.
void CSketchTree::ComputeNoiseProfile(SSketchStroke& stroke)
{
    // These values remain when the stroke is too short to judge.
    stroke.m_afMetrics[knSketchWiggle] = 0.5f;
    stroke.m_afMetrics[knSketchRoughness] = 0.0f;
    const size_t n = stroke.m_aPoints.size();
    stroke.m_aNoiseProfile.clear();
    // The three lists are paired by index below, so their sizes must agree.
    if (n < 5 || stroke.m_aSmoothedTwice.size() != n || stroke.m_aSmoothedOnce.size() != n)
    {
        stroke.m_aNoiseProfile = {{0.0f, 0.0f}, {1.0f, 0.0f}};
        return;
    }
    const std::vector<Point>& aTwice = stroke.m_aSmoothedTwice;
    const std::vector<Point>& aOnce = stroke.m_aSmoothedOnce;
    float fLargest = 0.0f;
    float fPreviousSide = 0.0f;
    int nFlips = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Point raw = SketchRawPosition(stroke.m_aPoints[i]);
        const float fDistance = SketchLength(SketchSub(aTwice[i], raw));
        const float u = float(i) / float(n - 1);
        // The distance is weighted by the position, so the profile starts at 0 and favours the
        // tip. The largest distance is kept unweighted, which holds the scaled profile at 1 or
        // below.
        stroke.m_aNoiseProfile.push_back({u, fDistance * u});
        fLargest = std::max(fLargest, fDistance);
        if (i == 0)
            continue;
        const Point t = SketchUnit(SketchSub(aOnce[i], aOnce[i - 1]));
        const Point r = SketchUnit(SketchSub(raw, aOnce[i - 1]));
        // Cross product of the smoothed direction and the direction to the raw sample; its sign
        // tells on which side of the smoothed line the sample lies.
        const float fSide = r[1] * t[0] - r[0] * t[1];
        // Only a direct change between the two sides counts. A sample exactly on the line sets the
        // side to 0, so the next one cannot count as a flip.
        if ((fSide > 0.0f && fPreviousSide < 0.0f) || (fSide < 0.0f && fPreviousSide > 0.0f))
            ++nFlips;
        fPreviousSide = fSide;
    }
    // Flips per sample times eight, without an upper limit: 5 flips in 40 samples give 1, and 10
    // give 2.
    stroke.m_afMetrics[knSketchWiggle] = float(nFlips) / float(n) * 8.0f;
    if (fLargest > 0.0f)
    {
        for (Point& point : stroke.m_aNoiseProfile)
            point[1] /= fLargest;
        stroke.m_aNoiseProfile.front()[1] = 0.0f;
    }
    // Relative to the stroke's length, so size does not matter: a distance of 0.05 on a length of
    // 2 gives 0.2. A stroke without length gives 0.
    stroke.m_afMetrics[knSketchRoughness] = SketchRatio(fLargest, stroke.m_fLength) * 8.0f;
}

// Records, for each ancestor from the parent up, where on it this stroke's branch sits and how
// strong that branch is among all strokes of the same level under that ancestor. The stroke needs
// as many ancestors as its level says.
void CSketchTree::BuildParentProfiles(SSketchStroke& stroke)
{
    const int nLevel = stroke.m_nLevel;
    for (int k = 0; k < nLevel; ++k)
    {
        std::array<float, knMetricCount> afMaxima;
        afMaxima.fill(-FLT_MAX);
        // The stroke itself lies under this ancestor, so each maximum is at least its own value
        // and a ratio of non-negative metrics stays within 0..1.
        GatherLevelMaxima(*SketchAncestor(stroke, k + 1), nLevel, afMaxima);
        SSketchStroke::SParentProfile profile;
        if (k == 0)
        {
            // On the direct parent the stroke is compared by its own values: lengths 2 and 4 on
            // one parent give 0.5 and 1.
            for (size_t j = 0; j < size_t(knMetricCount); ++j)
                profile[j] = {stroke.m_fPositionOnParent, SketchRatio(stroke.m_afMetrics[j], afMaxima[j])};
        }
        else
        {
            // Further up, the branch that leads to this stroke stands in for it. If the longest
            // twig on this branch is 4 and the longest under the ancestor is 8, the length ratio
            // is 0.5 for every twig of the branch.
            const SSketchStroke& branch = *SketchAncestor(stroke, k);
            std::array<float, knMetricCount> afBranch;
            afBranch.fill(-FLT_MAX);
            GatherLevelMaxima(branch, nLevel, afBranch);
            for (size_t j = 0; j < size_t(knMetricCount); ++j)
                profile[j] = {branch.m_fPositionOnParent, SketchRatio(afBranch[j], afMaxima[j])};
        }
        stroke.m_aParentProfiles.push_back(profile);
    }
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_apChildren)
        BuildParentProfiles(*pChild);
}

// Raises the given maxima by the strokes of one level in this subtree, the stroke itself included.
// Nothing is reset here, so callers fill the array with -FLT_MAX first.
void CSketchTree::GatherLevelMaxima(const SSketchStroke& stroke, int nLevel, std::array<float, knMetricCount>& afMaxima)
{
    if (stroke.m_nLevel == nLevel)
    {
        for (int j = 0; j < knMetricCount; ++j)
            afMaxima[size_t(j)] = std::max(afMaxima[size_t(j)], stroke.m_afMetrics[size_t(j)]);
    }
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_apChildren)
        GatherLevelMaxima(*pChild, nLevel, afMaxima);
}

// Descends to the strokes of the wanted level and adds each one to the record; strokes below a
// match are not visited.
void CSketchTree::AccumulateLevel(const SSketchStroke& stroke, SSketchLevel& level)
{
    if (stroke.m_nLevel != level.m_nLevel)
    {
        for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_apChildren)
            AccumulateLevel(*pChild, level);
        return;
    }
    ++level.m_nCount;
    level.m_fFirst = std::min(level.m_fFirst, stroke.m_fPositionOnParent);
    level.m_fLast = std::max(level.m_fLast, stroke.m_fPositionOnParent);
    for (size_t k = 0; k < stroke.m_aParentProfiles.size() && k < level.m_aSamples.size(); ++k)
    {
        for (size_t j = 0; j < size_t(knMetricCount); ++j)
        {
            level.m_aSamples[k][j].push_back(stroke.m_aParentProfiles[k][j]);
            // The metrics are the same at every depth, so taking the maxima at the first one is
            // enough.
            if (k == 0)
                level.m_afMaxima[j] = std::max(level.m_afMaxima[j], stroke.m_afMetrics[j]);
        }
    }
    // The droop is the weight, so a strongly bent stroke shapes the common curve and a straight
    // one adds nothing. The noise curve is weighted by roughness in the same way.
    AddWeightedProfile(level.m_aBendCurve, level.m_fBendWeight, stroke.m_aBendProfile,
                       stroke.m_afMetrics[knSketchDroop]);
    AddWeightedProfile(level.m_aNoiseCurve, level.m_fNoiseWeight, stroke.m_aNoiseProfile,
                       stroke.m_afMetrics[knSketchRoughness]);
}

// Turns scattered points into values at fixed positions 0, 1/6, 2/6 up to 1, so that curves of
// different strokes can be added index by index. Without points the curve is flat at 0.
std::vector<CSketchTree::Point> CSketchTree::FitProfileCurve(const std::vector<Point>& aPoints)
{
    std::vector<Point> aFitted(knCurvePoints, Point{0.0f, 0.0f});
    for (int i = 0; i < knCurvePoints; ++i)
        aFitted[size_t(i)][0] = float(i) / float(knCurvePoints - 1);
    if (aPoints.empty())
        return aFitted;
    std::vector<Point> aSorted = aPoints;
    // Samples arrive in stroke order, not by position. The stable sort keeps that order among
    // equal positions, which decides which one survives below.
    std::stable_sort(aSorted.begin(), aSorted.end(), [](const Point& a, const Point& b) { return a[0] < b[0]; });
    // The outermost values are carried level to 0 and 1, so the curve covers the whole range. A
    // single point at 0.5 becomes three points of equal height.
    if (aSorted.front()[0] > 0.0f)
        aSorted.insert(aSorted.begin(), Point{0.0f, aSorted.front()[1]});
    if (aSorted.back()[0] < 1.0f)
        aSorted.push_back({1.0f, aSorted.back()[1]});
    const auto sameX = [](const Point& a, const Point& b) { return a[0] == b[0]; };
    // The first sample at a position is kept and the others are dropped, not averaged: heights 1
    // and 0.4 at 0.5 leave 1. The spline thus gets strictly rising positions.
    aSorted.erase(std::unique(aSorted.begin(), aSorted.end(), sameX), aSorted.end());
    SketchSmoothY(aSorted);
    ZelBezierSpline curve;
    SketchRebuildCurve(curve, aSorted);
    for (Point& point : aFitted)
        point[1] = curve.Evaluate(point[0]);
    // Smooths once more, now between the evenly spaced results, which evens out steps left by
    // crowded samples.
    SketchSmoothY(aFitted);
    return aFitted;
}

// Adds to a running weighted sum that means nothing until NormalizeWeightedProfile has divided it.
// Every fitted curve has the same x values, so they are simply written again.
void CSketchTree::AddWeightedProfile(std::vector<Point>& aCurve, float& fWeightSum, const std::vector<Point>& aProfile,
                                     float fWeight)
{
    const std::vector<Point> aFitted = FitProfileCurve(aProfile);
    fWeightSum += fWeight;
    for (size_t i = 0; i < aCurve.size() && i < aFitted.size(); ++i)
    {
        aCurve[i][0] = aFitted[i][0];
        aCurve[i][1] += fWeight * aFitted[i][1];
    }
}

void CSketchTree::NormalizeWeightedProfile(std::vector<Point>& aCurve, float fWeightSum)
{
    float fSmallest = FLT_MAX;
    float fLargest = -FLT_MAX;
    for (Point& point : aCurve)
    {
        point[1] = fWeightSum > 0.0f ? point[1] / fWeightSum : 0.0f;
        fSmallest = std::min(fSmallest, point[1]);
        fLargest = std::max(fLargest, point[1]);
    }
    if (fSmallest < fLargest)
    {
        for (Point& point : aCurve)
            point[1] = (point[1] - fSmallest) / (fLargest - fSmallest);
    }
}

// Loads the trunk template for level 1 and the branch template for all deeper ones. Null means
// that loading failed or brought no generator.
CGenerator* CSketchTree::AddLevelGenerator(CTreeModel& model, CTreeDocument& document, const SSketchLevel& level,
                                           CGenerator* pParent)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    const QString strPath = strFolder + (level.m_nLevel == 1 ? QStringLiteral("/../app_data/sketch/trunk.avt")
                                                              : QStringLiteral("/../app_data/sketch/branch.avt"));
    std::vector<CGenerator*> apLoaded;
    if (!document.LoadTemplate(strPath, true, true, &apLoaded))
        return nullptr;
    // The generator the template brought, not merely the last one of the model: a template
    // without generators must not rename and relink an older one.
    CGenerator* pGenerator = nullptr;
    const std::vector<CGenerator*>& apGenerators = model.GetGenerators();
    // The loaded pointers are only compared with the model's list; the last one found there is
    // used.
    for (CGenerator* pLoaded : apLoaded)
    {
        if (std::find(apGenerators.begin(), apGenerators.end(), pLoaded) != apGenerators.end())
            pGenerator = pLoaded;
    }
    if (pGenerator == nullptr)
        return nullptr;
    // The level is raised only when the link was made, so it follows the actual hierarchy.
    if (pParent != nullptr && model.CreateLink(pParent, pGenerator) != nullptr)
        pGenerator->SetLevel(pParent->GetLevel() + 1);
    if (level.m_nLevel == 1)
        pGenerator->SetName(level.m_nCount == 1 ? QStringLiteral("Trunk") : QStringLiteral("Trunks"));
    else
        pGenerator->SetName(QStringLiteral("Branches"));
    return pGenerator;
}

void CSketchTree::SetGenerationProperties(CGenerator& generator, const SSketchLevel& level)
{
    // A property that the template does not have, or has as another type, is skipped silently.
    const auto setReal = [&generator](const char16_t* szKey, float fValue) {
        // The spline setter writes and commits only a value that differs.
        if (auto* pProperty = dynamic_cast<CSplineProperty*>(generator.FindProperty(szKey)))
            pProperty->SetValue(fValue);
    };
    setReal(u"Generation:First", level.m_fFirst);
    setReal(u"Generation:Last", level.m_fLast);
    ZelProperty* pMode = generator.FindProperty(u"Generation:Mode");
    // Trunks are generated in exactly the number drawn. For branches the stroke count is not used;
    // fixed interval values set their density.
    if (level.m_nLevel == 1)
    {
        if (pMode != nullptr)
            pMode->SetInt(3);
        setReal(u"Generation:Absolute:Number", float(level.m_nCount));
    }
    else
    {
        if (pMode != nullptr)
            pMode->SetInt(6);
        setReal(u"Generation:Interval:Frequency", 1.0f);
        setReal(u"Generation:Interval:Count", 3.0f);
    }
}

void CSketchTree::SetMetricProperty(CGenerator& generator, const SSketchLevel& level, int nMetric)
{
    auto* pProperty = dynamic_cast<CSplineProperty*>(generator.FindProperty(kaszSketchMetricKeys[nMetric]));
    if (pProperty == nullptr)
        return;
    // A trunk's length is absolute, a branch's relative to its parent: the other one stays off.
    if ((level.m_nLevel == 1 && nMetric == 1) || (level.m_nLevel > 1 && nMetric == 0))
    {
        pProperty->SetValue(0.0f);
        return;
    }
    // The value is the peak of the level. The ratios in the parent curves are relative to such
    // maxima and shape it along each ancestor.
    pProperty->SetValue(level.m_afMaxima[size_t(nMetric)]);
    // One curve per ancestor, matching the depths in m_aSamples; it is set before the curves are
    // fetched below.
    pProperty->SetParentCurveCount(level.m_nLevel);
    if (nMetric == knSketchDroop)
    {
        pProperty->SetOption(CSplineProperty::kEnableState, true);
        pProperty->ValueChanged();
        // The curve is dereferenced on the next line, so it has to be ensured first.
        pProperty->EnsureProfileCurve();
        SketchRebuildCurve(*pProperty->GetProfileCurve(), level.m_aBendCurve);
    }
    else if (nMetric == knSketchRoughness)
    {
        pProperty->EnsureProfileCurve();
        SketchRebuildCurve(*pProperty->GetProfileCurve(), level.m_aNoiseCurve);
    }
    // Held by reference, so the rebuild changes the property's own curves. The loop stops at the
    // shorter of the two lists.
    std::vector<ZelBezierSpline>& aParentCurves = pProperty->GetParentCurves();
    for (size_t k = 0; k < level.m_aSamples.size() && k < aParentCurves.size(); ++k)
        SketchRebuildCurve(aParentCurves[k], level.m_aSamples[k][size_t(nMetric)]);
}
