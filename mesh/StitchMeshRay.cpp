/*
 * Finds the closest triangle a ray hits from either side by a linear scan over the mesh, testing
 * each triangle in both windings. Only the winner's index, barycentric pair and winding are
 * remembered; its vertex and extra record are interpolated once, after the scan. Every index must
 * name a vertex, and without a hit both outputs stay untouched.
 */
#include "mesh/StitchMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "mesh/SSkinMesh.h"

#include <cfloat>
#include <utility>

// The stitch's rays start inside the surfaces they look for, so both faces count.
bool CastRayBothFaces(const SSkinMesh& mesh, const SVector3& vecOrigin, const SVector3& vecDirection,
                      SMeshVertex& hit, SMeshVertexExtra& extra)
{
    float fBest = FLT_MAX;
    std::uint32_t uiHit = 0xFFFFFFFFu;
    float fHitU = 0.0f;
    float fHitV = 0.0f;
    bool bReversed = false;
    for (std::uint32_t i = 0; i + 2 < mesh.m_uiNumIndices; i += 3)
    {
        const SVector3& a = mesh.m_pVertices[mesh.m_pIndices[i]].m_vecPosition;
        const SVector3& b = mesh.m_pVertices[mesh.m_pIndices[i + 1]].m_vecPosition;
        const SVector3& c = mesh.m_pVertices[mesh.m_pIndices[i + 2]].m_vecPosition;
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        // The strict comparison keeps the earlier triangle on equal distances; a hit at the origin
        // itself (t = 0) counts.
        if (IntersectRayTriangle(vecOrigin, vecDirection, a, b, c, t, u, v) && t >= 0.0f && t < fBest)
        {
            fBest = t;
            uiHit = i;
            fHitU = u;
            fHitV = v;
            bReversed = false;
        }
        if (IntersectRayTriangle(vecOrigin, vecDirection, c, b, a, t, u, v) && t >= 0.0f && t < fBest)
        {
            fBest = t;
            uiHit = i;
            fHitU = u;
            fHitV = v;
            bReversed = true;
        }
    }
    if (uiHit == 0xFFFFFFFFu)
        return false;
    // Weights of the corners in the mesh's own order.
    const std::uint32_t auiCorners[3] = {mesh.m_pIndices[uiHit], mesh.m_pIndices[uiHit + 1],
                                         mesh.m_pIndices[uiHit + 2]};
    float afWeights[3] = {1.0f - fHitU - fHitV, fHitU, fHitV};
    // The reversed test passed c, b, a, so its weights come out in that order: u = 0.2, v = 0.3
    // give {0.5, 0.2, 0.3}, swapped to a = 0.3, b = 0.2, c = 0.5.
    if (bReversed)
        std::swap(afWeights[0], afWeights[2]);
    const int nMode = SVertexAttributes::CurrentMode();
    const float fSecond = afWeights[1] + afWeights[2];
    // Lerp blends two records at a time, so corners 1 and 2 are combined first, then blended with
    // corner 0. When the hit is on corner 0 their weights sum to 0, and the plain copy avoids
    // dividing by it.
    SMeshVertex farCorner = mesh.m_pVertices[auiCorners[1]];
    SMeshVertexExtra farCornerExtra = mesh.m_pVertexExtras[auiCorners[1]];
    if (fSecond > 0.0f)
    {
        SMeshVertex::Lerp(farCorner, mesh.m_pVertices[auiCorners[1]], mesh.m_pVertices[auiCorners[2]],
                          afWeights[2] / fSecond, nMode);
        SMeshVertexExtra::Lerp(farCornerExtra, mesh.m_pVertexExtras[auiCorners[1]], mesh.m_pVertexExtras[auiCorners[2]],
                               afWeights[2] / fSecond);
    }
    SMeshVertex::Lerp(hit, mesh.m_pVertices[auiCorners[0]], farCorner, fSecond, nMode);
    SMeshVertexExtra::Lerp(extra, mesh.m_pVertexExtras[auiCorners[0]], farCornerExtra, fSecond);
    // Distance counts in lengths of vecDirection, which need not be a unit vector here.
    hit.m_vecPosition = vecOrigin + vecDirection * fBest;
    return true;
}

