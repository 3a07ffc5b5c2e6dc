/*
 * Cuts a hole in this limb's quads for a child limb and returns the hole's rim as an ordered ring
 * of vertices. AttachSubdivisionChild finds the quad the child's axis hits, gathers the quads
 * within the child's reach, marks them as taken and walks around their outer edges. The taken
 * indices go into aHole, which ReleaseSubdivisionChild uses to hand the quads back. Both change
 * m_vecQuads and m_vecQuadFaces under m_quadLock, and the two arrays share one index.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/GeometryQueries.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace
{
using SSubDivEdge = std::pair<std::int32_t, std::int32_t>;

SVector3 SubDivCorner(const SCageFace& quad, int c)
{
    const float* p = quad.m_aCorners[c].m_afPosition;
    return SVector3(p[0], p[1], p[2]);
}

SVector3 SubDivUnit(const SVector3& v)
{
    // A zero vector comes back unchanged instead of being divided by its length.
    const float l = v.Length();
    return l > 0.0f ? v / l : v;
}

// One-sided ray test in front of the origin only: a limb's axis must not find the far wall behind it.
bool SubDivRayHit(const SVector3& O, const SVector3& d, const SVector3& A, const SVector3& B, const SVector3& C,
                  SVector3& vecHit)
{
    float t = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    if (IntersectRayTriangle(O, d, A, B, C, t, u, v) == 0 || t < 0.0f)
        return false;
    vecHit = A * (1.0f - u - v) + B * u + C * v;
    return true;
}
} // namespace

void CSubDivNode::ReleaseSubdivisionChild(const std::vector<std::int32_t>& aHole)
{
    std::lock_guard<std::mutex> lock(m_quadLock);
    for (std::int32_t k : aHole)
    {
        // The list may be older than the current quads, so indices that no longer fit are skipped.
        // Freeing a quad twice does no more than freeing it once.
        if (k < 0 || std::size_t(k) >= m_vecQuadFaces.size() || std::size_t(k) >= m_vecQuads.size())
            continue;
        m_vecQuadFaces[std::size_t(k)].m_ucEnabled = 1;
        m_vecQuads[std::size_t(k)].m_ucFlagA = 1;
    }
}

// Returns 0 on success, 4 when the limb has no cage or its own intersection failed, and 1 when the
// child does not fit here.
int CSubDivNode::AttachSubdivisionChild(SVector3& vecAttach, float& fRoll, float& fParentValue,
                                        const SMatrix3x3& matChildFrame, float fChildRadius, float fUpper,
                                        float fLower, std::vector<SCageVertex>& aRing,
                                        std::vector<std::int32_t>& aHole, bool /*bRectangular*/)
{
    // The child's earlier hole goes back before the list that names it is dropped.
    ReleaseSubdivisionChild(aHole);
    aHole.clear();
    if (FindOwningCage() == nullptr || m_bIntersectionFailed)
        return 4;
    // Locked only now, because ReleaseSubdivisionChild takes the same std::mutex and a thread must
    // not lock it twice.
    std::lock_guard<std::mutex> lock(m_quadLock);
    fParentValue = m_fUTiles;
    const SVector3 O = vecAttach;
    const SVector3 d = matChildFrame.GetRow(1);

    const std::size_t uiQuads = std::min(m_vecQuads.size(), m_vecQuadFaces.size());
    // Taken quads have m_ucFlagA at 0. BuildQuads and BuildCap clear m_ucSkinFace on band and cap
    // quads, so children can open holes only in the limb's body.
    const auto usable = [&](std::size_t k) { return m_vecQuads[k].m_ucFlagA != 0 && m_vecQuads[k].m_ucSkinFace != 0; };
    std::size_t uiHit = uiQuads;
    SVector3 H;
    for (std::size_t k = 0; k < uiQuads && uiHit == uiQuads; ++k)
    {
        if (!usable(k))
            continue;
        const SCageFace& quad = m_vecQuads[k];
        if (SubDivRayHit(O, d, SubDivCorner(quad, 2), SubDivCorner(quad, 1), SubDivCorner(quad, 0), H) ||
            SubDivRayHit(O, d, SubDivCorner(quad, 2), SubDivCorner(quad, 0), SubDivCorner(quad, 3), H))
            uiHit = k;
    }
    if (uiHit == uiQuads)
        return 1;
    vecAttach = H;
    const SCageFace& hit = m_vecQuads[uiHit];
    // By the corner order of BuildQuads, vecU runs around the limb toward lower columns and vecV
    // runs along it toward lower rings.
    const SVector3 vecU = SubDivUnit((SubDivCorner(hit, 2) - SubDivCorner(hit, 3)) + (SubDivCorner(hit, 1) - SubDivCorner(hit, 0)));
    const SVector3 vecV = SubDivUnit((SubDivCorner(hit, 2) - SubDivCorner(hit, 1)) + (SubDivCorner(hit, 3) - SubDivCorner(hit, 0)));
    const SVector3 n = SubDivUnit(d);
    // Drops a point onto the plane through H across the child's axis, so reach is measured as seen
    // along that axis.
    const auto project = [&](const SVector3& p) { return p - n * (n.Dot(p) - n.Dot(H)); };

    std::vector<std::size_t> aCovered;
    for (std::size_t j = 0; j < uiQuads; ++j)
    {
        const SCageFace& quad = m_vecQuads[j];
        const SVector3 c0 = SubDivCorner(quad, 0);
        const SVector3 c1 = SubDivCorner(quad, 1);
        const SVector3 c2 = SubDivCorner(quad, 2);
        const SVector3 c3 = SubDivCorner(quad, 3);
        const SVector3 f = SubDivUnit(SubDivUnit((c0 - c2).Cross(c1 - c2)) + (c3 - c2).Cross(c0 - c2));
        // Leaves out quads turned away from the axis, such as those on the far wall, which would
        // otherwise project into the child's circle. For a unit d the limit is about 75 degrees.
        if (f.Dot(d) < 0.25f)
            continue;
        const SVector3 p[4] = {project(c0), project(c1), project(c2), project(c3)};
        bool bCovered = false;
        for (int e = 0; e < 4 && !bCovered; ++e)
        {
            SVector3 Q;
            const float fDistance = DistancePointToSegment(H, p[e], p[(e + 1) % 4], Q);
            const float c = vecV.Dot(SubDivUnit(H - Q));
            // c is positive when the nearest edge point lies toward the tip, where fUpper widens
            // the reach; toward the base fLower does. A radius of 2 with fUpper 0.5 and c = 1
            // reaches 3; with fLower 0.4 and c = -0.5 it reaches 2.4.
            const float fAllowed = c > 0.0f ? fChildRadius * (1.0f + fUpper * c) : fChildRadius * (1.0f - fLower * c);
            bCovered = fDistance < fAllowed;
        }
        if (!bCovered)
            continue;
        // One covered quad that is taken or not skin refuses the child, before any quad has been
        // marked.
        if (!usable(j))
            return 1;
        aCovered.push_back(j);
    }
    // A thin child inside a large quad may reach none of its edges, so the quad that was hit is
    // taken alone.
    if (aCovered.empty())
        aCovered.push_back(uiHit);

    std::set<SSubDivEdge> setEdges;
    std::map<std::int32_t, int> mapUses;
    for (std::size_t j : aCovered)
    {
        // From here on aHole names the taken quads even if a later check returns 1, so releasing
        // that list frees them.
        m_vecQuads[j].m_ucFlagA = 0;
        m_vecQuadFaces[j].m_ucEnabled = 0;
        aHole.push_back(std::int32_t(j));
        const std::int32_t* pnVertices = m_vecQuadFaces[j].m_anVertices;
        for (int c = 0; c < 4; ++c)
        {
            const SSubDivEdge edge = std::minmax(pnVertices[c], pnVertices[(c + 1) % 4]);
            // An edge met a second time lies between two taken quads and is removed, which leaves
            // the rim. Two neighbouring quads name 8 edges, share one and leave 6.
            if (setEdges.erase(edge) == 0)
                setEdges.insert(edge);
            ++mapUses[pnVertices[c]];
        }
    }

    const auto position = [&](std::int32_t nVertex, SVector3& vecOut) {
        if (nVertex < 0 || std::size_t(nVertex) >= m_vecRingVertices.size())
            return false;
        vecOut = m_vecRingVertices[std::size_t(nVertex)].m_vecPosition;
        return true;
    };
    fRoll = 0.0f;
    float fBest = -10.0f;
    std::int32_t nStart = -1;
    for (const auto& [nVertex, nUses] : mapUses)
    {
        SVector3 P;
        // A vertex used by four taken quads lies inside the hole, not on its rim.
        if (nUses >= 4 || !position(nVertex, P))
            continue;
        const SVector3 e = SubDivUnit(project(P) - H);
        const float s = vecU.Dot(e);
        if (s > fBest)
        {
            fBest = s;
            nStart = nVertex;
            const float fLengths = vecU.Length() * e.Length();
            const float q = fLengths > 0.0f ? s / fLengths : 1.0f;
            // Roll is the angle in degrees between vecU and the direction to the start vertex.
            // Rounding can push q just past 1 or -1, where acos has no result, so those cases are
            // set directly.
            fRoll = q >= 1.0f ? 0.0f : (q <= -1.0f ? 180.0f : std::acos(q) * 57.295776f);
            if (e.Cross(vecU).Dot(d) > 0.0f)
                fRoll = -fRoll;
        }
    }
    if (nStart < 0)
        return 1;
    std::vector<SSubDivEdge> aAtStart;
    for (const SSubDivEdge& edge : setEdges)
    {
        if (edge.first == nStart || edge.second == nStart)
            aAtStart.push_back(edge);
    }
    // More than two rim edges at the start mean the hole touches itself there, and no single loop
    // could be walked.
    if (aAtStart.size() != 2)
        return 1;
    const auto otherEnd = [](const SSubDivEdge& edge, std::int32_t nFrom) {
        return edge.first == nFrom ? edge.second : edge.first;
    };
    SVector3 S;
    SVector3 N0;
    SVector3 N1;
    position(nStart, S);
    position(otherEnd(aAtStart[0], nStart), N0);
    position(otherEnd(aAtStart[1], nStart), N1);
    // Starting toward the neighbour that lies further along vecV gives the rings a consistent
    // direction.
    SSubDivEdge current = vecV.Dot(SubDivUnit(N0 - S)) > vecV.Dot(SubDivUnit(N1 - S)) ? aAtStart[0] : aAtStart[1];

    aRing.clear();
    aRing.push_back(m_vecRingVertices[std::size_t(nStart)]);
    std::int32_t nAt = nStart;
    while (true)
    {
        const std::int32_t nNext = otherEnd(current, nAt);
        if (nNext == nStart)
            break;
        SVector3 P;
        if (!position(nNext, P))
            return 1;
        aRing.push_back(m_vecRingVertices[std::size_t(nNext)]);
        // The walked edge is erased before the search, so the walk cannot turn back and the set
        // shrinks at each step. The start vertex is not repeated: a hole of one quad gives 4
        // vertices.
        setEdges.erase(current);
        nAt = nNext;
        const auto it = std::find_if(setEdges.begin(), setEdges.end(),
                                     [&](const SSubDivEdge& edge) { return edge.first == nAt || edge.second == nAt; });
        if (it == setEdges.end())
            break;
        current = *it;
    }
    return 0;
}
