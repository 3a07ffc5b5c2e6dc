#include "model/CGenerator.h"
#include "model/CTreeModel.h"

// What the start node calls of the model and its generator before those operations exist. The
// option setters are neutral: they keep what the model already has members for and do nothing
// else. They are weak: the real definitions replace them without any change here.
#define AV_STAND_IN [[gnu::weak]]

// ---- Generator ----

AV_STAND_IN void CGenerator::AddRenderBatch(std::int32_t /*nShaderClass*/, int /*nCopyMode*/, std::int32_t /*nValue*/,
                                            int /*nRow*/, int /*nBucket*/, std::uint32_t /*uMaterialId*/,
                                            SSkinMesh* /*pMesh*/, std::int32_t /*nCount2*/, std::int32_t /*nCount3*/,
                                            std::int32_t /*nCount1*/)
{
    // Render batches only feed the viewport; a compute without one has nothing to hand them to.
}

// ---- Start-node options of the model ----

AV_STAND_IN void CTreeModel::SetLeafCullTolerance(float /*fTolerance*/)
{
}

AV_STAND_IN void CTreeModel::SetLeafSpreadFactor(float /*fFactor*/)
{
}

AV_STAND_IN void CTreeModel::SetLeafCollisionAutomatic(std::int32_t /*nMode*/)
{
}

AV_STAND_IN void CTreeModel::SetLeafCollisionEnabled(bool /*bEnabled*/)
{
}

AV_STAND_IN void CTreeModel::SetLeafCollisionStyle(std::int32_t /*nStyle*/)
{
}

AV_STAND_IN void CTreeModel::SetProxyCulling(bool bOn)
{
    m_bProxyCulling = bOn;
    if (bOn)
        CullProxies();
    else
        RestoreProxies();
}

AV_STAND_IN void CTreeModel::SetProxyCollisionScale(float fScale, bool bCullNow)
{
    m_fProxyCollisionScale = fScale;
    if (bCullNow)
        CullProxies();
}

AV_STAND_IN void CTreeModel::SetBranchGeometryQuads(bool /*bQuads*/)
{
}

AV_STAND_IN void CTreeModel::SetLeafGeometryQuads(bool bQuads)
{
    m_bLeafGeometryQuads = bQuads;
}

AV_STAND_IN void CTreeModel::SetSubdivisionGeometryQuads(bool /*bQuads*/)
{
}

AV_STAND_IN void CTreeModel::SetComputeVertexColors(bool bCompute)
{
    m_bComputeVertexColors = bCompute;
    m_bRebuildAll = true;
    RequestAppRedraw();
}

AV_STAND_IN void CTreeModel::OnLodSettingsChanged()
{
}

AV_STAND_IN void CTreeModel::RestoreCulledLeaves(std::int32_t /*nMode*/)
{
}

AV_STAND_IN void CTreeModel::RestoreLeafPositions()
{
}

AV_STAND_IN void CTreeModel::RestoreProxies()
{
}
