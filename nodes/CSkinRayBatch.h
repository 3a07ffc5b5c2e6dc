#pragma once

#include "mesh/CSkinRayIndex.h"

#include <cstdint>
#include <optional>

class CNode;
struct SMeshVertex;
struct SMeshVertexExtra;
struct SSkinMesh;
struct SVector3;

// Many rays in a row at one surface node's skin, as a knot or a fin casts one for each of its
// samples. Where the node's rays search one skin whole and enough rays go to a large enough skin,
// an index over it answers each from the few triangles near the ray; otherwise the node itself.
// The skin must not change while the batch lives.
class CSkinRayBatch
{
public:
    CSkinRayBatch(CNode& surface, std::uint32_t uRays);

    // As surface.IntersectSkinRay with the same arguments.
    bool Cast(const SVector3& vecOrigin, const SVector3& vecDirection, float fMinDistance, SMeshVertex& vertex,
              SMeshVertexExtra& extra, std::uint32_t uiKey, float fMaxDistance, const void* pHint,
              std::int32_t& nTriangle) const;

private:
    CNode& m_surface;
    const SSkinMesh* m_pSkin = nullptr;
    std::optional<CSkinRayIndex> m_index;
};
