/*
 * Holds pencil strokes as a tree whose root is the ground line and finds where on it a new stroke
 * can start. Hover searches for the attach point, Press starts a stroke there, Drag adds samples,
 * and Release smooths the stroke and measures it. The search leaves its result in the hover
 * members, which Press copies into the new stroke. At most one stroke is in progress, and it
 * already hangs in the tree while being drawn.
 */
#include "gui/generation/CSketchTree.h"

#include <algorithm>
#include <cmath>

namespace
{

using SketchPoint = CSketchTree::Point;

float SketchDistance(const SketchPoint& a, const SketchPoint& b)
{
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

SketchPoint SketchPosition(const SSketchPoint& point)
{
    return {point.m_fX, point.m_fY};
}

} // namespace

CSketchTree::CSketchTree()
{
    // The ground line: every first stroke starts on it.
    m_root.m_aPoints = {{-10.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f, -1.0f, 20.0f, 1.0f}};
    // Length and level are set by hand because the root never goes through FinishStroke; the
    // samples above carry their arc length (0 and 20) and relative position (0 and 1) for the same
    // reason.
    m_root.m_fLength = 20.0f;
    m_root.m_nLevel = 0;
}

CSketchTree::~CSketchTree() = default;

// Returns whether the target or its point changed, so that the caller can skip a repaint. A miss
// leaves the old point in place, so two misses in a row count as no change.
bool CSketchTree::Hover(const Point& mouse)
{
    const SSketchStroke* pOldTarget = m_pHoverTarget;
    const Point oldPoint = m_hoverPoint;
    m_pHoverTarget = nullptr;
    FindAttachPoint(m_root, mouse);
    return m_pHoverTarget != pOldTarget || m_hoverPoint != oldPoint;
}

bool CSketchTree::Press(const Point& mouse)
{
    if (m_pCurrent != nullptr)
        return false;
    FindAttachPoint(m_root, mouse);
    if (m_pHoverTarget == nullptr)
        return false;
    auto pStroke = std::make_unique<SSketchStroke>();
    pStroke->m_pParent = m_pHoverTarget;
    pStroke->m_nAttachSegment = m_nHoverSegment;
    pStroke->m_fAttachFraction = m_fHoverFraction;
    // On the ground line the position is the distance from its centre: 0 there, 1 at either end.
    pStroke->m_fPositionOnParent =
        m_pHoverTarget == &m_root ? std::fabs(m_fHoverPosition - 0.5f) * 2.0f : m_fHoverPosition;
    pStroke->m_nLevel = m_pHoverTarget->m_nLevel + 1;
    // The normal (1, 0) stands in until a second sample gives the stroke a direction; a stroke
    // that stays a dot keeps it.
    pStroke->m_aPoints.push_back({m_hoverPoint[0], m_hoverPoint[1], 1.0f, 0.0f, 0.0f, 0.0f});
    // The parent's child list owns the stroke, so the plain pointer is taken before the move. It
    // stays valid when that list grows, because the stroke itself does not move.
    m_pCurrent = pStroke.get();
    m_pHoverTarget->m_apChildren.push_back(std::move(pStroke));
    return true;
}

void CSketchTree::Drag(const Point& mouse)
{
    if (m_pCurrent != nullptr)
        AddStrokePoint(mouse);
}

bool CSketchTree::Release()
{
    if (m_pCurrent == nullptr)
        return false;
    FinishStroke();
    return true;
}

// Offers the nearest point of each segment, then searches the children. Since they come later, a
// child wins over its parent where both are equally near.
void CSketchTree::FindAttachPoint(SSketchStroke& stroke, const Point& mouse)
{
    // Ties go to the later candidate: only a strictly nearer hover point keeps its place.
    const auto offer = [&](const Point& point, float fDistance) {
        if (fDistance >= kfPickRadius)
            return false;
        if (m_pHoverTarget != nullptr && SketchDistance(m_hoverPoint, mouse) < fDistance)
            return false;
        m_pHoverTarget = &stroke;
        m_hoverPoint = point;
        return true;
    };
    const std::vector<SSketchPoint>& aPoints = stroke.m_aPoints;
    if (aPoints.size() == 1)
    {
        const Point point = SketchPosition(aPoints.front());
        if (offer(point, SketchDistance(point, mouse)))
        {
            m_fHoverPosition = 0.0f;
            m_nHoverSegment = 0;
            m_fHoverFraction = 0.0f;
        }
    }
    for (size_t i = 0; i + 1 < aPoints.size(); ++i)
    {
        const Point a = SketchPosition(aPoints[i]);
        const Point b = SketchPosition(aPoints[i + 1]);
        const float fDX = b[0] - a[0];
        const float fDY = b[1] - a[1];
        const float fSquared = fDX * fDX + fDY * fDY;
        const float fProjection = (mouse[0] - a[0]) * fDX + (mouse[1] - a[1]) * fDY;
        Point closest = a;
        // The foot of the perpendicular is clamped to the segment. Two equal samples give 0 >= 0
        // and end here, so the division below never has a zero divisor.
        if (fProjection >= fSquared)
            closest = b;
        else if (fProjection > 0.0f)
            closest = {a[0] + fDX * fProjection / fSquared, a[1] + fDY * fProjection / fSquared};
        if (!offer(closest, SketchDistance(closest, mouse)))
            continue;
        m_nHoverSegment = int(i);
        const float fSegment = std::sqrt(fSquared);
        if (fSegment == 0.0f || !(stroke.m_fLength > 0.0f))
        {
            m_fHoverFraction = 0.0f;
            m_fHoverPosition = 0.0f;
        }
        else
        {
            // On the ground line, a pointer at (5, 0) gives the fraction 15 / 20 = 0.75 and the
            // position 0.75, which Press turns into |0.75 - 0.5| * 2 = 0.5.
            m_fHoverFraction = SketchDistance(a, closest) / fSegment;
            m_fHoverPosition = aPoints[i].m_fT + m_fHoverFraction * (aPoints[i + 1].m_fT - aPoints[i].m_fT);
        }
    }
    for (const std::unique_ptr<SSketchStroke>& pChild : stroke.m_apChildren)
        FindAttachPoint(*pChild, mouse);
}

void CSketchTree::AddStrokePoint(const Point& mouse)
{
    std::vector<SSketchPoint>& aPoints = m_pCurrent->m_aPoints;
    const Point last = SketchPosition(aPoints.back());
    const float fDistance = SketchDistance(last, mouse);
    // Samples closer than the pick radius are dropped, which thins out slow movement and keeps the
    // divisor below above zero.
    if (!(fDistance > kfPickRadius))
        return;
    const float fDirX = (mouse[0] - last[0]) / fDistance;
    const float fDirY = (mouse[1] - last[1]) / fDistance;
    // The normal is the direction turned clockwise by a quarter: a stroke going straight up, (0,
    // 1), gets (1, 0).
    const SSketchPoint added{mouse[0], mouse[1], fDirY, -fDirX, 0.0f, 0.0f};
    // The sample before the new one now has a neighbour on each side: its normal spans both.
    if (aPoints.size() >= 2)
    {
        const Point before = SketchPosition(aPoints[aPoints.size() - 2]);
        float fX = mouse[0] - before[0];
        float fY = mouse[1] - before[1];
        const float fLength = std::hypot(fX, fY);
        if (fLength > 0.0f)
        {
            fX /= fLength;
            fY /= fLength;
        }
        // After (0, 0), (0, 2) and (2, 2) the middle sample spans (2, 2), so its normal becomes
        // about (0.71, -0.71), halfway between those of its two segments.
        aPoints.back().m_fNormalX = fY;
        aPoints.back().m_fNormalY = -fX;
    }
    else
    {
        aPoints.back().m_fNormalX = added.m_fNormalX;
        aPoints.back().m_fNormalY = added.m_fNormalY;
    }
    aPoints.push_back(added);
}

// Arc lengths are measured on the twice smoothed path, but the samples keep their drawn positions.
// Smoothed steps of 3, 3 and 4 give lengths 0, 3, 6, 10 and relative positions 0, 0.3, 0.6, 1. A
// dot has length 0 and keeps position 0, which avoids dividing by zero.
void CSketchTree::FinishStroke()
{
    SSketchStroke& stroke = *m_pCurrent;
    stroke.m_aSmoothedTwice.clear();
    for (const SSketchPoint& point : stroke.m_aPoints)
        stroke.m_aSmoothedTwice.push_back(SketchPosition(point));
    SmoothStroke(stroke.m_aSmoothedTwice);
    stroke.m_aSmoothedOnce = stroke.m_aSmoothedTwice;
    SmoothStroke(stroke.m_aSmoothedTwice);
    float fLength = 0.0f;
    stroke.m_aPoints.front().m_fS = 0.0f;
    for (size_t i = 1; i < stroke.m_aPoints.size(); ++i)
    {
        fLength += SketchDistance(stroke.m_aSmoothedTwice[i - 1], stroke.m_aSmoothedTwice[i]);
        stroke.m_aPoints[i].m_fS = fLength;
    }
    stroke.m_fLength = fLength;
    if (fLength > 0.0f)
    {
        for (SSketchPoint& point : stroke.m_aPoints)
            point.m_fT = point.m_fS / fLength;
    }
    m_pCurrent = nullptr;
}

// Replaces each point by the mean of its neighbours, fading back to the input towards both ends.
// With 10 points the window reaches 2 to each side and the input's share runs 1, 2/3, 1/3, then 0
// for four points, then 1/3, 2/3, 1. Below 5 points the window is the point itself, so nothing
// moves.
void CSketchTree::SmoothStroke(std::vector<Point>& aPoints)
{
    // The means must come from the unsmoothed points, so they are copied before being overwritten.
    const std::vector<Point> aInput = aPoints;
    const int n = int(aInput.size());
    const int nHalfWindow = n / 5;
    const int nRamp = n / 3;
    for (int i = 0; i < n; ++i)
    {
        Point mean = {0.0f, 0.0f};
        int nCount = 0;
        for (int j = std::max(0, i - nHalfWindow); j <= std::min(n - 1, i + nHalfWindow); ++j)
        {
            mean[0] += aInput[size_t(j)][0];
            mean[1] += aInput[size_t(j)][1];
            ++nCount;
        }
        mean[0] /= float(nCount);
        mean[1] /= float(nCount);
        // The fade covers as many samples at the end as at the start, so that both ends stay put.
        float fKeep = 0.0f;
        // Below 3 points the ramp is 0 and neither branch is taken, so it is never used as a
        // divisor.
        if (i < nRamp)
            fKeep = 1.0f - float(i) / float(nRamp);
        else if (i >= n - nRamp)
            fKeep = 1.0f - float(n - 1 - i) / float(nRamp);
        const Point& input = aInput[size_t(i)];
        aPoints[size_t(i)] = {mean[0] + (input[0] - mean[0]) * fKeep, mean[1] + (input[1] - mean[1]) * fKeep};
    }
}
