/*
 * Builds a small scene of force objects over one asset library, so that forces can be evaluated
 * without a model. AddForce gives each force a host of its own, and the hosts point back at the
 * scene's library, force list, growth flag and frame, so a change to those reaches the forces
 * without setting them up again. A test adds meshes and forces, sets their properties and then
 * calls Prepare, which refreshes the mesh choices and resolves the container forces, before it
 * queries them.
 */
#pragma once

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "scene/forces/CForceObject.h"
#include "scene/forces/IForceHost.h"
#include "tests/support/CubeMeshAsset.h"

#include <memory>
#include <vector>

// What a force asks of its model, answered by the test: an asset library, the force list and the
// growth frame. Generators are not part of these tests.
class CForceTestHost : public IForceHost
{
public:
    // The four pointers are borrowed and kept, so what they point at has to stay at one address
    // for as long as the host answers questions.
    CForceTestHost(CAssets* pAssets, std::vector<CForceObject*>* pForces, bool* pGrowth, std::int32_t* pFrame)
        : m_pAssets(pAssets), m_pForces(pForces), m_pGrowth(pGrowth), m_pFrame(pFrame)
    {
    }
    // The wanted name comes back unchanged, so two forces of a test may share a name.
    QString MakeUniqueForceName(const QString& strName, const CForceObject*) const override { return strName; }
    const std::vector<CForceObject*>& GetForces() const override { return *m_pForces; }
    CAssets* GetAssets() const override { return m_pAssets; }
    bool GetGrowthFrame(std::int32_t& nFrame) const override
    {
        // The frame is written even while growth is off; the return value tells whether it counts.
        nFrame = *m_pFrame;
        return *m_pGrowth;
    }
    void QueueForceUpdate(CForceObject*, bool) override {}
    void OnForceChanged(CForceObject*) override {}
    void NoteForceDisplayChange(CForceObject*) override {}
    void SetStatisticsDirty() override {}
    void SetLightmapLayoutDirty() override {}
    void SetGeneratorReferencesDirty() override {}
    void PushGlobalLighting() override {}
    void RequestFullRecompute() override {}
    CGenerator* FindGenerator(const SGUID&) const override { return nullptr; }
    SGUID GetGeneratorGuid(CGenerator*) const override { return SGUID(); }
    std::int32_t GetGeneratorPass(const CGenerator*) const override { return 0; }
    void SelectGenerators(const std::vector<CGenerator*>&) override {}
    void AppendGeneratorParts(CGenerator*, std::vector<SForceSourcePart>&) const override {}
    void AppendNodeParts(CNode*, std::vector<SForceSourcePart>&) const override {}
    void FindCollectionGenerators(std::int32_t, std::vector<CGenerator*>&) const override {}
    void ApplyLegacyCollectionSettings(CForceObject&) override {}

private:
    CAssets* m_pAssets;
    std::vector<CForceObject*>* m_pForces;
    bool* m_pGrowth;
    std::int32_t* m_pFrame;
};

// Forces over one asset library: cube meshes and the forces the test makes, prepared as a compute
// would prepare them.
struct SForceTestScene
{
    CAssets m_assets{nullptr};
    // Owns the forces. The raw list below names the same objects in the same order and is what the
    // hosts hand out.
    std::vector<std::unique_ptr<CForceObject>> m_apOwned;
    std::vector<CForceObject*> m_apForces;
    bool m_bGrowth = false;
    std::int32_t m_nFrame = 0;

    // A closed cube from -1 to 1 with outward faces, under the id.
    void AddCubeMesh(int nId, float fScale = 1.0f) { AddCubeMeshAsset(m_assets, "Cube", nId, fScale); }

    CForceObject* AddForce(std::int32_t nType, const QString& strName = QString())
    {
        // Each force lives on the heap, so the returned pointer stays good when later forces make
        // the two lists grow.
        auto pForce = std::make_unique<CForceObject>(nullptr);
        pForce->SetHost(std::make_unique<CForceTestHost>(&m_assets, &m_apForces, &m_bGrowth, &m_nFrame));
        pForce->SetForceType(nType);
        if (!strName.isEmpty())
            pForce->SetName(strName);
        m_apForces.push_back(pForce.get());
        m_apOwned.push_back(std::move(pForce));
        return m_apForces.back();
    }

    CForceObject* AddMeshForce(int nMeshId, const QString& strName = QString())
    {
        CForceObject* pForce = AddForce(CForceObject::knTypeGeometry, strName);
        pForce->FindProperty(u"Mesh:Mesh")->SetInt(nMeshId);
        return pForce;
    }

    void Prepare()
    {
        for (CForceObject* pForce : m_apForces)
        {
            // Choices follow the library, as the model's asset handlers keep them.
            CForceObject::NameList aMeshes;
            for (const CAssets::SMesh& mesh : m_assets.GetMeshes())
                aMeshes.emplace_back(QString::fromStdString(mesh.Name), mesh.ID);
            // The chosen mesh id is read before the choices are rebuilt and written back
            // afterwards, so the choice made by the test survives the rebuild.
            const qint32 nMesh = pForce->FindProperty(u"Mesh:Mesh")->GetValue().GetInt();
            pForce->RebuildCollectionProperties(aMeshes);
            pForce->FindProperty(u"Mesh:Mesh")->SetInt(nMesh);
        }
        // A second pass, so that the mesh choices of all forces are settled before the first one
        // looks for its containers among the others.
        for (CForceObject* pForce : m_apForces)
            pForce->ResolveContainerForces();
    }
};
