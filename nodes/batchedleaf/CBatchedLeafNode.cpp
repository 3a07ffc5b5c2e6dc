/*
 * Connects a batched leaf node to its generator's properties and hands its finished leaf meshes to
 * drawing buffers. One key table, indexed by record number, feeds the property template, the name
 * tests behind visibility and actions, and the lookups in a generator's property list. Values are
 * read from the generator first and from the node's own parameters when it has none. Loading a
 * generator may move an old single wind value into the per-mode wind records, which the visibility
 * rules then show one family at a time. Buffer refresh stands apart: it works on the buckets
 * already held by the node.
 */
#include "nodes/batchedleaf/CBatchedLeafNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/LeafMeshLookup.h"
#include "nodes/LeafClusterRegistration.h"
#include "nodes/LeafParameters.h"
#include "nodes/LeafPropertyGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/helpers/ZelLight.h"

#include <cstring>
#include <iterator>

namespace
{
// A namespace-scope object, so the class name and its factory are handed over during static
// initialisation, before any code asks for a node by name in main.
const SNodeTypeRegistration s_batchedLeafNodeRegistration("CBatchedLeafNode",
                                                          []() -> CNode* { return new CBatchedLeafNode; });

// The position of a key is its record number, for example 4 for "Leaves:Type" and 91 for
// "Season:Size". The assert below compares only the counts, so two swapped keys would still
// compile and make lookups by record and tests by name disagree.
const char* const kaszBatchedLeafKeys[] = {
    "Leaves:Use actual size",
    "Leaves:Size",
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
    "Lighting:Parent Puffiness:Amount",
    "Lighting:Puffiness",
    "Lighting:AO bias",
    "Wind:Scalar",
    "Wind:Group",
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
    "Leaves:Resolution:Mesh LOD",
    "Collision:Weight",
    "Collision:Pivot threshold",
    "Collision:Style",
    "Collision:Take parent",
    "Leaves:Cross",
    "Leaves:Resolution:Size increase %",
    "Vertex Color:Red:Style",
    "Vertex Color:Red:Value",
    "Vertex Color:Green:Style",
    "Vertex Color:Green:Value",
    "Vertex Color:Blue:Style",
    "Vertex Color:Blue:Value",
    "Vertex Color:Mesh Asset:Contribution",
    "Deformation:Twist",
    "Lightmap:Weight",
    "Sensitivity:Parent:Anchor",
    "Lighting:Parent Puffiness:Anchor",
    "Vertex Color:Mesh Asset:Style",
    "Local Orientation:Unification",
    "Leaves:Fix winding",
    "Forces:Align:Amount",
    "Forces:Align:Style",
    "Forces:Align:Match branch parent",
    "Forces:Geometry:Kill action",
    "Forces:Geometry:Tolerance",
    "Lighting:Parent Puffiness:Anchor Shift:Position",
    "Lighting:Parent Puffiness:Anchor Shift:Amount",
    "Leaves:Keep failed welds",
    "Wind:VFX:Weight",
    "Wind:VFX:Cross",
    "Wind:VFX:Group",
    "Wind:Games:Weight",
    "Wind:Games:Cross",
    "Wind:Legacy UE4/Quorvel:Weight",
    "Wind:Legacy UE4/Quorvel:Cross",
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
    "Lighting:Smooth",
    "Shade Pruning:Style",
    "Shade Pruning:Threshold",
    "Post:Collision:Ignore parent",
    "Season:Size",
};
static_assert(std::size(kaszBatchedLeafKeys) == CBatchedLeafNode::RECORD_COUNT, "one key per record");

using BatchedLeafPropertyList = CNode::PropertyList;

// Gives null for a missing list or one too short to hold the record, so callers treat both as an
// absent property. Only the upper bound is tested: nRecord must not be negative.
ZelProperty* BatchedLeafRecord(const BatchedLeafPropertyList* pList, int nRecord)
{
    return pList != nullptr && nRecord < int(pList->size()) ? (*pList)[std::size_t(nRecord)] : nullptr;
}

CSplineProperty* BatchedLeafSpline(const BatchedLeafPropertyList* pList, int nRecord)
{
    ZelProperty* pProperty = BatchedLeafRecord(pList, nRecord);
    // The IsSplineProperty test is what makes the static downcast valid; a property of another
    // kind is reported as absent.
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// Compares names, not pointers or positions, so it works for a property from whichever list it
// came. pProperty must not be null and nRecord must be a valid index into the key table.
bool BatchedLeafKeyIs(const ZelProperty* pProperty, int nRecord)
{
    return pProperty->GetName() == QLatin1String(kaszBatchedLeafKeys[nRecord]);
}

// Sets a spline property's value through the committing path, only when it changes.
void SetBatchedLeafSplineValue(CSplineProperty& property, float fValue)
{
    if (property.GetBaseValue() == fValue)
        return;
    property.SetValue(fValue);
    property.ValueChanged();
}

// Sets one column (0 material, 1 mesh) of every row of the generator's type table.
void SetBatchedLeafTypeColumn(CGenerator* pGenerator, int nColumn, std::int32_t nValue)
{
    // A missing generator, a missing property and a property that is not a table all end up as
    // null here, and the call then changes nothing.
    auto* pRows = pGenerator != nullptr
                      ? dynamic_cast<ZelMultiProperty*>(pGenerator->GetPropertyByIndex(CBatchedLeafNode::R_LEAVES_TYPE))
                      : nullptr;
    if (pRows == nullptr)
        return;
    for (int nRow = 0; nRow < pRows->GetRowCount(); ++nRow)
        if (ZelProperty* pCell = pRows->GetChild(nRow, nColumn))
        {
            pCell->SetInt(nValue);
            pCell->GetInt();
        }
}
} // namespace

CBatchedLeafNode::CBatchedLeafNode()
{
    // The templates must be filled by now, because each parameter takes its default from them.
    // m_pParameters then points into this object's own array, which has to live as long as the
    // pointer is used.
    ResetParametersToDefaults(m_aParameters.data(), m_aParameters.size(), GetPropertyTemplates());
    m_pParameters = m_aParameters.data();
}

CBatchedLeafNode::~CBatchedLeafNode() = default;

// ---- Class template ----

std::vector<QString> CBatchedLeafNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Leaves")};
}

const char* const* CBatchedLeafNode::RecordKeys()
{
    return kaszBatchedLeafKeys;
}

void CBatchedLeafNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // The same key table is used here and in BatchedLeafKeyIs, so renaming a key changes both the
    // template and the name tests together.
    FillLeafPropertyRecords(LEAF_CLASS_BATCHED, kaszBatchedLeafKeys, RECORD_COUNT, aRecords);
}

std::vector<int> CBatchedLeafNode::ClassPropertyOrder()
{
    // Lists each of the 92 record numbers once. The order is separate from the numbering, so a
    // record can be added at the end of the key table and still sit with its group: 91,
    // "Season:Size", comes between 29, "Season:Droop", and 30, "Season:Curl". A new record needs
    // an entry here as well as a key.
    return {59, 58, 60, 61, 62, 1,  0,  3,  65, 42, 57, 2,  75, 4,  43, 37, 76, 56, 5,  6,  7,  8,  9,
            53, 10, 11, 12, 13, 86, 14, 15, 51, 19, 20, 16, 17, 18, 77, 21, 54, 63, 64, 22, 87, 23, 85,
            78, 79, 80, 81, 82, 83, 84, 24, 25, 66, 67, 68, 69, 70, 71, 72, 73, 74, 26, 27, 28, 29, 91,
            30, 31, 32, 33, 34, 36, 35, 41, 40, 90, 38, 39, 88, 89, 44, 45, 46, 47, 48, 49, 55, 50, 52};
}

// ---- Generator values ----

CTreeModel* CBatchedLeafNode::BatchModel() const
{
    // A node can be without a generator, so callers have to test the result before using it.
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

// Tries three sources in turn: the base value of a spline property, the plain value of another
// property, and the base of the node's own parameter when the generator or the property is
// missing. For a spline, variance and curves are left out. nRecord must be a valid parameter
// index, since the last source is not bounds checked.
float CBatchedLeafNode::GeneratorFloat(int nRecord) const
{
    if (CSplineProperty* pSpline = GeneratorSpline(nRecord))
        return pSpline->GetBaseValue();
    ZelProperty* pProperty = m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(nRecord) : nullptr;
    return pProperty != nullptr ? pProperty->GetFloat() : m_aParameters[std::size_t(nRecord)].m_base.GetFloat();
}

std::int32_t CBatchedLeafNode::GeneratorInt(int nRecord) const
{
    // Unlike GeneratorFloat this has no spline branch; it asks the property directly and falls
    // back to the node's own parameter in the same way.
    ZelProperty* pProperty = m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(nRecord) : nullptr;
    return pProperty != nullptr ? pProperty->GetInt() : m_aParameters[std::size_t(nRecord)].m_base.GetInt();
}

CSplineProperty* CBatchedLeafNode::GeneratorSpline(int nRecord) const
{
    ZelProperty* pProperty = m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(nRecord) : nullptr;
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

const ZelBezierSpline* CBatchedLeafNode::GeneratorCurve(int nRecord) const
{
    // A spline found by GeneratorSpline proves that m_pGenerator is not null, so it can be used
    // here without its own test.
    return GeneratorSpline(nRecord) != nullptr ? m_pGenerator->GetPropertyCurve(nRecord) : nullptr;
}

const SMeshInfo* CBatchedLeafNode::ResolveBatchMesh(std::int32_t nMesh) const
{
    // The built-in mesh id is passed on unchanged, so this class and the lookup must agree on its
    // value; a difference stops the build.
    static_assert(knBuiltInMesh == knBuiltInLeafMesh);
    return LeafMeshOfId(BatchModel(), nMesh);
}

// ---- Display-object and node interface ----

void CBatchedLeafNode::Update()
{
    // While the state is set the call is dropped, not stored for later, so whoever clears the
    // state has to ask for an update again if one is needed.
    if (TestState(NS_SUSPEND_UPDATE))
        return;
    CNode::Update();
}

// Nothing is written here and ReadExtraXml reads nothing; the two have to change together, or
// reading would no longer match what was saved.
void CBatchedLeafNode::WriteExtraXml(ZelMasterXMLInterface& /*xml*/) {}

void CBatchedLeafNode::ReadExtraXml(ZelMasterXMLInterface& /*xml*/) {}

void CBatchedLeafNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                          const PropertyList* /*pGeneratorProperties*/)
{
    // Clearing first means that calling again with the same list gives the same eight groups
    // instead of doubling them.
    aGroups.clear();
    // Each pair is a label and its pattern, with the alternatives divided by a bar. Groups may
    // overlap: "Deformation:" stands under both Skin and Orientation.
    const std::pair<const char*, const char*> aPairs[] = {
        {"Gen", "Generation:"},
        {"Skin", "Leaves:|Lighting:|Deformation:"},
        {"Forces", "Forces:"},
        {"Orientation", "Local Orientation:|Sensitivity:|Adjustments:|Deformation:"},
        {"Material", "Season|Leaves:Type|Vertex Color:|Lightmap"},
        {"Lighting", "Normal|Ambient|Lighting|Lightmap"},
        {"Wind", "Wind|Growth"},
        {"Post", "Post:"},
    };
    for (const auto& [szLabel, szPattern] : aPairs)
        aGroups.push_back({QString::fromLatin1(szLabel), QString::fromLatin1(szPattern), QString(), QString()});
}

bool CBatchedLeafNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                          SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                                          SMatrix3x3& /*matParentFrame*/, float& /*fAttachValue*/,
                                          float& /*fAttachRadius*/, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                                          CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    // None of the reference arguments is written, so after the call they still hold what the
    // caller put in them.
    return true;
}

bool CBatchedLeafNode::IsDrawable(bool bWithAncestors) const
{
    // A node needs a valid position and must be neither removed nor deleted, whatever its
    // visibility says.
    if (!TestState(NS_VALID_POSITION) || TestState(NS_REMOVED) || TestState(NS_DELETED))
        return false;
    // Hiding the generator hides its nodes too. Ancestors count only when the caller asks for
    // them, in the return below.
    if (IsHiddenOrIsolated() || (m_pGenerator != nullptr && m_pGenerator->IsHiddenOrIsolated()))
        return false;
    return !bWithAncestors || AreAncestorsVisible();
}

// Besides answering, this switches the enabled state of two properties, so it has an effect on
// pProperty although the method is const. The rules run in order and the first that decides
// returns; a property that no rule names is visible. bShowAll lifts only the vertex colour rule.
bool CBatchedLeafNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                         bool /*bHandDrawn*/, bool bShowAll) const
{
    if (pProperty == nullptr)
        return false;
    const QString& strKey = pProperty->GetName();
    if (!bShowAll && strKey.contains(QLatin1String("Vertex Color:")))
        return false;
    // The weld option greys this property out rather than hiding it, and the checks go on
    // afterwards. Without a weld record the enabled state stays as it was.
    if (BatchedLeafKeyIs(pProperty, R_LEAVES_KEEP_FAILED_WELDS))
        if (ZelProperty* pWeld = BatchedLeafRecord(pGeneratorProperties, R_LEAVES_WELD))
            pProperty->SetEnabled(pWeld->GetBool());
    // The reverse case: the initial orientation can be edited only while flip is off.
    if (BatchedLeafKeyIs(pProperty, R_LEAVES_INITIAL_ORIENTATION))
        if (ZelProperty* pFlip = BatchedLeafRecord(pGeneratorProperties, R_LEAVES_FLIP))
            pProperty->SetEnabled(!pFlip->GetBool());
    // These two hold the single wind value that OnGeneratorLoaded spreads over the per-mode
    // records, so they stay hidden even with bShowAll.
    if (BatchedLeafKeyIs(pProperty, R_WIND_SCALAR) || BatchedLeafKeyIs(pProperty, R_WIND_GROUP))
        return false;

    // Only the wind family of the model's wind mode is shown.
    static const int kanWindRecords[] = {R_WIND_VFX_WEIGHT,   R_WIND_VFX_CROSS,   R_WIND_VFX_GROUP,
                                         R_WIND_GAMES_WEIGHT, R_WIND_GAMES_CROSS, R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                                         R_WIND_LEGACY_UE4_QUORVEL_CROSS, R_WIND_LUMBERYARD_WEIGHT,
                                         R_WIND_LUMBERYARD_CROSS};
    for (const int nRecord : kanWindRecords)
    {
        if (!BatchedLeafKeyIs(pProperty, nRecord))
            continue;
        // In mode 7, for example, "Wind:VFX:Group" is shown and "Wind:Games:Weight" is hidden.
        // Every mode number other than 6, 7 and 8 shows the legacy pair. A wind record always
        // returns from this switch and does not reach the lighting rules.
        switch (SVertexAttributes::CurrentMode())
        {
        case 6:
            return nRecord == R_WIND_GAMES_WEIGHT || nRecord == R_WIND_GAMES_CROSS;
        case 7:
            return nRecord == R_WIND_VFX_WEIGHT || nRecord == R_WIND_VFX_CROSS || nRecord == R_WIND_VFX_GROUP;
        case 8:
            return nRecord == R_WIND_LUMBERYARD_WEIGHT || nRecord == R_WIND_LUMBERYARD_CROSS;
        default:
            return nRecord == R_WIND_LEGACY_UE4_QUORVEL_WEIGHT || nRecord == R_WIND_LEGACY_UE4_QUORVEL_CROSS;
        }
    }

    ZelProperty* pStyle = BatchedLeafRecord(pGeneratorProperties, R_LIGHTING_STYLE);
    // Without a style record the node counts as locally lit, which hides the global adjustments
    // below.
    const std::int32_t nStyle = pStyle != nullptr ? pStyle->GetInt() : knLightingLocal;
    if (nStyle == knLightingGlobal)
        for (const int nRecord : {R_LIGHTING_PARENT_PUFFINESS_AMOUNT, R_LIGHTING_PARENT_PUFFINESS_ANCHOR,
                                  R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_POSITION,
                                  R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_AMOUNT, R_LIGHTING_PUFFINESS})
            if (BatchedLeafKeyIs(pProperty, nRecord))
                return false;
    // Hidden under every lighting style, so the test stands outside the two style branches.
    if (BatchedLeafKeyIs(pProperty, R_LIGHTING_AO_BIAS))
        return false;
    // The record that opens the global settings is not in this list, so it stays visible under
    // local lighting. A style that is neither local nor global hides neither family.
    if (nStyle == knLightingLocal)
        for (const int nRecord :
             {R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY, R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL, R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM,
              R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE, R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE,
              R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP, R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS})
            if (BatchedLeafKeyIs(pProperty, nRecord))
                return false;
    return true;
}

void CBatchedLeafNode::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Acts only on the one property that IsActionProperty recognises, and not while the document
    // is loading or busy, since the steps below change the selection.
    if (pApp == nullptr || pProperty == nullptr || pApp->IsActiveDocumentLoading() || pApp->IsActiveDocumentBusy() ||
        !BatchedLeafKeyIs(pProperty, R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS))
        return;
    // Everything is deselected before the light is selected; the other way round the light would
    // be cleared too. Without a model or a light the selection ends up empty and the property
    // group is still shown.
    pApp->SetAllSelected(false);
    if (CTreeModel* pModel = BatchModel(); pModel != nullptr && pModel->GetLight() != nullptr)
        pModel->GetLight()->SetSelected(true);
    pApp->ShowPropertyGroup(QStringLiteral("Global:"));
    pApp->SelectionChanged(false);
}

bool CBatchedLeafNode::IsActionProperty(ZelProperty* pProperty)
{
    // Has to match the key tested in OnPropertyAction, or a property would be offered as an action
    // that does nothing.
    return pProperty != nullptr && BatchedLeafKeyIs(pProperty, R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS);
}

// Works on the generator's property list; ResetLightmapScalars does the matching job for a single
// node's parameter.
void CBatchedLeafNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    CSplineProperty* pWeight = BatchedLeafSpline(&aGeneratorProperties, R_LIGHTMAP_WEIGHT);
    if (pWeight == nullptr)
        return;
    SetBatchedLeafSplineValue(*pWeight, 0.0f);
    // The curve list may be empty until this call, and front() on an empty container is undefined.
    // Only the first parent curve gets the preset.
    pWeight->EnsureParentCurve();
    pWeight->GetParentCurves().front().SetPreset(1);
}

void CBatchedLeafNode::ResetLightmapScalars()
{
    // The undo entry is added before the reload, while the node still holds its edited value. An
    // unedited node adds no entry but goes through the reload all the same.
    if (IsParameterEdited(R_LIGHTMAP_WEIGHT))
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(this, QStringLiteral("reset lightmap scalars"), false);
    ReloadParameter(R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

void CBatchedLeafNode::ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float /*fSecond*/)
{
    // The settings concern the VFX records alone, which IsPropertyVisible also shows only in mode
    // 7.
    if (SVertexAttributes::CurrentMode() != 7)
        return;
    // The cast drops the fraction, so 1.9 counts as 1 and -0.5 as 0. From 2 upwards the weight
    // becomes 0 and the group is left alone, -1 and below change nothing, and 0 or 1 set the group
    // and shape the weight's profile curve.
    const int nValue = int(fFirst);
    CSplineProperty* pWeight = BatchedLeafSpline(&aGeneratorProperties, R_WIND_VFX_WEIGHT);
    if (nValue >= 2)
    {
        if (pWeight != nullptr)
            SetBatchedLeafSplineValue(*pWeight, 0.0f);
        return;
    }
    if (nValue < 0)
        return;
    if (ZelProperty* pGroup = BatchedLeafRecord(&aGeneratorProperties, R_WIND_VFX_GROUP))
        pGroup->SetInt(nValue);
    if (pWeight == nullptr)
        return;
    // Makes sure there is a profile curve before the pointer is dereferenced on the next line.
    pWeight->EnsureProfileCurve();
    ZelBezierSpline& curve = *pWeight->GetProfileCurve();
    if (nValue == 1)
    {
        curve.SetPreset(1);
        return;
    }
    // Value 0 ends here: the old points are cleared first, then the profile is given two points,
    // 0.8 at position 0 and 1.0 at position 1.
    curve.Reset();
    curve.AddControlPoint({0.0f, 0.8f}, {1.0f, 0.0f}, 0.0f);
    curve.AddControlPoint({1.0f, 1.0f}, {1.0f, 0.0f}, 0.5f);
}

void CBatchedLeafNode::OnGeneratorLoaded(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    // These are the generator's own properties, so changes made through the pointers below alter
    // the generator itself.
    const PropertyList& aRecords = pGenerator->GetRecordProperties();
    CSplineProperty* pScalar = BatchedLeafSpline(&aRecords, R_WIND_SCALAR);
    if (pScalar != nullptr)
    {
        // Files written since the per-mode wind properties exist store them: only a file that
        // left every one of them at its default carries its wind in the single legacy value.
        const std::vector<SPropertyTemplate>& aTemplates = GetPropertyTemplates();
        bool bPerModeStored = false;
        for (const int nRecord : {R_WIND_VFX_WEIGHT, R_WIND_GAMES_WEIGHT, R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                                  R_WIND_LUMBERYARD_WEIGHT, R_WIND_VFX_CROSS, R_WIND_GAMES_CROSS,
                                  R_WIND_LEGACY_UE4_QUORVEL_CROSS, R_WIND_LUMBERYARD_CROSS})
        {
            const CSplineProperty* pSpline = BatchedLeafSpline(&aRecords, nRecord);
            if (pSpline == nullptr)
                continue;
            const SPropertyTemplate& record = aTemplates[std::size_t(nRecord)];
            const ZelBezierSpline* pProfile = pSpline->GetProfileCurve();
            const bool bCurveChanged = pProfile != nullptr && !pProfile->IsConstantOne();
            // A record counts as stored when its base differs from the template default, when it
            // has variance, or when its profile is not constantly one. One such record among the
            // eight is enough to stop the whole transfer, so a file with only a VFX weight changed
            // keeps its other modes as they are.
            if (pSpline->GetBaseValue() != record.m_defaultValue.GetFloat() || pSpline->GetVariance() != 0.0f ||
                bCurveChanged)
                bPerModeStored = true;
        }
        if (!bPerModeStored)
        {
            // The weights take over the scalar spline by assignment of the whole object, while the
            // cross records further down receive only its profile curve and keep their own base
            // value.
            for (const int nRecord : {R_WIND_VFX_WEIGHT, R_WIND_GAMES_WEIGHT, R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                                      R_WIND_LUMBERYARD_WEIGHT})
                if (CSplineProperty* pWeight = BatchedLeafSpline(&aRecords, nRecord))
                    *pWeight = *pScalar;
            // Both sides need a profile curve before one is assigned to the other through a
            // pointer: the scalar gets its curve here and each cross record gets one inside the
            // loop.
            pScalar->EnsureProfileCurve();
            for (const int nRecord : {R_WIND_VFX_CROSS, R_WIND_GAMES_CROSS, R_WIND_LEGACY_UE4_QUORVEL_CROSS,
                                      R_WIND_LUMBERYARD_CROSS})
                if (CSplineProperty* pCross = BatchedLeafSpline(&aRecords, nRecord))
                {
                    pCross->EnsureProfileCurve();
                    *pCross->GetProfileCurve() = *pScalar->GetProfileCurve();
                }
            ZelProperty* pGroup = BatchedLeafRecord(&aRecords, R_WIND_GROUP);
            ZelProperty* pVfxGroup = BatchedLeafRecord(&aRecords, R_WIND_VFX_GROUP);
            // The old group goes to the VFX record alone; it is the only wind family here with a
            // group.
            if (pGroup != nullptr && pVfxGroup != nullptr)
                pVfxGroup->SetInt(pGroup->GetInt());
        }
    }
    // The base class runs last and so sees the wind records after the transfer.
    CNode::OnGeneratorLoaded(pGenerator);
}

void CBatchedLeafNode::SetAllLeafMeshes(std::int32_t nMesh)
{
    SetBatchedLeafTypeColumn(m_pGenerator, 1, nMesh);
}

void CBatchedLeafNode::SetAllLeafMaterials(std::int32_t nMaterial)
{
    SetBatchedLeafTypeColumn(m_pGenerator, 0, nMaterial);
}

bool CBatchedLeafNode::IsCollisionSensitive() const
{
    // Reads the style through the generator, so a collision style edited on this node alone does
    // not count here.
    return IsCollisionSensitiveStyle(GeneratorInt(R_COLLISION_STYLE));
}

void CBatchedLeafNode::ExpandLeafSize(float& fLargest) const
{
    // Only ever raises the caller's value, so one variable can be passed from node to node to find
    // the largest: with 3.0 coming in and 2.5 here it stays 3.0.
    if (m_fLargestLeafSize > fLargest)
        fLargest = m_fLargestLeafSize;
}

// Works in two passes: buffers are filled in parallel, one bucket per iteration, and then finished
// one after another on the calling thread. Code added to the first pass may touch only its own
// bucket, because other threads are working on the rest.
void CBatchedLeafNode::RefreshBatchBuffers()
{
    const int nBuckets = int(m_vecBuckets.size());
#pragma omp parallel for schedule(static)
    for (int b = 0; b < nBuckets; ++b)
    {
        for (SLeafTypeBatch& typeBatch : m_vecBuckets[std::size_t(b)].m_aTypeBatches)
            for (SBatchedLeafMesh* pMesh : {&typeBatch.m_main, &typeBatch.m_back})
            {
                // An empty mesh gets no buffer, which is why the second pass tests for both
                // geometry and a buffer.
                if (!pMesh->HasGeometry())
                    continue;
                // A buffer is created at its first use and kept; later refreshes clear it and fill
                // it again.
                if (!pMesh->m_pBuffer)
                    pMesh->m_pBuffer = std::make_unique<CTreeBuffer>(pMesh->m_mesh.m_uiNumIndices,
                                                                      pMesh->m_mesh.m_uiNumVertices);
                pMesh->m_pBuffer->Clear();
                // The main and back meshes both take the bounds of their whole type batch, and
                // take them before the skin is copied into the buffer.
                pMesh->m_mesh.SetBounds(typeBatch.m_bounds);
                pMesh->m_pBuffer->CopySkin(pMesh->m_mesh, 0, false);
            }
    }
    for (SLeafBucket& bucket : m_vecBuckets)
        for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
            for (SBatchedLeafMesh* pMesh : {&typeBatch.m_main, &typeBatch.m_back})
                if (pMesh->HasGeometry() && pMesh->m_pBuffer)
                    pMesh->m_pBuffer->Finish();
    // Cleared only after the last buffer has been finished.
    m_bBuffersDirty = false;
}
