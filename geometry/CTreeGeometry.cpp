#include "geometry/CTreeGeometry.h"

#include "assets/SMeshLod.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SBoneRecord.h"
#include "scene/wind/CFan.h"
#include "mesh/SSkinMesh.h"

#include <QDir>
#include <QFile>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Exporters that instance leaf meshes trust this id to name a mesh asset and level that exist;
// anything else (built-in meshes, cards, stale ids) places no asset.
int PlacedMeshAssetId(const SGeometryBatch& b, const CTreeModel* pModel)
{
    if (b.m_nMeshAssetId <= 0 || b.m_nMeshLod < 0 || pModel == nullptr || pModel->GetAssets() == nullptr
        || (b.m_eGeometryType != SGeometryBatch::Leaves && b.m_eGeometryType != SGeometryBatch::CameraFacingLeaves))
        return 0;
    const SMeshInfo* pMesh = pModel->GetAssets()->GetMesh(b.m_nMeshAssetId);
    if (pMesh == nullptr || std::size_t(b.m_nMeshLod) >= pMesh->m_vLods.size()
        || pMesh->m_vLods[std::size_t(b.m_nMeshLod)].Indices.size() < 3)
        return 0;
    return b.m_nMeshAssetId;
}
} // namespace

CTreeGeometry::CTreeGeometry(CTreeModel& model, const SExportOptions& sOptions)
    : m_sOptions(sOptions),
      m_pTreeModel(&model),
      m_sWindState(model.GetWindState().m_nKind),
      m_sWindStateBlend(WIND_KIND_GAMES),
      m_sWindStateAnim(model.GetWindState().m_nKind)
{
    m_matTransform.SetIdentity();
    if (m_sOptions.m_bSwapYZ)
        m_matTransform.RotateX(-90.0f);
    const bool abFlip[3] = {m_sOptions.m_bFlipX, m_sOptions.m_bFlipY, m_sOptions.m_bFlipZ};
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        if (abFlip[nColumn])
            for (int nRow = 0; nRow < 3; ++nRow)
                m_matTransform(nRow, nColumn) = -m_matTransform(nRow, nColumn);

    const int nUnit = m_sOptions.m_eConvertToUnit - 1;
    if (nUnit >= 0 && nUnit < CAppPreferences::UNIT_COUNT)
    {
        const float fScene = ZelSysApp::Get() != nullptr ? ZelSysApp::Get()->GetSceneUnitsScale() : 6.0f;
        m_sOptions.m_fScale *= CAppPreferences::SceneUnitMetres(nUnit) /
                               CAppPreferences::SceneUnitMetres(CAppPreferences::NearestSceneUnit(fScene));
    }
    for (float& f : m_matTransform.m_afData)
        f *= m_sOptions.m_fScale;
}

CTreeGeometry::~CTreeGeometry()
{
    // The exporter may still read the levels on a thread of its own.
    AbandonBegunExport();
    Reset(true);
}

void CTreeGeometry::Reset(bool bAlsoMaterials)
{
    m_sRoot.Clear();
    if (bAlsoMaterials)
    {
        m_mapMaterialsByName.clear();
        m_mapMaterials.clear();
        m_mapAtlasedMaterials.clear();
    }
    m_mapBones.clear();
    m_aCollisionObjects.clear();
    m_aBatches.clear();
    m_mapBakedMaterials.clear();
    m_mapSavedTextureResolutions.clear();
    RemoveTemporaryFiles();
    m_mapHeldBakes.clear();
    m_strBakeBaseName.clear();
}

void CTreeGeometry::RemoveTemporaryFiles()
{
    for (const std::string& strPath : m_aTemporaryFiles)
        QFile::remove(QString::fromStdString(strPath));
    m_aTemporaryFiles.clear();
    if (!m_strTemporaryFolder.empty())
        QDir(QString::fromStdString(m_strTemporaryFolder)).removeRecursively();
    m_strTemporaryFolder.clear();
}

void CTreeGeometry::ReserveBatches(std::size_t uMore)
{
    // A tree's leaves are a batch each: grown step by step, their list would be moved to fresh
    // memory many times over. Twice the room asked for: pages cost nothing until written, and the
    // nodes gathered after the leaves then fit without moving it once more.
    const std::size_t uNeeded = m_aBatches.size() + uMore;
    if (uNeeded > m_aBatches.capacity())
        m_aBatches.reserve(2 * std::max(uNeeded, m_aBatches.capacity()));
}

bool CTreeGeometry::SettleBatch(SGeometryBatch& b) const
{
    b.m_nLod = m_sOptions.m_nCurrentLod;
    if (b.m_pNode != nullptr)
        b.m_pNode->GetWindBranchOrigins(b.m_vecWindBranch1Origin, b.m_vecWindBranch2Origin);
    b.m_nMeshAssetId = PlacedMeshAssetId(b, m_pTreeModel);
    if (b.m_pMesh != nullptr)
    {
        if (b.m_nFirstIndex == -1)
        {
            b.m_nFirstIndex = 0;
            b.m_nEndIndex = int(b.m_pMesh->m_uiNumIndices);
        }
        if (b.m_nFirstQuadIndex == -1)
        {
            b.m_nFirstQuadIndex = 0;
            b.m_nEndQuadIndex = int(b.m_pMesh->m_uiNumQuadIndices);
        }
    }
    return b.m_nEndIndex - b.m_nFirstIndex >= 3;
}

void CTreeGeometry::AddBatch(const SGeometryBatch& sBatch)
{
    m_aBatches.push_back(sBatch);
    const bool bSurvived = SettleBatch(m_aBatches.back());
    if (!bSurvived)
        m_aBatches.pop_back();
    if (sBatch.m_pBlendMesh == nullptr)
        return;
    if (bSurvived && (m_sOptions.m_eIncludeVertexBlends == 0 || m_sOptions.m_bGameExport || !m_sOptions.m_bUnwrapUVs))
    {
        m_aBatches.back().m_nBlendMaterialId = -1;
        m_aBatches.back().m_pBlendMesh = nullptr;
    }
    if (m_sOptions.m_eIncludeVertexBlends == 0 || (!m_sOptions.m_bGameExport && m_sOptions.m_bUnwrapUVs))
        return;

    SGeometryBatch sBlend = sBatch;
    sBlend.m_nPartIndex = -1;
    sBlend.m_nMaterialId = sBatch.m_nBlendMaterialId;
    sBlend.m_pMesh = sBatch.m_pBlendMesh;
    sBlend.m_nFirstIndex = sBlend.m_nEndIndex = -1;
    sBlend.m_nFirstQuadIndex = sBlend.m_nEndQuadIndex = -1;
    sBlend.m_nBlendMaterialId = 0;
    sBlend.m_pBlendMesh = nullptr;
    sBlend.m_pLightmapParameter = nullptr;
    sBlend.m_pLightmapCurve = nullptr;
    sBlend.m_pSpineData = nullptr;
    sBlend.m_bBlend = true;
    AddBatch(sBlend);
}

void CTreeGeometry::AddItemBatches(std::size_t uItems, const ItemBatchMaker& make)
{
    const int nThreads = omp_get_max_threads();
    if (nThreads < 2 || uItems < kuParallelItems)
    {
        IExportGeometrySink::AddItemBatches(uItems, make);
        return;
    }
    // A tree's leaves, a batch or two each: made on all threads, once to count those kept per run
    // of items and once more to place them where the counts put them, in the order one thread
    // would have added them.
    const std::size_t uRuns = std::min<std::size_t>(uItems / 512, std::size_t(nThreads) * 8);
    const auto runStart = [&](std::size_t r) { return uItems * r / uRuns; };
    std::vector<std::size_t> auKept(uRuns + 1, 0);
    bool bBlend = false;
#pragma omp parallel for schedule(dynamic, 1) reduction(|| : bBlend)
    for (int r = 0; r < int(uRuns); ++r)
    {
        SGeometryBatch aBatches[knMostItemBatches];
        std::size_t uKept = 0;
        for (std::size_t i = runStart(std::size_t(r)); i < runStart(std::size_t(r) + 1); ++i)
        {
            const int nMade = make(i, aBatches);
            for (int k = 0; k < nMade; ++k)
            {
                bBlend = bBlend || aBatches[k].m_pBlendMesh != nullptr;
                uKept += SettleBatch(aBatches[k]) ? 1 : 0;
            }
        }
        auKept[std::size_t(r) + 1] = uKept;
    }
    // Blend batches follow their batch by AddBatch's own rules.
    if (bBlend)
    {
        IExportGeometrySink::AddItemBatches(uItems, make);
        return;
    }
    for (std::size_t r = 0; r < uRuns; ++r)
        auKept[r + 1] += auKept[r];
    const std::size_t uFirst = m_aBatches.size();
    const std::size_t uTotal = auKept[uRuns];
    if (uTotal == 0)
        return;
    ReserveBatches(uTotal);
    // Each batch is built where it is filled, so that its pages are first touched side by side:
    // one thread faulting them in while it wrote the batches took most of the time.
    GrowUnconstructed(m_aBatches, uFirst + uTotal);
#pragma omp parallel for schedule(dynamic, 1)
    for (int r = 0; r < int(uRuns); ++r)
    {
        SGeometryBatch aBatches[knMostItemBatches];
        std::size_t uPlace = uFirst + auKept[std::size_t(r)];
        for (std::size_t i = runStart(std::size_t(r)); i < runStart(std::size_t(r) + 1); ++i)
        {
            const int nMade = make(i, aBatches);
            for (int k = 0; k < nMade; ++k)
                if (SettleBatch(aBatches[k]))
                    ::new (&m_aBatches[uPlace++]) SGeometryBatch(aBatches[k]);
        }
    }
}

void CTreeGeometry::AddBone(const SBoneRecord& sBone, CNode* pNode)
{
    SExportBone& bone = m_mapBones[sBone.m_uiID];
    bone.m_uiId = sBone.m_uiID;
    bone.m_uiParentId = std::uint32_t(sBone.m_nParentID);
    bone.m_pNode = pNode;
    bone.m_vecStart = sBone.m_vecStart;
    bone.m_vecEnd = sBone.m_vecEnd;
    bone.m_fRadius = sBone.m_fRadius;
    bone.m_fMass = sBone.m_fMass;
    bone.m_aChildIds.clear();
}

void CTreeGeometry::AddCollisionObject(const SExportCollisionObject& sObject)
{
    m_aCollisionObjects.push_back(sObject);
}

void CTreeGeometry::CountGeometryNodes()
{
    m_nNodeCount = 0;
    std::vector<const SGeometryNode*> apStack{&m_sRoot};
    while (!apStack.empty())
    {
        const SGeometryNode* pNode = apStack.back();
        apStack.pop_back();
        ++m_nNodeCount;
        apStack.insert(apStack.end(), pNode->m_aChildren.begin(), pNode->m_aChildren.end());
    }
}

void CTreeGeometry::GetLumberyardWindSettings(float& fDetailFrequency, float& fBranchAmplitude,
                                              float& fEdgesAmplitude) const
{
    fDetailFrequency = fBranchAmplitude = fEdgesAmplitude = 0.0f;
    CFan* pFan = m_pTreeModel != nullptr ? m_pTreeModel->GetFan() : nullptr;
    if (pFan == nullptr)
        return;
    float fBending = 0.0f;
    pFan->GetLumberyardSettings(fDetailFrequency, fBranchAmplitude, fEdgesAmplitude, fBending);
}
