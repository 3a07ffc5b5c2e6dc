/*
 * Rebuilds a branch's full-detail geometry from its spine: material and texture-tile state first,
 * then spine sampling, skin, occlusion and bounds. Sampling copies m_vSpine, adds weld rings,
 * measures lengths, trims, assigns fractions and thins the points, in that order. The sampled
 * points live in the level record, which the skin code then reads and may move. A sampling failure
 * clears NS_VALID_POSITION, and the skin buffers are freed. Material and tile state can come from
 * the owner of the parent's skin, so that owner has to be built first.
 */
#include "nodes/CBranchNode.h"

#include "framework/SBox.h"
#include "framework/ZelSysApp.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "nodes/SBranchGrowthRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SSubdivisionSkin.h"
#include "nodes/SWeldBand.h"
#include "nodes/SUvTileState.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

void CBranchNode::BuildGeometry(std::uint8_t /*uState*/)
{
    ComputeFullGeometry();
}

void CBranchNode::ComputeFullGeometry()
{
    // Cleared up front; on the path below, BuildSkinGeometry at level 0 sets it again, so an empty
    // spine or a hidden skin leaves it off.
    SetState(NS_HAS_SKIN, false);
    m_bNotYetGrown = false;
    const CTreeModel* pGrowthModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    UpdateGrowthRecord(pGrowthModel != nullptr && pGrowthModel->GetTimelineData().m_bGrowth);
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

    m_iUvArea = -10;
    // A zero material is looked up at the owner of the parent's skin; m_iUvArea stays -10 unless
    // that owner passes on the area of a tile choice.
    if (m_iMaterial == 0)
    {
        CNode* pParent = GetParentNode();
        CNode* pOwner = pParent != nullptr && pParent->IsBranchLike() ? pParent : nullptr;
        if (auto* pParentBranch = dynamic_cast<CBranchNode*>(pOwner))
            pOwner = pParentBranch->GetSkinOwner();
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
    // An extension with style 0 still gets a record when its skin owner has one, unless V
    // coordinates are overridden. Style 2 sets m_bUseAllMaterials, except on an extension without
    // that override.
    if (nStyle > 0 || (bInherit && !bManual))
    {
        if (!m_pUvTileState)
            m_pUvTileState = std::make_unique<SUvTileState>();
        m_pUvTileState->m_bSpineResampled = false;
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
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
        if (bParticipant)
            BuildSmoothedSpine();
        m_fSampledLength = m_sLod0.m_fSampledLength;
        // The visibility value works as a switch: 0.49 hides the skin, 0.5 shows it. A hidden
        // branch keeps its sampled spine points, which still make up its bounding box.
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

        // The box is measured after BuildSkinGeometry, since a sink setting moves the spine points
        // and the skin there.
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

bool CBranchNode::SampleSkinSpine(SBranchLodGeometry& record, float fDetail)
{
    std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
    if (!ResampleSpine(aPoints, &record, fDetail))
        return false;
    const float fGrowth = (m_uiBranchFlags & kuGrowthApplied) != 0 ? m_fGrowthScale : 1.0f;
    float fMaxRadius = 0.0f;
    for (SSpinePoint& point : aPoints)
    {
        point.m_fRadius = std::max(EvaluateRadiusProfile(point.m_fPositionFraction) * m_fRadius * fGrowth, 0.0f);
        point.m_fBaseRadius = point.m_fRadius;
        fMaxRadius = std::max(fMaxRadius, point.m_fRadius);
    }
    if (&record == &m_sLod0)
        m_fMaxRadius = fMaxRadius;
    ComputeWindWeightsAndColors(record);
    return true;
}

// Works on a copy of m_vSpine, so the node's own spine is untouched by what is added or cut here.
// pRecord may be null; then lengths are not stored and points are not thinned. Returns false, with
// the position marked invalid, for fewer than two points or when too few remain beyond the weld
// rings.
bool CBranchNode::ResampleSpine(std::vector<SSpinePoint>& aPoints, SBranchLodGeometry* pRecord, float fDetail)
{
    aPoints = m_vSpine;
    if (aPoints.size() < 2)
    {
        aPoints.clear();
        if (pRecord != nullptr)
            pRecord->m_fSampledLength = 0.0f;
        SetState(NS_VALID_POSITION, false);
        ReportMessage(23);
        return false;
    }
    // A welded skin starts with rings between the weld centre on the parent and the lifted start,
    // so the skin reaches into the parent; levels below full detail keep two of them.
    SWeldBand* pBand = (m_uiBranchFlags & kuWelded) != 0 ? m_pWeld.get() : nullptr;
    int nWeldRings = 0;
    if (pBand != nullptr && pBand->GetPointCount() >= 2)
    {
        // An offset of 0.5, a scalar of 1 and 20 band points give 10, halved to 5 rings; the
        // product is cut to a whole number before halving.
        const int nFull = int(GetFloatSetting(R_SKIN_WELDING_OFFSET) * GetFloatSetting(R_SEGMENTS_LENGTH_WELD_SCALAR) *
                              float(pBand->GetPointCount())) /
                          2;
        nWeldRings = fDetail > 0.0f ? 2 : std::clamp(nFull, 2, 1000);
        if (pRecord == &m_sLod0)
            pBand->m_nWeldRing = nWeldRings;
        const SSpinePoint first = aPoints.front();
        const SVector3& vecAnchor = pBand->m_vecCentre;
        std::vector<SSpinePoint> aRings(std::size_t(nWeldRings), first);
        // Four rings stand at 0, 1/4, 2/4 and 3/4 of the way; the lifted start is the next point
        // and is not repeated.
        for (int j = 0; j < nWeldRings; ++j)
            aRings[std::size_t(j)].m_vecPosition =
                vecAnchor + (first.m_vecPosition - vecAnchor) * (float(j) / float(nWeldRings));
        aPoints.insert(aPoints.begin(), aRings.begin(), aRings.end());
    }
    const int nPoints = int(aPoints.size());

    float fLength = 0.0f;
    aPoints[0].m_fLength = 0.0f;
    for (int i = 1; i < nPoints; ++i)
    {
        fLength += (aPoints[std::size_t(i)].m_vecPosition - aPoints[std::size_t(i - 1)].m_vecPosition).Length();
        aPoints[std::size_t(i)].m_fLength = fLength;
    }
    if (pRecord != nullptr)
        pRecord->m_fSampledLength = fLength;
    ApplyTrim(aPoints, fLength, pRecord);
    // Counted again because ApplyTrim may have shortened the list; at least two points remain, so
    // nKept - 1 below is not zero.
    const int nKept = int(aPoints.size());
    // A trimmed skin keeps the fractions of the whole branch, so profiles do not squeeze into it.
    const float fDivisor = m_bTrimmed && m_fLength > 0.0f ? m_fLength : fLength;
    // A branch 10 long whose skin is trimmed at 4 with style 0 ends at fraction 0.4, not 1.
    for (int i = 0; i < nKept; ++i)
    {
        SSpinePoint& point = aPoints[std::size_t(i)];
        // Samples that all coincide still get distinct fractions, so profiles along the branch hold.
        point.m_fPositionFraction = fDivisor > 0.0f ? point.m_fLength / fDivisor : float(i) / float(nKept - 1);
    }
    // Thinning comes after the fractions because its threshold curve reads them, and runs only on
    // the record's own list, the one it edits.
    if (pRecord != nullptr && &pRecord->m_vSpinePoints == &aPoints)
        OptimizeLengthSegments(*pRecord, fDetail);
    if (nWeldRings > 0 && nWeldRings + 1 >= int(aPoints.size()))
    {
        ReportMessage(51);
        SetState(NS_VALID_POSITION, false);
        return false;
    }
    return true;
}

// Cuts the list at fTrim, measured from the first point. With points at 0, 2 and 5, a trim of 3
// puts a new end one third of the way from 2 to 5, and a trim of 2 ends on the existing point. A
// trim at or past the end changes nothing.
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
            ZelSysApp* pApp = ZelSysApp::Get();
            aPoints[i] = SSpinePoint::Lerp(aPoints[i - 1], aPoints[i], (fTrim - fLower) / fSpan,
                                           pApp != nullptr ? pApp->GetActiveWindKind() : 9);
            // The interpolated length is overwritten so that the end lies at exactly fTrim, the
            // value also stored as the sampled length.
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

// While a tile record exists, its choices outrank m_iMaterial for the branch material; with no
// choice the answer is 0 and area -10. The extension material ignores tiles. For other records the
// result is 0 and nUvArea is left untouched.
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
