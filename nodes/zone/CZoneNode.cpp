/*
 * Defines a node type that marks a zone and can carry meshes with levels of detail. One static
 * table, kaZoneRows, drives both the property templates that FillRecords sets up and the reaction
 * Update takes when a value changes, so the two cannot drift apart. Visibility, icon and size
 * queries read the generator's property list through two small helpers that fall back to a
 * default. The size range of each generator is stored by PrepareGeneratorCompute and looked up
 * later by FindLodBasis. Finished meshes are saved to and restored from XML, and on reading, the
 * vertex count of the first mesh decides whether the node is in mesh mode.
 */
#include "nodes/zone/CZoneNode.h"
#include "nodes/NodeIcon.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/CZoneMaskCache.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace
{
// Runs during static initialization and registers a factory under the class name. The factory
// returns a plain new object, so whoever calls it takes over ownership.
const SNodeTypeRegistration s_zoneNodeRegistration("CZoneNode", []() -> CNode* { return new CZoneNode; });

// The largest finite float, used in the table for ranges with no practical limit.
constexpr float kfZoneBig = 3.4028235e38f;
constexpr int knZonePresetMax = 1;

// What an edit of the record does to the node: S rebuilds it, G only its geometry, – neither.
enum EZoneReaction : std::uint8_t
{
    ZR_STRUCTURE,
    ZR_GEOMETRY,
    ZR_NONE,
};

// One property of the zone: its key, type, default, range and what a change of it triggers.
struct SZoneTemplateRow
{
    int m_nRecord;
    // The part before the first colon is the group. Visibility rules in this class compare these
    // keys as text, so renaming one means changing those comparisons too.
    const char* m_szKey;
    char m_cType; // 'I' integer, 'R' real, 'B' boolean, 'M' the mesh rows
    float m_fDefault;
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    // Gives the property curve presets and a variance button.
    bool m_bCurve;
    EZoneReaction m_eReaction;
    // Asks for a rebuild of the property bar after a change, for records whose value decides how
    // other properties are shown.
    bool m_bRefreshBar;
};

using ZN = CZoneNode;

// clang-format off
const SZoneTemplateRow kaZoneRows[] = {
    {ZN::R_MESHES_SIZE, "Meshes:Size", 'R', 1.0f, 0, 0, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_MESHES_USE_ACTUAL_SIZE, "Meshes:Use actual size", 'B', 1, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_ALIGNMENT, "Placement:Orientation:Alignment", 'R', 0, 0, 0, 1, true, ZR_STRUCTURE, false},
    {ZN::R_HANG, "Placement:Orientation:Hang", 'R', 0, 0, 0, 1, true, ZR_STRUCTURE, false},
    {ZN::R_UP_ROTATION, "Placement:Orientation:Up rotation", 'R', -0.5f, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_OUT_ROTATION, "Placement:Orientation:Out rotation", 'R', 0, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_RIGHT_ROTATION, "Placement:Orientation:Right rotation", 'R', 0, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_MAX_DISTANCE, "Placement:Max distance", 'R', 0, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_MIN_DISTANCE, "Placement:Min distance", 'R', 0, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_EXPONENT, "Placement:Exponent", 'R', 1.0f, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_DISTANCE, "Placement:Distance", 'R', 0.5f, 0.5f, 0, 1, true, ZR_STRUCTURE, false},
    {ZN::R_ANGLE, "Placement:Angle", 'R', 0, 0, -kfZoneBig, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_MESHES_ENABLE, "Meshes:Enable", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_INCLUDE_IN_MODEL, "Meshes:Include in model", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_MESHES, "Meshes:Meshes", 'M', 0, 0, 0, 1, false, ZR_GEOMETRY, false},
    {ZN::R_AO_OFFSET, "Ambient Occlusion:Offset", 'R', 0.5f, 0, -kfZoneBig, kfZoneBig, false, ZR_NONE, false},
    {ZN::R_AO_CONTRAST, "Ambient Occlusion:Contrast", 'R', 1.0f, 0, 0, kfZoneBig, false, ZR_NONE, false},
    {ZN::R_AO_MIN, "Ambient Occlusion:Min", 'R', 0.3f, 0, 0, 1, false, ZR_NONE, false},
    {ZN::R_AO_MAX, "Ambient Occlusion:Max", 'R', 1.0f, 0, 0, 1, false, ZR_NONE, false},
    {ZN::R_RADIUS, "Placement:Radius", 'R', 1.0f, 0, 0, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_INFLUENCE_OF_FORCES, "Meshes:Growth:Influence of forces", 'R', 0.5f, 0, 0, 1, true, ZR_STRUCTURE, false},
    {ZN::R_ITERATION_SCALE, "Meshes:Growth:Iteration scale", 'R', 1.0f, 0, 0, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_ADAPT_TO_MASKS, "Meshes:Growth:Adapt to masks", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_SURFACE_ADHESION, "Meshes:Growth:Surface Adhesion", 'R', 0, 0, 0, 1, false, ZR_STRUCTURE, false},
    {ZN::R_CONSTANT_SINK, "Meshes:Growth:Constant sink", 'R', 0, 0, 0, kfZoneBig, false, ZR_STRUCTURE, false},
    {ZN::R_SLOPE_SINK, "Meshes:Growth:Slope based sink", 'R', 0, 0, 0, kfZoneBig, false, ZR_STRUCTURE, false},
    {ZN::R_LEVEL_OF_DETAIL, "Meshes:Level of detail", 'R', 1.0f, 0, 0, kfZoneBig, true, ZR_GEOMETRY, false},
    {ZN::R_APPLY_WIND, "Meshes:Apply wind", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_AREA_INFLUENCE, "Meshes:Growth:Area influence", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, false},
    {ZN::R_PLACE_AT_ORIGIN, "Meshes:Place at origin", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_LIGHTMAP_WEIGHT, "Lightmap:Weight", 'R', 1.0f, 0, 0, kfZoneBig, true, ZR_STRUCTURE, false},
    {ZN::R_FAN_OUT_CHILDREN, "Placement:Fan out children", 'B', 0, 0, 0, 1, false, ZR_STRUCTURE, true},
    {ZN::R_ALIGN_AMOUNT, "Forces:Align:Amount", 'R', 1.0f, 0, 0, 1, true, ZR_STRUCTURE, false},
    {ZN::R_ALIGN_STYLE, "Forces:Align:Style", 'I', 1, 0, 0, 2, false, ZR_STRUCTURE, true},
};
// clang-format on

static_assert(std::size(kaZoneRows) == CZoneNode::RECORD_COUNT, "one row per record");

// Record numbers in display order. A new record needs an entry here and a row in kaZoneRows; the
// two asserts compare the counts with RECORD_COUNT.
const int kanZoneOrder[] = {33, 32, 31, 10, 19, 7,  8,  11, 9,  2,  3,  4,  5,  6,  12, 13, 29,
                            1,  0,  26, 27, 14, 28, 22, 21, 23, 20, 24, 25, 15, 16, 17, 18, 30};

static_assert(std::size(kanZoneOrder) == CZoneNode::RECORD_COUNT, "every record listed once");

void FillZoneRecord(const SZoneTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    // 'M' exists only in this table. The mesh record is stored as an integer and gets its special
    // treatment further down.
    record.SetTypedDefault(row.m_cType == 'M' ? 'I' : row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    // The A flags are gathered in a local and assigned as a whole at the end, so a bit set
    // directly on m_uFlagsA before that would be lost. The B and D flags are added to instead.
    std::uint8_t uA = SPropertyTemplate::kA5ValueRow;
    if (row.m_bCurve)
        uA |= record.SetCurvePresets(0, knZonePresetMax) | SPropertyTemplate::kA4VarianceButton;
    if (row.m_cType == 'B')
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
    if (row.m_cType == 'M')
    {
        // Rows of (mesh, material, weight): the node's parameter holds the material, the mesh
        // choice goes to override slot 0, drawn with "Random Seeds:Skin".
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi |
                            SPropertyTemplate::kB2GeometryColumn;
        record.m_nCustomId = 0;
        record.m_nSeedSlot = 1;
    }
    // The position in the list is the stored value, which is why the row allows 0 to 2 and its
    // default of 1 means "Individual".
    if (row.m_nRecord == ZN::R_ALIGN_STYLE)
        record.m_astrEnumNames = {QStringLiteral("None"), QStringLiteral("Individual"), QStringLiteral("Group")};
    // A structure change sets both bits, since rebuilding the node also makes its geometry stale.
    if (row.m_eReaction == ZR_STRUCTURE)
        uA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    else if (row.m_eReaction == ZR_GEOMETRY)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    record.m_uFlagsA = uA;
    if (row.m_bRefreshBar)
        record.m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
}

// Returns bDefault when there is no list, when the list is too short or when the entry is null.
// Callers can therefore ask before a generator has its properties.
bool ZoneGeneratorBool(const CNode::PropertyList* pProperties, int nRecord, bool bDefault)
{
    if (pProperties == nullptr || std::size_t(nRecord) >= pProperties->size() || (*pProperties)[nRecord] == nullptr)
        return bDefault;
    return (*pProperties)[std::size_t(nRecord)]->GetBool();
}

float ZoneGeneratorFloat(const CNode::PropertyList& aProperties, int nRecord, float fDefault)
{
    if (std::size_t(nRecord) >= aProperties.size() || aProperties[std::size_t(nRecord)] == nullptr)
        return fDefault;
    // For a spline property only the base value counts; its curve and variance are left out.
    ZelProperty* pProperty = aProperties[std::size_t(nRecord)];
    return pProperty->IsSplineProperty() ? static_cast<const CSplineProperty*>(pProperty)->GetBaseValue()
                                         : pProperty->GetFloat();
}
} // namespace

// ---- Class template ----

std::vector<QString> CZoneNode::ClassSeedNames()
{
    // The order matters: the mesh record refers to "Random Seeds:Skin" by its slot number, 1.
    return {QStringLiteral("Random Seeds:Placement"), QStringLiteral("Random Seeds:Skin"),
            QStringLiteral("Random Seeds:Level of detail")};
}

void CZoneNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SZoneTemplateRow& row : kaZoneRows)
    {
        // Rows beyond the end of a shorter record list are skipped.
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillZoneRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

std::vector<int> CZoneNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanZoneOrder), std::end(kanZoneOrder));
}

// ---- Construction ----

CZoneNode::CZoneNode()
{
    UseParameters(m_aParameters);
}

// The cache is reached through m_pGenerator, so at this point the generator must still exist or
// the pointer must be null. A key of 0 means there is nothing to forget.
CZoneNode::~CZoneNode()
{
    // This build's filtered lists die with the zone.
    if (m_uMaskBuildKey != 0)
    {
        if (CTreeModel* pModel = ZoneModel())
            pModel->GetZoneMaskCache().Forget(m_uMaskBuildKey);
    }
}

CTreeModel* CZoneNode::ZoneModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

const SMeshInfo* CZoneNode::FindMeshAsset(std::int32_t nMeshId) const
{
    CTreeModel* pModel = ZoneModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    // Ids of 0 and below stand for no mesh and are never looked up.
    return pAssets != nullptr && nMeshId > 0 ? pAssets->GetMesh(nMeshId) : nullptr;
}

// ---- Display-object interface ----

void CZoneNode::Update()
{
    // While updates are suspended not even the base class runs.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    // Every changed record counts, so a structure change never hides behind a geometry change
    // that came first in record order.
    bool bAny = false;
    bool bStructure = false;
    bool bGeometry = false;
    bool bRefresh = false;
    for (const SZoneTemplateRow& row : kaZoneRows)
    {
        const ZelProperty* pProperty = GetOwnEditProperty(row.m_nRecord);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        bAny = true;
        bStructure = bStructure || row.m_eReaction == ZR_STRUCTURE;
        bGeometry = bGeometry || row.m_eReaction == ZR_GEOMETRY;
        bRefresh = bRefresh || row.m_bRefreshBar;
    }
    // The stronger reaction wins. If the size (structure) and the mesh rows (geometry) change
    // together, only Invalidate is called.
    if (bStructure)
        Invalidate();
    else if (bGeometry)
        InvalidateGeometry();
    // Any change asks the model to compute, including the ambient occlusion records, which
    // invalidate nothing by themselves.
    if (bAny)
    {
        if (CTreeModel* pModel = ZoneModel())
            pModel->SetNeedsCompute();
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    // The bar is refreshed only for a selected node.
    if (bRefresh && IsSelected() && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

bool CZoneNode::IsPropertyEnabled(const ZelProperty* pProperty) const
{
    return pProperty == nullptr || !pProperty->GetName().startsWith(QLatin1String("Ambient Occlusion:"));
}

// Decides whether a property is shown and, as a side effect, whether it is enabled. Hidden
// properties return early and keep the enabled state they had.
bool CZoneNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                  bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    if (pProperty == nullptr)
        return true;
    const QString strName = pProperty->GetName();
    if (strName == QLatin1String("Placement:Distance") || strName.startsWith(QLatin1String("Ambient Occlusion:")))
        return false;
    // With meshes off, or without a generator list, the mesh settings disappear. "Meshes:Enable"
    // is not among the hidden keys, so the user can still turn them on.
    if (!ZoneGeneratorBool(pGeneratorProperties, R_MESHES_ENABLE, false))
    {
        for (const char* szKey : {"Meshes:Size", "Meshes:Use actual size", "Meshes:Include in model",
                                  "Meshes:Level of detail", "Meshes:Apply wind", "Meshes:Place at origin"})
        {
            if (strName == QLatin1String(szKey))
                return false;
        }
        // Matched by part of the name, so properties whose names extend these keys are hidden as
        // well.
        if (strName.contains(QLatin1String("Meshes:Meshes")) || strName.startsWith(QLatin1String("Meshes:Growth:")))
            return false;
    }
    // Shown properties follow their switches.
    bool bEnabled = true;
    // Each switch enables its dependents: the size counts only when the actual size is not used,
    // the iteration scale only when adapting to masks, and wind and materials only when the meshes
    // are part of the model.
    if (strName == QLatin1String("Meshes:Size"))
        bEnabled = !ZoneGeneratorBool(pGeneratorProperties, R_MESHES_USE_ACTUAL_SIZE, true);
    else if (strName == QLatin1String("Meshes:Growth:Iteration scale"))
        bEnabled = ZoneGeneratorBool(pGeneratorProperties, R_ADAPT_TO_MASKS, false);
    else if (strName == QLatin1String("Meshes:Apply wind") || strName.contains(QLatin1String("Material")))
        bEnabled = ZoneGeneratorBool(pGeneratorProperties, R_INCLUDE_IN_MODEL, false);
    pProperty->SetEnabled(bEnabled);
    return true;
}

void CZoneNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                   const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strIcons =
        pApp != nullptr ? pApp->GetAppDirectory() + QStringLiteral("/../app_data/Tree Window ToolBar/") : QString();
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {
                               {"Placement", "Placement:|Forces:"},
                               {"Skin", "Meshes:"},
                               {"Lighting", "Normal|Ambient|Lighting"},
                               {"LOD", "Level of detail"},
                               {"Wind", "wind"},
                           },
                           strIcons);
}

bool CZoneNode::LoadNodeIcon(const PropertyList* pGeneratorProperties)
{
    // The length is checked before the index is used. Without a list or an entry the node gets the
    // plain zone icon.
    ZelProperty* pMeshes = pGeneratorProperties != nullptr && std::size_t(R_MESHES_ENABLE) < pGeneratorProperties->size()
                               ? (*pGeneratorProperties)[R_MESHES_ENABLE]
                               : nullptr;
    const bool bMeshes = pMeshes != nullptr && pMeshes->GetBool();
    return BindNodeIcon(bMeshes ? "/../app_data/generator_zone_mesh.tga" : "/../app_data/generator_zone.tga");
}

// ---- Type answers ----

float CZoneNode::GetSizeMeasure() const
{
    // Turns an area into a length, so 9 gives 3. The clamp keeps a negative area from producing
    // NaN.
    return std::sqrt(std::max(m_fArea, 0.0f));
}

int CZoneNode::GetForceFrameMode() const
{
    return m_aParameters[R_ALIGN_STYLE].GetInt(m_vecEdits);
}

float CZoneNode::GetForceFrameWeight() const
{
    return ParamFloat(R_ALIGN_AMOUNT);
}

SVector3 CZoneNode::GetSurfaceColor(float fPosition, int nAnchorIndex, bool bFlag,
                                    const SVector3& vecChildStart) const
{
    // The template node has no parent: it must not follow one.
    if (const CNode* pParent = GetParentNode())
        return pParent->GetSurfaceColor(fPosition, nAnchorIndex, bFlag, vecChildStart);
    return CNode::GetSurfaceColor(fPosition, nAnchorIndex, bFlag, vecChildStart);
}

// The node must have a valid position and be neither removed, deleted nor hidden, and its
// generator must not be hidden. Ancestors are consulted only on request, after the cheaper tests.
bool CZoneNode::IsDrawable(bool bWithAncestors) const
{
    if (!TestState(NS_VALID_POSITION) || TestState(NS_REMOVED) || TestState(NS_DELETED) || IsHidden())
        return false;
    if (m_pGenerator != nullptr && m_pGenerator->IsHidden())
        return false;
    return !bWithAncestors || AreAncestorsVisible();
}

void CZoneNode::ClearAssetCaches()
{
    // The key itself is kept, so Forget may be called with it again, here or in the destructor.
    if (m_uMaskBuildKey != 0)
    {
        if (CTreeModel* pModel = ZoneModel())
            pModel->GetZoneMaskCache().Forget(m_uMaskBuildKey);
    }
    CNode::ClearAssetCaches();
}

// Without meshes the size follows from the radius setting alone and needs no nodes. With meshes it
// is the average of the generator's existing nodes, and 0 if there are none.
float CZoneNode::GetTypicalSize(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const
{
    if (!ZoneGeneratorBool(&aGeneratorProperties, R_MESHES_ENABLE, false))
    {
        const float r = ZoneGeneratorFloat(aGeneratorProperties, R_RADIUS, 1.0f);
        // A radius of 1 gives the square root of 2 pi, about 2.51, and the result grows in
        // proportion to the radius.
        return std::sqrt(2.0f * std::numbers::pi_v<float> * r * r);
    }
    if (pGenerator == nullptr || pGenerator->GetNodes().empty())
        return 0.0f;
    float fSum = 0.0f;
    for (const CNode* pNode : pGenerator->GetNodes())
        fSum += pNode != nullptr ? pNode->GetSizeMeasure() : 0.0f;
    // Null entries add 0 to the sum but still count in the divisor.
    return fSum / float(pGenerator->GetNodes().size());
}

float CZoneNode::GetDistanceSpan(const PropertyList& aGeneratorProperties) const
{
    const float fMin = ZoneGeneratorFloat(aGeneratorProperties, R_MIN_DISTANCE, 0.0f);
    const float fMax = ZoneGeneratorFloat(aGeneratorProperties, R_MAX_DISTANCE, 0.0f);
    // Never less than 1. A minimum of 1 and a maximum of 4 give 4, while a maximum below the
    // minimum counts as equal to it and gives 1.
    return 1.0f + std::fabs(std::max(fMin, fMax) - fMin);
}

float CZoneNode::GetGenerationLengthFactor(const PropertyList& aGeneratorProperties) const
{
    return GetDistanceSpan(aGeneratorProperties);
}

void CZoneNode::PrepareGeneratorCompute(CGenerator* pGenerator, PropertyList& aGeneratorProperties)
{
    RecordLodBasis(pGenerator, aGeneratorProperties);
}

SSkinMesh* CZoneNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    // Part 0 is the only one, and only in mesh mode. The pointer leads into m_aZoneMeshes and
    // becomes invalid when ReadExtraXml rebuilds that vector.
    if (nPart != 0 || !m_bZoneMeshMode || nLod < 0 || std::size_t(nLod) >= m_aZoneMeshes.size())
        return nullptr;
    return &m_aZoneMeshes[std::size_t(nLod)];
}

void CZoneNode::RecordLodBasis(CGenerator* pGenerator, const PropertyList& aProperties)
{
    // The index operator creates the entry before the early return, so FindLodBasis finds a
    // default one even for a generator whose first property is not a spline.
    SLodBasis& basis = m_mapLodBasis[pGenerator];
    if (aProperties.empty() || aProperties.front() == nullptr || !aProperties.front()->IsSplineProperty())
        return;
    const auto* pSpline = static_cast<const CSplineProperty*>(aProperties.front());
    const float b = pSpline->GetBaseValue();
    const float v = std::fabs(pSpline->GetVariance());
    const ZelBezierSpline* pCurve = pSpline->GetProfileCurve();
    const float fHigh = pCurve != nullptr ? pCurve->GetMaximum() : 1.0f;
    const float fLow = pCurve != nullptr ? pCurve->GetMinimum() : 1.0f;
    // Widens the curve's range by the variance on both sides. A base of 2, a variance of 0.5 and a
    // curve from 0.25 to 1 give a high of 2.5 and a low of 0. Without a curve both ends use a
    // factor of 1.
    basis.m_fHigh = b * fHigh + v;
    basis.m_fLow = b * fLow - v;
}

// Expects RecordLodBasis to have run for this generator. Otherwise it prints an error and returns
// null, which callers must handle.
const CZoneNode::SLodBasis* CZoneNode::FindLodBasis(const CGenerator* pGenerator) const
{
    const auto it = m_mapLodBasis.find(pGenerator);
    if (it != m_mapLodBasis.end())
        return &it->second;
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[INTERNAL ERROR - %s]Failed to find LOD basis data for generator '%s'.\n",
                            qPrintable(GetName()), pGenerator != nullptr ? qPrintable(pGenerator->GetName()) : "");
    return nullptr;
}

// ---- Lightmaps ----

void CZoneNode::ResetLightmapScalars()
{
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CZoneNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    if (std::size_t(R_LIGHTMAP_WEIGHT) >= aGeneratorProperties.size() ||
        aGeneratorProperties[R_LIGHTMAP_WEIGHT] == nullptr || !aGeneratorProperties[R_LIGHTMAP_WEIGHT]->IsSplineProperty())
        return;
    auto& weight = *static_cast<CSplineProperty*>(aGeneratorProperties[R_LIGHTMAP_WEIGHT]);
    // The value is written only when it differs, but the curve is reset in either case.
    if (weight.GetBaseValue() != 1.0f)
        weight.SetValue(1.0f);
    // Must come before front() below, which needs at least one parent curve to exist.
    weight.EnsureParentCurve();
    weight.GetParentCurves().front().SetPreset(knZonePresetMax);
    weight.ValueChanged();
}

// ---- Documents ----

void CZoneNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    // The base class data is written even for an inactive node; the zone's own data is not.
    CNode::WriteExtraXml(xml);
    if (!IsActiveInHierarchy(false))
        return;
    // Zero is left out because ReadExtraXml assumes it when the element is absent.
    if (m_meshChoice.m_nOverride != 0)
        xml.SetChildInt("AltOffset", m_meshChoice.m_nOverride);
    if (!m_bZoneMeshMode)
        return;
    // The reader has to choose between the same two prefixes, and does so by looking for a
    // "ZoneMeshSkin" element. A new prefix would need a matching case there.
    const std::string strPrefix = ParamBool(R_APPLY_WIND) ? "Branch" : "ZoneMesh";
    const int nMaterial = GetMaterialId();
    for (std::size_t i = 0; i < m_aZoneMeshes.size(); ++i)
    {
        if (i == 0)
        {
            m_aZoneMeshes[0].WriteXml(true, xml, strPrefix, nMaterial, false);
            continue;
        }
        // The first mesh goes directly into the node's element; the others share one "LODs"
        // element, opened at index 1 and closed after the last. Three meshes give a Count of 2 and
        // the levels 1 and 2.
        if (i == 1)
        {
            xml.BeginChild("LODs");
            xml.SetAttributeInt("Count", int(m_aZoneMeshes.size()) - 1);
        }
        xml.BeginChild("LOD");
        xml.SetAttributeInt("Level", int(i));
        m_aZoneMeshes[i].WriteXml(true, xml, strPrefix, nMaterial, false);
        xml.ExitChild();
        if (i + 1 == m_aZoneMeshes.size())
            xml.ExitChild();
    }
    // Written only in mesh mode, from the current parameters. The reader stores these values in
    // m_afOcclusion and not back into the parameters.
    xml.BeginChild("AmbientOcclusion");
    xml.SetChildFloat("Offset", ParamFloat(R_AO_OFFSET));
    xml.SetChildFloat("Contrast", ParamFloat(R_AO_CONTRAST));
    xml.SetChildFloat("Min", ParamFloat(R_AO_MIN));
    xml.SetChildFloat("Max", ParamFloat(R_AO_MAX));
    xml.ExitChild();
}

void CZoneNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    // The count comes from the file: never more levels than "LOD" elements it holds.
    int nCount = 1;
    if (xml.EnterChild("LODs"))
    {
        const int nHeld = xml.CountChildren("LOD");
        // A Count of 5 with two "LOD" elements present gives 2 + 1 = 3 meshes, the extra one being
        // the base mesh. A negative Count gives just the base mesh.
        nCount = std::clamp(xml.GetAttributeInt("Count", 0), 0, nHeld) + 1;
        // Returns to the node's own element, where "AltOffset" and the base mesh are read. The
        // levels are entered a second time below, once the vector has its final size.
        xml.ExitChild();
    }
    m_meshChoice.m_nOverride = xml.GetChildInt("AltOffset", 0);
    // Clearing first makes all meshes start out empty; resize alone would keep the old contents.
    m_aZoneMeshes.clear();
    m_aZoneMeshes.resize(std::size_t(nCount));
    if (xml.CountChildren("ZoneMeshSkin") > 0)
        m_aZoneMeshes[0].ReadXml(xml, "ZoneMesh", "", true);
    else
        m_aZoneMeshes[0].ReadXml(xml, "Branch", "", true);
    if (nCount > 1 && xml.EnterChild("LODs"))
    {
        if (xml.EnterFirstChild())
        {
            do
            {
                // Elements with another name count as level 0 and are skipped, as are levels
                // outside the vector. A level that no element supplies stays an empty mesh.
                const int nLevel = xml.IsName("LOD") ? xml.GetAttributeInt("Level", 0) : 0;
                if (nLevel > 0 && nLevel < nCount)
                {
                    SSkinMesh& mesh = m_aZoneMeshes[std::size_t(nLevel)];
                    if (xml.CountChildren("ZoneMeshSkin") > 0)
                        mesh.ReadXml(xml, "ZoneMesh", "", true);
                    else
                        mesh.ReadXml(xml, "Branch", "", true);
                }
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // The occlusion settings the meshes were written with.
    if (xml.EnterChild("AmbientOcclusion"))
    {
        const std::array<std::pair<const char*, int>, 4> aFields = {
            {{"Offset", R_AO_OFFSET}, {"Contrast", R_AO_CONTRAST}, {"Min", R_AO_MIN}, {"Max", R_AO_MAX}}};
        for (const auto& [szName, nRecord] : aFields)
        {
            // The subtraction maps the four records to indices 0 to 3, so they must stay
            // consecutive with R_AO_OFFSET first. A field the file lacks takes the parameter's
            // base value.
            m_afOcclusion[std::size_t(nRecord - R_AO_OFFSET)] =
                xml.GetChildFloat(szName, m_aParameters[std::size_t(nRecord)].GetBaseFloat());
        }
        xml.ExitChild();
    }
    // Follows from the loaded data: the node is in mesh mode only if its base mesh has vertices.
    m_bZoneMeshMode = !m_aZoneMeshes.empty() && m_aZoneMeshes[0].m_uiNumVertices > 0;
    CNode::ReadExtraXml(xml);
    Invalidate();
}
