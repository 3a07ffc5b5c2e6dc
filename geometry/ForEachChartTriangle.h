#pragma once

#include "geometry/CTreeGeometry.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SGeometryBatch.h"

#include <cstdint>

// Calls fn(pIndices, afChart) for each triangle of the batch whose corners all exist, afChart
// holding each corner's place in texture space: the batch's tile shift added and, for unwrapped
// charts (measured without it), a branch skin's U shift removed.
template <typename FN>
void ForEachChartTriangle(const SGeometryBatch& sBatch, bool bUnwrapped, FN&& fn)
{
    int nBegin = 0;
    int nEnd = 0;
    if (!CTreeGeometry::GetBatchIndexRange(sBatch, nBegin, nEnd))
        return;
    const SSkinMesh& mesh = *sBatch.m_pMesh;
    for (int i = nBegin; i + 2 < nEnd; i += 3)
    {
        const std::uint32_t* p = mesh.m_pIndices + i;
        if (p[0] >= mesh.m_uiNumVertices || p[1] >= mesh.m_uiNumVertices || p[2] >= mesh.m_uiNumVertices)
            continue;
        float afChart[3][2];
        for (int k = 0; k < 3; ++k)
        {
            afChart[k][0] = mesh.m_pVertices[p[k]].m_afTexCoords[0];
            afChart[k][1] = mesh.m_pVertices[p[k]].m_afTexCoords[1];
            if (bUnwrapped)
                CTreeGeometry::GetUnshiftedUV(sBatch, p[k], afChart[k]);
            afChart[k][0] += sBatch.m_vecTileShift[0];
            afChart[k][1] += sBatch.m_vecTileShift[1];
        }
        fn(p, afChart);
    }
}
