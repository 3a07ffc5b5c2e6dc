/*
 * Adapts a tree model to the interface its forces call. Each host holds one raw model pointer and
 * gives a force its surroundings through it: names, assets, generators, display settings and
 * requests for recomputation. A force can thus work against IForceHost without knowing the model's
 * type.
 */
#pragma once

#include "scene/forces/IForceHost.h"

#include <memory>

class CTreeModel;

// The tree model's side of each of its forces.
class CTreeModelForceHost : public IForceHost
{
public:
    // Stores the pointer without a check or taking ownership; the model must outlive each call
    // made through the host.
    explicit CTreeModelForceHost(CTreeModel* pModel) : m_pModel(pModel) {}

    QString MakeUniqueForceName(const QString& strName, const CForceObject* pForce) const override;
    // Returned by reference, so no copy is made unless the caller makes one.
    const std::vector<CForceObject*>& GetForces() const override;
    CAssets* GetAssets() const override;
    bool GetGrowthFrame(std::int32_t& nFrame) const override;
    // The overrides from here that lack const ask for changes or report them.
    void QueueForceUpdate(CForceObject* pForce, bool bInteractive) override;
    void OnForceChanged(CForceObject* pForce) override;
    void NoteForceDisplayChange(CForceObject* pForce) override;
    void SetStatisticsDirty() override;
    void SetLightmapLayoutDirty() override;
    void SetGeneratorReferencesDirty() override;
    void PushGlobalLighting() override;
    void RequestFullRecompute() override;
    CGenerator* FindGenerator(const SGUID& guid) const override;
    SGUID GetGeneratorGuid(CGenerator* pGenerator) const override;
    std::int32_t GetGeneratorPass(const CGenerator* pGenerator) const override;
    void SelectGenerators(const std::vector<CGenerator*>& apGenerators) override;
    void AppendGeneratorParts(CGenerator* pGenerator, std::vector<SForceSourcePart>& aParts) const override;
    void AppendNodeParts(CNode* pNode, std::vector<SForceSourcePart>& aParts) const override;
    void FindCollectionGenerators(std::int32_t nMeshId, std::vector<CGenerator*>& apGenerators) const override;
    void ApplyLegacyCollectionSettings(CForceObject& force) override;
    std::int32_t GetDisplayLod() const override;
    bool IsWireframeDisplay() const override;
    bool IsLeafGeometryQuads() const override;
    std::int32_t GetWindKind() const override;
    // The array parameter is a plain pointer to the compiler, so the caller must provide room for
    // four floats.
    void GetMaterialColor(std::int32_t nMaterial, float afColor[4]) const override;

private:
    CTreeModel* m_pModel; // owns the force that owns this host
};

// Makes the model's forces the vectors nodes bend by; every model installs it when it takes a force.
void InstallSceneForceEvaluator();
