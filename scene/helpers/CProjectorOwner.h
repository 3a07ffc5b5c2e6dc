#pragma once

#include <cstdint>
#include <vector>

class ZelDisplayObject;
struct SSkinMesh;

// What a projector needs of the tree model that owns it: its generators and their nodes' geometry,
// seen as display objects, and the model's pass bookkeeping.
class CProjectorOwner
{
public:
    virtual ~CProjectorOwner() = default;

    // Every generator of the model, in model order.
    virtual void GetProjectorGenerators(std::vector<ZelDisplayObject*>& apGenerators) const = 0;
    // Generators placed from projector hits (their template node is a Base node).
    virtual bool IsProjectorBaseGenerator(const ZelDisplayObject* pGenerator) const = 0;
    // The tree's own generator, which no projector lists.
    virtual bool IsProjectorRootGenerator(const ZelDisplayObject* pGenerator) const = 0;
    // The generator computes in a pass before nPass and is up to date.
    virtual bool IsProjectorTargetReady(ZelDisplayObject* pGenerator, std::int32_t nPass) = 0;
    virtual std::int32_t GetProjectorSeed(ZelDisplayObject* pGenerator) = 0;
    // Reports to the base generator that a chosen target computes too late.
    virtual void ReportProjectorTargetTooLate(ZelDisplayObject* pBaseGenerator) = 0;
    // The generator's nodes (no empty slots).
    virtual void GetProjectorNodes(ZelDisplayObject* pGenerator, std::vector<ZelDisplayObject*>& apNodes) = 0;
    // The node's visible geometry parts at full detail.
    virtual void GetProjectorNodeMeshes(ZelDisplayObject* pNode, std::vector<const SSkinMesh*>& apMeshes) = 0;
    // Frees the node's own ray caster once it has been cast at.
    virtual void ReleaseProjectorNodeCaster(ZelDisplayObject* pNode) = 0;
    // A projector's settings changed: its base generators must compute again.
    virtual void NotifyProjectorChanged(ZelDisplayObject* pProjector) = 0;
};
