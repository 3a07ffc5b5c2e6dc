/*
 * Describes the editable properties of a node that carries a mesh and handles what the editor does
 * with them. One constant table holds a row per property; FillRecords turns each row into a
 * property template, ClassPropertyOrder gives the display order, and the action handlers take the
 * names of the two bake properties from the same table. When a property fires, OnPropertyAction
 * runs the matching bake work unless a load or undo is in progress, then passes the event on to
 * CNode. Model and mesh lookups go through the generator and give null without one.
 */
#include "nodes/branchmesh/CBranchMeshNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <iterator>

namespace
{
// Constructed during static initialisation, so the class name and its factory are handed over
// without any explicit call. The factory keeps no reference to the node it returns.
const SNodeTypeRegistration s_branchMeshNodeRegistration("CBranchMeshNode",
                                                         []() -> CNode* { return new CBranchMeshNode; });

// The largest finite float, used as an open end of a range: minus to plus this value leaves a
// property unbounded, 0 to this value only keeps it from going negative.
constexpr float kfBranchMeshBig = 3.4028235e38f;
// Does double duty: it is the second preset of every spline and curve record, and also the profile
// preset of all curve rows but two.
constexpr int knBranchMeshPresetMax = 1;
// The profile preset of the two remaining curve rows, the weld segments and the dynamic LOD mesh
// index.
constexpr int knBranchMeshPresetLinearDecay = 5;

// How a record is held: a material list, a plain property, a spline property, or a spline
// property whose profile curve the node evaluates too.
enum EBranchMeshKind : std::uint8_t
{
    BMK_LIST,
    BMK_PLAIN,
    BMK_SPLINE,
    BMK_CURVE,
};

// What a change of the property does to each node.
enum EBranchMeshReaction : std::uint8_t
{
    BMR_NODE,
    BMR_GEOMETRY,
    BMR_NONE,
};

// Rows are brace-initialised by position, so a field inserted in the middle shifts the meaning of
// every value after it in all rows.
struct SBranchMeshTemplateRow
{
    // Selects the record to fill. It must also equal the row's position in the table, because the
    // bake property names are looked up with the record number as the table index.
    int m_nRecord;
    const char* m_szKey;
    char m_cType; // 'I' integer, 'R' real, 'B' boolean
    // Each item's position is its stored value, so "Auto|Yes|No" runs from 0 to 2 and the row's
    // maximum has to be 2. "Dynamic LOD:Treat as" is the exception and brings its own values.
    const char* m_szItems; // "|"-separated enumeration, or null
    // Held as a float for every type; m_cType decides how it is read. A boolean row with 1 starts
    // out on.
    float m_fDefault;
    float m_fMinimum;
    float m_fMaximum;
    EBranchMeshKind m_eKind;
    EBranchMeshReaction m_eReaction;
    // Read for BMK_CURVE rows alone; the other kinds carry a 0 that has no effect.
    int m_nProfilePreset; // for curve records
};

using BM = CBranchMeshNode;

// clang-format off
const SBranchMeshTemplateRow kaBranchMeshRows[] = {
    {BM::R_MESH_MATERIAL, "Mesh:Material", 'I', nullptr, 0, 0, 1, BMK_LIST, BMR_NODE, 0},
    {BM::R_MESH_SCALE, "Mesh:Scale", 'R', nullptr, 1, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', nullptr, 1, 0, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_DEFORMATION_START_ABSOLUTE, "Deformation:Start:Absolute", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_DEFORMATION_START_PERCENT_OF_PARENT, "Deformation:Start:+ % of parent", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_MESH_USE_ACTUAL_SIZE, "Mesh:Use actual size", 'B', nullptr, 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_MESH_PERCENT_OF_PARENT, "Mesh:+ % of parent", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_ORIENTATION_ROTATE_X, "Orientation:Rotate:X", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_ORIENTATION_ROTATE_Y, "Orientation:Rotate:Y", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_ORIENTATION_ROTATE_Z, "Orientation:Rotate:Z", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_WELD_ENABLED, "Weld:Enabled", 'B', nullptr, 0, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_WELD_START, "Weld:Start", 'R', nullptr, 0.5f, -kfBranchMeshBig, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_WELD_DISTANCE, "Weld:Distance", 'R', nullptr, 0.5f, 0, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_WELD_CLEARANCE, "Weld:Clearance", 'R', nullptr, 0.1f, 0, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_WELD_GEOMETRY_SEGMENTS, "Weld:Geometry:Segments", 'I', nullptr, 1, 1, 15, BMK_CURVE, BMR_NODE, knBranchMeshPresetLinearDecay},
    {BM::R_WELD_GEOMETRY_SPREAD, "Weld:Geometry:Spread", 'R', nullptr, 0.1f, 0, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_WELD_GEOMETRY_SPACING, "Weld:Geometry:Spacing", 'R', nullptr, 0.1f, 0, 1, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_WELD_GEOMETRY_STRETCH, "Weld:Geometry:Stretch", 'R', nullptr, 0.1f, 0, 1, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_WELD_GEOMETRY_SHIFT, "Weld:Geometry:Shift", 'R', nullptr, 0.1f, 0, 1, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_MESH_ADJUST_SIZE_FOR_GROUP, "Mesh:Adjust size for group", 'B', nullptr, 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_MESH_GROUP_SIZE_SCALE, "Mesh:Group size scale", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_DEFORMATION_RADIAL_SCALE, "Deformation:Radial scale", 'R', nullptr, 1, 0, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_DYNAMIC_LOD_TREAT_AS, "Dynamic LOD:Treat as", 'I', "Meshes|Branches|Leaves|Fronds|Decorators", 4, 0, 4, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_DYNAMIC_LOD_WEIGHT, "Dynamic LOD:Weight", 'R', nullptr, 1, 0, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_DYNAMIC_LOD_MESH_INDEX, "Dynamic LOD:Mesh index", 'R', nullptr, 1, 0, 1, BMK_CURVE, BMR_NONE, knBranchMeshPresetLinearDecay},
    {BM::R_MESH_RESOLUTION_MESH_LOD_OFFSET, "Mesh:Resolution:Mesh LOD offset", 'I', nullptr, 0, -2.4f, 2.4f, BMK_SPLINE, BMR_GEOMETRY, 0},
    {BM::R_MESH_RESOLUTION_MESH_LOD, "Mesh:Resolution:Mesh LOD", 'R', nullptr, 1, 0, 1, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_VERTEX_COLOR_RED_STYLE, "Vertex Color:Red:Style", 'I', "Set|Offset from parent", 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_VERTEX_COLOR_RED_VALUE, "Vertex Color:Red:Value", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_VERTEX_COLOR_GREEN_STYLE, "Vertex Color:Green:Style", 'I', "Set|Offset from parent", 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_VERTEX_COLOR_GREEN_VALUE, "Vertex Color:Green:Value", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_VERTEX_COLOR_BLUE_STYLE, "Vertex Color:Blue:Style", 'I', "Set|Offset from parent", 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_VERTEX_COLOR_BLUE_VALUE, "Vertex Color:Blue:Value", 'R', nullptr, 0, -kfBranchMeshBig, kfBranchMeshBig, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
    {BM::R_VERTEX_COLOR_HIDDEN_GREEN_VALUE, "Vertex Color:Hidden Green:Value", 'R', nullptr, 0.5f, 0, 1, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_WELD_KEEP, "Weld:Keep", 'B', nullptr, 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_DEFORMATION_LOCK_TO_PARENT, "Deformation:Lock to parent", 'B', nullptr, 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_MESH_RENDER_MATERIAL, "Mesh:Render Material", 'I', nullptr, 0, 0, 1, BMK_LIST, BMR_NODE, 0},
    {BM::R_BAKE_EXPORT_MAPS_ONLY, "Bake Stitch Tools:Export maps only...", 'B', nullptr, 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_BAKE_CREATE_MATERIAL, "Bake Stitch Tools:Create and assign new material...", 'B', nullptr, 1, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_TOOLS_RESOLUTION, "Tools:Resolution", 'I', "Original|Half|Quarter|Eighth", 0, 0, 3, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_WIND_APPLY, "Wind:Apply", 'I', "Auto|Yes|No", 0, 0, 2, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_MESH_CHILD_RELATIVE_SCALE, "Mesh:Child relative scale", 'R', nullptr, 1, 0, kfBranchMeshBig, BMK_SPLINE, BMR_NODE, 0},
    {BM::R_WIND_COMPUTE_WEIGHTS_FROM_SPINES, "Wind:Compute weights from spines", 'I', "Disabled|Best guess + manual|Manual", 0, 0, 2, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_VERTEX_COLOR_MESH_ASSET_STYLE, "Vertex Color:Mesh Asset:Style", 'I', "Interpolate|Add", 0, 0, 1, BMK_PLAIN, BMR_NODE, 0},
    {BM::R_VERTEX_COLOR_MESH_ASSET_CONTRIBUTION, "Vertex Color:Mesh Asset:Contribution", 'R', nullptr, 0, 0, 1, BMK_CURVE, BMR_NODE, knBranchMeshPresetMax},
};
// clang-format on

static_assert(std::size(kaBranchMeshRows) == CBranchMeshNode::RECORD_COUNT, "one row per record");

// The order the property bar lists the records in.
const int kanBranchMeshOrder[] = {0,  36, 5,  1,  6,  19, 20, 41, 26, 25, 7,  8,  9,  35, 3,  4,  21, 10, 34, 11, 12, 13, 14,
                                  15, 16, 17, 18, 22, 23, 24, 27, 28, 29, 30, 31, 32, 33, 43, 44, 39, 38, 37, 40, 42, 2};

// Compares lengths only. A number listed twice while another is left out would still compile, so
// the list has to be kept a permutation of the record numbers by hand.
static_assert(std::size(kanBranchMeshOrder) == CBranchMeshNode::RECORD_COUNT, "every record listed once");

// Translates one row into a template record: typed default and range first, then the enumeration,
// then the flag bits that follow from the kind and the reaction, and last the extras of the two
// material lists.
void FillBranchMeshRecord(const SBranchMeshTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    record.SetTypedDefault(row.m_cType, row.m_fDefault, 0.0f);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    if (row.m_szItems != nullptr)
    {
        // For "Dynamic LOD:Treat as" the names and the values below pair up by position: Meshes 4,
        // Branches 0, Leaves 1, Fronds 2, Decorators 3. The row's default of 4 therefore means
        // Meshes, although it is the first name.
        record.m_astrEnumNames = QString::fromLatin1(row.m_szItems).split(QLatin1Char('|'));
        // "Meshes" is listed first but stored as 4.
        if (row.m_nRecord == BM::R_DYNAMIC_LOD_TREAT_AS)
            record.m_anEnumValues = {4, 0, 1, 2, 3};
    }
    std::uint8_t uA = 0;
    switch (row.m_eKind)
    {
    case BMK_SPLINE:
        // The first preset is fixed at 0, which is why a spline row's own preset goes unread. The
        // returned bits belong to flags A and would be lost if the result were dropped.
        uA = record.SetCurvePresets(0, knBranchMeshPresetMax) | SPropertyTemplate::kA4VarianceButton |
             SPropertyTemplate::kA5ValueRow;
        break;
    case BMK_CURVE:
        uA = record.SetCurvePresets(row.m_nProfilePreset, knBranchMeshPresetMax) |
             SPropertyTemplate::kA4VarianceButton | SPropertyTemplate::kA5ValueRow;
        break;
    case BMK_PLAIN:
        uA = SPropertyTemplate::kA5ValueRow;
        if (row.m_cType == 'B')
            record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
        break;
    case BMK_LIST:
        // A list gets neither curve presets nor a variance button; the two bits in flags B are
        // what set it apart from a plain property.
        uA = SPropertyTemplate::kA5ValueRow;
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        break;
    }
    // A BMR_NODE row asks for both invalidations, BMR_GEOMETRY (the mesh LOD offset) for geometry
    // alone, and BMR_NONE (the dynamic LOD mesh index) for neither.
    if (row.m_eReaction == BMR_NODE)
        uA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    else if (row.m_eReaction == BMR_GEOMETRY)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    // Assigned rather than OR-ed, so flags A hold exactly what was gathered above, whereas flags
    // B, D and E only gain bits. Any new A bit has to go into uA before this line.
    record.m_uFlagsA = uA;
    if (row.m_nRecord == BM::R_MESH_MATERIAL)
    {
        // Rows of (material, mesh choice, weight); the node's own mesh edit is its override.
        record.m_uFlagsE |= SPropertyTemplate::kE2MeshColumn;
        // The same id under which SetCustomValue, SetCustomFloat and GetCustomValue reach
        // m_nMeshOverride; change them together.
        record.m_nCustomId = 1;
        record.m_nSeedSlot = 0;
    }
    if (row.m_nRecord == BM::R_MESH_RENDER_MATERIAL)
        record.m_nSeedSlot = 0;
}
} // namespace

// ---- Class template ----

std::vector<QString> CBranchMeshNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Geometry"), QStringLiteral("Random Seeds:LOD"),
            QStringLiteral("Random Seeds:Vertex colors")};
}

void CBranchMeshNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SBranchMeshTemplateRow& row : kaBranchMeshRows)
    {
        // The row names its own slot, and a record number beyond the end of the vector is skipped
        // instead of written out of bounds.
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillBranchMeshRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
    // The tools' resolution is keyed "Tools:Resolution" in files and shown with the tools.
    if (std::size_t(R_TOOLS_RESOLUTION) < aRecords.size())
        aRecords[R_TOOLS_RESOLUTION].m_strEditorName = QStringLiteral("Bake Stitch Tools:Resolution");
}

std::vector<int> CBranchMeshNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanBranchMeshOrder), std::end(kanBranchMeshOrder));
}

// ---- Construction ----

CBranchMeshNode::CBranchMeshNode()
{
    UseParameters(m_aParameters);
}

CBranchMeshNode::~CBranchMeshNode()
{
    // Explicit calls fix the order: the levels go first, then the ray cast, whatever order the
    // members are declared in. Both happen before the base destructor runs.
    m_apLods.clear();
    m_rayCast.Release();
}

// Empties the three skins of one level; this function touches nothing else in the record.
void CBranchMeshNode::ClearSkinTriple(SLodGeometry& record)
{
    record.m_third.Clear();
    record.m_weld.Clear();
    record.m_main.Clear();
}

// Makes nCount default-constructed nodes owned by the returned vector. Despite the name, no
// settings of an existing node are copied into them.
std::vector<std::unique_ptr<CBranchMeshNode>> CBranchMeshNode::CloneArray(int nCount)
{
    // A failed construction unwinds through the vector, which destroys the nodes already made.
    std::vector<std::unique_ptr<CBranchMeshNode>> apNodes;
    // A negative count has to be clamped first: cast to size_t it would become a huge number and
    // reserve would throw. With the clamp, zero and negative counts both give an empty vector.
    apNodes.reserve(std::size_t(std::max(nCount, 0)));
    for (int i = 0; i < nCount; ++i)
        apNodes.push_back(std::make_unique<CBranchMeshNode>());
    return apNodes;
}

// Null while the node has no generator, so callers have to test the result.
CTreeModel* CBranchMeshNode::MeshModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

// Null covers several cases alike: the id -3, no generator or model, no asset library, and
// whatever GetMesh itself answers with null.
const SMeshInfo* CBranchMeshNode::FindMeshAsset(std::int32_t nMeshId) const
{
    if (nMeshId == -3)
        return nullptr;
    CTreeModel* pModel = MeshModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    return pAssets != nullptr ? pAssets->GetMesh(nMeshId) : nullptr;
}

// ---- Override slots ----

void CBranchMeshNode::SetCustomValue(int nId, std::int32_t nValue)
{
    // Ids other than 0 and 1 are ignored without any sign to the caller.
    if (nId == 0)
        m_nMeshChoice = nValue;
    else if (nId == 1)
        m_nMeshOverride = nValue;
}

void CBranchMeshNode::SetCustomFloat(int nId, float fValue)
{
    // The cast cuts toward zero, so 7.9 becomes 7 and -2.5 becomes -2. The value must fit a 32-bit
    // integer, since the conversion is undefined outside that range. Id 0 has no float form and is
    // ignored.
    if (nId == 1)
        m_nMeshOverride = std::int32_t(fValue);
}

std::int32_t CBranchMeshNode::GetCustomValue(int nId) const
{
    if (nId == 0)
        return m_nMeshChoice;
    if (nId == 1)
        return m_nMeshOverride;
    // An unknown id reads as 0, which a caller cannot tell from a slot that holds 0.
    return 0;
}

// ---- Display-object interface ----

void CBranchMeshNode::Update()
{
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    // The base update comes first, so it cannot overwrite in this call what ApplyOwnPropertyFlags
    // sets. A suspended node does neither.
    CNode::Update();
    ApplyOwnPropertyFlags();
}

bool CBranchMeshNode::IsActionProperty(ZelProperty* pProperty)
{
    // Only a node with its own property set can match here, and the match is by object identity.
    // The generator's property of the same name falls through to the base class, as does null.
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES))
    {
        for (const int nRecord : {R_BAKE_EXPORT_MAPS_ONLY, R_BAKE_CREATE_MATERIAL})
        {
            if (pProperty == GetOwnEditProperty(nRecord))
                return true;
        }
    }
    return CNode::IsActionProperty(pProperty);
}

bool CBranchMeshNode::IsToolProperty(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return false;
    // Compares by name, unlike IsActionProperty, so the generator's property and a node's own one
    // are both recognised.
    const QString strName = pProperty->GetName();
    return strName == QLatin1String(kaBranchMeshRows[R_BAKE_EXPORT_MAPS_ONLY].m_szKey) ||
           strName == QLatin1String(kaBranchMeshRows[R_BAKE_CREATE_MATERIAL].m_szKey);
}

void CBranchMeshNode::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Loading a file or applying an undo can touch these properties without the user asking for a
    // bake, so the work is held back then. The base class still gets the event at the end.
    const bool bBlocked = pApp != nullptr && (pApp->IsLoading() || pApp->IsApplyingUndo());
    if (!bBlocked && pProperty != nullptr)
    {
        const QString strName = pProperty->GetName();
        const bool bExport = strName == QLatin1String(kaBranchMeshRows[R_BAKE_EXPORT_MAPS_ONLY].m_szKey);
        const bool bCreate = strName == QLatin1String(kaBranchMeshRows[R_BAKE_CREATE_MATERIAL].m_szKey);
        // A generator of several meshes cannot bake them into one set of maps.
        const bool bSeveral = m_pGenerator != nullptr && m_pGenerator->IsSelected() &&
                              m_pGenerator->GetNodes().size() > 1;
        if ((bExport || bCreate) && bSeveral)
        {
            // Refused only while the generator itself is selected and has more than one node. With
            // three meshes and a single one picked in node mode, the generator is not selected and
            // the action goes ahead.
            ZelSysApp::PrintMessage(
                pApp, bExport ? "<alert> This operation must be done one mesh at a time.  Please go into 'node' mode, "
                                "select a mesh, and then generate the maps for it."
                              : "<alert> This operation must be done one mesh at a time.  Please go into 'node' mode, "
                                "select a mesh, and then generate the materials for it.");
        }
        else if (bExport)
        {
            QString strPath;
            BakeStitchMaps(strPath);
        }
        else if (bCreate)
        {
            const std::int32_t nMaterial = CreateStitchMaterial();
            // The new material goes into the generator's list, not into a property of this node.
            ZelProperty* pList = m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(R_MESH_RENDER_MATERIAL)
                                                         : nullptr;
            // A material id of 0 counts as no result and leaves the list alone. The
            // IsMultiProperty test is what makes the static_cast below valid.
            if (nMaterial != 0 && pList != nullptr && pList->IsMultiProperty())
            {
                auto* pRows = static_cast<ZelMultiProperty*>(pList);
                // An empty list needs a row before cell (0, 0) can be asked for. In a list of
                // three rows only the first one's material is replaced; the other two stay.
                if (pRows->GetRowCount() == 0)
                    pRows->AddRow();
                if (ZelProperty* pCell = pRows->GetChild(0, 0))
                    pCell->SetInt(nMaterial);
            }
        }
    }
    CNode::OnPropertyAction(pProperty);
}

void CBranchMeshNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                         const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object the icon path stays empty, yet the groups are still built.
    const QString strIcons =
        pApp != nullptr ? pApp->GetAppDirectory() + QStringLiteral("/../app_data/Tree Window ToolBar/") : QString();
    // Each pair is a group title and the "|"-separated property name prefixes it covers. A
    // property added under a new prefix needs an entry here as well.
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {
                               {"Mesh", "Mesh:|Lightmap:|Deformation:|Orientation:"},
                               {"Weld", "Weld:"},
                               {"Material", "Mesh:Material:|Mesh:Render Material:|Vertex Color:|Tools:"},
                               {"Wind", "Wind:"},
                               {"LOD", "Dynamic LOD:"},
                           },
                           strIcons);
}

