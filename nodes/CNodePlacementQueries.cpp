#include "nodes/CNode.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Modes of GetParentAnchorPoint.
constexpr int knAnchorDeep = 1;
constexpr int knAnchorMiddle = 2;
constexpr int knAnchorLow = 3;
constexpr int knAnchorNone = 4;
constexpr int knAnchorTrunk = 5;
constexpr int knAnchorWorldX = 6;
constexpr int knAnchorWorldZ = 8;

// The world-axis modes aim at a point this many node lengths away: a direction, not a place.
constexpr float kfFarAway = 1000000.0f;

bool IsOnLevelOne(const CNode* pNode)
{
    const CGenerator* pGenerator = pNode->GetGenerator();
    return pGenerator != nullptr && pGenerator->GetLevel() == 1;
}

// How many nodes up the walk may go for the mode, with d ancestors.
int AnchorSteps(int nMode, int nAncestors, bool bDeep)
{
    const float fSpan = float(nAncestors - 2);
    switch (nMode)
    {
    case knAnchorDeep: return int(std::trunc(fSpan * (bDeep ? 0.95f : 0.8f) + 0.5f));
    case knAnchorMiddle: return int(std::trunc(fSpan * 0.4f + 0.4f));
    case knAnchorLow: return int(std::trunc(fSpan * 0.15f + 0.5f));
    case knAnchorTrunk: return nAncestors;
    default: return nAncestors - 2;
    }
}
} // namespace

bool CNode::IsConversionOrStitch() const
{
    return false;
}

bool CNode::GetParentAnchorPoint(int nMode, SVector3& vecOut, float fX, float fScale, bool bDeep,
                                 bool bFromSelf) const
{
    if (nMode == knAnchorNone)
        return false;

    int nAncestors = 0;
    for (const CNode* pAncestor = GetParentNode(); pAncestor != nullptr; pAncestor = pAncestor->GetParentNode())
        ++nAncestors;
    const int nSteps = AnchorSteps(nMode, nAncestors, bDeep);

    CNode* pStart = bFromSelf ? const_cast<CNode*>(this) : GetParentNode();
    if (pStart == nullptr)
    {
        vecOut = GetStartPosition();
        return true;
    }
    CNode* pReached = pStart;
    CNode* pLevelOne = IsOnLevelOne(pStart) ? pStart : nullptr;
    for (int nStep = 0; nStep < nSteps; ++nStep)
    {
        CNode* pUp = pReached->GetParentNode();
        if (pUp == nullptr)
            break;
        pReached = pUp;
        if (IsOnLevelOne(pReached))
            pLevelOne = pReached;
    }

    if (nMode == knAnchorTrunk)
    {
        if (pLevelOne != nullptr)
            vecOut = pLevelOne->GetStartPosition() + SVector3(0.0f, 0.0f, pLevelOne->GetLength() * fX * fScale);
        else
            vecOut = SVector3(0.0f, 0.0f, 10.0f * fX * fScale);
        return true;
    }

    if (nMode >= knAnchorWorldX && nMode <= knAnchorWorldZ)
    {
        SVector3 vecAxis;
        vecAxis[nMode - knAnchorWorldX] = 1.0f;
        const SVector3 vecDirection = m_matParentFrame.Transform(vecAxis).Normalized();
        vecOut = GetStartPosition() - vecDirection * (GetLength() * kfFarAway);
        return true;
    }

    if (fScale == 0.0f)
    {
        vecOut = pReached->GetStartPosition();
        return true;
    }
    CNode* pUpper = pReached->GetParentNode();
    CNode* pFrameNode = nullptr;
    float fBase = 0.0f;
    const CGenerator* pUpperGenerator = pUpper != nullptr ? pUpper->GetGenerator() : nullptr;
    if (pUpper == nullptr || (pUpperGenerator != nullptr && pUpperGenerator->IsRoot()))
    {
        // On the tree root the trunk on level one gives the line to aim along.
        pFrameNode = pLevelOne;
    }
    else
    {
        pFrameNode = pUpper;
        fBase = pReached->GetPositionAlong();
    }
    if (pFrameNode == nullptr)
    {
        vecOut = pReached->GetStartPosition();
        return true;
    }
    const float fAlong = std::clamp((fX - fBase) * fScale + fBase, 0.0f, 1.0f);
    SVector3 vecPoint;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    if (pFrameNode->GetAttachmentFrame(fAlong, 0.0f, -1, vecPoint, matFrame, matParentFrame, fAttachValue,
                                       fAttachRadius, nullptr, m_uiSeedId, m_pGenerator, true))
        vecOut = vecPoint;
    else
        vecOut = pReached->GetStartPosition();
    return true;
}

bool CNode::MarkUnedited()
{
    // Every child is marked, even after one has answered false.
    bool bMark = true;
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (pChild != nullptr && pChild->IsNode() && !static_cast<CNode*>(pChild)->MarkUnedited())
            bMark = false;
    }
    const bool bOwnData = !m_vecEdits.empty() || m_pFreehand != nullptr || m_pHandDrawn != nullptr;
    const bool bRootLevel = m_pGenerator == nullptr || m_pGenerator->GetLevel() == 0;
    bMark = bMark && !bOwnData && !TestState(NS_DELETED) && !bRootLevel && !IsConversionOrStitch();
    SetState(NS_SMART_SAVE, bMark);
    return bMark;
}
