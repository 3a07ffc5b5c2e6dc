/*
 * Answers what the rest of the program asks of a finished leaf batch: draw statistics, picking,
 * render lists, instance records, export batches and the leaves offered to collision and shade
 * pruning. The methods walk either the buckets, each holding type batches in the order of the leaf
 * type list, or the flat instance list of the last build. None of them builds leaves, so all
 * depend on an earlier build having filled those records. The render and export paths hand out
 * pointers into the batch's own meshes and buffers, which must therefore outlive whoever receives
 * them.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SAxisAngle.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelStringUtils.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace
{
// The node the build pass stamped into the companion record: the leaf's parent.
CNode* BatchedLeafOwner(const SMeshVertexExtra& extra)
{
    // The pointer is copied byte by byte because the record carries it in a plain data array,
    // which need not have a pointer's type or alignment. The build must have stored it as a CNode
    // pointer, since the cast through void makes no adjustment for a derived type. The result may
    // be null, which AddToLeafCluster tests for.
    const void* pOwner = nullptr;
    std::memcpy(&pOwner, extra.m_auiCarried, sizeof(pOwner));
    return const_cast<CNode*>(static_cast<const CNode*>(pOwner));
}
} // namespace

std::int32_t CBatchedLeafNode::GetBatchLeafCount() const
{
    // Only placed leaves count; those in m_nFailedCount are left out. Two buckets with placed
    // counts of 100 and 20 for one type and 30 and 0 for another give 150.
    std::int32_t nCount = 0;
    for (const SLeafBucket& bucket : m_vecBuckets)
        for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            nCount += typeBatch.m_nPlacedCount;
    return nCount;
}

QString CBatchedLeafNode::GetBatchCountText() const
{
    return QString::fromStdString(FormatWithCommas(GetBatchLeafCount()));
}

void CBatchedLeafNode::AccumulateDrawStatistics(std::uint64_t& uAll, std::uint64_t& uSelection, int& nKindAll,
                                                int& nKindSelection, SBox& boxAll, SBox& boxSelection) const
{
    // Selection belongs to the generator, so the whole batch counts as selected or not at all.
    // Without a generator only the overall totals change.
    const bool bSelected = m_pGenerator != nullptr && m_pGenerator->IsSelected();
    std::uint64_t uCount = 0;
    for (const SLeafBucket& bucket : m_vecBuckets)
        for (const SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
        {
            // Primitives of front and back meshes are added together. A mesh without a buffer, or
            // with an empty one, adds nothing.
            for (const SBatchedLeafMesh* pMesh : {&typeBatch.m_main, &typeBatch.m_back})
                if (pMesh->m_pBuffer && pMesh->m_pBuffer->HasGeometry())
                    uCount += pMesh->m_pBuffer->GetPrimitiveCount();
            const SBox& meshBounds = typeBatch.m_main.m_mesh.m_cBounds;
            // An unused box must not reach AddPoint, or its placeholder corners would stretch the
            // total. The two opposite corners are enough to take in a whole box.
            if (meshBounds.IsValid())
            {
                boxAll.AddPoint(meshBounds.m_vecMin);
                boxAll.AddPoint(meshBounds.m_vecMax);
            }
            if (bSelected && typeBatch.m_bounds.IsValid())
            {
                boxSelection.AddPoint(typeBatch.m_bounds.m_vecMin);
                boxSelection.AddPoint(typeBatch.m_bounds.m_vecMax);
            }
        }
    const CTreeModel* pModel = BatchModel();
    // Without a model the kind falls back to 4, the same value as for leaves not built as quads.
    const int nKind = pModel != nullptr && pModel->IsLeafGeometryQuads() ? 7 : 4;
    // Counts add to what other nodes have already put in, while the kind is overwritten, so the
    // last node to report decides it. The selection outputs stay untouched when the batch isn't
    // selected.
    uAll += uCount;
    nKindAll = nKind;
    if (bSelected)
    {
        uSelection += uCount;
        nKindSelection = nKind;
    }
}

bool CBatchedLeafNode::FindPickedMaterial(int /*nRow*/, std::uint32_t uiId, std::int32_t& nMaterial,
                                          std::int32_t& nKind) const
{
    // Type batch j belongs to leaf type j, which is how a hit finds its material. The loop stops
    // at the shorter of the two lists, so a batch beyond the type list is passed over. On a miss
    // both outputs keep the caller's values.
    for (const SLeafBucket& bucket : m_vecBuckets)
        for (std::size_t j = 0; j < bucket.m_aTypeBatches.size() && j < m_vecLeafTypes.size(); ++j)
        {
            const SLeafTypeBatch& typeBatch = bucket.m_aTypeBatches[j];
            if (!typeBatch.m_main.m_pBuffer || !typeBatch.m_main.m_pBuffer->HasGeometry())
                continue;
            // Pick ids are stored signed, so the unsigned id is converted before the comparison.
            if (typeBatch.m_main.m_pBuffer->m_nPickId == std::int32_t(uiId))
            {
                nMaterial = m_vecLeafTypes[j].m_nMaterial;
                nKind = 4;
                return true;
            }
            // The back has a buffer and pick id of its own, so a click on it yields the back
            // material instead of the front one.
            if (typeBatch.m_back.m_pBuffer && typeBatch.m_back.m_pBuffer->m_nPickId == std::int32_t(uiId))
            {
                nMaterial = m_vecLeafTypes[j].m_nBackMaterial;
                nKind = 4;
                return true;
            }
        }
    return false;
}

void CBatchedLeafNode::RefreshVertexBuffers()
{
    for (SLeafBucket& bucket : m_vecBuckets)
        for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            if (typeBatch.m_main.m_pBuffer && typeBatch.m_main.m_pBuffer->HasGeometry())
                typeBatch.m_main.m_pBuffer->NoteVerticesChanged();
}

void CBatchedLeafNode::GatherRenderBuffers(std::vector<CTreeBuffer*>& apBuffers,
                                           std::vector<std::int32_t>& anMaterials,
                                           std::vector<bool>& abLeafFlags) const
{
    // Only the batch owner reports; for another node the caller's lists stay as they were.
    if (m_pGenerator == nullptr || !m_pGenerator->IsBatchOwner())
        return;
    for (const SLeafBucket& bucket : m_vecBuckets)
        for (std::size_t j = 0; j < bucket.m_aTypeBatches.size() && j < m_vecLeafTypes.size(); ++j)
        {
            const SLeafTypeBatch& typeBatch = bucket.m_aTypeBatches[j];
            // The three lists run in parallel: entry n of each describes the same buffer. Every
            // push here must stay matched by the other two, or later materials would shift onto
            // the wrong buffers. The buffers remain owned by the type batch.
            if (typeBatch.m_main.m_pBuffer && typeBatch.m_main.m_pBuffer->GetIndexCount() > 0)
            {
                apBuffers.push_back(typeBatch.m_main.m_pBuffer.get());
                anMaterials.push_back(m_vecLeafTypes[j].m_nMaterial);
                abLeafFlags.push_back(true);
            }
            if (typeBatch.m_back.m_pBuffer && typeBatch.m_back.m_pBuffer->GetIndexCount() > 0)
            {
                apBuffers.push_back(typeBatch.m_back.m_pBuffer.get());
                anMaterials.push_back(m_vecLeafTypes[j].m_nBackMaterial);
                abLeafFlags.push_back(true);
            }
        }
}

void CBatchedLeafNode::GatherRenderSkins(std::vector<const SSkinMesh*>& apSkins,
                                         std::vector<std::int32_t>& anMaterials) const
{
    if (m_pGenerator == nullptr || !m_pGenerator->IsBatchOwner())
        return;
    for (const SLeafBucket& bucket : m_vecBuckets)
        for (std::size_t j = 0; j < bucket.m_aTypeBatches.size() && j < m_vecLeafTypes.size(); ++j)
        {
            const SLeafTypeBatch& typeBatch = bucket.m_aTypeBatches[j];
            // Same walk as GatherRenderBuffers, but it tests the mesh itself, so a mesh that has
            // no render buffer is still listed. Skins and materials must be pushed in pairs.
            if (typeBatch.m_main.HasGeometry())
            {
                apSkins.push_back(&typeBatch.m_main.m_mesh);
                anMaterials.push_back(m_vecLeafTypes[j].m_nMaterial);
            }
            if (typeBatch.m_back.HasGeometry())
            {
                apSkins.push_back(&typeBatch.m_back.m_mesh);
                anMaterials.push_back(m_vecLeafTypes[j].m_nBackMaterial);
            }
        }
}

void CBatchedLeafNode::AddInstanceRecord(InstanceMap& mapInstances)
{
    const std::span<const SLeafInstance> aInstances = CurrentInstances();
    CTreeModel* pModel = BatchModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;

    // The list and the divisor found for one leaf are kept for the next, so a run of leaves with
    // the same material or mesh costs one lookup. The two flags force the first lookup, since 0
    // could be a real material or mesh number.
    std::vector<InstanceRecord>* pList = nullptr;
    std::int32_t nLastMaterial = 0;
    bool bHaveMaterial = false;
    float fDivisor = 1.0f;
    std::int32_t nLastMesh = 0;
    bool bHaveMesh = false;
    for (const SLeafInstance& instance : aInstances)
    {
        // A leaf without a type is filed under material -1 rather than dropped.
        const std::int32_t nMaterial = instance.m_pLeafType != nullptr ? instance.m_pLeafType->m_nMaterial : -1;
        if (!bHaveMaterial || nMaterial != nLastMaterial)
        {
            const std::string strName = pAssets != nullptr ? pAssets->GetMaterialName(nMaterial) : std::string();
            // The brackets create the list when the name is new. Materials that share a name end
            // up in one list.
            pList = &mapInstances[strName];
            nLastMaterial = nMaterial;
            bHaveMaterial = true;
        }
        // A leaf without a mesh asset of its own, or one whose size is 0, keeps its size as it is.
        if (!bHaveMesh || instance.m_nMesh != nLastMesh)
        {
            // Reset for each new mesh, so a mesh without a usable scale doesn't inherit the
            // divisor of the one before it.
            fDivisor = 1.0f;
            const SMeshInfo* pMesh = instance.m_nMesh != knBuiltInMesh && pAssets != nullptr
                                         ? pAssets->GetMesh(instance.m_nMesh)
                                         : nullptr;
            if (pMesh != nullptr && !pMesh->m_vLods.empty() && pMesh->m_vLods.front().OrigScale > 0.0f)
                fDivisor = pMesh->m_vLods.front().OrigScale;
            nLastMesh = instance.m_nMesh;
            bHaveMesh = true;
        }
        // The record's 13 numbers are the position in 0 to 2, the three frame rows in 3 to 11 and
        // the size in 12. Row 1, column 2 lands in 3 + 3 + 2 = 8.
        InstanceRecord record = {};
        for (int c = 0; c < 3; ++c)
            record[std::size_t(c)] = instance.m_vecPosition[c];
        for (int r = 0; r < 3; ++r)
        {
            const SVector3 vecRow = instance.m_matFrame.GetRow(r);
            for (int c = 0; c < 3; ++c)
                record[std::size_t(3 + 3 * r + c)] = vecRow[c];
        }
        // The size is divided by the mesh's original scale: a leaf of size 6 on a mesh with an
        // OrigScale of 3 is recorded as 2.
        record[12] = instance.m_fSize / fDivisor;
        pList->push_back(record);
    }
}

void CBatchedLeafNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    const SExportOptions& options = geometry.GetExportOptions();
    if (m_pGenerator == nullptr || (options.m_bGroupingOnlySelected && !m_pGenerator->IsSelected()))
        return;
    const std::span<const SLeafInstance> aInstances = CurrentInstances();

    // Holds the fields that are the same for every leaf; each leaf's batch starts as a copy of it.
    SGeometryBatch batch;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_eGeometryType = SGeometryBatch::Leaves;
    batch.m_bWindLeaf2 = GeneratorInt(R_WIND_GROUP) == 1;
    batch.m_fLightmapScale = m_aParameters[R_LIGHTMAP_WEIGHT].GetFloat(m_vecEdits);
    const auto isExported = [&](const SLeafInstance& instance) {
        // The three pointer tests are what let the code below follow an exported leaf's pointers
        // unchecked, so isExported must come before isTakenOut and hasBack.
        return instance.m_nLod == options.m_nCurrentLod && instance.m_pTypeBatch != nullptr &&
               instance.m_pLeafType != nullptr && instance.m_pPlacement != nullptr;
    };
    // A leaf the collision pass took out carries zero normals: it is left out.
    const auto isTakenOut = [](const SLeafInstance& instance) {
        const SSkinMesh& main = instance.m_pTypeBatch->m_main.m_mesh;
        // A leaf without indices, or whose first index lies past the mesh, can't be looked up and
        // counts as kept.
        if (instance.m_nIndexCount <= 0 || std::uint32_t(instance.m_nFirstIndex) >= main.m_uiNumIndices)
            return false;
        // One vertex stands for the whole leaf: the one its first index names.
        const SVector3& vecNormal = main.m_pVertices[main.m_pIndices[instance.m_nFirstIndex]].m_vecNormal;
        return vecNormal.x == 0.0f && vecNormal.y == 0.0f && vecNormal.z == 0.0f;
    };
    const auto hasBack = [](const SLeafInstance& instance) {
        // Material 0 counts as no back, and so does -1, the default.
        return instance.m_pLeafType->m_nBackMaterial > 0 && instance.m_pTypeBatch->m_back.m_mesh.m_uiNumIndices > 0;
    };

    // Where nothing reads the meshes' extras any more, the leaves take no bones, and the extras'
    // pages, some two fifths of the leaves' meshes, go back before a batch for every leaf grows.
    const bool bReadsExtras = geometry.ReadsMeshVertexExtras();
    // This has to come before the bone loop, which writes to the extras. The loop's count is 0 in
    // this case, so it never touches the released pages.
    if (!bReadsExtras)
    {
        std::vector<SSkinMesh*> apMeshes;
        for (SLeafBucket& bucket : m_vecBuckets)
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            {
                apMeshes.push_back(&typeBatch.m_main.m_mesh);
                apMeshes.push_back(&typeBatch.m_back.m_mesh);
            }
        SSkinMesh::ReleaseVertexExtras(apMeshes);
    }
    // The vertices of every exported leaf take the bone it grows from, and those of its back too
    // where the leaf is kept. Every leaf the build placed has a range of vertices of its own in its
    // type's meshes, so the leaves are written side by side.
    const std::ptrdiff_t nInstances = bReadsExtras ? std::ptrdiff_t(aInstances.size()) : 0;
#pragma omp parallel for schedule(static) if (nInstances >= 4096)
    // Fewer than 4096 leaves are done on the calling thread. Each pass may write only to its own
    // leaf's vertices, as the threads take no lock.
    for (std::ptrdiff_t i = 0; i < nInstances; ++i)
    {
        const SLeafInstance& instance = aInstances[std::size_t(i)];
        if (!isExported(instance))
            continue;
        CNode* pParent = instance.m_pPlacement->m_pParent;
        // The bone is looked up at the leaf's position along its parent; a leaf without a parent
        // takes bone 0.
        const std::int32_t nBone =
            std::int32_t(pParent != nullptr ? pParent->GetBoneIdAt(instance.m_pPlacement->m_fPositionAlong) : 0u);
        const std::uint32_t uiFirst = std::uint32_t(instance.m_nFirstVertex);
        const std::uint32_t uiEnd = uiFirst + std::uint32_t(instance.m_nVertexCount);
        SSkinMesh& main = instance.m_pTypeBatch->m_main.m_mesh;
        // The range is also cut off at the mesh's vertex count. A first vertex of 40 and a count
        // of 8 cover 40 to 47.
        for (std::uint32_t v = uiFirst; v < uiEnd && v < main.m_uiNumVertices; ++v)
            main.m_pVertexExtras[v].m_nBoneId = nBone;
        if (isTakenOut(instance) || !hasBack(instance))
            continue;
        SSkinMesh& back = instance.m_pTypeBatch->m_back.m_mesh;
        // The back uses the same vertex range as the front, so both meshes must keep their leaves
        // in the same places.
        for (std::uint32_t v = uiFirst; v < uiEnd && v < back.m_uiNumVertices; ++v)
            back.m_pVertexExtras[v].m_nBoneId = nBone;
    }

    // A batch for each leaf, and another for its back where it has one.
    geometry.ReserveBatches(aInstances.size());
    // The callback fills the slots it is given and returns how many it used: 0 for a leaf left
    // out, 1 for a front alone, 2 with a back.
    geometry.AddItemBatches(aInstances.size(), [&](std::size_t i, SGeometryBatch* pBatches) -> int {
        const SLeafInstance& instance = aInstances[i];
        if (!isExported(instance) || isTakenOut(instance))
            return 0;
        SGeometryBatch& leafBatch = pBatches[0];
        leafBatch = batch;
        leafBatch.m_pHierarchyParent = instance.m_pPlacement->m_pParent;
        // The number is the leaf's place in the instance list, so leaves left out leave gaps: if
        // leaf 1 of 0 to 2 is skipped, the batches carry 0 and 2.
        leafBatch.m_nInstance = int(i);
        leafBatch.m_nMeshLod = instance.m_nMeshLod;
        leafBatch.m_nMeshAssetId = instance.m_nMesh;
        leafBatch.m_nMaterialId = instance.m_pLeafType->m_nMaterial;
        leafBatch.m_pMesh = &instance.m_pTypeBatch->m_main.m_mesh;
        leafBatch.m_nFirstIndex = instance.m_nFirstIndex;
        // First index plus count, so one past the last: 120 and 12 give 132.
        leafBatch.m_nEndIndex = instance.m_nFirstIndex + instance.m_nIndexCount;
        leafBatch.m_nFirstQuadIndex = instance.m_nFirstQuadIndex;
        leafBatch.m_nEndQuadIndex = instance.m_nFirstQuadIndex + instance.m_nQuadIndexCount;
        leafBatch.m_vecPosition = instance.m_vecPosition;
        SAxisAngle axisAngle;
        instance.m_matFrame.GetAxisAngle(axisAngle);
        leafBatch.m_vecRotationAxis = axisAngle.m_vecAxis;
        leafBatch.m_fRotationAngle = axisAngle.m_fAngle;
        leafBatch.m_fScale = instance.m_fSize;
        if (!hasBack(instance))
            return 1;
        SGeometryBatch& backBatch = pBatches[1];
        // Copied once the front is complete, so the back shares its placement and index ranges.
        // Only material and mesh differ, which requires the back mesh to have the same index
        // layout.
        backBatch = leafBatch;
        backBatch.m_nMaterialId = instance.m_pLeafType->m_nBackMaterial;
        backBatch.m_pMesh = &instance.m_pTypeBatch->m_back.m_mesh;
        return 2;
    });
}

void CBatchedLeafNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    const CTreeModel* pModel = BatchModel();
    const std::int32_t nStyle = GeneratorInt(R_COLLISION_STYLE);
    const std::int32_t nShadeStyle = GeneratorInt(R_SHADE_PRUNING_STYLE);
    const bool bShading = pModel != nullptr && pModel->IsShadePruning() && nShadeStyle > 0;
    // With no collision and no shade pruning to do, it leaves before anything is filed or
    // restored.
    if (nStyle == knCollisionNothing && !bShading)
        return;
    const float fPivot = GeneratorFloat(R_COLLISION_PIVOT_THRESHOLD);
    const bool bTakeParent = GeneratorInt(R_COLLISION_TAKE_PARENT) != 0;
    const bool bIgnoreParent = GeneratorInt(R_POST_COLLISION_IGNORE_PARENT) != 0;
    const bool bQuads = pModel != nullptr && pModel->IsLeafGeometryQuads();

    // Calls back for every leaf that is filed, in bucket, type and leaf order.
    const auto forEachLeaf = [&](auto&& visit) {
        for (SLeafBucket& bucket : m_vecBuckets)
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            {
                SSkinMesh& main = typeBatch.m_main.m_mesh;
                const std::uint32_t uiIndices = bQuads ? main.m_uiNumQuadIndices : main.m_uiNumIndices;
                const std::uint32_t* puiIndices = bQuads ? main.m_pQuadIndices : main.m_pIndices;
                if (main.m_uiNumVertices == 0 || uiIndices == 0 || puiIndices == nullptr ||
                    typeBatch.m_nPlacedCount <= 0)
                    continue;
                // Every leaf of a type batch is one copy of the same mesh level.
                const std::uint32_t k = uiIndices / std::uint32_t(typeBatch.m_nPlacedCount);
                if (k == 0)
                    continue;
                for (std::uint32_t uiFirst = 0; uiFirst + k <= uiIndices; uiFirst += k)
                {
                    // The vertex at a leaf's first index speaks for the whole leaf, both for its
                    // owner and for its weight and threshold.
                    const SMeshVertexExtra& extra = main.m_pVertexExtras[puiIndices[uiFirst]];
                    CNode* pOwner = BatchedLeafOwner(extra);
                    const float fThreshold = extra.m_afValues16[1];
                    // When collision is off, only leaves with a positive shade threshold are
                    // filed. A leaf without an owner never is, since the cluster key is made from
                    // the owner.
                    if (pOwner == nullptr || (nStyle == knCollisionNothing && !(bShading && fThreshold > 0.0f)))
                        continue;
                    visit(main, puiIndices, uiFirst, k, pOwner, extra);
                }
            }
    };

    // A first walk counts the leaves per cluster, so that AddMember can be told how many to expect
    // from the first one on.
    std::map<SLeafClusterKey, std::uint64_t> mapCounts;
    forEachLeaf([&](SSkinMesh&, const std::uint32_t*, std::uint32_t, std::uint32_t, CNode* pOwner,
                    const SMeshVertexExtra&) { ++mapCounts[LeafClusterKey(pOwner)]; });

    // Positions go back to the saved ones before the second walk, because the boxes below are
    // fitted to the vertices as they then stand.
    if (bRestore)
        for (SLeafBucket& bucket : m_vecBuckets)
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                if (typeBatch.m_main.m_mesh.m_uiNumVertices > 0 && typeBatch.m_main.m_mesh.m_uiNumIndices > 0)
                    typeBatch.m_main.m_mesh.RestoreSavedPositions();

    forEachLeaf([&](SSkinMesh& main, const std::uint32_t* puiIndices, std::uint32_t uiFirst, std::uint32_t k,
                    CNode* pOwner, const SMeshVertexExtra& extra) {
        SLeafClusterMember member;
        // The member points into the type's mesh rather than copying it, so the mesh arrays must
        // stay in place while the clusters are in use.
        member.m_pVertices = main.m_pVertices;
        member.m_puiIndices = puiIndices;
        member.m_uiFirstIndex = uiFirst;
        member.m_uiIndexCount = k;
        member.m_uQuads = bQuads ? 1 : 0;
        FitLeafClusterBox(member);
        member.m_fWeight = extra.m_afValues16[0];
        // Needs the fitted box, so it must follow FitLeafClusterBox. A longest edge of 8 and a
        // pivot of 0.25 give 2.
        member.m_fEdgeThreshold = LargestBoxEdge(member) * fPivot;
        member.m_uSkipSiblings = nStyle == knCollisionIgnoreSiblings ? 1 : 0;
        member.m_pParent = pOwner;
        member.m_uProtected = nStyle == knCollisionKnockOutOthersOnly ? 1 : 0;
        member.m_uNotifyParent = bTakeParent ? 1 : 0;
        member.m_fSphereScale = 0.1f;
        member.m_uSkipParent = bIgnoreParent ? 1 : 0;
        member.m_fShadeThreshold = nShadeStyle > 0 ? SignedShadeThreshold(nShadeStyle, extra.m_afValues16[1]) : 0.0f;
        const SLeafClusterKey key = LeafClusterKey(pOwner);
        // The expected count is capped: 1500 leaves under one key are announced as 1024, yet all
        // are added.
        clusters[key].AddMember(member, nStyle, std::min<std::uint64_t>(mapCounts[key], 1024));
    });
}
