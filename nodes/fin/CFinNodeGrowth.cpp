/*
 * Works out how much of a fin shows at the current growth frame and rebuilds its mesh to match.
 * The post pass takes the parent's growth state, turns timeline, timing style and curves into an
 * amount, then either hides the fin or places it on the grown part of the parent and builds it.
 * Results travel in the growth record, which also carries one pass's amount into the next. A
 * separate wizard step presets the generator's growth properties.
 */
#include "nodes/fin/CFinNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/IGrowthSource.h"
#include "nodes/LeafParameters.h"
#include "nodes/SGrowthState.h"
#include "nodes/fin/SFinGrowthRecord.h"

#include <algorithm>

namespace
{
constexpr int knFinGrowthPresetMax = 1;
constexpr int knFinGrowthPresetSCurve = 12;
constexpr float kfFinGrowthSlopeStep = 0.001f;
} // namespace

// An amount of 0 or less hides the fin, and so does a parent fin that is not grown. That check
// reads the parent's state as it stands, so the parent's own pass has to come first. Hiding also
// zeroes the full mesh's counts, so that geometry of an earlier frame does not stay in place.
void CFinNode::PostPass()
{
    m_uiFinFlags &= std::uint8_t(~FF_NOT_GROWN);
    const CTreeModel* pModel = FinModel();
    CNode* pParent = GetParentNode();
    auto Hide = [this]() {
        m_uiFinFlags |= FF_NOT_GROWN;
        m_FullGeometry.m_main.ResetCounts();
    };
    if (!m_pGrowth || !m_pGrowth->m_bDrawable || pParent == nullptr || pModel == nullptr)
    {
        Hide();
        return;
    }
    SFinGrowthRecord& growth = *m_pGrowth;
    const auto* pSource = dynamic_cast<IGrowthSource*>(pParent);
    const SGrowthState parent = pSource != nullptr ? pSource->GetGrowthState() : SGrowthState();
    bool bInPlace = false;
    bool bParentTiming = false;
    const float fAmount = EvaluateGrowth(pModel->GetTimelineData(), parent, bInPlace, bParentTiming);
    // Stored only now because EvaluateGrowth() still needs the old value for its slope; a fin
    // hidden below records its amount too.
    growth.m_fAmount = fAmount;
    // A fin on a parent that has not grown yet stays hidden with it.
    const auto* pParentFin = dynamic_cast<const CFinNode*>(pParent);
    if (fAmount <= 0.0f || (pParentFin != nullptr && pParentFin->IsNotGrown()))
    {
        Hide();
        return;
    }
    // With parent timing the fin moves outward as the parent grows: at 0.8 on a parent grown to
    // 0.5 it sits at 0.8 - 0.5 = 0.3. Otherwise its start percent is scaled, 0.8 * 0.5 = 0.4. When
    // bInPlace is set, EvaluateGrowth() has already written the position.
    if (!bInPlace)
        growth.m_fGrowthPositionAlong = bParentTiming ? growth.m_fPositionAlong - (1.0f - parent.m_fGrownFraction)
                                                      : m_fAbsoluteStartPercent * parent.m_fGrownFraction;
    growth.m_vecParentVelocity = SVector3();
    if (auto* pGrowing = dynamic_cast<IGrowthSource*>(pParent))
    {
        SVector3 vecPoint;
        SMatrix3x3 matFrame;
        pGrowing->GetGrowthFrameAt(growth.m_fGrowthPositionAlong, growth.m_fAngle, -1, vecPoint, matFrame,
                                   growth.m_vecParentVelocity);
    }
    SetState(NS_VALID_POSITION, true);
    // Raised for the length of this one build and taken down right after it.
    m_uiFinFlags |= FF_GROWTH_BUILD;
    BuildFinMesh(m_nMeshId, m_FullGeometry, 0, 0.0f, 0.0f);
    m_uiFinFlags &= std::uint8_t(~FF_GROWTH_BUILD);
}

// Returns -1 before the start time, otherwise the speed curve's value, or the parent's grown
// fraction in style 2. Storing m_fAmount is left to the caller. A size of 0 or less returns 0
// early and leaves curl and fold as they were.
float CFinNode::EvaluateGrowth(const STimelineData& timeline, const SGrowthState& parent, bool& bInPlace,
                               bool& bParentTiming)
{
    if (!m_pGrowth)
        return -1.0f;
    SFinGrowthRecord& growth = *m_pGrowth;
    const float fPrevious = growth.m_fAmount;
    growth.m_bFollowsParent = false;
    growth.m_fRate = 0.0f;
    if (growth.m_fSize <= 0.0f)
    {
        growth.m_fStartTime = 0.0f;
        return 0.0f;
    }
    const float fSpeed = ParamFloat(R_GROWTH_SPEED_SCALE);
    const float fOffset = float(ParamInt(R_GROWTH_TIMING_OFFSET));
    const float fNow = timeline.m_fGrowthFrame;
    const auto* pSource = dynamic_cast<const IGrowthSource*>(GetParentNode());
    auto ParentTimeAt = [pSource](float fLength) { return pSource != nullptr ? pSource->GetGrowthTimeAt(fLength) : 0.0f; };
    auto AmountSince = [&](float fStart) {
        if (fNow <= fStart)
            return -1.0f;
        // Speed 0.25, leaf rate 1 and 2 frames since the start on a size of 1 give 0.5. The early
        // return above keeps the size over 0 for this division.
        const float p = fSpeed * timeline.m_fLeafRate * (fNow - fStart) / growth.m_fSize;
        return ParamCurve(std::clamp(p, 0.0f, 1.0f), R_GROWTH_SPEED_SCALE, std::clamp(p, 0.0f, 1.0f));
    };

    float fStart = fOffset;
    float fAmount = -1.0f;
    if (!parent.m_bActive)
    {
        fAmount = AmountSince(fStart);
    }
    else
    {
        switch (ParamEnum(R_GROWTH_TIMING_STYLE))
        {
        case 2:
        {
            fStart = parent.m_fStartTime;
            fAmount = parent.m_fGrownFraction;
            // Scaled by the fin's own length, which is 0: on a parent with a length the rate is 0.
            growth.m_fRate = parent.m_fInheritedValue;
            const CNode* pParent = GetParentNode();
            const float fParentLength = pParent != nullptr ? pParent->GetLength() : 0.0f;
            if (fParentLength > 0.0f)
                growth.m_fRate *= GetLength() / fParentLength;
            // Keeps the slope step further down from overwriting the rate set here.
            growth.m_bFollowsParent = true;
            break;
        }
        case 1:
        {
            bParentTiming = true;
            const float fRate = timeline.m_fBranchRate * parent.m_fSpeedFactor;
            // A start share of 0.1, full length 20, rate 2, parent start 5 and offset 10 give 1 +
            // 5 + 10 = 16. A rate of 0 drops the first term. The parent's time read below is a
            // lower bound: 18 would replace 16.
            fStart = (fRate != 0.0f ? ParamFloat(R_GROWTH_TIMING_START_PCT) * parent.m_fFullLength / fRate : 0.0f) +
                     parent.m_fStartTime + fOffset;
            const float t = ParentTimeAt(parent.m_fFullLength * (1.0f - growth.m_fPositionAlong));
            if (t > fStart)
                fStart = t;
            fAmount = AmountSince(fStart);
            break;
        }
        default:
        {
            bInPlace = true;
            fStart = ParentTimeAt(parent.m_fFullLength * growth.m_fPositionAlong) + fOffset;
            growth.m_fGrowthPositionAlong = parent.m_fCurrentLength > 0.0f ? growth.m_fPositionAlong : 0.0f;
            // A parent time of -1 is passed on as not started. Left to AmountSince(), -1 plus an
            // offset of 10 would count as a start at frame 9.
            fAmount = fStart - fOffset == -1.0f ? -1.0f : AmountSince(fStart);
            break;
        }
        }
    }
    growth.m_fStartTime = fStart;
    growth.m_fCurl =
        ParamFloat(R_GROWTH_TRANSITIONS_CURL) * ParamCurve(fAmount, R_GROWTH_TRANSITIONS_CURL, std::clamp(fAmount, 0.0f, 1.0f));
    growth.m_fFold =
        ParamFloat(R_GROWTH_TRANSITIONS_FOLD) * ParamCurve(fAmount, R_GROWTH_TRANSITIONS_FOLD, std::clamp(fAmount, 0.0f, 1.0f));
    if (!growth.m_bFollowsParent)
    {
        // The slope of the speed curve at the amount the previous pass reached.
        const float q = fPrevious;
        auto C = [this](float x) { return ParamCurve(x, R_GROWTH_SPEED_SCALE, std::clamp(x, 0.0f, 1.0f)); };
        const float h = kfFinGrowthSlopeStep;
        // Above the step the slope looks back, for 0.5 from 0.499 to 0.5. At a small positive
        // amount it looks forward instead, as looking back would sample below 0.
        if (q > h)
            growth.m_fRate = (C(q) - C(q - h)) / h;
        else if (q < 1.0f - h)
            growth.m_fRate = (C(q + h) - C(q)) / h;
        else
            growth.m_fRate = 0.0f;
    }
    return fAmount;
}

void CFinNode::ApplyGrowthWizard(PropertyList& aGeneratorProperties, bool bReveal, int /*nLevel*/)
{
    ZelBezierSpline fall;
    fall.AddControlPoint({0.0f, 1.0f}, {1.0f, 0.0f}, 0.45f);
    fall.AddControlPoint({1.0f, 0.0f}, {1.0f, 0.0f}, 0.45f);
    ZelBezierSpline sCurve;
    sCurve.SetPreset(knFinGrowthPresetSCurve);

    for (const int nRecord : {R_GROWTH_SPEED_SCALE, R_GROWTH_TRANSITIONS_SIZE, R_GROWTH_TRANSITIONS_ORIENTATION,
                              R_GROWTH_TRANSITIONS_CURL, R_GROWTH_TRANSITIONS_FOLD, R_GROWTH_TIMING_START_PCT,
                              R_GROWTH_TIMING_OFFSET})
    {
        CSplineProperty* pProperty = LeafRuleSpline(aGeneratorProperties, nRecord);
        if (pProperty == nullptr)
            continue;
        // Whatever parent curves a record had, it drops back to a single preset one before the
        // rows below are applied.
        pProperty->GetParentCurves().clear();
        pProperty->SetParentCurveCount(1);
        pProperty->GetParentCurves().front().SetPreset(knFinGrowthPresetMax);
    }

    struct SFinGrowthRow
    {
        int m_nRecord;
        // Without this flag the value is left alone: the size row sets just a profile, and its
        // 0.0f is not written.
        bool m_bValue;
        float m_fValue;
        bool m_bVariance;
        float m_fVariance;
        const ZelBezierSpline* m_pProfile;
    };
    const SFinGrowthRow aRows[] = {
        {R_GROWTH_SPEED_SCALE, true, 0.25f, true, 0.05f, &sCurve},
        {R_GROWTH_TIMING_START_PCT, true, 0.1f, true, 0.05f, nullptr},
        {R_GROWTH_TRANSITIONS_SIZE, false, 0.0f, false, 0.0f, &sCurve},
        {R_GROWTH_TRANSITIONS_ORIENTATION, true, 1.0f, false, 0.0f, &sCurve},
        {R_GROWTH_TRANSITIONS_CURL, true, -0.5f, false, 0.0f, &fall},
        {R_GROWTH_TRANSITIONS_FOLD, true, -0.25f, false, 0.0f, &fall},
        {R_GROWTH_TIMING_OFFSET, true, 10.0f, true, 10.0f, nullptr},
    };
    for (const SFinGrowthRow& row : aRows)
    {
        CSplineProperty* pProperty = LeafRuleSpline(aGeneratorProperties, row.m_nRecord);
        if (pProperty == nullptr)
            continue;
        if (row.m_bValue)
            LeafRuleSetValue(pProperty, row.m_fValue);
        if (row.m_bVariance)
            LeafRuleSetVariance(pProperty, row.m_fVariance);
        if (row.m_pProfile != nullptr)
            LeafRuleSetProfile(pProperty, *row.m_pProfile);
    }
    // Value 0 lands in the default case of EvaluateGrowth(), value 1 in its parent timing case.
    if (ZelProperty* pStyle = LeafRuleRecord(aGeneratorProperties, R_GROWTH_TIMING_STYLE))
    {
        // A growing fin starts where it sits on its parent; a revealed one follows its parent's timing.
        const std::int32_t nStyle = bReveal ? 1 : 0;
        if (pStyle->GetInt() != nStyle)
            pStyle->SetInt(nStyle);
    }
}
