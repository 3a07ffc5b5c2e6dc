/*
 * Describes a node's properties in one static table and manages its geometry levels. FillRecords
 * turns the table into property templates through FillFinRecord, and the constructor takes the
 * parameter defaults from those templates. The full mesh sits in m_FullGeometry and the lower
 * levels in m_aLodGeometry; GetLodLevel joins the two under one numbering that the buffer and part
 * queries rely on. A mesh override, stored with the node's XML, can replace or suppress the
 * generated mesh when the geometry id is asked for.
 */
#include "nodes/fin/CFinNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/SPropertyTemplate.h"
#include "nodes/fin/SFinGrowthRecord.h"

#include <QString>

#include <iterator>

namespace
{
// The object's constructor runs during static initialization and makes the class creatable by
// name. The lambda gives away a raw pointer and keeps no copy.
const SNodeTypeRegistration s_finNodeRegistration("CFinNode", []() -> CNode* { return new CFinNode; });

// The largest finite float, used in the table as a bound that means no limit.
constexpr float kfFinBig = 3.4028235e38f;
// Curve presets by their place in the framework's list.
constexpr int knFinMax = 1;
constexpr int knFinLinearGrowth = 4;
constexpr int knFinLinearDecay = 5;
constexpr int knFinExpGrowth = 6;
constexpr int knFinSCurve = 12;
constexpr int knFinResolutionAggressive = 23;

// Compact flags for the table alone. FillFinRecord translates them into the flag bytes of
// SPropertyTemplate, so a new flag has no effect until it is handled there. A row may combine
// several, as kFinGrowth does.
enum : std::uint16_t
{
    kFinNode = 1u << 0,          // a node edit re-places the node
    kFinGeometry = 1u << 1,      // a node edit rebuilds its geometry
    kFinCurveOnly = 1u << 2,     // only the curve counts, no value of its own
    kFinFull = 1u << 3,          // a change asks for a full recompute
    kFinClampProfile = 1u << 4,  // the profile curve stays in [0, 1]
    kFinAdapt = 1u << 5,         // a change refreshes the selection and the generation editor
    kFinSeed = 1u << 6,          // treated like the generator's random seeds
    kFinLodOnly = 1u << 7,       // a change does not mark the model for recomputing
    kFinCurveStyle = 1u << 8,    // drawn in one of the curve editor's other styles
    kFinMaterials = 1u << 9,
};

// Rows are filled by position, so the order of these fields must match every row of the table.
// Defaults and limits are floats even for integer and yes/no records; m_cType tells
// SetTypedDefault how to take them.
struct SFinTemplateRow
{
    // This index alone decides which record a row fills; the row's place in the table does not.
    int m_nRecord;
    const char* m_szKey;
    char m_cType; // 'R' real, 'I' integer, 'B' yes/no
    float m_fDefault;
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    // The number is also the position in the list that ClassSeedNames returns.
    int m_nSeed; // 0 fins, 1 LOD, 2 vertex colours, -1 none
    // Zero here, besides choosing the preset, withholds the variance button unless the row has a
    // variance of its own.
    int m_nParentPreset;
    int m_nProfilePreset;
    std::uint16_t m_uFlags;
    // Choices separated by '|', numbered from 0 in the order written; null for a record without
    // named choices.
    const char* m_szEnum;
};

using F = CFinNode;

// Growth rows both re-place the node and ask for a full recompute.
constexpr std::uint16_t kFinGrowth = kFinNode | kFinFull;
// Shared by the red, green and blue style rows so that their choices stay the same.
constexpr const char* kszColorStyles = "Set|Offset from parent";

// One row per record, in the order the template fills them.
// clang-format off
const SFinTemplateRow kaFinTemplateRows[] = {
    {F::R_FINS_SIZE, "Fins:Size", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_FINS_BLEND, "Fins:Blend", 'R', 1, 0, 0, 1, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_FINS_FLIP, "Fins:Flip", 'B', 1, 0, 0, 1, -1, 0, 0, kFinGeometry, nullptr},
    {F::R_FINS_TYPE, "Fins:Type", 'I', 0, 0, 0, 1, 0, 0, 0, kFinGeometry | kFinMaterials, nullptr},
    {F::R_FINS_RESOLUTION_MESH_LOD_OFFSET, "Fins:Resolution:Mesh LOD offset", 'I', 0, 0, 0, 2.9f, -1, knFinMax, 0, kFinGeometry, nullptr},
    {F::R_FINS_RESOLUTION_MESH_LOD, "Fins:Resolution:Mesh LOD", 'R', 1, 0, 0, 1, -1, 0, knFinResolutionAggressive, kFinNode | kFinCurveOnly | kFinCurveStyle, nullptr},
    {F::R_ORIENTATION_STYLE, "Orientation:Style", 'I', 0, 0, 0, 1, 0, 0, 0, kFinNode, "Protrusion|Peeling bark (all up)|Peeling bark (all down)|Peeling bark (up and down)"},
    {F::R_ORIENTATION_START_ANGLE, "Orientation:Start angle", 'R', 0, 0, -0.5f, 0.5f, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_ORIENTATION_ROLL, "Orientation:Roll", 'R', 0, 0, -1, 1, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_DEFORMATION_FOLD, "Deformation:Fold", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinMax, kFinNode, nullptr},
    {F::R_DEFORMATION_CURL, "Deformation:Curl", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_DEFORMATION_SCALE_X, "Deformation:Scale:X", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_DEFORMATION_SCALE_Y, "Deformation:Scale:Y", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_DEFORMATION_SCALE_Z, "Deformation:Scale:Z", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_DEFORMATION_VERTEX_AMOUNT, "Deformation:Vertex:Amount", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinLinearGrowth, kFinNode, nullptr},
    {F::R_DEFORMATION_VERTEX_NOISE, "Deformation:Vertex:Noise", 'R', 0.25f, 0, 0, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_DEFORMATION_VERTEX_SEED, "Deformation:Vertex:Seed", 'I', 15000, 0, 0, 30000, 0, 0, 0, kFinNode | kFinSeed, nullptr},
    {F::R_LIGHTING_PUFFINESS, "Lighting:Puffiness", 'R', 0, 0, 0, 1, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_LIGHTING_MATCH_SURFACE, "Lighting:Match surface", 'R', 0, 0, 0, 1, 0, knFinMax, knFinMax, kFinNode, nullptr},
    {F::R_WIND_RIPPLE_SCALE, "Wind:Ripple scale", 'R', 0, 0, -10, 10, 0, knFinMax, knFinExpGrowth, kFinGeometry, nullptr},
    {F::R_GROWTH_SPEED_SCALE, "Growth:Speed scale", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, knFinLinearGrowth, kFinGrowth | kFinClampProfile, nullptr},
    {F::R_GROWTH_TRANSITIONS_ORIENTATION_STYLE, "Growth:Transitions:Orientation style", 'I', 0, 0, 0, 1, 0, 0, 0, kFinGrowth, "Local + Sensitivity + Final|Sensitivity + Final|Final|Fold out"},
    {F::R_GROWTH_TRANSITIONS_ORIENTATION, "Growth:Transitions:Orientation", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinSCurve, kFinGrowth, nullptr},
    {F::R_GROWTH_TRANSITIONS_CURL, "Growth:Transitions:Curl", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinSCurve, kFinGrowth, nullptr},
    {F::R_GROWTH_TRANSITIONS_FOLD, "Growth:Transitions:Fold", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinSCurve, kFinGrowth, nullptr},
    {F::R_GROWTH_TIMING_START_PCT, "Growth:Timing:Start %", 'R', 1, 0, 0, 1, 0, knFinMax, 0, kFinGrowth | kFinClampProfile, nullptr},
    {F::R_GROWTH_TIMING_STYLE, "Growth:Timing:Style", 'I', 0, 0, 0, 1, 0, 0, 0, kFinGrowth, "In place|Parent|Parent's start and end"},
    {F::R_GROWTH_TIMING_OFFSET, "Growth:Timing:Offset", 'I', 0, 0, 0, kfFinBig, 0, knFinMax, 0, kFinGrowth | kFinClampProfile, nullptr},
    {F::R_GROWTH_TRANSITIONS_SIZE, "Growth:Transitions:Size", 'R', 1, 0, 0, 1, 0, 0, knFinSCurve, kFinGrowth | kFinCurveOnly | kFinClampProfile, nullptr},
    {F::R_SEASON_START_OFFSET, "Season:Start offset", 'R', 0, 0.05f, -0.25f, 0.25f, 0, knFinMax, 0, kFinGeometry, nullptr},
    {F::R_SEASON_TIME_SCALE, "Season:Time scale", 'R', 1, 0.05f, 0, 2, 0, knFinMax, 0, kFinGeometry, nullptr},
    {F::R_SEASON_CURL, "Season:Curl", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinLinearGrowth, kFinGeometry, nullptr},
    {F::R_SEASON_FOLD, "Season:Fold", 'R', 0, 0, -kfFinBig, kfFinBig, 0, knFinMax, knFinLinearGrowth, kFinGeometry, nullptr},
    {F::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, 0, kFinNode, nullptr},
    {F::R_COLLISION_STYLE, "Collision:Style", 'I', 0, 0, 0, 1, -1, 0, 0, kFinNode, "Everything|Ignore siblings|Knock out others only|Nothing"},
    {F::R_COLLISION_WEIGHT, "Collision:Weight", 'R', 1, 0, 0, kfFinBig, 0, knFinMax, 0, 0, nullptr},
    {F::R_COLLISION_PIVOT_THRESHOLD, "Collision:Pivot threshold", 'R', 0.2f, 0, 0, 1, 0, 0, 0, 0, nullptr},
    {F::R_DYNAMIC_LOD_WEIGHT, "Dynamic LOD:Weight", 'R', 1, 0, 0, kfFinBig, 1, knFinMax, 0, kFinNode | kFinLodOnly, nullptr},
    {F::R_DYNAMIC_LOD_MESH_INDEX, "Dynamic LOD:Mesh index", 'R', 1, 0, 0, 1, -1, 0, knFinLinearDecay, kFinCurveOnly | kFinLodOnly | kFinCurveStyle, nullptr},
    {F::R_VERTEX_COLOR_RED_STYLE, "Vertex Color:Red:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kFinNode | kFinAdapt, kszColorStyles},
    {F::R_VERTEX_COLOR_RED_VALUE, "Vertex Color:Red:Value", 'R', 0, 0, -kfFinBig, kfFinBig, 2, knFinMax, knFinMax, kFinNode, nullptr},
    {F::R_VERTEX_COLOR_GREEN_STYLE, "Vertex Color:Green:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kFinNode | kFinAdapt, kszColorStyles},
    {F::R_VERTEX_COLOR_GREEN_VALUE, "Vertex Color:Green:Value", 'R', 0, 0, -kfFinBig, kfFinBig, 2, knFinMax, knFinMax, kFinNode, nullptr},
    {F::R_VERTEX_COLOR_BLUE_STYLE, "Vertex Color:Blue:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kFinNode | kFinAdapt, kszColorStyles},
    {F::R_VERTEX_COLOR_BLUE_VALUE, "Vertex Color:Blue:Value", 'R', 0, 0, -kfFinBig, kfFinBig, 2, knFinMax, knFinMax, kFinNode, nullptr},
    {F::R_VERTEX_COLOR_MESH_CONTRIBUTION, "Vertex Color:Mesh contribution", 'R', 0, 0, 0, 1, 2, knFinMax, knFinMax, kFinNode, nullptr},
};
// clang-format on

static_assert(std::size(kaFinTemplateRows) == CFinNode::RECORD_COUNT, "one row per record");

// Expands one table row into a property template. The A flags are gathered in a local byte and
// assigned at the end, replacing what the record held, while the B to E flags are added to those
// already set.
void FillFinRecord(const SFinTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = row.m_nSeed;
    if (row.m_szEnum != nullptr)
        record.m_astrEnumNames = QString::fromLatin1(row.m_szEnum).split(QLatin1Char('|'));
    const std::uint16_t u = row.m_uFlags;
    // The profile preset is passed first, although the row lists the parent preset first. The
    // returned bits are the start of the A flags and must be kept.
    std::uint8_t uA = record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    // A variance in the row is enough by itself, as with "Season:Start offset" at 0.05. Otherwise
    // the row needs a parent preset, a seed and a value of its own: "Fins:Size" qualifies, while
    // "Fins:Resolution:Mesh LOD offset" with seed -1 does not.
    if (row.m_fVariance != 0.0f || (row.m_nParentPreset != 0 && row.m_nSeed >= 0 && (u & kFinCurveOnly) == 0))
        uA |= SPropertyTemplate::kA4VarianceButton;
    // A curve-only record has no number to edit, so it gets no value row.
    if ((u & kFinCurveOnly) == 0)
        uA |= SPropertyTemplate::kA5ValueRow;
    if ((u & kFinCurveStyle) != 0)
        uA |= SPropertyTemplate::kA3SecondEditorColor;
    if ((u & kFinNode) != 0)
        uA |= SPropertyTemplate::kA6InvalidateNode;
    if ((u & kFinGeometry) != 0)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    // Assigned only after all the tests above, since an earlier write would miss the later bits.
    record.m_uFlagsA = uA;
    if ((u & kFinMaterials) != 0)
    {
        // Rows of (material, mesh, weight).
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        record.m_uFlagsE |= SPropertyTemplate::kE2MeshColumn;
    }
    // Set for the vertex colour style rows. One table flag needs two template flags, one for the
    // editor and one for the reload.
    if ((u & kFinAdapt) != 0)
    {
        record.m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
        record.m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
    }
    if ((u & kFinClampProfile) != 0)
        record.m_uFlagsC |= SPropertyTemplate::kC6ProfileClamp;
    if ((u & kFinFull) != 0)
        record.m_uFlagsD |= SPropertyTemplate::kD7FullRecompute;
    if ((u & kFinLodOnly) != 0)
        record.m_uFlagsE |= SPropertyTemplate::kE0LightChange;
    if ((u & kFinSeed) != 0)
        record.m_uFlagsE |= SPropertyTemplate::kE1Seed;
}
} // namespace

CFinNode::CFinNode()
{
    // The templates supply the default for each parameter, so the node starts with the values of
    // the table above.
    ResetParametersToDefaults(m_aFinParameters.data(), m_aFinParameters.size(), GetPropertyTemplates());
    // The base works through this pointer; the array it points into belongs to the node and lives
    // as long as it does.
    m_pParameters = m_aFinParameters.data();
}

CFinNode::~CFinNode() = default;

// ---- Class template ----

std::vector<QString> CFinNode::ClassSeedNames()
{
    // The order is fixed by m_nSeed in the table: slot 0 is fins, 1 is LOD and 2 is vertex
    // colours. Reordering the names would tie records to the wrong seed.
    return {QStringLiteral("Random Seeds:Fins"), QStringLiteral("Random Seeds:LOD"),
            QStringLiteral("Random Seeds:Vertex colors")};
}

void CFinNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SFinTemplateRow& row : kaFinTemplateRows)
    {
        // The vector must be sized before the call, since records are filled by index and never
        // appended. A row whose index lies beyond the end is skipped.
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillFinRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

std::vector<int> CFinNode::ClassPropertyOrder()
{
    // Plain record indices in display order, each of 0 to 45 appearing once. Inserting a record
    // into the enum shifts the meaning of the later numbers, so this list has to be renumbered
    // with it.
    return {0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 13, 14, 9,  10, 11, 15, 36, 16, 17, 25, 18, 19, 20,
            21, 23, 22, 24, 26, 27, 28, 29, 32, 31, 37, 38, 39, 40, 41, 42, 43, 44, 45, 33, 34, 35, 30};
}

// ---- Helpers ----

CTreeModel* CFinNode::FinModel() const
{
    // Null for a node without a generator. ResolveFinMesh passes the result on as it is.
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

float CFinNode::ParamCurve(float fX, int nRecord, float fMissing) const
{
    // The curve pair is looked up anew on each call. When the record has no curves set, the
    // caller's fMissing comes back, so each caller can choose its own neutral value.
    const SLeafCurvePair pair = ParamCurvePair(nRecord);
    return pair.IsSet() ? pair.Evaluate(fX) : fMissing;
}

SLeafCurvePair CFinNode::ParamCurvePair(int nRecord) const
{
    return LeafCurvePair(*this, nRecord, RECORD_COUNT);
}

const SMeshInfo* CFinNode::ResolveFinMesh(std::int32_t nMesh) const
{
    return LeafMeshOfId(FinModel(), nMesh);
}

// The override has three meanings: 0 keeps the generated mesh, -1 asks for none and gives 0, and
// another number is itself the id. With a generated mesh of 7, overrides of 0, -1 and 4 give 7, 0
// and 4.
std::int32_t CFinNode::GetGeometryId() const
{
    if (m_nMeshOverride == 0)
        return m_nGeneratedMesh;
    if (m_nMeshOverride == -1)
        return 0;
    return m_nMeshOverride;
}

// ---- Display-object interface ----

void CFinNode::Update()
{
    // Suspension holds back the base update and the node's own property flags together, so neither
    // runs without the other.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    ApplyOwnPropertyFlags();
}

void CFinNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                  const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {
                               {"Geometry", "Fins:|Orientation:|Lighting:|Deformation:"},
                               {"LOD", "Level of Detail:|Dynamic LOD:"},
                               {"Animation", "Wind|Growth"},
                               {"Material", "Material:|Season:|Vertex Color:|Type"},
                               {"Collision", "Collision:"},
                           });
}

void CFinNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    // Zero is not written, and ReadExtraXml takes a missing entry as 0, so the value survives
    // saving and loading. The -1 that suppresses the mesh is written like an id.
    if (m_nMeshOverride != 0)
        xml.SetChildInt("AltOffset", m_nMeshOverride);
}

void CFinNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    m_nMeshOverride = xml.GetChildInt("AltOffset", 0);
    // The override just read may change which mesh GetGeometryId names, so what was built before
    // no longer counts.
    Invalidate();
}

// ---- Properties ----

bool CFinNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                 bool /*bHandDrawn*/, bool bShowVertexColors) const
{
    // A null property is let through as visible, which also makes the name lookup below possible.
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    // Matched anywhere in the key, so one switch hides the style, value and mesh contribution rows
    // alike.
    if (!bShowVertexColors && strKey.contains(QStringLiteral("Vertex Color:")))
        return false;
    // Compares pointers to recognise the generator's own property whatever its name. The size test
    // comes first because the list may be absent or shorter than this record.
    if (pGeneratorProperties != nullptr &&
        std::size_t(R_GROWTH_TRANSITIONS_ORIENTATION_STYLE) < pGeneratorProperties->size() &&
        (*pGeneratorProperties)[std::size_t(R_GROWTH_TRANSITIONS_ORIENTATION_STYLE)] == pProperty)
        return false;
    // The node's own edit of the growth orientation style carries the same key.
    if (strKey == QLatin1String("Growth:Transitions:Orientation style"))
        return false;
    return !strKey.contains(QStringLiteral("Fins:Blend")) && !strKey.contains(QStringLiteral("Forces:"));
}

bool CFinNode::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    // Needs no generator list and goes by key alone. Unlike IsPropertyVisible it also hides the
    // number of children, and it does not filter vertex colours.
    const QString strKey = pProperty->GetName();
    return strKey != QLatin1String("Common:Number of children") &&
           strKey != QLatin1String("Growth:Transitions:Orientation style") &&
           !strKey.contains(QStringLiteral("Fins:Blend")) && !strKey.contains(QStringLiteral("Forces:"));
}

void CFinNode::ResetLightmapScalars()
{
    // Refreshes this node's lightmap weight record before the base resets its own lightmap values.
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CFinNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    // Works on the generator's properties, not the node's parameters, and expects them in this
    // class's record order. A short list, or an entry that is null or no spline property, leaves
    // everything unchanged.
    if (std::size_t(R_LIGHTMAP_WEIGHT) >= aGeneratorProperties.size())
        return;
    auto* pWeight = dynamic_cast<CSplineProperty*>(aGeneratorProperties[std::size_t(R_LIGHTMAP_WEIGHT)]);
    if (pWeight == nullptr)
        return;
    // The value is set and announced only when it differs from 1, so a weight already at its
    // default raises no change.
    if (pWeight->GetBaseValue() != 1.0f)
    {
        pWeight->SetValue(1.0f);
        pWeight->ValueChanged();
    }
    // The parent curve is reset even when the value was already 1, because an edited curve could
    // still alter the weight. The list is checked before front() is used.
    pWeight->EnsureParentCurve();
    if (!pWeight->GetParentCurves().empty())
        pWeight->GetParentCurves().front().SetPreset(knFinMax);
}

// ---- Levels of detail ----

QString CFinNode::GetGeometryPartName(int nPart) const
{
    // The node has one geometry part, numbered 0; other numbers get an error label instead of an
    // empty name.
    return nPart == 0 ? QStringLiteral("Fin") : QStringLiteral("Error");
}

const SLodSkinPair* CFinNode::GetLodLevel(int nLod) const
{
    // Level 0 is held apart from the vector, so it exists whatever SetLodCount was given.
    if (nLod == 0)
        return &m_FullGeometry;
    // Negative levels are refused before the cast, which would turn them into huge numbers. The
    // size itself is a valid level because of the shift by one: with two entries, levels 1 and 2
    // use indices 0 and 1, and level 3 gives null.
    if (nLod < 0 || std::size_t(nLod) > m_aLodGeometry.size())
        return nullptr;
    return m_aLodGeometry[std::size_t(nLod - 1)].get();
}

SLodSkinPair* CFinNode::GetLodLevel(int nLod)
{
    // Reuses the const lookup so the level numbering is written once. Casting the const away is
    // allowed because this overload is called on a non-const node.
    return const_cast<SLodSkinPair*>(std::as_const(*this).GetLodLevel(nLod));
}

SSkinMesh* CFinNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SLodSkinPair* pLevel = GetLodLevel(nLod);
    // The node keeps ownership of the returned mesh. For levels above 0 the pointer dies when
    // SetLodCount rebuilds the vector.
    return pLevel != nullptr && nPart == 0 ? &pLevel->m_main : nullptr;
}

void CFinNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    // A node that is culled, removed or deleted adds nothing, even though its geometry may still
    // be held.
    if (IsCulled() || IsRemoved() || TestState(NS_DELETED))
        return;
    SLodSkinPair* pLevel = GetLodLevel(nLod);
    if (pLevel == nullptr || pLevel->IsEmpty())
        return;
    // Appended to the caller's list, so parts gathered from other nodes are kept.
    apParts.push_back(&pLevel->m_main);
}

void CFinNode::SetLodCount(int nCount)
{
    // Destroys the old lower levels with their meshes, so pointers obtained from them must not be
    // used afterwards.
    m_aLodGeometry.clear();
    // The count includes the full level, so counting starts at 1: a count of 3 makes two entries,
    // and a count of 1 or less makes none.
    for (int i = 1; i < nCount; ++i)
        m_aLodGeometry.push_back(std::make_unique<SLodSkinPair>());
    m_FullGeometry.SetEmpty(false);
}

float CFinNode::GetLodWeight() const
{
    // Read from the node's own parameter, the record whose row starts at 1.
    return ParamFloat(R_DYNAMIC_LOD_WEIGHT);
}

float CFinNode::GetLodSize() const
{
    // Ranks the node by area, so a change to the full mesh also changes its size for level
    // selection.
    return GetSurfaceArea();
}

float CFinNode::GetSurfaceArea() const
{
    // Measured on the full mesh at each call, whichever level is in use; the result is not stored
    // here.
    return m_FullGeometry.m_main.ComputeSurfaceArea();
}
