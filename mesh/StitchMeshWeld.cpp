#include "mesh/StitchMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CToleranceGrid.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Vertex positions closer than this are the same point, not a gap.
constexpr float kfWeldIgnoredGap = 1e-5f;

bool WeldHasNaN(const SMeshVertex& vertex)
{
    const SVector3& p = vertex.m_vecPosition;
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) || std::isnan(vertex.m_afTexCoords[0]) ||
           std::isnan(vertex.m_afTexCoords[1]);
}

// Values count as equal unless they differ by more than the tolerance.
bool WeldWithin(float a, float b, float fTolerance)
{
    return !(std::fabs(a - b) > fTolerance);
}

const SVector3* WeldFirstPosition(const std::vector<SMeshVertex>& aVertices)
{
    return aVertices.empty() ? nullptr : &aVertices.front().m_vecPosition;
}
} // namespace

bool WeldStitchVertices(std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& aIndices,
                        float fPositionTolerance, float fUvTolerance, std::vector<std::int32_t>* pIndexList)
{
    if (!(fPositionTolerance > 0.0f))
        return false;
    if (std::any_of(aVertices.begin(), aVertices.end(), WeldHasNaN))
        return false;

    CToleranceGrid grid;
    grid.Build(WeldFirstPosition(aVertices), aVertices.size(), sizeof(SMeshVertex),
               std::min(fPositionTolerance, FLT_MAX));
    std::vector<std::uint32_t> auNewIndex = grid.JoinEarliest([&](std::uint32_t i, std::uint32_t j) {
        const SMeshVertex& a = aVertices[i];
        const SMeshVertex& b = aVertices[j];
        return WeldWithin(a.m_afTexCoords[0], b.m_afTexCoords[0], fUvTolerance) &&
               WeldWithin(a.m_afTexCoords[1], b.m_afTexCoords[1], fUvTolerance) &&
               WeldWithin(a.m_vecPosition.x, b.m_vecPosition.x, fPositionTolerance) &&
               WeldWithin(a.m_vecPosition.y, b.m_vecPosition.y, fPositionTolerance) &&
               WeldWithin(a.m_vecPosition.z, b.m_vecPosition.z, fPositionTolerance);
    });
    // Kept vertices are numbered in order of first appearance. A vertex joins an earlier one, so
    // its entry turns from that vertex into its new index after the earlier entry did, and each
    // kept vertex moves down to its new place.
    std::uint32_t uiKept = 0;
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        if (auNewIndex[i] == i)
        {
            aVertices[uiKept] = aVertices[i];
            auNewIndex[i] = uiKept++;
        }
        else
            auNewIndex[i] = auNewIndex[auNewIndex[i]];
    }
    const auto NewIndexOf = [&](std::int32_t nOld) {
        return nOld >= 0 && std::size_t(nOld) < auNewIndex.size() ? std::int32_t(auNewIndex[std::size_t(nOld)]) : -1;
    };

    bool bAllFound = true;
    for (std::size_t t = 0; t < aIndices.size(); t += 3)
    {
        const std::size_t nEnd = std::min(t + 3, aIndices.size());
        std::int32_t anCorner[3] = {};
        bool bFound = true;
        for (std::size_t k = t; k < nEnd; ++k)
        {
            anCorner[k - t] = NewIndexOf(aIndices[k]);
            bFound = bFound && anCorner[k - t] >= 0;
        }
        bAllFound = bAllFound && bFound;
        for (std::size_t k = t; k < nEnd; ++k)
            aIndices[k] = bFound ? anCorner[k - t] : 0;
    }
    if (pIndexList != nullptr)
    {
        std::vector<std::int32_t> anList;
        for (const std::int32_t nOld : *pIndexList)
        {
            const std::int32_t nNew = NewIndexOf(nOld);
            if (nNew >= 0 && (anList.empty() || anList.back() != nNew))
                anList.push_back(nNew);
        }
        pIndexList->swap(anList);
    }
    aVertices.resize(uiKept);
    return bAllFound;
}

float HalfMinimumVertexGap(const std::vector<SMeshVertex>& aVertices)
{
    const float fNone = FLT_MAX * 0.5f;
    // Finite positions only: a gap to a point at infinity or NaN never counts.
    const auto IsFinite = [](const SVector3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    SVector3 vecMin;
    SVector3 vecMax;
    std::size_t nFinite = 0;
    for (const SMeshVertex& vertex : aVertices)
    {
        const SVector3& p = vertex.m_vecPosition;
        if (!IsFinite(p))
            continue;
        for (int a = 0; a < 3; ++a)
        {
            vecMin[a] = nFinite == 0 ? p[a] : std::min(vecMin[a], p[a]);
            vecMax[a] = nFinite == 0 ? p[a] : std::max(vecMax[a], p[a]);
        }
        ++nFinite;
    }
    double adExtent[3] = {double(vecMax.x) - vecMin.x, double(vecMax.y) - vecMin.y, double(vecMax.z) - vecMin.z};
    std::sort(adExtent, adExtent + 3, std::greater<double>());
    if (nFinite < 2 || adExtent[0] <= 0.0)
        return fNone;

    // The reach that would hold about one point per cell were the points spread over the extent's
    // largest face, as a surface's are.
    const auto SpacingOf = [&](std::size_t nPoints) {
        const double dPoints = double(nPoints);
        return std::max({std::sqrt(adExtent[0] * adExtent[1] / dPoints), adExtent[0] / dPoints,
                         4.0 * double(kfWeldIgnoredGap)});
    };
    // A repeated position adds no gap of its own: keep each distinct one once, sorted within its cell.
    CToleranceGrid grid;
    grid.Build(WeldFirstPosition(aVertices), aVertices.size(), sizeof(SMeshVertex), float(SpacingOf(nFinite)),
               false);
    std::vector<SVector3> aPositions;
    aPositions.reserve(nFinite);
    grid.ForEachCell([&](const std::uint32_t* pFirst, const std::uint32_t* pEnd) {
        const std::size_t nStart = aPositions.size();
        for (const std::uint32_t* p = pFirst; p < pEnd; ++p)
        {
            if (IsFinite(aVertices[*p].m_vecPosition))
                aPositions.push_back(aVertices[*p].m_vecPosition);
        }
        const auto itStart = aPositions.begin() + std::ptrdiff_t(nStart);
        std::sort(itStart, aPositions.end(), [](const SVector3& a, const SVector3& b) {
            return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        aPositions.erase(std::unique(itStart, aPositions.end()), aPositions.end());
    });
    if (aPositions.size() < 2)
        return fNone;

    // Pairs closer than the cell reach are all found in neighbouring cells, so a smallest gap
    // below the reach is the answer. The reach grows when no pair is that close and shrinks while
    // cells crowd.
    double dReach = SpacingOf(aPositions.size());
    double dNoneBelow = 0.0; // no pair that counts is closer than this
    int nShrinks = 0;
    for (;;)
    {
        grid.Build(aPositions, float(dReach));
        if (grid.GetCellLoad() > 64 * std::uint64_t(aPositions.size()) && nShrinks < 8 &&
            dReach * 0.5 > dNoneBelow && dReach * 0.5 > 4.0 * double(kfWeldIgnoredGap))
        {
            dReach *= 0.5;
            ++nShrinks;
            continue;
        }
        float fBest = FLT_MAX;
        grid.ForEachNearPair([&](std::uint32_t i, std::uint32_t j) {
            const float fGap = (aPositions[i] - aPositions[j]).Length();
            if (fGap > kfWeldIgnoredGap && fGap < fBest)
                fBest = fGap;
        });
        if (double(fBest) < dReach || dReach >= adExtent[0])
            return fBest * 0.5f;
        dNoneBelow = dReach;
        // A pair found beyond the reach bounds the answer: a reach just past it must find it.
        dReach = fBest < FLT_MAX ? double(fBest) * 1.001 : dReach * 4.0;
    }
}

void FillSkinMesh(SSkinMesh& mesh, const std::vector<SMeshVertex>& aVertices, const std::vector<std::int32_t>& aIndices,
                  const std::vector<SMeshVertexExtra>* pAuxiliary)
{
    mesh.ResetCounts();
    if (aVertices.empty())
        return;
    const std::vector<std::uint32_t> auIndices(aIndices.begin(), aIndices.end());
    mesh.SetFromArrays(aVertices, auIndices, pAuxiliary, nullptr);
}
