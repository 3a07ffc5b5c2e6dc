#include "mesh/SSkinMesh.h"

#include "framework/MathConstants.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinTriangleTable.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace
{

constexpr float kfLargest = 3.4028235e38f;
// Added to the determinant of the ray test, so that hits on edges and corners are kept.
constexpr float kfRayTolerance = 1e-6f;
// Triangles recorded per edge when pairing quads; more on one edge are not considered.
constexpr int knTrianglesPerEdge = 5;
constexpr int knParallelTriangles = 1024;

struct SQuadTriangle
{
    std::uint32_t m_auiCorners[3];
    // Edge k joins corner k and corner (k + 1) mod 3, as (smaller, larger) index.
    std::uint64_t m_auiEdges[3];
    bool m_bPaired = false;
};

struct SEdgeTriangles
{
    std::uint32_t m_auiTriangles[knTrianglesPerEdge];
    int m_nCount = 0;
};

struct SQuadCandidate
{
    std::uint32_t m_uiFirst = 0;
    std::uint32_t m_uiSecond = 0;
    int m_nEdge = 0;
    std::uint32_t m_auiCorners[4] = {};
    float m_fMeasure = 0.0f;
};

std::uint64_t EdgeKey(std::uint32_t a, std::uint32_t b)
{
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

// Sum of |cos| at the four corners: 0 when every corner is a right angle.
float QuadMeasure(const SVector3 q[4])
{
    SVector3 a[4];
    for (int i = 0; i < 4; ++i)
        a[i] = (q[i] - q[(i + 1) % 4]).Normalized();
    return std::fabs(a[0].Dot(a[1])) + std::fabs(a[1].Dot(a[2])) + std::fabs(a[2].Dot(a[3])) +
           std::fabs(a[3].Dot(a[0]));
}

// Interpolated colour channel by channel, rounded.
std::uint32_t BlendColor(const std::uint32_t auiColors[3], const float afWeights[3])
{
    std::uint32_t uiResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        float fSum = 0.0f;
        for (int k = 0; k < 3; ++k)
            fSum += afWeights[k] * (float((auiColors[k] >> nShift) & 0xffu) / 255.0f);
        const std::uint32_t uiChannel = std::uint32_t(fSum * 255.0f + 0.5f) & 0xffu;
        uiResult |= uiChannel << nShift;
    }
    return uiResult;
}

// The vertex at a hit: corners in the order the weights are given.
void InterpolateHit(const SMeshVertex* apCorners[3], const float afWeights[3], const SVector3& vOffset,
                    SMeshVertex& sOut)
{
    auto blend = [&](auto member) {
        SVector3 v;
        for (int k = 0; k < 3; ++k)
            v += apCorners[k]->*member * afWeights[k];
        return v;
    };
    sOut.m_vecPosition = blend(&SMeshVertex::m_vecPosition) + vOffset;
    sOut.m_vecNormal = blend(&SMeshVertex::m_vecNormal);
    sOut.m_vecBinormal = blend(&SMeshVertex::m_vecBinormal);
    sOut.m_vecTangent = blend(&SMeshVertex::m_vecTangent);
    for (int c = 0; c < 2; ++c)
    {
        float f = 0.0f;
        for (int k = 0; k < 3; ++k)
            f += apCorners[k]->m_afTexCoords[c] * afWeights[k];
        sOut.m_afTexCoords[c] = f;
    }
    const std::uint32_t auiColors[3] = {apCorners[0]->m_uiColor, apCorners[1]->m_uiColor, apCorners[2]->m_uiColor};
    sOut.m_uiColor = BlendColor(auiColors, afWeights);
    // The wind block is taken whole from the first corner; only its weights are interpolated.
    sOut.m_sAttributes = apCorners[0]->m_sAttributes;
    for (const int nField : {2, 5, 8, 11})
    {
        float f = 0.0f;
        for (int k = 0; k < 3; ++k)
            f += apCorners[k]->m_sAttributes.m_afValues[nField] * afWeights[k];
        sOut.m_sAttributes.m_afValues[nField] = f;
    }
}

float WeightedSum(const float afValues[3], const float afWeights[3])
{
    return afValues[0] * afWeights[0] + afValues[1] * afWeights[1] + afValues[2] * afWeights[2];
}

} // namespace

// Triangle table

void SSkinMesh::BuildTriangleNormals()
{
    if (!m_pTriangleTable)
        m_pTriangleTable = std::make_unique<SSkinTriangleTable>();
    SSkinTriangleTable& cTable = *m_pTriangleTable;
    const std::uint32_t nTriangles = GetTriangleCount();
    cTable.m_aPlanes.resize(nTriangles);
    cTable.m_aNormals.resize(nTriangles);
    cTable.m_aFirstEdges.resize(nTriangles);
    cTable.m_aSecondEdges.resize(nTriangles);
    for (std::uint32_t t = 0; t < nTriangles; ++t)
    {
        const SVector3& p0 = m_pVertices[m_pIndices[3 * t]].m_vecPosition;
        const SVector3& p1 = m_pVertices[m_pIndices[3 * t + 1]].m_vecPosition;
        const SVector3& p2 = m_pVertices[m_pIndices[3 * t + 2]].m_vecPosition;
        const SVector3 e1 = p1 - p0;
        const SVector3 e2 = p2 - p0;
        const SVector3 n = e1.Cross(e2).Normalized();
        cTable.m_aPlanes[t] = SPlane(n, -n.Dot(p0));
        cTable.m_aNormals[t] = n;
        cTable.m_aFirstEdges[t] = e1;
        cTable.m_aSecondEdges[t] = e2;
    }
}

// Nearest triangle

SVector3 ClosestPointOnTriangle(const SVector3& a, const SVector3& b, const SVector3& c, const SVector3& ab,
                                const SVector3& ac, const SVector3& p)
{
    const SVector3 ap = p - a;
    const float d1 = ab.Dot(ap);
    const float d2 = ac.Dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;

    const SVector3 bp = p - b;
    const float d3 = ab.Dot(bp);
    const float d4 = ac.Dot(bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;

    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));

    const SVector3 cp = p - c;
    const float d5 = ab.Dot(cp);
    const float d6 = ac.Dot(cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));

    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));

    const float s = 1.0f / (va + vb + vc);
    return a + ab * (vb * s) + ac * (vc * s);
}

std::uint32_t SSkinMesh::FindNearestTriangle(const SVector3& vPoint, SVector3& vClosest, float& fDistance,
                                             bool bAnySide)
{
    if (!m_pTriangleTable)
        BuildTriangleNormals();
    const SSkinTriangleTable& cTable = *m_pTriangleTable;
    // A table built before the index list changed covers only the triangles it knows.
    const std::uint32_t nTriangles = std::min(GetTriangleCount(), std::uint32_t(cTable.m_aPlanes.size()));

    float fBest = kfLargest;
    std::uint32_t uiResult = 0xFFFFFFFFu;
    for (std::uint32_t t = 0; t < nTriangles; ++t)
    {
        const SVector3& p0 = m_pVertices[m_pIndices[3 * t]].m_vecPosition;
        const SPlane& cPlane = cTable.m_aPlanes[t];
        if (!bAnySide && (p0 - vPoint).Dot(cPlane.m_vecNormal) > 0.0f)
            continue;
        const float fPlaneDistance = cPlane.m_vecNormal.Dot(vPoint) + cPlane.m_fDistance;
        if (fBest < fPlaneDistance * fPlaneDistance)
            continue;
        const SVector3& p1 = m_pVertices[m_pIndices[3 * t + 1]].m_vecPosition;
        const SVector3& p2 = m_pVertices[m_pIndices[3 * t + 2]].m_vecPosition;
        const SVector3 c =
            ClosestPointOnTriangle(p0, p1, p2, cTable.m_aFirstEdges[t], cTable.m_aSecondEdges[t], vPoint);
        const float fDistanceSquared = (c - vPoint).LengthSquared();
        if (fDistanceSquared < fBest)
        {
            fBest = fDistanceSquared;
            vClosest = c;
            uiResult = 3 * t;
        }
    }
    fDistance = std::sqrt(fBest);
    return uiResult;
}

bool SSkinMesh::ClosestPoint(const SVector3& vPoint, SVector3& vClosest, float& fDistance)
{
    SVector3 vFound;
    float fFound = 0.0f;
    if (m_uiNumIndices < 3 || FindNearestTriangle(vPoint, vFound, fFound, true) == 0xFFFFFFFFu)
        return false;
    vClosest = vFound;
    fDistance = fFound;
    return true;
}

// Rays

int IntersectRayTriangle(const SVector3& vOrigin, const SVector3& vDirection, const SVector3& c0, const SVector3& c1,
                         const SVector3& c2, float& fT, float& fU, float& fV)
{
    const SVector3 e1 = c1 - c0;
    const SVector3 e2 = c2 - c0;
    const SVector3 q = vDirection.Cross(e2);
    const float fDet = e1.Dot(q);
    if (fDet < kfRayTolerance)
        return 0;

    const SVector3 s = vOrigin - c0;
    const float u = s.Dot(q);
    if (u < 0.0f)
        return 0;
    // The tolerance widens the bound and is the divisor as well.
    const float fBound = fDet + kfRayTolerance;
    if (u > fBound)
        return 0;

    const SVector3 r = s.Cross(e1);
    const float v = vDirection.Dot(r);
    if (v < 0.0f || u + v > fBound)
        return 0;

    fT = e2.Dot(r) / fBound;
    fU = u / fBound;
    fV = v / fBound;
    return 1;
}

bool SSkinMesh::IntersectRay(const SVector3& vOrigin, const SVector3& vDirection, SMeshVertex& sOut,
                             SMeshVertexExtra& sOutExtra, float& fT, float fMaxDistance, std::uint32_t uiStartIndex,
                             bool bUseAnchor, bool bStopEarly, float fFacing) const
{
    if (uiStartIndex >= m_uiNumIndices)
        return false;
    const SVector3 vOffset = bUseAnchor ? m_vAnchor : SVector3();

    float fBest = kfLargest;
    std::uint32_t uiHit = 0xFFFFFFFFu;
    float fHitU = 0.0f;
    float fHitV = 0.0f;
    for (std::uint32_t i = uiStartIndex; i + 2 < m_uiNumIndices; i += 3)
    {
        const SMeshVertex& v0 = m_pVertices[m_pIndices[i]];
        const SMeshVertex& v1 = m_pVertices[m_pIndices[i + 1]];
        const SMeshVertex& v2 = m_pVertices[m_pIndices[i + 2]];
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (!IntersectRayTriangle(vOrigin, vDirection, v0.m_vecPosition + vOffset, v1.m_vecPosition + vOffset,
                                  v2.m_vecPosition + vOffset, t, u, v))
            continue;
        if (!(t >= 0.0f && t < fBest))
            continue;
        if (fFacing < 1.0f)
        {
            const SVector3 vNormal = ((v0.m_vecNormal + v1.m_vecNormal + v2.m_vecNormal) / 3.0f).Normalized();
            if (!(fFacing > vNormal.Dot(vDirection)))
                continue;
        }
        fBest = t;
        uiHit = i;
        fHitU = u;
        fHitV = v;
        if (bStopEarly && t < fMaxDistance)
            break;
    }
    if (uiHit == 0xFFFFFFFFu)
        return false;

    fT = fBest;
    InterpolateRayHit(uiHit, fHitU, fHitV, bUseAnchor, sOut, sOutExtra);
    return true;
}

void SSkinMesh::InterpolateRayHit(std::uint32_t uiFirstIndex, float fU, float fV, bool bUseAnchor, SMeshVertex& sOut,
                                  SMeshVertexExtra& sOutExtra) const
{
    const SVector3 vOffset = bUseAnchor ? m_vAnchor : SVector3();
    const SMeshVertex* apCorners[3] = {&m_pVertices[m_pIndices[uiFirstIndex]],
                                       &m_pVertices[m_pIndices[uiFirstIndex + 1]],
                                       &m_pVertices[m_pIndices[uiFirstIndex + 2]]};
    const float afWeights[3] = {1.0f - fU - fV, fU, fV};
    InterpolateHit(apCorners, afWeights, vOffset, sOut);

    const SMeshVertexExtra* apExtras[3] = {&m_pVertexExtras[m_pIndices[uiFirstIndex]],
                                           &m_pVertexExtras[m_pIndices[uiFirstIndex + 1]],
                                           &m_pVertexExtras[m_pIndices[uiFirstIndex + 2]]};
    for (int c = 0; c < 2; ++c)
    {
        const float afValues[3] = {apExtras[0]->m_afValues7[c], apExtras[1]->m_afValues7[c],
                                   apExtras[2]->m_afValues7[c]};
        sOutExtra.m_afValues7[c] = WeightedSum(afValues, afWeights);
    }
}

bool SSkinMesh::IntersectRayBackFaces(const SVector3& vOrigin, const SVector3& vDirection, SMeshVertex& sOut,
                                      SMeshVertexExtra& sOutExtra, bool bUseAnchor) const
{
    const SVector3 vOffset = bUseAnchor ? m_vAnchor : SVector3();
    float fBest = kfLargest;
    std::uint32_t uiHit = 0xFFFFFFFFu;
    float fHitU = 0.0f;
    float fHitV = 0.0f;
    for (std::uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        // Corners reversed: the triangles turned away from the origin are the ones hit.
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (!IntersectRayTriangle(vOrigin, vDirection, m_pVertices[m_pIndices[i + 2]].m_vecPosition + vOffset,
                                  m_pVertices[m_pIndices[i + 1]].m_vecPosition + vOffset,
                                  m_pVertices[m_pIndices[i]].m_vecPosition + vOffset, t, u, v))
            continue;
        if (t >= 0.0f && t < fBest)
        {
            fBest = t;
            uiHit = i;
            fHitU = u;
            fHitV = v;
        }
    }
    if (uiHit == 0xFFFFFFFFu)
        return false;

    const std::uint32_t auiCorners[3] = {m_pIndices[uiHit + 2], m_pIndices[uiHit + 1], m_pIndices[uiHit]};
    const SMeshVertex* apCorners[3] = {&m_pVertices[auiCorners[0]], &m_pVertices[auiCorners[1]],
                                       &m_pVertices[auiCorners[2]]};
    const float afWeights[3] = {1.0f - fHitU - fHitV, fHitU, fHitV};
    InterpolateHit(apCorners, afWeights, vOffset, sOut);
    const float afW[3] = {apCorners[0]->m_fPositionW, apCorners[1]->m_fPositionW, apCorners[2]->m_fPositionW};
    sOut.m_fPositionW = WeightedSum(afW, afWeights);

    const SMeshVertexExtra* apExtras[3] = {&m_pVertexExtras[auiCorners[0]], &m_pVertexExtras[auiCorners[1]],
                                           &m_pVertexExtras[auiCorners[2]]};
    for (int c = 0; c < 2; ++c)
    {
        const float afFirst[3] = {apExtras[0]->m_afValues0[c], apExtras[1]->m_afValues0[c],
                                  apExtras[2]->m_afValues0[c]};
        sOutExtra.m_afValues0[c] = WeightedSum(afFirst, afWeights);
        const float afSecond[3] = {apExtras[0]->m_afValues7[c], apExtras[1]->m_afValues7[c],
                                   apExtras[2]->m_afValues7[c]};
        sOutExtra.m_afValues7[c] = WeightedSum(afSecond, afWeights);
    }
    return true;
}

// Orientation, area, sphere

void SSkinMesh::CheckTriangleOrientation(bool bMajority, bool* pReversed, std::uint32_t uiStart, std::uint32_t uiEnd)
{
    if (uiEnd == 0 || uiEnd > m_uiNumIndices)
        uiEnd = m_uiNumIndices;
    const bool bIndividual = uiEnd < 4 || !bMajority;

    std::uint32_t nReversed = 0;
    for (std::uint32_t i = uiStart; i + 2 < uiEnd; i += 3)
    {
        const SMeshVertex& v0 = m_pVertices[m_pIndices[i]];
        const SMeshVertex& v1 = m_pVertices[m_pIndices[i + 1]];
        const SMeshVertex& v2 = m_pVertices[m_pIndices[i + 2]];
        const SVector3 f =
            (v1.m_vecPosition - v0.m_vecPosition).Cross(v2.m_vecPosition - v0.m_vecPosition).Normalized();
        const SVector3 s = (v0.m_vecNormal + v1.m_vecNormal + v2.m_vecNormal).Normalized();
        const float fLengths = s.Length() * f.Length();
        if (fLengths == 0.0f)
            continue;
        const float fCosine = f.Dot(s) / fLengths;
        if (fCosine >= 1.0f)
            continue;
        if (fCosine <= -1.0f || std::acos(fCosine) * kfRadiansToDegrees > 90.0f)
        {
            ++nReversed;
            if (bIndividual)
                std::swap(m_pIndices[i + 1], m_pIndices[i + 2]);
        }
    }

    bool bFlipped = nReversed > 0;
    if (!bIndividual)
    {
        // Half the triangles of the range or more decide for all of them.
        bFlipped = nReversed >= (uiEnd - std::min(uiStart, uiEnd)) / 6;
        if (bFlipped)
            for (std::uint32_t i = uiStart; i + 2 < uiEnd; i += 3)
                std::swap(m_pIndices[i + 1], m_pIndices[i + 2]);
    }
    if (pReversed != nullptr)
        *pReversed = bFlipped;
}

float SSkinMesh::ComputeSurfaceArea() const
{
    float fArea = 0.0f;
    for (std::uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        const SVector3& p0 = m_pVertices[m_pIndices[i]].m_vecPosition;
        const SVector3& p1 = m_pVertices[m_pIndices[i + 1]].m_vecPosition;
        const SVector3& p2 = m_pVertices[m_pIndices[i + 2]].m_vecPosition;
        fArea += 0.5f * (p2 - p1).Cross(p0 - p1).Length();
    }
    return fArea;
}

float SSkinMesh::ComputeBoundingSphere(std::array<float, 4>& afSphere) const
{
    afSphere = {0.0f, 0.0f, 0.0f, 0.0f};
    if (m_uiNumVertices == 0)
        return 0.0f;
    const SVector3 vOffset = m_bAnchorValid ? m_vAnchor : SVector3();

    double adSum[3] = {0.0, 0.0, 0.0};
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        for (int k = 0; k < 3; ++k)
            adSum[k] += double(m_pVertices[i].m_vecPosition[k] + vOffset[k]);
    const SVector3 vCentre(float(adSum[0] / m_uiNumVertices), float(adSum[1] / m_uiNumVertices),
                           float(adSum[2] / m_uiNumVertices));

    float fRadiusSquared = 0.0f;
    for (std::uint32_t i = 0; i < m_uiNumVertices; ++i)
        fRadiusSquared = std::max(fRadiusSquared, (m_pVertices[i].m_vecPosition + vOffset - vCentre).LengthSquared());
    const float fRadius = std::sqrt(fRadiusSquared);
    afSphere = {vCentre.x, vCentre.y, vCentre.z, fRadius};
    return fRadius;
}

// Quads

void SSkinMesh::BuildQuadIndices()
{
    m_uiNumQuadIndices = 0;
    const int nTriangles = int(GetTriangleCount());
    if (nTriangles == 0)
        return;
    const bool bParallel = !omp_in_parallel();

    std::vector<SQuadTriangle> aTriangles(nTriangles);
#pragma omp parallel for schedule(static) if (bParallel && nTriangles >= knParallelTriangles)
    for (int t = 0; t < nTriangles; ++t)
    {
        SQuadTriangle& sTriangle = aTriangles[t];
        for (int k = 0; k < 3; ++k)
            sTriangle.m_auiCorners[k] = m_pIndices[3 * t + k];
        for (int k = 0; k < 3; ++k)
            sTriangle.m_auiEdges[k] = EdgeKey(sTriangle.m_auiCorners[k], sTriangle.m_auiCorners[(k + 1) % 3]);
    }

    // Serial, so that every edge lists its triangles in triangle order.
    std::unordered_map<std::uint64_t, SEdgeTriangles> mapEdges;
    mapEdges.reserve(size_t(nTriangles) * 2);
    for (int t = 0; t < nTriangles; ++t)
        for (int k = 0; k < 3; ++k)
        {
            SEdgeTriangles& sEntry = mapEdges[aTriangles[t].m_auiEdges[k]];
            if (sEntry.m_nCount < knTrianglesPerEdge)
                sEntry.m_auiTriangles[sEntry.m_nCount++] = std::uint32_t(t);
        }

    // Candidates are gathered per thread and put in one total order below, so the pairing never
    // depends on the thread count.
    std::vector<std::vector<SQuadCandidate>> aaCandidates(bParallel ? omp_get_max_threads() : 1);
#pragma omp parallel for schedule(static) if (bParallel && nTriangles >= knParallelTriangles)
    for (int b = 0; b < nTriangles; ++b)
    {
        std::vector<SQuadCandidate>& aCandidates = aaCandidates[bParallel ? omp_get_thread_num() : 0];
        const SQuadTriangle& sFirst = aTriangles[b];
        for (int k = 0; k < 3; ++k)
        {
            const SEdgeTriangles& sEntry = mapEdges.find(sFirst.m_auiEdges[k])->second;
            const std::uint32_t uiEdge0 = sFirst.m_auiCorners[k];
            const std::uint32_t uiEdge1 = sFirst.m_auiCorners[(k + 1) % 3];
            for (int j = 0; j < sEntry.m_nCount; ++j)
            {
                const std::uint32_t e = sEntry.m_auiTriangles[j];
                if (e <= std::uint32_t(b))
                    continue;
                const SQuadTriangle& sSecond = aTriangles[e];
                int nOpposite = -1;
                for (int c = 0; c < 3 && nOpposite < 0; ++c)
                    if (sSecond.m_auiCorners[c] != uiEdge0 && sSecond.m_auiCorners[c] != uiEdge1)
                        nOpposite = c;
                if (nOpposite < 0)
                    continue;

                SQuadCandidate sCandidate;
                sCandidate.m_uiFirst = std::uint32_t(b);
                sCandidate.m_uiSecond = e;
                sCandidate.m_nEdge = k;
                int nOut = 0;
                for (int c = 0; c < 3; ++c)
                {
                    sCandidate.m_auiCorners[nOut++] = sFirst.m_auiCorners[c];
                    if (c == k)
                        sCandidate.m_auiCorners[nOut++] = sSecond.m_auiCorners[nOpposite];
                }
                SVector3 aq[4];
                for (int c = 0; c < 4; ++c)
                    aq[c] = m_pVertices[sCandidate.m_auiCorners[c]].m_vecPosition;
                sCandidate.m_fMeasure = QuadMeasure(aq);
                aCandidates.push_back(sCandidate);
            }
        }
    }

    std::vector<SQuadCandidate> aCandidates;
    for (std::vector<SQuadCandidate>& aPart : aaCandidates)
        aCandidates.insert(aCandidates.end(), aPart.begin(), aPart.end());
    std::sort(aCandidates.begin(), aCandidates.end(), [](const SQuadCandidate& a, const SQuadCandidate& b) {
        return std::tie(a.m_fMeasure, a.m_uiFirst, a.m_uiSecond, a.m_nEdge) <
               std::tie(b.m_fMeasure, b.m_uiFirst, b.m_uiSecond, b.m_nEdge);
    });

    std::vector<std::uint32_t> aQuads;
    aQuads.reserve(size_t(nTriangles) * 4);
    for (const SQuadCandidate& sCandidate : aCandidates)
    {
        SQuadTriangle& sFirst = aTriangles[sCandidate.m_uiFirst];
        SQuadTriangle& sSecond = aTriangles[sCandidate.m_uiSecond];
        if (sFirst.m_bPaired || sSecond.m_bPaired)
            continue;
        sFirst.m_bPaired = true;
        sSecond.m_bPaired = true;
        aQuads.insert(aQuads.end(), sCandidate.m_auiCorners, sCandidate.m_auiCorners + 4);
    }

    // Consumers split a quad along its first-to-third diagonal: put the one of smaller squared
    // areas there.
    const int nQuads = int(aQuads.size() / 4);
#pragma omp parallel for schedule(static) if (bParallel && nQuads >= knParallelTriangles)
    for (int q = 0; q < nQuads; ++q)
    {
        std::uint32_t* pQuad = &aQuads[size_t(q) * 4];
        const SVector3& q0 = m_pVertices[pQuad[0]].m_vecPosition;
        const SVector3& q1 = m_pVertices[pQuad[1]].m_vecPosition;
        const SVector3& q2 = m_pVertices[pQuad[2]].m_vecPosition;
        const SVector3& q3 = m_pVertices[pQuad[3]].m_vecPosition;
        const float A = (q2 - q0).Cross(q3 - q0).LengthSquared() + (q1 - q0).Cross(q2 - q0).LengthSquared();
        const float B = (q3 - q1).Cross(q0 - q1).LengthSquared() + (q2 - q1).Cross(q3 - q1).LengthSquared();
        if (A > B)
            std::rotate(pQuad, pQuad + 1, pQuad + 4);
    }

    for (const SQuadTriangle& sTriangle : aTriangles)
        if (!sTriangle.m_bPaired)
        {
            const std::uint32_t* pCorners = sTriangle.m_auiCorners;
            aQuads.insert(aQuads.end(), {pCorners[0], pCorners[1], pCorners[2], pCorners[2]});
        }

    ResizeQuadIndices(std::uint32_t(aQuads.size()));
    std::memcpy(m_pQuadIndices, aQuads.data(), aQuads.size() * sizeof(std::uint32_t));
}
