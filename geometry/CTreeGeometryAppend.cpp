#include "geometry/CTreeGeometry.h"

#include "framework/SMatrix4x4.h"
#include "framework/TDeferredAllocator.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelDisplayObject.h"
#include "geometry/wind/WindVertexData.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include <omp.h>

namespace
{
constexpr float kfAppendMinArea = 1e-9f;

bool IsAppendFaceArea(const SVector3& a, const SVector3& b)
{
    return a.Cross(b).LengthSquared() > kfAppendMinArea;
}

// Turns v about the unit axis n by theta (right-handed).
SVector3 RotateAppendAbout(const SVector3& v, const SVector3& n, float fTheta)
{
    const float c = std::cos(fTheta);
    const float s = std::sin(fTheta);
    return v * c + n * ((1.0f - c) * n.Dot(v)) + n.Cross(v) * s;
}

// Calls addFace(corners, corner count) for every face of the pass's range that is not
// degenerate, quads split in two for game exports.
template <class TPass, class TAddFace>
void VisitAppendFaces(const TPass& pass, bool bGame, TAddFace addFace)
{
    const SMeshVertex* pV = pass.m_pMesh->m_pVertices;
    const std::uint32_t* pIndices = pass.m_pIndices;
    const int nFaceSize = pass.m_nFaceSize;
    for (int f = pass.m_nBegin; f + nFaceSize <= pass.m_nEnd; f += nFaceSize)
    {
        const std::uint32_t i0 = pIndices[f], i1 = pIndices[f + 1], i2 = pIndices[f + 2];
        const SVector3& p0 = pV[i0].m_vecPosition;
        const SVector3& p1 = pV[i1].m_vecPosition;
        const SVector3& p2 = pV[i2].m_vecPosition;
        if (nFaceSize == 3)
        {
            if (IsAppendFaceArea((p0 - p1).Normalized(), (p0 - p2).Normalized()))
            {
                const std::uint32_t ai[4] = {i0, i1, i2, SExportFace::knNone};
                addFace(ai, 3);
            }
            continue;
        }
        const std::uint32_t i3 = pIndices[f + 3];
        const SVector3 e2 = (p2 - p0).Normalized();
        const bool bFirst = IsAppendFaceArea((p1 - p0).Normalized(), e2);
        const bool bSecond = IsAppendFaceArea((pV[i3].m_vecPosition - p0).Normalized(), e2);
        const std::uint32_t aiFirst[4] = {i0, i1, i2, SExportFace::knNone};
        const std::uint32_t aiSecond[4] = {i0, i2, i3, SExportFace::knNone};
        if (bFirst && bSecond)
        {
            if (bGame)
            {
                addFace(aiFirst, 3);
                addFace(aiSecond, 3);
            }
            else
            {
                const std::uint32_t aiQuad[4] = {i0, i1, i2, i3};
                addFace(aiQuad, 4);
            }
        }
        else if (bFirst)
        {
            addFace(aiFirst, 3);
        }
        else if (bSecond)
        {
            addFace(aiSecond, 3);
        }
    }
}

// Export vertices filled between two releases of converted mesh vertices.
constexpr std::size_t kuAppendWindowVertices = 16384;

struct SConsumedVertices
{
    SSkinMesh* m_pMesh = nullptr;
    std::uint32_t m_uiEnd = 0;
};

// For each window of batches (ending at aWindowEnds), the meshes whose vertices before some index
// no batch after the window reads: only meshes to be released after their conversion whose every
// use is a batch of this node, and not after the window of their last batch, which releases all.
template <class TJobs, class TBatchJobs, class TAppendsLeft>
std::vector<std::vector<SConsumedVertices>> PlanVertexReleases(const std::vector<const SGeometryBatch*>& apBatches,
                                                               const TJobs& aJobs, const TBatchJobs& aBatches,
                                                               const std::vector<int>& aWindowEnds,
                                                               const TAppendsLeft& mapAppendsLeft)
{
    std::vector<std::vector<SConsumedVertices>> aReleases(aWindowEnds.size());
    if (mapAppendsLeft.empty())
        return aReleases;
    // A leaf's batches run on in one bucket's mesh: each run's mesh is looked up once.
    std::unordered_map<const SSkinMesh*, int> mapUses;
    const SSkinMesh* pCounted = nullptr;
    int* pnUses = nullptr;
    for (const SGeometryBatch* pBatch : apBatches)
        for (const SSkinMesh* pMesh : {pBatch->m_pMesh, pBatch->m_pBlendMesh})
            if (pMesh != nullptr)
            {
                if (pMesh != pCounted)
                {
                    pCounted = pMesh;
                    pnUses = &mapUses[pMesh];
                }
                ++*pnUses;
            }
    // Lowest vertex that a batch after the current window reads, per mesh.
    std::unordered_map<const SSkinMesh*, std::uint32_t> mapFirstRead;
    for (std::size_t w = aWindowEnds.size(); w-- > 0;)
    {
        const int nBegin = w > 0 ? aWindowEnds[w - 1] : 0;
        std::unordered_set<const SSkinMesh*> setPlanned;
        // Within the window the answer for a mesh stays the same: the one before is not asked again.
        const SSkinMesh* pWeighed = nullptr;
        for (int i = nBegin; i < aWindowEnds[w]; ++i)
        {
            const SGeometryBatch& b = *aBatches[std::size_t(i)].m_pBatch;
            for (int j = aBatches[std::size_t(i)].m_nFirstJob; j < aBatches[std::size_t(i)].m_nEndJob; ++j)
            {
                SSkinMesh* pMesh = aJobs[std::size_t(j)].m_pass.m_pMesh == b.m_pMesh ? b.m_pMesh : b.m_pBlendMesh;
                if (pMesh == pWeighed)
                    continue;
                pWeighed = pMesh;
                const auto itLater = mapFirstRead.find(pMesh);
                const auto itLeft = mapAppendsLeft.find(pMesh);
                if (itLater == mapFirstRead.end() || itLeft == mapAppendsLeft.end()
                    || itLeft->second.load() != mapUses[pMesh])
                    continue;
                if (setPlanned.insert(pMesh).second)
                    aReleases[w].push_back({pMesh, itLater->second});
            }
        }
        const SSkinMesh* pRead = nullptr;
        std::uint32_t* puFirstRead = nullptr;
        for (int i = nBegin; i < aWindowEnds[w]; ++i)
            for (int j = aBatches[std::size_t(i)].m_nFirstJob; j < aBatches[std::size_t(i)].m_nEndJob; ++j)
            {
                const std::uint32_t uFirst = aJobs[std::size_t(j)].m_uRemapBase;
                const SSkinMesh* pMesh = aJobs[std::size_t(j)].m_pass.m_pMesh;
                if (pMesh != pRead)
                {
                    pRead = pMesh;
                    const auto [it, bNew] = mapFirstRead.try_emplace(pMesh, uFirst);
                    puFirstRead = &it->second;
                }
                *puFirstRead = std::min(*puFirstRead, uFirst);
            }
    }
    return aReleases;
}
} // namespace

bool CTreeGeometry::IsTwoSidedMaterial(int nBaseId) const
{
    const CAssets* pAssets = m_pTreeModel != nullptr ? m_pTreeModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return false;
    for (const CAssets::SMaterial& material : pAssets->GetMaterials())
        if (material.ID == nBaseId)
            return material.TwoSided;
    return false;
}

void CTreeGeometry::PlaceInChart(const SUnwrapChart& c, float& u, float& v)
{
    const float a = c.m_fAngle;
    const float r = c.m_fUserRotation;
    float uu = std::cos(a) * u - std::sin(a) * v;
    float vv = std::sin(a) * u + std::cos(a) * v;
    uu = (uu - c.m_vUvMin[0]) / (c.m_vUvMax[0] - c.m_vUvMin[0]);
    if (!c.m_bWrapV)
        vv = (vv - c.m_vUvMin[1]) / (c.m_vUvMax[1] - c.m_vUvMin[1]);
    if (c.m_nTile > 0)
    {
        const int t = c.m_nTile - 1001;
        u = uu + float(t % 10);
        v = vv + float(t / 10);
    }
    else if (c.m_bWrapV)
    {
        u = c.m_vUserScale[0] * c.m_vAtlasExtent[0] * uu + c.m_vAtlasOffset[0] + c.m_vUserTranslate[0];
        v = vv;
    }
    else
    {
        const float A = (c.m_vAtlasExtent[0] * uu - 0.5f * c.m_vAtlasExtent[0]) * c.m_vUserScale[0];
        const float B = (c.m_vAtlasExtent[1] * vv - 0.5f * c.m_vAtlasExtent[1]) * c.m_vUserScale[1];
        u = std::cos(r) * A - std::sin(r) * B + 0.5f * c.m_vAtlasExtent[0] + c.m_vUserTranslate[0] + c.m_vAtlasOffset[0];
        v = std::cos(r) * B + std::sin(r) * A + 0.5f * c.m_vAtlasExtent[1] + c.m_vUserTranslate[1] + c.m_vAtlasOffset[1];
    }
}

const SUnwrapChart* CTreeGeometry::FindBatchChart(const SGeometryBatch& sBatch) const
{
    if (!m_sOptions.BakesCharts() || m_mapBakedMaterials.empty())
        return nullptr;
    float fWeight = 1.0f;
    const auto it = m_mapBakedMaterials.find(BatchMaterialKey(sBatch, m_sOptions.m_bGameExport, 0, fWeight));
    return it != m_mapBakedMaterials.end() ? &it->second : nullptr;
}

void CTreeGeometry::PlaceBatchTexCoord(const SUnwrapChart* pChart, const SGeometryBatch& sBatch, float& u, float& v)
{
    if (pChart == nullptr)
        return;
    u += sBatch.m_vecTileShift[0];
    v += sBatch.m_vecTileShift[1];
    PlaceInChart(*pChart, u, v);
}

int CTreeGeometry::ResolveAppendPasses(SGeometryNode& node, const SGeometryBatch& b, SAppendPass aPasses[2],
                                       const SUnwrapChart*& pChart, SAppendPassMemo& memo)
{
    bool bMainFirst = false;
    const int nPasses = FindAppendPasses(b, aPasses, pChart, memo, bMainFirst);
    NoteAppendPasses(node, b, aPasses, nPasses, bMainFirst, memo);
    return nPasses;
}

int CTreeGeometry::FindAppendPasses(const SGeometryBatch& b, SAppendPass aPasses[2], const SUnwrapChart*& pChart,
                                    SAppendPassMemo& memo, bool& bMainFirst) const
{
    const SExportOptions& o = m_sOptions;
    bool bBlendPass = o.m_eIncludeVertexBlends != 0 && b.m_eGeometryType == SGeometryBatch::Branches
                   && b.m_pBlendMesh != nullptr;
    pChart = FindBatchChart(b);
    if (pChart != nullptr && pChart->m_bUnwrapped)
        bBlendPass = false;
    int nPasses = 0;
    bMainFirst = false;
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        const SSkinMesh* pMesh = nPass == 0 ? b.m_pMesh : (bBlendPass ? b.m_pBlendMesh : nullptr);
        if (pMesh == nullptr)
            continue;
        SAppendPass pass;
        pass.m_pMesh = pMesh;
        if (nPass == 1)
        {
            const bool bQuads = pMesh->m_pQuadIndices != nullptr && pMesh->m_uiNumQuadIndices > 0;
            pass.m_pIndices = bQuads ? pMesh->m_pQuadIndices : pMesh->m_pIndices;
            pass.m_nEnd = int(bQuads ? pMesh->m_uiNumQuadIndices : pMesh->m_uiNumIndices);
            pass.m_nFaceSize = bQuads ? 4 : 3;
        }
        else if (pMesh->m_pQuadIndices != nullptr && b.m_nEndQuadIndex > b.m_nFirstQuadIndex)
        {
            pass.m_pIndices = pMesh->m_pQuadIndices;
            pass.m_nBegin = std::max(0, b.m_nFirstQuadIndex);
            pass.m_nEnd = std::min(b.m_nEndQuadIndex, int(pMesh->m_uiNumQuadIndices));
            pass.m_nFaceSize = 4;
        }
        else
        {
            pass.m_pIndices = pMesh->m_pIndices;
            pass.m_nBegin = std::max(0, b.m_nFirstIndex);
            pass.m_nEnd = std::min(b.m_nEndIndex, int(pMesh->m_uiNumIndices));
        }
        if (pass.m_pIndices == nullptr || pass.m_nEnd - pass.m_nBegin < pass.m_nFaceSize)
            continue;
        if (nPasses == 0)
            bMainFirst = nPass == 0;

        int nMaterial = nPass == 1 ? b.m_nBlendMaterialId : b.m_nMaterialId;
        const int nBaseMaterial = nMaterial < 1000 ? nMaterial : nMaterial % 1000;
        if (!memo.m_bTwoSidedKnown || memo.m_nTwoSidedMaterial != nBaseMaterial)
        {
            memo.m_bTwoSidedKnown = true;
            memo.m_nTwoSidedMaterial = nBaseMaterial;
            memo.m_bTwoSided = IsTwoSidedMaterial(nBaseMaterial);
        }
        pass.m_bTwoSided = memo.m_bTwoSided;
        if (o.m_bGameExport && m_mapAtlasedMaterials.count(nMaterial))
        {
            const auto it = m_mapGameMaterialRemap.find(nMaterial);
            nMaterial = it != m_mapGameMaterialRemap.end() ? it->second : 0;
        }
        pass.m_uMaterial = std::uint32_t(nMaterial);
        aPasses[nPasses++] = pass;
    }
    return nPasses;
}

void CTreeGeometry::NoteAppendPasses(SGeometryNode& node, const SGeometryBatch& b, const SAppendPass* aPasses,
                                     int nPasses, bool bMainFirst, SAppendPassMemo& memo) const
{
    const SExportOptions& o = m_sOptions;
    // The first batch with faces in a node of nothing yet sets its pivot from its own mesh.
    if (nPasses > 0 && bMainFirst && o.m_eGrouping == 0 && !o.m_bGameExport && node.m_mapFaces.empty())
    {
        const SAppendPass& pass = aPasses[0];
        node.m_vecPivot = pass.m_pMesh->m_vAnchor;
        if (b.m_eGeometryType == SGeometryBatch::Leaves || b.m_eGeometryType == SGeometryBatch::CameraFacingLeaves)
        {
            const float* af = pass.m_pMesh->m_pVertices[pass.m_pIndices[pass.m_nBegin]].m_afAnchor;
            node.m_vecPivot += SVector3(af[0], af[1], af[2]);
        }
    }
    for (int p = 0; p < nPasses; ++p)
    {
        // The material's list exists from here on, faces or not.
        if (!memo.m_bListKnown || memo.m_uListedMaterial != aPasses[p].m_uMaterial)
        {
            node.m_mapFaces[aPasses[p].m_uMaterial];
            memo.m_bListKnown = true;
            memo.m_uListedMaterial = aPasses[p].m_uMaterial;
        }
    }
}

void CTreeGeometry::AppendBatch(SGeometryNode& node, const SGeometryBatch& b)
{
    const bool bNoLightmap = !m_sOptions.m_bIncludeLightmapUVs;
    SAppendPass aPasses[2];
    const SUnwrapChart* pChart = nullptr;
    SAppendPassMemo memo;
    const int nPasses = ResolveAppendPasses(node, b, aPasses, pChart, memo);
    const std::size_t uFirst = node.m_aVertices.size();
    const std::uint32_t uObjectKeyIndex = AddObjectKey(node, b);
    std::vector<std::int32_t> aRemap;
    for (int nPass = 0; nPass < nPasses; ++nPass)
    {
        const SAppendPass& pass = aPasses[nPass];
        SGeometryNode::FaceList& aFaces = node.m_mapFaces[pass.m_uMaterial];
        // A mesh vertex becomes one export vertex per pass, however many faces share it.
        const std::uint32_t uRemapBase = AssignAppendRemap(pass, aRemap);
        VisitAppendFaces(pass, m_sOptions.m_bGameExport, [&](const std::uint32_t aiCorners[4], int nCorners) {
            SExportFace face;
            for (int k = 0; k < nCorners; ++k)
                face.m_aiVertices[k] = AddExportVertex(node, uObjectKeyIndex, aiCorners[k], *pass.m_pMesh, b, aRemap,
                                                       uRemapBase, pChart, pass.m_bTwoSided, bNoLightmap);
            aFaces.push_back(face);
            CountAppendFace(node, nCorners);
        });
    }
    PlaceMeshObjectVertices(node, b, uFirst, node.m_aVertices.size());
}

void CTreeGeometry::AppendBatches(SGeometryNode& node, const std::vector<const SGeometryBatch*>& apBatches,
                                  std::size_t uMeshVertices)
{
    // Small nodes, and nodes already appended side by side, go batch after batch.
    if (apBatches.size() < 2 || uMeshVertices < kuParallelAppendVertices || omp_in_parallel())
    {
        for (const SGeometryBatch* pBatch : apBatches)
        {
            AppendBatch(node, *pBatch);
            ReleaseConvertedMeshes(*pBatch);
        }
        return;
    }
    // One large node: every pass first counts its own vertices and faces, then all convert side
    // by side straight into their places. Vertices and faces come out in the order AppendBatch
    // gives them, and nothing is held twice.
    struct SJob
    {
        SAppendPass m_pass;
        // The lowest mesh vertex the pass reads.
        std::uint32_t m_uRemapBase = 0;
        std::uint32_t m_uVertices = 0;
        std::size_t m_uFirstVertex = 0;
        std::size_t m_uFirstFace = 0;
        std::uint32_t m_uTriangles = 0;
        std::uint32_t m_uQuads = 0;
    };
    struct SBatchJobs
    {
        const SGeometryBatch* m_pBatch = nullptr;
        const SUnwrapChart* m_pChart = nullptr;
        int m_nFirstJob = 0;
        int m_nEndJob = 0;
        std::uint32_t m_uObjectKeyIndex = SExportVertex::knNoObject;
    };
    // Tens of thousands of batches: their passes are found side by side, once to count them and
    // once more into their places, and only what they do to the node goes batch after batch.
    const int nBatches = int(apBatches.size());
    // Both lists are sized on this thread and each record is built where it is first filled, so
    // that their pages are first touched side by side.
    std::vector<SBatchJobs, TDeferredAllocator<SBatchJobs>> aBatches;
    GrowUnconstructed(aBatches, apBatches.size());
    std::vector<std::uint8_t> auPasses(apBatches.size());
    // Whether a batch's first pass is over its own mesh, for what the node takes from it below.
    std::vector<std::uint8_t> auMainFirst(apBatches.size());
    std::vector<SAppendPassMemo> aMemos(static_cast<std::size_t>(omp_get_max_threads()));
#pragma omp parallel for schedule(dynamic, 64)
    for (int i = 0; i < nBatches; ++i)
    {
        SAppendPass aPasses[2];
        const SUnwrapChart* pChart = nullptr;
        bool bMainFirst = false;
        ::new (&aBatches[std::size_t(i)]) SBatchJobs{apBatches[std::size_t(i)]};
        auPasses[std::size_t(i)] = std::uint8_t(FindAppendPasses(*apBatches[std::size_t(i)], aPasses, pChart,
                                                                 aMemos[std::size_t(omp_get_thread_num())], bMainFirst));
        auMainFirst[std::size_t(i)] = bMainFirst ? 1 : 0;
    }
    int nJobs = 0;
    for (int i = 0; i < nBatches; ++i)
    {
        SBatchJobs& batch = aBatches[std::size_t(i)];
        batch.m_nFirstJob = nJobs;
        nJobs += auPasses[std::size_t(i)];
        batch.m_nEndJob = nJobs;
        batch.m_uObjectKeyIndex = AddObjectKey(node, *batch.m_pBatch);
    }
    std::vector<SJob, TDeferredAllocator<SJob>> aJobs;
    GrowUnconstructed(aJobs, std::size_t(nJobs));

    const bool bGame = m_sOptions.m_bGameExport;
    // A remap table and vertex order per thread, reused from job to job: the tables of all jobs at
    // once would be held beside the meshes and the export vertices, on pages of their own.
    struct SAppendScratch
    {
        std::vector<std::int32_t> m_aRemap;
        // Mesh vertex of each new export vertex, in the order they are first used.
        std::vector<std::uint32_t> m_auOrder;
    };
    std::vector<SAppendScratch> aScratch(static_cast<std::size_t>(omp_get_max_threads()));
    // Numbers the job's corners in the calling thread's scratch, calling addFace(corner count,
    // their slots among the job's export vertices) for each face.
    const auto numberCorners = [&](SJob& job, SAppendScratch& scratch, auto addFace) {
        job.m_uRemapBase = AssignAppendRemap(job.m_pass, scratch.m_aRemap);
        scratch.m_auOrder.clear();
        VisitAppendFaces(job.m_pass, bGame, [&](const std::uint32_t aiCorners[4], int nCorners) {
            std::uint32_t auSlots[4];
            for (int k = 0; k < nCorners; ++k)
            {
                std::int32_t& nSlot = scratch.m_aRemap[aiCorners[k] - job.m_uRemapBase];
                if (nSlot == -1)
                {
                    nSlot = std::int32_t(scratch.m_auOrder.size());
                    scratch.m_auOrder.push_back(aiCorners[k]);
                }
                auSlots[k] = std::uint32_t(nSlot);
            }
            addFace(nCorners, auSlots);
        });
    };
    // Each batch takes its passes into its jobs, and each job counts only its own corners and faces.
#pragma omp parallel for schedule(dynamic, 16)
    for (int i = 0; i < nBatches; ++i)
    {
        SBatchJobs& batch = aBatches[std::size_t(i)];
        SAppendPass aPasses[2];
        bool bMainFirst = false;
        const int nThread = omp_get_thread_num();
        FindAppendPasses(*batch.m_pBatch, aPasses, batch.m_pChart, aMemos[std::size_t(nThread)], bMainFirst);
        SAppendScratch& scratch = aScratch[std::size_t(nThread)];
        for (int j = batch.m_nFirstJob; j < batch.m_nEndJob; ++j)
        {
            SJob& job = *::new (&aJobs[std::size_t(j)]) SJob();
            job.m_pass = aPasses[j - batch.m_nFirstJob];
            numberCorners(job, scratch, [&](int nCorners, const std::uint32_t*) {
                ++(nCorners == 3 ? job.m_uTriangles : job.m_uQuads);
            });
            job.m_uVertices = std::uint32_t(scratch.m_auOrder.size());
        }
    }
    SAppendPassMemo memo;
    for (int i = 0; i < nBatches; ++i)
    {
        const SBatchJobs& batch = aBatches[std::size_t(i)];
        SAppendPass aPasses[2];
        for (int j = batch.m_nFirstJob; j < batch.m_nEndJob; ++j)
            aPasses[j - batch.m_nFirstJob] = aJobs[std::size_t(j)].m_pass;
        NoteAppendPasses(node, *batch.m_pBatch, aPasses, batch.m_nEndJob - batch.m_nFirstJob,
                         auMainFirst[std::size_t(i)] != 0, memo);
    }

    std::size_t uVertices = node.m_aVertices.size();
    std::map<std::uint32_t, std::size_t> mapFaceEnds;
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        mapFaceEnds[uMaterial] = aFaces.size();
    // Jobs of one material mostly come in runs: its end is found once for each run.
    std::size_t* puFaceEnd = nullptr;
    std::uint32_t uFaceEndMaterial = 0;
    for (SJob& job : aJobs)
    {
        job.m_uFirstVertex = uVertices;
        uVertices += job.m_uVertices;
        if (puFaceEnd == nullptr || job.m_pass.m_uMaterial != uFaceEndMaterial)
        {
            uFaceEndMaterial = job.m_pass.m_uMaterial;
            puFaceEnd = &mapFaceEnds[uFaceEndMaterial];
        }
        std::size_t& uFaceEnd = *puFaceEnd;
        job.m_uFirstFace = uFaceEnd;
        uFaceEnd += job.m_uTriangles + job.m_uQuads;
        node.m_nTriangleCount += job.m_uTriangles;
        node.m_nQuadCount += job.m_uQuads;
        node.m_nFaceCount += job.m_uTriangles + job.m_uQuads;
    }
    const bool bNoLightmap = !m_sOptions.m_bIncludeLightmapUVs;
    // The batches fill in order, so that the vertices fill front to back; once every batch of a
    // window of them is filled, the vertices that no later batch reads go back to the system, for
    // a mesh that many batches share lives until its last one is filled.
    std::vector<int> aWindowEnds;
    std::vector<std::vector<SConsumedVertices>> aReleases;
    // The faces and the vertices are sized, and the releases planned, side by side: each reads
    // only the jobs and writes only its own lists.
#pragma omp parallel sections
    {
#pragma omp section
        {
            // Sized without touching the faces: each is built where it is filled, below.
            for (const auto& [uMaterial, uFaceEnd] : mapFaceEnds)
                GrowUnconstructed(node.m_mapFaces[uMaterial], uFaceEnd);
        }
#pragma omp section
        {
            GrowUnconstructed(node.m_aVertices, uVertices);
            if (!m_bOmitVertexMotion)
                GrowUnconstructed(node.m_aVertexMotion, uVertices);
        }
#pragma omp section
        {
            std::size_t uWindowVertices = 0;
            for (int i = 0; i < nBatches; ++i)
            {
                for (int j = aBatches[std::size_t(i)].m_nFirstJob; j < aBatches[std::size_t(i)].m_nEndJob; ++j)
                    uWindowVertices += aJobs[std::size_t(j)].m_uVertices;
                // Without meshes to release, one window.
                if ((uWindowVertices >= kuAppendWindowVertices && !m_mapMeshAppendsLeft.empty()) || i + 1 == nBatches)
                {
                    aWindowEnds.push_back(i + 1);
                    uWindowVertices = 0;
                }
            }
            aReleases = PlanVertexReleases(apBatches, aJobs, aBatches, aWindowEnds, m_mapMeshAppendsLeft);
        }
    }
    // A window's releases wait for every batch up to its end; the thread that finishes the last
    // of them makes the releases, the other threads go on filling. Giving memory back can take
    // milliseconds: a thread that finishes a window meanwhile leaves it to the one releasing.
    const int nWindows = int(aWindowEnds.size());
    std::vector<int> anBatchWindows(static_cast<std::size_t>(nBatches));
    std::vector<std::atomic<int>> anWindowBatchesLeft(static_cast<std::size_t>(nWindows));
    for (int w = 0, i = 0; w < nWindows; ++w)
    {
        anWindowBatchesLeft[std::size_t(w)] = aWindowEnds[std::size_t(w)] - i;
        for (; i < aWindowEnds[std::size_t(w)]; ++i)
            anBatchWindows[std::size_t(i)] = w;
    }
    std::atomic<int> nWindowsReleased{0};
    std::mutex releasing;
    // Releases the finished windows at the head in order. Rechecked after letting go, so that a
    // window finished while the releasing was held is not left; bWait once the filling is done.
    const auto releaseFinished = [&](bool bWait) {
        const auto isNextFinished = [&] {
            const int w = nWindowsReleased.load();
            return w < nWindows && anWindowBatchesLeft[std::size_t(w)].load() == 0;
        };
        const auto take = [&] {
            if (!bWait)
                return releasing.try_lock();
            releasing.lock();
            return true;
        };
        while (isNextFinished() && take())
        {
            for (; isNextFinished(); ++nWindowsReleased)
                for (const SConsumedVertices& release : aReleases[std::size_t(nWindowsReleased.load())])
                    release.m_pMesh->ReleaseVerticesBefore(release.m_uiEnd);
            releasing.unlock();
        }
    };
    const auto finishBatch = [&](int i) {
        ReleaseConvertedMeshes(*aBatches[std::size_t(i)].m_pBatch);
        if (anWindowBatchesLeft[std::size_t(anBatchWindows[std::size_t(i)])].fetch_sub(1) == 1)
            releaseFinished(false);
    };
    // Each batch fills only its own vertices and faces.
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < nBatches; ++i)
    {
        const SBatchJobs& batch = aBatches[std::size_t(i)];
        if (batch.m_nFirstJob == batch.m_nEndJob)
        {
            finishBatch(i);
            continue;
        }
        std::size_t uEnd = 0;
        SAppendScratch& scratch = aScratch[std::size_t(omp_get_thread_num())];
        for (int j = batch.m_nFirstJob; j < batch.m_nEndJob; ++j)
        {
            SJob& job = aJobs[std::size_t(j)];
            SExportFace* pFace = node.m_mapFaces.find(job.m_pass.m_uMaterial)->second.data() + job.m_uFirstFace;
            numberCorners(job, scratch, [&](int nCorners, const std::uint32_t* puSlots) {
                SExportFace& face = *::new (pFace++) SExportFace();
                for (int k = 0; k < nCorners; ++k)
                    face.m_aiVertices[k] = std::uint32_t(job.m_uFirstVertex) + puSlots[k];
            });
            for (std::size_t k = 0; k < scratch.m_auOrder.size(); ++k)
            {
                const std::size_t uVertex = job.m_uFirstVertex + k;
                SExportVertexMotion* pMotion =
                    m_bOmitVertexMotion ? nullptr : ::new (&node.m_aVertexMotion[uVertex]) SExportVertexMotion();
                FillExportVertex(*::new (&node.m_aVertices[uVertex]) SExportVertex(), pMotion,
                                 batch.m_uObjectKeyIndex, scratch.m_auOrder[k], *job.m_pass.m_pMesh, *batch.m_pBatch,
                                 batch.m_pChart, job.m_pass.m_bTwoSided, bNoLightmap);
            }
            uEnd = job.m_uFirstVertex + scratch.m_auOrder.size();
        }
        PlaceMeshObjectVertices(node, *batch.m_pBatch, aJobs[std::size_t(batch.m_nFirstJob)].m_uFirstVertex, uEnd);
        finishBatch(i);
    }
    releaseFinished(true);
}

std::uint32_t CTreeGeometry::AddExportVertex(SGeometryNode& node, std::uint32_t uObjectKeyIndex, std::uint32_t uIndex,
                                             const SSkinMesh& mesh, const SGeometryBatch& b,
                                             std::vector<std::int32_t>& aRemap, std::uint32_t uRemapBase,
                                             const SUnwrapChart* pChart, bool bTwoSided, bool bNoLightmap)
{
    std::int32_t& nSlot = aRemap[uIndex - uRemapBase];
    if (nSlot != -1)
        return std::uint32_t(nSlot);
    nSlot = std::int32_t(node.m_aVertices.size());
    SExportVertexMotion* pMotion = m_bOmitVertexMotion ? nullptr : &node.m_aVertexMotion.emplace_back();
    FillExportVertex(node.m_aVertices.emplace_back(), pMotion, uObjectKeyIndex, uIndex, mesh, b, pChart, bTwoSided,
                     bNoLightmap);
    return std::uint32_t(nSlot);
}

std::uint32_t CTreeGeometry::AddObjectKey(SGeometryNode& node, const SGeometryBatch& b)
{
    const std::uint64_t uKey = b.m_pNamedObject != nullptr
                                   ? std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pNamedObject))
                                   : std::uint64_t(reinterpret_cast<std::uintptr_t>(b.m_pNode))
                                         + std::uint64_t(std::int64_t(b.m_nPartIndex));
    if (node.m_aObjectKeys.empty() || node.m_aObjectKeys.back() != uKey)
        node.m_aObjectKeys.push_back(uKey);
    return std::uint32_t(node.m_aObjectKeys.size() - 1);
}

void CTreeGeometry::FillExportVertex(SExportVertex& e, SExportVertexMotion* pMotion, std::uint32_t uObjectKeyIndex,
                                     std::uint32_t uIndex, const SSkinMesh& mesh, const SGeometryBatch& b,
                                     const SUnwrapChart* pChart, bool bTwoSided, bool bNoLightmap) const
{
    const SMeshVertex& V = mesh.m_pVertices[uIndex];
    const SMeshVertexExtra* pX =
        mesh.m_pVertexExtras != nullptr && !m_bReleaseMeshVertexExtras ? &mesh.m_pVertexExtras[uIndex] : nullptr;
    e.m_vecAnchor = SVector3(V.m_afAnchor[0], V.m_afAnchor[1], V.m_afAnchor[2]);
    e.m_vecOffset = V.m_vecPosition - e.m_vecAnchor;
    e.m_vecNormal = V.m_vecNormal;
    e.m_vecBinormal = V.m_vecBinormal;
    e.m_vecTangent = V.m_vecTangent;
    // The render vertices' shading where a volume was rendered; placed meshes are still local here.
    const IAmbientOcclusion* pOcclusion = m_pTreeModel != nullptr ? m_pTreeModel->GetAmbientOcclusion() : nullptr;
    const bool bPlaced = b.m_eGeometryType == SGeometryBatch::Meshes && b.m_pNamedObject != nullptr;
    e.m_fAmbientOcclusion = pOcclusion != nullptr && !bPlaced ? pOcclusion->ShadeVertex(V, bTwoSided) : V.m_fPositionW;
    // Lightmap generation leaves its coordinates in words 12-13; words 0-1 are a second texture
    // pair of their own (object images, stitch cylinders) and zero on most skins.
    if (pX != nullptr && !bNoLightmap)
    {
        e.m_vecLightmapTexCoord[0] = pX->m_afValues7[5];
        e.m_vecLightmapTexCoord[1] = pX->m_afValues7[6];
    }
    if (pX != nullptr)
    {
        e.m_vecAuxiliary = SVector3(pX->m_afValues7[2], pX->m_afValues7[3], pX->m_afValues7[4]);
        e.m_nBoneId = std::uint32_t(pX->m_nBoneId);
    }
    if (pMotion != nullptr)
    {
        pMotion->m_vecLodOffset = SVector3(V.m_afLodData[0], V.m_afLodData[1], V.m_afLodData[2]) - e.m_vecAnchor;
        FillWindVertexData(pMotion->m_afWind, V, GetWindStateKind());
        pMotion->m_vecWindBranch1Origin = b.m_vecWindBranch1Origin;
        pMotion->m_vecWindBranch2Origin = b.m_vecWindBranch2Origin;
    }
    e.m_fBlend = std::clamp(V.m_afLodData[3], 0.0f, 1.0f);
    e.m_vecColor[0] = float(V.m_uiColor & 0xFFu) / 255.0f;
    e.m_vecColor[1] = float((V.m_uiColor >> 8) & 0xFFu) / 255.0f;
    e.m_vecColor[2] = float((V.m_uiColor >> 16) & 0xFFu) / 255.0f;
    e.m_vecColor[3] = 1.0f;
    e.m_uObjectKeyIndex = uObjectKeyIndex;
    e.m_eGeometryType = std::uint8_t(b.m_eGeometryType);
    e.m_bWindLeaf2 = b.m_bWindLeaf2;
    e.m_bTwoSided = bTwoSided;

    float u = V.m_afTexCoords[0] + b.m_vecTileShift[0];
    float v = V.m_afTexCoords[1] + b.m_vecTileShift[1];
    if (pChart != nullptr)
    {
        const SUnwrapChart& c = *pChart;
        // An unwrapped branch chart was measured without the skin's U shift.
        if (c.m_bUnwrapped)
        {
            float afUV[2];
            GetUnshiftedUV(b, uIndex, afUV);
            u = afUV[0] + b.m_vecTileShift[0];
        }
        const float a = c.m_fAngle;
        const float r = c.m_fUserRotation;
        PlaceInChart(c, u, v);
        if (a != 0.0f)
        {
            const float fTheta = (-(a + r) * 57.2957764f) * 0.017453292f;
            e.m_vecBinormal = RotateAppendAbout(e.m_vecBinormal, e.m_vecNormal, fTheta);
            e.m_vecTangent = RotateAppendAbout(e.m_vecTangent, e.m_vecNormal, fTheta);
            e.m_vecBinormal.Normalize();
            e.m_vecTangent.Normalize();
        }
    }
    e.m_vecTexCoord[0] = u;
    e.m_vecTexCoord[1] = v;
}

std::uint32_t CTreeGeometry::AssignAppendRemap(const SAppendPass& pass, std::vector<std::int32_t>& aRemap)
{
    const auto [itLow, itHigh] = std::minmax_element(pass.m_pIndices + pass.m_nBegin, pass.m_pIndices + pass.m_nEnd);
    aRemap.assign(std::size_t(*itHigh - *itLow) + 1, -1);
    return *itLow;
}

void CTreeGeometry::CountAppendFace(SGeometryNode& node, int nCorners)
{
    if (nCorners == 3)
        ++node.m_nTriangleCount;
    else
        ++node.m_nQuadCount;
    ++node.m_nFaceCount;
}

void CTreeGeometry::PlaceMeshObjectVertices(SGeometryNode& node, const SGeometryBatch& b, std::size_t uFirst,
                                            std::size_t uEnd)
{
    if (b.m_eGeometryType != SGeometryBatch::Meshes || b.m_pNamedObject == nullptr || uFirst >= uEnd)
        return;
    SMatrix4x4 matWorld;
    b.m_pNamedObject->GetWorldMatrix(matWorld);
    // Rows of the upper 3x3 carry rotation times scale; normals take the unscaled rotation.
    SVector3 avRows[3];
    SVector3 avUnit[3];
    for (int r = 0; r < 3; ++r)
    {
        avRows[r] = SVector3(matWorld(r, 0), matWorld(r, 1), matWorld(r, 2));
        avUnit[r] = avRows[r].Normalized();
    }
    auto apply = [](const SVector3 avM[3], const SVector3& v) { return avM[0] * v.x + avM[1] * v.y + avM[2] * v.z; };
    for (std::size_t i = uFirst; i < uEnd; ++i)
    {
        SExportVertex& v = node.m_aVertices[i];
        v.m_vecAnchor = matWorld.TransformPoint(v.m_vecAnchor);
        v.m_vecOffset = apply(avRows, v.m_vecOffset);
        v.m_vecNormal = apply(avUnit, v.m_vecNormal);
        v.m_vecBinormal = apply(avUnit, v.m_vecBinormal);
        v.m_vecTangent = apply(avUnit, v.m_vecTangent);
        v.m_vecNormal.Normalize();
        v.m_vecBinormal.Normalize();
        v.m_vecTangent.Normalize();
    }
}
