/*
 * Turns a branch's fine spine into skin rings at full detail and runs the skin build on them.
 * ComputeFullGeometry is the controlling path: it refreshes the growth record, settles material
 * and tile state, then has SampleSkinSpine fill m_sLod0 through ResampleSpine and
 * PlaceSamplePositions. The skin, occlusion and bounding box steps read those rings afterwards. A
 * failed sampling clears NS_VALID_POSITION and travels up as false, and at full detail the skin
 * buffers are then freed. Break, cut and trim must be settled before the position fractions are
 * worked out, because they decide what the fractions are measured against.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/FrameAlignment.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/branch/SBranchGrowthRecord.h"
#include "nodes/branch/SHandDrawnPath.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SWeldBand.h"
#include "nodes/branch/SUvTileState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

void CBranchNode::BuildGeometry(std::uint8_t /*uState*/)
{
    ComputeFullGeometry();
}

void CBranchNode::ComputeFullGeometry()
{
    // Dropped ahead of the early returns below, so a decorator or an empty spine does not keep the
    // flag of an earlier build.
    SetState(NS_HAS_SKIN, false);
    m_bNotYetGrown = false;
    const CTreeModel* pGrowthModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    UpdateGrowthRecord(pGrowthModel != nullptr && pGrowthModel->GetTimelineData().m_bGrowth);
    // A decorator takes over level 0 completely: the tile, sampling and bounds steps below do not
    // run for it.
    if (GetBoolSetting(R_DECORATOR_ENABLED))
    {
        BuildDecoratorGeometry(m_sLod0, 0);
        return;
    }
    if (m_vSpine.empty())
    {
        FreeSkinBuffers();
        return;
    }

    // -10 goes with a material that has no tile choice behind it; GetInheritedMaterial hands back
    // the same number in that case.
    m_iUvArea = -10;
    // Material 0 means that none is set yet. Only a branch-like parent is asked, and through it
    // the node that owns its skin; if no branch is found there, the material stays 0.
    if (m_iMaterial == 0)
    {
        CNode* pParent = GetParentNode();
        CNode* pOwner = pParent != nullptr && pParent->IsBranchLike() ? pParent : nullptr;
        if (auto* pParentBranch = dynamic_cast<CBranchNode*>(pOwner))
            pOwner = pParentBranch->GetSkinOwner();
        // The call also writes m_iUvArea through its reference, so the area of the owner's last
        // tile arrives together with the material.
        if (const auto* pOwnerBranch = dynamic_cast<const CBranchNode*>(pOwner))
            m_iMaterial = pOwnerBranch->GetInheritedMaterial(R_MATERIALS_BRANCH, m_iUvArea);
    }

    // The texture-tile record exists while the texture is cut into tiles along the spine.
    const std::int32_t nStyle = GetIntSetting(R_UV_MAPPING_TILING_STYLE);
    const bool bManual = GetIntSetting(R_UV_MAPPING_V_OVERRIDE_V_COORDS_FOR_EXTENSIONS) > 0;
    const bool bExtension = TestState(NS_EXTENSION);
    bool bInherit = false;
    if (bExtension)
    {
        auto* pParentBranch = dynamic_cast<CBranchNode*>(GetParentNode());
        const auto* pOwner = pParentBranch != nullptr ? dynamic_cast<const CBranchNode*>(pParentBranch->GetSkinOwner())
                                                      : nullptr;
        bInherit = pOwner != nullptr && pOwner->m_pUvTileState != nullptr;
    }
    // An extension with style 0 still gets a record when its parent's skin owner has one, unless
    // the override setting is above 0. A style above 0 is enough by itself.
    if (nStyle > 0 || (bInherit && !bManual))
    {
        if (!m_pUvTileState)
            m_pUvTileState = std::make_unique<SUvTileState>();
        m_pUvTileState->m_bSpineResampled = false;
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        // One entry per detail level, and at least one when there is no model or its count is 0.
        m_pUvTileState->m_aLevels.resize(std::size_t(std::max(pModel != nullptr ? pModel->GetLodCount() : 1, 1)));
        m_pUvTileState->m_bUseAllMaterials = nStyle == 2 && !(bExtension && !bManual);
    }
    else
    {
        m_pUvTileState.reset();
    }

    if (TestState(NS_VALID_POSITION))
    {
        if (!SampleSkinSpine(m_sLod0, 0.0f))
        {
            FreeSkinBuffers();
            return;
        }
        const bool bParticipant = (m_uiBranchFlags & kuSubdivisionParticipant) != 0;
        // The smoothed spine is built from the fresh samples before any skin; the matching
        // subdivision skin follows after occlusion has been applied.
        if (bParticipant)
            BuildSmoothedSpine();
        m_fSampledLength = m_sLod0.m_fSampledLength;
        // Visibility works as a switch here: 0.49 leaves a skin with zero counts, 0.5 builds it.
        // The spine points, the sampled length and the bounding box are kept either way.
        if (GetFloatSetting(R_SKIN_VISIBILITY) < 0.5f)
        {
            m_sLod0.m_uiFlags |= SBranchLodGeometry::kuNoSkin;
            m_sLod0.m_sMainSkin.ResetCounts();
            m_sLod0.m_sWeldSkin.ResetCounts();
        }
        else
        {
            m_sLod0.m_uiFlags &= std::uint8_t(~SBranchLodGeometry::kuNoSkin);
            BuildSkinGeometry(m_sLod0, 0.0f, 0);
        }
        m_sLod0.m_sMainSkin.ApplyAmbientOcclusion(true, false);
        m_sLod0.m_sWeldSkin.ApplyAmbientOcclusion(true, false);
        if (bParticipant)
            BuildSubdivisionSkin();

        // Spine points go in first, so a branch without skin still gets bounds.
        SBox box;
        for (const SSpinePoint& point : m_sLod0.m_vSpinePoints)
            box.AddPoint(point.m_vecPosition);
        if (!m_sLod0.HasNoSkin())
        {
            m_sLod0.m_sMainSkin.ExpandBounds(box);
            m_sLod0.m_sWeldSkin.ExpandBounds(box);
        }
        SetBoundingBox(box);
        StoreFullGrownSpine();
    }
}

namespace
{
// Wind kind handed to SSpinePoint::Lerp when ApplyTrim blends a cut point; 9 is used while there
// is no application object.
int FullDetailWindKind()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetActiveWindKind() : 9;
}

// Segment counts come from factors without upper bounds; like the rings' radial counts they stop
// at 65536 instead of overflowing or asking for more memory than a skin can have.
constexpr int knMaxLengthSegments = 65536;

int SaturatedSegments(double dCount)
{
    // The negated test also sends NaN to 0. Otherwise 7.9 becomes 7 and 1e9 becomes 65536; working
    // in double keeps the product from overflowing before it is limited.
    if (!(dCount > 0.0))
        return 0;
    return int(std::min(std::trunc(dCount), double(knMaxLengthSegments)));
}

// Puts a break or stop spot among the ring positions: every position after it goes, and a
// position just before it goes too, so the last segment is not a sliver.
void InsertEndSpot(std::vector<float>& afPositions, float fSpot, std::size_t uiMinIndex)
{
    // Taken before the cut, so the sliver limit further down is about half the average spacing of
    // the uncut list.
    const std::size_t uiCount = afPositions.size();
    // Needs ascending positions. With 0, 0.25, 0.5, 0.75, 1 and a spot at 0.55, i is 3 and the
    // list becomes 0, 0.25, 0.5, 0.55. The last gap of 0.05 is below 0.5 / 5 = 0.1, so 0.5 goes as
    // well and 0, 0.25, 0.55 remain.
    std::size_t i = std::size_t(std::upper_bound(afPositions.begin(), afPositions.end(), fSpot) - afPositions.begin());
    // uiMinIndex protects the leading positions: with 1 the start survives even a spot that lies
    // before it.
    i = std::min(std::max(i, uiMinIndex), uiCount);
    afPositions.resize(i);
    afPositions.push_back(fSpot);
    if (i > 2 && fSpot - afPositions[i - 1] < 0.5f / float(uiCount))
        afPositions.erase(afPositions.begin() + std::ptrdiff_t(i - 1));
}

// Row 2 of every frame turned onto the spine's own direction there.
void AlignFramesToSpine(std::vector<SSpinePoint>& aPoints)
{
    const std::size_t n = aPoints.size();
    const SVector3 vecReference(0.0f, 0.0f, 1.0f);
    // Reads the first point unchecked, so the list must not be empty; ResampleSpine calls this
    // with two points or more. Inner points take the direction from the previous to the next
    // point, the two ends use their single neighbour.
    SVector3 vecBefore = aPoints[0].m_vecPosition;
    for (std::size_t i = 0; i < n; ++i)
    {
        const SVector3 vecHere = aPoints[i].m_vecPosition;
        const SVector3 vecFrom = i == 0 ? vecHere : vecBefore;
        const SVector3 vecTo = i + 1 < n ? aPoints[i + 1].m_vecPosition : vecHere;
        vecBefore = vecHere;
        AlignFrameToDirection(vecTo - vecFrom, vecReference, aPoints[i].m_mFrame);
    }
}

// Three passes that pull each inner frame toward the mean direction of it and its neighbours.
void SmoothSpineFrames(std::vector<SSpinePoint>& aPoints, float fSmooth)
{
    const std::size_t n = aPoints.size();
    if (!(fSmooth > 0.0f) || n < 3)
        return;
    const SVector3 vecReference(0.0f, 0.0f, 1.0f);
    std::vector<SVector3> aTargets(n);
    for (int nPass = 0; nPass < 3; ++nPass)
    {
        // Targets are collected for the whole spine before any frame changes, so a pass sees just
        // the directions of the pass before and does not depend on the walking order. The end
        // frames stay as they are.
        for (std::size_t i = 1; i + 1 < n; ++i)
        {
            const SVector3 vecForward = aPoints[i].m_mFrame.GetRow(2);
            SVector3 vecSum =
                aPoints[i - 1].m_mFrame.GetRow(2) + vecForward + aPoints[i + 1].m_mFrame.GetRow(2);
            // Directions that nearly cancel, such as three spread 120 degrees apart, have no
            // usable mean, and normalizing it would give an arbitrary direction.
            if (vecSum.Length() < 0.1f)
            {
                aTargets[i] = vecForward;
                continue;
            }
            vecSum.Normalize();
            SVector3 vecTarget = vecForward + (vecSum - vecForward) * fSmooth;
            vecTarget.Normalize();
            aTargets[i] = vecTarget;
        }
        for (std::size_t i = 1; i + 1 < n; ++i)
            AlignFrameToDirection(aTargets[i], vecReference, aPoints[i].m_mFrame);
    }
}
} // namespace

bool CBranchNode::SampleSkinSpine(SBranchLodGeometry& record, float fDetail)
{
    // The identity of the record decides what counts as full detail, not the value of fDetail.
    const bool bFullDetail = &record == &m_sLod0;
    // Remembered here because ResampleSpine clears the flag when it fails, and a lower level has
    // to put it back.
    const bool bValidBefore = TestState(NS_VALID_POSITION);
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    aPoints.clear();
    const bool bSampled = ResampleSpine(aPoints, &record, fDetail);
    if (!bSampled)
    {
        if (bFullDetail)
        {
            ResetComputedData();
            return false;
        }
        // A level that cannot be sampled is left without skin; the node itself stays.
        SetState(NS_VALID_POSITION, bValidBefore);
    }

    // A fixed extension keeps the radius it was given all along.
    const bool bFixedRadius = (m_uiBranchFlags & kuKeptExtension) != 0;
    // The growth scale counts only while kuGrowthApplied is set; at other times the rings are
    // sampled at full size.
    const float fGrowth = (m_uiBranchFlags & kuGrowthApplied) != 0 ? m_fGrowthScale : 1.0f;
    const float fOriginRadius = m_fLength * 0.0001f;
    float fMaxRadius = 0.0f;
    for (SSpinePoint& point : aPoints)
    {
        float r = bFixedRadius ? m_fRadius : std::max(EvaluateRadiusProfile(point.m_fPositionFraction) * m_fRadius, 0.0f);
        r *= fGrowth;
        // A ring on the model origin never shrinks to a point.
        if (point.m_vecPosition == SVector3(0.0f, 0.0f, 0.0f))
            r = std::max(r, fOriginRadius);
        point.m_fRadius = r;
        point.m_fBaseRadius = r;
        fMaxRadius = std::max(fMaxRadius, r);
    }
    // Lower levels leave the node's maximum radius alone.
    if (bFullDetail)
        m_fMaxRadius = fMaxRadius;
    ComputeWindWeightsAndColors(record);
    return bSampled;
}

// Lets a child size its segments by its parent's density. Kind 0 goes by length: 21 spine points
// over length 10 give 11 for a size of 5 (10.5 rounded). Kind 1 goes by radius: 12 vertices at
// radius 1 give 6 for a size of 0.5. Both read m_sLod0, so a parent that has not been sampled
// answers 0.
int CBranchNode::GetSegmentsForSize(int nKind, float fSize) const
{
    if (nKind == 0)
    {
        if (!(m_fLength > 0.0f))
            return 0;
        return int(std::lround(float(m_sLod0.m_vSpinePoints.size()) * fSize / m_fLength));
    }
    if (nKind == 1)
    {
        if (!(m_fRadius > 0.0f) || m_sLod0.m_vSpinePoints.empty())
            return 0;
        return int(std::lround(fSize / m_fRadius * float(m_sLod0.m_vSpinePoints.front().m_nVertexCount)));
    }
    return 0;
}

// Adds an absolute count, scaled by the detail curve, to a relative one whose meaning depends on
// the basis setting. The result is 0 to 65536, or -1 as a refusal that PlaceSamplePositions turns
// into an invalid node.
int CBranchNode::ComputeLengthSegmentBasis(float fDetail) const
{
    const float L = EvaluateSpineCurve(fDetail, R_DYNAMIC_LOD_LENGTH_SEGMENTS);
    const int nAbsolute = SaturatedSegments(double(GetIntSetting(R_SEGMENTS_LENGTH_ABSOLUTE)) * double(L));
    const double dRelative = double(GetFloatSetting(R_SEGMENTS_LENGTH_RELATIVE));
    const float fSizeScalar = GetSizeScalar();
    // A size scalar of 0 gives 0 here, which leaves just the absolute count in the bases that use
    // f.
    const double f = fSizeScalar != 0.0f ? double(m_fLength) / double(fSizeScalar) : 0.0;
    switch (GetIntSetting(R_SEGMENTS_LENGTH_RELATIVE_BASIS))
    {
    case 1:
    {
        // Slenderness basis: absolute 4, relative 0.25, f = 10, radius 0.5 and L = 1 give 4 + 0.25
        // * 20 = 9. The sum is kept unsaturated for the limit below, which for a spine of 50
        // points is 5000.
        const double dCount =
            double(nAbsolute) + std::trunc(dRelative * (m_fRadius > 0.0f ? f / double(m_fRadius) : f) * double(L));
        // A thin branch would otherwise ask for millions of rings.
        if (dCount > 100.0 * double(m_vSpine.size()))
            return -1;
        return SaturatedSegments(dCount);
    }
    // Relative to the parent's ring density. The added 0.5 rounds the share: 0.5 of 11 parent
    // segments counts as 6. Without a parent the absolute count stands alone.
    case 2:
    {
        const CNode* pParent = GetParentNode();
        if (pParent == nullptr)
            return nAbsolute;
        return SaturatedSegments(double(nAbsolute) +
                                 std::trunc(dRelative * double(pParent->GetSegmentsForSize(0, m_fLength)) + 0.5));
    }
    default:
        return SaturatedSegments(double(nAbsolute) + std::trunc(dRelative * f * double(L)));
    }
}

void CBranchNode::PlaceSamplePositions(std::vector<float>& afPositions, float fDetail)
{
    afPositions.clear();
    const int b = ComputeLengthSegmentBasis(fDetail);
    // The list stays empty on this path, which is how ResampleSpine notices the refusal.
    if (b < 0)
    {
        SetState(NS_VALID_POSITION, false);
        return;
    }
    // The factors are applied one after the other and truncated each time: a basis of 10 with
    // scalar 0.75 gives 7, and a resolution factor of 0.5 then gives 3, hence four positions.
    int n = SaturatedSegments(double(GetFloatSetting(R_SEGMENTS_SCALAR)) * double(b));
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    n = SaturatedSegments(double(n) * double(EvaluateSpineCurve(pModel != nullptr ? pModel->GetResolution() : 0.0f,
                                                                R_SEGMENTS_RESOLUTION_LENGTH)));
    // At least one segment, so there are two positions and the even spacing below does not divide
    // by zero.
    const unsigned int uiCount = unsigned(std::max(n, 1) + 1);
    const ZelBezierSpline* pCurve =
        m_pGenerator != nullptr ? m_pGenerator->GetPropertyCurve(R_SEGMENTS_LENGTH_ABSOLUTE) : nullptr;
    if (pCurve != nullptr)
    {
        m_aParameters[R_SEGMENTS_LENGTH_ABSOLUTE].EvaluateCurve(uiCount, afPositions, pCurve, m_vecEdits,
                                                               GetIntSetting(R_SEGMENTS_LENGTH_STYLE) == 0);
    }
    else
    {
        afPositions.resize(uiCount);
        for (unsigned int i = 0; i < uiCount; ++i)
            afPositions[i] = float(i) / float(uiCount - 1);
    }
    if (afPositions.size() < 2)
        afPositions = {0.0f, 1.0f};

    const std::size_t uiAccurate = m_vSpine.size();
    // Compares against the fine spine before break or cut shorten the list: for 100 spine points,
    // 74 positions raise the message and 75 do not.
    if ((m_uiBranchFlags & kuHitObstacle) != 0 && int(afPositions.size()) < int(0.75f * float(uiAccurate)))
        ReportMessage(41);

    // The break goes in before the cut, because the cut test compares with the last position,
    // which by then is the break itself.
    if (m_bBroken)
        InsertEndSpot(afPositions, m_fBreakFraction, 0);
    if (m_fCutFraction != -1.0f && m_fCutFraction < afPositions.back())
    {
        // A cut below the break removes the broken end entirely. With the flags off, ResampleSpine
        // no longer measures the fractions against the whole branch.
        if ((m_bBroken || m_bTrimmed) && m_fCutFraction < m_fBreakFraction)
        {
            m_bBroken = false;
            m_bTrimmed = false;
        }
        InsertEndSpot(afPositions, m_fCutFraction, 1);
    }
}

// Builds the rings in a fixed order: weld rings, interpolated spine, lengths, trim, fractions,
// frames, then the steps that drop rings. True means at least two points and, on a welded skin, at
// least one ring past the spine start.
bool CBranchNode::ResampleSpine(std::vector<SSpinePoint>& aPoints, SBranchLodGeometry* pRecord, float fDetail)
{
    aPoints.clear();
    if (m_vSpine.size() < 2)
    {
        if (pRecord != nullptr)
            pRecord->m_fSampledLength = 0.0f;
        SetState(NS_VALID_POSITION, false);
        ReportMessage(23);
        return false;
    }
    std::vector<float> afPositions;
    PlaceSamplePositions(afPositions, fDetail);
    // PlaceSamplePositions has already cleared the valid flag here.
    if (afPositions.empty())
    {
        if (pRecord != nullptr)
            pRecord->m_fSampledLength = 0.0f;
        return false;
    }

    const int nLast = int(m_vSpine.size()) - 1;
    // A hand-drawn spine begins at its weld start, and positions 0 to 1 then cover only the part
    // from there to the tip.
    const int nFirst = m_pHandDrawnSpine ? std::clamp(m_pHandDrawnSpine->m_nWeldStart, 0, nLast) : 0;
    const SSpinePoint& first = m_vSpine[std::size_t(nFirst)];

    // A welded skin starts with rings between the weld centre on the parent and the lifted start,
    // so the skin reaches into the parent; levels below full detail keep two of them.
    SWeldBand* pBand = (m_uiBranchFlags & kuWelded) != 0 ? m_pWeld.get() : nullptr;
    int nWeldRings = 0;
    if (pBand != nullptr && pBand->GetPointCount() >= 2)
    {
        const int nFull = int(GetFloatSetting(R_SKIN_WELDING_OFFSET) * GetFloatSetting(R_SEGMENTS_LENGTH_WELD_SCALAR) *
                              float(pBand->GetPointCount())) /
                          2;
        // Kept between 2 and 1000. It is also the index of the ring at the spine start, and it is
        // stored at the full-detail value even when a lower level places just two rings.
        pBand->m_nWeldRing = nFull > 1 ? std::min(nFull, 1000) : 2;
        nWeldRings = fDetail > 0.0f ? 2 : pBand->m_nWeldRing;
    }
    aPoints.reserve(std::size_t(nWeldRings) + afPositions.size());
    if (nWeldRings > 0)
    {
        const SVector3& vecAnchor = pBand->m_vecCentre;
        for (int j = 0; j < nWeldRings; ++j)
        {
            // Each weld ring copies the start's frame; with two rings they sit at the weld centre
            // and halfway to the start.
            aPoints.push_back(first);
            aPoints.back().m_vecPosition =
                vecAnchor + (first.m_vecPosition - vecAnchor) * (float(j) / float(nWeldRings));
        }
    }
    // This point is sample position 0, which is why the loop below begins at 1.
    aPoints.push_back(first);
    const float fSpan = float(nLast - nFirst);
    for (std::size_t s = 1; s < afPositions.size(); ++s)
    {
        // With nFirst 2, nLast 11 and position 0.5, P is 6.5: halfway between points 6 and 7.
        const float P = float(nFirst) + afPositions[s] * fSpan;
        const int i = std::clamp(int(P), 0, nLast);
        const int k = std::min(nLast, i + 1);
        const float w = i == k ? 1.0f : P - float(i);
        const SSpinePoint& a = m_vSpine[std::size_t(i)];
        const SSpinePoint& c = m_vSpine[std::size_t(k)];
        SSpinePoint& point = aPoints.emplace_back();
        for (int e = 0; e < 9; ++e)
            point.m_mFrame.m_afData[e] = a.m_mFrame.m_afData[e] + (c.m_mFrame.m_afData[e] - a.m_mFrame.m_afData[e]) * w;
        // Blending the nine elements separately does not keep the axes perpendicular or of unit
        // length.
        point.m_mFrame.Orthonormalize();
        point.m_vecPosition = a.m_vecPosition + (c.m_vecPosition - a.m_vecPosition) * w;
    }
    const int nPoints = int(aPoints.size());

    // Measured along the straight steps between the new rings, weld rings included.
    float fLength = 0.0f;
    aPoints[0].m_fLength = 0.0f;
    for (int i = 1; i < nPoints; ++i)
    {
        fLength += (aPoints[std::size_t(i)].m_vecPosition - aPoints[std::size_t(i - 1)].m_vecPosition).Length();
        aPoints[std::size_t(i)].m_fLength = fLength;
    }
    if (pRecord != nullptr)
        pRecord->m_fSampledLength = fLength;
    // Needs the lengths just written and may shorten both the list and fLength, so it has to come
    // before the fractions.
    ApplyTrim(aPoints, fLength, pRecord);
    if (aPoints.size() >= 2)
    {
        // A broken or trimmed skin keeps the fractions of the whole branch, so profiles do not
        // squeeze into it.
        const float fDivisor = m_bBroken || m_bTrimmed ? m_fLength : fLength;
        // When the cut lies before the break, the last ring gets fraction 1. Otherwise a branch of
        // length 10 broken at 6 ends at about 0.6.
        const bool bStopBeforeBreak = m_fCutFraction >= 0.0f && m_fCutFraction < m_fBreakFraction;
        const float fLastLength = aPoints.back().m_fLength;
        for (SSpinePoint& point : aPoints)
        {
            const float fOver = bStopBeforeBreak ? fLastLength : fDivisor;
            point.m_fPositionFraction = fOver != 0.0f && point.m_fLength != 0.0f ? point.m_fLength / fOver : 0.0f;
        }
        AlignFramesToSpine(aPoints);
    }
    else
    {
        aPoints.clear();
    }
    SmoothSpineFrames(aPoints, GetFloatSetting(R_SKIN_SMOOTH));
    // The optimizer works on the record, so it runs only when the list being filled is the
    // record's own.
    if (pRecord != nullptr && &pRecord->m_vSpinePoints == &aPoints)
        OptimizeLengthSegments(*pRecord, fDetail);
    TrimSubdivisionStart(aPoints);

    if (aPoints.empty())
    {
        ReportMessage(23);
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    // A second ring at fraction 0 is no further along than the first and would make an empty first
    // segment.
    if (aPoints.size() >= 2 && aPoints[1].m_fPositionFraction == 0.0f)
        aPoints.erase(aPoints.begin() + 1);
    if (aPoints.size() < 2)
    {
        ReportMessage(23);
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    // With 8 weld rings the start is the ninth point, so nine points leave nothing to skin beyond
    // the weld and ten are enough.
    if (nWeldRings > 0 && nWeldRings + 1 >= int(aPoints.size()))
    {
        ReportMessage(51);
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    return true;
}

void CBranchNode::TrimSubdivisionStart(std::vector<SSpinePoint>& aPoints) const
{
    // Applies only where both this branch and its parent take part in subdivision; extensions keep
    // their start.
    if ((m_uiBranchFlags & kuSubdivisionParticipant) == 0 || TestState(NS_EXTENSION))
        return;
    const auto* pParent = dynamic_cast<const CBranchNode*>(GetParentNode());
    if (pParent == nullptr || (pParent->m_uiBranchFlags & kuSubdivisionParticipant) == 0)
        return;
    // The parent's smoothed cage swallows the start of the skin.
    const float fReach = GetFloatSetting(R_SKIN_SUBDIVISION_SMOOTH) * m_fRadius;
    // With a reach of 0.5 and lengths 0, 0.2, 0.4, 0.6, 0.8, 1 the first three points go. At least
    // two stay, and the survivors keep the lengths and fractions they had.
    std::size_t uiDrop = 0;
    while (aPoints.size() - uiDrop > 2 && fReach > aPoints[uiDrop].m_fLength)
        ++uiDrop;
    aPoints.erase(aPoints.begin(), aPoints.begin() + std::ptrdiff_t(uiDrop));
}

void CBranchNode::ApplyTrim(std::vector<SSpinePoint>& aPoints, float& fSampledLength, SBranchLodGeometry* pRecord)
{
    const SNodeFreehandData* pFreehand = GetFreehandData();
    if (pFreehand == nullptr || aPoints.size() < 2)
        return;
    // Styles 0 (trim) and 1 (trim as if broken) cut the skin; the others scale the length instead.
    const int nStyle = pFreehand->m_nTrimStyle;
    const float fTrim = pFreehand->m_fTrimDistance;
    if ((nStyle != 0 && nStyle != 1) || !(fTrim > 0.0f))
        return;
    // Finds the first point beyond the trim distance. If there is none, the branch is no longer
    // than the trim and stays whole.
    std::size_t i = 1;
    while (i < aPoints.size() && !(aPoints[i].m_fLength > fTrim))
        ++i;
    if (i == aPoints.size())
        return;
    const float fLower = aPoints[i - 1].m_fLength;
    const float fSpan = aPoints[i].m_fLength - fLower;
    if (fSpan > 0.0f)
    {
        if (fTrim > fLower)
        {
            // For points at 2 and 4 and a trim at 3, the blend is 0.5. The length is then set
            // outright so that it matches the trim exactly.
            aPoints[i] = SSpinePoint::Lerp(aPoints[i - 1], aPoints[i], (fTrim - fLower) / fSpan, FullDetailWindKind());
            aPoints[i].m_fLength = fTrim;
            aPoints.resize(i + 1);
        }
        else
        {
            // A cut on a point ends there: a copy of it would add a ring of zero length.
            aPoints.resize(i);
        }
        fSampledLength = fTrim;
        if (pRecord != nullptr)
            pRecord->m_fSampledLength = fTrim;
        if (nStyle == 0)
            m_bTrimmed = true;
        else
            m_bBroken = false;
    }
    if (nStyle == 1)
        m_fReportedLength = fSampledLength;
}

// Answers for children that have no material of their own. Tile choices win for the branch record,
// while the extension record gets the plain material; other records return 0 and leave nUvArea
// untouched.
std::int32_t CBranchNode::GetInheritedMaterial(int nRecord, std::int32_t& nUvArea) const
{
    if (nRecord == R_MATERIALS_BRANCH && m_pUvTileState)
    {
        // What the tip wears: the last tile's choice (the drops already laid over the picks).
        const SUvTileState& state = *m_pUvTileState;
        const SUvTileState::STileChoice* pLast = nullptr;
        if (!state.m_aChoices.empty())
            pLast = &state.m_aChoices.back();
        else if (state.m_bPatchChosen)
            pLast = &state.m_defaultChoice;
        // With tiles on but nothing chosen the answer is 0, which the caller treats as no
        // material.
        if (pLast == nullptr)
        {
            nUvArea = -10;
            return 0;
        }
        nUvArea = pLast->m_iUvArea;
        return pLast->m_iMaterial;
    }
    if (nRecord == R_MATERIALS_BRANCH || nRecord == R_MATERIALS_EXTENSION)
    {
        nUvArea = -10;
        return m_iMaterial;
    }
    return 0;
}
