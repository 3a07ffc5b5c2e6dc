/*
 * Tests what a mesh force offers for display and export: the levels built from its mesh, the
 * conditions for joining the exported tree and the radii of its attenuation circles. The fixture
 * makes a mesh whose three levels have 8, 6 and 4 vertices, so a vertex count alone tells which
 * mesh level a display level came from. The export case meets the conditions one after another on
 * the same force and then takes some away again.
 */
#include "scene/forces/CForceObject.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/scene/ForceTestScene.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

class CForceDisplayTest : public ::testing::Test
{
protected:
    // The cube at level 0 and smaller copies of it at levels 1 and 2, told apart by their sizes.
    CForceObject* AddForceDisplayMesh()
    {
        m_scene.AddCubeMesh(4, 2.0f);
        SMeshInfo& mesh = m_scene.m_assets.GetMeshes().back();
        // Level 1 keeps 8 - 2 = 6 vertices and level 2 keeps 8 - 4 = 4. The cube's indices are
        // replaced because they could point past the shortened vertex list; the highest new index
        // is 3, which fits both levels.
        for (int nLevel = 1; nLevel <= 2; ++nLevel)
        {
            CAssets::SMeshLod& level = mesh.m_vLods[std::size_t(nLevel)];
            level = mesh.m_vLods[0];
            level.Vertices.resize(8 - 2 * std::size_t(nLevel));
            level.Indices = {0, 1, 2, 1, 2, 3};
        }
        CForceObject* pForce = m_scene.AddMeshForce(4);
        m_scene.Prepare();
        // Material 7 becomes a choice but is not chosen, so each test starts with a force that has
        // no material.
        pForce->RebuildMaterialChoices({{QStringLiteral("Bark"), 7}});
        return pForce;
    }

    // Declared before the scene, so it exists before the first force is made and is destroyed
    // after the last one.
    CCaptureConsoleApp m_app;
    SForceTestScene m_scene;
};

} // namespace

TEST_F(CForceDisplayTest, DisplayLevelsFollowTheLevelOfDetailCurve)
{
    CForceObject* pForce = AddForceDisplayMesh();
    // The number of display levels is set apart from the mesh's own levels; BuildMeshLods then
    // picks a mesh level for each of them.
    pForce->SetLodCount(3);
    pForce->BuildMeshLods();
    ASSERT_EQ(pForce->GetMeshLods().size(), 3u);
    // The default linear decay gives 1, 0.5 and 0 over three levels: mesh levels 0, 1 and 2.
    const int anVertices[3] = {8, 6, 4};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pForce->GetMeshLods()[i]->m_nVertexCount, anVertices[i]) << i;
        EXPECT_EQ(pForce->GetMeshLods()[i]->m_pSkin->m_uiNumVertices, std::uint32_t(anVertices[i]));
    }
    // Six faces of two triangles each, so the full cube was taken and not one of the two-triangle
    // copies.
    EXPECT_EQ(pForce->GetMeshLods()[0]->m_nTriangleCount, 12);
    // Positions carry the mesh's scale; the bounds are level 0's.
    EXPECT_FLOAT_EQ(pForce->GetMeshLods()[0]->m_pSkin->m_pVertices[7].m_vecPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(pForce->GetMeshBounds().m_vecMax.z, 2.0f);

    // A lone level: the whole curve's start.
    pForce->SetLodCount(1);
    pForce->BuildMeshLods();
    ASSERT_EQ(pForce->GetMeshLods().size(), 1u);
    EXPECT_EQ(pForce->GetMeshLods()[0]->m_nVertexCount, 8);
}

TEST_F(CForceDisplayTest, OnlyAnIncludedMeshWithAMaterialJoinsTheExport)
{
    CForceObject* pForce = AddForceDisplayMesh();
    // Two display levels, so indices 0 and 1 are valid below and 2 is the first one past the end.
    // The test gets its levels without calling BuildMeshLods itself.
    pForce->SetLodCount(2);
    CForceObject::SForceExportMesh mesh;
    EXPECT_FALSE(pForce->AddToTreeGeometry(0, false, mesh)) << "no material";
    pForce->FindProperty(u"Mesh:Material:Material")->SetInt(7);
    // At the first call both the material and the include flag were missing; with the material
    // set, this refusal is down to the flag.
    EXPECT_FALSE(pForce->AddToTreeGeometry(0, false, mesh)) << "not part of the model";
    pForce->FindProperty(u"Mesh:Include in model")->SetBool(true);
    ASSERT_TRUE(pForce->AddToTreeGeometry(0, false, mesh));
    EXPECT_EQ(mesh.m_nMaterial, 7);
    ASSERT_NE(mesh.m_pSkin, nullptr);
    EXPECT_EQ(mesh.m_pSkin->GetTriangleCount(), 12u);
    EXPECT_TRUE(pForce->AddToTreeGeometry(1, false, mesh));
    EXPECT_FALSE(pForce->AddToTreeGeometry(2, false, mesh)) << "past the display levels";
    EXPECT_FALSE(pForce->AddToTreeGeometry(0, true, mesh)) << "not selected";
    // Hiding comes last because it refuses a call that was accepted above with the same arguments.
    pForce->SetHidden(true);
    EXPECT_FALSE(pForce->AddToTreeGeometry(0, false, mesh));
}

TEST_F(CForceDisplayTest, AttenuationCirclesByType)
{
    CForceObject* pForce = m_scene.AddForce(CForceObject::knTypeMagnet);
    ZelProperty* pType = pForce->FindProperty(u"Attenuation:Type");
    ZelProperty* pAlign = pForce->FindProperty(u"Attenuation:Align:Type");
    pForce->FindProperty(u"Attenuation:Distance")->SetReal(10.0);
    pForce->FindProperty(u"Attenuation:Falloff distance")->SetReal(4.0);
    // With the align attenuation off, the third radius has to stay zero while the first two follow
    // the force attenuation.
    pAlign->SetInt(CForceObject::knAttenuationNone);
    pType->SetInt(CForceObject::knAttenuationLinear);
    // The outer circle lies at the distance, 10, and the inner one where the falloff starts, 10 -
    // 4 = 6. The radii follow the property changes here without a call to Refresh.
    std::array<float, 4> afRadii = pForce->GetAttenuationCircleRadii();
    EXPECT_FLOAT_EQ(afRadii[0], 10.0f);
    EXPECT_FLOAT_EQ(afRadii[1], 6.0f);
    EXPECT_EQ(afRadii[2], 0.0f);
    // Hard: only the outer circle.
    pType->SetInt(CForceObject::knAttenuationHard);
    afRadii = pForce->GetAttenuationCircleRadii();
    EXPECT_FLOAT_EQ(afRadii[0], 10.0f);
    EXPECT_EQ(afRadii[1], 0.0f);
    pType->SetInt(CForceObject::knAttenuationNone);
    EXPECT_EQ(pForce->GetAttenuationCircleRadii(), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
}
