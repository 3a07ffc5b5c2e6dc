#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

// The anchors painted on a cutout: two points each (the anchor, then its direction partner) in
// straightened space, with one id (1..5) and side (0 automatic, 1 left, 2 right) per anchor.
struct SCutoutAnchors
{
    std::vector<SVector3> m_aPoints;
    std::vector<std::int32_t> m_anIds;
    std::vector<std::int32_t> m_anSides;

    int Count() const { return int(m_aPoints.size() / 2); }
    // A new anchor at p, its partner a short step away from the pivot; id 1, side automatic.
    void Add(const SVector3& p, const SVector3& vecPivot);
    // Point nPoint (even: an anchor, which takes its partner along; odd: a partner alone) to p.
    void Move(int nPoint, const SVector3& p);
    // The anchor of point nPoint with its partner, id and side; a partner's index removes nothing.
    bool Remove(int nPoint);
    // The first point within fRadius of p (view positions from fnToView), or -1.
    template <typename TToView>
    int PointAt(const SVector3& p, float fRadius, const TToView& fnToView) const
    {
        for (std::size_t i = 0; i < m_aPoints.size(); ++i)
            if ((fnToView(m_aPoints[i]) - p).LengthSquared() < fRadius * fRadius)
                return int(i);
        return -1;
    }
};
