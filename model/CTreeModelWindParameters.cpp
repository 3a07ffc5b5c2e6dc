/*
 * Feeds the wind animation and publishes its result as rows of constants for the viewport.
 * UpdateWindParameters gathers statistics from the nodes and stores them in the block of the
 * state's kind. UpdateWindData then either advances the live state or, when the timeline drives
 * the wind, replays the frames on a temporary copy, and fills m_aafWindConstants from whichever
 * was used. For sequences, ResetWindState switches to a separate clock, AdvanceWindTime moves it
 * and ClearWindReset returns to application time.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The block that the state's kind animates with; null for kinds without one.
SWindCommonParams* WindBlockOfKind(SWindAnimationState& state)
{
    // The default takes in the legacy kinds and any other value, so only WIND_KIND_NONE gives
    // null.
    switch (state.m_nKind)
    {
    case WIND_KIND_GAMES:
        return &state.m_sGames.m_sCommon;
    case WIND_KIND_VFX:
        return &state.m_sVfx.m_sCommon;
    case WIND_KIND_LUMBERYARD:
        return &state.m_sLumberyard.m_sCommon;
    case WIND_KIND_NONE:
        return nullptr;
    default:
        return &state.m_sLegacy.m_sCommon;
    }
}

// Rows of four floats that each kind publishes to the viewport.
int WindConstantRows(std::int32_t nKind)
{
    // UpdateWindData copies this many rows: 15 rows are 60 floats. An unlisted kind gives 0, so
    // nothing is copied for it.
    if (nKind >= 0 && nKind <= 5)
        return 15;
    switch (nKind)
    {
    case WIND_KIND_GAMES:
        return 12;
    case WIND_KIND_VFX:
        return 21;
    case WIND_KIND_LUMBERYARD:
        return 3;
    default:
        return 0;
    }
}

// Fixed strength: no transition running.
void HoldWindStrength(SWindAnimationState& state, float fStrength)
{
    // Start and end time coincide, so the transition has no length. The timeline replay calls this
    // before each frame to pin the strength to the curve.
    state.m_fStrength = fStrength;
    state.m_fTargetStrength = fStrength;
    state.m_fEffectiveStrength = fStrength;
    state.m_fStrengthStart = fStrength;
    state.m_fStrengthStartTime = state.m_fTime;
    state.m_fStrengthEndTime = state.m_fTime;
}

// A simulation warmed up from rest: steps of fStep seconds from 0 while the time stays within 4 s.
void WarmUpWind(SWindAnimationState& state, float fStep)
{
    // fStep must be positive, or the loop would not end. A step of 1/30 makes about 120 calls.
    for (float fTime = 0.0f; fTime <= 4.0f; fTime += fStep)
        state.Advance(fTime, true);
}

} // namespace

void CTreeModel::UpdateWindParameters()
{
    SVector3 vecSum;
    int nCount = 0;
    std::array<float, 4> afMaxima = {0.0f, 0.0f, 0.0f, 0.0f};
    int nCounter = 0;
    // Without a start node the count stays 0 and all four maxima become 1 below.
    if (m_pStartNode != nullptr)
        m_pStartNode->GatherWindStatistics(vecSum, nCount, afMaxima);
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        CNode* pBatch = pGenerator != nullptr ? pGenerator->GetBatchNode() : nullptr;
        if (pBatch != nullptr)
            nCounter += pBatch->GetBatchLeafCount();
    }
    // Turns the sum into an average; the test avoids dividing by a count of 0.
    if (nCount != 0)
        vecSum = vecSum * (1.0f / float(nCount));
    for (float& fMaximum : afMaxima)
    {
        // Levels that reported nothing get 1, so maxima of 4, 0, 2, 0 become 4, 1, 2, 1.
        if (fMaximum == 0.0f)
            fMaximum = 1.0f;
    }
    m_afWindLevelMaxima = afMaxima;
    m_nWindCounter = nCounter;

    if (m_pWindState != nullptr)
    {
        SWindAnimationState& state = *m_pWindState;
        // Each kind takes different data: 0 to 5 the averaged point and the first maximum, games
        // the bounding box, VFX all four maxima. Each branch also points m_pActiveParams at its
        // own block; for other kinds the pointer stays as it was.
        if (state.m_nKind >= 0 && state.m_nKind <= 5)
        {
            state.m_sLegacy.m_vAnchorCentre[0] = vecSum.x;
            state.m_sLegacy.m_vAnchorCentre[1] = vecSum.y;
            state.m_sLegacy.m_vAnchorCentre[2] = vecSum.z;
            state.m_sLegacy.m_fAnchorScale = afMaxima[0];
            state.m_pActiveParams = &state.m_sLegacy.m_sCommon;
        }
        else if (state.m_nKind == WIND_KIND_GAMES)
        {
            SBox box;
            GetBoundingBox(box);
            const float afMin[3] = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z};
            const float afMax[3] = {box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
            std::copy(afMin, afMin + 3, state.m_sGames.m_sTreeBox.m_afMin);
            std::copy(afMax, afMax + 3, state.m_sGames.m_sTreeBox.m_afMax);
            state.m_pActiveParams = &state.m_sGames.m_sCommon;
        }
        else if (state.m_nKind == WIND_KIND_VFX)
        {
            std::copy(afMaxima.begin(), afMaxima.end(), state.m_sVfx.m_afModelScalars);
            state.m_pActiveParams = &state.m_sVfx.m_sCommon;
        }
    }
    m_bWindParametersDirty = false;
}

// Returns fStartLength plus the longest chain from this node down. A node of length 3 with
// children of 2 and 5 gives 3 + 5 = 8 from a start of 0. A node that is not drawable ends the
// path, its children included, and a negative length counts as 0.
float CTreeModel::GetMaxSubtreeLength(CNode* pNode, float fStartLength) const
{
    if (pNode == nullptr || !pNode->IsDrawable(true))
        return fStartLength;
    const float fOwn = fStartLength + std::max(0.0f, pNode->GetLength());
    float fLargest = fOwn;
    for (ZelDisplayObject* pChild : pNode->GetChildList())
    {
        if (CNode* pChildNode = CNode::AsNodeObject(pChild))
            fLargest = std::max(fLargest, GetMaxSubtreeLength(pChildNode, fOwn));
    }
    return fLargest;
}

void CTreeModel::UpdateViewportWind()
{
    UpdateWindData(m_bLightmapRenderMode);
}

void CTreeModel::UpdateWindData(bool bLightmapMode)
{
    if (m_pWindState == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    CFan* pFan = GetFan();
    SWindAnimationState& state = *m_pWindState;
    bool bKindChanged = false;
    // Declared outside the timeline branch, because pPublished may point to it until the constants
    // are copied.
    SWindAnimationState temporary;
    const SWindAnimationState* pPublished = &state;

    if (m_sTimelineData.m_bWind)
    {
        const std::int32_t nPrevious = state.m_nKind;
        if (pFan != nullptr)
            pFan->ApplyToWindState(state);
        bKindChanged = state.m_nKind != nPrevious;

        temporary = state;
        // Points at the block inside the copy, so the replay reads the copy's own parameters and
        // not those of the live state.
        temporary.m_pActiveParams = WindBlockOfKind(temporary);
        temporary.Reset();

        bool bRate = false;
        float fRate = m_sTimelineData.m_strPlaybackFPS.toFloat(&bRate);
        // Text that is no number, or a rate that is too small, falls back to 30. The negated
        // comparison also catches NaN, which a plain less-than test would let through.
        if (!bRate || !(fRate >= 0.00001f))
            fRate = 30.0f;

        CSplineProperty* pCurve = m_sTimelineData.m_pTimelineWindCurve;
        const auto strengthAt = [&](std::uint32_t uiFrame) {
            if (pCurve == nullptr)
                return 0.0f;
            // An end frame of 0 reads the start of the profile instead of dividing by zero.
            const float fAt = m_sTimelineData.m_uiEndFrame == 0 ? 0.0f
                                                                : float(uiFrame) / float(m_sTimelineData.m_uiEndFrame);
            return pCurve->EvaluateProfile(fAt);
        };
        const float fFirst = strengthAt(0);
        if (fFirst != temporary.m_fStrength && temporary.m_pActiveParams != nullptr)
        {
            // Half of the response time is fixed and half scales with the change: a response of 4
            // and a change of 0.5 last 2 + 1 = 3.
            const float fResponse = temporary.m_pActiveParams->m_fStrengthResponseTime;
            temporary.m_fStrengthStart = temporary.m_fStrength;
            temporary.m_fTargetStrength = fFirst;
            temporary.m_fStrengthStartTime = temporary.m_fTime;
            temporary.m_fStrengthEndTime =
                temporary.m_fTime + fResponse * 0.5f + fResponse * 0.5f * std::fabs(fFirst - temporary.m_fStrength);
        }
        temporary.Reset();
        WarmUpWind(temporary, 1.0f / fRate);
        // Runs from frame 0 to the current frame on each call, so the cost grows with the frame
        // number. The live state is not advanced by this.
        for (std::uint32_t i = 0; i <= m_sTimelineData.m_uiCurrentFrame; ++i)
        {
            HoldWindStrength(temporary, strengthAt(i));
            temporary.Advance(float(i) / fRate, true);
        }
        pPublished = &temporary;
    }
    else
    {
        const float fTime = pApp != nullptr ? float(pApp->GetTime()) : 0.0f;
        // Lightmap mode rules gusts out. Otherwise the fan's property decides, and without a fan
        // they stay allowed.
        bool bGusts = !bLightmapMode;
        if (bGusts && m_pFan != nullptr)
        {
            ZelProperty* pEnabled = m_pFan->FindProperty(QStringLiteral("Settings:Enabled"));
            bGusts = pEnabled != nullptr && pEnabled->GetBool();
        }
        if (m_bGustRequested && bGusts && !m_bWindSequence)
            state.StartGust(fTime);
        // Dropped even when no gust could start, so an old request does not fire later.
        m_bGustRequested = false;
        // During a sequence the state follows the sequence clock; with m_bSequenceMode off it
        // stands still.
        if (!m_bWindSequence)
            state.Advance(fTime, bGusts);
        else if (m_bSequenceMode)
            state.Advance(m_fWindSequenceClock, bGusts);
    }

    m_dWindTime = pApp != nullptr ? pApp->GetTime() : 0.0;
    // Cleared first, so a kind with fewer rows leaves none of the previous kind's values behind.
    for (auto& afRow : m_aafWindConstants)
        afRow.fill(0.0f);
    const float* pfParameters = pPublished->GetParameters();
    const int nRows = WindConstantRows(pPublished->m_nKind);
    if (pfParameters != nullptr)
    {
        if (pPublished->m_nKind == WIND_KIND_LUMBERYARD)
            std::memcpy(m_aafWindConstants.data(), pfParameters, sizeof(SWindLumberyardOutput));
        else
            std::memcpy(m_aafWindConstants.data(), pfParameters, size_t(nRows) * 4 * sizeof(float));
    }

    if (bKindChanged)
    {
        state.m_nKind = WIND_KIND_NONE;
        if (state.m_pActiveParams != nullptr)
            state.Advance(state.m_fTime, true);
    }
}

// Starts a sequence from a warmed-up state. The clock takes over the state's time, so
// AdvanceWindTime continues where the warm-up ended. Both flags are set even without a state.
void CTreeModel::ResetWindState()
{
    if (m_pWindState != nullptr)
    {
        m_pWindState->Reset();
        m_pWindState->Reset();
        WarmUpWind(*m_pWindState, 1.0f / 30.0f);
        m_fWindSequenceClock = m_pWindState->m_fTime;
    }
    m_bWindSequence = true;
    m_bSequenceMode = true;
}

// Moves only the clock; the state catches up in UpdateWindData.
void CTreeModel::AdvanceWindTime(float fStep)
{
    m_fWindSequenceClock += fStep;
}

// Hands the state back to application time and allows requested gusts again. The sequence clock
// keeps its value until the next ResetWindState.
void CTreeModel::ClearWindReset()
{
    m_bWindSequence = false;
    m_bSequenceMode = false;
}
