/*
 * Checks that MapToPatch carries texture coordinates from the unit square into the rectangle
 * spanned by four corners.
 */
#include "mesh/STexCoordSet.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "tests/mesh/SkinMeshTestMeshes.h"

#include <gtest/gtest.h>

TEST(STexCoordSet, MapToPatchMapsTextureCoordinatesIntoTheCorners)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}, {0, 0, 0}}, {}, {{0.25f, 0.75f}, {0.5f, 0.5f}});
    STexCoordSet::MapToPatch(cMesh, {0, 0}, {1, 0}, {1, 1}, {0, 1});
    EXPECT_EQ(cMesh.m_pVertices[0].m_afTexCoords[0], 0.25f);
    EXPECT_EQ(cMesh.m_pVertices[0].m_afTexCoords[1], 0.75f);

    // The first call maps onto the unit square, so vertex 1 still holds (0.5, 0.5), the middle:
    // (4, 6).
    STexCoordSet::MapToPatch(cMesh, {2, 4}, {6, 4}, {6, 8}, {2, 8});
    EXPECT_EQ(cMesh.m_pVertices[1].m_afTexCoords[0], 4.0f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_afTexCoords[1], 6.0f);
}
