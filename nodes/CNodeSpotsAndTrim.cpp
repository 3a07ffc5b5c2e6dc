#include "nodes/CNode.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/SNodeFreehandData.h"

#include <vector>

namespace
{
// Cuts of a trim that shortens or lengthens a chain of branch-like nodes.
constexpr float kfShortenShare = 0.75f;
constexpr float kfLengthenShare = 0.5f;
constexpr std::int32_t knTrimShorten = 2;
constexpr std::int32_t knTrimMarked = 3;
constexpr std::int32_t knTrimLengthen = 4;

void ClearTrim(SNodeFreehandData& freehand)
{
    freehand.m_nTrimStyle = SNodeFreehandData::knTrimNone;
    freehand.m_fTrimLengthScale = 1.0f;
    freehand.m_fTrimDistance = -1.0f;
}
} // namespace

// ---- Click spots ----

void CNode::ApplyFreehandBends(PlacementList& aPlacements, CGenerator* pGenerator, float fRangeStart,
                               float fRangeEnd, int nClickPlace) const
{
    if (!m_pFreehand)
        return;
    const float fRange = fRangeEnd - fRangeStart;
    for (const SClickSpot& spot : m_pFreehand->m_aSpots)
    {
        if (nClickPlace != -1 && std::int32_t(spot.m_uClickPlace) != nClickPlace)
            continue;
        SChildPlacement placement;
        placement.m_anReserved[0] = 0;
        placement.m_anReserved[1] = 0;
        placement.m_pGenerator = pGenerator;
        placement.m_fPosition = spot.m_fPosition;
        placement.m_fCurveCoordinate = fRange != 0.0f ? (spot.m_fPosition - fRangeStart) / fRange : 0.0f;
        placement.m_fRoll = spot.m_fAngle;
        placement.m_nOverrideAnchorIndex = spot.m_nAnchorIndex;
        placement.m_fOverridePosition = spot.m_fFirstValue;
        placement.m_fOverrideCurveCoordinate = spot.m_fSecondValue;
        placement.SetFlag(SChildPlacement::kuFlagOverride, spot.m_uOverride != 0);
        aPlacements.push_back(placement);
    }
}

// ---- Trim ----

void CNode::Trim(float fDistance, int nStyle, float fFraction, int nMinimumLevel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(static_cast<ZelDisplayObject*>(this), QStringLiteral("trim"), false);
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    SNodeFreehandData& freehand = *m_pFreehand;

    switch (nStyle)
    {
    case knTrimShorten:
    case knTrimLengthen:
        if (fFraction >= 0.0f)
        {
            // A second trim before the first was applied meets it half way.
            freehand.m_fTrimFraction = freehand.m_fTrimFraction < 0.0f
                                           ? fFraction
                                           : (freehand.m_fTrimFraction + fFraction) * 0.5f;
            freehand.m_nTrimStyle = knTrimShorten;
        }
        else
        {
            const bool bShorten = nStyle == knTrimShorten;
            const float fCut = (GetLength() - fDistance) * (bShorten ? kfShortenShare : kfLengthenShare);
            if (fCut < 0.0f)
                break;
            // The cut is shared out over the branch-like nodes from here up to the minimum level.
            std::vector<std::pair<CNode*, float>> aChain;
            std::vector<float> afRunningSums;
            float fTotal = 0.0f;
            for (CNode* pNode = this; pNode != nullptr; pNode = pNode->GetParentNode())
            {
                if (pNode->m_pGenerator == nullptr || pNode->m_pGenerator->GetLevel() < nMinimumLevel)
                    break;
                if (!pNode->IsBranchLike())
                    continue;
                const float fLength = pNode->GetLength();
                fTotal += fLength;
                aChain.emplace_back(pNode, fLength);
                afRunningSums.push_back(fTotal);
            }
            for (size_t i = 0; i < aChain.size(); ++i)
            {
                const float fLength = aChain[i].second;
                // A node without length cannot take a share of the cut.
                if (fLength == 0.0f || fTotal == 0.0f)
                    continue;
                const float fShare = afRunningSums[i] / fTotal * fCut;
                const float fNodeFraction = bShorten ? (fLength - fShare) / fLength : (fShare + fLength) / fLength;
                aChain[i].first->Trim(fDistance, knTrimShorten, fNodeFraction, nMinimumLevel);
            }
        }
        break;
    case knTrimMarked:
        freehand.m_nTrimStyle = knTrimMarked;
        break;
    case SNodeFreehandData::knTrimNone:
        ClearTrim(freehand);
        break;
    default:
        freehand.m_fTrimDistance = fDistance;
        freehand.m_nTrimStyle = nStyle;
        break;
    }
    Invalidate();
}

void CNode::Untrim(bool bRecurse)
{
    if (m_pFreehand && m_pFreehand->m_nTrimStyle != SNodeFreehandData::knTrimNone)
    {
        ClearTrim(*m_pFreehand);
        Invalidate();
    }
    if (!bRecurse)
        return;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode())
            static_cast<CNode*>(pChild)->Untrim(true);
    }
}
