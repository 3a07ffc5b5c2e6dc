/*
 * Decides which node or generator the user is working on and keeps the edited node, the hovered
 * object and the selection state in step. The edited node takes precedence over the selection in
 * both focus queries. SetEditedNode also owns the life of the ray cast structure that RayCast
 * queries, and OnSelectionChanged ends the edit through it. Changes are mostly recorded as dirty
 * flags instead of rebuilding buffers on the spot.
 */
#include "model/CTreeModel.h"

#include "framework/SVector3.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "mesh/SRayHit.h"

#include <cfloat>

namespace
{
// The generator must not be null; callers test it first.
bool HasSelectedNodes(const CGenerator* pGenerator)
{
    for (const CNode* pNode : pGenerator->GetNodes())
    {
        if (pNode != nullptr && pNode->IsSelected())
            return true;
    }
    return false;
}

// The tree window is in node editing; the active document's own answer stands in for it once it
// exists.
bool IsNodeEditing(ZelSysApp* pApp)
{
    return pApp != nullptr && pApp->GetActiveDocument() != nullptr && pApp->GetManipulatorMode() >= 1;
}

// Node types do not yet say whether they can be drawn by hand; until they do, every node can.
bool IsHandDrawable(const CNode* pNode)
{
    return pNode != nullptr;
}

} // namespace

// Without an edited node this looks for a selected generator and returns its first node, whether
// or not that node is selected. GetFocusGenerator looks for selected nodes instead. If generator A
// is selected without any selected node and B has one, this returns a node of A and the other
// returns B.
CNode* CTreeModel::GetFocusNode() const
{
    if (m_pEditedNode != nullptr)
        return m_pEditedNode;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode != nullptr)
                return pNode;
        }
    }
    return nullptr;
}

CGenerator* CTreeModel::GetFocusGenerator() const
{
    if (m_pEditedNode != nullptr)
        return m_pEditedNode->GetGenerator();
    for (CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator != nullptr && HasSelectedNodes(pGenerator))
            return pGenerator;
    }
    return nullptr;
}

void CTreeModel::SetEditedNode(CNode* pNode)
{
    // Setting the same node again does not rebuild the ray cast structure.
    if (pNode == m_pEditedNode)
        return;

    if (m_pEditedNode != nullptr)
        m_RayCast.Release();
    if (pNode != nullptr)
    {
        // Only the node's part 0 is built. If there is no such part nothing is built, and RayCast
        // then reports no hit.
        if (const SSkinMesh* pPart = pNode->GetGeometryPartBuffer(0, 0))
            m_RayCast.Build(pPart, CRayCast::knClosestPoint);
    }

    m_bEditedNodeRefresh = true;
    m_pEditedNode = pNode;
    m_bSelectionBuffersDirty = true;

    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->GetActiveDocument() != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);

    RequestAppRedraw();
}

// The first three floats are the origin, the last three the direction: {0, 0, 5, 0, 0, -1} starts
// at z = 5 and runs down the z axis. When nothing is built, sHit is left untouched.
bool CTreeModel::RayCast(const float afRay[6], SRayHit& sHit) const
{
    if (!m_RayCast.IsCommitted())
        return false;
    const SVector3 vOrigin(afRay[0], afRay[1], afRay[2]);
    const SVector3 vDirection(afRay[3], afRay[4], afRay[5]);
    return m_RayCast.Intersect(vOrigin, vDirection, sHit, FLT_MAX);
}

// Needs the edited node still set, so it has to be called before SetEditedNode(nullptr).
void CTreeModel::ShowAllNodesAfterEdit()
{
    // The compute focus on the edited node is interactive degradation's.
    if (m_pEditedNode == nullptr || !m_bDegradationEnabled)
        return;
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->ShowAllNodes();
    // A second loop, so that no generator refreshes before all of them have been told to show
    // their nodes.
    for (CGenerator* pGenerator : m_aGenerators)
        pGenerator->RefreshVisibleNodes();
    m_bRebuildAll = true;
    InvalidateRenderBuffers();
    RequestAppRedraw();
}

void CTreeModel::SetHoverObject(ZelDisplayObject* pObject)
{
    const ZelDisplayObject* pPrevious = m_pHoverObject;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bNodeEditing = IsNodeEditing(pApp);

    ZelDisplayObject* pHover = pObject;
    if (bNodeEditing)
    {
        // During node editing only nodes of a hand-drawn source generator can be hovered; anything
        // else counts as hovering nothing. Moving between two rejected objects therefore goes from
        // null to null and dirties no buffers.
        pHover = nullptr;
        if (pObject != nullptr && pObject->IsNode())
        {
            CNode* pNode = static_cast<CNode*>(pObject);
            const CGenerator* pGenerator = pNode->GetGenerator();
            if (IsHandDrawable(pNode) && pGenerator != nullptr && pGenerator->IsHandDrawnSource())
                pHover = pObject;
        }
    }

    m_pHoverObject = pHover;
    if (pHover == pPrevious)
        return;
    m_bHoverBuffersDirty = true;
}

void CTreeModel::OnSelectionChanged()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // A selection change while the document is being serialized leaves highlighting as it was.
    if (pApp == nullptr || !pApp->IsDocumentSerializing())
        m_bSelectionHighlighting = true;

    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
    m_nSelectionMarker = 1;

    // The edit survives losing the node's own selection as long as its generator is still
    // selected.
    if (m_pEditedNode != nullptr && !m_pEditedNode->IsSelected())
    {
        const CGenerator* pGenerator = m_pEditedNode->GetGenerator();
        if (pGenerator == nullptr || !pGenerator->IsSelected())
            SetEditedNode(nullptr);
    }

    UpdateDrawBounds();

    // Worked out afresh each time; one stitch generator with a selected node is enough.
    m_bStitchSelection = false;
    for (const CGenerator* pGenerator : m_aComputeOrder)
    {
        if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr &&
            pGenerator->GetTemplateNode()->IsStitch() && HasSelectedNodes(pGenerator))
        {
            m_bStitchSelection = true;
            break;
        }
    }
}
