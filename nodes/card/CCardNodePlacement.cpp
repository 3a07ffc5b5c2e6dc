/*
 * Decides where a card sits, how large it is and which way round, and offers its mesh anchors as
 * attachment points for children. ComputeSpine resets the card and finds its start on the parent,
 * BuildGeometry resolves material, mesh and season, places the card and builds level 0, and
 * PostPass moves or hides it while the parent grows; they have to run in that order.
 * NS_VALID_POSITION links the steps: while it is cleared, placement, growth and child placements
 * are skipped. Anchor lookups read the finished level 0 skin, so they work only after
 * BuildGeometry.
 */
#include "nodes/card/CCardNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/generators/SChildPlacement.h"
#include "model/STimelineData.h"
#include "nodes/IGrowthSource.h"
#include "nodes/LeafOrientation.h"
#include "nodes/LeafSeasonLight.h"
#include "nodes/LeafSurfaceColor.h"
#include "nodes/SNodeEdit.h"

#include <algorithm>

namespace
{
// Catalogue entry for an anchor index beyond the mesh's anchors.
constexpr int knCardAnchorOutOfRange = 69;
} // namespace

// ---- Compute passes ----

void CCardNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    m_uiCardFlags = 0;
    m_matFrame = SMatrix3x3();
    // Coarser levels belong to the previous compute; until SetLodCount runs again only level 0 can
    // be looked up.
    m_aLods.clear();

    if (ParamBool(R_LEAVES_WELD))
    {
        m_uiCardFlags |= CF_WELD;
        if (!m_pWeldRecord)
            m_pWeldRecord = std::make_unique<SWeldRecord>();
    }
    if (!ComputeStartFrame(m_pWeldRecord.get(), nullptr, 0.0f))
        m_sLod0.m_sSkin.ResetCounts();
    UpdateBounds();
}

void CCardNode::BuildGeometry(std::uint8_t /*uState*/)
{
    SetState(NS_HAS_SKIN, false);
    SetState(NS_COLLIDED, false);

    // The card discards the row's mesh choice: its shape is the material's main cutout.
    std::int32_t nSelector = 0;
    m_aParameters[R_LEAVES_TYPE].ResolveMaterial(this, R_LEAVES_TYPE, m_vecEdits, m_nAltOffset, m_nMaterialId,
                                                 nSelector, false, nullptr);
    const CTreeModel* pModel = CardModel();
    const CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    m_nMeshId = pAssets != nullptr ? pAssets->ResolveCutoutMesh(m_nMaterialId, -10, 0) : knBuiltInCard;
    if (m_nMeshId == 0 || m_nMeshId == -1)
        m_nMeshId = knBuiltInCard;

    // Clears the vertices along with the state, because a reader may look at the skin's counts
    // without testing the state, as CollectLodParts does.
    auto MakeInvalid = [this]() {
        SetState(NS_VALID_POSITION, false);
        m_sLod0.m_sSkin.ResetCounts();
    };
    if (m_nMaterialId == -9)
        MakeInvalid();
    bool bDropped = false;
    m_fSeasonValue = GetSeasonPhase(bDropped);
    if (bDropped)
        MakeInvalid();
    // Reset because PlaceCard does not set it on every path: an unwelded card without vertex
    // colours would otherwise keep the colour of an earlier compute.
    m_vecParentColor = SVector3();
    if (TestState(NS_VALID_POSITION))
        PlaceCard(m_matFrame, m_fSeasonValue);
    if (TestState(NS_VALID_POSITION))
    {
        m_sLod0.m_bEmpty = false;
        BuildCardMesh(m_nMeshId, 0, 0.0f, m_matFrame);
        UpdateBounds();
    }
    // The compute builds every parent whole; the growth pass that follows moves it, and the card
    // with it by this offset.
    m_bGrowthOffsetValid = false;
    const STimelineData* pTimeline = pModel != nullptr ? &pModel->GetTimelineData() : nullptr;
    SVector3 vecPoint;
    if (TestState(NS_VALID_POSITION) && pTimeline != nullptr && pTimeline->m_bGrowth &&
        ParentGrowthPoint(dynamic_cast<IGrowthSource*>(GetParentNode()), vecPoint))
    {
        // With the card at (1, 3, 0) and the parent's point at (1, 2, 0) the offset is (0, 1, 0).
        // When growth has moved that point to (0, 1, 0), PostPass puts the card at (0, 2, 0), so
        // weld and sink survive the move.
        m_vecGrowthOffset = m_vecPosition - vecPoint;
        m_bGrowthOffsetValid = true;
    }
    SetState(NS_HAS_SKIN, true);
}

bool CCardNode::ParentGrowthPoint(IGrowthSource* pSource, SVector3& vecPoint) const
{
    SMatrix3x3 matFrame;
    SVector3 vecExtra;
    return pSource != nullptr && pSource->GetGrowthFrameAt(GrowthPositionAlong(), GetAngleStartPercent(),
                                                           m_nAnchorIndex, vecPoint, matFrame, vecExtra);
}

float CCardNode::GrowthPositionAlong() const
{
    return GetAbsoluteStartPercent() + GetCommonEditValue(CE_POSITION);
}

void CCardNode::PostPass()
{
    auto* pSource = dynamic_cast<IGrowthSource*>(GetParentNode());
    if (pSource == nullptr || !TestState(NS_VALID_POSITION))
        return;
    const SGrowthState parent = pSource->GetGrowthState();
    if (!parent.m_bActive)
        return;
    // Shown once the parent has grown past the card's place, where the grown parent carries it now.
    SVector3 vecPoint;
    // Position 0.6 stays hidden while the grown fraction is 0.5 and appears once it reaches 0.6,
    // since the test is strict.
    if (!m_bGrowthOffsetValid || parent.m_fGrownFraction <= 0.0f ||
        GrowthPositionAlong() > parent.m_fGrownFraction ||
        !ParentGrowthPoint(pSource, vecPoint))
    {
        // Level 0 only, as the branches' growth rebuilds theirs: the coarser levels stay whole.
        m_sLod0.m_sSkin.ResetCounts();
        m_sLod0.m_bEmpty = true;
        UpdateBounds();
        return;
    }
    m_vecPosition = vecPoint + m_vecGrowthOffset;
    m_sLod0.m_bEmpty = false;
    BuildCardMesh(m_nMeshId, 0, 0.0f, m_matFrame);
    UpdateBounds();
}

float CCardNode::GetSeasonValue(bool& bBlownAway) const
{
    return GetSeasonPhase(bBlownAway);
}

float CCardNode::GetSeasonPhase(bool& bDropped) const
{
    const CTreeModel* pModel = CardModel();
    const float fSeason = pModel != nullptr ? pModel->GetTimelineData().m_fSeason : 0.0f;
    float fBase = ParamFloat(R_SEASON_START_OFFSET) + GetAccumulatedOffset();
    if (m_pGenerator != nullptr)
        fBase += ComputeLeafSeasonLight(*m_pGenerator, this, GetAbsoluteStartPercent(), m_vecStartPosition,
                                        GetDistanceOffset() != 0.0f);
    // Time scale 1.5, season 0.4 and a base of 0.1 give 0.7. The drop test is strict and the value
    // is capped at 1, so a drop time of 1 or more never drops the card.
    const float fValue = std::clamp(ParamFloat(R_SEASON_TIME_SCALE) * fSeason + fBase, 0.0f, 1.0f);
    bDropped = ParamFloat(R_SEASON_DROP_TIME) < fValue;
    return fValue;
}

bool CCardNode::PlaceCard(SMatrix3x3& matFrame, float /*fSeasonValue*/)
{
    const CTreeModel* pModel = CardModel();
    // Going back to the start position keeps repeated computes from adding weld and sink on top of
    // each other.
    m_vecPosition = m_vecStartPosition;
    const float fResolution = pModel != nullptr ? pModel->GetResolution() : 0.0f;
    // The curve value is a fraction: size 2 with scalar 0.5 and a curve value of 0.25 gives 2 *
    // 0.5 * 1.25 = 1.25.
    m_fSize = ParamFloat(R_LEAVES_SIZE) * GetSizeScalar() *
              (1.0f + ParamCurve(fResolution, R_LEAVES_RESOLUTION_SIZE_INCREASE_PCT, 0.0f));

    // Mirror: an edit of 1 or 2 decides; otherwise (or unedited and switched on) a draw does.
    bool bDraw = m_aParameters[R_LEAVES_FLIP].m_base.GetBool();
    bool bMirror = false;
    if (const SNodeEdit* pEdit = m_aParameters[R_LEAVES_FLIP].FindEdit(m_vecEdits))
    {
        const std::int32_t nEdit = pEdit->m_value.GetInt();
        // Edit 1 mirrors, edit 2 does not, and another value hands the decision to the draw even
        // if the base property is off.
        bDraw = nEdit != 1 && nEdit != 2;
        bMirror = nEdit == 1;
    }
    if (bDraw)
    {
        std::uint32_t uiCursor = 0;
        // Seeding from the card's own seed makes the draw repeat on each compute, so a card does
        // not flip between rebuilds.
        SeedRandomIndex(uiCursor, m_uiSeedId * 11u);
        bMirror = DrawRandom(uiCursor) < 0.5f;
    }
    if (bMirror)
        m_uiCardFlags |= CF_MIRRORED;
    else
        m_uiCardFlags &= std::uint8_t(~CF_MIRRORED);

    // The card keeps nothing of its parent's orientation.
    matFrame = SMatrix3x3();
    BuildLeafOrientation(matFrame, ParamFloat(R_FINAL_ADJUSTMENTS_UP), ParamFloat(R_FINAL_ADJUSTMENTS_RIGHT),
                         ParamFloat(R_FINAL_ADJUSTMENTS_OUT), 0.0f, false);

    CNode* pParent = GetParentNode();
    bool bWelded = false;
    if ((m_uiCardFlags & CF_WELD) != 0 && !IsCulled() && pParent != nullptr)
    {
        if (CNode* pSurface = pParent->GetSkinOwner())
        {
            // The probe starts one card size out along row 1 and looks back at the start point:
            // for a start at the origin, size 2 and row 1 = (0, 1, 0), it sits at (0, 2, 0) and
            // aims along (0, -1, 0). A miss leaves the card where it started.
            const SVector3 vecProbe = m_vecPosition + matFrame.GetRow(1) * m_fSize;
            const SVector3 vecDirection = (m_vecPosition - vecProbe).Normalized();
            SMeshVertex vertex;
            SMeshVertexExtra extra;
            std::int32_t nTriangle = -1;
            if (pSurface->IntersectSkinRay(vecProbe, vecDirection, 0.0f, vertex, extra, m_uiSeedId, m_fSize,
                                           m_pWeldRecord.get(), nTriangle))
            {
                m_vecPosition = vertex.m_vecPosition;
                m_vecParentColor = UnpackLeafColor(vertex.m_uiColor);
                bWelded = true;
            }
        }
    }
    // Unwelded cards take the colour of the parent's surface where they start.
    const bool bLumberyard = SVertexAttributes::CurrentMode() == 8;
    // A welded card already has the hit's colour and reads the parent again only in mode 8. An
    // unwelded one reads it when vertex colours are computed or in mode 8, and otherwise keeps the
    // zero set by BuildGeometry.
    if (pParent != nullptr && (bWelded ? bLumberyard : (pModel != nullptr && pModel->IsComputingVertexColors()) ||
                                                           bLumberyard))
        m_vecParentColor = pParent->GetSurfaceColor(GetPositionAlong(), m_nAnchorIndex, IsCulled(), m_vecStartPosition);
    // Applied after the weld, so the sink is measured from the surface that was hit. A positive
    // value moves the card against row 1.
    m_vecPosition = m_vecPosition - matFrame.GetRow(1) * GetSink();
    return true;
}

// ---- Children on the card ----

const SMeshAnchor* CCardNode::FindAnchor(int nAnchorIndex) const
{
    const SMeshInfo* pMesh = m_nMeshId == knBuiltInCard ? nullptr : ResolveCardMesh(m_nMeshId);
    if (pMesh == nullptr || !TestState(NS_VALID_POSITION) || m_sLod0.m_sSkin.m_uiNumVertices == 0)
        return nullptr;
    // This choice must match the one in GenerateOwnChildPlacements: an anchor index is a position
    // in that level's anchor list, and another level may list different anchors.
    const int nLod = ChooseMeshLod(pMesh, pMesh->DraftIsSimple, ParamCurve(0.0f, R_DYNAMIC_LOD_MESH_INDEX));
    if (nLod < 0 || std::size_t(nLod) >= pMesh->m_vLods.size())
        return nullptr;
    const std::vector<SMeshAnchor>& aAnchors = pMesh->m_vLods[std::size_t(nLod)].Anchors;
    if (nAnchorIndex < 0 || std::size_t(nAnchorIndex) >= aAnchors.size())
    {
        // Posting touches only the generator's message list, not the card.
        const_cast<CCardNode*>(this)->ReportMessage(knCardAnchorOutOfRange);
        return nullptr;
    }
    return &aAnchors[std::size_t(nAnchorIndex)];
}

SVector3 CCardNode::GetSurfaceColor(float /*fPosition*/, int nAnchorIndex, bool /*bFlag*/,
                                    const SVector3& /*vecChildStart*/) const
{
    const SMeshAnchor* pAnchor = FindAnchor(nAnchorIndex);
    if (pAnchor == nullptr)
        return SVector3();
    // A mirrored card had its triangles reversed: the second and third weights trade corners.
    return LeafAnchorColor(m_sLod0.m_sSkin, pAnchor->FirstIndex, (m_uiCardFlags & CF_MIRRORED) != 0,
                           pAnchor->BasePoint);
}

bool CCardNode::GetAttachmentFrame(float fPosition, float fAngle, int nAnchorIndex, SVector3& vecPosition,
                                   SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                   float& fAttachRadius, void* pDetails, std::uint32_t uiSeedId,
                                   CGenerator* pGenerator, bool bFlag)
{
    // Index -1 names no anchor: the request passes to the card's parent with position and angle
    // unchanged.
    if (nAnchorIndex == -1)
    {
        CNode* pParent = GetParentNode();
        return pParent != nullptr && pParent->GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition,
                                                                 matFrame, matParentFrame, fAttachValue,
                                                                 fAttachRadius, pDetails, uiSeedId, pGenerator, bFlag);
    }
    const SSkinMesh& skin = m_sLod0.m_sSkin;
    const SMeshAnchor* pAnchor = FindAnchor(nAnchorIndex);
    if (pAnchor == nullptr)
        return false;
    const SMeshAnchor& anchor = *pAnchor;
    // The anchor's triangle comes from the asset: it may not name anything the skin lacks.
    const std::int64_t nFirst = anchor.FirstIndex;
    // The last corner read is nFirst + 2: with 6 indices a start of 3 passes and 4 fails. The sum
    // is done in 64 bits, so it cannot wrap at the 32-bit limit.
    if (nFirst < 0 || std::uint64_t(nFirst) + 2u >= skin.m_uiNumIndices + 0ull)
        return false;
    std::uint32_t auCorners[3];
    for (int c = 0; c < 3; ++c)
    {
        auCorners[c] = skin.m_pIndices[nFirst + c];
        if (auCorners[c] >= skin.m_uiNumVertices)
            return false;
    }
    const SVector3 a = skin.m_pVertices[auCorners[0]].m_vecPosition;
    const SVector3 b = skin.m_pVertices[auCorners[1]].m_vecPosition;
    const SVector3 c = skin.m_pVertices[auCorners[2]].m_vecPosition;
    // A mirrored card had its triangles reversed: the second and third weights trade corners.
    const bool bMirrored = (m_uiCardFlags & CF_MIRRORED) != 0;
    const SVector3& vecSecond = bMirrored ? c : b;
    const SVector3& vecThird = bMirrored ? b : c;
    // BasePoint holds weights for the three corners: (0.5, 0.5, 0) is the middle of the edge
    // between the asset's first and second corners, which on a mirrored card are a and c.
    const SVector3 p = a * anchor.BasePoint.x + vecSecond * anchor.BasePoint.y + vecThird * anchor.BasePoint.z;
    const SVector3 q =
        a * anchor.DirectionPoint.x + vecSecond * anchor.DirectionPoint.y + vecThird * anchor.DirectionPoint.z;
    // Both pairs give the normal of the stored winding. For a = (0, 0, 0), b = (1, 0, 0) and c =
    // (0, 1, 0), the plain case crosses x with y to +z, and the mirrored case crosses (0, -1, 0)
    // with (0.71, -0.71, 0), also toward +z.
    const SVector3 e1 = bMirrored ? (a - c).Normalized() : (b - a).Normalized();
    const SVector3 e2 = bMirrored ? (b - c).Normalized() : (c - a).Normalized();
    const SVector3 n = e1.Cross(e2).Normalized();

    SMatrix3x3 mat;
    const SVector3 vecRow1 = (q - p).Normalized();
    const SVector3 vecRow0 = vecRow1.Cross(n).Normalized();
    mat.SetRow(0, vecRow0);
    mat.SetRow(1, vecRow1);
    mat.SetRow(2, vecRow0.Cross(vecRow1).Normalized());
    mat.Orthonormalize();
    mat.RotateY(-90.0f);
    // fAngle counts quarter turns: 1 turns the child by 90 degrees, 2 by 180.
    mat.RotateZ(90.0f * fAngle);

    vecPosition = p;
    matFrame = mat;
    matParentFrame = mat;
    fAttachValue = (p - m_vecStartPosition).Length() + GetDistanceOffset();
    fAttachRadius = 1.0f;
    return true;
}

void CCardNode::GenerateOwnChildPlacements(PlacementList& aPlacements, CGenerator* pChildGenerator, int nSeedOffset,
                                           float fFirst, float fLast, int nGroup)
{
    const SMeshInfo* pMesh = m_nMeshId == knBuiltInCard ? nullptr : ResolveCardMesh(m_nMeshId);
    if (pChildGenerator == nullptr || pMesh == nullptr || !TestState(NS_VALID_POSITION) ||
        m_sLod0.m_sSkin.m_uiNumVertices == 0)
        return;
    const int nLod = ChooseMeshLod(pMesh, pMesh->DraftIsSimple, ParamCurve(0.0f, R_DYNAMIC_LOD_MESH_INDEX));
    if (nLod < 0 || std::size_t(nLod) >= pMesh->m_vLods.size())
        return;
    ZelProperty* pSeed = pChildGenerator->FindProperty(u"Random Seeds:Generation");
    std::uint32_t uiCursor = 0;
    // Draws depend on the child generator's seed and nSeedOffset: seed 10 with offset 3 gives 16,
    // and a missing property counts as 0.
    SeedRandomIndex(uiCursor, std::uint32_t((pSeed != nullptr ? pSeed->GetInt() : 0) + 2 * nSeedOffset));
    auto* pSize = dynamic_cast<CSplineProperty*>(pChildGenerator->FindProperty(u"Generation:Size scalar"));
    auto* pSink = dynamic_cast<CSplineProperty*>(pChildGenerator->FindProperty(u"Generation:Sink"));
    auto* pPruning = dynamic_cast<CSplineProperty*>(pChildGenerator->FindProperty(u"Generation:Pruning"));
    const std::vector<SMeshAnchor>& aAnchors = pMesh->m_vLods[std::size_t(nLod)].Anchors;
    for (std::size_t i = 0; i < aAnchors.size(); ++i)
    {
        const SMeshAnchor& anchor = aAnchors[i];
        // Group 0 takes every anchor. Anchors skipped here or by the range test below use no
        // draws, so changing group or range shifts the random values of later anchors.
        if (nGroup != 0 && anchor.Id != nGroup)
            continue;
        const float h = anchor.Distance;
        if (h < fFirst || h > fLast)
            continue;
        // Position within the requested range: 0.3 in 0.2 to 0.6 gives 0.25. A range of zero
        // length would divide by zero, so the distance is used as it is.
        const float t = fLast == fFirst ? h : std::clamp((h - fFirst) / (fLast - fFirst), 0.0f, 1.0f);
        SChildPlacement placement;
        placement.m_fPosition = h;
        placement.m_fCurveCoordinate = t;
        // The index counts the full list, not just accepted anchors, because FindAnchor uses it
        // directly.
        placement.m_nAnchorIndex = std::int32_t(i);
        placement.m_pGenerator = pChildGenerator;
        placement.m_fSizeScalar =
            pSize != nullptr ? pChildGenerator->EvaluateHierarchyProperty(this, pSize, &uiCursor, t, 0.0f, 22.0f) : 1.0f;
        placement.m_fSink =
            pSink != nullptr ? pChildGenerator->EvaluateHierarchyProperty(this, pSink, &uiCursor, t, 0.0f, 25.0f) : 0.0f;
        const float fKeep = pPruning != nullptr ? EvaluateHierarchyCurve(pChildGenerator, this, pPruning, t) : 1.0f;
        // A draw of 0.8 against a keep value of 0.7 removes the placement. It is still added to
        // the list, marked as removed, rather than left out.
        placement.SetRemoved(DrawRandom(uiCursor) > fKeep);
        aPlacements.push_back(placement);
    }
}
