#pragma once

#include "nodes/CSurfaceMeshNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

// The node of type "Decal": one mesh asset laid onto its parent's surface. The mesh is placed on
// the surface below the node's start, turned by "Decal:Rotation", and each vertex is projected
// along the parent's inward axis onto the surface, lifted by the offset and the material's height
// map. Without a library mesh the flat grid of the installed data stands in.
class CDecalNode : public TNodeType<CDecalNode, NODE_TYPE_DECAL, CSurfaceMeshNode>
{
public:
    // Template indices, in record order.
    enum ERecord
    {
        R_MESH_USE_ACTUAL_SIZE,
        R_MESH_SCALE_ABSOLUTE,
        R_MESH_SCALE_PERCENT_OF_PARENT,
        R_MESH_MESH_LOD_OFFSET,
        R_MESH_RESOLUTION,
        R_DECAL_ORIENTATION,
        R_DECAL_OFFSET,
        R_DECAL_HEIGHT_AMOUNT,
        R_DECAL_HEIGHT_ZERO,
        R_MESH_MATERIAL,
        R_DYNAMIC_LOD_WEIGHT,
        R_DYNAMIC_LOD_MESH_INDEX,
        R_DECAL_FAILURES,
        R_DECAL_FAILURES_STRETCH_LIMIT,
        R_GROWTH_SPEED_SCALE,
        R_GROWTH_TIMING_START_PCT,
        R_GROWTH_TIMING_STYLE,
        R_GROWTH_TIMING_OFFSET,
        R_GROWTH_TRANSITIONS_SIZE,
        R_GROWTH_TRANSITIONS_HEIGHT,
        R_COLLISION_STYLE,
        R_COLLISION_WEIGHT,
        R_COLLISION_PIVOT_THRESHOLD,
        R_COLLISION_SPHERE_THRESHOLD,
        R_SHADE_PRUNING_STYLE,
        R_SHADE_PRUNING_THRESHOLD,
        R_SEASON_START_OFFSET,
        R_SEASON_TIME_SCALE,
        R_SEASON_DROP_TIME,
        RECORD_COUNT
    };

    // "Decal:Failures".
    static constexpr std::int32_t knFailuresKeep = 0;
    static constexpr std::int32_t knFailuresDiscard = 1;

    CDecalNode();
    ~CDecalNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    const SharedRecordMap& SharedRecords() const override;

    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    // Decals take no per-node position edit.
    bool IsPropertyEnabled(const ZelProperty* pProperty) const;
    // Reveal: the decals grow in place; Grow: they follow their parent.
    void ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bReveal, int nLevel) override;
    float GetSurfaceArea() const;
    float GetLodSize() const override { return GetSurfaceArea(); }
    int GetManipulatorKind() const override { return 0; }

    // Projects the built mesh onto the surface node along the saved start frame's inward axis;
    // true when the projection failed (a ray missed, a back face under "Discard", or more stretch
    // than the limit allows).
    bool ProjectOntoSurface(SSkinMesh& mesh, float fScale);
    // The flat grid mesh file read from the path; null when it cannot be read.
    static std::unique_ptr<SMeshInfo> ReadGridMesh(const QString& strPath);

protected:
    bool OrientPlacement() override;
    const SMeshInfo* FallbackMesh() const override;
    bool FinishMesh(SLodGeometry& record, const SMeshInfo& mesh, int nMeshLod, float fScale,
                    const SVector3& vecPivot) override;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
};
