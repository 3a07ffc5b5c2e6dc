/*
 * Selects and edits the vertices of the edited node's skin, by single click or by a brush dragged
 * over the model. Clicks and brush steps turn the pixel into a ray, find a point on the surface
 * and let the vertex record select around it; the record holds the selection and the edits, and
 * the gizmo follows it. BeginBrushSelect has to run before the steps of a stroke, because it
 * resets the depth that BrushSelectStep carries from one step to the next. Most of the remaining
 * methods forward a command to the record, invalidate the node when its geometry is affected, and
 * redraw.
 */
#include "render/CNodeManipulator.h"

#include "framework/SCameraView.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "mesh/CRayCast.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeVertexEdits.h"
#include "scene/helpers/CEditHelper.h"

#include <QString>

#include <algorithm>
#include <cfloat>

namespace
{
// The same limits as the mouse wheel applies in its own file; a change to one pair has to be made
// in the other, or the wheel and the property setter will stop at different distances.
constexpr float kfVerticesFalloffMinimum = 0.01f;
constexpr float kfVerticesFalloffMaximum = 100.0f;

void VerticesRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void VerticesRefreshBar()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
}

// A point at a distance along the ray through a pixel; false when the ray cannot be built.
bool VerticesPointAtDepth(const SCameraView& view, float fX, float fY, float fDepth, SVector3& vecPoint)
{
    SVector3 vecOrigin;
    SVector3 vecDirection;
    if (!CNodeManipulator::GetMouseRay(view, fX, fY, vecOrigin, vecDirection))
        return false;
    vecPoint = vecOrigin + vecDirection * fDepth;
    return true;
}
} // namespace

SNodeVertexEdits* CNodeManipulator::GetCurrentVertexEdits() const
{
    return GetEditedVertexRecord();
}

ZelDisplayObject* CNodeManipulator::GetToolNode() const
{
    return GetEditedNode();
}

ZelDisplayObject* CNodeManipulator::GetVertexGizmoObject() const
{
    // The gizmo is offered only while it has a target, so clearing the target is enough to
    // withdraw it.
    return m_pVertexGizmo != nullptr && m_pVertexGizmo->GetTarget() != nullptr ? m_pVertexGizmo : nullptr;
}

bool CNodeManipulator::IsBrushDeselect() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Ctrl or Shift overrules Alt: with Ctrl and Alt both down the brush adds. Without an
    // application object there are no keys to read, and the brush selects.
    if (pApp == nullptr || pApp->IsCtrlDown() || pApp->IsShiftDown())
        return false;
    return pApp->IsAltDown() || pApp->GetInteractionState(2);
}

bool CNodeManipulator::ClickPickVertices(int nX, int nY, const SCameraView& view)
{
    // The target is dropped first, so that a return for want of a node or record does not leave
    // the gizmo on an earlier one.
    if (m_pVertexGizmo != nullptr)
        m_pVertexGizmo->SetTarget(nullptr);
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    if (pNode == nullptr || pEdits == nullptr)
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The undo step is added before the hit is known, so a click that finds nothing adds one as
    // well.
    if (pApp != nullptr)
        pApp->AddUndo(pNode, QStringLiteral("Vertex select"), false);
    if (m_pVertexGizmo != nullptr)
        m_pVertexGizmo->SetTarget(pEdits);
    if (pEdits->m_pMesh == nullptr)
        return false;

    // A click beside a thin branch still finds it through the nearest offset that hits.
    static constexpr int kaanOffsets[9][2] = {{0, 0}, {4, 0}, {0, 4}, {-4, 0}, {0, -4},
                                              {8, 0}, {0, 8}, {-8, 0}, {0, -8}};
    CRayCast caster;
    caster.Build(pEdits->m_pMesh, 0);
    SRayHit hit;
    bool bHit = false;
    // Tries the clicked pixel, then four neighbours 4 pixels away, then four 8 pixels away, and
    // stops at the first hit. A direct hit is therefore never replaced by a neighbouring one.
    for (const auto& anOffset : kaanOffsets)
    {
        SVector3 vecOrigin;
        SVector3 vecDirection;
        if (GetMouseRay(view, float(nX + anOffset[0]), float(nY + anOffset[1]), vecOrigin, vecDirection) &&
            caster.Intersect(vecOrigin, vecDirection, hit, FLT_MAX))
        {
            bHit = true;
            break;
        }
    }
    if (bHit)
    {
        const bool bCtrl = pApp != nullptr && pApp->IsCtrlDown();
        const SSkinMesh& mesh = *pEdits->m_pMesh;
        // With Space held the click creates a vertex at the hit point; otherwise it selects near
        // the hit. In both cases Ctrl keeps the existing selection.
        if (pApp != nullptr && pApp->IsSpaceDown())
        {
            if (!bCtrl)
                pEdits->ClearSelection();
            const std::uint32_t uFirst = std::uint32_t(std::max(hit.m_nFirstIndex, 0));
            // All three indices of the triangle must lie inside the index buffer, hence the test
            // on uFirst + 2.
            if (mesh.m_pIndices != nullptr && mesh.m_pVertexExtras != nullptr && uFirst + 2u < mesh.m_uiNumIndices)
            {
                // Barycentric weights that sum to 1: a hit with U 0.25 and V 0.5 weights the
                // corners 0.25, 0.25 and 0.5. The loop blends the corners' surface coordinates
                // with them, which places the new vertex exactly under the click.
                const float afWeights[3] = {1.0f - hit.m_fU - hit.m_fV, hit.m_fU, hit.m_fV};
                float fU = 0.0f;
                float fV = 0.0f;
                for (std::uint32_t k = 0; k < 3; ++k)
                {
                    const std::uint32_t uVertex = mesh.m_pIndices[uFirst + k];
                    if (uVertex >= mesh.m_uiNumVertices)
                        continue;
                    // The skin builders keep the surface coordinates in words 24 and 16 as well as
                    // in 12-13, which every export overwrites with its lightmap coordinates.
                    fU += afWeights[k] * mesh.m_pVertexExtras[uVertex].m_afValues24[0];
                    fV += afWeights[k] * mesh.m_pVertexExtras[uVertex].m_afValues16[0];
                }
                pEdits->AddCustomVertex(fU, fV);
            }
            // A new vertex changes the node's result, so it must be recomputed; the plain
            // selection below does not invalidate it.
            pNode->Invalidate();
            if (m_pVertexGizmo != nullptr)
                pEdits->SetPivotFromSelection(m_pVertexGizmo);
        }
        else
        {
            if (!bCtrl)
                pEdits->ClearSelection();
            // Ten pixels converted at the hit point, so the picking tolerance looks the same on
            // screen whether the branch is near or far.
            const float fRadius = 10.0f * GetPixelSize(hit.m_vPoint, view);
            if (pEdits->HitTriangle(hit.m_vPoint, hit.m_nFirstIndex, fRadius) && m_pVertexGizmo != nullptr)
                pEdits->SetPivotFromSelection(m_pVertexGizmo);
        }
    }
    caster.Release();
    // Reports whether the ray met the mesh, not whether a vertex was selected: a hit in the middle
    // of a large triangle still returns true.
    return bHit;
}

void CNodeManipulator::BeginBrushSelect(const SCameraView& view, int nX, int nY)
{
    CNode* pNode = GetEditedNode();
    if (pNode != nullptr)
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pApp != nullptr)
            pApp->AddUndo(pNode, QStringLiteral("Brush select"), false);
        const bool bAdds = pApp != nullptr && (pApp->IsCtrlDown() || pApp->IsShiftDown());
        // A plain stroke starts a new selection. An adding stroke keeps the old one to extend it,
        // and a deselecting stroke needs it to have something to remove.
        if (!bAdds && !IsBrushDeselect())
            if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
                pEdits->ClearSelection();
    }
    // Must come before the first step: a negative depth exempts that step from the flow test and
    // keeps it from borrowing the depth of an earlier stroke.
    m_fSelectCentreDepth = -1.0f;
    BrushSelectStep(view, nX, nY);
}

// Returns false only when there is no node, record or model to work on. A step that selects
// nothing, for instance because the pointer is off the tree, still returns true.
bool CNodeManipulator::BrushSelectStep(const SCameraView& view, int nX, int nY)
{
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pEdits = GetEditedVertexRecord();
    if (pNode == nullptr || pEdits == nullptr || m_pModel == nullptr)
        return false;
    // Tells MouseRelease to update the inspector text, which is thus left until the drag ends.
    m_bInspectorRefresh = true;
    const float fPixels = GetSelectBrushPixels();
    SVector3 vecOrigin;
    SVector3 vecDirection;
    if (!GetMouseRay(view, float(nX), float(nY), vecOrigin, vecDirection))
        return true;
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    SRayHit hit;
    SVector3 vecCentre;
    float fDepth = 0.0f;
    if (m_pModel->RayCast(afRay, hit))
    {
        vecCentre = hit.m_vPoint;
        // Kept as the depth for later steps, so that a drag running off the silhouette goes on at
        // the distance of the last step that landed. Until one has landed, a miss selects nothing.
        fDepth = (view.m_vPosition - hit.m_vPoint).Length();
    }
    else if (m_fSelectCentreDepth > 0.0f)
    {
        fDepth = m_fSelectCentreDepth;
        if (!VerticesPointAtDepth(view, float(nX), float(nY), fDepth, vecCentre))
            return true;
    }
    else
    {
        return true;
    }
    SVector3 vecEdge;
    // Measures the brush in the scene: a second point is taken fPixels to the right at the same
    // depth, and its distance from the centre becomes the radius. The brush thus covers more of
    // the model the further away the surface is.
    if (!VerticesPointAtDepth(view, float(nX) + fPixels, float(nY), fDepth, vecEdge))
        return true;
    const float fRadius = (vecEdge - vecCentre).Length();
    // With flow on, a jump across the screen does not paint the gap between two strokes.
    if (pEdits->m_bFlow && m_fSelectCentreDepth >= 0.0f && (vecCentre - m_vecLastBrushPoint).Length() >= 2.0f * fRadius)
    {
        VerticesRedraw();
        return true;
    }
    pEdits->BrushSelect(vecCentre, view.m_vDirection, fRadius, IsBrushDeselect());
    m_vecLastBrushPoint = vecCentre;
    m_fSelectCentreDepth = fDepth;
    VerticesRedraw();
    return true;
}

void CNodeManipulator::SyncVertexEditLod()
{
    if (m_nMode != knModeFreehand || m_nTool != knToolVertexEdit || m_pModel == nullptr)
        return;
    // Nothing is done while the level of detail is unchanged, so this can be called repeatedly at
    // little cost.
    if (m_pModel->GetCurrentLod() == m_nLodIndex)
        return;
    // The index is updated before the lookup below, which uses it to fetch the record of the new
    // level; the gizmo then moves to that record.
    m_nLodIndex = m_pModel->GetCurrentLod();
    EnsureVertexEditData();
    CNode* pNode = GetEditedNode();
    SNodeVertexEdits* pEdits = pNode != nullptr ? pNode->GetVertexEdits(m_nSkinIndex, m_nLodIndex, false) : nullptr;
    if (pEdits != nullptr && m_pVertexGizmo != nullptr)
        m_pVertexGizmo->SetTarget(pEdits);
}

void CNodeManipulator::RemoveEditsForAll()
{
    CNode* pNode = GetEditedNode();
    // The node is used without a test of its own here, as in the similar methods below: they rely
    // on GetEditedVertexRecord giving a record only when there is an edited node.
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->RemoveAll();
        pNode->Invalidate();
    }
    VerticesRedraw();
}

void CNodeManipulator::RemoveEditsForSelected()
{
    CNode* pNode = GetEditedNode();
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        // Added before the removal, so that the step precedes the change it belongs to.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(pNode, QStringLiteral("Clear selected"), false);
        pEdits->RemoveSelected();
        pNode->Invalidate();
    }
    VerticesRedraw();
}

void CNodeManipulator::ClearVertexSelection()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        // Only the selection changes, so the property bar is refreshed and the node is not
        // recomputed.
        pEdits->ClearSelection();
        VerticesRefreshBar();
    }
    VerticesRedraw();
}

void CNodeManipulator::SelectAllVertices()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->SelectAll();
        VerticesRefreshBar();
    }
    VerticesRedraw();
}

void CNodeManipulator::SelectByColor()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
        pEdits->SelectByColor();
    VerticesRedraw();
}

void CNodeManipulator::MakeStationary()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->MakeStationary();
        GetEditedNode()->Invalidate();
    }
    VerticesRedraw();
}

void CNodeManipulator::ForgetSpine()
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
    {
        pEdits->ForgetSpine();
        GetEditedNode()->Invalidate();
        VerticesRefreshBar();
    }
    VerticesRedraw();
}

bool CNodeManipulator::PickSpine()
{
    if (GetEditedVertexRecord() == nullptr)
        return false;
    // PickSpine and SelectForSpine arm the same pick and differ only in this mode, so it has to be
    // set for each request. True means that a record was there, not that a window accepted the
    // pick.
    m_nPickMode = knPickSpine;
    ArmNodePick();
    return true;
}

bool CNodeManipulator::SelectForSpine()
{
    if (GetEditedVertexRecord() == nullptr)
        return false;
    m_nPickMode = knPickVertices;
    ArmNodePick();
    return true;
}

void CNodeManipulator::ArmNodePick()
{
    // The active window hands the next node clicked to OnNodePicked.
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application or an active window nothing is armed, though the pick mode stays set.
    if (ZelDisplaySystem* pView = pApp != nullptr ? pApp->GetActiveDisplaySystem() : nullptr)
        pView->StartPicking(this, 1);
}

void CNodeManipulator::SetSelectBrushRadius(float fRadius)
{
    m_fSelectBrushRadius = std::clamp(fRadius, 0.0f, 1.0f);
    VerticesRedraw();
}

void CNodeManipulator::SetVertexFalloffStyle(int nStyle)
{
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
        pEdits->SetFalloffStyle(nStyle);
    VerticesRedraw();
}

void CNodeManipulator::SetVertexFalloffDistance(float fDistance)
{
    // Out-of-range input is limited instead of refused: 0 becomes 0.01 and 250 becomes 100. Unlike
    // the wheel, this does not turn soft selection on.
    if (SNodeVertexEdits* pEdits = GetEditedVertexRecord())
        pEdits->SetFalloffDistance(std::clamp(fDistance, kfVerticesFalloffMinimum, kfVerticesFalloffMaximum));
    VerticesRedraw();
}

void CNodeManipulator::SetVertexSoftSelection(bool bOn)
{
    // The three switches from here on reach the record only while the vertex tool is active; with
    // another tool the call just redraws. The falloff setters above have no such condition.
    if (SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr)
        pEdits->SetSoftSelection(bOn);
    VerticesRedraw();
}

void CNodeManipulator::SetVertexIgnoreBackfaces(bool bOn)
{
    if (SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr)
        pEdits->SetIgnore(bOn);
    VerticesRedraw();
}

void CNodeManipulator::SetVertexFlow(bool bOn)
{
    if (SNodeVertexEdits* pEdits = m_nTool == knToolVertexEdit ? GetEditedVertexRecord() : nullptr)
        pEdits->SetFlow(bOn);
    VerticesRedraw();
}

void CNodeManipulator::SetSkinIndex(int nIndex)
{
    CNode* pNode = GetEditedNode();
    // An index outside the node's skins falls back to the first: with three skins 0 to 2 are kept,
    // while 3 or -1 gives 0.
    m_nSkinIndex = pNode != nullptr && nIndex >= 0 && nIndex < pNode->GetSkinCount() ? nIndex : 0;
    // The skin index is part of the key by which vertex records are looked up, so the manipulator
    // is asked to update as well as redraw.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestManipulatorUpdate();
    VerticesRedraw();
}

bool CNodeManipulator::ComputesVertexColors() const
{
    // Without a model the answer is false.
    return m_pModel != nullptr && m_pModel->IsComputingVertexColors();
}
