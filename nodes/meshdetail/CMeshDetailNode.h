#pragma once

#include "nodes/CSurfaceMeshNode.h"
#include "nodes/NodeTypes.h"
#include "nodes/SNodeParameter.h"
#include "nodes/TNodeType.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The node of type "MeshDetail": one mesh asset (a burl, a bracket fungus) placed on its parent's
// surface and joined to it by its attach style: left where it is, sunk until its edges are hidden
// in the surface and blended into it (normals, flattening, vertex alpha, with opaque strips along
// the blend border), or wrapped around the parent.
class CMeshDetailNode : public TNodeType<CMeshDetailNode, NODE_TYPE_MESH_DETAIL, CSurfaceMeshNode>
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
        R_PLACEMENT_ROTATION_X,
        R_PLACEMENT_ROTATION_Y,
        R_PLACEMENT_ROTATION_Z,
        R_PLACEMENT_ATTACH_STYLE,
        R_PLACEMENT_ATTACH_EDGES_SOURCE,
        R_PLACEMENT_ATTACH_OFFSET,
        R_MESH_MATERIAL,
        R_DYNAMIC_LOD_WEIGHT,
        R_DYNAMIC_LOD_MESH_INDEX,
        R_BLEND_NORMALS,
        R_BLEND_VERTEX_DISTANCE,
        R_BLEND_VERTEX_STRIP_SHIFT,
        R_BLEND_FLATTEN,
        R_BLEND_VERTEX_STYLE,
        R_BLEND_VERTEX_OFFSET,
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

    // "Placement:Attach:Style".
    enum EAttachStyle : std::int32_t
    {
        ATTACH_NONE,
        ATTACH_SINK_DISCARD,
        ATTACH_SINK_KEEP,
        ATTACH_WRAP,
    };
    // "Blend:Vertex:Style".
    enum EBlendStyle : std::int32_t
    {
        BLEND_NONE,
        BLEND_VERTEX_ALPHA,
        BLEND_VERTEX_ALPHA_STRIPS,
    };

    CMeshDetailNode();
    ~CMeshDetailNode() override;

    // The class template.
    static std::vector<QString> ClassSeedNames();
    static void FillRecords(std::vector<SPropertyTemplate>& aRecords);
    static std::vector<int> ClassPropertyOrder();
    const SharedRecordMap& SharedRecords() const override;

    void BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                            const std::vector<ZelProperty*>* pGeneratorProperties) override;
    float GetSurfaceArea() const { return 1.0f; }
    float GetLodSize() const override { return GetSurfaceArea(); }
    // The start frame turned by "Placement:Rotation"; details are built and edited in it.
    const SMatrix3x3& GetMeshFrame() const override { return m_matOwnFrame; }
    // Vertex edits of a detail follow the detail as a whole when it turns.
    bool GetEditFrame(SMatrix3x3& matFrame) const override
    {
        matFrame = m_matOwnFrame;
        return true;
    }
    CNode* GetSurfaceHost() const override { return GetSurfaceNode(); }
    // 1 when the detail mesh carries blended vertex alpha.
    std::int32_t GetBlendedAlpha() const { return m_nMeshRenderKey; }

    // The packed RGBA8 blend a x + b y + c (1 - x - y), channel by channel.
    static std::uint32_t InterpolateColor(std::uint32_t a, std::uint32_t b, std::uint32_t c, float x, float y);

    // ---- Attach styles ----
    void SinkEdges(std::int32_t nStyle, const SMeshInfo& mesh, int nMeshLod, SLodGeometry& record, float fNormalDistance,
                   float fAlphaDistance, float fFlatten, float fOffset, float fScale);
    // False when a vertex's ray missed and the mesh was emptied.
    bool WrapAroundParent(const SMeshInfo& mesh, int nMeshLod, SSkinMesh& detail, float fOffset, float fScale,
                          const SVector3& vecPivot);
    void BuildInteriorStrips(const SSkinMesh& detail, SSkinMesh& strip, float fScale, const SVector3& vecPivot);

protected:
    bool OrientPlacement() override;
    bool FinishMesh(SLodGeometry& record, const SMeshInfo& mesh, int nMeshLod, float fScale,
                    const SVector3& vecPivot) override;
    SVector3 BuildOffset(float fScale) const override;

    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;
    SMatrix3x3 m_matOwnFrame;
};
