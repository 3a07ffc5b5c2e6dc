#include "nodes/CNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/SSurfaceHit.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/MatrixProduct.h"
#include "nodes/SNodeFreehandData.h"
#include "mesh/SSkinMesh.h"
#include "scene/forces/CForceObject.h"

#include <algorithm>

namespace
{
// Generation messages of the catalogue.
constexpr int knMessageGeometryForceNotReady = 102;
constexpr int knMessageGeometryForceDescendant = 103;

constexpr std::int32_t knTrimRemoved = 3;
constexpr std::int16_t knBottomSlot = -5;

// Moves the position along the frame's rows by the three values, when any of them is not 0.
void MoveAlongRows(SVector3& vecPosition, const SMatrix3x3& matFrame, float fX, float fY, float fZ)
{
    if (fX == 0.0f && fY == 0.0f && fZ == 0.0f)
        return;
    vecPosition += matFrame.GetRow(0) * fX + matFrame.GetRow(1) * fY + matFrame.GetRow(2) * fZ;
}

// The model keeps no compute-marker flag yet: a node that was never reset still counts as placed.
bool UsesComputeMarker(const CGenerator* /*pGenerator*/)
{
    return false;
}

// Whether a geometry force built from source generators has no mesh ready for this generator. The
// force objects do not report readiness yet, so every force counts as ready.
bool IsMeshSourceNotReady(const CForceObject& /*force*/, const CGenerator* /*pGenerator*/)
{
    return false;
}
} // namespace

bool CNode::AttachesChildrenAtTip() const
{
    return false;
}

bool CNode::ComputeStartFrame(void* pDetails, const SMatrix3x3* pRotation, float fExtra)
{
    (void)fExtra; // handed to the surface-hit path of node types that place themselves on hits
    bool bResult = false;

    // Step E of every path: a node trimmed away keeps its frame but is not placed.
    auto Finish = [this](bool bPlaced) {
        if (m_pFreehand && m_pFreehand->m_nTrimStyle == knTrimRemoved)
            bPlaced = false;
        SetState(NS_VALID_POSITION, bPlaced);
        return bPlaced;
    };
    // Step D of the paths that attach to the parent.
    auto Accumulate = [this](const CNode* pParent, bool bPlaced) {
        m_fAccumulatedOffset = pParent->GetAccumulatedOffset() + GetOwnOffset();
        return bPlaced;
    };
    // A click on a triangle of the parent's first part: barycentric weights in the two start percents.
    auto PlaceOnParentTriangle = [this](CNode* pParent) {
        const SSkinMesh* pMesh = pParent->GetGeometryPartBuffer(0, 0);
        if (pMesh == nullptr || pMesh->m_pIndices == nullptr || pMesh->m_pVertices == nullptr ||
            m_nAnchorIndex < 0 || std::uint64_t(m_nAnchorIndex) + 2 >= pMesh->m_uiNumIndices)
            return false;
        const std::uint32_t* puCorners = pMesh->m_pIndices + m_nAnchorIndex;
        // An index past the vertex block names no triangle of the part.
        if (puCorners[0] >= pMesh->m_uiNumVertices || puCorners[1] >= pMesh->m_uiNumVertices ||
            puCorners[2] >= pMesh->m_uiNumVertices)
            return false;
        const SMeshVertex& v0 = pMesh->m_pVertices[puCorners[0]];
        const SMeshVertex& v1 = pMesh->m_pVertices[puCorners[1]];
        const SMeshVertex& v2 = pMesh->m_pVertices[puCorners[2]];
        const float fW1 = m_fAbsoluteStartPercent;
        const float fW2 = m_fRelativeStartPercent;
        const float fW0 = 1.0f - fW1 - fW2;
        auto Blend = [fW0, fW1, fW2](const SVector3& a, const SVector3& b, const SVector3& c) {
            return a * fW0 + b * fW1 + c * fW2;
        };
        m_vecStartPosition = Blend(v0.m_vecPosition, v1.m_vecPosition, v2.m_vecPosition);
        const SVector3 vecBinormal = Blend(v0.m_vecBinormal, v1.m_vecBinormal, v2.m_vecBinormal);
        const SVector3 vecNormal = Blend(v0.m_vecNormal, v1.m_vecNormal, v2.m_vecNormal);
        const SVector3 vecTangent = Blend(v0.m_vecTangent, v1.m_vecTangent, v2.m_vecTangent);
        m_matStartFrame.SetRow(0, vecBinormal);
        m_matStartFrame.SetRow(1, vecNormal);
        m_matStartFrame.SetRow(2, vecTangent);
        SVector3 vecAlignment;
        if (m_pGenerator != nullptr && m_pGenerator->GetMeshAlignmentAxis(vecAlignment, vecNormal, vecBinormal,
                                                                          vecTangent, pParent->m_matStartFrame))
            RotateFrameTowards(vecAlignment, m_matStartFrame.GetRow(2), m_matStartFrame.GetRow(1), m_matStartFrame);
        m_matParentFrame = m_matStartFrame;
        m_fAttachRadius = pParent->GetAttachLength();
        return true;
    };

    if (m_nHitIndex != -1)
    {
        const SSurfaceHit* pHit = m_pGenerator != nullptr ? m_pGenerator->GetSurfaceHit(m_nHitIndex) : nullptr;
        if (pHit != nullptr && pHit->m_bValid && pHit->m_bReference)
        {
            const CNode* pReference = pHit->m_pNode;
            if (pReference != nullptr)
            {
                m_vecStartPosition = pReference->GetStartPosition();
                m_matStartFrame = pReference->m_matStartFrame;
                m_matParentFrame = pReference->m_matStartFrame;
                m_fAbsoluteStartPercent = pReference->GetPositionAlong();
                m_fRelativeStartPercent = m_fAbsoluteStartPercent;
                m_fAngleStartPercent = pReference->GetAngleAlong();
                m_fAttachRadius = pReference->m_fAttachRadius;
                bResult = pReference->IsVisibleCandidate();
                SetState(NS_EXTENSION, pReference->TestState(NS_EXTENSION));
            }
        }
        else if (pHit != nullptr && pHit->m_bValid)
        {
            m_vecStartPosition = pHit->m_vecPosition;
            m_matStartFrame.SetIdentity();
            const CNode* pSurface = pHit->m_pNode != nullptr ? pHit->m_pNode : pHit->m_pParentNode;
            int nKind = 0;
            if (pSurface != nullptr &&
                pSurface->GetSurfaceCoordinates(pHit->m_vecPosition, m_fAbsoluteStartPercent, m_fAngleStartPercent,
                                                nKind, SVector3(), SVector3(), pHit->m_vecNormal))
            {
                m_fRelativeStartPercent = m_fAbsoluteStartPercent;
                float fRadius = 0.0f;
                m_fAttachRadius = pSurface->GetRadiusAt(m_fAbsoluteStartPercent, m_uiSeedId, fRadius);
            }
            else
            {
                m_fAbsoluteStartPercent = 1.0f;
                m_fRelativeStartPercent = 1.0f;
                m_fRelativeStartPercentForParentCurve = 1.0f;
                m_fAttachRadius = 0.0f;
            }
            bResult = true;
        }
        return Finish(bResult);
    }

    CNode* pParent = GetParentNode();
    if (pParent == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Attempting to compute node with no parent\n");
        return Finish(false);
    }

    if (m_pHandDrawn)
        m_nAnchorIndex = -1;
    pParent->ProvideChildStartPercents(m_fAbsoluteStartPercent, m_fRelativeStartPercent, m_fAngleStartPercent);

    // A geometry force whose mesh is not built yet leaves the node where it was.
    for (const SCurveParameter& parameter : m_vecForceParameters)
    {
        CForceObject* pForce = parameter.m_pForce;
        if (pForce == nullptr || pForce->GetForceType() == knForceTypeKnockout ||
            !parameter.IsEnabledForNode(*this, false) || !IsMeshSourceNotReady(*pForce, m_pGenerator))
            continue;
        std::vector<CGenerator*> apSources;
        pForce->GetGenerators(apSources);
        const bool bDescendant = std::any_of(apSources.begin(), apSources.end(), [this](CGenerator* pSource) {
            return pSource != nullptr && pSource->IsDescendantOf(m_pGenerator);
        });
        ReportMessage(bDescendant ? knMessageGeometryForceDescendant : knMessageGeometryForceNotReady);
        return false;
    }

    // Copy from the parent: nodes made by parent generation, and hand-drawn nodes on a branch mesh.
    if (TestState(NS_PARENT_GENERATION) ||
        (m_pHandDrawn && pParent->IsBranchMeshNode() && !IsTargetOrConversionNode()))
    {
        m_vecStartPosition = pParent->GetStartPosition();
        m_matStartFrame = pParent->m_matStartFrame;
        MoveAlongRows(m_vecStartPosition, m_matStartFrame, GetCommonEditX(), GetCommonEditY(), GetCommonEditZ());
        MoveAlongRows(m_vecStartPosition, m_matStartFrame, GetCommonEditValue(CE_ANCHOR_X),
                      GetCommonEditValue(CE_ANCHOR_Y), GetCommonEditValue(CE_ANCHOR_Z));
        return Finish(true);
    }

    SetState(NS_REVERSED_EXTENSION, TestState(NS_EXTENSION) &&
                                     (pParent->TestState(NS_REVERSED_EXTENSION) || m_nSplitSlot == knBottomSlot));
    if (!(pParent->GetLength() > 0.0f))
        return Finish(false);

    m_fClampedPosition = std::clamp(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), 0.0f, 1.0f);
    const float fAngle = m_fAngleStartPercent + GetCommonEditValue(CE_ROTATION);

    // Which of the placing cases ends in the edits of the placed frame; the others skip them.
    bool bApplyEdits = false;
    if (!IsSubdivisionParticipant() && pParent->IsSubdivisionParticipant() && pParent->AttachesChildrenAtTip())
    {
        bResult = pParent->AttachAtEnd(m_fClampedPosition, fAngle, m_vecStartPosition, m_matStartFrame,
                                       m_fAttachValue, m_uiSeedId, m_pGenerator);
        if (bResult)
        {
            m_fAttachRadius = pParent->GetRadiusAt(m_fClampedPosition, m_uiSeedId, m_fAttachRadiusCopy);
            if (pRotation != nullptr)
            {
                m_matStartFrame = Multiply(*pRotation, m_matStartFrame);
                m_matParentFrame = Multiply(*pRotation, m_matParentFrame);
            }
            MoveAlongRows(m_vecStartPosition, m_matStartFrame, GetCommonEditX(), GetCommonEditY(), GetCommonEditZ());
        }
        return Finish(Accumulate(pParent, bResult));
    }

    if (TestState(NS_EXTENSION))
    {
        // An extension continues its parent from the tip, whatever its stored percents were.
        m_fAbsoluteStartPercent = 1.0f;
        m_fRelativeStartPercent = 1.0f;
        m_fRelativeStartPercentForParentCurve = 1.0f;
        m_fClampedPosition = std::clamp(1.0f + GetCommonEditValue(CE_POSITION), 0.0f, 1.0f);
        bResult = true;
        if (SkipsStartFrameAtTip())
            return Finish(Accumulate(pParent, bResult));
    }

    if (IsSurfaceCopyNode() && !TestState(NS_CLICK_PLACED))
    {
        m_vecStartPosition = pParent->GetStartPosition();
        m_matStartFrame = pParent->m_matStartFrame;
        m_matParentFrame = pParent->m_matStartFrame;
        SBox box;
        pParent->GetBoundingBox(box);
        if (box.IsValid())
        {
            const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
            m_fAttachRadius = 0.2f * std::max({vecExtent.x, vecExtent.y, vecExtent.z});
        }
        else
        {
            m_fAttachRadius = 0.0f;
        }
        const SVector3 vecOffset = GetSurfaceCopyOffset();
        m_vecStartPosition += m_matStartFrame.GetRow(0) * vecOffset.x + m_matStartFrame.GetRow(1) * vecOffset.y +
                              m_matStartFrame.GetRow(2) * vecOffset.z;
        bApplyEdits = true;
    }
    else if (TestState(NS_CLICK_PLACED))
    {
        bResult = PlaceOnParentTriangle(pParent);
        return Finish(Accumulate(pParent, bResult));
    }
    else
    {
        float fRadius = m_fAttachRadius;
        if (!pParent->GetAttachmentFrame(m_fClampedPosition, fAngle, m_nAnchorIndex, m_vecStartPosition,
                                         m_matStartFrame, m_matParentFrame, m_fAttachValue, fRadius, pDetails,
                                         m_uiSeedId, m_pGenerator, true))
            return Finish(Accumulate(pParent, bResult));
        m_fAttachRadius = fRadius;
        if (pParent->IsRootFrameShared())
            m_matStartFrame = pParent->m_matStartFrame;

        const int nMode = GetForceFrameMode();
        const float fWeight = GetForceFrameWeight();
        if (nMode == 2 && fWeight > 0.0f)
        {
            SVector3 vecLocalPosition;
            SMatrix3x3 matLocal;
            SMatrix3x3 matLocalParent;
            float fLocalValue = 0.0f;
            float fLocalRadius = 0.0f;
            if (!pParent->GetAttachmentFrame(m_fClampedPosition, 0.0f, m_nAnchorIndex, vecLocalPosition, matLocal,
                                             matLocalParent, fLocalValue, fLocalRadius, pDetails, m_uiSeedId,
                                             m_pGenerator, true) ||
                !ApplyForcesToFrame(true, fWeight, pParent, m_matStartFrame, matLocal))
                return Finish(Accumulate(pParent, bResult));
        }
        else if (nMode == 1 && fWeight > 0.0f)
        {
            if (!ApplyForcesToFrame(false, fWeight, pParent, m_matStartFrame, m_matStartFrame))
                return Finish(Accumulate(pParent, bResult));
        }
        bApplyEdits = true;
    }

    if (bApplyEdits)
    {
        m_fAttachRadiusCopy = m_fAttachRadius;
        bResult = true;
        if (pRotation != nullptr)
        {
            m_matStartFrame = Multiply(*pRotation, m_matStartFrame);
            m_matParentFrame = Multiply(*pRotation, m_matParentFrame);
        }
        // The offsets, then the anchor offsets and turn; the parent frame keeps the attachment's.
        ApplyCommonTransform(m_vecStartPosition, m_matStartFrame);
        if (UsesComputeMarker(m_pGenerator) && m_nComputeMarker == knInitialComputeMarker)
            bResult = false;
    }
    return Finish(Accumulate(pParent, bResult));
}
