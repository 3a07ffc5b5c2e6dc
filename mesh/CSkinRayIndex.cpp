#include "mesh/CSkinRayIndex.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr std::uint32_t kuLeafTriangles = 4;
// Deep enough for any tree the median split builds over 2^32 triangles.
constexpr int knStackDepth = 64;
constexpr std::uint32_t kuNoHit = 0xFFFFFFFFu;

// Where the ray (t >= 0) enters the box; false when it misses. A zero direction component tests
// the origin against that slab, so no 0 x infinity arises.
bool EnterBox(const SVector3& vOrigin, const SVector3& vDirection, const SVector3& vMin, const SVector3& vMax,
              float& fNear)
{
    float fEnter = 0.0f;
    float fLeave = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a)
    {
        if (vDirection[a] == 0.0f)
        {
            if (vOrigin[a] < vMin[a] || vOrigin[a] > vMax[a])
                return false;
            continue;
        }
        float t0 = (vMin[a] - vOrigin[a]) / vDirection[a];
        float t1 = (vMax[a] - vOrigin[a]) / vDirection[a];
        if (t0 > t1)
            std::swap(t0, t1);
        fEnter = std::max(fEnter, t0);
        fLeave = std::min(fLeave, t1);
        if (fEnter > fLeave)
            return false;
    }
    fNear = fEnter;
    return true;
}
} // namespace

CSkinRayIndex::CSkinRayIndex(const SSkinMesh& skin)
{
    if (skin.m_pVertices == nullptr || skin.m_pIndices == nullptr || skin.m_uiNumIndices < 3)
        return;
    const std::uint32_t uCount = skin.m_uiNumIndices / 3;
    m_aTriangles.resize(uCount);
    float fScale = 1.0f;
    for (std::uint32_t t = 0; t < uCount; ++t)
    {
        STriangle& triangle = m_aTriangles[t];
        triangle.m_uiFirstIndex = 3 * t;
        for (int k = 0; k < 3; ++k)
        {
            // The exhaustive search offsets each corner by a zero anchor, which turns -0 into +0.
            const SMeshVertex& vertex = skin.m_pVertices[skin.m_pIndices[3 * t + std::uint32_t(k)]];
            triangle.m_aCorners[k] = vertex.m_vecPosition + SVector3();
            for (int a = 0; a < 3; ++a)
                fScale = std::max(fScale, std::fabs(triangle.m_aCorners[k][a]));
        }
    }
    // The ray test's tolerance accepts points up to twice the triangle's size from its first
    // corner when the determinant is near the tolerance, and rounding moves them a little more.
    const float fPad = 1e-4f * fScale;
    std::vector<SVector3> aMin(uCount);
    std::vector<SVector3> aMax(uCount);
    for (std::uint32_t t = 0; t < uCount; ++t)
    {
        const SVector3* c = m_aTriangles[t].m_aCorners;
        const SVector3 aReach[3] = {c[0], c[0] + (c[1] - c[0]) * 2.0f, c[0] + (c[2] - c[0]) * 2.0f};
        for (int a = 0; a < 3; ++a)
        {
            aMin[t][a] = std::min({aReach[0][a], aReach[1][a], aReach[2][a]}) - fPad;
            aMax[t][a] = std::max({aReach[0][a], aReach[1][a], aReach[2][a]}) + fPad;
        }
    }
    std::vector<std::uint32_t> aOrder(uCount);
    for (std::uint32_t t = 0; t < uCount; ++t)
        aOrder[t] = t;
    std::vector<SKeyedTriangle> aKeyed(uCount);
    m_aBranches.reserve(2 * (uCount / kuLeafTriangles + 1));
    Split(aMin, aMax, aOrder, aKeyed, 0, uCount);
    // The triangles take the leaves' order, so that a leaf reads them side by side.
    std::vector<STriangle> aOrdered(uCount);
    for (std::uint32_t i = 0; i < uCount; ++i)
        aOrdered[i] = m_aTriangles[aOrder[i]];
    m_aTriangles = std::move(aOrdered);
}

std::uint32_t CSkinRayIndex::Split(const std::vector<SVector3>& aMin, const std::vector<SVector3>& aMax,
                                   std::vector<std::uint32_t>& aOrder, std::vector<SKeyedTriangle>& aKeyed,
                                   std::uint32_t uFirst, std::uint32_t uEnd)
{
    const std::uint32_t uBranch = std::uint32_t(m_aBranches.size());
    m_aBranches.emplace_back();
    SVector3 vMin = aMin[aOrder[uFirst]];
    SVector3 vMax = aMax[aOrder[uFirst]];
    // Twice the centres: only their order matters.
    SVector3 vCentreMin = aMin[aOrder[uFirst]] + aMax[aOrder[uFirst]];
    SVector3 vCentreMax = vCentreMin;
    for (std::uint32_t i = uFirst + 1; i < uEnd; ++i)
    {
        const std::uint32_t t = aOrder[i];
        const SVector3 vCentre = aMin[t] + aMax[t];
        for (int a = 0; a < 3; ++a)
        {
            vMin[a] = std::min(vMin[a], aMin[t][a]);
            vMax[a] = std::max(vMax[a], aMax[t][a]);
            vCentreMin[a] = std::min(vCentreMin[a], vCentre[a]);
            vCentreMax[a] = std::max(vCentreMax[a], vCentre[a]);
        }
    }
    m_aBranches[uBranch].m_vMin = vMin;
    m_aBranches[uBranch].m_vMax = vMax;
    if (uEnd - uFirst <= kuLeafTriangles)
    {
        m_aBranches[uBranch].m_uFirst = uFirst;
        m_aBranches[uBranch].m_uCount = uEnd - uFirst;
        return uBranch;
    }
    // Halves by the centres along the widest spread of them, each centre read once into a row
    // beside its triangle. Any split answers rays alike; this one keeps the boxes small.
    const SVector3 vSpread = vCentreMax - vCentreMin;
    const int nAxis = vSpread.x >= vSpread.y ? (vSpread.x >= vSpread.z ? 0 : 2) : (vSpread.y >= vSpread.z ? 1 : 2);
    const std::uint32_t uMiddle = uFirst + (uEnd - uFirst) / 2;
    for (std::uint32_t i = uFirst; i < uEnd; ++i)
    {
        const std::uint32_t t = aOrder[i];
        const float fCentre = aMin[t][nAxis] + aMax[t][nAxis];
        // A corner that is not a number (a crafted file's) must not break the ordering.
        aKeyed[i] = {std::isnan(fCentre) ? 0.0f : fCentre, t};
    }
    std::nth_element(aKeyed.begin() + uFirst, aKeyed.begin() + uMiddle, aKeyed.begin() + uEnd,
                     [](const SKeyedTriangle& a, const SKeyedTriangle& b) { return a.m_fCentre < b.m_fCentre; });
    for (std::uint32_t i = uFirst; i < uEnd; ++i)
        aOrder[i] = aKeyed[i].m_uTriangle;
    Split(aMin, aMax, aOrder, aKeyed, uFirst, uMiddle);
    const std::uint32_t uSecond = Split(aMin, aMax, aOrder, aKeyed, uMiddle, uEnd);
    m_aBranches[uBranch].m_uFirst = uSecond;
    return uBranch;
}

bool CSkinRayIndex::FindNearest(const SVector3& vOrigin, const SVector3& vDirection, std::uint32_t& uiFirstIndex,
                                float& fT, float& fU, float& fV) const
{
    if (m_aBranches.empty())
        return false;
    float fBest = std::numeric_limits<float>::max();
    std::uint32_t uiBest = kuNoHit;
    float fBestU = 0.0f;
    float fBestV = 0.0f;
    std::uint32_t auStack[knStackDepth];
    int nDepth = 0;
    auStack[nDepth++] = 0;
    while (nDepth > 0)
    {
        const SBranch& branch = m_aBranches[auStack[--nDepth]];
        float fNear = 0.0f;
        if (!EnterBox(vOrigin, vDirection, branch.m_vMin, branch.m_vMax, fNear))
            continue;
        // The ray test divides by the determinant plus its tolerance, so a t it reports may be as
        // little as half the distance to the plane; only a box farther than twice the best is
        // passed over.
        if (uiBest != kuNoHit && fNear * 0.49f > fBest)
            continue;
        if (branch.m_uCount == 0)
        {
            const std::uint32_t uFirstChild = std::uint32_t(&branch - m_aBranches.data()) + 1;
            auStack[nDepth++] = branch.m_uFirst;
            auStack[nDepth++] = uFirstChild;
            continue;
        }
        for (std::uint32_t i = branch.m_uFirst; i < branch.m_uFirst + branch.m_uCount; ++i)
        {
            const STriangle& triangle = m_aTriangles[i];
            float t = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (!IntersectRayTriangle(vOrigin, vDirection, triangle.m_aCorners[0], triangle.m_aCorners[1],
                                      triangle.m_aCorners[2], t, u, v))
                continue;
            // The exhaustive search keeps the first of equally near triangles and never a hit at
            // the largest float.
            if (!(t >= 0.0f && (t < fBest || (t == fBest && uiBest != kuNoHit && triangle.m_uiFirstIndex < uiBest))))
                continue;
            fBest = t;
            uiBest = triangle.m_uiFirstIndex;
            fBestU = u;
            fBestV = v;
        }
    }
    if (uiBest == kuNoHit)
        return false;
    uiFirstIndex = uiBest;
    fT = fBest;
    fU = fBestU;
    fV = fBestV;
    return true;
}
