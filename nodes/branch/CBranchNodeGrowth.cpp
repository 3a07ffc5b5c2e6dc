/*
 * Shows a branch at one moment of the growth timeline by cutting, moving and turning a copy of its
 * full-grown spine and skinning the result. The full build fills the growth record in two steps,
 * UpdateGrowthRecord before sampling and StoreFullGrownSpine after it, and PostPass then runs
 * ComputeGrowthPass. Children ask their parent for its state, start times and moved frames, and
 * those answers come partly from m_sLod0, so a parent's pass has to run before its children's. The
 * record keeps the full spine while m_sLod0 is overwritten by each pass.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/CNoiseGenerator.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/branch/SBranchGrowthRecord.h"
#include "nodes/branch/SWeldBand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float kfGrowthDegrees = 57.2957795f;

// Single-octave cubic value noise, as every growth noise uses.
float BranchGrowthNoise(float fFrequency, std::int32_t nSeed, const SVector3& vecPoint)
{
    // A fresh generator for each call, so the value depends on nothing but the arguments.
    CNoiseGenerator noise;
    noise.m_nSeed = nSeed;
    noise.m_fFrequency = 1.75f * fFrequency;
    noise.SetNoiseType(CNoiseGenerator::eValueCubic);
    noise.SetRotationType3D(CNoiseGenerator::eRotationNone);
    noise.m_eFractalType = CNoiseGenerator::eFractalNone;
    return noise.GetNoise3D(vecPoint.x, vecPoint.y, vecPoint.z);
}

// Degrees between two unit vectors: 0 at a cosine of 1 or more, 180 at -1 or less.
float BranchGrowthAngle(const SVector3& a, const SVector3& b)
{
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float c = a.Dot(b);
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * kfGrowthDegrees;
}

// v turned right-handed about the unit axis k by fDegrees.
SVector3 BranchGrowthRotate(const SVector3& v, const SVector3& k, float fDegrees)
{
    // Needs a unit axis. A zero axis would leave just v * c and shrink the vector, which is why
    // turns about a cross product test the axis length first.
    const float a = fDegrees / kfGrowthDegrees;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return v * c + k.Cross(v) * s + k * (k.Dot(v) * (1.0f - c));
}

// Turns the points' positions about vecPivot and their frames about the axis.
void BranchGrowthTurnPoints(std::vector<SSpinePoint>& aPoints, std::size_t nFirst, const SVector3& vecPivot,
                            const SVector3& vecAxis, float fDegrees)
{
    for (std::size_t i = nFirst; i < aPoints.size(); ++i)
    {
        SSpinePoint& point = aPoints[i];
        point.m_vecPosition = vecPivot + BranchGrowthRotate(point.m_vecPosition - vecPivot, vecAxis, fDegrees);
        for (int r = 0; r < 3; ++r)
            point.m_mFrame.SetRow(r, BranchGrowthRotate(point.m_mFrame.GetRow(r), vecAxis, fDegrees));
    }
}

// Applies a first and then b. With the inverse parent frame as b it makes a start frame relative;
// with the parent's present frame as b it brings that start frame back.
SMatrix3x3 BranchGrowthProduct(const SMatrix3x3& a, const SMatrix3x3& b)
{
    SMatrix3x3 result;
    for (int r = 0; r < 3; ++r)
        result.SetRow(r, b.Transform(a.GetRow(r)));
    return result;
}

// Null without a generator or model; the callers then work with frame 0 and rate 0, or skip the
// step.
const STimelineData* BranchGrowthTimeline(const CGenerator* pGenerator)
{
    const CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
    return pModel != nullptr ? &pModel->GetTimelineData() : nullptr;
}
} // namespace

// Captures how the branch hangs on its parent before any growth moves it. Switching growth off
// frees the record, and its absence is what the other methods test for.
void CBranchNode::UpdateGrowthRecord(bool bGrowing)
{
    if (!bGrowing)
    {
        m_pGrowth.reset();
        return;
    }
    if (!m_pGrowth)
        m_pGrowth = std::make_unique<SBranchGrowthRecord>();
    SBranchGrowthRecord& growth = *m_pGrowth;
    const bool bExtension = TestState(NS_EXTENSION);
    growth.m_fAttachPosition =
        bExtension && !GetBoolSetting(R_GROWTH_ALLOW_EXTENSION_CONTROL) ? 0.99f : GetPositionAlong();
    growth.m_fAttachRoll = GetAngleAlong();
    growth.m_matStart = m_matStartFrame;
    growth.m_matWobble = m_matStartFrame;
    growth.m_matParentFrame = m_matParentFrame;
    // The start frame relative to the parent's frame, so it follows the parent as that turns.
    SMatrix3x3 matParentInverse = m_matParentFrame;
    // If the parent frame cannot be inverted, the offset is the start frame itself.
    if (!matParentInverse.Invert())
        matParentInverse.SetIdentity();
    growth.m_matStartOffset = BranchGrowthProduct(m_matStartFrame, matParentInverse);
    growth.m_vecBasePosition = m_vecStartPosition;
    // Stays false until StoreFullGrownSpine has points, so a full build that stops early leaves
    // the branch hidden during growth.
    growth.m_bDrawable = false;
}

void CBranchNode::StoreFullGrownSpine()
{
    // The second test keeps a spine already under growth from replacing the full-size one in the
    // record.
    if (!m_pGrowth || (m_uiBranchFlags & kuGrowthApplied) != 0)
        return;
    SBranchGrowthRecord& growth = *m_pGrowth;
    growth.m_vSpinePoints = m_sLod0.m_vSpinePoints;
    growth.m_bDrawable = growth.m_vSpinePoints.size() >= 2;
    // Cleared before the returns below: without directions, ComputeGrowthPass does not try to weld
    // again.
    growth.m_pWeldDirections.reset();
    const SWeldBand* pWeld = m_pWeld.get();
    if ((m_uiBranchFlags & kuWelded) == 0 || pWeld == nullptr || !pWeld->m_bValid)
        return;
    // Directions in the start frame, so they turn with the start as the parent grows.
    SMatrix3x3 matInverse = m_matStartFrame;
    if (!matInverse.Invert())
        return;
    const std::vector<SSpinePoint>& aPoints = growth.m_vSpinePoints;
    const int e = std::clamp(pWeld->m_nWeldRing, 0, int(aPoints.size()) - 1);
    if (!aPoints.empty())
        growth.m_vecWeldOffset = matInverse.Transform(aPoints[std::size_t(e)].m_vecPosition - growth.m_vecBasePosition);
    auto pDirections = std::make_unique<SGrowthWeldDirections>();
    // The order matters: ReweldGrowthBand writes the directions back by the same ring number.
    const std::vector<SMeshVertex>* aRings[3] = {&pWeld->m_aRing0, &pWeld->m_aRing1, &pWeld->m_aRing2};
    for (int nRing = 0; nRing < 3; ++nRing)
    {
        // Unit directions from the base are enough, because the distance is found again later by a
        // ray against the parent's skin.
        for (const SMeshVertex& vertex : *aRings[nRing])
            pDirections->m_aDirections[std::size_t(nRing)].push_back(
                matInverse.Transform((vertex.m_vecPosition - growth.m_vecBasePosition).Normalized()));
    }
    growth.m_pWeldDirections = std::move(pDirections);
}

void CBranchNode::PostPass()
{
    ComputeGrowthPass();
}

// Returns how much of the branch has grown, 0 to 1, and sets fSlope to the speed profile's
// steepness there. The timing style gives a start frame, the time since then gives linear
// progress, the profile bends it and noise varies it. Needs m_pGrowth, and stores the start frame
// in it for the children.
float CBranchNode::ComputeGrownFraction(const SGrowthState& parent, float& fSlope)
{
    SBranchGrowthRecord& growth = *m_pGrowth;
    const STimelineData* pTimeline = BranchGrowthTimeline(m_pGenerator);
    const float T = pTimeline != nullptr ? pTimeline->m_fGrowthFrame : 0.0f;
    const float R = pTimeline != nullptr ? pTimeline->m_fBranchRate : 0.0f;
    const float s = GetFloatSetting(R_GROWTH_SPEED_SCALE);
    const float L = growth.m_vSpinePoints.empty() ? 0.0f : growth.m_vSpinePoints.back().m_fLength;
    const bool bExtension = TestState(NS_EXTENSION);
    std::int32_t nStyle = GetIntSetting(R_GROWTH_TIMING_STYLE);
    // An extension without its own control attaches near its parent's end and uses style 0,
    // whatever its settings say.
    if (bExtension && !GetBoolSetting(R_GROWTH_ALLOW_EXTENSION_CONTROL))
    {
        growth.m_fAttachPosition = 0.99f;
        nStyle = 0;
    }
    const float fOffset = std::max(float(GetIntSetting(R_GROWTH_TIMING_OFFSET)), 0.0f);
    const CNode* pParentNode = GetParentNode();
    const auto* pParentSource = dynamic_cast<const IGrowthSource*>(pParentNode);

    bool bOwnSlope = true;
    // Stays at -1 when no start was reached or the parent's fraction was copied; the slope test
    // below relies on that.
    float x = -1.0f;
    // The speed profile at the linear progress since fStart; -1 before the start.
    const auto fromStart = [&](float fStart, bool bInclusive) {
        growth.m_fStartTime = fStart;
        if (!(bInclusive ? T >= fStart : T > fStart))
            return -1.0f;
        // A branch of no length is grown as soon as it starts.
        x = L > 0.0f ? s * R * (T - fStart) / L : 1.0f;
        // With speed scale 1, rate 2, frame 30, start 10 and length 80, x is 2 * 20 / 80 = 0.5.
        // Just the argument is clamped; x itself may pass 1, which marks a branch that has
        // finished.
        return EvaluateSpineCurve(std::clamp(x, 0.0f, 1.0f), R_GROWTH_SPEED_SCALE);
    };

    float f = -1.0f;
    if (!parent.m_bActive)
    {
        // Without an active parent the offset is used as set, so a negative one gives the branch a
        // head start. The start frame itself counts, so offset 0 has begun at frame 0.
        f = fromStart(float(GetIntSetting(R_GROWTH_TIMING_OFFSET)), true);
    }
    else if (nStyle == 2)
    {
        // Grows in step with the parent, sharing its fraction and start frame. The slope is scaled
        // by length: a branch of 2 on a parent of 10 gets a fifth of the parent's slope.
        f = parent.m_fGrownFraction;
        growth.m_fStartTime = parent.m_fStartTime;
        const float fParentLength = pParentNode != nullptr ? pParentNode->GetLength() : 0.0f;
        fSlope = fParentLength > 0.0f ? parent.m_fInheritedValue * GetLength() / fParentLength : parent.m_fInheritedValue;
        bOwnSlope = false;
    }
    else if (nStyle == 1)
    {
        // A parent that does not move never carries the start along.
        const float fRate = parent.m_fSpeedFactor * R;
        if (fRate != 0.0f)
        {
            // The parent needs this long to run the set part of its length at constant rate:
            // length 100, start 0.5, rate 2 and parent start 10 give frame 35.
            float fStart = parent.m_fFullLength * (bExtension ? 0.95f : GetFloatSetting(R_GROWTH_TIMING_START)) / fRate +
                           parent.m_fStartTime;
            if (!bExtension)
                fStart += fOffset;
            // The attachment keeps its distance from the parent's tip, so the parent must first be
            // that long plus this branch's radius. For length 100, attachment 0.8 and radius 1
            // that is 21. The later of the two frames counts.
            const float fReach = pParentSource != nullptr
                                     ? pParentSource->GetGrowthTimeAt(parent.m_fFullLength + m_fRadius -
                                                                      parent.m_fFullLength * growth.m_fAttachPosition)
                                     : -1.0f;
            if (fReach > fStart)
                fStart = fReach;
            f = fromStart(fStart, false);
        }
    }
    else
    {
        // Starts when the parent's growth passes the attachment point by this branch's scaled
        // radius.
        float fStart = pParentSource != nullptr
                           ? pParentSource->GetGrowthTimeAt(growth.m_fAttachPosition * parent.m_fFullLength +
                                                            m_fRadius * parent.m_fScale)
                           : 0.0f;
        // -1 is GetGrowthTimeAt's answer for a parent that does not move, so f stays at -1 and the
        // branch does not appear.
        if (fStart != -1.0f)
        {
            if (!bExtension)
                fStart += fOffset;
            f = fromStart(fStart, false);
        }
    }

    const SVector3 vecProbe = growth.m_vecBasePosition + growth.m_matStart.GetRow(2) * f;
    const float g = BranchGrowthNoise(GetFloatSetting(R_GROWTH_NOISE_SPEED_FREQUENCY),
                                      2 * GetIntSetting(R_GROWTH_NOISE_SEED), vecProbe);
    // The added part is proportional to f, so a fraction of 0 stays 0. A noise value of -0.9 adds
    // nothing and 0.9 adds the full amount.
    f += GetFloatSetting(R_GROWTH_NOISE_SPEED_AMOUNT) * f * EvaluateSpineCurve(f, R_GROWTH_NOISE_SPEED_AMOUNT) *
         (g * 0.9f + 0.81f) / 1.62f;
    // Noted before the clamp, which would hide that noise had pushed the fraction past the end.
    const bool bWithinOne = f <= 1.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    if (bOwnSlope)
    {
        fSlope = 0.0f;
        // A branch that has not started or has finished has no growth speed, so its slope is 0.
        if (x >= 0.0f && x <= 1.0f && bWithinOne)
        {
            const auto p = [this](float v) { return EvaluateSpineCurve(v, R_GROWTH_SPEED_SCALE); };
            // Takes the difference over a step of 0.001, backwards near the tip so that the
            // profile is not read beyond 1.
            fSlope = f < 0.999f ? (p(f + 0.001f) - p(f)) / 0.001f : (p(f) - p(f - 0.001f)) / 0.001f;
        }
    }
    return f;
}

// Rebuilds level 0 for the current frame. It works out the grown fraction, asks the parent where
// the start is now, cuts a copy of the full spine, moves and turns it, then welds, wobbles and
// skins it. The return value tells whether the branch was welded before the pass, and the flag is
// back in that state on every way out.
bool CBranchNode::ComputeGrowthPass()
{
    // Read first because a failed weld clears the flag further down.
    const bool bWeldedAtStart = (m_uiBranchFlags & kuWelded) != 0;
    const auto hide = [this]() {
        m_bNotYetGrown = true;
        FreeSkinBuffers();
    };
    if (GetBoolSetting(R_DECORATOR_ENABLED))
    {
        ReportMessage(33);
        hide();
        return bWeldedAtStart;
    }
    if (!m_pGrowth || !m_pGrowth->m_bDrawable)
    {
        hide();
        return bWeldedAtStart;
    }
    SBranchGrowthRecord& growth = *m_pGrowth;
    m_bNotYetGrown = false;
    m_fGrowthScale = 1.0f;

    CNode* pParent = GetParentNode();
    auto* pParentSource = dynamic_cast<IGrowthSource*>(pParent);
    const SGrowthState parent = pParentSource != nullptr ? pParentSource->GetGrowthState() : SGrowthState();
    const auto* pParentBranch = dynamic_cast<const CBranchNode*>(pParent);
    const bool bParentNotGrown = pParentBranch != nullptr && pParentBranch->m_bNotYetGrown;

    float fSlope = 0.0f;
    float f = ComputeGrownFraction(parent, fSlope);
    growth.m_fSpeedSlope = fSlope;
    // A parent that is not visible yet hides this branch too, however far its own time has run.
    if (f <= 0.0f || bParentNotGrown || growth.m_vSpinePoints.empty())
    {
        growth.m_fGrownFraction = 0.0f;
        hide();
        return bWeldedAtStart;
    }

    const bool bExtension = TestState(NS_EXTENSION);
    // Starts from the parent's scale and is later multiplied by the branch's own growth profile,
    // so thinning adds up along the hierarchy.
    m_fGrowthScale = parent.m_fScale;
    const std::int32_t nStyle = bExtension && !GetBoolSetting(R_GROWTH_ALLOW_EXTENSION_CONTROL)
                                    ? 0
                                    : GetIntSetting(R_GROWTH_TIMING_STYLE);
    float p = growth.m_fAttachPosition;
    const float fParentFraction = parent.m_bActive ? parent.m_fGrownFraction : 1.0f;
    if (parent.m_bActive && nStyle == 1)
    {
        // Slides with the tip: an attachment at 0.8 on a parent grown to 0.7 moves to 0.5, still
        // 0.2 behind the tip.
        p -= 1.0f - fParentFraction;
        if (parent.m_bFlag)
            f *= fParentFraction;
    }
    else if (nStyle != 0 || !parent.m_bActive)
    {
        // Style 2 keeps the relative place: 0.8 on a parent grown to 0.7 becomes 0.56. Style 0 on
        // an active parent skips both changes and stays at 0.8.
        p *= fParentFraction;
    }
    growth.m_fGrownFraction = f;

    // Where the parent carries the start now.
    SVector3 vecNewStart = m_vecStartPosition;
    SMatrix3x3 matNewStart = m_matStartFrame;
    SMatrix3x3 matParentNow = growth.m_matParentFrame;
    // Extensions are left out because they take their place from the parent's tip. A branch
    // without a parent keeps its stored start.
    if (!bExtension && pParent != nullptr)
    {
        SVector3 vecExtra;
        bool bFound = false;
        if (pParentSource != nullptr)
        {
            bFound = pParentSource->GetGrowthFrameAt(p, growth.m_fAttachRoll, m_nAnchorIndex, vecNewStart,
                                                     matParentNow, vecExtra);
        }
        else
        {
            SMatrix3x3 matSecond;
            float fValue = 0.0f;
            float fRadius = 0.0f;
            bFound = pParent->GetAttachmentFrame(p, growth.m_fAttachRoll, m_nAnchorIndex, vecNewStart, matParentNow,
                                                 matSecond, fValue, fRadius, nullptr, m_uiSeedId, m_pGenerator, false);
        }
        // No frame at that position, so there is nothing to hang the branch on at this moment.
        if (!bFound)
        {
            hide();
            return bWeldedAtStart;
        }
        // The stored offset put onto the parent's present frame; if the parent has not turned,
        // this gives back the original start frame.
        matNewStart = BranchGrowthProduct(growth.m_matStartOffset, matParentNow);
        ApplyCommonTransform(vecNewStart, matNewStart);
    }

    std::vector<SSpinePoint>& aPoints = m_sLod0.m_vSpinePoints;
    // Each pass starts again from the full spine, so results do not build up from frame to frame.
    aPoints = growth.m_vSpinePoints;
    growth.m_vecMovedBasePosition = vecNewStart;

    // Cut at the grown length; the stretched profile squeezes the whole taper into what has grown.
    const bool bStretch = GetIntSetting(R_GROWTH_RADIUS_STYLE) == 1;
    for (std::size_t i = 0; i < aPoints.size(); ++i)
    {
        SSpinePoint& point = aPoints[i];
        const float t = point.m_fPositionFraction;
        if (bStretch)
        {
            const float fNow = EvaluateRadiusProfile(t);
            // Where the profile is 0 the radius carries no base to rescale: take the node's.
            const float fBase = fNow != 0.0f ? point.m_fRadius / fNow : m_fRadius;
            // At f = 0.5 the point at 0.25 takes the profile value of 0.5 and the tip that of 1.
            // This runs before the cut, so the blended end point mixes two radii that are already
            // stretched.
            point.m_fRadius = fBase * EvaluateRadiusProfile(std::min(t / f, 1.0f));
        }
        // For neighbours at 0.4 and 0.6 and f = 0.5 the new tip is their midpoint. When f falls
        // exactly on the earlier point, the list ends there instead of gaining a segment of zero
        // length.
        if (t > f && i > 0)
        {
            const float tPrev = aPoints[i - 1].m_fPositionFraction;
            const float w = t > tPrev ? (f - tPrev) / (t - tPrev) : 0.0f;
            if (w > 0.0f)
            {
                aPoints[i] = SSpinePoint::Lerp(aPoints[i - 1], point, w, SVertexAttributes::CurrentMode());
                aPoints.resize(i + 1);
            }
            else
            {
                aPoints.resize(i);
            }
            break;
        }
    }

    SWeldBand* pWeld = m_pWeld.get();
    const bool bWelded = (m_uiBranchFlags & kuWelded) != 0;
    // The skin needs a ring beyond the weld ring, so a list that ends at or before it is rebuilt.
    // With e = 2 the result is the start, points at 1/4 and 1/2, and the tip: four points.
    if (bWelded && pWeld != nullptr && pWeld->m_nWeldRing >= 0 && pWeld->m_nWeldRing + 1 >= int(aPoints.size()) &&
        aPoints.size() >= 2)
    {
        // Too short for its weld band: spread e points evenly between start and tip.
        const int e = pWeld->m_nWeldRing;
        // Taken as copies, because the assign below destroys the originals.
        const SSpinePoint first = aPoints.front();
        const SSpinePoint last = aPoints.back();
        aPoints.assign({first});
        for (int j = 1; j <= e; ++j)
            aPoints.push_back(SSpinePoint::Lerp(first, last, float(j) / float(e + 2), SVertexAttributes::CurrentMode()));
        aPoints.push_back(last);
    }

    // Growth velocity per point, kept in the point's auxiliary vector.
    SVector3 vecBaseVelocity;
    // An extension is carried along by its parent's tip, so that tip's velocity is added to all of
    // its points.
    if (bExtension && pParentBranch != nullptr && !pParentBranch->m_sLod0.m_vSpinePoints.empty())
        vecBaseVelocity = pParentBranch->m_sLod0.m_vSpinePoints.back().m_vecAux;
    const STimelineData* pTimeline = BranchGrowthTimeline(m_pGenerator);
    const float fRate = pTimeline != nullptr ? pTimeline->m_fBranchRate : 0.0f;
    const float fSpeedFactor = nStyle == 2 ? 1.0f : GetFloatSetting(R_GROWTH_SPEED_SCALE) * fRate;
    for (std::size_t j = 0; j < aPoints.size(); ++j)
    {
        SVector3 vecVelocity;
        if (j > 0 && f > 0.0f && m_fSampledLength > 0.0f)
        {
            const SVector3 vecStep = (aPoints[j].m_vecPosition - aPoints[j - 1].m_vecPosition).Normalized();
            // Points further out move faster: at length 5 of 10, with slope 1 and speed factor 2,
            // the velocity is 1 along the last step. The first point has just the base velocity.
            vecVelocity = vecStep * (aPoints[j].m_fLength / m_fSampledLength * fSlope * fSpeedFactor);
        }
        aPoints[j].m_vecAux = vecVelocity + vecBaseVelocity;
    }

    // Wind fades in while a level first grows.
    if (pParentBranch != nullptr && pParentBranch->m_pGrowth)
    {
        growth.m_afLevelScales = pParentBranch->m_pGrowth->m_afLevelScales;
        growth.m_auLevelFlags = pParentBranch->m_pGrowth->m_auLevelFlags;
    }
    else
    {
        growth.m_afLevelScales.fill(0.0f);
        growth.m_auLevelFlags.fill(0);
    }
    // The first branch of a wind level on the way from the root sets that level's scale, and
    // descendants inherit it with the flag. The eighth power keeps wind low for long: half grown
    // gives about 0.004.
    if (m_iWindLevel >= 1 && m_iWindLevel <= 4 && growth.m_auLevelFlags[std::size_t(m_iWindLevel - 1)] == 0)
    {
        growth.m_auLevelFlags[std::size_t(m_iWindLevel - 1)] = 1;
        growth.m_afLevelScales[std::size_t(m_iWindLevel - 1)] = std::pow(f, 8.0f);
    }
    for (SSpinePoint& point : aPoints)
    {
        // Levels 0 to 3 use the values at indexes 2, 5, 8 and 11. A level not flagged so far has
        // scale 0, which silences its wind.
        for (int nLevel = 0; nLevel < 4; ++nLevel)
            point.m_sAttributes.m_afValues[2 + 3 * nLevel] *= growth.m_afLevelScales[std::size_t(nLevel)];
    }

    const std::int32_t nSkinType = GetIntSetting(R_SKIN_TYPE);
    // Extensions with skin type 1 or 2 are moved like ordinary branches; the rest follow the
    // parent's tip in the other case.
    if (!aPoints.empty() && (!bExtension || nSkinType == 1 || nSkinType == 2))
    {
        m_fGrowthScale *= EvaluateSpineCurve(f, R_GROWTH_RADIUS);
        const SVector3 vecStored = growth.m_matStart.GetRow(2);
        const SVector3 vecNew = matNewStart.GetRow(2);
        const float fAngle = BranchGrowthAngle(vecStored, vecNew);
        const SVector3 vecMove = vecNewStart - growth.m_vecBasePosition;
        // The copied points still stand at the full-grown place, so they are shifted by how far
        // the start has moved.
        for (SSpinePoint& point : aPoints)
            point.m_vecPosition += vecMove;
        if (bWelded)
        {
            // A welded spine may begin away from the base. It is drawn towards the base as the
            // parent thins: not at all at scale 1, half the way at 0.5.
            const SVector3 vecPull = (growth.m_vecMovedBasePosition - aPoints.front().m_vecPosition) *
                                     (1.0f - parent.m_fScale);
            for (SSpinePoint& point : aPoints)
                point.m_vecPosition += vecPull;
        }
        if (fAngle > 0.001f)
        {
            const SVector3 vecAxis = vecStored.Cross(vecNew).Normalized();
            // Smoothing holds back part of the turn: 0.25 turns a difference of 40 degrees by 30,
            // and 1 keeps the original direction.
            const float fTurn = (1.0f - GetFloatSetting(R_GROWTH_SMOOTHING)) * fAngle;
            // Exactly opposite directions have no cross product to turn about, so the spine is
            // left as it is.
            if (vecAxis.LengthSquared() > 0.0f)
                BranchGrowthTurnPoints(aPoints, 0, aPoints.front().m_vecPosition, vecAxis, fTurn);
        }
        // Without a complete band the skin is built unwelded, for this pass only.
        if (bWelded && growth.m_pWeldDirections && !ReweldGrowthBand(matNewStart, parent.m_fScale))
            m_uiBranchFlags &= std::uint8_t(~kuWelded);
    }
    else if (!aPoints.empty() && pParentBranch != nullptr && !pParentBranch->m_sLod0.m_vSpinePoints.empty())
    {
        // An extension follows its parent's current tip.
        const SSpinePoint& tip = pParentBranch->m_sLod0.m_vSpinePoints.back();
        // Relies on the parent's points already being in place for this frame.
        const SVector3 vecMove = tip.m_vecPosition - aPoints.front().m_vecPosition;
        for (SSpinePoint& point : aPoints)
            point.m_vecPosition += vecMove;
        const SVector3 vecStored = growth.m_matParentFrame.GetRow(2);
        const SVector3 vecNow = tip.m_mFrame.GetRow(2);
        const float fAngle = BranchGrowthAngle(vecStored, vecNow);
        const SVector3 vecAxis = vecStored.Cross(vecNow).Normalized();
        if (fAngle > 0.0001f && vecAxis.LengthSquared() > 0.0f)
            BranchGrowthTurnPoints(aPoints, 0, aPoints.front().m_vecPosition, vecAxis, fAngle);
    }
    // Blending and repeated turning can leave the axes slightly off, and the skin needs clean
    // frames.
    for (SSpinePoint& point : aPoints)
        point.m_mFrame.Orthonormalize();

    // Wobble and unfurl.
    const float fWobble = GetFloatSetting(R_GROWTH_NOISE_WOBBLE_AMOUNT);
    const float fUnfurl = GetFloatSetting(R_GROWTH_UNFURL);
    if ((fWobble != 0.0f || fUnfurl != 0.0f) && pTimeline != nullptr && aPoints.size() >= 2)
    {
        const float T = pTimeline->m_fGrowthFrame;
        const float fEnd = float(pTimeline->m_uiEndFrame);
        // Share of the branch's time that has passed: start 10, end 110 and frame 60 give 0.5.
        // Zero or less skips the wobble and the unfurl.
        const float k = fEnd != growth.m_fStartTime ? (T - growth.m_fStartTime) / (fEnd - growth.m_fStartTime) : 0.0f;
        if (k > 0.0f)
        {
            // The sample point drifts along the stored direction with time, half a unit by frame
            // 150, so the wobble changes smoothly.
            const float n = BranchGrowthNoise(GetFloatSetting(R_GROWTH_NOISE_WOBBLE_FREQUENCY),
                                              GetIntSetting(R_GROWTH_NOISE_SEED),
                                              growth.m_vecBasePosition + growth.m_matWobble.GetRow(2) * (T / 300.0f));
            const float w = EvaluateSpineCurve(k, R_GROWTH_NOISE_WOBBLE_AMOUNT);
            const float A = n * 0.9f / 0.6f * w * (fWobble * 20.0f);
            // Second angle in degrees, made from the first. With wobble 0.05, noise 0.4 and curve
            // 1, A is 0.6 and B is 1. B grows with the square of the amount times the noise, not
            // with the noise squared.
            const float B = A / 0.6f * (fWobble * 20.0f) * w;
            const SVector3 vecOwn = matNewStart.GetRow(2);
            const SVector3 vecParent = matParentNow.GetRow(2);
            // The unfurl bends the branch towards the parent's direction, as a share of the angle
            // between the two.
            const float fUnfurlAngle = BranchGrowthAngle(vecOwn, vecParent) * fUnfurl;
            const SVector3 vecUnfurlAxis = vecOwn.Cross(vecParent).Normalized();
            const float fFull = growth.m_vSpinePoints.back().m_fLength;
            const SVector3 vecPivot = aPoints.front().m_vecPosition;
            for (std::size_t i = 0; i < aPoints.size(); ++i)
            {
                SSpinePoint& point = aPoints[i];
                const float s = fFull > 0.0f ? point.m_fLength / fFull : 0.0f;
                // Each point turns by its own amount, so it goes through the list helper alone.
                // The unfurl comes first and then the two wobble turns; a different order would
                // give a different shape.
                std::vector<SSpinePoint> aOne(1, point);
                if (!bExtension && fUnfurlAngle > 0.0f && vecUnfurlAxis.LengthSquared() > 0.0f)
                    BranchGrowthTurnPoints(aOne, 0, vecPivot, vecUnfurlAxis,
                                           EvaluateSpineCurve(f, R_GROWTH_UNFURL) * fUnfurlAngle *
                                               (point.m_fPositionFraction + 1.0f));
                // With the square of the length, a point halfway along gets a quarter of the full
                // turn and the base does not move.
                BranchGrowthTurnPoints(aOne, 0, vecPivot, growth.m_matWobble.GetRow(1).Normalized(), s * s * A);
                BranchGrowthTurnPoints(aOne, 0, vecPivot, growth.m_matWobble.GetRow(0).Normalized(), s * s * B);
                point = aOne.front();
            }
        }
    }

    // One point cannot carry a skin. This exit has to restore the weld flag itself, as the end of
    // the pass is skipped.
    if (aPoints.size() < 2)
    {
        hide();
        m_uiBranchFlags = std::uint8_t((m_uiBranchFlags & ~kuWelded) | (bWeldedAtStart ? kuWelded : 0));
        return bWeldedAtStart;
    }
    if (!IsSpineOnly())
    {
        // Set just around the skin build, since SampleSkinSpine and StoreFullGrownSpine read this
        // flag as a sign that growth is in effect.
        m_uiBranchFlags |= kuGrowthApplied;
        BuildSkinGeometry(m_sLod0, 0.0f, 0);
        m_uiBranchFlags &= std::uint8_t(~kuGrowthApplied);
    }
    SBox box;
    for (const SSpinePoint& point : aPoints)
        box.AddPoint(point.m_vecPosition);
    m_sLod0.m_sMainSkin.ExpandBounds(box);
    m_sLod0.m_sWeldSkin.ExpandBounds(box);
    SetBoundingBox(box);

    // Puts back the weld bit alone and leaves the other flags as they are.
    m_uiBranchFlags = std::uint8_t((m_uiBranchFlags & ~kuWelded) | (bWeldedAtStart ? kuWelded : 0));
    return bWeldedAtStart;
}

// Fits the weld band to the parent's present skin by sending rays from the moved base along the
// stored directions. The first miss ends it with false; ring points set before that stay changed,
// so the caller must then drop the weld. Needs the moved base that ComputeGrowthPass stores.
bool CBranchNode::ReweldGrowthBand(const SMatrix3x3& matNewStart, float fParentScale)
{
    SBranchGrowthRecord& growth = *m_pGrowth;
    SWeldBand* pWeld = m_pWeld.get();
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSkinOwner() : nullptr;
    if (pWeld == nullptr || pOwner == nullptr)
        return false;
    const SVector3 vecOffset = matNewStart.Transform(growth.m_vecWeldOffset);
    pWeld->m_vecCentre = growth.m_vecMovedBasePosition + vecOffset * fParentScale;
    const SVector3 vecOffsetDirection = vecOffset.Normalized();
    // Draws the band together while the branch is thin: a scale of 1 gives 0, 0.5 gives about
    // 0.06, and 0 sends every ray in the same direction.
    const float fBlend = std::pow(1.0f - m_fGrowthScale, 4.0f);
    const std::uint32_t uiKey = GetHierarchyKey();
    for (int nRing = 0; nRing < 3; ++nRing)
    {
        const std::vector<SVector3>& aDirections = growth.m_pWeldDirections->m_aDirections[std::size_t(nRing)];
        // Each stored direction belongs to one band point, so a band with another point count
        // cannot be refilled.
        if (int(aDirections.size()) != pWeld->GetPointCount())
            return false;
        for (std::size_t j = 0; j < aDirections.size(); ++j)
        {
            SVector3 d = matNewStart.Transform(aDirections[j]);
            d = (d + (vecOffsetDirection - d) * fBlend).Normalized();
            SMeshVertex vertex;
            SMeshVertexExtra extra;
            std::int32_t nTriangle = 0;
            if (!pOwner->IntersectSkinRay(growth.m_vecMovedBasePosition, d, 0.0f, vertex, extra, uiKey, -1.0f, nullptr,
                                          nTriangle))
                return false;
            pWeld->SetRingPoint(nRing, int(j), vertex, extra);
        }
    }
    return true;
}

// What children need to time and place themselves. The lengths compare the cut spine in m_sLod0
// with the full one in the record, so this is up to date only after this branch's own pass.
SGrowthState CBranchNode::GetGrowthState() const
{
    SGrowthState state;
    if (!m_pGrowth)
        return state;
    state.m_bActive = true;
    state.m_bFlag = TestState(NS_EXTENSION);
    state.m_fSpeedFactor = GetFloatSetting(R_GROWTH_SPEED_SCALE);
    state.m_fStartTime = m_pGrowth->m_fStartTime;
    state.m_fInheritedValue = m_pGrowth->m_fSpeedSlope;
    state.m_fScale = m_fGrowthScale;
    const std::vector<SSpinePoint>& aLevel = m_sLod0.m_vSpinePoints;
    const std::vector<SSpinePoint>& aFull = m_pGrowth->m_vSpinePoints;
    // Without points the branch counts as ungrown, and the lengths keep their defaults.
    if (aLevel.empty() || aFull.empty())
    {
        state.m_fGrownFraction = 0.0f;
        return state;
    }
    state.m_fCurrentLength = aLevel.back().m_fLength;
    state.m_fFullLength = aFull.back().m_fLength;
    // 30 of 40 gives 0.75; a branch of no length counts as fully grown.
    state.m_fGrownFraction = state.m_fFullLength > 0.0f ? state.m_fCurrentLength / state.m_fFullLength : 1.0f;
    return state;
}

// Estimates the frame at which growth reaches fLength. For full length 80, speed 2, start 10 and a
// profile value of 0.5 it gives 0.5 * 80 / 2 + 10 = 30.
float CBranchNode::GetGrowthTimeAt(float fLength) const
{
    // Without a record the answer is a very late frame.
    if (!m_pGrowth)
        return 5000000.0f;
    const std::vector<SSpinePoint>& aFull = m_pGrowth->m_vSpinePoints;
    const float LG = aFull.empty() ? 0.0f : aFull.back().m_fLength;
    const STimelineData* pTimeline = BranchGrowthTimeline(m_pGenerator);
    const float s = GetFloatSetting(R_GROWTH_SPEED_SCALE) * (pTimeline != nullptr ? pTimeline->m_fBranchRate : 0.0f);
    // Marks a branch that does not move and avoids the division by zero below;
    // ComputeGrownFraction tests for this value.
    if (s == 0.0f)
        return -1.0f;
    const float c = LG > 0.0f ? EvaluateSpineCurve(fLength / LG, R_GROWTH_SPEED_SCALE) : 0.0f;
    return c * LG / s + m_pGrowth->m_fStartTime;
}

bool CBranchNode::GetGrowthFrameAt(float fPosition, float fAngle, int /*nAnchorIndex*/, SVector3& vecPosition,
                                   SMatrix3x3& matFrame, SVector3& vecExtra)
{
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    vecExtra = SVector3();
    if (!GetFrameAt(fPosition, fAngle, vecPosition, matFrame, fDistance, fRadius, nullptr, nullptr))
        return false;
    int i = 0;
    float w = 0.0f;
    // The extra vector is the growth velocity, blended between the two rings around the position.
    // If no pair is found it stays zero, and the frame is still valid.
    if (FindSpinePair(fPosition, i, w))
    {
        const SVector3& a = m_sLod0.m_vSpinePoints[std::size_t(i - 1)].m_vecAux;
        const SVector3& b = m_sLod0.m_vSpinePoints[std::size_t(i)].m_vecAux;
        vecExtra = a + (b - a) * w;
    }
    return true;
}
