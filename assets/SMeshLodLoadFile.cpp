/*
 * Fills a mesh level from its file, turns the quads left in QuadIndices into triangles and widens
 * the extents over the vertices.
 */
#include "assets/SMeshLod.h"

#include "assets/MeshFileReaders.h"

#include <algorithm>
#include <string>

bool CAssets::SMeshLod::LoadFile()
{
    if (!Filename.empty())
    {
        // "leaf.obj#Stem" opens leaf.obj; the readers take the name after "#" from Filename.
        const std::size_t nHash = Filename.rfind('#');
        ReadMeshFile(nHash == std::string::npos ? Filename : Filename.substr(0, nHash), *this);
    }

    // Splits along the diagonal 1-3. A half with a repeated index is dropped, so the quad 5 6 7 7
    // gives just the triangle 5 6 7.
    for (std::size_t q = 0; q + 3 < QuadIndices.size(); q += 4)
    {
        const std::int32_t* p = &QuadIndices[q];
        if (p[0] != p[1] && p[1] != p[3] && p[0] != p[3])
            Indices.insert(Indices.end(), {p[0], p[1], p[3]});
        if (p[1] != p[2] && p[2] != p[3] && p[1] != p[3])
            Indices.insert(Indices.end(), {p[1], p[2], p[3]});
    }
    QuadIndices.clear();

    for (const SMeshLodVertex& v : Vertices)
    {
        for (int k = 0; k < 3; ++k)
        {
            Extents[k] = std::min(Extents[k], v.Position[k]);
            Extents[k + 3] = std::max(Extents[k + 3], v.Position[k]);
        }
    }
    return !Vertices.empty() && !Indices.empty();
}
