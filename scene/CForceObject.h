#pragma once

#include "framework/CArborvaneBaseObject.h"
#include "framework/ZelDisplayObject.h"

#include <cstdint>
#include <vector>

class CGenerator;
class CTreeModel;

// A force of the scene that bends, stops or prunes growth. Concrete force kinds derive from it; the
// defaults here describe a force that acts on nothing and takes geometry from nobody.
class CForceObject : public ZelDisplayObject, public CArborvaneBaseObject
{
public:
    // "Force:Type" of a force built from geometry.
    static constexpr std::int32_t knTypeGeometry = 6;
    // Source mode of a geometry force whose mesh is made from generators' nodes.
    static constexpr std::int32_t knSourceGenerators = 1;

    explicit CForceObject(CTreeModel* pModel);
    ~CForceObject() override;

    // "Force:Type".
    virtual std::int32_t GetForceType() const;
    virtual std::int32_t GetSourceMode() const;
    // Resolves the force's container filters; true when the force uses them.
    virtual bool ResolveContainerForces();
    // The generator is one of those the force takes its geometry from.
    virtual bool IsSourceGenerator(const CGenerator* pGenerator) const;
    // Adds the geometry of all the generator's nodes to the force's scene.
    virtual void AddSourceGenerator(CGenerator* pGenerator);
    // Appends the generators the force takes geometry from.
    virtual void GetGenerators(std::vector<CGenerator*>& apGenerators) const;
    virtual void SetLodCount(std::int32_t nLodCount);
    // A material or mesh dropped from the library; only a Geometry force takes it, with its own snapshot.
    virtual void DropMaterial(std::int32_t nMaterialId);
    virtual void DropMesh(std::int32_t nMeshId);
};
