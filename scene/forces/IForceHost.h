#pragma once

#include "framework/SGUID.h"

#include <QString>

#include <cstdint>
#include <vector>

class CAssets;
class CForceObject;
class CGenerator;
class CNode;
struct SSkinMesh;

// One triangle part of a source node's full-detail geometry.
struct SForceSourcePart
{
    CNode* m_pNode = nullptr;
    CGenerator* m_pGenerator = nullptr;
    SSkinMesh* m_pPart = nullptr;
};

// What a force needs of the tree model that owns it. The model implements it; a force without a
// host (a lone force in a test) names itself, keeps no generators and never animates.
class IForceHost
{
public:
    virtual ~IForceHost() = default;

    virtual QString MakeUniqueForceName(const QString& strName, const CForceObject* pForce) const = 0;
    // The model's forces in model order.
    virtual const std::vector<CForceObject*>& GetForces() const = 0;
    virtual CAssets* GetAssets() const = 0;
    // True with the current frame while the timeline animates growth.
    virtual bool GetGrowthFrame(std::int32_t& nFrame) const = 0;

    virtual void QueueForceUpdate(CForceObject* pForce, bool bInteractive) = 0;
    virtual void OnForceChanged(CForceObject* pForce) = 0;
    virtual void NoteForceDisplayChange(CForceObject* pForce) = 0;
    virtual void SetStatisticsDirty() = 0;
    virtual void SetLightmapLayoutDirty() = 0;
    virtual void SetGeneratorReferencesDirty() = 0;
    virtual void PushGlobalLighting() = 0;
    virtual void RequestFullRecompute() = 0;

    // Generators, which the force knows only by pointer and GUID.
    virtual CGenerator* FindGenerator(const SGUID& guid) const = 0;
    virtual SGUID GetGeneratorGuid(CGenerator* pGenerator) const = 0;
    // The compute pass in which the generator last computed.
    virtual std::int32_t GetGeneratorPass(const CGenerator* pGenerator) const = 0;
    virtual void SelectGenerators(const std::vector<CGenerator*>& apGenerators) = 0;
    // Full-detail parts, hidden nodes included, in node order.
    virtual void AppendGeneratorParts(CGenerator* pGenerator, std::vector<SForceSourcePart>& aParts) const = 0;
    virtual void AppendNodeParts(CNode* pNode, std::vector<SForceSourcePart>& aParts) const = 0;
    // Generators in model order whose enabled mesh collections hold the mesh.
    virtual void FindCollectionGenerators(std::int32_t nMeshId, std::vector<CGenerator*>& apGenerators) const = 0;
    // Carries the force's obstruction settings into the generators whose active entries use it.
    virtual void ApplyLegacyCollectionSettings(CForceObject& force) = 0;

    // Drawing. The level of detail the viewport shows, its wireframe switch, the object the editor
    // works on, the model's leaf-quads setting and wind kind, and a library material's colour.
    virtual std::int32_t GetDisplayLod() const { return 0; }
    virtual bool IsWireframeDisplay() const { return false; }
    virtual bool IsCurrentObject(const CForceObject* /*pForce*/) const { return false; }
    virtual bool IsLeafGeometryQuads() const { return false; }
    virtual std::int32_t GetWindKind() const { return 0; }
    virtual void GetMaterialColor(std::int32_t /*nMaterial*/, float afColor[4]) const
    {
        afColor[0] = afColor[1] = afColor[2] = afColor[3] = 1.0f;
    }
};
