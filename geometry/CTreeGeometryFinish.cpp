#include "geometry/CTreeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
struct SPositionKey
{
    std::uint64_t uObject;
    SVector3 vecPosition;

    // Float comparison: 0.0 equals -0.0, a NaN equals nothing.
    bool operator==(const SPositionKey& other) const
    {
        return uObject == other.uObject && vecPosition.x == other.vecPosition.x && vecPosition.y == other.vecPosition.y
            && vecPosition.z == other.vecPosition.z;
    }
};

std::size_t HashPositionFloat(float f)
{
    if (f == 0.0f)
        f = 0.0f;   // -0.0 hashes as 0.0
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

struct HashPositionKey
{
    std::size_t operator()(const SPositionKey& key) const
    {
        std::size_t h = std::hash<std::uint64_t>()(key.uObject);
        for (float f : {key.vecPosition.x, key.vecPosition.y, key.vecPosition.z})
            h = (h ^ HashPositionFloat(f)) * 0x100000001B3ull;
        return h;
    }
};

// The shared positions of a node's vertices (leaves excepted) in order of first use: one flat
// table of position numbers, each standing for the key of the vertex that made it.
class CPositionTable
{
public:
    CPositionTable(const SGeometryNode::VertexList& aVertices, std::vector<std::uint32_t>& aPositions,
                   std::size_t uVertices)
        : m_aVertices(aVertices), m_aPositions(aPositions)
    {
        std::size_t uSlots = 16;
        while (uSlots < 2 * uVertices)
            uSlots *= 2;
        m_auSlots.assign(uSlots, 0u);
    }

    // The position number of vertex i, made the next one when no earlier vertex has its key.
    std::uint32_t FindOrAdd(std::uint32_t i, bool& bNew)
    {
        const SPositionKey key = KeyOf(m_aVertices[i]);
        const std::size_t uMask = m_auSlots.size() - 1;
        std::uint64_t h = HashPositionKey()(key);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        for (std::size_t uSlot = std::size_t(h) & uMask;; uSlot = (uSlot + 1) & uMask)
        {
            const std::uint32_t uEntry = m_auSlots[uSlot];
            if (uEntry == 0u)
            {
                bNew = true;
                m_aPositions.push_back(i);
                m_auSlots[uSlot] = std::uint32_t(m_aPositions.size());
                return std::uint32_t(m_aPositions.size() - 1);
            }
            if (KeyOf(m_aVertices[m_aPositions[uEntry - 1]]) == key)
            {
                bNew = false;
                return uEntry - 1;
            }
        }
    }

private:
    static SPositionKey KeyOf(const SExportVertex& v)
    {
        return {v.m_eGeometryType == SGeometryBatch::SubDivBranches ? 0 : v.m_uObjectKey, v.m_vecAnchor + v.m_vecOffset};
    }

    const SGeometryNode::VertexList& m_aVertices;
    std::vector<std::uint32_t>& m_aPositions;
    // Position number + 1; 0 is an empty slot.
    std::vector<std::uint32_t> m_auSlots;
};

bool FacesAllBlended(const SExportFace& face, const SGeometryNode::VertexList& aVertices, int nCorners)
{
    for (int k = 0; k < nCorners; ++k)
        if (aVertices[face.m_aiVertices[k]].m_fBlend < 1.0f)
            return false;
    return true;
}

// Two-pointer partition: faces for which bFront holds end up in front; order within groups is not kept.
template <class TPredicate>
std::size_t PartitionFinishFaces(SGeometryNode::FaceList& aFaces, std::size_t uBegin, std::size_t uEnd, TPredicate bFront)
{
    std::size_t uFront = uBegin;
    std::size_t uBack = uEnd;
    while (true)
    {
        while (uFront < uBack && bFront(aFaces[uFront]))
            ++uFront;
        while (uBack > uFront && !bFront(aFaces[uBack - 1]))
            --uBack;
        if (uFront + 1 >= uBack)
            return uFront < uBack && bFront(aFaces[uFront]) ? uFront + 1 : uFront;
        std::swap(aFaces[uFront], aFaces[uBack - 1]);
        ++uFront;
        --uBack;
    }
}

void FlipTexcoordV(SExportVertex& v)
{
    v.m_vecTexCoord[1] = 1.0f - v.m_vecTexCoord[1];
    v.m_vecLightmapTexCoord[1] = 1.0f - v.m_vecLightmapTexCoord[1];
}

void ReverseFaceWinding(SExportFace& face)
{
    const bool bQuad = face.m_aiVertices[3] != SExportFace::knNone && face.m_aiPositions[3] != SExportFace::knNone;
    const int nOther = bQuad ? 3 : 2;
    std::swap(face.m_aiPositions[1], face.m_aiPositions[nOther]);
    std::swap(face.m_aiVertices[1], face.m_aiVertices[nOther]);
}
} // namespace

void CTreeGeometry::FinishHierarchy(SGeometryNode& node, const SVector3& vecParentPivot)
{
    node.m_nId = int(m_nNodeCount++);
    std::size_t uNodeFaces = 0;
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        uNodeFaces += aFaces.size();
    if (uNodeFaces == 0 && !node.m_aChildren.empty())
        node.m_vecPivot = node.m_aChildren.front()->m_vecPivot;
    if (node.m_aVertices.empty())
        node.m_boxBounds.AddPoint(SVector3());

    const auto [b, c, lo, hi] = m_vecAoSettings;
    const auto [g, h0, fStart, fRange] = m_vecAoGroundEffect;
    const int nVertices = int(node.m_aVertices.size());
    // Each vertex's shading depends on that vertex alone.
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
    for (int i = 0; i < nVertices; ++i)
    {
        SExportVertex& v = node.m_aVertices[i];
        float ao = std::clamp((v.m_fAmbientOcclusion + b - 0.5f) * c + 0.5f, 0.0f, 1.0f);
        ao = lo + (hi - lo) * ao;
        const float z = v.m_vecAnchor.z + v.m_vecOffset.z;
        float t = (z - fStart) / fRange;
        t = std::isnan(t) ? 1.0f : std::max(std::min(t, 1.0f), 0.0f);
        const float s = 1.0f / (1.0f + std::exp(-(12.0f * t - 6.0f)));
        v.m_fAmbientOcclusion = ao * ((1.0f - g) * s + g);
    }

    std::vector<std::uint32_t> aRemap(nVertices);
    CPositionTable positions(node.m_aVertices, node.m_aPositionIndices, std::size_t(nVertices));
    for (int i = 0; i < nVertices; ++i)
    {
        const SExportVertex& v = node.m_aVertices[i];
        const SVector3 vecAbsolute = v.m_vecAnchor + v.m_vecOffset;
        if (v.m_eGeometryType == SGeometryBatch::Leaves || v.m_eGeometryType == SGeometryBatch::CameraFacingLeaves)
        {
            aRemap[i] = std::uint32_t(node.m_aPositionIndices.size());
            node.m_aPositionIndices.push_back(std::uint32_t(i));
            if (v.m_eGeometryType == SGeometryBatch::Leaves)
            {
                node.m_boxBounds.AddPoint(vecAbsolute);
            }
            else
            {
                const float r = v.m_vecOffset.Length();
                for (int nAxis = 0; nAxis < 3; ++nAxis)
                    for (float fSign : {1.0f, -1.0f})
                    {
                        SVector3 vecPoint = v.m_vecAnchor;
                        vecPoint[nAxis] += fSign * r;
                        node.m_boxBounds.AddPoint(vecPoint);
                    }
            }
            continue;
        }
        bool bNew = false;
        aRemap[i] = positions.FindOrAdd(std::uint32_t(i), bNew);
        if (bNew)
            node.m_boxBounds.AddPoint(vecAbsolute);
    }
    m_nFaceCount += std::uint32_t(uNodeFaces);

    for (auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        const int nFaces = int(aFaces.size());
        // Each face reads the finished table and writes only itself.
#pragma omp parallel for schedule(static) if (nFaces >= 4096)
        for (int f = 0; f < nFaces; ++f)
        {
            SExportFace& face = aFaces[std::size_t(f)];
            for (int k = 0; k < 4; ++k)
                face.m_aiPositions[k] = face.m_aiVertices[k] == SExportFace::knNone ? SExportFace::knNone
                                                                                      : aRemap[face.m_aiVertices[k]];
        }
    }
    if (m_sOptions.m_bFlipV)
    {
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
        for (int i = 0; i < nVertices; ++i)
            FlipTexcoordV(node.m_aVertices[i]);
    }
    if ((int(m_sOptions.m_bFlipX) + int(m_sOptions.m_bFlipY) + int(m_sOptions.m_bFlipZ)) % 2 == 1)
    {
        for (auto& [uMaterial, aFaces] : node.m_mapFaces)
        {
            const int nFaces = int(aFaces.size());
#pragma omp parallel for schedule(static) if (nFaces >= 4096)
            for (int f = 0; f < nFaces; ++f)
                ReverseFaceWinding(aFaces[f]);
        }
    }
    for (auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        const SGeometryNode::VertexList& aV = node.m_aVertices;
        const std::size_t uTriangles = PartitionFinishFaces(aFaces, 0, aFaces.size(),
                                                            [](const SExportFace& f) { return f.IsTriangle(); });
        PartitionFinishFaces(aFaces, 0, uTriangles, [&](const SExportFace& f) { return FacesAllBlended(f, aV, 3); });
        PartitionFinishFaces(aFaces, uTriangles, aFaces.size(), [&](const SExportFace& f) { return FacesAllBlended(f, aV, 4); });
    }

    node.m_vecPivotRelative = node.m_vecPivot - vecParentPivot;
    node.m_boxBoundsAll = node.m_boxBounds;
    for (SGeometryNode* pChild : node.m_aChildren)
    {
        FinishHierarchy(*pChild, node.m_vecPivot);
        if (pChild->m_boxBoundsAll.IsValid())
        {
            node.m_boxBoundsAll.AddPoint(pChild->m_boxBoundsAll.m_vecMin);
            node.m_boxBoundsAll.AddPoint(pChild->m_boxBoundsAll.m_vecMax);
        }
    }
}
