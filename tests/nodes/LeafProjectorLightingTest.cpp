#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "scene/forces/CForceObject.h"
#include "tests/framework/WindModeApp.h"
#include "tests/scene/ForceTestScene.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A model with one cube force off to the side of the origin, whose "Force:Normals projection" the
// test chooses, and a flat leaf of four vertices facing +Z about the origin.
class CProjectorScene
{
public:
    explicit CProjectorScene(qint32 nProjection)
    {
        m_forces.AddCubeMesh(3);
        auto* pForce = new CForceObject(nullptr);
        pForce->SetHost(std::make_unique<CForceTestHost>(&m_forces.m_assets, &m_forces.m_apForces,
                                                         &m_forces.m_bGrowth, &m_forces.m_nFrame));
        pForce->SetForceType(CForceObject::knTypeGeometry);
        // The model owns the force; the scene only prepares it.
        m_forces.m_apForces.push_back(pForce);
        m_model.AddForce(pForce, QStringLiteral("Force"));
        pForce->FindProperty(u"Mesh:Mesh")->SetInt(3);
        pForce->FindProperty(u"Force:Normals projection")->SetInt(nProjection);
        pForce->SetTranslation(SVector3(10.0f, 0.0f, 3.0f));
        m_forces.Prepare();

        m_skin.ResizeVertices(4);
        const SVector3 aPositions[4] = {SVector3(-0.5f, 0, 0), SVector3(0.5f, 0, 0), SVector3(0.5f, 1, 0),
                                        SVector3(-0.5f, 1, 0)};
        for (int v = 0; v < 4; ++v)
        {
            SMeshVertex& vertex = m_skin.m_pVertices[v];
            vertex.m_vecPosition = aPositions[v];
            vertex.m_vecNormal = SVector3(0, 0, 1);
            vertex.m_vecBinormal = SVector3(0, 1, 0);
            vertex.m_vecTangent = SVector3(1, 0, 0);
        }
    }

    // Each normal of the skin: toward the force's nearest point, or as it was without one.
    void ExpectNormals(bool bBent) const
    {
        for (std::uint32_t v = 0; v < m_skin.m_uiNumVertices; ++v)
        {
            SCOPED_TRACE(v);
            const SMeshVertex& vertex = m_skin.m_pVertices[v];
            SVector3 vecExpected(0, 0, 1);
            if (bBent)
            {
                SVector3 vecOnForce;
                ASSERT_TRUE(m_model.ClosestPointOnProjectionForces(vertex.m_vecPosition, vecOnForce));
                vecExpected = (vecOnForce - vertex.m_vecPosition).Normalized();
            }
            ExpectVectorNear(vertex.m_vecNormal, vecExpected, 1e-4f);
            // The tangent frame turns with the normal.
            EXPECT_NEAR(vertex.m_vecTangent.Dot(vertex.m_vecNormal), 0.0f, 1e-4f);
        }
    }

    CWindModeApp m_app{9};
    CTreeModel m_model;
    SForceTestScene m_forces;
    SSkinMesh m_skin;
};

// Each leaf type's lighting of the scene's skin with only its projector weight at 1.
void LightLeafMesh(CProjectorScene& scene)
{
    CLeafMeshNode templateLeaf;
    CGenerator generator(&scene.m_model, &templateLeaf);
    CLeafMeshNode leaf;
    leaf.SetGenerator(&generator);
    for (int nRecord = CLeafMeshNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY;
         nRecord <= CLeafMeshNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS; ++nRecord)
        leaf.GetParameters()[nRecord].m_base.SetFloat(0.0f);
    leaf.GetParameters()[CLeafMeshNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS].m_base.SetFloat(1.0f);
    leaf.ApplyGlobalLightingAdjustments(scene.m_skin);
    leaf.SetGenerator(nullptr);
}

void LightBatchedLeaf(CProjectorScene& scene)
{
    CBatchedLeafNode templateBatch;
    CGenerator generator(&scene.m_model, &templateBatch);
    CBatchedLeafNode batch;
    batch.SetGenerator(&generator);
    for (int nRecord = CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY;
         nRecord <= CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS; ++nRecord)
    {
        ZelProperty* pProperty = generator.GetPropertyByIndex(nRecord);
        ASSERT_TRUE(pProperty != nullptr && pProperty->IsSplineProperty());
        static_cast<CSplineProperty*>(pProperty)->SetValue(
            nRecord == CBatchedLeafNode::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS ? 1.0f : 0.0f);
    }
    SLeafPlacement placement;
    batch.ApplyGlobalLighting(scene.m_skin, 0, 4, nullptr, placement);
    batch.SetGenerator(nullptr);
}
} // namespace

// The leaf mesh and the batched leaf share the global lighting rules.
TEST(LeafGlobalLighting, ProjectorWeightTurnsNormalsTowardTheProjectingForce)
{
    struct SCase
    {
        const char* szName;
        void (*pLight)(CProjectorScene&);
        qint32 nProjection;
        bool bBent;
    };
    // Without a projecting force the projector weight has nothing to aim at; the normals stay.
    const SCase aCases[] = {
        {"leaf mesh, projection enabled", &LightLeafMesh, 1, true},
        {"leaf mesh, projection off", &LightLeafMesh, 0, false},
        {"batched leaf, projection enabled", &LightBatchedLeaf, 1, true},
        {"batched leaf, projection off", &LightBatchedLeaf, 0, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        CProjectorScene scene(c.nProjection);
        c.pLight(scene);
        scene.ExpectNormals(c.bBent);
    }
}
