#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Small meshes for the skin mesh tests.

// The vertex records byte for byte.
inline std::vector<char> Bytes(const SSkinMesh& cMesh)
{
    std::vector<char> aBytes(cMesh.m_uiNumVertices * sizeof(SMeshVertex));
    std::memcpy(aBytes.data(), static_cast<const void*>(cMesh.m_pVertices), aBytes.size());
    return aBytes;
}

inline SMeshVertex MakeVertex(const SVector3& vPosition, float u = 0.0f, float v = 0.0f)
{
    SMeshVertex sVertex;
    sVertex.m_vecPosition = vPosition;
    sVertex.m_afTexCoords[0] = u;
    sVertex.m_afTexCoords[1] = v;
    return sVertex;
}

// Replaces the mesh's geometry; texture coordinates are optional.
inline void FillSkinMesh(SSkinMesh& cMesh, const std::vector<SVector3>& aPositions,
                         const std::vector<std::uint32_t>& aIndices,
                         const std::vector<std::array<float, 2>>& aTexCoords = {})
{
    cMesh.ResetCounts();
    std::vector<SMeshVertex> aVertices;
    for (size_t i = 0; i < aPositions.size(); ++i)
        aVertices.push_back(MakeVertex(aPositions[i], i < aTexCoords.size() ? aTexCoords[i][0] : 0.0f,
                                       i < aTexCoords.size() ? aTexCoords[i][1] : 0.0f));
    cMesh.AppendVertices(aVertices, aIndices);
}

// The unit right triangle in the XY plane, counter-clockwise seen from +Z, texture coordinates
// following x and y.
inline void FillUnitTriangle(SSkinMesh& cMesh)
{
    FillSkinMesh(cMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 0}, {1, 0}, {0, 1}});
}

// A bumpy grid of nX x nY quads with a texture seam down the middle column (split vertices at the
// same positions), so that every smoothing form has shared positions and uneven triangles.
inline void FillBumpyGrid(SSkinMesh& cMesh, int nX, int nY)
{
    std::vector<SVector3> aPositions;
    std::vector<std::array<float, 2>> aTexCoords;
    std::vector<std::uint32_t> aIndices;
    const int nSeam = nX / 2;
    // Two vertex columns at the seam: the left one ends the left half, the right one starts the right.
    auto index = [&](int x, int y, bool bRightOfSeam) {
        const int nColumn = x + ((x > nSeam || (x == nSeam && bRightOfSeam)) ? 1 : 0);
        return std::uint32_t(y * (nX + 2) + nColumn);
    };
    for (int y = 0; y <= nY; ++y)
        for (int c = 0; c <= nX + 1; ++c)
        {
            const int x = c > nSeam ? c - 1 : c;
            const float fX = float(x) * 0.1f;
            const float fY = float(y) * 0.13f;
            aPositions.push_back({fX, fY, 0.2f * std::sin(3.0f * fX) * std::cos(2.0f * fY) + 0.01f * float(x % 3)});
            aTexCoords.push_back({c > nSeam ? 1.0f - fX : fX, fY * 0.5f});
        }
    for (int y = 0; y < nY; ++y)
        for (int x = 0; x < nX; ++x)
        {
            const bool bRight = x >= nSeam;
            const std::uint32_t a = index(x, y, bRight);
            const std::uint32_t b = index(x + 1, y, bRight);
            const std::uint32_t c = index(x + 1, y + 1, bRight);
            const std::uint32_t d = index(x, y + 1, bRight);
            aIndices.insert(aIndices.end(), {a, b, c, a, c, d});
        }
    FillSkinMesh(cMesh, aPositions, aIndices, aTexCoords);
}
