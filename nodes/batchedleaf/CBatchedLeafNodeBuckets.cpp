/*
 * Turns the placed leaves of the buckets into finished meshes and one shared block of instances,
 * in alternating parallel and serial steps. Buckets are readied first, which fixes vertex counts;
 * the placements are then cut into ranges, each with its own slice of vertices and instances, so
 * threads build ranges side by side without locks. Leaves that fail leave gaps at the ends of
 * slices, and later steps close these for instances and then for vertices. The steps depend on
 * this order: slices need the sizes, and finishing a bucket needs the instances at their final
 * places.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/batchedleaf/SLeafBuildSettings.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace
{
// Ranges per thread: a few more than one, so that uneven ranges even out at the end.
constexpr std::size_t kuRangesPerThread = 4;

// Calls visit(j, build, typeBatch) for each leaf type whose leaves the bucket builds.
template <class TVisit>
void ForEachBuiltType(const std::vector<SLeafTypeBuild>& aTypes, SLeafBucket& bucket, TVisit visit)
{
    // Zero vertices marks a type with nothing to build: no mesh, no leaves or an empty mesh level.
    // A bucket that was not readied has an empty list, so the visit is never called for it.
    for (std::size_t j = 0; j < aTypes.size(); ++j)
        if (aTypes[j].m_uiVertices > 0)
            visit(j, aTypes[j], bucket.m_aTypeBatches[j]);
}

// Both the counting in CutLeafRanges and the building in BuildLeafRange ask this one test. If the
// two differed, a range could build more leaves than its slice of vertices and instances holds.
bool IsBuiltByThisBuild(const SLeafPlacement& placement, std::uint32_t uiOrdinal, int nType, bool bExportBuild,
                        std::uint32_t uiStride)
{
    // The ordinal is the placement's index in the whole bucket, counted over all types, so the
    // choice does not depend on where ranges are cut. With a stride of 10, ordinals 0, 10 and 20
    // are kept and 11 is not; an export build ignores the stride.
    return placement.m_nLeafType == nType && !placement.Has(SLeafPlacement::kuSkip) &&
           (bExportBuild || uiOrdinal % uiStride == 0);
}
} // namespace

// Expects the buckets, their placements and the per-type leaf counts to be filled already. Besides
// the meshes it leaves behind the instances, the bounding box and the largest leaf size.
void CBatchedLeafNode::BuildLeafMeshes(bool bExportBuild)
{
    // Shared, because the settings outlive this call: they are stored with the instances at the
    // end. The threads see them through the const reference.
    auto pSettings = std::make_shared<SLeafBuildSettings>();
    const SLeafBuildSettings& settings = *pSettings;
    ReadBuildSettings(*pSettings);
    const CTreeModel* pModel = BatchModel();
    // Mesh levels are looked up (and given their vertex distances) once, before the threads.
    for (const SLeafType& type : m_vecLeafTypes)
        ResolveBatchMesh(type.m_nMesh);

    m_fLeafSize = GeneratorFloat(R_LEAVES_SIZE);
    m_fLargestLeafSize = 0.0f;
    const int nBuckets = int(m_vecBuckets.size());
    // Sized before the parallel loop, so each thread fills the entry of its own bucket and the
    // outer vector never moves.
    std::vector<std::vector<SLeafTypeBuild>> aaTypes(m_vecBuckets.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < nBuckets; ++b)
        PrepareBucket(m_vecBuckets[std::size_t(b)], settings, bExportBuild, aaTypes[std::size_t(b)]);

    // The buckets hold the same number of placements and rarely divide among the threads evenly:
    // they are built in ranges, the largest first, so that the last thread to finish has little left.
    std::size_t uPlacements = 0;
    for (const SLeafBucket& bucket : m_vecBuckets)
        uPlacements += bucket.m_aPlacements.size();
    // The length is rounded up so that the ranges cover everything. With 8 threads there are 32
    // ranges to aim for, and 1000 placements give (1000 + 31) / 32 = 32 placements per range. The
    // real number differs, since ranges end at bucket and parent boundaries.
    const std::size_t uRanges = kuRangesPerThread * std::size_t(std::max(omp_get_max_threads(), 1));
    std::vector<SLeafRange> aRanges;
    const std::size_t uMostInstances = CutLeafRanges(
        aaTypes, bExportBuild, std::max<std::size_t>(1, (uPlacements + uRanges - 1) / uRanges), aRanges);
    // Kept for the export, which then need not build the same leaves again. Raw storage: the ranges
    // write (and first touch) their own instances on their own threads.
    m_built.m_pInstances.reset();
    m_built.m_nInstances = 0;
    // The size is an upper bound, as some leaves may turn out not to be built. Entries hold no
    // constructed value until a leaf is written there, so nothing may read beyond the instances
    // that were placed.
    if (uMostInstances > 0)
        m_built.m_pInstances.reset(static_cast<SLeafInstance*>(::operator new(uMostInstances * sizeof(SLeafInstance))));
    // The cut could give offsets only, because the storage is allocated from its result; here they
    // become pointers.
    for (SLeafRange& range : aRanges)
        for (SLeafRangeTypeBuild& result : range.m_aTypes)
            result.m_pInstances = m_built.m_pInstances.get() + result.m_uFirstInstance;
    // Indices are sorted instead of the ranges, which must stay in bucket order: the later steps
    // take a bucket's ranges as one contiguous run.
    std::vector<std::size_t> auOrder(aRanges.size());
    std::iota(auOrder.begin(), auOrder.end(), std::size_t(0));
    std::stable_sort(auOrder.begin(), auOrder.end(),
                     [&](std::size_t uLeft, std::size_t uRight)
                     {
                         return aRanges[uLeft].m_uEnd - aRanges[uLeft].m_uFirst >
                                aRanges[uRight].m_uEnd - aRanges[uRight].m_uFirst;
                     });
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < int(auOrder.size()); ++i)
    {
        SLeafRange& range = aRanges[auOrder[std::size_t(i)]];
        BuildLeafRange(range, aaTypes[range.m_uBucket], settings, bExportBuild);
    }

    // The instances close up by bucket, by type within it, by range within that; a gap is rare.
    std::vector<std::size_t> auFirstRange(m_vecBuckets.size() + 1, aRanges.size());
    // Walking backwards leaves the lowest range index of each bucket. Buckets without ranges still
    // hold the total, as does the extra last entry.
    for (std::size_t r = aRanges.size(); r-- > 0;)
        auFirstRange[aRanges[r].m_uBucket] = r;
    // Buckets without ranges take over the start of the next one and so get an empty run. With
    // ranges 0 to 3 in bucket 0, none in bucket 1 and ranges 4 and 5 in bucket 2, the starts
    // become 0, 4, 4, 6.
    for (std::size_t b = m_vecBuckets.size(); b-- > 0;)
        auFirstRange[b] = std::min(auFirstRange[b], auFirstRange[b + 1]);
    std::size_t uInstances = 0;
    for (std::size_t b = 0; b < m_vecBuckets.size(); ++b)
        for (std::size_t j = 0; j < m_vecLeafTypes.size(); ++j)
            for (std::size_t r = auFirstRange[b]; r < auFirstRange[b + 1]; ++r)
            {
                // A range has no more types than its bucket has type batches, which may be fewer
                // than the node's leaf types.
                if (j >= aRanges[r].m_aTypes.size())
                    continue;
                SLeafRangeTypeBuild& result = aRanges[r].m_aTypes[j];
                SLeafInstance* pTo = m_built.m_pInstances.get() + uInstances;
                // This walk has the same order as the one that gave out the slices, so a target
                // never lies behind its source and no instance is overwritten before it has moved.
                // If the first range reserved 5 and built 4, the second moves from 5 to 4; the two
                // areas can overlap, hence memmove.
                if (result.m_pInstances != pTo && result.m_nPlacedCount > 0)
                    std::memmove(static_cast<void*>(pTo), static_cast<const void*>(result.m_pInstances),
                                 std::size_t(result.m_nPlacedCount) * sizeof(SLeafInstance));
                // FinishBucket corrects the instances through this pointer, so it has to follow
                // the move.
                result.m_pInstances = pTo;
                uInstances += std::size_t(result.m_nPlacedCount);
            }
    m_built.m_nInstances = uInstances;
    if (uInstances == 0)
        m_built.m_pInstances.reset();
#pragma omp parallel for schedule(dynamic, 1)
    for (int b = 0; b < nBuckets; ++b)
    {
        const std::size_t uFirst = auFirstRange[std::size_t(b)];
        const std::span<SLeafRange> aBucketRanges(aRanges.data() + uFirst, auFirstRange[std::size_t(b) + 1] - uFirst);
        FinishBucket(m_vecBuckets[std::size_t(b)], aBucketRanges, aaTypes[std::size_t(b)], settings, bExportBuild);
    }

    // The settings object lives on in the stored result; the reference used above stays valid
    // because only the pointer is handed over.
    m_built.m_pSettings = std::move(pSettings);
    // Stamps the instances with the model's compute they were built in, or 0 without a model.
    m_built.m_uComputeCount = pModel != nullptr ? pModel->GetComputeCount() : 0u;
    SBox box;
    // Type batches without a built leaf are left out, so their empty bounds cannot distort the
    // box. If nothing was built, the node gets an empty box.
    for (const SLeafBucket& bucket : m_vecBuckets)
        for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            if (typeBatch.m_nPlacedCount > 0 && typeBatch.m_bounds.IsValid())
            {
                box.AddPoint(typeBatch.m_bounds.m_vecMin);
                box.AddPoint(typeBatch.m_bounds.m_vecMax);
            }
    SetBoundingBox(box);
    // Each range kept its own maximum while the threads ran, so the shared member is written only
    // here.
    for (const SLeafRange& range : aRanges)
        m_fLargestLeafSize = std::max(m_fLargestLeafSize, range.m_fLargest);
}

// Touches one bucket and its own type list, which is what lets buckets be readied in parallel. An
// empty list on return tells the later steps to pass over the bucket.
void CBatchedLeafNode::PrepareBucket(SLeafBucket& bucket, const SLeafBuildSettings& settings, bool bExportBuild,
                                     std::vector<SLeafTypeBuild>& aTypes)
{
    aTypes.clear();
    if (bucket.m_aPlacements.empty() || m_vecLeafTypes.empty())
        return;
    // The shorter of both lists, so that an index is valid in the leaf types and in the bucket's
    // batches.
    aTypes.resize(std::min(m_vecLeafTypes.size(), bucket.m_aTypeBatches.size()));
    const CTreeModel* pModel = settings.m_pModel;
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    for (std::size_t j = 0; j < aTypes.size(); ++j)
    {
        const SLeafType& type = m_vecLeafTypes[j];
        SLeafTypeBatch& typeBatch = bucket.m_aTypeBatches[j];
        SLeafTypeBuild& build = aTypes[j];
        SSkinMesh& main = typeBatch.m_main.m_mesh;
        SSkinMesh& back = typeBatch.m_back.m_mesh;
        for (SSkinMesh* pMesh : {&main, &back})
        {
            pMesh->SetAnchor(SVector3(), false);
            pMesh->m_bVertexPivots = true;
        }
        typeBatch.m_bounds = SBox();
        typeBatch.m_nPlacedCount = 0;
        typeBatch.m_nFailedCount = 0;

        const SMeshInfo* pMesh = ResolveBatchMesh(type.m_nMesh);
        if (pMesh == nullptr)
        {
            main.m_uiNumVertices = 0;
            main.m_uiNumIndices = 0;
            main.m_uiNumQuadIndices = 0;
            continue;
        }
        // FinishBucket fills the back side again only for types with a back material; without
        // this, a type that lost its back material would keep the old one.
        back.m_uiNumVertices = 0;
        back.m_uiNumIndices = 0;
        back.m_uiNumQuadIndices = 0;
        // The call may replace pMesh with the built-in mesh, so the pointer is stored afterwards.
        // Level and mesh must belong together, because FinishBucket looks the level up in the
        // stored mesh again.
        const CAssets::SMeshLod* pLod = ChooseLeafMeshLod(type, pAssets, pMesh, build.m_nLod, build.m_bBuiltIn);
        build.m_pMesh = pMesh;
        // The built-in leaf takes its proportions from the material; other meshes have their own
        // shape and keep 1.
        build.m_fAspect = build.m_bBuiltIn && pAssets != nullptr
                              ? pAssets->GetMaterialAspectRatio(type.m_nMaterial, -10)
                              : 1.0f;
        const int nCount = typeBatch.m_nLeafCount;
        if (nCount == 0)
            continue;
        const std::uint32_t n = pLod != nullptr ? std::uint32_t(pLod->Vertices.size()) : 0u;
        if (n == 0)
        {
            main.m_uiNumVertices = 0;
            main.m_uiNumIndices = 0;
            main.m_uiNumQuadIndices = 0;
            ReportMessage(knMessageEmptyMesh);
            continue;
        }
        // Set after all the early exits, since a value above zero is what makes the later steps
        // build this type.
        build.m_uiVertices = n;

        // An export build keeps the marks of leaves the last build's mesh carried as zero normals;
        // they belong to the leaves only while the same leaves sit in the same ranges. Only the marked
        // vertices are remembered, not a copy of the whole mesh.
        if (bExportBuild)
        {
            // The old vertices have to be read before the resize below, and before the ranges
            // write over them.
            build.m_uiPreviousVertices = main.m_uiNumVertices;
            // The comparison is exact on purpose: the mark is a normal of literal zeros, not
            // merely a short one.
            for (std::uint32_t v = 0; v < build.m_uiPreviousVertices; ++v)
            {
                const SVector3& vecNormal = main.m_pVertices[v].m_vecNormal;
                if (vecNormal.x == 0.0f && vecNormal.y == 0.0f && vecNormal.z == 0.0f)
                    build.m_auPreviousMarked.push_back(v);
            }
            // Swapped instead of copied; the list of the new build starts empty just below.
            build.m_auPreviousPlaced.swap(typeBatch.m_auPlacedOrdinals);
        }
        typeBatch.m_auPlacedOrdinals.clear();
        // Room for every counted leaf, even if a low-detail build uses a part of it: 300 leaves of
        // 8 vertices need 2400. Vertices from the returned index on are still raw and are filled
        // later, mostly by the range that owns them.
        build.m_uiFirstUnfilled = main.ResizeVerticesUnfilled(std::uint32_t(nCount) * n);
    }
}

// Runs on one thread and counts before anything is built, so all slices are fixed and do not
// overlap when the threads start. The counts are upper limits: a leaf that fails later still has
// its place here.
std::size_t CBatchedLeafNode::CutLeafRanges(const std::vector<std::vector<SLeafTypeBuild>>& aaTypes,
                                            bool bExportBuild, std::size_t uLength,
                                            std::vector<SLeafRange>& aRanges) const
{
    std::vector<std::size_t> auFirstRange(m_vecBuckets.size() + 1, 0);
    for (std::size_t b = 0; b < m_vecBuckets.size(); ++b)
    {
        // Noted before the empty check, so that a skipped bucket gets an empty run of ranges.
        auFirstRange[b] = aRanges.size();
        const std::vector<SLeafTypeBuild>& aTypes = aaTypes[b];
        if (aTypes.empty())
            continue;
        const std::deque<SLeafPlacement>& aPlacements = m_vecBuckets[b].m_aPlacements;
        // Leaves of each type the bucket's ranges so far would build.
        std::vector<std::uint32_t> auLeaves(aTypes.size(), 0u);
        std::size_t uFirst = 0;
        while (uFirst < aPlacements.size())
        {
            // A parent's leaves stay in one range: the parent's frames are asked on one thread.
            std::size_t uEnd = std::min(uFirst + uLength, aPlacements.size());
            // Relies on one parent's placements lying next to each other. With a length of 100 and
            // one parent owning placements 95 to 107, the first range ends at 108 instead of 100.
            // A parent with very many leaves makes one long range, which is why ranges are sorted
            // by size before building.
            while (uEnd < aPlacements.size() && aPlacements[uEnd].m_pParent == aPlacements[uEnd - 1].m_pParent)
                ++uEnd;
            SLeafRange& range = aRanges.emplace_back();
            range.m_uBucket = b;
            range.m_uFirst = uFirst;
            range.m_uEnd = uEnd;
            range.m_aTypes.resize(aTypes.size());
            for (std::size_t k = uFirst; k < uEnd; ++k)
            {
                const SLeafPlacement& placement = aPlacements[k];
                // A negative type becomes a huge index in this cast and fails the bounds check
                // below.
                const auto j = std::size_t(placement.m_nLeafType);
                if (j < aTypes.size() && aTypes[j].m_uiVertices > 0 &&
                    IsBuiltByThisBuild(placement, std::uint32_t(k), int(j), bExportBuild, m_uiPreviewStride))
                    ++range.m_aTypes[j].m_uiLeaves;
            }
            for (std::size_t j = 0; j < aTypes.size(); ++j)
            {
                // Slices follow each other by type. With 6 vertices per leaf and ranges of 10 and
                // 7 leaves, the first starts at vertex 0, the second at 60, and a third would
                // start at 102.
                range.m_aTypes[j].m_uiFirstVertex = auLeaves[j] * aTypes[j].m_uiVertices;
                auLeaves[j] += range.m_aTypes[j].m_uiLeaves;
            }
            uFirst = uEnd;
        }
    }
    auFirstRange.back() = aRanges.size();
    // Instances go by bucket, by type within it, by range within that.
    std::size_t uInstances = 0;
    // All ranges' leaves of one type come before the next type, so a type batch's instances are
    // contiguous. Two ranges with 3 leaves of type 0 and 2 of type 1 each start at 0 and 3 for
    // type 0, at 6 and 8 for type 1, and 10 is returned.
    for (std::size_t b = 0; b < m_vecBuckets.size(); ++b)
        for (std::size_t j = 0; j < aaTypes[b].size(); ++j)
            for (std::size_t r = auFirstRange[b]; r < auFirstRange[b + 1]; ++r)
            {
                aRanges[r].m_aTypes[j].m_uFirstInstance = uInstances;
                uInstances += aRanges[r].m_aTypes[j].m_uiLeaves;
            }
    return uInstances;
}

// Runs on one thread per range. It goes through the range's placements once per type, because
// vertices are grouped by type while placements are mixed. Results are gathered in the range and
// merged by FinishBucket, so type batches share no counters between threads.
void CBatchedLeafNode::BuildLeafRange(SLeafRange& range, const std::vector<SLeafTypeBuild>& aTypes,
                                      const SLeafBuildSettings& settings, bool bExportBuild)
{
    SLeafBucket& bucket = m_vecBuckets[range.m_uBucket];
    ForEachBuiltType(aTypes, bucket, [&](std::size_t j, const SLeafTypeBuild& build, SLeafTypeBatch& typeBatch) {
        const std::uint32_t n = build.m_uiVertices;
        const SLeafType& type = m_vecLeafTypes[j];
        const SSkinMesh& main = typeBatch.m_main.m_mesh;
        SLeafRangeTypeBuild& result = range.m_aTypes[j];
        std::uint32_t i0 = result.m_uiFirstVertex;
        // The range's own places of a new block are first touched here, on the thread that builds them.
        const std::uint32_t uiEnd = std::min(i0 + result.m_uiLeaves * n, main.m_uiMaxVertices);
        // Vertices before the first unfilled one are already initialized. For a slice from 60 to
        // 102 with raw storage from 80 on, 80 to 101 are filled.
        const std::uint32_t uiFill = std::max(i0, build.m_uiFirstUnfilled);
        if (uiFill < uiEnd)
            typeBatch.m_main.m_mesh.FillVertices(uiFill, uiEnd - uiFill, !settings.m_bWithoutVertexExtras);
        for (std::size_t k = range.m_uFirst; k < range.m_uEnd; ++k)
        {
            SLeafPlacement& placement = bucket.m_aPlacements[k];
            const auto uiOrdinal = std::uint32_t(k);
            if (!IsBuiltByThisBuild(placement, uiOrdinal, int(j), bExportBuild, m_uiPreviewStride))
                continue;
            if (i0 + n > main.m_uiMaxVertices)
                break;
            bool bFlipBit = false;
            const int nResult = BuildLeaf(placement, uiOrdinal, type, typeBatch, result, *build.m_pMesh, build.m_nLod,
                                          build.m_fAspect, build.m_bBuiltIn, settings, i0, range.m_fLargest, bFlipBit);
            // A failed leaf does not advance i0, so the next one takes its place. Built leaves
            // thus stay packed within a range, and gaps arise only at the end of its slice.
            if (nResult < 0)
            {
                ++result.m_nFailedCount;
                continue;
            }
            if (nResult == 0)
                continue;
            // Pushed for built leaves alone, so that the position in the list is the number of the
            // leaf in the mesh, as the index building needs it.
            if (settings.m_bFlip)
                result.m_abFlipBits.push_back(bFlipBit);
            result.m_auPlacedOrdinals.push_back(uiOrdinal);
            // Vertex position and placed count advance together; BuildLeaf also takes the place of
            // the next instance from the range.
            i0 += n;
            ++result.m_nPlacedCount;
        }
    });
}

// Needs all of the bucket's ranges built and their instances already closed up. The ranges arrive
// in placement order, which the packing, the flip bits and the ordinals all follow, so the mesh
// does not depend on how the threads were scheduled.
void CBatchedLeafNode::FinishBucket(SLeafBucket& bucket, std::span<SLeafRange> aRanges,
                                    const std::vector<SLeafTypeBuild>& aTypes, const SLeafBuildSettings& settings,
                                    bool bExportBuild)
{
    ForEachBuiltType(aTypes, bucket, [&](std::size_t j, const SLeafTypeBuild& build, SLeafTypeBatch& typeBatch) {
        const std::uint32_t n = build.m_uiVertices;
        const SLeafType& type = m_vecLeafTypes[j];
        SSkinMesh& main = typeBatch.m_main.m_mesh;
        const CAssets::SMeshLod& lod = build.m_pMesh->m_vLods[std::size_t(build.m_nLod)];
        std::vector<bool> abFlipBits;
        std::uint32_t i0 = 0;
        // i0 is the end of the packed vertices, while this is the end of the reserved ones; they
        // drift apart by the leaves that were not built.
        std::uint32_t uiRangesEnd = 0;
        for (SLeafRange& range : aRanges)
        {
            uiRangesEnd += range.m_aTypes[j].m_uiLeaves * n;
            SLeafRangeTypeBuild& result = range.m_aTypes[j];
            const std::uint32_t uiCount = std::uint32_t(result.m_nPlacedCount) * n;
            // Leaves before the range that were not built leave a gap.
            if (result.m_uiFirstVertex != i0 && uiCount > 0)
            {
                // Moves towards the front, possibly onto part of itself. If the first range
                // reserved 60 vertices and built 54, the second moves from 60 to 54.
                std::memmove(static_cast<void*>(main.m_pVertices + i0),
                             static_cast<const void*>(main.m_pVertices + result.m_uiFirstVertex),
                             std::size_t(uiCount) * sizeof(SMeshVertex));
                if (!settings.m_bWithoutVertexExtras)
                    std::memmove(static_cast<void*>(main.m_pVertexExtras + i0),
                                 static_cast<const void*>(main.m_pVertexExtras + result.m_uiFirstVertex),
                                 std::size_t(uiCount) * sizeof(SMeshVertexExtra));
                for (SLeafInstance& instance : std::span(result.m_pInstances, std::size_t(result.m_nPlacedCount)))
                {
                    // The instance has to follow its vertices. With 6 vertices per leaf, a first
                    // vertex of 60 becomes 54, which makes it leaf 9, and its indices start at 9
                    // times the index count, as each leaf has one copy of the level's indices.
                    instance.m_nFirstVertex -= std::int32_t(result.m_uiFirstVertex - i0);
                    const std::int32_t nLeaf = instance.m_nFirstVertex / std::int32_t(n);
                    instance.m_nFirstIndex = instance.m_nIndexCount * nLeaf;
                    instance.m_nFirstQuadIndex = instance.m_nQuadIndexCount * nLeaf;
                }
            }
            i0 += uiCount;
            typeBatch.m_nPlacedCount += result.m_nPlacedCount;
            typeBatch.m_nFailedCount += result.m_nFailedCount;
            typeBatch.m_auPlacedOrdinals.insert(typeBatch.m_auPlacedOrdinals.end(), result.m_auPlacedOrdinals.begin(),
                                                result.m_auPlacedOrdinals.end());
            abFlipBits.insert(abFlipBits.end(), result.m_abFlipBits.begin(), result.m_abFlipBits.end());
            if (result.m_bounds.IsValid())
            {
                typeBatch.m_bounds.AddPoint(result.m_bounds.m_vecMin);
                typeBatch.m_bounds.AddPoint(result.m_bounds.m_vecMax);
            }
            // The last range in placement order that has a point decides, whichever thread
            // finished last.
            if (result.m_bSensitivityPoint)
                typeBatch.m_vecSensitivityPoint = result.m_vecSensitivityPoint;
            if (result.m_bPuffinessPoint)
                typeBatch.m_vecPuffinessPoint = result.m_vecPuffinessPoint;
        }
        // Places no range built: left out of a low-detail build.
        const std::uint32_t uiFill = std::max(uiRangesEnd, build.m_uiFirstUnfilled);
        if (uiFill < main.m_uiMaxVertices)
            main.FillVertices(uiFill, main.m_uiMaxVertices - uiFill, !settings.m_bWithoutVertexExtras);
        // The count shrinks to the built leaves while the storage stays as it is. It is set before
        // the steps below, which work on the finished vertices.
        main.m_uiNumVertices = i0;
        BuildLeafIndices(lod, main, int(i0 / n), settings.m_bFlip, abFlipBits, settings.m_bFixWinding, settings.m_bQuads);
        if (settings.m_bWithoutVertexExtras)
            main.m_vAmbientOcclusion.clear();
        else
            main.ApplyAmbientOcclusion(true, true);

        // Equal ordinals and an equal vertex count mean that a remembered vertex index still
        // points to the same corner of the same leaf, and that it lies inside the mesh. Otherwise
        // the old marks are dropped.
        if (bExportBuild && build.m_auPreviousPlaced == typeBatch.m_auPlacedOrdinals && build.m_uiPreviousVertices == i0)
        {
            for (const std::uint32_t v : build.m_auPreviousMarked)
            {
                // Collapses the vertex to the origin and sets the zero normal again, so the next
                // export build finds the mark too. The build has just overwritten these vertices,
                // so this cannot happen earlier.
                SMeshVertex& vertex = main.m_pVertices[v];
                vertex.m_vecPosition = SVector3();
                vertex.m_vecNormal = SVector3();
                vertex.m_vecBinormal = SVector3();
                vertex.m_vecTangent = SVector3();
                // The attributes are made for the current wind mode first, then their values are
                // cleared.
                vertex.m_sAttributes = SVertexAttributes(settings.m_nWindMode);
                std::fill(std::begin(vertex.m_sAttributes.m_afValues), std::end(vertex.m_sAttributes.m_afValues),
                          0.0f);
            }
        }

        if (settings.m_nLightingStyle == knLightingLocal && settings.m_fSmooth != 0.0f)
            main.SmoothVertices(settings.m_fSmooth, false);
        if (type.m_nBackMaterial > 0)
        {
            SSkinMesh& back = typeBatch.m_back.m_mesh;
            // Copied last, so that the back side includes the closed gaps, the restored marks and
            // the smoothing of the front.
            back.CopyAndRecomputeNormals(main, type.m_fBackSpacing);
            back.m_bVertexPivots = true;
        }
    });
}
