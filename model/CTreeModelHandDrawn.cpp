#include "model/CTreeModel.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/PolylineFitting.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace
{
const QString kstrToggleLabel = QStringLiteral("Toggle hand drawn");
// A converted spine gets at least this many stroke points, so the fit sees its shape.
constexpr int knMinimumStrokePoints = 100;

// Going back to a procedural spine throws the drawn one away; false when the user declines.
bool ConfirmStrokeLoss(int nCount)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (nCount <= 0 || pApp == nullptr || pApp->IsApplyingUndo() || !pApp->GetWarnOnEditLoss())
        return true;
    return pApp->ConfirmEditLoss(nCount);
}

// Switches one node; the question about lost strokes has been asked by the caller.
bool ConvertNode(CTreeModel& model, CNode* pNode, bool bMakeHandDrawn, bool bKeepForces)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pNode, kstrToggleLabel, false);
    if (!bMakeHandDrawn)
    {
        const bool bResult = pNode->ClearHandDrawn();
        pNode->Invalidate();
        model.RemoveControlPoints(pNode, true);
        model.SetNeedsCompute();
        return bResult;
    }

    std::vector<SVector3> aSpine;
    pNode->GetSpinePolyline(aSpine);
    if (aSpine.empty())
        return false;
    std::vector<SVector3> aStroke;
    ResamplePolyline(aSpine, aStroke, std::max(int(aSpine.size()), knMinimumStrokePoints));
    const float fCurveFit = pNode->GetNewCurveFit();
    pNode->SetHandDrawn(true, pNode->GetStartPosition(), pNode->GetStartFrame(), fCurveFit, bKeepForces);
    SVector3 vecHintPosition;
    float fHintValue = 0.0f;
    SVector3 vecHintDirection(1.0f, 0.0f, 0.0f);
    pNode->GetSpineStartHint(vecHintPosition, fHintValue, vecHintDirection);
    pNode->SetHandDrawnStartHint(vecHintPosition, fHintValue, vecHintDirection);
    pNode->SetHandDrawnPoints(aStroke, fCurveFit, pNode->GetNewControlPointStyle());
    pNode->Invalidate();
    model.SetNeedsCompute();
    return false;
}

void RefreshAfterConversion()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, true);
    }
}

} // namespace

bool CTreeModel::ConvertToHandDrawn(CNode* pNode, bool bExplicit, bool bMakeHandDrawn, bool bOption)
{
    if (pNode == nullptr || !pNode->CanBeHandDrawn())
        return false;
    const bool bHandDrawn = pNode->GetHandDrawnRecord() != nullptr;
    const bool bWanted = bExplicit ? bMakeHandDrawn : !bHandDrawn;
    if (bWanted == bHandDrawn)
        return false;
    if (!bWanted && !ConfirmStrokeLoss(1))
        return false;
    return ConvertNode(*this, pNode, bWanted, bOption);
}

void CTreeModel::ConvertSelectionToHandDrawn()
{
    std::vector<ZelDisplayObject*> apSelection;
    GetSelection(apSelection, true);
    std::vector<CNode*> apNodes;
    int nLosing = 0;
    for (ZelDisplayObject* pObject : apSelection)
    {
        if (pObject == nullptr || !pObject->IsNode())
            continue;
        auto* pNode = static_cast<CNode*>(pObject);
        if (!pNode->CanBeHandDrawn())
            continue;
        apNodes.push_back(pNode);
        if (pNode->GetHandDrawnRecord() != nullptr)
            ++nLosing;
    }
    // One question for the whole selection.
    if (!ConfirmStrokeLoss(nLosing))
        return;
    for (CNode* pNode : apNodes)
        ConvertNode(*this, pNode, pNode->GetHandDrawnRecord() == nullptr, false);
    SetNeedsCompute();
    RefreshAfterConversion();
}

void CTreeModel::ToggleHandDrawn(CGenerator* pGenerator)
{
    if (pGenerator == nullptr || pGenerator->IsHandDrawn() || pGenerator->GetTemplateNode() == nullptr ||
        !pGenerator->GetTemplateNode()->CanBeHandDrawn() || pGenerator->GetNodes().empty())
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pGenerator, kstrToggleLabel, false);
    // A copy: converting a node must not disturb the walk over the generator's list.
    const std::vector<CNode*> apNodes = pGenerator->GetNodes();
    for (CNode* pNode : apNodes)
    {
        if (pNode != nullptr)
            ConvertToHandDrawn(pNode, true, true, true);
    }
    pGenerator->SetHandDrawn(true);
    if (ZelProperty* pDroop = pGenerator->FindProperty(QStringLiteral("Spine:Droop:Style")))
        pDroop->SetInt(0);
    UpdateHandDrawnTarget(pGenerator);
    SetNeedsCompute();
    RefreshAfterConversion();
}

void CTreeModel::UpdateHandDrawnTarget(CGenerator* pGenerator)
{
    if (pGenerator != nullptr && pGenerator->IsHandDrawn())
    {
        std::vector<CGenerator*> apParents;
        GetParentGenerators(pGenerator, apParents);
        if (apParents.size() == 1)
        {
            std::vector<CGenerator*> apSiblings;
            GetChildGenerators(apParents.front(), apSiblings);
            for (CGenerator* pSibling : apSiblings)
            {
                if (pSibling != nullptr)
                    pSibling->SetHandDrawnTarget(false);
            }
        }
        pGenerator->SetHandDrawnTarget(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
}
