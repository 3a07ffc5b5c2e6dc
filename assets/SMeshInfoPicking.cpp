#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"

#include <cstdint>
#include <memory>

void SMeshInfo::BuildPickingMesh(int nLod)
{
    if (nLod < 0 || nLod >= int(m_vLods.size()))
        return;
    CAssets::SMeshLod& lod = m_vLods[nLod];

    // Picking meshes and their scenes are built and released under one lock; the ray caster takes
    // its own lock inside it, never the other way round.
#pragma omp critical(MeshPicking)
    {
        if (!lod.m_pPickingMesh)
        {
            auto pMesh = std::make_unique<SSkinMesh>();
            const std::uint32_t nIndices = std::uint32_t(lod.Indices.size());
            pMesh->ResizeIndices(nIndices);
            for (std::uint32_t i = 0; i < nIndices; ++i)
                pMesh->m_pIndices[i] = std::uint32_t(lod.Indices[i]);

            // Positions are normalised by the radius loading divided them by: the level's own when
            // unitized, else level 0's.
            const float fFileScale = Unitized || nLod == 0 ? lod.OrigScale : m_vLods[0].OrigScale;
            const std::uint32_t nVertices = std::uint32_t(lod.Vertices.size());
            pMesh->ResizeVertices(nVertices);
            for (std::uint32_t i = 0; i < nVertices; ++i)
            {
                const SMeshLodVertex& sSource = lod.Vertices[i];
                SMeshVertex& sVertex = pMesh->m_pVertices[i];
                sVertex = SMeshVertex();
                sVertex.Init();
                // At file scale, rest position alike.
                sVertex.m_vecPosition = sSource.Position * fFileScale;
                for (int k = 0; k < 3; ++k)
                    sVertex.m_afLodData[k] = sVertex.m_vecPosition[k];
                sVertex.m_vecNormal = sSource.Normal;
                sVertex.m_vecBinormal = sSource.Binormal;
                sVertex.m_vecTangent = sSource.Tangent;
                sVertex.m_afTexCoords[0] = sSource.TexCoord[0];
                sVertex.m_afTexCoords[1] = sSource.TexCoord[1];
                sVertex.m_uiColor = 0xFFFFFFFFu;

                SMeshVertexExtra& sExtra = pMesh->m_pVertexExtras[i];
                sExtra = SMeshVertexExtra();
                sExtra.Init();
                // The pair the ray caster interpolates into its hit record.
                sExtra.m_afValues7[0] = sSource.LoadedTexCoord[0];
                sExtra.m_afValues7[1] = sSource.LoadedTexCoord[1];
            }
            pMesh->SetBounds(SBox(SVector3(lod.Extents[0], lod.Extents[1], lod.Extents[2]),
                                  SVector3(lod.Extents[3], lod.Extents[4], lod.Extents[5])));
            lod.m_pPickingMesh = std::move(pMesh);
        }
        lod.m_cRayCast.Build(lod.m_pPickingMesh.get(), CRayCast::knClosestPoint);
    }
}

bool SMeshInfo::IntersectRay(const SVector3& vOrigin, const SVector3& vDirection, SMeshVertex& sHit,
                             SMeshVertexExtra& sExtra) const
{
    if (m_vLods.empty() || !m_vLods[0].m_pPickingMesh)
        return false;
    SRayHit sRayHit{};
    return m_vLods[0].m_cRayCast.IntersectInterpolated(vOrigin, vDirection, sRayHit, sHit, &sExtra, 3.4028235e38f);
}
