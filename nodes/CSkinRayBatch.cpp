/*
 * Decides once, in the constructor, whether a run of rays is worth an index over the skin; Cast
 * follows that choice for each ray. m_pSkin and m_index are set together, so a filled m_index also
 * vouches for the pointer.
 */
#include "nodes/CSkinRayBatch.h"

#include "mesh/SSkinMesh.h"
#include "nodes/CNode.h"

namespace
{
// Building the index costs about what four rays tried at every triangle cost.
constexpr std::uint32_t kuIndexedRays = 8;
constexpr std::uint32_t kuIndexedTriangles = 64;
} // namespace

CSkinRayBatch::CSkinRayBatch(CNode& surface, std::uint32_t uRays) : m_surface(surface)
{
    const SSkinMesh* pSkin = surface.GetSkinSearchedByRays();
    // The mesh counts indices, three to a triangle: 8 rays at 192 indices get an index, 7 rays or
    // 191 indices do not.
    if (pSkin == nullptr || uRays < kuIndexedRays || pSkin->m_uiNumIndices < 3 * kuIndexedTriangles)
        return;
    m_pSkin = pSkin;
    m_index.emplace(*pSkin);
}

bool CSkinRayBatch::Cast(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance,
                         SMeshVertex& vertex, SMeshVertexExtra& extra, std::uint32_t uiKey, float fMaxDistance,
                         const void* pHint, std::int32_t& nTriangle) const
{
    if (!m_index)
        return m_surface.IntersectSkinRay(vecOrigin, vecDirection, fMinDistance, vertex, extra, uiKey, fMaxDistance,
                                          pHint, nTriangle);
    return CNode::CastRayAtSkin(*m_pSkin, &*m_index, vecOrigin, vecDirection, fMinDistance, fMaxDistance, vertex,
                                extra, nTriangle);
}
