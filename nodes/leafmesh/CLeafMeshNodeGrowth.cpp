/*
 * Replays a leaf's growth at the timeline's current frame. ComputeSpine resets the leaf and
 * creates the growth record, ComputeLeafFrame fills in the finished size and orientation, and
 * PostPass then moves, scales and turns the leaf and rebuilds detail level 0. GrowthFraction
 * supplies the progress from the parent's growth and the timing style. The record carries the
 * state between these steps, so PostPass hides the leaf when it is absent or not marked valid.
 */
#include "nodes/leafmesh/CLeafMeshNode.h"

#include "framework/CNoiseGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/IGrowthSource.h"
#include "nodes/SGrowthState.h"
#include "nodes/leafmesh/SLeafGrowthRecord.h"

#include <algorithm>

namespace
{
// The growth noises: cubic value noise without fractal or domain transform.
float LeafGrowthNoise(float fFrequency, std::int32_t nSeed, const SVector3& vecPoint)
{
    CNoiseGenerator noise;
    noise.m_nSeed = nSeed;
    noise.m_fFrequency = 1.75f * fFrequency;
    noise.SetNoiseType(CNoiseGenerator::eValueCubic);
    noise.SetRotationType3D(CNoiseGenerator::eRotationNone);
    noise.m_eFractalType = CNoiseGenerator::eFractalNone;
    return noise.GetNoise3D(vecPoint.x, vecPoint.y, vecPoint.z);
}

// Entry by entry a + (b - a) t.
SMatrix3x3 LeafGrowthBlend(const SMatrix3x3& a, const SMatrix3x3& b, float t)
{
    SMatrix3x3 result;
    for (int i = 0; i < 9; ++i)
        result.m_afData[i] = a.m_afData[i] + (b.m_afData[i] - a.m_afData[i]) * t;
    return result;
}

// The parent's growth; a parent that does not grow counts as fully grown and still.
SGrowthState LeafParentGrowthState(const CNode* pParent)
{
    // A null parent takes the default as well, since the cast of a null pointer is null.
    const auto* pSource = dynamic_cast<const IGrowthSource*>(pParent);
    return pSource != nullptr ? pSource->GetGrowthState() : SGrowthState();
}

float LeafParentGrowthTimeAt(const CNode* pParent, float fLength)
{
    const auto* pSource = dynamic_cast<const IGrowthSource*>(pParent);
    return pSource != nullptr ? pSource->GetGrowthTimeAt(fLength) : 0.0f;
}

bool LeafParentGrowthFrameAt(CNode& parent, const CNode& leaf, float fPosition, float fAngle, int nAnchorIndex,
                             SVector3& vecPosition, SMatrix3x3& matFrame, SVector3& vecExtra)
{
    if (auto* pSource = dynamic_cast<IGrowthSource*>(&parent))
        return pSource->GetGrowthFrameAt(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, vecExtra);
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    // A parent that does not grow has nothing extra to report, so the ordinary attachment frame is
    // used with a zero vector.
    vecExtra = SVector3();
    return parent.GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matParentFrame,
                                     fAttachValue, fAttachRadius, nullptr, leaf.GetSeedId(), leaf.GetGenerator(), false);
}

// a times b with rows as axes.
SMatrix3x3 LeafGrowthProduct(const SMatrix3x3& a, const SMatrix3x3& b)
{
    SMatrix3x3 result;
    for (int r = 0; r < 3; ++r)
        result.SetRow(r, b.Transform(a.GetRow(r)));
    return result;
}
} // namespace

void CLeafMeshNode::ComputeSpine()
{
    const CTreeModel* pModel = LeafModel();
    // The record lives only while growth is on, so a null m_pGrowth serves as the test for growth
    // elsewhere.
    if (pModel != nullptr && pModel->GetTimelineData().m_bGrowth)
    {
        if (!m_pGrowth)
            m_pGrowth = std::make_unique<SLeafGrowthRecord>();
    }
    else
    {
        m_pGrowth.reset();
    }
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_bGrowthHidden = false;
    // Wipes the flags of the last build, and so must run before the weld bit is set below.
    m_uLeafFlags = 0;
    m_aExtraLods.clear();

    if (ParamBool(R_LEAVES_WELD))
    {
        m_uLeafFlags |= LF_WELD;
        // An existing target is kept, because it holds the point the last weld found and
        // ComputeStartFrame receives it below.
        if (!m_pWeldTarget)
            m_pWeldTarget = std::make_unique<SVector3>();
    }

    if (ComputeStartFrame(m_pWeldTarget.get(), nullptr, 0.0f))
    {
        if (m_pGrowth)
        {
            // The position edit is included here, as PostPass places the leaf from this value
            // alone.
            m_pGrowth->m_fPositionAlong = GetAbsoluteStartPercent() + GetCommonEditValue(CE_POSITION);
            m_pGrowth->m_fAngle = GetAngleStartPercent();
            m_pGrowth->m_vecAttachment = m_vecStartPosition;
        }
    }
    else
    {
        m_aLod0.Reset();
    }
    UpdateBounds();
}

// Gives the leaf's progress from 0 to 1 and stores start time, curl and fold in the record. The
// two outputs tell PostPass how the leaf travels along its parent: bInPlace for one that stays at
// its final spot, bParent for one that starts at the parent's base and is carried outward.
float CLeafMeshNode::GrowthFraction(const STimelineData& timeline, const SGrowthState& parent, bool& bInPlace,
                                    bool& bParent)
{
    bInPlace = false;
    bParent = false;
    if (!m_pGrowth)
        return 0.0f;
    SLeafGrowthRecord& growth = *m_pGrowth;
    growth.m_bParentTiming = false;
    const float fSpeed = ParamFloat(R_GROWTH_SPEED_SCALE);
    const float fFullSize = growth.m_fFullSize;
    // Progress divides by the full size, so a leaf without size ends here.
    if (fFullSize <= 0.0f)
        return 0.0f;
    const float T = timeline.m_fGrowthFrame;
    const float fOffset = float(ParamInt(R_GROWTH_TIMING_OFFSET));
    const CNode* pParentNode = GetParentNode();

    // The linear progress since the start through the speed curve; -1 before the start.
    auto Progress = [&](float fStart) {
        if (!(T > fStart))
            return -1.0f;
        // A larger leaf takes longer: with speed 1, rate 2 and 20 frames since the start, a size
        // of 80 gives 2 * 20 / 80 = 0.5. The linear value is also the curve's fallback.
        const float d = std::clamp(fSpeed * timeline.m_fLeafRate * (T - fStart) / fFullSize, 0.0f, 1.0f);
        return ParamCurve(d, R_GROWTH_SPEED_SCALE, d);
    };

    float c = 0.0f;
    if (!parent.m_bActive)
    {
        // With no growing parent to wait for, the timing offset alone is the start.
        growth.m_fStartTime = fOffset;
        c = Progress(growth.m_fStartTime);
    }
    else
    {
        const std::int32_t nStyle = ParamEnum(R_GROWTH_TIMING_STYLE);
        if (nStyle == 2)
        {
            // Style 2 copies the parent's progress and start. The inherited value is scaled by
            // length, so a leaf of length 2 on a parent of 10 takes a fifth of it.
            c = parent.m_fGrownFraction;
            growth.m_fStartTime = parent.m_fStartTime;
            growth.m_fInheritedValue = parent.m_fInheritedValue;
            const float fParentLength = pParentNode != nullptr ? pParentNode->GetLength() : 0.0f;
            if (fParentLength > 0.0f)
                growth.m_fInheritedValue *= GetLength() / fParentLength;
            growth.m_bParentTiming = true;
        }
        else if (nStyle == 1)
        {
            bParent = true;
            // A parent that does not grow never reaches the leaf.
            const float fRate = timeline.m_fBranchRate * parent.m_fSpeedFactor;
            if (fRate > 0.0f)
            {
                // Style 1 waits for a share of the parent's growth. A share of 0.5 of length 10 at
                // rate 0.25 takes 40 frames, counted from the parent's start plus the offset.
                float fStart = std::max(0.0f, ParamFloat(R_GROWTH_TIMING_START_PCT) * parent.m_fFullLength) / fRate +
                               parent.m_fStartTime + fOffset;
                // The leaf must also have come out of the parent's base. One that ends at 0.8
                // emerges when a fifth of the parent has grown, hence the position counted from
                // the other end.
                const float t = pParentNode != nullptr
                                    ? LeafParentGrowthTimeAt(pParentNode, parent.m_fFullLength * (1.0f - growth.m_fPositionAlong))
                                    : 0.0f;
                if (t > fStart)
                    fStart = t;
                growth.m_fStartTime = fStart;
                c = Progress(fStart);
            }
            else
            {
                c = -1.0f;
            }
        }
        else if (nStyle == 0)
        {
            bInPlace = true;
            const float t = pParentNode != nullptr
                                ? LeafParentGrowthTimeAt(pParentNode, parent.m_fFullLength * growth.m_fPositionAlong)
                                : 0.0f;
            growth.m_fStartTime = t + fOffset;
            // A time of -1 means the parent has not reached the spot. It is tested apart because
            // adding the offset to it would give an ordinary looking start time.
            c = t == -1.0f ? -1.0f : Progress(growth.m_fStartTime);
        }
    }

    const std::int32_t nSeed = ParamInt(R_GROWTH_NOISE_SEED);
    const float m = LeafGrowthNoise(ParamFloat(R_GROWTH_NOISE_SPEED_FREQUENCY), 2 * nSeed,
                                    growth.m_vecAttachment + growth.m_matStart.GetRow(2) * c);
    // Maps noise from -0.9..0.9 to 0..1: -0.9 gives 0, 0 gives 0.5 and 0.9 gives 1.
    const float fNoise = (m * 0.9f + 0.81f) / 1.62f;
    const float fAmount = ParamFloat(R_GROWTH_NOISE_SPEED_AMOUNT);
    // Noise scales with the progress itself, so a c of 0 stays 0. With no noise amount, the -1 of
    // a leaf not yet started is clamped to 0, which PostPass treats as hidden.
    const float fResult =
        std::clamp(fAmount * c * ParamCurve(c, R_GROWTH_NOISE_SPEED_AMOUNT) * fNoise + c, 0.0f, 1.0f);
    growth.m_fCurl = ParamFloat(R_GROWTH_TRANSITIONS_CURL) * ParamCurve(fResult, R_GROWTH_TRANSITIONS_CURL);
    growth.m_fFold = ParamFloat(R_GROWTH_TRANSITIONS_FOLD) * ParamCurve(fResult, R_GROWTH_TRANSITIONS_FOLD);
    return fResult;
}

// Must run after the parent's growth is known, since timing, position and frame are all asked of
// it. Each early exit hides the leaf and resets level 0, so a mesh from a previous frame cannot
// linger.
void CLeafMeshNode::PostPass()
{
    m_bGrowthHidden = false;
    CNode* pParent = GetParentNode();
    const CTreeModel* pModel = LeafModel();
    if (!m_pGrowth || !m_pGrowth->m_bValid || IsRemoved() || pParent == nullptr || pModel == nullptr)
    {
        m_bGrowthHidden = true;
        m_aLod0.Reset();
        return;
    }
    SLeafGrowthRecord& growth = *m_pGrowth;
    const STimelineData& timeline = pModel->GetTimelineData();
    const SGrowthState parent = LeafParentGrowthState(pParent);
    bool bInPlace = false;
    bool bParentTiming = false;
    const float r = GrowthFraction(timeline, parent, bInPlace, bParentTiming);
    growth.m_fGrowthFraction = r;
    if (r <= 0.0f)
    {
        m_bGrowthHidden = true;
        m_aLod0.Reset();
        return;
    }

    // Moves the attachment to where it lies on the partly grown parent. For a leaf at 0.6 with the
    // parent half grown, in-place timing keeps 0.6, parent timing gives 0.1 and the remaining case
    // gives 0.3.
    float fAlong = growth.m_fPositionAlong;
    if (bParentTiming)
        fAlong -= 1.0f - parent.m_fGrownFraction;
    else if (!bInPlace)
        fAlong *= parent.m_fGrownFraction;

    SVector3 vecPoint;
    SMatrix3x3 F;
    SVector3 vecExtra;
    if (!LeafParentGrowthFrameAt(*pParent, *this, fAlong, growth.m_fAngle, m_nAnchorIndex, vecPoint, F, vecExtra))
    {
        m_bGrowthHidden = true;
        m_aLod0.Reset();
        return;
    }
    // The parent's frame comes turned by the angle already, as the start frame did: turning it
    // again would carry the final orientation onto a frame the leaf never started from.
    ApplyCommonTransform(vecPoint, F);

    m_vecPosition = vecPoint;
    // Restarts from the recorded full size each time; scaling m_fSize itself would compound from
    // frame to frame. Without a curve the size follows r.
    m_fSize = growth.m_fFullSize * ParamCurve(r, R_GROWTH_TRANSITIONS_SIZE, r);
    // K is the finished orientation carried onto the parent's present frame, the goal the leaf
    // opens toward.
    const SMatrix3x3 K = LeafGrowthProduct(growth.m_matRelative, F);
    if (m_nAnchorIndex >= 0)
        F.RotateY(90.0f);
    // Tilts the frame the leaf starts from: a parameter of 1 gives a quarter turn, which the blend
    // toward K then takes away as the leaf grows.
    F.RotateX(90.0f * ParamFloat(R_GROWTH_TRANSITIONS_ORIENTATION));

    if ((m_uLeafFlags & LF_WELD) != 0)
    {
        // The recorded offset belongs to the finished pose. It is taken out of the final frame,
        // put into K and scaled with the parent, so the leaf stays on the skin while the branch is
        // still thin.
        const SVector3 o = growth.m_vecOffsetDirection * (growth.m_fOffsetLength * parent.m_fScale);
        m_vecPosition = m_vecPosition + K.Transform(growth.m_matFinalInverse.Transform(o));
    }

    // A blend of 0 leaves the starting frame and 1 gives K. Mixing entries leaves the axes neither
    // unit length nor square, so they are straightened straight after.
    F = LeafGrowthBlend(F, K, ParamCurve(r, R_GROWTH_TRANSITIONS_ORIENTATION, r));
    F.Orthonormalize();
    // Smoothing draws the result toward the fixed final frame: 0 changes nothing, 1 ignores the
    // parent's movement.
    F = LeafGrowthBlend(F, growth.m_matFinal, ParamFloat(R_GROWTH_SMOOTHING));

    const float w = ParamFloat(R_GROWTH_NOISE_WOBBLE_AMOUNT);
    if (w != 0.0f)
    {
        const float T = timeline.m_fGrowthFrame;
        // An end frame at the start time leaves no span to measure progress in: the leaf counts
        // as under way once that time has passed.
        const float fSpan = float(timeline.m_uiEndFrame) - growth.m_fStartTime;
        // Time since the leaf's start over the span to the end frame: start 20, end 120 and frame
        // 45 give 0.25. Before the start q is not positive and the wobble is skipped.
        const float q = fSpan > 0.0f ? (T - growth.m_fStartTime) / fSpan : (T > growth.m_fStartTime ? 1.0f : 0.0f);
        if (q > 0.0f)
        {
            const SVector3 vecAt = growth.m_vecAttachment + growth.m_matStart.GetRow(2) * (T / 300.0f);
            const float n = LeafGrowthNoise(ParamFloat(R_GROWTH_NOISE_WOBBLE_FREQUENCY), ParamInt(R_GROWTH_NOISE_SEED),
                                            vecAt) *
                            0.9f / 0.6f;
            const float c = ParamCurve(q, R_GROWTH_NOISE_WOBBLE_AMOUNT);
            const float fAngleX = n * 20.0f * w * c;
            // The amount factor enters the second angle twice; kept as the wobble has always looked.
            const float fAngleY = fAngleX / 0.6f * 20.0f * w * c;
            F.RotateX(fAngleX);
            F.RotateY(fAngleY);
        }
    }

    // The bit is up only during this build, so BuildLeafMesh can tell it from an ordinary one. It
    // must come down again, as the flags outlive the call.
    m_uLeafFlags |= LF_GROWTH_BUILD;
    BuildLeafMesh(m_nMesh, m_aLod0, 0.0f, F, m_fSeasonPhase, m_vecHitNormal, vecExtra);
    m_uLeafFlags &= std::uint8_t(~LF_GROWTH_BUILD);
}
