/*
 * Fills one level of detail by hand, builds its picking mesh and checks the scaled copy and its
 * ray-cast scene, then repeats the call and tries level numbers that have nothing to build.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

TEST(SMeshInfo, BuildPickingMeshWorksAtFileScale)
{
    CCaptureConsoleApp app;
    SMeshInfo mesh;
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    // Positions are multiplied by this, so (1, 0, 0) becomes the (3, 0, 0) expected below, while
    // normals keep their unit length.
    lod.OrigScale = 3.0f;
    for (const SVector3& v : {SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(0, 1, 0)})
    {
        SMeshLodVertex sVertex;
        sVertex.Position = v;
        sVertex.Normal = SVector3(0, 0, 1);
        sVertex.LoadedTexCoord = {v.x, v.y};
        lod.Vertices.push_back(sVertex);
    }
    lod.Indices = {0, 1, 2};

    mesh.BuildPickingMesh(0);
    ASSERT_TRUE(lod.m_pPickingMesh != nullptr);
    const SSkinMesh* pMesh = lod.m_pPickingMesh.get();
    ASSERT_EQ(pMesh->m_uiNumVertices, 3u);
    ASSERT_EQ(pMesh->m_uiNumIndices, 3u);
    EXPECT_EQ(pMesh->m_pVertices[1].m_vecPosition, SVector3(3, 0, 0));
    EXPECT_EQ(pMesh->m_pVertices[2].m_vecNormal, SVector3(0, 0, 1));
    // A scene can only be committed where there is a ray tracing device, so the expectation
    // follows the machine.
    EXPECT_EQ(lod.m_cRayCast.IsCommitted(), app.GetRayTracingDevice() != nullptr);

    // Built once: a second call keeps the mesh and only builds the scene again.
    lod.m_cRayCast.Release();
    mesh.BuildPickingMesh(0);
    EXPECT_EQ(lod.m_pPickingMesh.get(), pMesh);
    EXPECT_EQ(lod.m_cRayCast.IsCommitted(), app.GetRayTracingDevice() != nullptr);

    // Level 3 was never filled and -1 is below the first index; both calls must return without
    // building anything.
    mesh.BuildPickingMesh(3);
    mesh.BuildPickingMesh(-1);
    EXPECT_TRUE(mesh.m_vLods[1].m_pPickingMesh == nullptr);
}
