#include "assets/CAssets.h"

#include "assets/SMeshLod.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace
{

// Below these counts a parallel region costs more than it saves.
constexpr int knParallelTriangles = 2048;
constexpr int knParallelVertices = 4096;
// An edge offers quad candidates with its first five triangles only.
constexpr int knTrianglesPerEdge = 5;
// Half-width of the band in which a point on a triangle's edge counts as outside.
constexpr float kfUvEdgeTolerance = 1e-7f;

struct SQuadTriangle
{
    std::int32_t m_anCorners[3] = {};
    bool m_bUsed = false;
};

struct SEdgeTriangles
{
    int m_nCount = 0;
    std::int32_t m_anTriangles[knTrianglesPerEdge] = {};
};

struct SQuadCandidate
{
    std::int32_t m_nFirst = 0;
    std::int32_t m_nSecond = 0;
    std::int32_t m_anCorners[4] = {};
    float m_fScore = 0.0f;
};

struct STempUV
{
    float u = 0.0f;
    float v = 0.0f;
    std::int32_t m_nVertex = 0;
};

// The edge as (smaller index, larger index) in one key.
std::uint64_t EdgeKey(std::int32_t a, std::int32_t b)
{
    const std::uint32_t uiLow = std::uint32_t(std::min(a, b));
    const std::uint32_t uiHigh = std::uint32_t(std::max(a, b));
    return (std::uint64_t(uiLow) << 32) | uiHigh;
}

// The first corner that is neither end of the edge; -1 when every corner is one of them.
std::int32_t TriangleOppositeVertex(const std::int32_t* pCorners, std::int32_t nEdge0, std::int32_t nEdge1)
{
    for (int c = 0; c < 3; ++c)
    {
        if (pCorners[c] != nEdge0 && pCorners[c] != nEdge1)
            return pCorners[c];
    }
    return -1;
}

// 0 for a quad with four right angles, larger the further its corners are from right angles.
float QuadScore(const SVector3 (&avCorners)[4])
{
    SVector3 avEdges[4];
    for (int k = 0; k < 4; ++k)
        avEdges[k] = (avCorners[k] - avCorners[(k + 1) % 4]).Normalized();
    float fScore = 0.0f;
    for (int k = 0; k < 4; ++k)
        fScore += std::fabs(avEdges[k].Dot(avEdges[(k + 1) % 4]));
    return fScore;
}

// NaN sorts after every number, so the order stays strict and the sort safe.
bool LessU(const STempUV& a, const STempUV& b)
{
    if (std::isnan(a.u))
        return false;
    return std::isnan(b.u) || a.u < b.u;
}

void SortTempUVs(std::vector<STempUV>& aRecords)
{
    std::sort(aRecords.begin(), aRecords.end(), LessU);
}

// Whether (x, y) lies inside the triangle of the three texture points, points on its edges
// counting as outside.
bool IsInsideUvTriangle(float x0, float y0, float x1, float y1, float x2, float y2, float x, float y)
{
    const float s = y1 * x0 - y0 * x1 + (y0 - y1) * x + (x1 - x0) * y;
    const float t = y0 * x2 - y2 * x0 + (y2 - y0) * x + (x0 - x2) * y;
    if ((s < 0.0f) != (t < 0.0f))
        return false;
    const float D = (x2 - x1) * y0 - y1 * x2 + (y1 - y2) * x0 + y2 * x1;
    if (D < 0.0f)
        return t < -kfUvEdgeTolerance && s + t >= D;
    return t > kfUvEdgeTolerance && s + t <= D;
}

} // namespace

void CAssets::BuildQuadAndTriangleLists(SMeshLod& lod, bool bKeepLists)
{
    if (!bKeepLists && !lod.Indices.empty() && !lod.QuadIndices.empty())
    {
        // The file's own quads follow the quads paired from its triangles; the triangles are cut
        // again from all of them below.
        const std::vector<std::int32_t> anOwnQuads = std::move(lod.QuadIndices);
        BuildQuadsFromTriangles(lod);
        lod.QuadIndices.insert(lod.QuadIndices.end(), anOwnQuads.begin(), anOwnQuads.end());
        lod.Indices.clear();
    }

    if (lod.Indices.empty())
    {
        // Cut along the second-fourth diagonal; (a, b, c, c) gives the one triangle (a, b, c).
        const std::size_t nQuads = lod.QuadIndices.size() / 4;
        lod.Indices.reserve(nQuads * 6);
        for (std::size_t q = 0; q < nQuads; ++q)
        {
            const std::int32_t* pQuad = &lod.QuadIndices[q * 4];
            if (pQuad[0] != pQuad[1] && pQuad[1] != pQuad[3] && pQuad[0] != pQuad[3])
                lod.Indices.insert(lod.Indices.end(), {pQuad[0], pQuad[1], pQuad[3]});
            if (pQuad[1] != pQuad[2] && pQuad[2] != pQuad[3] && pQuad[1] != pQuad[3])
                lod.Indices.insert(lod.Indices.end(), {pQuad[1], pQuad[2], pQuad[3]});
        }
    }
    else if (lod.QuadIndices.empty())
        BuildQuadsFromTriangles(lod);
}

void CAssets::BuildQuadsFromTriangles(SMeshLod& lod)
{
    lod.QuadIndices.clear();
    const int nTriangles = int(lod.Indices.size() / 3);
    if (nTriangles == 0)
        return;
    const bool bParallel = !omp_in_parallel();
    const SMeshLodVertex* pVertices = lod.Vertices.data();

    std::vector<SQuadTriangle> aTriangles(static_cast<std::size_t>(nTriangles));
#pragma omp parallel for schedule(static) if (bParallel && nTriangles >= knParallelTriangles)
    for (int t = 0; t < nTriangles; ++t)
    {
        for (int k = 0; k < 3; ++k)
            aTriangles[t].m_anCorners[k] = lod.Indices[std::size_t(t) * 3 + k];
    }

    // Serial, so that every edge lists its triangles in triangle order.
    std::unordered_map<std::uint64_t, SEdgeTriangles> mapEdges;
    mapEdges.reserve(std::size_t(nTriangles) * 2);
    for (int t = 0; t < nTriangles; ++t)
    {
        const std::int32_t* pCorners = aTriangles[t].m_anCorners;
        for (int k = 0; k < 3; ++k)
        {
            SEdgeTriangles& sEntry = mapEdges[EdgeKey(pCorners[k], pCorners[(k + 1) % 3])];
            if (sEntry.m_nCount < knTrianglesPerEdge)
                sEntry.m_anTriangles[sEntry.m_nCount++] = t;
        }
    }

    // Candidates are gathered per thread and then put in one total order, so the pairing never
    // depends on the number of threads.
    std::vector<std::vector<SQuadCandidate>> aaCandidates(bParallel ? std::size_t(omp_get_max_threads()) : 1);
#pragma omp parallel for schedule(static) if (bParallel && nTriangles >= knParallelTriangles)
    for (int b = 0; b < nTriangles; ++b)
    {
        std::vector<SQuadCandidate>& aCandidates = aaCandidates[bParallel ? omp_get_thread_num() : 0];
        const std::int32_t* pFirst = aTriangles[b].m_anCorners;
        for (int j = 0; j < 3; ++j)
        {
            const std::int32_t nEdge0 = pFirst[j];
            const std::int32_t nEdge1 = pFirst[(j + 1) % 3];
            const SEdgeTriangles& sEntry = mapEdges.find(EdgeKey(nEdge0, nEdge1))->second;
            for (int e = 0; e < sEntry.m_nCount; ++e)
            {
                const std::int32_t t = sEntry.m_anTriangles[e];
                if (t <= b)
                    continue;
                const std::int32_t nOpposite = TriangleOppositeVertex(aTriangles[t].m_anCorners, nEdge0, nEdge1);
                if (nOpposite < 0)
                    continue;
                // The opposite corner goes in right after corner j.
                SQuadCandidate sCandidate;
                sCandidate.m_nFirst = b;
                sCandidate.m_nSecond = t;
                int nOut = 0;
                for (int c = 0; c < 3; ++c)
                {
                    sCandidate.m_anCorners[nOut++] = pFirst[c];
                    if (c == j)
                        sCandidate.m_anCorners[nOut++] = nOpposite;
                }
                SVector3 avCorners[4];
                for (int c = 0; c < 4; ++c)
                    avCorners[c] = pVertices[sCandidate.m_anCorners[c]].Position;
                sCandidate.m_fScore = QuadScore(avCorners);
                aCandidates.push_back(sCandidate);
            }
        }
    }

    std::vector<SQuadCandidate> aCandidates;
    for (std::vector<SQuadCandidate>& aPart : aaCandidates)
        aCandidates.insert(aCandidates.end(), aPart.begin(), aPart.end());
    // Best score first; ties by the corners, then (for duplicate triangles) by the triangles.
    std::sort(aCandidates.begin(), aCandidates.end(), [](const SQuadCandidate& a, const SQuadCandidate& b) {
        const bool bNanA = std::isnan(a.m_fScore);
        const bool bNanB = std::isnan(b.m_fScore);
        if (bNanA != bNanB)
            return bNanB;
        if (!bNanA && a.m_fScore != b.m_fScore)
            return a.m_fScore < b.m_fScore;
        return std::tie(a.m_anCorners[0], a.m_anCorners[1], a.m_anCorners[2], a.m_anCorners[3], a.m_nFirst,
                        a.m_nSecond) < std::tie(b.m_anCorners[0], b.m_anCorners[1], b.m_anCorners[2],
                                                b.m_anCorners[3], b.m_nFirst, b.m_nSecond);
    });

    std::vector<std::int32_t>& anQuads = lod.QuadIndices;
    anQuads.reserve(std::size_t(nTriangles) * 4);
    for (const SQuadCandidate& sCandidate : aCandidates)
    {
        SQuadTriangle& sFirst = aTriangles[sCandidate.m_nFirst];
        SQuadTriangle& sSecond = aTriangles[sCandidate.m_nSecond];
        if (sFirst.m_bUsed || sSecond.m_bUsed)
            continue;
        sFirst.m_bUsed = true;
        sSecond.m_bUsed = true;
        anQuads.insert(anQuads.end(), sCandidate.m_anCorners, sCandidate.m_anCorners + 4);
    }

    // Quads are cut along their second-fourth diagonal: put there the cut whose two triangles
    // have the smaller sum of squared areas (the q1-q3 cut wins ties).
    const int nQuads = int(anQuads.size() / 4);
#pragma omp parallel for schedule(static) if (bParallel && nQuads >= knParallelTriangles)
    for (int q = 0; q < nQuads; ++q)
    {
        std::int32_t* pQuad = &anQuads[std::size_t(q) * 4];
        const SVector3& p0 = pVertices[pQuad[0]].Position;
        const SVector3& p1 = pVertices[pQuad[1]].Position;
        const SVector3& p2 = pVertices[pQuad[2]].Position;
        const SVector3& p3 = pVertices[pQuad[3]].Position;
        const float A = (p0 - p1).Cross(p3 - p1).LengthSquared() + (p3 - p1).Cross(p2 - p1).LengthSquared();
        const float B = (p1 - p0).Cross(p2 - p0).LengthSquared() + (p2 - p0).Cross(p3 - p0).LengthSquared();
        if (A > B)
            std::rotate(pQuad, pQuad + 1, pQuad + 4);
    }

    for (const SQuadTriangle& sTriangle : aTriangles)
    {
        if (!sTriangle.m_bUsed)
        {
            const std::int32_t* pCorners = sTriangle.m_anCorners;
            anQuads.insert(anQuads.end(), {pCorners[0], pCorners[1], pCorners[2], pCorners[2]});
        }
    }
}

void CAssets::ComputeVertexDistances(SMeshLod& lod)
{
    lod.m_vVertexDistances.resize(lod.Vertices.size());
    if (lod.Vertices.empty())
        return;
    lod.m_nNearestVertex = -1;
    float fLargest = 0.0f;
    float fSmallest = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < lod.Vertices.size(); ++i)
    {
        const float fDistance = lod.Vertices[i].Position.Length();
        lod.m_vVertexDistances[i] = fDistance;
        fLargest = std::max(fLargest, fDistance);
        // The first of equal minima wins.
        if (fDistance < fSmallest)
        {
            fSmallest = fDistance;
            lod.m_nNearestVertex = std::int32_t(i);
        }
    }
    if (fLargest > 0.0f)
    {
        for (float& fDistance : lod.m_vVertexDistances)
            fDistance /= fLargest;
    }
}

void CAssets::CheckUVOverlap(SMeshInfo& mesh, SMeshLod& lod)
{
    const int nVertices = int(lod.Vertices.size());
    const bool bParallel = !omp_in_parallel();

    std::vector<STempUV> aRecords(static_cast<std::size_t>(nVertices));
#pragma omp parallel for schedule(static) if (bParallel && nVertices >= knParallelVertices)
    for (int i = 0; i < nVertices; ++i)
        aRecords[i] = {lod.Vertices[i].TexCoord[0], lod.Vertices[i].TexCoord[1], i};
    SortTempUVs(aRecords);

    const int nTriangles = int(lod.Indices.size() / 3);
    std::atomic<bool> bFound{false};
#pragma omp parallel for schedule(static) if (bParallel && nTriangles >= knParallelTriangles)
    for (int t = 0; t < nTriangles; ++t)
    {
        if (bFound.load(std::memory_order_relaxed))
            continue;
        const std::int32_t* pCorners = &lod.Indices[std::size_t(t) * 3];
        const std::array<float, 2>& uv0 = lod.Vertices[pCorners[0]].TexCoord;
        const std::array<float, 2>& uv1 = lod.Vertices[pCorners[1]].TexCoord;
        const std::array<float, 2>& uv2 = lod.Vertices[pCorners[2]].TexCoord;

        float xMin = std::numeric_limits<float>::infinity();
        float xMax = -std::numeric_limits<float>::infinity();
        for (const float x : {uv0[0], uv1[0], uv2[0]})
        {
            if (std::isnan(x))
                continue;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
        // Only the points whose u lies within the triangle's u range can lie inside it: from the
        // last with u <= xMin to the last with u <= xMax, that one only when below xMax.
        const auto itHigh = std::upper_bound(aRecords.begin(), aRecords.end(), xMax,
                                             [](float x, const STempUV& r) { return LessU(STempUV{x, 0.0f, 0}, r); });
        if (itHigh == aRecords.begin())
            continue;
        const std::size_t nHigh = std::size_t(itHigh - aRecords.begin()) - 1;
        const auto itLow = std::upper_bound(aRecords.begin(), aRecords.end(), xMin,
                                            [](float x, const STempUV& r) { return LessU(STempUV{x, 0.0f, 0}, r); });
        const std::size_t nLow = itLow == aRecords.begin() ? 0 : std::size_t(itLow - aRecords.begin()) - 1;
        const std::size_t nEnd = aRecords[nHigh].u < xMax ? nHigh + 1 : nHigh;
        for (std::size_t r = nLow; r < nEnd; ++r)
        {
            const STempUV& sRecord = aRecords[r];
            if (sRecord.m_nVertex == pCorners[0] || sRecord.m_nVertex == pCorners[1] ||
                sRecord.m_nVertex == pCorners[2])
                continue;
            if (IsInsideUvTriangle(uv0[0], uv0[1], uv1[0], uv1[1], uv2[0], uv2[1], sRecord.u, sRecord.v))
            {
                bFound.store(true, std::memory_order_relaxed);
                break;
            }
        }
    }

#pragma omp parallel for schedule(static) if (bParallel && nVertices >= knParallelVertices)
    for (int i = 0; i < nVertices; ++i)
        lod.Vertices[i].LoadedTexCoord = lod.Vertices[i].TexCoord;

    mesh.m_bNoOverlappingUVs = mesh.m_bNoOverlappingUVs && !bFound.load();
}
