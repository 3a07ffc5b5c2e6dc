/*
 * Turns procedural spines into hand-drawn ones and back, and creates new nodes where the user
 * starts a stroke. Conversion works on a node, the selection or a whole generator, and these
 * routes share ConvertNode, which records undo, resamples the spine and marks the model for
 * computing. A new stroke goes to the child generator flagged as target, so the code keeps that
 * flag on one sibling where there is a single parent. Without a target, a template is loaded or a
 * spine generator created, linked and levelled before PlaceHandDrawnNode attaches the node to its
 * parent.
 */
#include "model/CTreeModel.h"

#include "framework/RandomTable.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/PolylineFitting.h"
#include "mesh/SRayHit.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "model/document/CTreeDocument.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypes.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
const QString kstrToggleLabel = QStringLiteral("Toggle hand drawn");
const QString kstrDrawnNodeLabel = QStringLiteral("hand drawn node");
// The spine-node template: the fallback type of a new hand-drawn generator.
constexpr std::uint32_t kuSpineTemplateIndex = NODE_TYPE_SPINE;
// The ray at the parent starts this fraction of the parent's size behind the stroke point.
constexpr float kfRayBackOff = 0.01f;
constexpr double kdSeedScale = 2147483648.0;
// A converted spine gets at least this many stroke points, so the fit sees its shape.
constexpr int knMinimumStrokePoints = 100;

// Going back to a procedural spine throws the drawn one away; false when the user declines.
bool ConfirmStrokeLoss(int nCount)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Counts as consent without asking when nothing would be lost, when there is no application
    // object, while an undo is being applied, or when the warning is off.
    if (nCount <= 0 || pApp == nullptr || pApp->IsApplyingUndo() || !pApp->GetWarnOnEditLoss())
        return true;
    return pApp->ConfirmEditLoss(nCount);
}

// Switches one node; the question about lost strokes has been asked by the caller.
bool ConvertNode(CTreeModel& model, CNode* pNode, bool bMakeHandDrawn, bool bKeepForces)
{
    // The order is the same in both directions: prepare the node, record undo, then change the
    // strokes.
    pNode->PrepareHandDrawnChange();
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
    // The count never drops below the spine's own: 12 spine points become 100 stroke points, while
    // 250 stay 250.
    ResamplePolyline(aSpine, aStroke, std::max(int(aSpine.size()), knMinimumStrokePoints));
    // The drawn spine is laid out in the frame the placement gives the node; a grown branch's start
    // frame is its first spine sample's, which already leans away from it.
    pNode->FreezePlacement();
    const float fCurveFit = pNode->GetNewCurveFit();
    // The node is switched first and then receives its start hint and points. The same curve fit
    // goes into the switch and the points.
    pNode->SetHandDrawn(true, pNode->GetStartPosition(), pNode->GetPlacementFrame(), fCurveFit, bKeepForces);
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

CGenerator* FirstHandDrawnTarget(const std::vector<CGenerator*>& apGenerators)
{
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator != nullptr && pGenerator->IsHandDrawn() && pGenerator->IsHandDrawnTarget())
            return pGenerator;
    }
    return nullptr;
}

// A frame whose third row is the direction; the node turns it to suit its start.
SMatrix3x3 FrameAlong(const SVector3& vecDirection)
{
    SVector3 vecForward = vecDirection.Normalized();
    // The helper axis must not run nearly parallel to the direction, or the cross product shrinks
    // towards zero. Z serves until the direction's z reaches 0.9 in size, then X takes over: for
    // (0, 0, 1) the side is (1, 0, 0) and the up row (0, 1, 0).
    SVector3 vecSide = std::abs(vecForward.z) < 0.9f ? SVector3(0.0f, 0.0f, 1.0f) : SVector3(1.0f, 0.0f, 0.0f);
    SVector3 vecUp = vecForward.Cross(vecSide);
    SMatrix3x3::OrthonormalizeRows(vecForward, vecSide, vecUp);
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, vecSide);
    matFrame.SetRow(1, vecUp);
    matFrame.SetRow(2, vecForward);
    return matFrame;
}

std::uint32_t DrawSeed(std::uint32_t& uiCursor)
{
    // The signed step lets a negative draw wrap into the unsigned range, and it needs draws below
    // 1 to fit. A draw of 0.5 gives 1073741824.
    return std::uint32_t(std::int32_t(double(DrawRandom(uiCursor)) * kdSeedScale));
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
    // With bExplicit the caller's wish counts; otherwise the node's present state is flipped. A
    // node already in the wanted state is left alone, with no question and no undo entry.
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
    // Each node flips by its own state, so a mixed selection swaps its drawn and procedural nodes.
    // All losses were counted before the first conversion, so declining leaves the whole selection
    // unchanged.
    for (CNode* pNode : apNodes)
        ConvertNode(*this, pNode, pNode->GetHandDrawnRecord() == nullptr, false);
    SetNeedsCompute();
    RefreshAfterConversion();
}

void CTreeModel::ToggleHandDrawn(CGenerator* pGenerator)
{
    // Works one way, despite the name: a generator that is already hand drawn is left as it is, as
    // is one without nodes.
    if (pGenerator == nullptr || pGenerator->IsHandDrawn() || pGenerator->GetTemplateNode() == nullptr ||
        !pGenerator->GetTemplateNode()->CanBeHandDrawn() || pGenerator->GetNodes().empty())
        return;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pGenerator, kstrToggleLabel, false);
    // A copy: converting a node must not disturb the walk over the generator's list.
    const std::vector<CNode*> apNodes = pGenerator->GetNodes();
    for (CNode* pNode : apNodes)
    {
        // The explicit request leaves drawn nodes alone and never raises the stroke loss question.
        // The last argument keeps forces here, whereas converting the selection passes false.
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
        // The flag is cleared on the siblings only when there is exactly one parent. With none or
        // several, the other generators keep theirs.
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
        // Must follow the loop above, which also clears the flag on this generator, itself a child
        // of that parent.
        pGenerator->SetHandDrawnTarget(true);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
}

// Starts a stroke on pParent: finds or creates the generator to hold it, then clones that
// generator's template node and places it at the given point. False means no node was placed.
bool CTreeModel::ConvertToHandDrawnTemplates(CNode* pParent, float fPosition, float fOffset, const SVector3& vecPoint,
                                             const SVector3& vecDirection)
{
    // Set before the null check, so a call with a null parent clears both remembered pointers.
    m_pHandDrawnParent = pParent;
    m_pHandDrawnNode = nullptr;
    if (pParent == nullptr)
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->SetAllSelected(false);
    CGenerator* pParentGenerator = pParent->GetGenerator();
    if (pParentGenerator == nullptr)
    {
        m_pHandDrawnParent = nullptr;
        return false;
    }
    const bool bSubdivision = pParent->IsSubdivisionParticipant();
    RemoveControlPoints(nullptr, true);
    if (pApp != nullptr)
        pApp->AddUndo(pParent, kstrDrawnNodeLabel, false);
    SetHoverObject(nullptr);

    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    CGenerator* pTarget = nullptr;
    bool bUnderCage = false;
    std::vector<CGenerator*> apChildren;
    GetChildGenerators(pParentGenerator, apChildren);
    for (CGenerator* pChild : apChildren)
    {
        if (pChild == nullptr || !pChild->IsHandDrawn() || !pChild->IsHandDrawnTarget())
            continue;
        const CNode* pTemplate = pChild->GetTemplateNode();
        if (pTemplate != nullptr && pTemplate->IsStitch() && pChild->GetNodeCount() == 1)
        {
            // A stitch takes one node only; the stroke goes to a fresh copy of it.
            CGenerator* pCopy = pDocument != nullptr ? pDocument->CloneGenerator(pChild) : nullptr;
            if (pCopy == nullptr)
                continue;
            // Changes the loop's own copy of the pointer; apChildren still holds the original
            // stitch.
            pChild = pCopy;
        }
        pTarget = pChild;
        break;
    }
    if (pTarget == nullptr)
    {
        for (CGenerator* pChild : apChildren)
        {
            if (pChild == nullptr || pChild->GetTemplateNode() == nullptr || !pChild->GetTemplateNode()->OwnsCage())
                continue;
            // Strokes on a caged parent belong below the cage's generator.
            pParentGenerator = pChild;
            bUnderCage = true;
            std::vector<CGenerator*> apCageChildren;
            GetChildGenerators(pChild, apCageChildren);
            pTarget = FirstHandDrawnTarget(apCageChildren);
            if (pTarget != nullptr)
                break;
        }
    }

    const bool bCreated = pTarget == nullptr;
    CLink* pLink = nullptr;
    if (bCreated)
    {
        const std::int32_t nLevel = pParentGenerator->GetLevel() + 1;
        if (pDocument != nullptr)
        {
            QString strFile;
            // The level test comes first, so a stroke on a level 0 generator gets the trunk
            // template even on a subdivision parent.
            if (pParentGenerator->GetLevel() == 0)
                strFile = QStringLiteral("hand_drawn_trunk.avt");
            else if (bSubdivision)
                strFile = QStringLiteral("hand_drawn_subd_branch.avt");
            else if (pParent->IsBranchMeshNode())
                strFile = QStringLiteral("hand_drawn_target.avt");
            else
                strFile = QStringLiteral("hand_drawn_branch.avt");
            // Taken before loading, since generators from this index on are treated as the ones
            // the template added.
            const std::size_t uFirstNew = m_aGenerators.size();
            const QString strDirectory = pApp->GetAppDirectory();
            if (!LoadTemplateIntoActiveDocument(strDirectory + QStringLiteral("/../internal_templates/") + strFile))
            {
                m_pHandDrawnParent = nullptr;
                m_pHandDrawnNode = nullptr;
                return false;
            }
            if (uFirstNew < m_aGenerators.size())
            {
                // Shifts the loaded generators as a group and keeps the steps between them: with
                // nLevel = 4, levels 2 and 3 become 4 and 5. If several share the lowest level,
                // the last one becomes the target.
                std::int32_t nLowest = m_aGenerators[uFirstNew]->GetLevel();
                for (std::size_t i = uFirstNew; i < m_aGenerators.size(); ++i)
                    nLowest = std::min(nLowest, m_aGenerators[i]->GetLevel());
                for (std::size_t i = uFirstNew; i < m_aGenerators.size(); ++i)
                {
                    CGenerator* pLoaded = m_aGenerators[i];
                    if (pLoaded->GetLevel() == nLowest)
                        pTarget = pLoaded;
                    pLoaded->SetLevel(pLoaded->GetLevel() - nLowest + nLevel);
                }
            }
        }
        // Reached with no active document or when the load added no generator; a plain spine
        // generator then takes the stroke.
        if (pTarget == nullptr)
            pTarget = CreateGenerator(GetNodeTemplate(kuSpineTemplateIndex));
        if (pTarget == nullptr)
        {
            m_pHandDrawnParent = nullptr;
            return false;
        }
        // Repeats the level for a loaded target, but a generator created by the fallback gets it
        // here.
        pTarget->SetLevel(nLevel);
        pTarget->SetHandDrawn(true);
        pTarget->SetHandDrawnTarget(true);
        if (!bSubdivision && !bUnderCage)
            pTarget->SetName(nLevel == 1 ? QStringLiteral("Trunk") : QStringLiteral("Branches"));
        pLink = CreateLink(pParentGenerator, pTarget);
        pTarget->SetEverBeenLinked(true);
        RefreshProjectors();
    }
    else if (pApp != nullptr)
    {
        pApp->AddUndo(pTarget, kstrDrawnNodeLabel, false);
    }

    if (pApp != nullptr)
        pApp->RefreshGenerationEditorLayout();
    std::uint32_t uiCursor = 0;
    // Node and first child draw their seeds in turn from this one cursor, which starts from the
    // clock, so repeating a stroke later can give other seeds.
    SeedRandomIndex(uiCursor, std::uint32_t(ZelWallClockSeconds()));

    CNode* pTemplate = pTarget->GetTemplateNode();
    CNode* pNode = pTemplate != nullptr ? pTemplate->Clone() : nullptr;
    if (pNode == nullptr)
    {
        m_pHandDrawnParent = nullptr;
        return false;
    }
    m_pHandDrawnNode = pNode;
    pNode->SetGenerator(pTarget);
    // PlaceHandDrawnNode overwrites this with the direction it settled on, which the child below
    // needs.
    SVector3 vecReported = vecDirection;
    PlaceHandDrawnNode(pNode, pParent, fPosition, fOffset, DrawSeed(uiCursor), vecPoint, vecDirection, vecReported);

    std::vector<CGenerator*> apBelow;
    GetChildGenerators(pTarget, apBelow);
    if (!apBelow.empty())
    {
        CGenerator* pFirstBelow = apBelow.front();
        pTarget->SetHasDescendants(true);
        // Run for the marks it leaves on the generators below; the list is not read again
        // afterwards.
        GetDescendantGenerators(pTarget, apBelow);
        // A new hand-drawn branch gets its first hand-drawn child at once.
        CNode* pBelowTemplate =
            pFirstBelow != nullptr && pFirstBelow->IsHandDrawn() ? pFirstBelow->GetTemplateNode() : nullptr;
        if (CNode* pChildNode = pBelowTemplate != nullptr ? pBelowTemplate->Clone() : nullptr)
        {
            pChildNode->SetGenerator(pFirstBelow);
            SVector3 vecUnused;
            // The child hangs on the new node at the same point, with the reported direction
            // reversed.
            PlaceHandDrawnNode(pChildNode, pNode, 0.0f, 0.0f, DrawSeed(uiCursor), vecPoint, -vecReported, vecUnused);
        }
    }

    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        // Objects created here are recorded once complete, with true as the last argument.
        // Existing ones were recorded with false before they changed.
        pApp->AddUndo(pNode, kstrDrawnNodeLabel, true);
        if (bCreated)
            pApp->AddUndo(pTarget, kstrDrawnNodeLabel, true);
        if (pLink != nullptr)
            pApp->AddUndo(pLink, kstrDrawnNodeLabel, true);
    }
    return true;
}

void CTreeModel::PlaceHandDrawnNode(CNode* pNode, CNode* pParent, float fPosition, float fOffset,
                                    std::uint32_t uiSeed, const SVector3& vecPoint, const SVector3& vecDirection,
                                    SVector3& vecOutDirection)
{
    vecOutDirection = vecDirection;
    if (pNode == nullptr || pParent == nullptr)
        return;
    pNode->SetParentPosition(fPosition);

    // Starting slightly behind the point keeps the ray from beginning on the surface it should
    // hit. A parent size of 10 puts the origin 0.1 back.
    const SVector3 vecOrigin = vecPoint - vecDirection * (kfRayBackOff * pParent->GetSizeScalar());
    pParent->UpdateRayCastMesh();
    SRayHit hit;
    // On a hit the node follows the reversed surface normal; on a miss it keeps the caller's
    // direction.
    if (pParent->CastRay(vecOrigin, vecDirection, hit))
        vecOutDirection = (-hit.m_vNormal).Normalized();
    pParent->RefreshRayCast();

    SMatrix3x3 matFrame = FrameAlong(vecOutDirection);
    pNode->OrientAtPoint(vecPoint, matFrame, pParent);
    pNode->SetParentOffset(fOffset);
    CGenerator* pGenerator = pNode->GetGenerator();
    if (pGenerator != nullptr)
    {
        // The number is the count before this node is added, so the first node under "Branches" is
        // "Branches.0".
        pNode->SetName(QString::asprintf("%s.%d", qUtf8Printable(pGenerator->GetName()), pGenerator->GetNodeCount()));
        pGenerator->AddNode(pNode);
    }
    pParent->AddChild(pNode, true);
    pNode->SetSeedId(uiSeed);
    pNode->SetInheritedSizeScalar(pParent->GetSizeScalar());
    if (pGenerator != nullptr)
        pGenerator->InitNodeSeeds(pNode, true, true);
    // Comes last, when the node has its place, parent, generator and seeds; the curve starts at
    // the stroke point in the same frame used to orient the node.
    pNode->BeginHandDrawnCurve(vecPoint, pNode->GetLength(), matFrame);
}
