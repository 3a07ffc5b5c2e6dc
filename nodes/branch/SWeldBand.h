#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVector3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Where a welded branch meets its parent's skin: three rings of points on that skin around the
// join (ring 0 the weld line, rings 1 and 2 tighter inside it). The four lists always have the
// same length, the ring point count; the first and last point of a ring coincide in angle.
struct SWeldBand
{
    std::vector<SMeshVertex> m_aRing0;
    // The parent's companion records at the ring 0 points; words 7 and 8 hold the parent's U range.
    std::vector<SMeshVertexExtra> m_aRing0Extras;
    std::vector<SMeshVertex> m_aRing1;
    std::vector<SMeshVertex> m_aRing2;
    // Where the central ray met the parent (the ground weld: the start before it was lifted).
    SVector3 m_vecCentre;
    // The start position before the weld moved it; restored when the weld fails.
    SVector3 m_vecSavedStart;
    // The spine point the weld skin blends up to; written by the weld skin builder.
    std::int32_t m_nWeldRing = 0;
    float m_fTilt = 0.0f;
    bool m_bParentHasRadius = false;
    // 1 in a level's resampled copy of the full-detail band.
    std::int32_t m_nReplacement = 0;
    // Set only once all three rings were found on the parent's skin.
    bool m_bValid = false;
    // The ray that missed, for drawing.
    SVector3 m_vecFailedOrigin;
    SVector3 m_vecFailedDirection;

    int GetPointCount() const { return int(m_aRing0.size()); }
    // A ring sampled at x in [0, 1] of its points; out stays as it is for an empty ring.
    static void SampleRing(SMeshVertex& out, float x, const std::vector<SMeshVertex>& aRing)
    {
        const int n = int(aRing.size());
        if (n == 0)
            return;
        const int i = std::clamp(int(std::trunc(float(n - 1) * x)), 0, n - 1);
        if (i == n - 1)
        {
            out = aRing[std::size_t(i)];
            return;
        }
        const float t = (x - float(i) / float(n - 1)) * float(n - 1);
        SMeshVertex::Lerp(out, aRing[std::size_t(i)], aRing[std::size_t(i + 1)], t, 0);
    }
    void Resize(int n)
    {
        m_aRing0.assign(std::size_t(n), SMeshVertex());
        m_aRing0Extras.assign(std::size_t(n), SMeshVertexExtra());
        m_aRing1.assign(std::size_t(n), SMeshVertex());
        m_aRing2.assign(std::size_t(n), SMeshVertex());
    }
    void ClearRings()
    {
        m_aRing0.clear();
        m_aRing0Extras.clear();
        m_aRing1.clear();
        m_aRing2.clear();
    }
    // Ring 0 keeps the companion record too: the weld skin reads its texture coordinates.
    void SetRingPoint(int nRing, int j, const SMeshVertex& vertex, const SMeshVertexExtra& extra)
    {
        if (nRing == 0)
        {
            m_aRing0[std::size_t(j)] = vertex;
            m_aRing0Extras[std::size_t(j)] = extra;
        }
        else
            (nRing == 1 ? m_aRing1 : m_aRing2)[std::size_t(j)] = vertex;
    }
    // Drops the rings and keeps the ray that missed.
    void MarkFailed(const SVector3& vecOrigin, const SVector3& vecDirection)
    {
        ClearRings();
        m_bValid = false;
        m_vecFailedOrigin = vecOrigin;
        m_vecFailedDirection = vecDirection;
    }
};

// The same band as the skin-spine sampling names it: its centre is the anchor of the weld rings.
using SBranchWeld = SWeldBand;
