/*
 * Ties the model to its fan and wind state: it creates and deletes both, answers queries about
 * strength and bounds, reacts to wind changes and shapes the generators' wind curves by preset.
 * Strength comes from the timeline curve when the timeline drives the wind, otherwise from the
 * state. OnWindFeaturesChanged and OnWindModeChanged set flags and request work for later, while
 * RecomputeForWind computes at once. Presets need nodes to exist already, since the amounts they
 * write are derived from measured path lengths.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/IWindModeListener.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <vector>

void CTreeModel::CreateWindObjects()
{
    // The state has to exist before the fan's settings can be applied to it. It starts out without
    // a kind.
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

// m_pFan is held as a general display object, so the result is null both without a fan and for an
// object of another class.
CFan* CTreeModel::GetFan() const
{
    return dynamic_cast<CFan*>(m_pFan);
}

// Valid only between CreateWindObjects and DeleteWindObjects, while the state exists.
SWindAnimationState& CTreeModel::GetWindState()
{
    return *m_pWindState;
}

void CTreeModel::GetTreeBounds(SBox& boxOut) const
{
    GetBoundingBox(boxOut);
}

// Unlike IsLiveWindOn, this takes the fan's hidden state into account and ignores rendering and
// the timeline.
bool CTreeModel::IsWindEnabled() const
{
    if (m_pFan == nullptr || m_pFan->IsHidden())
        return false;
    ZelProperty* pEnabled = m_pFan->FindProperty(QStringLiteral("Settings:Enabled"));
    return pEnabled != nullptr && pEnabled->GetBool();
}

// bAnimated is always written and tells the caller the source: true for the timeline, which needs
// both its wind flag and a curve, false for the state's momentary strength. Without a state the
// result is 0.
float CTreeModel::GetWindStrength(bool& bAnimated) const
{
    bAnimated = m_sTimelineData.m_bWind && m_pWindStrengthCurve != nullptr;
    if (!bAnimated)
        return m_pWindState != nullptr ? m_pWindState->m_fStrength : 0.0f;
    return TimelineWindStrength();
}

// Differs from GetWindStrength only off the timeline, where it returns the strength a running
// transition is heading for.
float CTreeModel::GetSettledWindStrength(bool& bAnimated) const
{
    bAnimated = m_sTimelineData.m_bWind && m_pWindStrengthCurve != nullptr;
    if (!bAnimated)
        return m_pWindState != nullptr ? m_pWindState->m_fTargetStrength : 0.0f;
    return TimelineWindStrength();
}

// The caller must have made sure that m_pWindStrengthCurve is set, as both strength getters do.
float CTreeModel::TimelineWindStrength() const
{
    // At least 1, so an end frame of 0 does not divide by zero. Frame 30 of 120 reads the profile
    // at 0.25, and a frame past the end reads it at 1.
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
    if (m_pWindModeListener != nullptr)
        m_pWindModeListener->OnModelWindModeChanged();
    RequestFullRecompute();
    m_bRenderBuffersDirty = true;
    m_bDisplayRefresh = true;
    RequestAppRedraw();
}

IWindGenerators* CTreeModel::GetWindGenerators()
{
    return &m_windGenerators;
}

// The order matters: UpdateWindParameters gathers its statistics from the nodes, so it has to run
// after Compute.
void CTreeModel::RecomputeForWind()
{
    RequestFullRecompute();
    Compute();
    UpdateWindParameters();
}

void CTreeModel::RefreshWind()
{
    // Generators come first, because the nodes then take their weights from them.
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->RefreshWindSettings();
    }
    // Every node takes its wind weights from its generator again.
    if (m_pStartNode != nullptr)
        m_pStartNode->UpdateWindParameters();
    MarkWindParametersDirty();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
    RequestAppRedraw();
}

// Writes the longest path of wind levels 1 to 4 to afLengths and gives the generators that own
// nodes of a level a matching curve. Style 0 uses curve preset 4, style 1 a spline with 0.2 and
// any other style one with 0.3.
void CTreeModel::ApplyWindPreset(int nStyle, std::array<float, 4>& afLengths)
{
    afLengths.fill(0.0f);
    bool bChanged = false;
    // Preset 0 is the automatic wind weights: types with weights of their own reset them first.
    if (nStyle == 0)
    {
        for (CGenerator* pGenerator : m_aComputeOrder)
        {
            if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr)
                pGenerator->GetTemplateNode()->SetAutomaticWindWeights(pGenerator->GetRecordProperties());
        }
        bChanged = true;
        // The bar shows the new weights of the selected generator.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(false, false);
    }
    for (int nLevel = 1; nLevel <= 4; ++nLevel)
    {
        std::vector<CGenerator*> apOwners;
        const float fLongest = LongestWindLevelPath(nLevel, &apOwners);
        afLengths[std::size_t(nLevel - 1)] = fLongest;
        // A level without a path keeps length 0 and is skipped, which also protects the division.
        // A longest path of 10 gives 1 / (10 * 0.05) = 2, and one of 40 gives 0.5.
        if (fLongest <= 0.0f)
            continue;
        // The level sways as a whole: the longer its branches, the less each unit of length bends.
        const float fAmount = 1.0f / (fLongest * 0.05f);
        for (CGenerator* pGenerator : apOwners)
        {
            CNode* pTemplate = pGenerator->GetTemplateNode();
            CNode::PropertyList& apRecords = pGenerator->GetRecordProperties();
            // No template, an index outside the records or a property that is not a spline leaves
            // pCurve null, and the generator is skipped.
            const int nCurve = pTemplate != nullptr ? pTemplate->GetWindCurvePropertyIndex() : -1;
            auto* pCurve = nCurve >= 0 && std::size_t(nCurve) < apRecords.size()
                               ? dynamic_cast<CSplineProperty*>(apRecords[std::size_t(nCurve)])
                               : nullptr;
            if (pCurve == nullptr)
                continue;
            if (pCurve->GetBaseValue() != fAmount)
            {
                pCurve->SetValue(fAmount);
                pCurve->ValueChanged();
            }
            // Must come before GetProfileCurve, whose result is dereferenced right away.
            pCurve->EnsureProfileCurve();
            if (nStyle == 0)
                pCurve->GetProfileCurve()->SetPreset(4);
            else
                *pCurve->GetProfileCurve() = ZelBezierSpline(0.0f, nStyle == 1 ? 0.2f : 0.3f, 1.0f, 0.0f);
            const int nSwitch = pTemplate->GetWindSwitchPropertyIndex();
            if (nSwitch > 0 && std::size_t(nSwitch) < apRecords.size() && apRecords[std::size_t(nSwitch)] != nullptr)
                apRecords[std::size_t(nSwitch)]->SetInt(1);
            pGenerator->RefreshWindSettings();
            bChanged = true;
        }
    }
    if (bChanged)
        RequestFullRecompute();
}

void CTreeModel::GetWindLevelLengths(std::array<float, 4>& afLengths)
{
    for (int nLevel = 1; nLevel <= 4; ++nLevel)
        afLengths[std::size_t(nLevel - 1)] = LongestWindLevelPath(nLevel, nullptr);
}

// Returns 0 when no drawable node has the level. A generator is added to pOwners once, however
// many of its nodes match; pOwners may be null.
float CTreeModel::LongestWindLevelPath(int nLevel, std::vector<CGenerator*>* pOwners) const
{
    // A path runs from a node of the level through its descendants to the farthest tip.
    float fLongest = 0.0f;
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr)
            continue;
        bool bOwner = false;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode == nullptr || !pNode->IsDrawable(true) || pNode->GetWindLevel() != nLevel)
                continue;
            fLongest = std::max(fLongest, GetMaxSubtreeLength(pNode, 0.0f));
            bOwner = true;
        }
        if (bOwner && pOwners != nullptr)
            pOwners->push_back(pGenerator);
    }
    return fLongest;
}

// The size is the longest side of a leaf's bounding box, so a box of 2 by 5 by 1 counts as 5.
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
            // Declared inside the loop, so one node's box cannot carry over to the next.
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
