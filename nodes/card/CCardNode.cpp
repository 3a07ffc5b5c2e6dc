/*
 * Implements the parameter side of the card node: its record table, how its settings are read, and
 * the presets that overwrite a generator's curves. One key table fixes the record order, and the
 * template, the parameter array and the property lists passed in are indexed by it. The
 * constructor loads template defaults into the node's own array; the Param helpers then read that
 * array, while the wind and lightmap presets write to the generator's list they are given. Reading
 * a saved offset invalidates the card so that it is rebuilt.
 */
#include "nodes/card/CCardNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/LeafParameters.h"
#include "nodes/LeafPropertyGroups.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SLeafMeshBuildParams.h"
#include "nodes/SPropertyTemplate.h"

#include <iterator>
#include <numbers>

namespace
{
// Registration happens in this object's constructor during static initialisation, so the factory
// lambda captures nothing and creates a node only when it is called.
const SNodeTypeRegistration s_cardNodeRegistration("CCardNode", []() -> CNode* { return new CCardNode; });

// The template keys in record order: per-node edits and the node's file data refer to records by
// their position here.
const char* const kaszCardKeys[] = {
    "Leaves:Size",
    "Leaves:Flip",
    "Leaves:Weld",
    "Leaves:Type",
    "Final Adjustments:Up",
    "Final Adjustments:Right",
    "Final Adjustments:Out",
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
    "Season:Start offset",
    "Season:Time scale",
    "Season:Drop time",
    "Lightmap:Weight",
    "Wind:Seed",
    "Leaves:Resolution:Mesh LOD offset",
    "Leaves:Resolution:Mesh LOD",
    "Collision:Style",
    "Collision:Take parent",
    "Collision:Weight",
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
    "Collision:Sphere threshold",
    "Lighting:Adjustments:Up",
    "Lighting:Adjustments:Out",
    "Lighting:Adjustments:Right",
    "Leaves:Fix winding",
    "Lighting:Parent Puffiness:Anchor",
    "Vertex Color:Mesh Asset:Style",
    "Shade Pruning:Style",
    "Shade Pruning:Threshold",
};
// Catches a missing or surplus key, but not two swapped ones: the order still has to be matched by
// hand against ERecord.
static_assert(std::size(kaszCardKeys) == CCardNode::RECORD_COUNT, "one key per record");

constexpr int knCardPresetMax = 1;
constexpr int knCardPresetLinearGrowth = 4;

// Gives null for a negative index, an index past the end, an empty slot or a property that is not
// a spline, so callers test the result instead of the list.
CSplineProperty* CardSpline(CNode::PropertyList& aProperties, int nRecord)
{
    if (nRecord < 0 || std::size_t(nRecord) >= aProperties.size())
        return nullptr;
    return dynamic_cast<CSplineProperty*>(aProperties[std::size_t(nRecord)]);
}
} // namespace

CCardNode::CCardNode()
{
    ResetParametersToDefaults(m_aParameters.data(), m_aParameters.size(), GetPropertyTemplates());
    // Points into this object's own array, so it holds only as long as the node does and must not
    // be carried over to another node.
    m_pParameters = m_aParameters.data();
}

CCardNode::~CCardNode() = default;

// ---- Class template ----

std::vector<QString> CCardNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Leaves"), QStringLiteral("Random Seeds:LOD"),
            QStringLiteral("Random Seeds:Vertex colors")};
}

const char* const* CCardNode::RecordKeys()
{
    return kaszCardKeys;
}

void CCardNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // Has to run first: the flags below are or-ed into records that must already exist at their
    // indices.
    FillLeafPropertyRecords(LEAF_CLASS_CARD, kaszCardKeys, RECORD_COUNT, aRecords);
    // What only the node's own edits add: a later property-bar refresh, or a new set of modes.
    aRecords[R_LEAVES_WELD].m_uFlagsB |= SPropertyTemplate::kB7RefreshEditor;
    for (const int nRecord : {R_WIND_GROUP, R_VERTEX_COLOR_RED_STYLE, R_VERTEX_COLOR_GREEN_STYLE,
                              R_VERTEX_COLOR_BLUE_STYLE, R_VERTEX_COLOR_MESH_ASSET_STYLE})
        aRecords[std::size_t(nRecord)].m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
}

std::vector<int> CCardNode::ClassPropertyOrder()
{
    // A permutation of the record indices, each appearing once: 42 (Fix winding) comes fourth,
    // between 2 (Weld) and 3 (Type). Nothing checks this at compile time, so a new record needs
    // its index added here by hand.
    return {0,  1,  2,  42, 3,  27, 23, 22, 4,  5,  6,  10, 11, 12, 7,  8,  9,  13, 43, 14, 39, 41, 40, 15,
            16, 21, 17, 18, 19, 29, 30, 28, 31, 32, 33, 34, 35, 36, 44, 37, 24, 25, 26, 38, 45, 46, 20};
}

// ---- Helpers ----

CTreeModel* CCardNode::CardModel() const
{
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

float CCardNode::ParamCurve(float fX, int nRecord, float fMissing) const
{
    const SLeafCurvePair pair = ParamCurvePair(nRecord);
    // An unset pair yields fMissing, whose default of 1 leaves a product unchanged.
    return pair.IsSet() ? pair.Evaluate(fX) : fMissing;
}

SLeafCurvePair CCardNode::ParamCurvePair(int nRecord) const
{
    return LeafCurvePair(*this, nRecord, RECORD_COUNT);
}

const SMeshInfo* CCardNode::ResolveCardMesh(std::int32_t nMesh) const
{
    // The built-in card is the same unit square the leaf mesh falls back to.
    static_assert(knBuiltInCard == knBuiltInLeafMesh);
    return LeafMeshOfId(CardModel(), nMesh);
}

float CCardNode::MaterialAspectRatio() const
{
    const CTreeModel* pModel = CardModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    return pAssets != nullptr ? pAssets->GetMaterialAspectRatio(m_nMaterialId, -10) : 1.0f;
}

float CCardNode::GetLeafArea() const
{
    // The card counts as a disc whose diameter is its size: size 2 gives a half of 1 and an area
    // of pi. GetLodSize ranks cards by this value.
    const float fHalf = m_fSize * 0.5f;
    return std::numbers::pi_v<float> * fHalf * fHalf;
}

std::int32_t CCardNode::GetCurrentAltOffset() const
{
    // Zero is taken as the mark for "unset", so an explicit zero is stored as -1: 0 reports the
    // base, -1 reports 0, and 5 reports 5.
    switch (m_nAltOffset)
    {
    case 0:
        return m_nAltOffsetBase;
    case -1:
        return 0;
    default:
        return m_nAltOffset;
    }
}

void CCardNode::GetBoundingSphere(SVector3& vecCentre, float& fRadius) const
{
    vecCentre = m_vecPosition;
    // The same third of the size as in GetCollisionSphere, so size 3 gives radius 1; change both
    // together.
    fRadius = m_fSize / 3.0f;
}

void CCardNode::InvalidateCard()
{
    Invalidate();
}

// ---- Document data ----

void CCardNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    // An unset offset leaves no entry, which reads back as 0 through the default in ReadExtraXml;
    // an explicit zero is -1 and is therefore written.
    if (m_nAltOffset != 0)
        xml.SetChildInt("AltOffset", m_nAltOffset);
}

void CCardNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    m_nAltOffset = xml.GetChildInt("AltOffset", 0);
    InvalidateCard();
}

// ---- Property bar ----

void CCardNode::Update()
{
    // While updates are suspended neither the base update nor the node's own property flags are
    // handled.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
    ApplyOwnPropertyFlags();
}

void CCardNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                   const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(true),
                           {
                               {"Skin", "Leaves:|Lighting:|Deformation:"},
                               {"Orientation", "Orientation:|Sensitivity:|Adjustments:|Deformation:"},
                               {"Lighting", "Lighting:|Material:|Lightmap"},
                               {"Material", "Season|Leaves:Type|Vertex Color:"},
                               {"LOD", "Dynamic LOD:"},
                               {"Animation", "Wind|Growth"},
                               {"Collision", "Collision:|Shade Pruning:"},
                           });
}

bool CCardNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                  bool /*bHandDrawn*/, bool bShowAll) const
{
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    // Tested before bShowAll, so this record stays hidden even when everything else is shown.
    if (strKey == QLatin1String(kaszCardKeys[R_LEAVES_FIX_WINDING]))
        return false;
    return bShowAll || !strKey.contains(QLatin1String("Vertex Color:"));
}

// ---- Wind and lightmap presets ----

void CCardNode::SetWindApply(bool bApply, PropertyList& aGeneratorProperties)
{
    CSplineProperty* pWeight = CardSpline(aGeneratorProperties, R_WIND_SCALAR);
    // Passing false changes nothing; it does not undo an earlier preset.
    if (!bApply || pWeight == nullptr)
        return;
    if (pWeight->GetBaseValue() != 1.0f)
    {
        pWeight->SetValue(1.0f);
        pWeight->ValueChanged();
    }
    if (pWeight->GetVariance() != 0.0f)
    {
        pWeight->SetVariance(0.0f);
        pWeight->ValueChanged();
    }
    // The curve list must hold an entry before front() is called on it; on an empty list that
    // would be undefined.
    pWeight->EnsureParentCurve();
    pWeight->GetParentCurves().front().SetPreset(knCardPresetMax);
    pWeight->EnsureProfileCurve();
    ZelBezierSpline& curve = *pWeight->GetProfileCurve();
    curve.Reset();
    // The two points take the profile from 0 at x = 0 to 1 at x = 1.
    curve.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
    curve.AddControlPoint({1.0f, 1.0f}, {0.25f, 1.0f}, 0.75f);
    // Reports the curve edits. When value and variance already matched, this is the only
    // notification sent.
    pWeight->ValueChanged();
}

void CCardNode::UpdateWindParameters()
{
    ReloadLeafRecord(*this, R_WIND_SCALAR);
    CNode::UpdateWindParameters();
}

void CCardNode::ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float /*fSecond*/)
{
    CSplineProperty* pWeight = CardSpline(aGeneratorProperties, R_WIND_SCALAR);
    // The fraction is cut off: 0.9 selects mode 0, 1.7 selects mode 1. From 2 upwards the weight's
    // base value is set to zero and the wind group keeps its setting.
    const int nMode = int(fFirst);
    if (nMode > 1)
    {
        if (pWeight != nullptr && pWeight->GetBaseValue() != 0.0f)
        {
            pWeight->SetValue(0.0f);
            pWeight->ValueChanged();
        }
        return;
    }
    // The group is written only when it differs, and independently of the weight, which may be
    // missing.
    if (std::size_t(R_WIND_GROUP) < aGeneratorProperties.size())
        if (ZelProperty* pGroup = aGeneratorProperties[R_WIND_GROUP]; pGroup != nullptr && pGroup->GetInt() != nMode)
            pGroup->SetInt(nMode);
    if (pWeight != nullptr)
    {
        pWeight->EnsureProfileCurve();
        // Mode 0 takes the linear growth preset, mode 1 the max preset.
        pWeight->GetProfileCurve()->SetPreset(nMode != 0 ? knCardPresetMax : knCardPresetLinearGrowth);
        pWeight->ValueChanged();
    }
}

void CCardNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    // Does nothing when the list has no spline at this record.
    if (CSplineProperty* pWeight = CardSpline(aGeneratorProperties, R_LIGHTMAP_WEIGHT))
        ResetLeafLightmapWeight(*pWeight);
}

void CCardNode::ResetLightmapScalars()
{
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}
