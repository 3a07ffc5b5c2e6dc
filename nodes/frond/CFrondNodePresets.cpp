#include "nodes/frond/CFrondNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "nodes/LeafParameters.h"

namespace
{
constexpr int knFrondPresetMax = 1;
constexpr int knFrondPresetMin = 2;
constexpr int knFrondPresetLinearGrowth = 4;
constexpr int knFrondPresetExpGrowth = 6;
constexpr int knFrondPresetExpDecay = 7;
constexpr int knFrondPresetSCurve = 12;

ZelBezierSpline FrondPreset(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

void FrondSetBool(ZelProperty* pProperty, bool bValue)
{
    if (pProperty != nullptr && pProperty->GetBool() != bValue)
        pProperty->SetBool(bValue);
}
} // namespace

void CFrondNode::ApplyFrondWindSettings(PropertyList& aGeneratorProperties, bool bParentHasSkin,
                                        bool bWideFlatFronds)
{
    // Weight, cross, boost, rib switch and rib weight of the wind mode in use.
    static constexpr int kaanRecords[5][5] = {
        {R_WIND_GAMES_WEIGHT, R_WIND_GAMES_CROSS, R_WIND_GAMES_BOOST, R_WIND_GAMES_RIBS_APPLY_BRANCH_WIND,
         R_WIND_GAMES_RIBS_WEIGHT},
        {R_WIND_VFX_WEIGHT, R_WIND_VFX_CROSS, R_WIND_VFX_BOOST, R_WIND_VFX_RIBS_APPLY_BRANCH_WIND,
         R_WIND_VFX_RIBS_WEIGHT},
        {R_WIND_LUMBERYARD_WEIGHT, R_WIND_LUMBERYARD_CROSS, R_WIND_BOOST, R_WIND_RIBS_APPLY_BRANCH_WIND,
         R_WIND_RIBS_AMOUNT},
        {R_WIND_AMOUNT, R_WIND_CROSS, R_WIND_BOOST, R_WIND_RIBS_APPLY_BRANCH_WIND, R_WIND_RIBS_AMOUNT},
        {R_WIND_LEGACY_WEIGHT, R_WIND_LEGACY_CROSS, R_WIND_LEGACY_BOOST, R_WIND_RIBS_APPLY_BRANCH_WIND,
         R_WIND_RIBS_AMOUNT},
    };
    const int nMode = SVertexAttributes::CurrentMode();
    const int nRow = nMode >= 6 && nMode <= 8 ? nMode - 6 : (nMode > 8 ? 3 : 4);
    const int* anRecords = kaanRecords[nRow];

    if (CSplineProperty* pWeight = LeafRuleSpline(aGeneratorProperties, anRecords[0]))
    {
        LeafRuleSetValue(pWeight, 1.0f);
        LeafRuleSetProfile(pWeight, FrondPreset(knFrondPresetLinearGrowth));
    }
    LeafRuleSetProfile(LeafRuleSpline(aGeneratorProperties, anRecords[1]), FrondPreset(knFrondPresetExpGrowth));
    LeafRuleSetProfile(LeafRuleSpline(aGeneratorProperties, anRecords[2]),
                       FrondPreset(bParentHasSkin ? knFrondPresetMin : knFrondPresetExpGrowth));
    ZelProperty* pRibSwitch = LeafRuleRecord(aGeneratorProperties, anRecords[3]);
    CSplineProperty* pRibWeight = LeafRuleSpline(aGeneratorProperties, anRecords[4]);
    if (pRibSwitch != nullptr && pRibWeight != nullptr)
    {
        FrondSetBool(pRibSwitch, bWideFlatFronds);
        LeafRuleSetValue(pRibWeight, nMode == 7 ? 0.5f : 1.0f);
        LeafRuleSetProfile(pRibWeight, FrondPreset(knFrondPresetExpGrowth));
    }
}

void CFrondNode::SetRibBranchWind(bool bOn, PropertyList& aGeneratorProperties)
{
    FrondSetBool(LeafRuleRecord(aGeneratorProperties, R_WIND_RIBS_APPLY_BRANCH_WIND), bOn);
    if (!bOn)
        return;
    CSplineProperty* pAmount = LeafRuleSpline(aGeneratorProperties, R_WIND_RIBS_AMOUNT);
    LeafRuleSetValue(pAmount, 1.0f);
    LeafRuleSetProfile(pAmount, FrondPreset(knFrondPresetLinearGrowth));
}

void CFrondNode::ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool /*bOption*/, int /*nLevel*/)
{
    struct SFrondGrowthRow
    {
        int m_nRecord;
        float m_fValue;
        float m_fVariance;
        int m_nProfile;
    };
    const SFrondGrowthRow aRows[] = {
        {R_GROWTH_SPEED_SCALE, 1.0f, 0.25f, knFrondPresetSCurve},
        {R_GROWTH_TRANSITIONS_GRAVITY, 0.0f, 0.0f, knFrondPresetExpDecay},
        {R_GROWTH_TRANSITIONS_CURL, -0.8f, 0.2f, knFrondPresetExpDecay},
        {R_GROWTH_TRANSITIONS_FOLD, 0.0f, 0.0f, knFrondPresetExpDecay},
        {R_GROWTH_TRANSITIONS_ROLL, 0.0f, 0.0f, knFrondPresetExpDecay},
    };
    for (const SFrondGrowthRow& row : aRows)
    {
        CSplineProperty* pProperty = LeafRuleSpline(aGeneratorProperties, row.m_nRecord);
        if (pProperty == nullptr)
            continue;
        // One parent curve at "Max": only a change is a change.
        const std::vector<ZelBezierSpline>& aCurves = pProperty->GetParentCurves();
        if (aCurves.size() != 1 || !(aCurves.front() == FrondPreset(knFrondPresetMax)))
        {
            pProperty->GetParentCurves().clear();
            pProperty->SetParentCurveCount(1);
            pProperty->GetParentCurves().front().SetPreset(knFrondPresetMax);
            pProperty->ValueChanged();
        }
        LeafRuleSetValue(pProperty, row.m_fValue);
        LeafRuleSetVariance(pProperty, row.m_fVariance);
        LeafRuleSetProfile(pProperty, FrondPreset(row.m_nProfile));
    }
}

void CFrondNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    CSplineProperty* pWeight = LeafRuleSpline(aGeneratorProperties, R_LIGHTMAP_WEIGHT);
    if (pWeight == nullptr)
        return;
    LeafRuleSetValue(pWeight, 1.0f);
    pWeight->EnsureParentCurve();
    pWeight->GetParentCurves().front().SetPreset(knFrondPresetMax);
}

void CFrondNode::ResetLightmapScalars()
{
    ReloadLeafLightmapRecord(*this, R_LIGHTMAP_WEIGHT);
    CNode::ResetLightmapScalars();
}
