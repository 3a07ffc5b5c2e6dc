/*
 * Copies rig records from the vertex edits being edited to the other levels of detail of the same
 * node and skin. A level with the same vertex count takes the records one to one. Otherwise each
 * target vertex is projected onto the source mesh by two rays, or by a closest-point search if
 * both miss, and takes the record of the nearest corner of the triangle found.
 */
#include "render/CNodeManipulator.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeVertexEdits.h"

#include <algorithm>
#include <cfloat>

namespace
{
// Of the three corners of the triangle at nFirstIndex, the source vertex nearest the point.
int RiggingNearestCorner(const SSkinMesh& mesh, int nFirstIndex, const SVector3& vecPoint)
{
    // All three corners must fit in the index buffer: with 6 indices, a first index of 3 passes
    // and 4 is refused.
    if (nFirstIndex < 0 || mesh.m_pIndices == nullptr || std::uint32_t(nFirstIndex) + 2u >= mesh.m_uiNumIndices)
        return -1;
    std::uint32_t auCorners[3];
    float afDistance[3];
    for (int k = 0; k < 3; ++k)
    {
        auCorners[k] = mesh.m_pIndices[std::uint32_t(nFirstIndex) + std::uint32_t(k)];
        if (auCorners[k] >= mesh.m_uiNumVertices)
            return -1;
        afDistance[k] = (mesh.m_pVertices[auCorners[k]].m_vecPosition - vecPoint).LengthSquared();
    }
    if (afDistance[1] < afDistance[0] && afDistance[1] < afDistance[2])
        return int(auCorners[1]);
    if (afDistance[2] < afDistance[1] && afDistance[2] < afDistance[0])
        return int(auCorners[2]);
    return int(auCorners[0]);
}
} // namespace

void CNodeManipulator::TransferRigging()
{
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pSource = GetEditedVertexRecord();
    if (pNode == nullptr || pSource == nullptr || pSource->m_pMesh == nullptr || m_pModel == nullptr)
        return;
    const SSkinMesh& source = *pSource->m_pMesh;
    const SBox& box = source.m_cBounds;
    float fProbe = 0.0f;
    // An empty box still holds its FLT_MAX markers and would give a meaningless extent, so the
    // probe then stays 0. Otherwise it scales with the mesh: extents of 2, 5 and 3 give 0.005.
    if (box.m_vecMin.x != FLT_MAX && box.m_vecMin.y != FLT_MAX && box.m_vecMin.z != FLT_MAX &&
        box.m_vecMax.x != -FLT_MAX && box.m_vecMax.y != -FLT_MAX && box.m_vecMax.z != -FLT_MAX &&
        box.m_vecMin.x <= box.m_vecMax.x && box.m_vecMin.y <= box.m_vecMax.y && box.m_vecMin.z <= box.m_vecMax.z)
    {
        const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
        fProbe = 0.001f * std::max({vecExtent.x, vecExtent.y, vecExtent.z});
    }

    m_pModel->BuildLodGeometry(true);
    CRayCast caster;
    // The caster is built once on the source mesh and serves every target level.
    caster.Build(&source, CRayCast::knClosestPoint);
    for (int nLod = 0; nLod < m_pModel->GetLodCount(); ++nLod)
    {
        SNodeVertexEdits* pTarget = pNode->GetVertexEdits(m_nSkinIndex, nLod, true);
        // The level being edited returns the source record itself and must not be copied onto
        // itself.
        if (pTarget == nullptr || pTarget == pSource)
            continue;
        // An equal vertex count is taken to mean the same vertex order, so no geometry is
        // compared.
        if (pTarget->m_pMesh != nullptr && pTarget->m_pMesh->m_uiNumVertices == source.m_uiNumVertices)
        {
            pTarget->CopyRigRecords(*pSource);
            continue;
        }
        if (pTarget->m_pMesh == nullptr)
            continue;
        const SSkinMesh& target = *pTarget->m_pMesh;
        for (std::uint32_t v = 0; v < target.m_uiNumVertices; ++v)
        {
            const SVector3& p = target.m_pVertices[v].m_vecPosition;
            const SVector3& n = target.m_pVertices[v].m_vecNormal;
            SRayHit hitA;
            SRayHit hitB;
            // One ray starts slightly behind the vertex and runs along its normal, the other
            // starts slightly in front and runs against it. The offset lets both find a surface
            // that passes through the vertex itself. The hit nearer to the vertex is used, and
            // hitB on a tie.
            const bool bA = caster.Intersect(p - n * fProbe, n, hitA, FLT_MAX);
            const bool bB = caster.Intersect(p + n * fProbe, -n, hitB, FLT_MAX);
            int nFirstIndex = -1;
            SVector3 vecHit;
            if (bA && (!bB || (hitA.m_vPoint - p).Length() < (hitB.m_vPoint - p).Length()))
            {
                nFirstIndex = hitA.m_nFirstIndex;
                vecHit = hitA.m_vPoint;
            }
            else if (bB)
            {
                nFirstIndex = hitB.m_nFirstIndex;
                vecHit = hitB.m_vPoint;
            }
            else if (!caster.ClosestPoint(p, vecHit, nFirstIndex, FLT_MAX))
            {
                continue;
            }
            const int nCorner = RiggingNearestCorner(source, nFirstIndex, vecHit);
            // The record comes whole from one source vertex, with no blending between corners. If
            // no corner is found, the target vertex keeps what it had.
            if (nCorner >= 0)
                pTarget->CopyRigRecord(*pSource, int(v), nCorner);
        }
    }
    caster.Release();
    pNode->Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}
