#include "nodes/LeafParameters.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/helpers/ZelLight.h"

#include <QString>

namespace
{
// The preset that holds a curve at its maximum over the whole range.
constexpr int knLeafLightmapPresetMax = 1;
} // namespace

void ResetParametersToDefaults(SNodeParameter* pParameters, std::size_t nCount,
                               const std::vector<SPropertyTemplate>& aRecords)
{
    for (std::size_t i = 0; i < nCount; ++i)
    {
        pParameters[i].Reset();
        if (i < aRecords.size())
            pParameters[i].m_base = aRecords[i].m_defaultValue;
    }
}

SLeafCurvePair LeafCurvePair(const CNode& node, int nRecord, int nRecordCount)
{
    SLeafCurvePair pair;
    CGenerator* pGenerator = node.GetGenerator();
    if (pGenerator == nullptr || nRecord < 0 || nRecord >= nRecordCount)
        return pair;
    pair.m_pGenerator = pGenerator->GetPropertyCurve(nRecord);
    if (const SNodeEdit* pEdit = node.GetParameters()[nRecord].FindEdit(node.GetEdits()))
        pair.m_pNode = pEdit->m_pCurve.get();
    return pair;
}

void ResetLeafLightmapWeight(CSplineProperty& weight)
{
    // Only a value that differs is written, so an unchanged property stays unchanged.
    if (weight.GetBaseValue() != 0.0f)
    {
        weight.SetValue(0.0f);
        weight.ValueChanged();
    }
    weight.EnsureParentCurve();
    weight.GetParentCurves().front().SetPreset(knLeafLightmapPresetMax);
    weight.ValueChanged();
}

void ReloadLeafRecord(CNode& node, int nRecord)
{
    if (CGenerator* pGenerator = node.GetGenerator())
        pGenerator->LoadNodeParameter(&node, nRecord);
    if (node.TestState(CNode::NS_OWN_PROPERTIES))
        node.ReloadParameter(nRecord);
}

void ReloadLeafLightmapRecord(CNode& node, int nRecord)
{
    if (node.IsParameterEdited(nRecord))
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(&node, QStringLiteral("reset lightmap scalars"), false);
    ReloadLeafRecord(node, nRecord);
}

void ShowGlobalLightingSettings(const CNode& node)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    pApp->SetAllSelected(false);
    const CGenerator* pGenerator = node.GetGenerator();
    if (CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
        pModel != nullptr && pModel->GetLight() != nullptr)
        pModel->GetLight()->SetSelected(true);
    pApp->ShowPropertyGroup(QStringLiteral("Global:"));
    pApp->RequestSelectionUpdate();
}

ZelProperty* LeafRuleRecord(const std::vector<ZelProperty*>& aProperties, int nRecord)
{
    return nRecord >= 0 && std::size_t(nRecord) < aProperties.size() ? aProperties[std::size_t(nRecord)] : nullptr;
}

CSplineProperty* LeafRuleSpline(const std::vector<ZelProperty*>& aProperties, int nRecord)
{
    return dynamic_cast<CSplineProperty*>(LeafRuleRecord(aProperties, nRecord));
}

void LeafRuleSetValue(CSplineProperty* pProperty, float fValue)
{
    if (pProperty != nullptr && pProperty->GetBaseValue() != fValue)
    {
        pProperty->SetValue(fValue);
        pProperty->ValueChanged();
    }
}

void LeafRuleSetVariance(CSplineProperty* pProperty, float fVariance)
{
    if (pProperty != nullptr && pProperty->GetVariance() != fVariance)
    {
        pProperty->SetVariance(fVariance);
        pProperty->ValueChanged();
    }
}

void LeafRuleSetProfile(CSplineProperty* pProperty, const ZelBezierSpline& curve)
{
    if (pProperty == nullptr)
        return;
    pProperty->EnsureProfileCurve();
    if (*pProperty->GetProfileCurve() == curve)
        return;
    *pProperty->GetProfileCurve() = curve;
    pProperty->ValueChanged();
}
