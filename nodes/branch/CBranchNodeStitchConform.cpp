/*
 * Fits the first rings of a branch's skin to the surface of a parent that asks for it. Vertices
 * within a band from the base cast rays from ring centres against the parent's skin, and move
 * towards the hit by a weight the parent gives for their distance along the branch.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/branch/SBranchLodGeometry.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

void CBranchNode::ConformBaseToStitchParent(SBranchLodGeometry& record)
{
    CNode* pParent = GetParentNode();
    float fInset = 0.0f;
    float fBand = 0.001f;
    float fReach = 0.0f;
    if (pParent == nullptr || !pParent->ConformsChildren(fInset, fBand, fReach))
        return;
    // Keeps the division by fBand below defined.
    fBand = std::max(fBand, 0.001f);
    const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    SSkinMesh& skin = record.m_sMainSkin;
    if (skin.m_pVertices == nullptr)
        return;
    const std::uint32_t uiKey = GetHierarchyKey();
    // The parent's answer to a ray from a ring centre; only hits within reach count.
    const auto cast = [&](const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecHit) {
        SMeshVertex vertex;
        SMeshVertexExtra extra;
        std::int32_t nTriangle = -1;
        if (!pParent->IntersectSkinRay(vecOrigin, vecDirection, 0.0f, vertex, extra, uiKey, fReach, nullptr,
                                       nTriangle))
            return false;
        vecHit = vertex.m_vecPosition;
        return (vecHit - vecOrigin).Length() < fReach;
    };

    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        const SSpinePoint& point = aPoints[i];
        // Ending here relies on the lengths rising along the spine.
        if (point.m_fLength > fBand)
            break;
        const int n = point.m_nVertexCount;
        if (point.m_nFirstVertex < 0 || n <= 0 || std::uint32_t(point.m_nFirstVertex + n) > skin.m_uiNumVertices)
            continue;
        const float fWeight = pParent->GetConformWeight(point.m_fLength / fBand);
        const SVector3 C = point.m_vecPosition;
        SMeshVertex* pRing = skin.m_pVertices + point.m_nFirstVertex;
        // Each vertex casts its own rays; the parent's casts only read.
#pragma omp parallel for schedule(static) if (!omp_in_parallel() && n >= 16)
        for (int k = 0; k < n; ++k)
        {
            SVector3& V = pRing[k].m_vecPosition;
            // An iteration writes its own vertex alone, and the direction is taken before that
            // vertex moves.
            const SVector3 D = (V - C).Normalized();
            // A ray that misses borrows the offset of the nearest earlier ring that hits.
            for (std::size_t j = i + 1; j-- > 0;)
            {
                const SVector3& Cj = aPoints[j].m_vecPosition;
                SVector3 H;
                if (cast(Cj, D, H))
                {
                    // The hit's offset is carried over to this ring's centre. With a hit 2 units
                    // out, inset 0.1 and weight 0.5, a vertex 1 unit out aims for 1.8 and ends at
                    // 1.4. Without a hit it stays put.
                    V += ((H - Cj) * (1.0f - fInset) + C - V) * fWeight;
                    break;
                }
            }
        }
    }
}
