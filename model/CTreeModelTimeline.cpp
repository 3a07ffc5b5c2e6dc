#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

namespace
{
// The node types have no season query yet: every template node counts as season-dependent, so a
// season change never goes unseen, at the price of recomputing generators it does not affect.
bool ReactsToSeason(const CNode* pTemplateNode)
{
    return pTemplateNode != nullptr;
}

// The model's record keeps pointing at the model's own curves; a record that brings other curves
// hands over their shape, never the curves themselves.
void CopyCurve(CSplineProperty* pModelCurve, const CSplineProperty* pGiven)
{
    if (pModelCurve != nullptr && pGiven != nullptr && pGiven != pModelCurve)
        *pModelCurve = *pGiven;
}
} // namespace

void CTreeModel::SetTimelineData(const STimelineData& sData)
{
    const bool bSeasonChanged = sData.m_fSeason != m_sTimelineData.m_fSeason ||
                                sData.m_bSeasonShowDroppedLeaves != m_sTimelineData.m_bSeasonShowDroppedLeaves;
    const bool bGrowth = sData.m_bGrowth;

    m_sTimelineData.CopyValuesFrom(sData);
    CopyCurve(m_pGrowthCurve, sData.m_pTimelineGrowthCurve);
    CopyCurve(m_pWindStrengthCurve, sData.m_pTimelineWindCurve);
    m_sTimelineData.m_pTimelineGrowthCurve = m_pGrowthCurve;
    m_sTimelineData.m_pTimelineWindCurve = m_pWindStrengthCurve;

    m_sTimelineData.m_bForces = false;
    m_sTimelineData.m_fBranchRate = m_sTimelineData.m_fBranchRateGUI / 10.0f;
    // Both rates follow the branch rate; the leaf field is kept for the file only.
    m_sTimelineData.m_fLeafRate = m_sTimelineData.m_fBranchRateGUI / 100.0f;

    if (bGrowth)
    {
        CancelPendingCompute();
        RequestFullRecompute();
        RequestAppRedraw();
    }
    else if (bSeasonChanged)
    {
        for (CGenerator* pGenerator : m_aComputeOrder)
        {
            if (pGenerator != nullptr && ReactsToSeason(pGenerator->GetTemplateNode()))
                pGenerator->MarkPropertiesChanged(false);
        }
        CancelPendingCompute();
        SetNeedsCompute();
        RequestAppRedraw();
    }
    // Frames, rates or curves alone: the callers ask for a compute themselves.
}

void CTreeModel::IncreaseResolution()
{
    SetEditedNode(nullptr);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SetAllSelected(false);

    // Exact comparisons: only the three steps themselves move.
    float fNext = m_fResolution;
    if (m_fResolution == 0.0f)
        fNext = 0.333f;
    else if (m_fResolution == 0.333f)
        fNext = 0.667f;
    else if (m_fResolution == 0.667f)
        fNext = 1.0f;
    if (fNext == m_fResolution)
        return;

    m_fResolution = fNext;
    m_bRebuildAll = true;
    RequestAppRedraw();
}

void CTreeModel::DecreaseResolution()
{
    SetEditedNode(nullptr);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SetAllSelected(false);

    float fNext = m_fResolution;
    if (m_fResolution == 1.0f)
        fNext = 0.667f;
    else if (m_fResolution == 0.667f)
        fNext = 0.333f;
    else if (m_fResolution == 0.333f)
        fNext = 0.0f;
    if (fNext == m_fResolution)
        return;

    m_fResolution = fNext;
    m_bRebuildAll = true;
    RequestAppRedraw();
}
