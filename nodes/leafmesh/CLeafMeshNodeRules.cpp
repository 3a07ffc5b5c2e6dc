#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <algorithm>
#include <array>

namespace
{
constexpr int knLeafRulePresetMax = 1;
constexpr int knLeafRulePresetMin = 2;
constexpr int knLeafRulePresetLinearGrowth = 4;
constexpr int knLeafRulePresetExpDecay = 7;
constexpr int knLeafRulePresetEaseIn = 12;

using LM = CLeafMeshNode;

// Wind families: weight, cross and the other settings of each mode.
constexpr std::array<int, 4> kanLeafVfxWind = {LM::R_WIND_VFX_WEIGHT, LM::R_WIND_VFX_CROSS, LM::R_WIND_VFX_GROUP,
                                               LM::R_WIND_VFX_LOCK_TO_PARENT};
constexpr std::array<int, 3> kanLeafGamesWind = {LM::R_WIND_GAMES_WEIGHT, LM::R_WIND_GAMES_CROSS,
                                                 LM::R_WIND_GAMES_LOCK_TO_PARENT};
constexpr std::array<int, 3> kanLeafLegacyWind = {LM::R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                                                  LM::R_WIND_LEGACY_UE4_QUORVEL_CROSS,
                                                  LM::R_WIND_LEGACY_UE4_QUORVEL_LOCK_TO_PARENT};
constexpr std::array<int, 2> kanLeafLumberyardWind = {LM::R_WIND_LUMBERYARD_WEIGHT, LM::R_WIND_LUMBERYARD_CROSS};
constexpr std::array<int, 5> kanLeafSingleWind = {LM::R_WIND_SCALAR, LM::R_WIND_GROUP, LM::R_WIND_SEED,
                                                  LM::R_WIND_LOCK_TO_PARENT, LM::R_WIND_CROSS};
constexpr std::array<int, 10> kanLeafLocalLighting = {
    LM::R_LIGHTING_PARENT_PUFFINESS_AMOUNT, LM::R_LIGHTING_PARENT_PUFFINESS_ANCHOR,
    LM::R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_POSITION, LM::R_LIGHTING_PARENT_PUFFINESS_ANCHOR_SHIFT_AMOUNT,
    LM::R_LIGHTING_PUFFINESS, LM::R_LIGHTING_UNIFY, LM::R_LIGHTING_ADJUSTMENTS_UP, LM::R_LIGHTING_ADJUSTMENTS_RIGHT,
    LM::R_LIGHTING_ADJUSTMENTS_OUT, LM::R_LIGHTING_WORLD_UP};
constexpr std::array<int, 8> kanLeafGlobalLighting = {
    LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_TINY,       LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_SMALL,
    LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_MEDIUM,     LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_LARGE,
    LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_HUGE,       LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_UP,
    LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_WORLD_PROJECTORS, LM::R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS};

template <std::size_t N>
bool LeafRuleIn(const std::array<int, N>& anRecords, int nRecord)
{
    return std::find(anRecords.begin(), anRecords.end(), nRecord) != anRecords.end();
}

// The record of a template key; -1 for keys that are not the leaf mesh's.
int LeafRuleRecordOf(const QString& strKey)
{
    const char* const* aszKeys = CLeafMeshNode::RecordKeys();
    for (int i = 0; i < CLeafMeshNode::RECORD_COUNT; ++i)
        if (strKey == QLatin1String(aszKeys[i]))
            return i;
    return -1;
}

// Which family of wind settings the mode shows: 0 games, 1 visual effects, 2 the fourth engine's,
// 3 the legacy one.
int LeafRuleWindFamily(int nMode)
{
    switch (nMode)
    {
    case 6:
        return 0;
    case 7:
        return 1;
    case 8:
        return 2;
    default:
        return 3;
    }
}

bool LeafRuleWindRecordShown(int nRecord, int nMode)
{
    if (LeafRuleIn(kanLeafSingleWind, nRecord))
        return false;
    const int nFamily = LeafRuleWindFamily(nMode);
    if (LeafRuleIn(kanLeafGamesWind, nRecord))
        return nFamily == 0;
    if (LeafRuleIn(kanLeafVfxWind, nRecord))
        return nFamily == 1;
    if (LeafRuleIn(kanLeafLumberyardWind, nRecord))
        return nFamily == 2;
    if (LeafRuleIn(kanLeafLegacyWind, nRecord))
        return nFamily == 3;
    return true;
}

ZelBezierSpline LeafRulePreset(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

// A property still as the template makes it: the file that was read did not set it.
bool LeafRuleAtDefault(ZelProperty* pProperty, const SPropertyTemplate& record)
{
    if (pProperty == nullptr)
        return true;
    if (const auto* pSpline = dynamic_cast<const CSplineProperty*>(pProperty))
    {
        if (pSpline->GetBaseValue() != record.m_defaultValue.GetFloat() ||
            pSpline->GetVariance() != record.m_defaultVariance.GetFloat())
            return false;
        const ZelBezierSpline* pProfile = pSpline->GetProfileCurve();
        return pProfile == nullptr || !record.HasA(SPropertyTemplate::kA0ProfileCurve) ||
               *pProfile == LeafRulePreset(record.m_nProfileCurvePreset);
    }
    return pProperty->GetValue().GetInt() == record.m_defaultValue.GetInt();
}
} // namespace

// ---- Property bar ----

bool CLeafMeshNode::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty != nullptr &&
        pProperty->GetName() == QLatin1String(RecordKeys()[R_LIGHTING_GLOBAL_ADJUSTMENTS_EDIT_GLOBAL_SETTINGS]))
        return true;
    return CNode::IsActionProperty(pProperty);
}

bool CLeafMeshNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* pGeneratorProperties,
                                      bool /*bHandDrawn*/, bool bShowVertexColors) const
{
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    if (!bShowVertexColors && strKey.contains(QLatin1String("Vertex Color:")))
        return false;
    const int nRecord = LeafRuleRecordOf(strKey);
    if (nRecord < 0)
        return true;
    if (nRecord == R_GROWTH_TRANSITIONS_ORIENTATION_STYLE)
        return false;
    const PropertyList aNone;
    const PropertyList& aRecords = pGeneratorProperties != nullptr ? *pGeneratorProperties : aNone;
    if (nRecord == R_LEAVES_KEEP_FAILED_WELDS)
    {
        ZelProperty* pWeld = LeafRuleRecord(aRecords, R_LEAVES_WELD);
        pProperty->SetEnabled(pWeld == nullptr || pWeld->GetBool());
    }
    else if (nRecord == R_LEAVES_INITIAL_ORIENTATION)
    {
        ZelProperty* pFlip = LeafRuleRecord(aRecords, R_LEAVES_FLIP);
        pProperty->SetEnabled(pFlip == nullptr || !pFlip->GetBool());
        if (m_nAnchorIndex != -1)
            return false;
    }
    if (ZelProperty* pStyle = LeafRuleRecord(aRecords, R_LIGHTING_STYLE))
    {
        const bool bGlobal = pStyle->GetInt() == 0;
        if (bGlobal && (nRecord == R_LIGHTING_SMOOTH || LeafRuleIn(kanLeafLocalLighting, nRecord)))
            return false;
        if (!bGlobal && LeafRuleIn(kanLeafGlobalLighting, nRecord))
            return false;
    }
    return LeafRuleWindRecordShown(nRecord, SVertexAttributes::CurrentMode());
}

void CLeafMeshNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                       const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(false),
                           {
                               {"Skin", "Leaves:|Lighting:|Deformation:"},
                               {"Forces", "Forces:"},
                               {"Orientation", "Local Orientation:|Sensitivity:|Adjustments:|Deformation:"},
                               {"Lighting", "Lighting:|Material:|Lightmap"},
                               {"Material", "Season|Leaves:Type|Vertex Color:"},
                               {"LOD", "Dynamic LOD:"},
                               {"Animation", "Wind|Growth"},
                               {"Post", "Post:"},
                           });
}

// ---- Wind ----

void CLeafMeshNode::SetWindApply(bool bApply, PropertyList& aGeneratorProperties)
{
    if (!bApply)
        return;
    const int nMode = SVertexAttributes::CurrentMode();
    int nWeight = -1;
    int nCross = -1;
    switch (nMode)
    {
    case 6:
        nWeight = R_WIND_GAMES_WEIGHT;
        nCross = R_WIND_GAMES_CROSS;
        break;
    case 7:
        nWeight = R_WIND_VFX_WEIGHT;
        nCross = R_WIND_VFX_CROSS;
        break;
    case 8:
        nWeight = R_WIND_LUMBERYARD_WEIGHT;
        nCross = R_WIND_LUMBERYARD_CROSS;
        break;
    default:
        if (nMode < 0 || nMode > 5)
            return;
        nWeight = R_WIND_LEGACY_UE4_QUORVEL_WEIGHT;
        nCross = R_WIND_LEGACY_UE4_QUORVEL_CROSS;
        break;
    }
    if (CSplineProperty* pWeight = LeafRuleSpline(aGeneratorProperties, nWeight))
    {
        LeafRuleSetValue(pWeight, 1.0f);
        LeafRuleSetVariance(pWeight, 0.0f);
        pWeight->EnsureParentCurve();
        pWeight->GetParentCurves().front().SetPreset(knLeafRulePresetMax);
        ZelBezierSpline curve;
        curve.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
        curve.AddControlPoint({1.0f, 1.0f}, {0.25f, 1.0f}, 0.75f);
        pWeight->EnsureProfileCurve();
        *pWeight->GetProfileCurve() = curve;
        pWeight->ValueChanged();
    }
    if (CSplineProperty* pCross = LeafRuleSpline(aGeneratorProperties, nCross))
    {
        pCross->EnsureProfileCurve();
        pCross->GetProfileCurve()->SetPreset(knLeafRulePresetMin);
        pCross->ValueChanged();
    }
}

void CLeafMeshNode::UpdateWindParameters()
{
    int anRecords[2] = {R_WIND_LEGACY_UE4_QUORVEL_WEIGHT, R_WIND_LEGACY_UE4_QUORVEL_CROSS};
    switch (SVertexAttributes::CurrentMode())
    {
    case 6:
        anRecords[0] = R_WIND_GAMES_WEIGHT;
        anRecords[1] = R_WIND_GAMES_CROSS;
        break;
    case 7:
        anRecords[0] = R_WIND_VFX_WEIGHT;
        anRecords[1] = R_WIND_VFX_CROSS;
        break;
    case 8:
        anRecords[0] = R_WIND_LUMBERYARD_WEIGHT;
        anRecords[1] = R_WIND_LUMBERYARD_CROSS;
        break;
    default:
        break;
    }
    for (const int nRecord : anRecords)
        ReloadLeafRecord(*this, nRecord);
    CNode::UpdateWindParameters();
}

void CLeafMeshNode::ApplyWindSettings(PropertyList& aGeneratorProperties, float fFirst, float /*fSecond*/)
{
    if (SVertexAttributes::CurrentMode() != 7)
        return;
    const int nValue = int(fFirst);
    CSplineProperty* pWeight = LeafRuleSpline(aGeneratorProperties, R_WIND_VFX_WEIGHT);
    if (nValue > 1)
    {
        LeafRuleSetValue(pWeight, 0.0f);
        return;
    }
    if (ZelProperty* pGroup = LeafRuleRecord(aGeneratorProperties, R_WIND_VFX_GROUP);
        pGroup != nullptr && pGroup->GetInt() != nValue)
        pGroup->SetInt(nValue);
    LeafRuleSetProfile(pWeight, LeafRulePreset(nValue == 1 ? knLeafRulePresetMax : knLeafRulePresetLinearGrowth));
}

void CLeafMeshNode::OnGeneratorLoaded(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    PropertyList& aProperties = pGenerator->GetRecordProperties();
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    // A file that carries per-mode settings was written after the upgrade: what it holds is the
    // user's, and the single settings it still carries are stale.
    bool bHasPerMode = false;
    auto Check = [&](int nRecord) {
        if (std::size_t(nRecord) < aRecords.size())
            bHasPerMode = bHasPerMode || !LeafRuleAtDefault(LeafRuleRecord(aProperties, nRecord), aRecords[nRecord]);
    };
    for (const int nRecord : kanLeafVfxWind)
        Check(nRecord);
    for (const int nRecord : kanLeafGamesWind)
        Check(nRecord);
    for (const int nRecord : kanLeafLegacyWind)
        Check(nRecord);
    for (const int nRecord : kanLeafLumberyardWind)
        Check(nRecord);
    if (bHasPerMode)
        return;

    auto CopySpline = [&](int nFrom, int nTo) {
        CSplineProperty* pFrom = LeafRuleSpline(aProperties, nFrom);
        CSplineProperty* pTo = LeafRuleSpline(aProperties, nTo);
        if (pFrom != nullptr && pTo != nullptr)
        {
            *pTo = *pFrom;
            pTo->ValueChanged();
        }
    };
    auto CopyPlain = [&](int nFrom, int nTo) {
        ZelProperty* pFrom = LeafRuleRecord(aProperties, nFrom);
        ZelProperty* pTo = LeafRuleRecord(aProperties, nTo);
        if (pFrom != nullptr && pTo != nullptr && pTo->GetInt() != pFrom->GetInt())
            pTo->SetInt(pFrom->GetInt());
    };
    for (const int nTo : {R_WIND_VFX_WEIGHT, R_WIND_GAMES_WEIGHT, R_WIND_LEGACY_UE4_QUORVEL_WEIGHT,
                          R_WIND_LUMBERYARD_WEIGHT})
        CopySpline(R_WIND_SCALAR, nTo);
    for (const int nTo : {R_WIND_VFX_CROSS, R_WIND_GAMES_CROSS, R_WIND_LEGACY_UE4_QUORVEL_CROSS,
                          R_WIND_LUMBERYARD_CROSS})
        CopySpline(R_WIND_CROSS, nTo);
    CopyPlain(R_WIND_GROUP, R_WIND_VFX_GROUP);
    for (const int nTo : {R_WIND_VFX_LOCK_TO_PARENT, R_WIND_GAMES_LOCK_TO_PARENT,
                          R_WIND_LEGACY_UE4_QUORVEL_LOCK_TO_PARENT})
        CopyPlain(R_WIND_LOCK_TO_PARENT, nTo);
}

// ---- Lightmap ----

void CLeafMeshNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    if (CSplineProperty* pWeight = LeafRuleSpline(aGeneratorProperties, R_LIGHTMAP_WEIGHT))
        ResetLeafLightmapWeight(*pWeight);
}

void CLeafMeshNode::ResetLightmapScalars()
{
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}

// ---- Growth wizard ----

void CLeafMeshNode::ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bInPlace, int /*nLevel*/)
{
    for (const int nRecord : {R_GROWTH_SPEED_SCALE, R_GROWTH_SMOOTHING, R_GROWTH_TRANSITIONS_SIZE,
                              R_GROWTH_TRANSITIONS_ORIENTATION, R_GROWTH_TRANSITIONS_CURL, R_GROWTH_TRANSITIONS_FOLD,
                              R_GROWTH_TIMING_START_PCT, R_GROWTH_TIMING_OFFSET, R_GROWTH_NOISE_WOBBLE_AMOUNT,
                              R_GROWTH_NOISE_WOBBLE_FREQUENCY, R_GROWTH_NOISE_SPEED_AMOUNT,
                              R_GROWTH_NOISE_SPEED_FREQUENCY})
    {
        CSplineProperty* pProperty = LeafRuleSpline(aGeneratorProperties, nRecord);
        if (pProperty == nullptr)
            continue;
        // One parent curve at "Max": only a change is a change.
        const std::vector<ZelBezierSpline>& aCurves = pProperty->GetParentCurves();
        if (aCurves.size() == 1 && aCurves.front() == LeafRulePreset(knLeafRulePresetMax))
            continue;
        pProperty->GetParentCurves().clear();
        pProperty->EnsureParentCurve();
        pProperty->GetParentCurves().front().SetPreset(knLeafRulePresetMax);
        pProperty->ValueChanged();
    }

    ZelBezierSpline fade;
    fade.AddControlPoint({0.0f, 1.0f}, {1.0f, 0.0f}, 0.45f);
    fade.AddControlPoint({1.0f, 0.0f}, {1.0f, 0.0f}, 0.45f);
    const ZelBezierSpline easeIn = LeafRulePreset(knLeafRulePresetEaseIn);
    const ZelBezierSpline decay = LeafRulePreset(knLeafRulePresetExpDecay);

    struct SGrowthRow
    {
        int m_nRecord;
        float m_fValue;
        float m_fVariance;
        const ZelBezierSpline* m_pProfile;
    };
    constexpr float kfKeep = -1.0e30f;
    const SGrowthRow aRows[] = {
        {R_GROWTH_SPEED_SCALE, 0.75f, 0.25f, &easeIn},
        {R_GROWTH_SMOOTHING, 0.2f, kfKeep, nullptr},
        {R_GROWTH_TIMING_START_PCT, 0.1f, 0.05f, nullptr},
        {R_GROWTH_TRANSITIONS_SIZE, kfKeep, kfKeep, &easeIn},
        {R_GROWTH_TRANSITIONS_ORIENTATION, 1.0f, kfKeep, &easeIn},
        {R_GROWTH_TRANSITIONS_CURL, -0.5f, kfKeep, &fade},
        {R_GROWTH_TRANSITIONS_FOLD, -0.25f, kfKeep, &fade},
        {R_GROWTH_TIMING_OFFSET, 10.0f, 10.0f, nullptr},
        {R_GROWTH_NOISE_WOBBLE_AMOUNT, 0.1f, 0.05f, &decay},
        {R_GROWTH_NOISE_WOBBLE_FREQUENCY, 2.0f, kfKeep, nullptr},
        {R_GROWTH_NOISE_SPEED_AMOUNT, 0.5f, 0.1f, &decay},
        {R_GROWTH_NOISE_SPEED_FREQUENCY, 5.0f, kfKeep, nullptr},
    };
    for (const SGrowthRow& row : aRows)
    {
        CSplineProperty* pProperty = LeafRuleSpline(aGeneratorProperties, row.m_nRecord);
        if (pProperty == nullptr)
        {
            // A whole-number setting without a curve takes the value only.
            ZelProperty* pPlain = LeafRuleRecord(aGeneratorProperties, row.m_nRecord);
            if (pPlain != nullptr && row.m_fValue != kfKeep && pPlain->GetInt() != std::int32_t(row.m_fValue))
                pPlain->SetInt(std::int32_t(row.m_fValue));
            continue;
        }
        if (row.m_fValue != kfKeep)
            LeafRuleSetValue(pProperty, row.m_fValue);
        if (row.m_fVariance != kfKeep)
            LeafRuleSetVariance(pProperty, row.m_fVariance);
        if (row.m_pProfile != nullptr)
            LeafRuleSetProfile(pProperty, *row.m_pProfile);
    }
    if (ZelProperty* pStyle = LeafRuleRecord(aGeneratorProperties, R_GROWTH_TIMING_STYLE))
    {
        const std::int32_t nStyle = bInPlace ? 0 : 1;
        if (pStyle->GetInt() != nStyle)
            pStyle->SetInt(nStyle);
    }
}
