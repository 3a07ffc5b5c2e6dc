/*
 * Builds the record template of the MeshDetail node, turns its placement frame and sends each
 * placed mesh to its attach style. The template joins the shared surface mesh records to twelve
 * rows of this node's own. OrientPlacement fills m_matOwnFrame and has to run first, because
 * BuildOffset and the sinking started by FinishMesh take row 1 of that frame as the direction away
 * from the surface. FinishMesh scales the distance parameters to the mesh and empties the strip
 * mesh in every case that builds no strips.
 */
#include "nodes/meshdetail/CMeshDetailNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <iterator>

namespace
{
const SNodeTypeRegistration s_meshDetailNodeRegistration("CMeshDetailNode",
                                                         []() -> CNode* { return new CMeshDetailNode; });

// The largest finite float. As a row limit it leaves a value practically unbounded, and
// OrientPlacement compares mesh extents with it to recognise a box that no vertex has grown.
constexpr float kfMeshDetailBig = 3.4028235e38f;
constexpr int knMeshDetailPresetLinearDecay = 5;
constexpr int knMeshDetailPresetExpGrowth = 6;

using MD = CMeshDetailNode;
using SM = CSurfaceMeshNode;

// clang-format off
const SM::STemplateRow kaMeshDetailRows[] = {
    {MD::R_PLACEMENT_ROTATION_X, "Placement:Rotation:X", nullptr, 'R', nullptr, 0, 0, -kfMeshDetailBig, kfMeshDetailBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {MD::R_PLACEMENT_ROTATION_Y, "Placement:Rotation:Y", nullptr, 'R', nullptr, 0, 0, -kfMeshDetailBig, kfMeshDetailBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {MD::R_PLACEMENT_ROTATION_Z, "Placement:Rotation:Z", nullptr, 'R', nullptr, 0, 0, -kfMeshDetailBig, kfMeshDetailBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {MD::R_PLACEMENT_ATTACH_STYLE, "Placement:Attach:Style", nullptr, 'I', "None|Sink edges until hidden, discard failures|Sink edges until hidden, keep failures|Wrap", 1, 0, 0, 3, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {MD::R_PLACEMENT_ATTACH_EDGES_SOURCE, "Placement:Attach:Edges source", "Placement:Attach:Edge source", 'I', "Compute|Vertex color - red|Vertex color - green|Vertex color - blue", 0, 0, 0, 3, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {MD::R_PLACEMENT_ATTACH_OFFSET, "Placement:Attach:Offset", nullptr, 'R', nullptr, 0, 0, -kfMeshDetailBig, kfMeshDetailBig, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {MD::R_BLEND_NORMALS, "Blend:Normals", nullptr, 'R', nullptr, 0.1f, 0, 0, kfMeshDetailBig, SM::RK_VALUE_PROFILE, knMeshDetailPresetExpGrowth, 0, SM::RR_REPLACE, false},
    {MD::R_BLEND_VERTEX_DISTANCE, "Blend:Vertex:Distance", nullptr, 'R', nullptr, 0, 0, 0, kfMeshDetailBig, SM::RK_SPLINE_PROFILE, knMeshDetailPresetLinearDecay, 0, SM::RR_REPLACE, false},
    {MD::R_BLEND_VERTEX_STRIP_SHIFT, "Blend:Vertex:Strip shift", nullptr, 'R', nullptr, 0, 0, -1, 1, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {MD::R_BLEND_FLATTEN, "Blend:Flatten", nullptr, 'R', nullptr, 0, 0, 0, 1, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
    {MD::R_BLEND_VERTEX_STYLE, "Blend:Vertex:Style", nullptr, 'I', "None|Vertex alpha|Vertex alpha, interior strips", 0, 0, 0, 2, SM::RK_PLAIN, 0, -1, SM::RR_REPLACE, false},
    {MD::R_BLEND_VERTEX_OFFSET, "Blend:Vertex:Offset", nullptr, 'R', nullptr, 0, 0, -1, 1, SM::RK_SPLINE, 0, 0, SM::RR_REPLACE, false},
};
// clang-format on

constexpr SM::SharedRecordMap kaMeshDetailShared = {
    MD::R_MESH_USE_ACTUAL_SIZE,    MD::R_MESH_SCALE_ABSOLUTE,       MD::R_MESH_SCALE_PERCENT_OF_PARENT,
    MD::R_MESH_MESH_LOD_OFFSET,    MD::R_MESH_RESOLUTION,           MD::R_MESH_MATERIAL,
    MD::R_DYNAMIC_LOD_WEIGHT,      MD::R_DYNAMIC_LOD_MESH_INDEX,    MD::R_GROWTH_SPEED_SCALE,
    MD::R_GROWTH_TIMING_START_PCT, MD::R_GROWTH_TIMING_STYLE,       MD::R_GROWTH_TIMING_OFFSET,
    MD::R_GROWTH_TRANSITIONS_SIZE, MD::R_GROWTH_TRANSITIONS_HEIGHT, MD::R_COLLISION_STYLE,
    MD::R_COLLISION_WEIGHT,        MD::R_COLLISION_PIVOT_THRESHOLD, MD::R_COLLISION_SPHERE_THRESHOLD,
    MD::R_SHADE_PRUNING_STYLE,     MD::R_SHADE_PRUNING_THRESHOLD,   MD::R_SEASON_START_OFFSET,
    MD::R_SEASON_TIME_SCALE,       MD::R_SEASON_DROP_TIME,
};

// The order the property bar lists the records in.
const int kanMeshDetailOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 14, 17, 18, 15, 16, 19, 11,
                                  32, 33, 34, 20, 24, 25, 22, 21, 23, 12, 13, 26, 27, 28, 29, 30, 31};

// Compares lengths, so a record added to ERecord without an entry in the order array stops the
// build. The entries are plain ERecord values: 10 followed by 14 puts Blend:Normals right after
// Placement:Attach:Offset. Inserting a record in the middle of the enum shifts the numbers behind
// it, and the array has to follow.
static_assert(std::size(kanMeshDetailOrder) == CMeshDetailNode::RECORD_COUNT, "every record listed once");
} // namespace

// ---- Class template ----

std::vector<QString> CMeshDetailNode::ClassSeedNames()
{
    return SharedSeedNames();
}

void CMeshDetailNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // The shared map names 23 template indices and the own rows the other 12, together the 35 of
    // RECORD_COUNT without overlap. A new record needs an entry in one of the two.
    FillTypeRecords(aRecords, kaMeshDetailShared, std::begin(kaMeshDetailRows), std::end(kaMeshDetailRows));
}

std::vector<int> CMeshDetailNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanMeshDetailOrder), std::end(kanMeshDetailOrder));
}

const CSurfaceMeshNode::SharedRecordMap& CMeshDetailNode::SharedRecords() const
{
    // The same map that FillRecords uses, so a shared record looked up through the node has the
    // index it was given in the template.
    return kaMeshDetailShared;
}

// ---- Construction ----

CMeshDetailNode::CMeshDetailNode()
{
    // Done in the constructor body because the array member is constructed after the base class.
    // The base receives a raw pointer into this object, and the array lives exactly as long as the
    // node.
    BindParameters(m_aParameters.data(), m_aParameters.size());
    m_nBatchKind = 11;
}

CMeshDetailNode::~CMeshDetailNode() = default;

void CMeshDetailNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                         const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    // The second string of a group lists property name prefixes separated by bars. Placement: and
    // Blend: stand in the Mesh group as well as in groups of their own.
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(true),
                           {
                               {"Mesh", "Mesh:|Placement:|Blend:"},
                               {"Orientation", "Placement:"},
                               {"Blend", "Blend:"},
                               {"Material", "Material:|Season:"},
                               {"Animation", "Growth:"},
                               {"LOD", "Dynamic LOD:"},
                               {"Post", "Post:"},
                           });
}

// ---- Placement ----

bool CMeshDetailNode::OrientPlacement()
{
    // Starting again from the start frame keeps repeated calls from adding up their rotations.
    m_matOwnFrame = m_matStartFrame;
    float fExtraX = 0.0f;
    const SMeshInfo* pMesh = FindMeshAsset(m_nMeshId);
    if (pMesh != nullptr && !pMesh->m_vLods.empty())
    {
        // Minima are in elements 0 to 2 and maxima in 3 to 5. Level 0 decides for the whole mesh,
        // and an unusable box is treated like a flat one. The thickness test is exact, so a mesh
        // only 0.001 deep in Z is not tipped.
        const std::array<float, 6>& e = pMesh->m_vLods[0].Extents;
        bool bValid = true;
        for (int k = 0; k < 3; ++k)
        {
            if (e[std::size_t(k)] == kfMeshDetailBig || e[std::size_t(k + 3)] == -kfMeshDetailBig ||
                e[std::size_t(k + 3)] < e[std::size_t(k)])
                bValid = false;
        }
        // A mesh lying in the XY plane is tipped onto the surface.
        if (!bValid || e[5] - e[2] == 0.0f)
            fExtraX = -90.0f;
    }
    // Rotations are stored in turns: 0.25 is 90 degrees, which a flat mesh's extra -90 brings back
    // to 0. Each turn acts on the frame left by the one before, so the order X, Y, Z is part of
    // the result.
    m_matOwnFrame.RotateX(ParamFloat(R_PLACEMENT_ROTATION_X) * 360.0f + fExtraX);
    m_matOwnFrame.RotateY(ParamFloat(R_PLACEMENT_ROTATION_Y) * 360.0f);
    m_matOwnFrame.RotateZ(ParamFloat(R_PLACEMENT_ROTATION_Z) * 360.0f);
    return true;
}

SVector3 CMeshDetailNode::BuildOffset(float fScale) const
{
    // The sink and wrap styles receive the offset through FinishMesh; returning it here too would
    // apply it twice.
    if (ParamInt(R_PLACEMENT_ATTACH_STYLE) != ATTACH_NONE)
        return SVector3();
    return m_matOwnFrame.GetRow(1) * (fScale * ParamFloat(R_PLACEMENT_ATTACH_OFFSET));
}

bool CMeshDetailNode::FinishMesh(SLodGeometry& record, const SMeshInfo& mesh, int nMeshLod, float fScale,
                                 const SVector3& vecPivot)
{
    const std::int32_t nStyle = ParamInt(R_PLACEMENT_ATTACH_STYLE);
    const float fOffset = ParamFloat(R_PLACEMENT_ATTACH_OFFSET) * fScale;
    if (nStyle == ATTACH_SINK_DISCARD || nStyle == ATTACH_SINK_KEEP)
    {
        const std::int32_t nBlend = ParamInt(R_BLEND_VERTEX_STYLE);
        const float fNormalDistance = ParamFloat(R_BLEND_NORMALS) * fScale;
        // A zero distance switches alpha blending off inside SinkEdges, and below it also rules
        // out strips.
        const float fAlphaDistance = nBlend == BLEND_NONE ? 0.0f : ParamFloat(R_BLEND_VERTEX_DISTANCE) * fScale;
        SinkEdges(nStyle, mesh, nMeshLod, record, fNormalDistance, fAlphaDistance, ParamFloat(R_BLEND_FLATTEN),
                  fOffset, fScale);
        // Strips must come after SinkEdges, since they select triangles by the exposure and
        // distance marks it leaves in the vertex extras.
        if (fAlphaDistance > 0.0f && nBlend == BLEND_VERTEX_ALPHA_STRIPS)
            BuildInteriorStrips(record.m_mesh, record.m_strip, fScale, vecPivot);
        else
            record.m_strip.ResetCounts();
        return true;
    }
    // Neither wrapping nor plain placement has a blend border, so strips left in the record are
    // dropped before the style is handled.
    record.m_strip.ResetCounts();
    if (nStyle == ATTACH_WRAP)
        return WrapAroundParent(mesh, nMeshLod, record.m_mesh, fOffset, fScale, vecPivot);
    return true;
}
