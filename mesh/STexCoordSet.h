#pragma once

#include <array>

struct SSkinMesh;

// Operations on the texture coordinates of a mesh's vertices as one set.
struct STexCoordSet
{
    // Moves the mesh's texture coordinates into a patch of a texture: (0, 0), (1, 0), (1, 1) and
    // (0, 1) go to the corners c0 to c3, everything else bilinearly between them.
    static void MapToPatch(SSkinMesh& mesh, const std::array<float, 2>& c0, const std::array<float, 2>& c1,
                           const std::array<float, 2>& c2, const std::array<float, 2>& c3);
};
