#include "mesh/StitchCutLoop.h"

#include "framework/SMeshVertex.h"
#include "mesh/CToleranceGrid.h"
#include "mesh/SCutEdge.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The clipper marks vertices on the cut line with opacity -2 and those on or below it with -1.
constexpr float kfCutLoopMarkBelow = -1.5f;
constexpr std::uint32_t kauCutLoopPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

// Points on the loop are the same when every coordinate differs by less than the tolerance; a
// tolerance of 0 asks for identical points.
bool CutLoopSame(const SVector3& a, const SVector3& b, float fTolerance)
{
    if (fTolerance == 0.0f)
        return a.x == b.x && a.y == b.y && a.z == b.z;
    return std::fabs(a.x - b.x) < fTolerance && std::fabs(a.y - b.y) < fTolerance &&
           std::fabs(a.z - b.z) < fTolerance;
}

// Edges are duplicates unless a coordinate differs by more than the tolerance.
bool CutLoopSameEdge(const SCutEdge& a, const SCutEdge& b, float fTolerance)
{
    for (int k = 0; k < 3; ++k)
    {
        if (std::fabs(a.m_vecStart[k] - b.m_vecStart[k]) > fTolerance ||
            std::fabs(a.m_vecEnd[k] - b.m_vecEnd[k]) > fTolerance)
            return false;
    }
    return true;
}

class CCutLoopSearch
{
public:
    CCutLoopSearch(const std::vector<SVector3>& aCutPoints, const SSkinMesh& mesh)
        : m_aCutPoints(aCutPoints), m_mesh(mesh)
    {
    }

    bool IsTriangle(std::uint32_t t) const
    {
        for (std::uint32_t k = 0; k < 3; ++k)
        {
            if (m_mesh.m_pIndices[t + k] >= m_mesh.m_uiNumVertices)
                return false;
        }
        return true;
    }
    bool IsMarked(std::uint32_t v) const { return m_mesh.m_pVertices[v].m_afLodData[3] < kfCutLoopMarkBelow; }
    const SVector3& Position(std::uint32_t v) const { return m_mesh.m_pVertices[v].m_vecPosition; }

    // Calls fn(a, b) for the corner pairs (0, 1), (0, 2), (1, 2) of every triangle whose two
    // corners are both on the cut line.
    template <class F>
    void ForEachMarkedEdge(F&& fn) const
    {
        for (std::uint32_t t = 0; t + 3 <= m_mesh.m_uiNumIndices; t += 3)
        {
            if (!IsTriangle(t))
                continue;
            for (const auto& auPair : kauCutLoopPairs)
            {
                const std::uint32_t a = m_mesh.m_pIndices[t + auPair[0]];
                const std::uint32_t b = m_mesh.m_pIndices[t + auPair[1]];
                if (IsMarked(a) && IsMarked(b))
                    fn(a, b);
            }
        }
    }

    float LongestMarkedEdge() const
    {
        float fLongest = 0.0f;
        ForEachMarkedEdge([&](std::uint32_t a, std::uint32_t b) {
            fLongest = std::max(fLongest, (Position(b) - Position(a)).Length());
        });
        return fLongest;
    }

    // The marked edges whose ends both lie near a cut point, each once: an edge within the
    // tolerance of an earlier one at both ends is that edge.
    std::vector<SCutEdge> CollectEdges(float fTolerance)
    {
        m_cutGrid.Build(m_aCutPoints, fTolerance);
        m_anNear.assign(m_mesh.m_uiNumVertices, -1);
        std::vector<SCutEdge> aEdges;
        ForEachMarkedEdge([&](std::uint32_t a, std::uint32_t b) {
            if (!IsNear(a, fTolerance) || !IsNear(b, fTolerance))
                return;
            SCutEdge edge;
            edge.m_vecStart = Position(a);
            edge.m_vecEnd = Position(b);
            edge.m_sStartVertex = m_mesh.m_pVertices[a];
            edge.m_sEndVertex = m_mesh.m_pVertices[b];
            edge.m_fTolerance = fTolerance;
            edge.m_nStartIndex = std::int32_t(a);
            edge.m_nEndIndex = std::int32_t(b);
            aEdges.push_back(edge);
        });
        std::vector<SVector3> aStarts(aEdges.size());
        for (std::size_t e = 0; e < aEdges.size(); ++e)
            aStarts[e] = aEdges[e].m_vecStart;
        CToleranceGrid grid;
        grid.Build(aStarts, fTolerance);
        const std::vector<std::uint32_t> auJoined = grid.JoinEarliest(
            [&](std::uint32_t i, std::uint32_t j) { return CutLoopSameEdge(aEdges[i], aEdges[j], fTolerance); });
        std::vector<SCutEdge> aKept;
        for (std::size_t e = 0; e < aEdges.size(); ++e)
        {
            if (auJoined[e] == e)
                aKept.push_back(aEdges[e]);
        }
        return aKept;
    }

private:
    bool IsNear(std::uint32_t v, float fTolerance)
    {
        if (m_anNear[v] < 0)
        {
            bool bNear = false;
            const SVector3& p = Position(v);
            m_cutGrid.ForEachNearPosition(p, [&](std::uint32_t c) {
                bNear = bNear || CutLoopSame(p, m_aCutPoints[c], fTolerance);
                return !bNear;
            });
            m_anNear[v] = bNear ? 1 : 0;
        }
        return m_anNear[v] == 1;
    }

    const std::vector<SVector3>& m_aCutPoints;
    const SSkinMesh& m_mesh;
    CToleranceGrid m_cutGrid;
    std::vector<std::int8_t> m_anNear;
};

// Follows the edges from the chosen one, always in the chosen direction, until the walk comes
// back to its first point; false when it runs out of edges first.
bool CutLoopWalk(const std::vector<SCutEdge>& aEdges, std::size_t nFirst, bool bForward, float fTolerance,
                 std::vector<SMeshVertex>& aLoop)
{
    std::vector<SVector3> aEnds(aEdges.size() * 2);
    for (std::size_t e = 0; e < aEdges.size(); ++e)
    {
        aEnds[2 * e] = aEdges[e].m_vecStart;
        aEnds[2 * e + 1] = aEdges[e].m_vecEnd;
    }
    CToleranceGrid grid;
    grid.Build(aEnds, fTolerance);
    std::vector<bool> abRemoved(aEdges.size(), false);
    const SVector3 vecFirst = bForward ? aEdges[nFirst].m_vecStart : aEdges[nFirst].m_vecEnd;
    std::size_t nCurrent = nFirst;
    for (;;)
    {
        const SCutEdge& edge = aEdges[nCurrent];
        aLoop.push_back(bForward ? edge.m_sStartVertex : edge.m_sEndVertex);
        aLoop.push_back(bForward ? edge.m_sEndVertex : edge.m_sStartVertex);
        const SVector3 vecPoint = bForward ? edge.m_vecEnd : edge.m_vecStart;
        if (CutLoopSame(vecPoint, vecFirst, fTolerance))
            return true;
        abRemoved[nCurrent] = true;
        // The earliest remaining edge with either end at the point.
        std::size_t nNext = aEdges.size();
        grid.ForEachNearPosition(vecPoint, [&](std::uint32_t m) {
            const std::size_t e = m / 2;
            if (e < nNext && !abRemoved[e] && CutLoopSame(vecPoint, aEnds[m], fTolerance))
                nNext = e;
            return true;
        });
        if (nNext == aEdges.size())
            return false;
        nCurrent = nNext;
    }
}
} // namespace

float StitchAngleDegrees(const SVector3& a, const SVector3& b)
{
    if (a.LengthSquared() == 0.0f || b.LengthSquared() == 0.0f)
        return 0.0f;
    const float fCos = a.Normalized().Dot(b.Normalized());
    if (fCos >= 1.0f)
        return 0.0f;
    if (fCos <= -1.0f)
        return 180.0f;
    return std::acos(fCos) * 57.29578f;
}

bool DetectCutLoop(const std::vector<SVector3>& aCutPoints, const SSkinMesh& mesh, const SVector3& vecReferenceAxis,
                   const SVector3& vecReferenceCentre, const SVector3& vecAxisZ, bool& bValid, float& fLoopTolerance,
                   std::vector<SMeshVertex>& aLoop)
{
    if (!bValid)
        return false;
    aLoop.clear();
    CCutLoopSearch search(aCutPoints, mesh);
    const float fBase = 0.01f * search.LongestMarkedEdge();
    const SVector3 vecReference = vecReferenceAxis.Normalized();
    // Finer tolerances first catch loops whose points lie close together, coarser ones last
    // bridge small gaps between the cut triangles.
    constexpr float kafFactors[] = {1.0f, 0.5f, 0.1f, 0.01f, 1.25f, 2.0f};
    for (const float fFactor : kafFactors)
    {
        const float fTolerance = fBase * fFactor;
        aLoop.clear();
        const std::vector<SCutEdge> aEdges = search.CollectEdges(fTolerance);
        if (aEdges.size() < 3)
        {
            bValid = false;
            continue;
        }
        // The walk starts at the edge end closest in angle to the reference axis; ties go to the
        // earlier edge and to a start over an end.
        float fBest = 360.0f;
        std::size_t nFirst = 0;
        bool bForward = true;
        for (std::size_t e = 0; e < aEdges.size(); ++e)
        {
            const float fStart = StitchAngleDegrees(vecReference, aEdges[e].m_vecStart - vecReferenceCentre);
            if (fStart < fBest)
            {
                fBest = fStart;
                nFirst = e;
                bForward = true;
            }
            const float fEnd = StitchAngleDegrees(vecReference, aEdges[e].m_vecEnd - vecReferenceCentre);
            if (fEnd < fBest)
            {
                fBest = fEnd;
                nFirst = e;
                bForward = false;
            }
        }
        if (!CutLoopWalk(aEdges, nFirst, bForward, fTolerance, aLoop))
            continue;

        fLoopTolerance = fTolerance;
        // A later attempt that closes the loop makes the node valid again.
        bValid = true;
        // Drop a vertex equal to the next one; the closing repeat at the end stays.
        std::vector<SMeshVertex> aUnique;
        const std::size_t nCount = aLoop.size();
        for (std::size_t i = 0; i + 2 < nCount; ++i)
        {
            if (!CutLoopSame(aLoop[i].m_vecPosition, aLoop[i + 1].m_vecPosition, fTolerance))
                aUnique.push_back(aLoop[i]);
        }
        aUnique.insert(aUnique.end(), aLoop.end() - std::ptrdiff_t(std::min<std::size_t>(nCount, 2)), aLoop.end());
        aLoop.swap(aUnique);
        if (aLoop.size() <= 1)
            return true;
        const SVector3 a = (aLoop[0].m_vecPosition - vecReferenceCentre).Normalized();
        const SVector3 b = (aLoop[1].m_vecPosition - vecReferenceCentre).Normalized();
        if (a.Cross(b).Normalized().Dot(vecAxisZ.Normalized()) < 0.0f)
            std::reverse(aLoop.begin(), aLoop.end());
        return true;
    }
    return false;
}

int OrderBakeLoop(std::vector<SMeshVertex>& aBakeLoop, std::vector<float>& afLoopAngles, bool bReverse, int nRotate,
                  const SVector3& vecPosition, const SVector3& vecAxisZ)
{
    const std::size_t nCount = aBakeLoop.size();
    if (nCount > 2)
    {
        if (bReverse)
            std::reverse(aBakeLoop.begin(), aBakeLoop.end());
        // Moving the first vertex to the end |n| times, or the last to the front n times.
        const auto nSteps = std::ptrdiff_t(std::uint64_t(std::abs(std::int64_t(nRotate))) % nCount);
        if (nRotate < 0)
            std::rotate(aBakeLoop.begin(), aBakeLoop.begin() + nSteps, aBakeLoop.end());
        else
            std::rotate(aBakeLoop.begin(), aBakeLoop.end() - nSteps, aBakeLoop.end());
    }
    afLoopAngles.assign(nCount + 1, 0.0f);
    int nProblems = 0;
    for (std::size_t i = 1; i < nCount; ++i)
    {
        const SVector3 a = (aBakeLoop[i - 1].m_vecPosition - vecPosition).Normalized();
        const SVector3 b = (aBakeLoop[i].m_vecPosition - vecPosition).Normalized();
        float fStep = StitchAngleDegrees(a, b) * 0.017453292f;
        if (a.Cross(b).Normalized().Dot(vecAxisZ) < 0.1f)
            fStep = -fStep;
        afLoopAngles[i] = afLoopAngles[i - 1] + fStep;
        if (!(afLoopAngles[i] > afLoopAngles[i - 1]))
            ++nProblems;
    }
    afLoopAngles[nCount] = 6.2831855f;
    return nProblems;
}
