#include "geometry/CTreeGeometry.h"

#include "framework/SBox.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <omp.h>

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

SPositionKey PositionKeyOf(const SGeometryNode& node, const SExportVertex& v)
{
    return {v.m_eGeometryType == SGeometryBatch::SubDivBranches ? 0 : node.ObjectKeyOf(v),
            v.m_vecAnchor + v.m_vecOffset};
}

bool SharesPositions(const SExportVertex& v)
{
    return v.m_eGeometryType != SGeometryBatch::Leaves && v.m_eGeometryType != SGeometryBatch::CameraFacingLeaves;
}

// For every vertex (leaves excepted) the first vertex with its key, found by all threads at once: a
// flat open-addressed table keeps, per key, the lowest vertex number that has it. Keys never move
// once placed and a slot only ever takes a lower number of the same key, so the result does not
// depend on the order in which the threads come.
class CFirstVertexTable
{
public:
    CFirstVertexTable(const SGeometryNode& node, std::size_t uVertices) : m_node(node), m_aVertices(node.m_aVertices)
    {
        while (m_uSlots < 2 * uVertices)
            m_uSlots *= 2;
        // Emptied on all threads, so that its pages are first touched side by side, not by one.
        m_pSlots.reset(new std::uint32_t[m_uSlots]);
        const std::ptrdiff_t nSlots = std::ptrdiff_t(m_uSlots);
#pragma omp parallel for schedule(static) if (nSlots >= 65536)
        for (std::ptrdiff_t i = 0; i < nSlots; ++i)
            m_pSlots[i] = 0u;
    }

    // Puts vertex i in; the first vertex with its key so far. Final when the vertices come in order
    // on one thread; otherwise First gives it once all are in.
    // bShared: other threads insert at the same time. uKeySlot learns the slot of the key, which
    // holds the key's first vertex once all are in.
    template <bool bShared>
    std::uint32_t Insert(std::uint32_t i, std::size_t& uKeySlot)
    {
        const SPositionKey key = PositionKeyOf(m_node, m_aVertices[i]);
        const std::size_t uMask = m_uSlots - 1;
        for (std::size_t uSlot = FirstSlot(key);; uSlot = (uSlot + 1) & uMask)
        {
            uKeySlot = uSlot;
            std::uint32_t& uSlotEntry = m_pSlots[uSlot];
            if constexpr (!bShared)
            {
                if (uSlotEntry == 0u)
                {
                    uSlotEntry = i + 1;
                    return i;
                }
                if (PositionKeyOf(m_node, m_aVertices[uSlotEntry - 1]) == key)
                {
                    uSlotEntry = std::min(uSlotEntry, i + 1);
                    return uSlotEntry - 1;
                }
                continue;
            }
            std::atomic_ref<std::uint32_t> slot(uSlotEntry);
            std::uint32_t uEntry = slot.load(std::memory_order_acquire);
            if (uEntry == 0u && slot.compare_exchange_strong(uEntry, i + 1, std::memory_order_acq_rel))
                return i;
            // Another thread may have just taken the slot: uEntry is what it holds now.
            if (!(PositionKeyOf(m_node, m_aVertices[uEntry - 1]) == key))
                continue;
            while (i + 1 < uEntry && !slot.compare_exchange_weak(uEntry, i + 1, std::memory_order_acq_rel))
            {
            }
            return std::min(i, uEntry - 1);
        }
    }

    // Once every vertex is in: the first vertex with the key that Insert placed in uKeySlot.
    std::uint32_t FirstAt(std::size_t uKeySlot) const { return m_pSlots[uKeySlot] - 1; }

private:
    std::size_t FirstSlot(const SPositionKey& key) const
    {
        std::uint64_t h = HashPositionKey()(key);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return std::size_t(h) & (m_uSlots - 1);
    }

    const SGeometryNode& m_node;
    const SGeometryNode::VertexList& m_aVertices;
    std::size_t m_uSlots = 16;
    // Vertex number + 1; 0 is an empty slot.
    std::unique_ptr<std::uint32_t[]> m_pSlots;
};

bool FacesAllBlended(const SExportFace& face, const SGeometryNode::VertexList& aVertices, int nCorners)
{
    for (int k = 0; k < nCorners; ++k)
        if (aVertices[face.m_aiVertices[k]].m_fBlend < 1.0f)
            return false;
    return true;
}

// Partitions [uBegin, uEnd) as a two-pointer pass from both ends does, on all threads: items whose
// abFront entry is set end up in front, swap(i, j) exchanging two. Such a pass swaps the t-th item
// before the split that is not a front one with the t-th front one after it counted from the back, so
// every pair follows from counts in spans fixed by the length alone. abFront is read, never swapped.
// Returns the end of the front.
template <class TSwap>
std::size_t PartitionFinishFaces(std::size_t uBegin, std::size_t uEnd, const std::uint8_t* abFront, TSwap swap)
{
    constexpr std::size_t kuSpan = 16384;
    const int nSpans = int((uEnd - uBegin + kuSpan - 1) / kuSpan);
    const auto spanBegin = [&](int s) { return uBegin + std::size_t(s) * kuSpan; };
    const auto spanEnd = [&](int s) { return std::min(uEnd, spanBegin(s) + kuSpan); };
    const auto countFronts = [&](std::size_t uFrom, std::size_t uTo)
    { return std::size_t(std::count_if(abFront + uFrom, abFront + uTo, [](std::uint8_t b) { return b != 0; })); };
    std::vector<std::size_t> auFronts(static_cast<std::size_t>(nSpans));
#pragma omp parallel for schedule(static) if (nSpans > 1)
    for (int s = 0; s < nSpans; ++s)
        auFronts[std::size_t(s)] = countFronts(spanBegin(s), spanEnd(s));
    std::size_t uSplit = uBegin;
    for (const std::size_t uFronts : auFronts)
        uSplit += uFronts;
    // Misplaced items in the spans before s: those before the split that are not front ones. And,
    // counted from the back, in the spans from s on: the front ones after the split.
    std::vector<std::size_t> auLeftBefore(std::size_t(nSpans) + 1, 0);
    std::vector<std::size_t> auRightFrom(std::size_t(nSpans) + 1, 0);
    for (int s = 0; s < nSpans; ++s)
    {
        const std::size_t uMiddle = std::clamp(uSplit, spanBegin(s), spanEnd(s));
        const std::size_t uLeftFronts = uMiddle == spanEnd(s) ? auFronts[std::size_t(s)] : countFronts(spanBegin(s), uMiddle);
        auLeftBefore[std::size_t(s) + 1] = auLeftBefore[std::size_t(s)] + (uMiddle - spanBegin(s)) - uLeftFronts;
        auRightFrom[std::size_t(s)] = auFronts[std::size_t(s)] - uLeftFronts;
    }
    for (int s = nSpans - 1; s >= 0; --s)
        auRightFrom[std::size_t(s)] += auRightFrom[std::size_t(s) + 1];
    // Each span pairs its own misplaced items before the split; every pair is exchanged once.
#pragma omp parallel for schedule(static) if (nSpans > 1)
    for (int s = 0; s < nSpans; ++s)
    {
        const std::size_t t = auLeftBefore[std::size_t(s)];
        if (t == auLeftBefore[std::size_t(s) + 1])
            continue;
        // The span of the t-th misplaced item after the split, from the back, and that item.
        int r = nSpans - 1;
        while (auRightFrom[std::size_t(r)] <= t)
            --r;
        std::size_t j = spanEnd(r);
        const auto nextRight = [&]
        {
            do
                --j;
            while (abFront[j] == 0);
        };
        for (std::size_t uSkip = t - auRightFrom[std::size_t(r) + 1]; uSkip-- > 0;)
            nextRight();
        const std::size_t uLeftEnd = std::min(spanEnd(s), uSplit);
        for (std::size_t i = spanBegin(s); i < uLeftEnd; ++i)
            if (abFront[i] == 0)
            {
                nextRight();
                swap(i, j);
            }
    }
    return uSplit;
}

// The bounds take a shared position once; a camera-facing leaf takes the sphere its corners turn in.
void AddPositionBounds(SBox& box, const SExportVertex& v)
{
    if (v.m_eGeometryType != SGeometryBatch::CameraFacingLeaves)
    {
        box.AddPoint(v.m_vecAnchor + v.m_vecOffset);
        return;
    }
    const float r = v.m_vecOffset.Length();
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        for (float fSign : {1.0f, -1.0f})
        {
            SVector3 vecPoint = v.m_vecAnchor;
            vecPoint[nAxis] += fSign * r;
            box.AddPoint(vecPoint);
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

// Numbers the first vertex of each position in vertex order and points every twin at its first's
// number; the bounds take each first's position. The same numbers and bounds as one pass in order.
// abTwin: a byte per vertex, whatever it holds.
void NumberFirstTwins(SGeometryNode& node, std::uint32_t* aRemap, std::size_t uVertices, std::uint8_t* abTwin)
{
    // aRemap comes in holding each vertex's first twin (itself for a first).
    const std::size_t uBase = node.m_aPositionIndices.size();
    // Spans fixed by the vertex count alone, so the numbers and bounds never depend on the threads.
    constexpr std::size_t kuSpanVertices = 8192;
    const int nSpans = int((uVertices + kuSpanVertices - 1) / kuSpanVertices);
    std::vector<std::size_t> auSpanFirsts(std::size_t(nSpans) + 1, 0);
    std::vector<SBox> aSpanBounds(static_cast<std::size_t>(nSpans));
#pragma omp parallel for schedule(static)
    for (int s = 0; s < nSpans; ++s)
    {
        const std::size_t uEnd = std::min(uVertices, std::size_t(s + 1) * kuSpanVertices);
        std::size_t uFirsts = 0;
        for (std::size_t i = std::size_t(s) * kuSpanVertices; i < uEnd; ++i)
            if (aRemap[i] == std::uint32_t(i))
            {
                ++uFirsts;
                AddPositionBounds(aSpanBounds[std::size_t(s)], node.m_aVertices[i]);
            }
        auSpanFirsts[std::size_t(s) + 1] = uFirsts;
    }
    for (int s = 0; s < nSpans; ++s)
    {
        auSpanFirsts[std::size_t(s) + 1] += auSpanFirsts[std::size_t(s)];
        // Minima and maxima taken span by span in order keep the first of equal values, as one pass does.
        const SBox& span = aSpanBounds[std::size_t(s)];
        SBox& box = node.m_boxBounds;
        for (int k = 0; k < 3; ++k)
        {
            box.m_vecMin[k] = std::min(box.m_vecMin[k], span.m_vecMin[k]);
            box.m_vecMax[k] = std::max(box.m_vecMax[k], span.m_vecMax[k]);
        }
    }
    node.m_aPositionIndices.resize(uBase + auSpanFirsts.back());
#pragma omp parallel for schedule(static)
    for (int s = 0; s < nSpans; ++s)
    {
        const std::size_t uEnd = std::min(uVertices, std::size_t(s + 1) * kuSpanVertices);
        std::size_t uNumber = uBase + auSpanFirsts[std::size_t(s)];
        for (std::size_t i = std::size_t(s) * kuSpanVertices; i < uEnd; ++i)
        {
            abTwin[i] = aRemap[i] != std::uint32_t(i) ? 1 : 0;
            if (abTwin[i] != 0)
                continue;
            node.m_aPositionIndices[uNumber] = std::uint32_t(i);
            aRemap[i] = std::uint32_t(uNumber++);
        }
    }
    // A twin's first comes before it and is numbered by now.
    const int nVertices = int(uVertices);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nVertices; ++i)
        if (abTwin[std::size_t(i)] != 0)
            aRemap[std::size_t(i)] = aRemap[aRemap[std::size_t(i)]];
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
    // Each vertex's shading depends on that vertex alone: it is shaded in the first pass over the
    // vertices below, which reads them all anyway.
    const auto shade = [&](SExportVertex& v)
    {
        float ao = std::clamp((v.m_fAmbientOcclusion + b - 0.5f) * c + 0.5f, 0.0f, 1.0f);
        ao = lo + (hi - lo) * ao;
        const float z = v.m_vecAnchor.z + v.m_vecOffset.z;
        float t = (z - fStart) / fRange;
        t = std::isnan(t) ? 1.0f : std::max(std::min(t, 1.0f), 0.0f);
        const float s = 1.0f / (1.0f + std::exp(-(12.0f * t - 6.0f)));
        v.m_fAmbientOcclusion = ao * ((1.0f - g) * s + g);
    };

    // Shared positions are numbered in order of first use, as one pass over the vertices would
    // number them; on several threads only the search for each vertex's first twin runs on all.
    // Every entry is written before it is read: left unset, its pages are first touched by the threads.
    const std::unique_ptr<std::uint32_t[]> pRemap(new std::uint32_t[std::size_t(nVertices)]);
    std::uint32_t* const aRemap = pRemap.get();
    CFirstVertexTable firsts(node, std::size_t(nVertices));
    // Vertex i, whose first twin is uFirst (i itself when it has none before it), gets its number.
    const auto number = [&](int i, std::uint32_t uFirst)
    {
        if (uFirst != std::uint32_t(i))
        {
            aRemap[i] = aRemap[uFirst];
            return;
        }
        aRemap[i] = std::uint32_t(node.m_aPositionIndices.size());
        node.m_aPositionIndices.push_back(std::uint32_t(i));
        AddPositionBounds(node.m_boxBounds, node.m_aVertices[i]);
    };
    bool bNumbered = false;
    // Whether any vertex is blended, learnt while the vertices are shaded: without one, no face is
    // moved behind the wholly unblended ones below.
    int nBlended = 0;
    // Whether each vertex shares its position, read once from the vertex on all threads; then the
    // numbering's own scratch. Its pages are touched only on several threads.
    const std::unique_ptr<std::uint8_t[]> pFlags(new std::uint8_t[std::size_t(nVertices)]);
    std::uint8_t* const abFlags = pFlags.get();
#pragma omp parallel if (nVertices >= 16384)
    {
        if (omp_get_num_threads() == 1)
        {
            // In order on one thread, each vertex learns its first twin as it goes in.
            for (int i = 0; i < nVertices; ++i)
            {
                shade(node.m_aVertices[i]);
                nBlended |= node.m_aVertices[i].m_fBlend < 1.0f ? 1 : 0;
                std::size_t uKeySlot = 0;
                number(i, SharesPositions(node.m_aVertices[i]) ? firsts.Insert<false>(std::uint32_t(i), uKeySlot)
                                                               : std::uint32_t(i));
            }
            bNumbered = true;
        }
        else
        {
            // In chunks as threads come free: a leaf's vertices share no positions and pass at once,
            // so equal shares left the threads given the branches' vertices working on alone.
#pragma omp for schedule(dynamic, 4096) reduction(| : nBlended)
            for (int i = 0; i < nVertices; ++i)
            {
                shade(node.m_aVertices[i]);
                nBlended |= node.m_aVertices[i].m_fBlend < 1.0f ? 1 : 0;
                abFlags[i] = SharesPositions(node.m_aVertices[i]) ? 1 : 0;
                if (abFlags[i] != 0)
                {
                    std::size_t uKeySlot = 0;
                    firsts.Insert<true>(std::uint32_t(i), uKeySlot);
                    // Kept in the vertex's entry for now: an int's count of vertices has at most 2^32 slots.
                    aRemap[i] = std::uint32_t(uKeySlot);
                }
            }
#pragma omp for schedule(static)
            for (int i = 0; i < nVertices; ++i)
                aRemap[i] = abFlags[i] != 0 ? firsts.FirstAt(aRemap[i]) : std::uint32_t(i);
        }
    }
    if (!bNumbered)
        NumberFirstTwins(node, aRemap, std::size_t(nVertices), abFlags);
    m_nFaceCount += std::uint32_t(uNodeFaces);

    // Whether any face is a quad, learnt while the faces are numbered: without one, no triangle is
    // moved to the front below.
    int nQuads = 0;
    for (auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        const int nFaces = int(aFaces.size());
        // Each face reads the finished table and writes only itself.
#pragma omp parallel for schedule(static) if (nFaces >= 4096) reduction(| : nQuads)
        for (int f = 0; f < nFaces; ++f)
        {
            SExportFace& face = aFaces[std::size_t(f)];
            for (int k = 0; k < 4; ++k)
                face.m_aiPositions[k] = face.m_aiVertices[k] == SExportFace::knNone ? SExportFace::knNone
                                                                                      : aRemap[face.m_aiVertices[k]];
            nQuads |= face.IsTriangle() ? 0 : 1;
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
    // Triangles first, then within each kind the faces wholly unblended first. A partition whose
    // every face goes in front keeps the order, so one that cannot move a face is left out.
    std::vector<std::uint8_t> abFront;
    for (auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        if (nQuads == 0 && nBlended == 0)
            break;
        const SGeometryNode::VertexList& aV = node.m_aVertices;
        const int nFaces = int(aFaces.size());
        const auto swapFaces = [&](std::size_t a, std::size_t b) { std::swap(aFaces[a], aFaces[b]); };
        abFront.resize(aFaces.size());
        std::size_t uTriangles = aFaces.size();
        if (nQuads != 0)
        {
#pragma omp parallel for schedule(static) if (nFaces >= 4096)
            for (int f = 0; f < nFaces; ++f)
                abFront[std::size_t(f)] = aFaces[std::size_t(f)].IsTriangle() ? 1 : 0;
            uTriangles = PartitionFinishFaces(0, aFaces.size(), abFront.data(), swapFaces);
        }
        if (nBlended == 0)
            continue;
        // Which faces are wholly blended is read from their corners once the triangles are in front.
#pragma omp parallel for schedule(static) if (nFaces >= 4096)
        for (int f = 0; f < nFaces; ++f)
            abFront[std::size_t(f)] = FacesAllBlended(aFaces[std::size_t(f)], aV, std::size_t(f) < uTriangles ? 3 : 4);
        PartitionFinishFaces(0, uTriangles, abFront.data(), swapFaces);
        PartitionFinishFaces(uTriangles, aFaces.size(), abFront.data(), swapFaces);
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

