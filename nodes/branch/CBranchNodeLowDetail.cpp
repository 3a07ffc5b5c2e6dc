#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// At most this many bands of a ring skin become one, and this many sides of a ring one side.
constexpr int knLowDetailRingStride = 4;
constexpr int knLowDetailSideStride = 4;
// A ring of fewer sides would show a branch as a blade.
constexpr int knLowDetailMinSides = 3;

// The skin vertices a ring keeps, in order around it, the seam last.
using LowDetailRing = std::vector<std::uint32_t>;

// The vertex at fraction g of a ring, as the skin's strips pick it.
std::uint32_t LowDetailRingVertex(const LowDetailRing& ring, float g)
{
    const int n = int(ring.size());
    return ring[std::size_t(std::clamp(int(std::floor(float(n - 1) * g + 0.5f)), 0, n - 1))];
}

// The band between two rings as the skin's strips make it: at each fraction of the bigger ring a
// step of two triangles of alternating winding, those with two equal corners left out.
void AppendLowDetailBand(const LowDetailRing& lower, const LowDetailRing& upper, std::vector<std::uint32_t>& aIndices)
{
    const int n = int(std::max(lower.size(), upper.size()));
    if (lower.empty() || upper.empty())
        return;
    auto addTriangle = [&aIndices](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (a != b && b != c && a != c)
            aIndices.insert(aIndices.end(), {a, b, c});
    };
    for (int k = 0; k + 1 < n; ++k)
    {
        const float g0 = float(k) / float(n - 1);
        const float g1 = float(k + 1) / float(n - 1);
        const std::uint32_t u0 = LowDetailRingVertex(upper, g0);
        const std::uint32_t l0 = LowDetailRingVertex(lower, g0);
        const std::uint32_t u1 = LowDetailRingVertex(upper, g1);
        const std::uint32_t l1 = LowDetailRingVertex(lower, g1);
        addTriangle(u0, l0, u1);
        addTriangle(l1, u1, l0);
    }
}

float DistanceToSegment(const SVector3& p, const SVector3& a, const SVector3& b)
{
    const SVector3 ab = b - a;
    const float fLength2 = ab.Dot(ab);
    const float t = fLength2 > 0.0f ? std::clamp((p - a).Dot(ab) / fLength2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).Length();
}

// The ring's vertices, every s-th kept with the seam, for the biggest s whose chords pass within
// fTolerance of the vertices they leave out.
LowDetailRing KeptSides(const SMeshVertex* pVertices, const SSpinePoint& point, float fTolerance)
{
    const int n = point.m_nVertexCount;
    const std::uint32_t uiFirst = std::uint32_t(point.m_nFirstVertex);
    auto at = [&](int k) -> const SVector3& { return pVertices[uiFirst + std::uint32_t(k)].m_vecPosition; };
    int nStride = 1;
    for (int s = knLowDetailSideStride; s > 1; --s)
    {
        if ((n - 1 + s - 1) / s < knLowDetailMinSides)
            continue;
        bool bClose = true;
        for (int k0 = 0; k0 < n - 1 && bClose; k0 += s)
        {
            const int k1 = std::min(k0 + s, n - 1);
            for (int k = k0 + 1; k < k1 && bClose; ++k)
                bClose = DistanceToSegment(at(k), at(k0), at(k1)) <= fTolerance;
        }
        if (bClose)
        {
            nStride = s;
            break;
        }
    }
    LowDetailRing ring;
    ring.reserve(std::size_t((n - 1) / nStride + 2));
    for (int k = 0; k < n - 1; k += nStride)
        ring.push_back(uiFirst + std::uint32_t(k));
    ring.push_back(uiFirst + std::uint32_t(n - 1));
    return ring;
}

// Whether every vertex of ring j lies within fTolerance of the surface a band from ring a to ring
// b would pass through there, vertices matched by their fraction around the rings.
bool IsRingBetween(const SMeshVertex* pVertices, const SSpinePoint& a, const SSpinePoint& j, const SSpinePoint& b,
                   float fTolerance)
{
    const float fSpan = b.m_fLength - a.m_fLength;
    if (!(fSpan > 0.0f))
        return false;
    const float t = (j.m_fLength - a.m_fLength) / fSpan;
    auto at = [pVertices](const SSpinePoint& point, float g) -> const SVector3& {
        const int n = point.m_nVertexCount;
        const int k = std::clamp(int(std::floor(float(n - 1) * g + 0.5f)), 0, n - 1);
        return pVertices[point.m_nFirstVertex + k].m_vecPosition;
    };
    for (int k = 0; k < j.m_nVertexCount; ++k)
    {
        const float g = j.m_nVertexCount > 1 ? float(k) / float(j.m_nVertexCount - 1) : 0.0f;
        const SVector3& pa = at(a, g);
        const SVector3 vecOnBand = pa + (at(b, g) - pa) * t;
        if ((pVertices[j.m_nFirstVertex + k].m_vecPosition - vecOnBand).Length() > fTolerance)
            return false;
    }
    return true;
}

bool SameTriangles(const std::vector<std::uint32_t>& aIndices, const std::uint32_t* pIndices, std::uint32_t uiCount,
                   bool bFlipped)
{
    if (aIndices.size() != uiCount)
        return false;
    for (std::uint32_t i = 0; i < uiCount; i += 3)
    {
        const std::uint32_t uiSecond = bFlipped ? 2 : 1;
        if (aIndices[i] != pIndices[i] || aIndices[i + uiSecond] != pIndices[i + 1] ||
            aIndices[i + 3 - uiSecond] != pIndices[i + 2])
            return false;
    }
    return true;
}
} // namespace

const SSkinMesh* CBranchNode::BuildLowDetailSkin(float fTolerance, std::vector<std::uint32_t>& aIndices) const
{
    aIndices.clear();
    // Tiles, subdivision cages and re-meshed skins have no rings to thin.
    if (m_pUvTileState || IsSubdivisionParticipant() ||
        (m_sLod0.m_uiFlags & (SBranchLodGeometry::kuFeatureVertices | SBranchLodGeometry::kuNoSkin)) != 0)
        return nullptr;
    const SSkinMesh& skin = m_sLod0.m_sMainSkin;
    const std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    if (skin.m_pVertices == nullptr || skin.m_pIndices == nullptr || skin.m_uiNumIndices == 0 ||
        skin.m_uiNumQuadIndices > 0 || aPoints.size() < 2)
        return nullptr;
    for (const SSpinePoint& point : aPoints)
    {
        if (point.m_nVertexCount < 2 || point.m_nFirstVertex < 0 ||
            std::uint32_t(point.m_nFirstVertex) + std::uint32_t(point.m_nVertexCount) > skin.m_uiNumVertices)
            return nullptr;
    }

    // The skin must be exactly the bands of its rings, else thinning them would lose something.
    std::vector<LowDetailRing> aRings(aPoints.size());
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        aRings[i].resize(std::size_t(aPoints[i].m_nVertexCount));
        for (std::size_t k = 0; k < aRings[i].size(); ++k)
            aRings[i][k] = std::uint32_t(aPoints[i].m_nFirstVertex) + std::uint32_t(k);
    }
    for (std::size_t i = 0; i + 1 < aRings.size(); ++i)
        AppendLowDetailBand(aRings[i], aRings[i + 1], aIndices);
    const bool bFlipped = !SameTriangles(aIndices, skin.m_pIndices, skin.m_uiNumIndices, false);
    if (bFlipped && !SameTriangles(aIndices, skin.m_pIndices, skin.m_uiNumIndices, true))
    {
        aIndices.clear();
        return nullptr;
    }

    // Ends are kept so that the branch keeps its length; a ring between goes where the band from
    // the last kept ring to a later one passes within the tolerance of it and of those it skips.
    const SMeshVertex* pVertices = skin.m_pVertices;
    const std::size_t nLast = aPoints.size() - 1;
    std::vector<std::size_t> anKept{0};
    for (std::size_t a = 0; a < nLast;)
    {
        std::size_t b = std::min(a + std::size_t(knLowDetailRingStride), nLast);
        for (; b > a + 1; --b)
        {
            bool bBetween = true;
            for (std::size_t j = a + 1; j < b && bBetween; ++j)
                bBetween = IsRingBetween(pVertices, aPoints[a], aPoints[j], aPoints[b], fTolerance);
            if (bBetween)
                break;
        }
        anKept.push_back(b);
        a = b;
    }

    aIndices.clear();
    LowDetailRing lower = KeptSides(pVertices, aPoints[0], fTolerance);
    for (std::size_t i = 1; i < anKept.size(); ++i)
    {
        LowDetailRing upper = KeptSides(pVertices, aPoints[anKept[i]], fTolerance);
        AppendLowDetailBand(lower, upper, aIndices);
        lower.swap(upper);
    }
    if (bFlipped)
    {
        for (std::size_t i = 0; i + 2 < aIndices.size(); i += 3)
            std::swap(aIndices[i + 1], aIndices[i + 2]);
    }
    return &skin;
}
