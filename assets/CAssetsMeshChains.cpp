/*
 * Looks up meshes by ID, turns their collection state on and off, and joins meshes linked through
 * MoreLodsMeshID into one list of levels. RebuildLodChains keeps that list in m_pLodChain, and
 * GetMesh hands it out in place of the mesh itself. The list holds copies of the levels, so a
 * change to a linked mesh shows there only after another rebuild.
 */
#include "assets/CAssets.h"

#include "assets/CAssetsOwner.h"
#include "assets/SMeshLod.h"

#include <set>
#include <vector>

SMeshInfo* CAssets::GetMesh(int nId)
{
    const int nIndex = FindMeshIndex(nId);
    if (nIndex < 0)
        return nullptr;
    SMesh& mesh = m_vMeshes[nIndex];
    SMeshInfo* pInfo = mesh.m_pLodChain != nullptr ? mesh.m_pLodChain : static_cast<SMeshInfo*>(&mesh);

    // Loading and chain building compute the distances, so the lock is taken only for levels
    // filled some other way.
    bool bMissing = false;
    for (const SMeshLod& lod : pInfo->m_vLods)
        bMissing = bMissing || lod.m_vVertexDistances.size() != lod.Vertices.size();
    if (bMissing)
    {
#pragma omp critical(MeshVertexDistances)
        {
            for (SMeshLod& lod : pInfo->m_vLods)
            {
                // Tested again under the lock, since another thread may have filled this level
                // while this one waited.
                if (lod.m_vVertexDistances.size() != lod.Vertices.size())
                    ComputeVertexDistances(lod);
            }
        }
    }
    return pInfo;
}

bool CAssets::IsMeshCollection(int nId) const
{
    const int nIndex = FindMeshIndex(nId);
    return nIndex >= 0 && m_vMeshes[nIndex].Collection;
}

void CAssets::SetMeshCollection(SMesh& mesh, bool bCollection)
{
    if (mesh.Collection == bCollection)
        return;
    mesh.Collection = bCollection;
    if (!bCollection)
    {
        // The flag is already off and the load result is ignored, so a failed load does not
        // restore the collection state.
        LoadMesh(mesh, -1);
        return;
    }
    mesh.m_nCollectionCount = 0;
    mesh.m_vCollectionPoint = SVector3();
    for (std::size_t i = 0; i < mesh.m_vLods.size() && i < 3; ++i)
    {
        SMeshLod& lod = mesh.m_vLods[i];
        lod.Vertices.clear();
        lod.Indices.clear();
        lod.QuadIndices.clear();
        lod.m_vVertexDistances.clear();
        lod.Extents = SMeshLod::EmptyExtents();
        lod.OrigExtents = SMeshLod::EmptyExtents();
    }
}

bool CAssets::RemoveCollectionMeshes()
{
    bool bRemoved = false;
    for (;;)
    {
        // The search starts over after each removal, so no index is carried across a change to the
        // vector.
        unsigned nIndex = 0;
        while (nIndex < m_vMeshes.size() && !m_vMeshes[nIndex].Collection)
            ++nIndex;
        if (nIndex == m_vMeshes.size())
            break;
        RemoveMesh(nIndex);
        bRemoved = true;
    }
    if (m_pTreeModel != nullptr)
        m_pTreeModel->OnMaterialAssetsChanged(true, true, true);
    return bRemoved;
}

void CAssets::RebuildLodChains()
{
    for (SMesh& mesh : m_vMeshes)
    {
        if (mesh.MoreLodsMeshID == -1)
        {
            // A mesh without a link gives up its chain, so pointers GetMesh returned for it
            // earlier become invalid.
            delete mesh.m_pLodChain;
            mesh.m_pLodChain = nullptr;
            continue;
        }
        if (mesh.m_pLodChain == nullptr)
            mesh.m_pLodChain = new SMeshInfo();
        SMeshInfo& chain = *mesh.m_pLodChain;
        chain.m_vLods.clear();
        // Takes over the shared mesh settings; the levels copied along with them are dropped next
        // and gathered anew below.
        chain = static_cast<const SMeshInfo&>(mesh);
        chain.m_vLods.clear();

        const float fFirstScale = mesh.m_vLods.empty() ? 0.0f : mesh.m_vLods[0].OrigScale;
        // A chain that comes back to a mesh already walked (a mesh naming itself) ends there.
        std::set<const SMesh*> setVisited;
        const SMesh* pMesh = &mesh;
        while (pMesh != nullptr && setVisited.insert(pMesh).second)
        {
            // Read before any level is added, so all levels of one mesh are treated alike.
            const bool bFirst = chain.m_vLods.empty();
            // Further meshes come to the first one's scale; a first mesh without a radius keeps
            // them as they are.
            const float fOwnScale = pMesh->m_vLods.empty() ? 0.0f : pMesh->m_vLods[0].OrigScale;
            // With radii 6 here and 2 for the first mesh the ratio is 3: a stored 0.5 becomes 1.5,
            // and 1.5 * 2 equals the original 0.5 * 6.
            const float fRatio = fFirstScale != 0.0f ? fOwnScale / fFirstScale : 1.0f;
            for (std::size_t i = 0; i < pMesh->m_vLods.size() && i < 3; ++i)
            {
                // Skipped levels leave no gap: if only levels 0 and 2 have triangles, they become
                // neighbours in the chain.
                if (pMesh->m_vLods[i].Indices.empty())
                    continue;
                chain.m_vLods.push_back(pMesh->m_vLods[i]);
                if (!bFirst)
                {
                    for (SMeshLodVertex& v : chain.m_vLods.back().Vertices)
                        v.Position *= fRatio;
                }
            }
            const int nNext = FindMeshIndex(pMesh->MoreLodsMeshID);
            pMesh = nNext >= 0 ? &m_vMeshes[nNext] : nullptr;
        }
        // Pads short chains with empty levels to at least three entries; linked meshes can make a
        // chain longer.
        while (chain.m_vLods.size() < 3)
            chain.m_vLods.emplace_back();
    }
}
