/*
 * Casts a ray from above each vertex of a built mesh toward the parent's surface and moves the
 * vertex to the hit, taking over the surface's normal and blended attributes. Vertices are changed
 * in place, so a failed call leaves a partly moved mesh and the caller decides its fate. The
 * spread between the shortest and longest move serves as the measure of stretch.
 */
#include "nodes/decal/CDecalNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"
#include "model/CTreeModel.h"

#include <algorithm>
#include <limits>

bool CDecalNode::ProjectOntoSurface(SSkinMesh& mesh, float fScale)
{
    CNode* pSurface = GetSurfaceNode();
    if (mesh.m_uiNumVertices == 0)
        return false;
    // An empty mesh has nothing to fail, but vertices without a surface count as a failure.
    if (pSurface == nullptr)
        return true;
    pSurface->UpdateRayCastMesh();
    const SVector3 D = -m_matSavedFrame.GetRow(1);
    // With an offset of 0.1 and a scale of 2, the lift is 0.02.
    const float fOffset = ParamFloat(R_DECAL_OFFSET) * fScale * 0.1f;
    const float fHeightAmount = ParamFloat(R_DECAL_HEIGHT_AMOUNT) * fScale;
    const float fZero = ParamFloat(R_DECAL_HEIGHT_ZERO);
    const float fLimit = ParamFloat(R_DECAL_FAILURES_STRETCH_LIMIT) * fScale;
    const bool bDiscard = ParamInt(R_DECAL_FAILURES) == knFailuresDiscard;
    const float fHeightScale = BuildsForGrowth() ? m_pGrowth->m_fHeightTransition : 1.0f;
    const CTreeModel* pModel = SurfaceModel();
    const SSkinMesh* pSurfaceMesh = pSurface->GetGeometryPartBuffer(0, 0);
    const int nMode = SVertexAttributes::CurrentMode();

    bool bFailed = false;
    float fNearest = std::numeric_limits<float>::max();
    float fFarthest = -std::numeric_limits<float>::max();
    for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
    {
        SMeshVertex& vertex = mesh.m_pVertices[i];
        SRayHit hit;
        // The ray starts one scale outward, so a surface lying somewhat above the vertex is still
        // found. A miss leaves the vertex unmoved.
        if (!pSurface->CastRay(vertex.m_vecPosition - D * fScale, D, hit))
        {
            bFailed = true;
            continue;
        }
        // Widened to 64 bits so that adding 2 cannot overflow. A first index of 6 needs at least 9
        // indices.
        if (pSurfaceMesh != nullptr && hit.m_nFirstIndex >= 0 &&
            std::int64_t(hit.m_nFirstIndex) + 2 < std::int64_t(pSurfaceMesh->m_uiNumIndices))
        {
            const std::uint32_t* pCorner = pSurfaceMesh->m_pIndices + hit.m_nFirstIndex;
            if (pCorner[0] < pSurfaceMesh->m_uiNumVertices && pCorner[1] < pSurfaceMesh->m_uiNumVertices &&
                pCorner[2] < pSurfaceMesh->m_uiNumVertices)
            {
                const std::array<float, 3> afWeights = HitWeights(hit.m_fU, hit.m_fV);
                vertex.m_sAttributes = SVertexAttributes::Blend3(
                    pSurfaceMesh->m_pVertices[pCorner[0]], pSurfaceMesh->m_pVertices[pCorner[1]],
                    pSurfaceMesh->m_pVertices[pCorner[2]], afWeights.data(), nMode);
            }
        }
        // Measured before the vertex is moved, otherwise the distance would be lost.
        const float fDistance = (vertex.m_vecPosition - hit.m_vPoint).Length();
        fNearest = std::min(fNearest, fDistance);
        fFarthest = std::max(fFarthest, fDistance);
        const SVector3 n = hit.m_vNormal.Normalized();
        if (bDiscard && n.Dot(D) > 0.0f)
            bFailed = true;
        vertex.m_vecPosition = hit.m_vPoint - D * fOffset;
        vertex.m_vecNormal = n;
        if (fHeightAmount > 0.0f && pModel != nullptr)
        {
            const float fSample = pModel->SampleAssetMap(CAssets::c_nDisplacementHeightMap, m_nMaterialId,
                                                         vertex.m_afTexCoords[0], vertex.m_afTexCoords[1]);
            // A sample of 0.75 with a zero of 0.5 raises the vertex; one below the zero sinks it.
            vertex.m_vecPosition = vertex.m_vecPosition - D * ((fSample - fZero) * fHeightAmount * fHeightScale);
        }
        // The copies must hold the final position, after offset and height.
        vertex.m_afLodData[0] = vertex.m_vecPosition.x;
        vertex.m_afLodData[1] = vertex.m_vecPosition.y;
        vertex.m_afLodData[2] = vertex.m_vecPosition.z;
        mesh.m_pVertexExtras[i].m_vSavedPosition = vertex.m_vecPosition;
    }
    if (bFailed)
        return true;
    return fLimit < fFarthest - fNearest;
}
