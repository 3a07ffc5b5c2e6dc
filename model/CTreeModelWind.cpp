#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>

void CTreeModel::CreateWindObjects()
{
    m_pWindState = new SWindAnimationState(WIND_KIND_NONE);
    auto* pFan = new CFan(this, this);
    m_pFan = pFan;
    pFan->ApplyToWindState(*m_pWindState);
}

void CTreeModel::DeleteWindObjects()
{
    // The wind object reaches the state while it goes, so the state goes last.
    delete m_pFan;
    m_pFan = nullptr;
    delete m_pWindState;
    m_pWindState = nullptr;
}

CFan* CTreeModel::GetFan() const
{
    return dynamic_cast<CFan*>(m_pFan);
}

SWindAnimationState& CTreeModel::GetWindState()
{
    return *m_pWindState;
}

void CTreeModel::GetTreeBounds(SBox& boxOut) const
{
    GetBoundingBox(boxOut);
}

bool CTreeModel::IsWindActive() const
{
    if (m_pFan == nullptr || m_pFan->IsHidden())
        return false;
    ZelProperty* pEnabled = m_pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    return pEnabled != nullptr && pEnabled->GetBool();
}

float CTreeModel::GetCurrentWindStrength(bool& bAnimated) const
{
    bAnimated = m_sTimelineData.m_bWind && m_pWindStrengthCurve != nullptr;
    if (!bAnimated)
        return m_pWindState != nullptr ? m_pWindState->m_fStrength : 0.0f;
    const float fEnd = float(std::max<std::uint32_t>(m_sTimelineData.m_uiEndFrame, 1));
    const float fAt = std::clamp(float(m_sTimelineData.m_uiCurrentFrame) / fEnd, 0.0f, 1.0f);
    return m_pWindStrengthCurve->GetBaseValue() * m_pWindStrengthCurve->EvaluateProfile(fAt);
}

void CTreeModel::MarkWindParametersDirty()
{
    m_bWindParametersDirty = true;
}

void CTreeModel::OnWindFeaturesChanged()
{
    m_bRenderBuffersDirty = true;
    RequestAppRedraw();
}

void CTreeModel::OnWindModeChanged()
{
    RequestFullRecompute();
    m_bRenderBuffersDirty = true;
    m_bDisplayRefresh = true;
    RequestAppRedraw();
}

IWindGenerators* CTreeModel::GetWindGenerators()
{
    return &m_windGenerators;
}

void CTreeModel::RecomputeForWind()
{
    RequestFullRecompute();
    Compute();
    UpdateWindParameters();
}

void CTreeModel::RefreshWind()
{
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->RefreshWindSettings();
    }
    MarkWindParametersDirty();
    RequestAppRedraw();
}

void CTreeModel::ApplyWindPreset(int nStyle, std::array<float, 4>& afLengths)
{
    // Wind grows along each branch from its base: evenly on trees, late on the springy fronds of
    // palms and ferns (style 2).
    const int nPreset = nStyle == 2 ? 6 : 4;
    for (CGenerator* pGenerator : m_aGenerators)
    {
        CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr || !pTemplate->HasWindLevels())
            continue;
        const int nIndex = pTemplate->GetWindWeightPropertyIndex();
        const CNode::PropertyList& apRecords = pGenerator->GetRecordProperties();
        auto* pWeight = nIndex >= 0 && nIndex < int(apRecords.size())
                            ? dynamic_cast<CSplineProperty*>(apRecords[size_t(nIndex)])
                            : nullptr;
        if (pWeight == nullptr)
            continue;
        pWeight->EnsureProfileCurve();
        pWeight->GetProfileCurve()->SetPreset(nPreset);
        pWeight->SetValue(1.0f);
        pWeight->ValueChanged();
        pGenerator->RefreshWindSettings();
    }
    RequestFullRecompute();
    GetWindLevelLengths(afLengths);
}

void CTreeModel::GetWindLevelLengths(std::array<float, 4>& afLengths)
{
    // A node's total length runs from its base through its extensions to its tip.
    afLengths.fill(0.0f);
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            const int nLevel = pNode != nullptr ? pNode->GetWindLevel() : -1;
            if (nLevel >= 1 && nLevel <= 4)
                afLengths[size_t(nLevel - 1)] = std::max(afLengths[size_t(nLevel - 1)], pNode->GetTotalLength());
        }
    }
}

float CTreeModel::GetLargestLeafSize()
{
    float fLargest = 0.0f;
    for (CGenerator* pGenerator : m_aGenerators)
    {
        CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr || !pTemplate->IsLeafNode())
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            SBox box;
            if (pNode != nullptr)
                pNode->GetBoundingBox(box);
            if (!box.IsValid())
                continue;
            const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
            fLargest = std::max({fLargest, vecSize.x, vecSize.y, vecSize.z});
        }
    }
    return fLargest;
}
