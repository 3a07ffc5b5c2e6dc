#include "mesh/SUvTile.h"

#include <array>
#include <map>

SUvTile::SUvTile()
{
    m_aPolygons.reserve(100);
}

void SUvTile::Weld(float /*fSnap*/)
{
    m_aVertices.clear();
    m_aExtras.clear();
    m_aIndices.clear();
    m_aVertices.reserve(3 * m_aPolygons.size());
    m_aExtras.reserve(3 * m_aPolygons.size());
    m_aIndices.reserve(3 * m_aPolygons.size());

    // Texture coordinates alone would merge corners that only share a (u, v) (mirrored or
    // repeated mappings) and move geometry; the position is part of the key.
    std::map<std::array<float, 5>, std::uint32_t> mapVertices;
    for (const SClipPolygon& sPolygon : m_aPolygons)
    {
        for (int k = 0; k < 3; ++k)
        {
            const SMeshVertex& sCorner = sPolygon.m_asCorners[k];
            const std::array<float, 5> key = {sCorner.m_afTexCoords[0], sCorner.m_afTexCoords[1],
                                              sCorner.m_vecPosition.x, sCorner.m_vecPosition.y,
                                              sCorner.m_vecPosition.z};
            const auto [it, bNew] = mapVertices.try_emplace(key, std::uint32_t(m_aVertices.size()));
            if (bNew)
            {
                m_aVertices.push_back(sCorner);
                m_aExtras.push_back(sPolygon.m_asExtras[k]);
            }
            m_aIndices.push_back(it->second);
        }
    }
}
