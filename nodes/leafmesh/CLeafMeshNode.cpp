/*
 * Defines the leaf mesh node's class data and its thin links to shared leaf code. A static object
 * registers the node type with a factory, the key table fixes the record numbers, and FillRecords
 * builds the templates from which the constructor sets each node's parameters. Curve and mesh
 * lookups are passed on to free functions, with the generator's model as context. The remaining
 * overrides add leaf behaviour around the CNode versions, where the order of the two calls
 * matters.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/LeafParameters.h"
#include "nodes/LeafPropertyGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/leafmesh/SLeafGrowthRecord.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/SPropertyTemplate.h"

#include <cmath>
#include <iterator>

namespace
{
// Constructed during static initialisation, so the type is registered without an explicit call.
// The factory hands out a plain new object, which its caller must take over.
const SNodeTypeRegistration s_leafMeshNodeRegistration("CLeafMeshNode",
                                                       []() -> CNode* { return new CLeafMeshNode; });

// The template keys in record order: per-node edits and the node's file data refer to records by
// their position here.
const char* const kaszLeafMeshKeys[] = {
    "Leaves:Size",
    "Leaves:Use actual size",
    "Leaves:Flip",
    "Leaves:Weld",
    "Leaves:Type",
    "Local Orientation:Sky influence",
    "Local Orientation:Fold",
    "Local Orientation:Align",
    "Local Orientation:Face",
    "Sensitivity:Parent:Amount",
    "Sensitivity:Sky",
    "Final Adjustments:Up",
    "Final Adjustments:Right",
    "Final Adjustments:Out",
    "Deformation:Fold",
    "Deformation:Curl",
    "Deformation:Scale:X",
    "Deformation:Scale:Y",
    "Deformation:Scale:Z",
    "Deformation:Vertex:Amount",
    "Deformation:Vertex:Noise",
    "Deformation:Vertex:Seed",
    "Lighting:Parent Puffiness:Amount",
    "Lighting:Puffiness",
    "Wind:Scalar",
    "Wind:Group",
    "Growth:Speed scale",
    "Growth:Transitions:Orientation style",
    "Growth:Transitions:Orientation",
    "Growth:Transitions:Curl",
    "Growth:Transitions:Fold",
    "Growth:Timing:Start %",
    "Growth:Timing:Style",
    "Growth:Timing:Offset",
    "Growth:Transitions:Size",
    "Season:Start offset",
    "Season:Time scale",
    "Season:Drop time",
    "Season:Droop",
    "Season:Curl",
    "Season:Fold",
    "Season:Fallen:Ground duration",
    "Season:Fallen:Spread",
    "Season:Fallen:Flatten",
    "Season:Fallen:Slope limit",
    "Season:Fallen:Jumble",
    "Lightmap:Weight",
    "Wind:Seed",
    "Leaves:Resolution:Mesh LOD offset",
    "Leaves:Resolution:Mesh LOD",
    "Collision:Style",
    "Collision:Take parent",
    "Collision:Weight",
    "Collision:Pivot threshold",
    "Leaves:Cross",
    "Leaves:Resolution:Size increase %",
    "Dynamic LOD:Mesh index",
    "Dynamic LOD:Weight",
    "Dynamic LOD:Scale factor",
    "Vertex Color:Red:Style",
    "Vertex Color:Red:Value",
    "Vertex Color:Green:Style",
    "Vertex Color:Green:Value",
    "Vertex Color:Blue:Style",
    "Vertex Color:Blue:Value",
    "Vertex Color:Mesh Asset:Contribution",
    "Deformation:Twist",
    "Collision:Sphere threshold",
    "Lighting:Adjustments:Up",
    "Lighting:Adjustments:Out",
    "Lighting:Adjustments:Right",
    "Leaves:Fix winding",
    "Lighting:Unify",
    "Local Orientation:Unification",
    "Sensitivity:Parent:Anchor",
    "Lighting:Parent Puffiness:Anchor",
    "Vertex Color:Mesh Asset:Style",
    "Growth:Noise:Wobble:Amount",
    "Growth:Noise:Wobble:Frequency",
    "Growth:Noise:Seed",
    "Growth:Noise:Speed:Amount",
    "Growth:Noise:Speed:Frequency",
    "Growth:Smoothing",
    "Lighting:Smooth",
    "Collision:Also remove descendants",
    "Collision:Ignore parent",
    "Leaves:+ % of parent",
    "Wind:Lock to parent",
    "Wind:Cross",
    "Forces:Align:Amount",
    "Forces:Align:Style",
    "Forces:Align:Match branch parent",
    "Forces:Geometry:Kill action",
    "Forces:Geometry:Tolerance",
    "Lighting:World up",
    "Lighting:Parent Puffiness:Anchor Shift:Position",
    "Lighting:Parent Puffiness:Anchor Shift:Amount",
    "Leaves:Keep failed welds",
    "Wind:VFX:Weight",
    "Wind:VFX:Cross",
    "Wind:VFX:Group",
    "Wind:VFX:Lock to parent",
    "Wind:Games:Weight",
    "Wind:Games:Cross",
    "Wind:Games:Lock to parent",
    "Wind:Legacy UE4/Quorvel:Weight",
    "Wind:Legacy UE4/Quorvel:Cross",
    "Wind:Legacy UE4/Quorvel:Lock to parent",
    "Wind:Lumberyard:Weight",
    "Wind:Lumberyard:Cross",
    "Leaves:Initial orientation",
    "Local Orientation:3D anchor style",
    "Lighting:Style",
    "Lighting:Global Adjustments:Tiny",
    "Lighting:Global Adjustments:Small",
    "Lighting:Global Adjustments:Medium",
    "Lighting:Global Adjustments:Large",
    "Lighting:Global Adjustments:Huge",
    "Lighting:Global Adjustments:World:Up",
    "Lighting:Global Adjustments:World:Projectors",
    "Lighting:Global Adjustments:Edit global settings...",
    "Deformation:Height",
    "Shade Pruning:Style",
    "Shade Pruning:Threshold",
    "Season:Size",
};
// Catches a missing or surplus key at compile time. It can't catch two swapped keys, which would
// silently give each the other's record number.
static_assert(std::size(kaszLeafMeshKeys) == CLeafMeshNode::RECORD_COUNT, "one key per record");
} // namespace

// The parameters live inside the node, and m_pParameters points at that array. The defaults come
// from the class templates and are filled in before the pointer is set.
CLeafMeshNode::CLeafMeshNode()
{
    ResetParametersToDefaults(m_aParameters.data(), m_aParameters.size(), GetPropertyTemplates());
    m_pParameters = m_aParameters.data();
}

CLeafMeshNode::~CLeafMeshNode() = default;

// ---- Class template ----

std::vector<QString> CLeafMeshNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Leaves"), QStringLiteral("Random Seeds:LOD"),
            QStringLiteral("Random Seeds:Vertex colors")};
}

// The array has no end marker; valid indexes run from 0 to RECORD_COUNT - 1.
const char* const* CLeafMeshNode::RecordKeys()
{
    return kaszLeafMeshKeys;
}

// The shared filler must run first, since the loops only add bits to what it wrote. Records are
// indexed without a check, so the vector needs RECORD_COUNT entries by then.
void CLeafMeshNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    FillLeafPropertyRecords(LEAF_CLASS_MESH, kaszLeafMeshKeys, RECORD_COUNT, aRecords);
    // What only the node's own edits add: a redraw, or a new set of property modes.
    for (const int nRecord : {R_LEAVES_WELD, R_LEAVES_CROSS, R_LEAVES_KEEP_FAILED_WELDS, R_FORCES_ALIGN_STYLE})
        aRecords[std::size_t(nRecord)].m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
    // These edits ask for a full reload, a wider refresh than the editor redraw above. The two
    // lists share no record.
    for (const int nRecord : {R_LEAVES_FLIP, R_WIND_GROUP, R_WIND_VFX_GROUP, R_VERTEX_COLOR_RED_STYLE,
                              R_VERTEX_COLOR_GREEN_STYLE, R_VERTEX_COLOR_BLUE_STYLE, R_VERTEX_COLOR_MESH_ASSET_STYLE,
                              R_LIGHTING_STYLE})
        aRecords[std::size_t(nRecord)].m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
}

// Holds each record number from 0 to 124 once, in an order of its own: 90, "Forces:Align:Style",
// comes first and 46, "Lightmap:Weight", last. A new key needs an entry here as well.
std::vector<int> CLeafMeshNode::ClassPropertyOrder()
{
    return {90,  89,  91,  92,  93,  1,   0,   86,  3,   97,  54,  71,  2,   110, 4,   55,  49,  48,  111, 73,  5,
            6,   7,   8,   9,   74,  10,  11,  12,  13,  121, 14,  15,  66,  19,  20,  21,  16,  17,  18,  112, 83,
            22,  75,  95,  96,  23,  72,  68,  70,  69,  94,  120, 113, 114, 115, 116, 117, 118, 119, 24,  88,  25,
            47,  87,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 26,  82,  34,  27,  28,  29,  30,
            32,  31,  33,  77,  78,  80,  81,  79,  35,  36,  37,  38,  124, 39,  40,  41,  42,  43,  45,  44,  57,
            58,  56,  59,  60,  61,  62,  63,  64,  76,  65,  51,  84,  50,  85,  52,  53,  67,  122, 123, 46};
}

const SMeshInfo& CLeafMeshNode::BuiltInLeafMesh()
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::BuiltInLeafMesh();
}

// ---- Helpers ----

CTreeModel* CLeafMeshNode::LeafModel() const
{
    // A node without a generator has no model, so callers must accept null; ResolveLeafMesh passes
    // it straight on to the lookup.
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

// Evaluates the record's curve pair at fX. When no curve is set the caller's fMissing comes back,
// so each caller picks its own neutral value, such as 1 for a factor or 0 for an offset.
float CLeafMeshNode::ParamCurve(float fX, int nRecord, float fMissing) const
{
    const SLeafCurvePair pair = ParamCurvePair(nRecord);
    return pair.IsSet() ? pair.Evaluate(fX) : fMissing;
}

SLeafCurvePair CLeafMeshNode::ParamCurvePair(int nRecord) const
{
    // The record count goes along as the limit for nRecord.
    return LeafCurvePair(*this, nRecord, RECORD_COUNT);
}

// Static, so a mesh can be looked up from a model alone; ResolveLeafMesh is the form for a node,
// which supplies its own model.
const SMeshInfo* CLeafMeshNode::LeafMeshOfId(const CTreeModel* pModel, std::int32_t nMesh)
{
    return ::LeafMeshOfId(pModel, nMesh);
}

const SMeshInfo* CLeafMeshNode::ResolveLeafMesh(std::int32_t nMesh) const
{
    return LeafMeshOfId(LeafModel(), nMesh);
}

// ---- Display-object interface ----

void CLeafMeshNode::Update()
{
    // While updates are suspended, neither the base update nor the node's own property flags are
    // touched.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    // Comes after the base update so that the node's own flags have the last word.
    ApplyOwnPropertyFlags();
}

// Without an application object the loading test is skipped and the base action still runs.
void CLeafMeshNode::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Loading and undo set properties themselves, so the whole action is ignored then, the base
    // handling included.
    if (pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo()))
        return;
    // The button is recognised by its key from the table, so renaming the key there keeps this
    // test working. The base action runs afterwards for this property too.
    if (pApp != nullptr && pProperty != nullptr &&
        pProperty->GetName() == QLatin1String(kaszLeafMeshKeys[R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS]))
        ShowGlobalLightingSettings(*this);
    CNode::OnPropertyAction(pProperty);
}

// ---- Node interface ----

QString CLeafMeshNode::GetGeometryPartName(int nPart) const
{
    // Part 0 is the front and part 1 the back; any other number yields the text "Error" and no
    // failure.
    switch (nPart)
    {
    case 0:
        return QStringLiteral("Front");
    case 1:
        return QStringLiteral("Back");
    default:
        return QStringLiteral("Error");
    }
}

// Both sides of the first level are always cleared. The base version runs only if the collision
// setting also removes descendants; otherwise the clearing stops at this leaf.
void CLeafMeshNode::ClearMeshVertexAttributes()
{
    m_aLod0.m_main.ClearVertexAttributes();
    m_aLod0.m_back.ClearVertexAttributes();
    if (ParamBool(R_COLLISION_ALSO_REMOVE_DESCENDANTS))
        CNode::ClearMeshVertexAttributes();
}

// Depends on the collision style alone; the collision weight and thresholds play no part.
bool CLeafMeshNode::IsCollisionSensitive() const
{
    return IsCollisionSensitiveStyle(ParamEnum(R_COLLISION_STYLE));
}
