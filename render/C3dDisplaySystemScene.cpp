/*
 * Keeps the list of root objects in a 3D scene and derives from it the selection, the scene box,
 * the clip distances, the camera framing and the manipulator state. Adding or removing an object
 * edits m_vecObjects and the pointers that refer to its members, and most queries then walk the
 * subtrees below those roots. ComputeSceneBox is the common source of extents: the framing methods
 * and UpdateClipPlanes store its result in m_boxScene and take the near and far distances from its
 * diagonal. Pointer methods go the other way, turning a window position in the active view into a
 * world point or ray for picking, click placement and freehand strokes.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/CArborvaneBaseObject.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/IAnchorSubject.h"
#include "render/views/ViewUnprojection.h"

#include <algorithm>
#include <cmath>

namespace
{

// An invalid box counts as zero length, so clip distances computed from it become zero rather than
// depending on whatever its corners hold.
float Diagonal(const SBox& box)
{
    return box.IsValid() ? (box.m_vecMax - box.m_vecMin).Length() : 0.0f;
}

float LargestExtent(const SBox& box)
{
    if (!box.IsValid())
        return 0.0f;
    const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
    return std::max({std::fabs(vecExtent.x), std::fabs(vecExtent.y), std::fabs(vecExtent.z)});
}

// Has no validity test of its own, so callers check IsValid first. The sum ranks objects by size
// and still works for flat ones: extents 4, 3 and 0 give 7, where a volume would give 0.
float ExtentSum(const SBox& box)
{
    const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
    return vecExtent.x + vecExtent.y + vecExtent.z;
}

// Adding the two opposite corners is enough to enclose an axis-aligned box. boxOther must be
// valid, because its corners are added unchecked.
void GrowBox(SBox& box, const SBox& boxOther)
{
    box.AddPoint(boxOther.m_vecMin);
    box.AddPoint(boxOther.m_vecMax);
}

// A zero vector comes back unchanged, which avoids dividing by zero; callers must therefore not
// assume unit length. For example (0, 3, 4) becomes (0, 0.6, 0.8).
SVector3 NormalizedOrSame(const SVector3& vec)
{
    const float fLength = vec.Length();
    return fLength != 0.0f ? vec * (1.0f / fLength) : vec;
}

} // namespace

// ---- Scene objects ----

void C3dDisplaySystem::AddObject(ZelDisplayObject* pObject)
{
    // Null and duplicates are dropped here, so an object has one entry at most, which lets
    // ObjectDeleted stop after erasing the first match.
    if (pObject == nullptr || std::find(m_vecObjects.begin(), m_vecObjects.end(), pObject) != m_vecObjects.end())
        return;
    // During an import or copy the object is appended even if it asks to be first, so the list
    // keeps the order in which objects arrive.
    if (pObject->IsPlacedFirst() && !IsImportingOrCopying())
        m_vecObjects.insert(m_vecObjects.begin(), pObject);
    else
        m_vecObjects.push_back(pObject);
    if (!pObject->Supports3DRendering() && !IsImportingOrCopying() && !IsUndoApplying())
        ReportWindowWarning(
            QStringLiteral("'%1' does not support 3D rendering but has been added to a scene graph renderer\n")
                .arg(pObject->GetName()));
    // The camera is framed on the stored m_boxScene, which is not recomputed here, so the box is
    // as of the last method that refreshed it.
    if (auto* pCamera = dynamic_cast<Zel3dCamera*>(pObject); pCamera != nullptr && !IsImportingOrCopying())
        pCamera->FrameBox(m_boxScene, SVector3(1.0f, -1.0f, 0.0f), SVector3(0.25f, 0.25f, 1.0f), 1.0f);
    // The first CTreeModel added takes the slot and later ones leave it alone; RemoveObject
    // empties it again when that model goes.
    if (auto* pModel = dynamic_cast<CTreeModel*>(pObject); pModel != nullptr && m_pTreeModel == nullptr)
        m_pTreeModel = pModel;
    // The flag is tested before it is set, so the manipulator is refreshed on the first addition
    // and skipped for further ones while the flag stays set.
    if (!m_bSceneChanged)
        UpdateManipulator();
    m_bSceneChanged = true;
}

// pObject must still be alive, since the casts below read its type. ObjectDeleted runs early, so
// the object is already out of m_vecObjects when the scene box is computed further down.
void C3dDisplaySystem::RemoveObject(ZelDisplayObject* pObject)
{
    m_pNodeManipulator->ForgetNode(pObject);
    ObjectDeleted(pObject);
    if (pObject == m_pTreeModel)
        m_pTreeModel = nullptr;
    if (auto* pCamera = dynamic_cast<Zel3dCamera*>(pObject))
    {
        bool bReplaced = false;
        for (int i = 0; i < knViews; ++i)
        {
            if (m_apProjections[std::size_t(i)]->GetCamera() == pCamera)
            {
                // A view looking through the removed camera gets a perspective projection with no
                // camera, so no projection keeps a pointer to it.
                ReplaceProjection(i, CreateProjection(i, CProjection::kPerspective, nullptr));
                bReplaced = true;
            }
        }
        if (bReplaced)
        {
            // Reframing is skipped while an undo is applied, but the new projections still need
            // the scene box, so that is passed on in both cases.
            if (!IsUndoApplying())
                FrameAfterProjectionChange();
            const SBox boxScene = ComputeSceneBox();
            for (auto& pProjection : m_apProjections)
                pProjection->SetSceneBox(boxScene);
        }
    }
}

void C3dDisplaySystem::ObjectDeleted(ZelDisplayObject* pObject)
{
    // Routing must never reach an object that is going: drop it from every target at once.
    auto Forget = [pObject](auto*& pTarget) {
        if (pTarget != nullptr && static_cast<ZelDisplayObject*>(pTarget) == pObject)
            pTarget = nullptr;
    };
    if (m_depthPick.GetPickedObject() == pObject)
        m_depthPick.Clear();
    Forget(m_pPickedObject);
    Forget(m_pPickedNode);
    Forget(m_pPickedForEdit);
    Forget(m_pClickPlaceObject);
    Forget(m_pStrokeMesh);
    Forget(m_pStrokeTarget);
    // The flags and modes that describe a pointer are reset with it, so later code does not find a
    // valid flag or an active mode with no object behind it.
    if (m_pPickedNode == nullptr)
        m_bPickedNodeValid = false;
    if (m_pStrokeMesh == nullptr)
        m_bStrokePlacementPending = false;
    if (m_pClickPlaceObject == nullptr)
        m_eClickPlaceMode = 0;
    // The null test matters: the cast yields null for an object that is not a
    // CArborvaneBaseObject, and that would otherwise equal an empty requester.
    if (m_pPickRequester != nullptr && dynamic_cast<CArborvaneBaseObject*>(pObject) == m_pPickRequester)
    {
        m_pPickRequester = nullptr;
        m_nPickKind = 0;
    }
    if (m_pStrokeTarget == nullptr && m_pStrokeMesh == nullptr && m_bFreehandActive && pObject != nullptr &&
        dynamic_cast<CNode*>(pObject) != nullptr)
        m_bFreehandActive = false;
    for (SCameraView* pView : {GetView(0), GetView(1), GetView(2), GetView(3)})
    {
        if (pView->m_pHoverObject == pObject)
            pView->m_pHoverObject = nullptr;
    }
    std::erase_if(m_placement.m_vecEntries,
                  [pObject](const SScreenSpaceTranslation::SEntry& entry) { return entry.m_pObject == pObject; });
    std::erase(m_placement.m_vecUndoTargets, pObject);
    // Once the last entry is gone the whole placement is reset, so no leftover state outlives the
    // objects it referred to.
    if (m_placement.m_vecEntries.empty())
        m_placement.Reset();
    std::erase(m_vecSceneCameras, pObject);
    auto it = std::find(m_vecObjects.begin(), m_vecObjects.end(), pObject);
    if (it != m_vecObjects.end())
        m_vecObjects.erase(it);
}

void C3dDisplaySystem::GetObjects(std::vector<ZelDisplayObject*>& apObjects) const
{
    apObjects.insert(apObjects.end(), m_vecObjects.begin(), m_vecObjects.end());
}

void C3dDisplaySystem::SelectionChanged()
{
    m_pNodeManipulator->UpdateGizmoTarget(m_pPickedNode);
    UpdateManipulator();
}

void C3dDisplaySystem::CollectSelectedObjects(std::vector<ZelDisplayObject*>& apObjects)
{
    for (ZelDisplayObject* pObject : m_vecObjects)
    {
        std::vector<ZelDisplayObject*> apAll;
        CollectDisplayObjects(pObject, apAll, true);
        for (ZelDisplayObject* pCandidate : apAll)
        {
            if (pCandidate->IsSelected() && pCandidate->IsCollectedWhenSelected())
                apObjects.push_back(pCandidate);
        }
    }
}

void C3dDisplaySystem::DeselectAll()
{
    for (ZelDisplayObject* pObject : m_vecObjects)
    {
        std::vector<ZelDisplayObject*> apAll;
        CollectDisplayObjects(pObject, apAll, false);
        for (ZelDisplayObject* pCandidate : apAll)
            pCandidate->SetSelected(false);
    }
}

// Recurses with the accumulated world matrix, so each child is tested in the same space as box. A
// hidden object is not tested itself, yet its children are still visited. The top call must pass
// the matrix of the parent space.
void C3dDisplaySystem::SelectInBox(ZelDisplayObject* pObject, const SMatrix4x4& matParent, const SBox& box)
{
    SMatrix4x4 matLocal;
    matLocal.SetIdentity();
    pObject->GetMatrix(matLocal);
    SMatrix4x4 matWorld;
    matParent.Multiply(matWorld, matLocal);
    if (!pObject->IsHiddenOrIsolated())
    {
        SBox boxObject;
        pObject->GetBoundingBox(boxObject);
        if (boxObject.IsValid())
        {
            boxObject.Transform4x4(matWorld);
            bool bInside = true;
            // The comparison is strict on all three axes: with a selection box from 0 to 10, an
            // object spanning 0 to 5 touches the edge and is not selected, while one spanning 1 to
            // 5 is.
            for (int i = 0; i < 3; ++i)
                bInside = bInside && boxObject.m_vecMin[i] > box.m_vecMin[i] && boxObject.m_vecMax[i] < box.m_vecMax[i];
            if (bInside)
                pObject->SetSelected(true);
        }
        pObject->SelectInBox(box, false);
    }
    for (ZelDisplayObject* pChild : pObject->GetChildList())
        SelectInBox(pChild, matWorld, box);
}

// Returns a usable box even when nothing has bounds. A CTreeModel contributes its own bounding
// box, while other objects contribute the bounds of their subtree, accumulated into the same box.
SBox C3dDisplaySystem::ComputeSceneBox()
{
    SBox box;
    SMatrix4x4 matIdentity;
    matIdentity.SetIdentity();
    for (ZelDisplayObject* pObject : m_vecObjects)
    {
        if (dynamic_cast<CTreeModel*>(pObject) != nullptr)
        {
            SBox boxModel;
            pObject->GetBoundingBox(boxModel);
            if (boxModel.IsValid())
                GrowBox(box, boxModel);
        }
        else
        {
            pObject->GetSubtreeBounds(box, matIdentity, false);
        }
    }
    if (!box.IsValid())
        return SBox(SVector3(-20.0f, -20.0f, -5.0f), SVector3(20.0f, 20.0f, 50.0f));
    for (int i = 0; i < 3; ++i)
    {
        // A flat axis is widened by 0.1 on each side, so a ground plane at z = 0 spans -0.1 to 0.1
        // and code using the extents does not meet a zero thickness.
        if (box.m_vecMax[i] - box.m_vecMin[i] == 0.0f)
        {
            box.m_vecMin[i] -= 0.1f;
            box.m_vecMax[i] += 0.1f;
        }
    }
    return box;
}

void C3dDisplaySystem::UpdateClipPlanes()
{
    if (m_vecObjects.empty())
        return;
    m_boxScene = ComputeSceneBox();
    const float fDiagonal = Diagonal(m_boxScene);
    // Both distances scale with the scene, which keeps their ratio at 12000 whatever its size. The
    // default box measures 40 by 40 by 55, a diagonal of about 78.9, giving near 0.079 and far
    // 947.
    m_fNearClip = 0.001f * fDiagonal;
    m_fFarClip = 12.0f * fDiagonal;
    ApplyClipPlanes();
}

void C3dDisplaySystem::SetProjectionScale(float fScale)
{
    for (auto& pProjection : m_apProjections)
        pProjection->SetScale(fScale);
    UpdateClipPlanes();
    // UpdateClipPlanes returns early for an empty object list, so this call is what applies the
    // planes in that case.
    ApplyClipPlanes();
}

void C3dDisplaySystem::GetPointerInWindow(int& nX, int& nY) const
{
    const CProjection* pProjection = GetActiveProjection();
    const SCameraView& view = *GetActiveView();
    // The projection holds the mouse relative to its own view; adding the viewport origin makes it
    // window-relative. With a viewport starting at x = 400, a mouse x of 25 becomes 425.
    nX = pProjection->GetMouseX() + view.m_anViewport[0];
    nY = pProjection->GetMouseY() + view.m_anViewport[1];
}

bool C3dDisplaySystem::UnprojectPointer(float fDepth, SVector3& vecOut) const
{
    int nX = 0;
    int nY = 0;
    GetPointerInWindow(nX, nY);
    return UnprojectFromWindow(*GetActiveView(), double(nX), double(nY), double(fDepth), vecOut);
}

// Fills afRay with the world points under the mouse at depth 0 and depth 1, near point first. If
// either cannot be computed, a segment along y from -10 to 10 is written instead, so the six
// values are set on every path.
void C3dDisplaySystem::ComputeClickPosition(float afRay[6])
{
    float fX = 0.0f;
    float fY = 0.0f;
    m_mouse.GetPosition(fX, fY);
    SVector3 vecNear;
    SVector3 vecFar;
    const SCameraView& view = *GetActiveView();
    if (UnprojectFromWindow(view, fX, fY, 0.0, vecNear) && UnprojectFromWindow(view, fX, fY, 1.0, vecFar))
    {
        const float afResult[6] = {vecNear.x, vecNear.y, vecNear.z, vecFar.x, vecFar.y, vecFar.z};
        std::copy(afResult, afResult + 6, afRay);
        return;
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning> Failed to compute automatic force location\n");
    const float afFallback[6] = {0.0f, -10.0f, 0.0f, 0.0f, 10.0f, 0.0f};
    std::copy(afFallback, afFallback + 6, afRay);
}

void C3dDisplaySystem::ComputePickPoint()
{
    SVector3 vecPoint;
    // On failure the earlier pick point and its flag stay as they were.
    if (!UnprojectPointer(m_fPickedDepth, vecPoint))
        return;
    m_bHavePickPoint = true;
    m_vecPickPoint = vecPoint;
    for (auto& pView : m_apViews)
        pView->m_vPickPoint = vecPoint;
}

void C3dDisplaySystem::CancelClickPlacement()
{
    m_pClickPlaceObject = nullptr;
    m_eClickPlaceMode = 0;
    m_pPickRequester = nullptr;
    m_nPickKind = 0;
    RequestAppRedraw();
}

void C3dDisplaySystem::StartPicking(CArborvaneBaseObject* pRequester, int nKind)
{
    // Requester and kind are kept in step: a kind other than 1 or 2, or a null requester, leaves
    // null and 0. StartPicking(p, 3) therefore ends a running pick, and GetPickPrompt returns an
    // empty string.
    m_pPickRequester = nKind == 1 || nKind == 2 ? pRequester : nullptr;
    m_nPickKind = m_pPickRequester != nullptr ? nKind : 0;
    RequestAppRedraw();
}

QString C3dDisplaySystem::GetPickPrompt() const
{
    return m_pPickRequester != nullptr ? m_pPickRequester->GetPickPrompt(m_nPickKind) : QString();
}

void C3dDisplaySystem::CollectSceneCameras()
{
    m_vecSceneCameras.clear();
    for (ZelDisplayObject* pObject : m_vecObjects)
    {
        std::vector<ZelDisplayObject*> apAll;
        CollectDisplayObjects(pObject, apAll, false);
        for (ZelDisplayObject* pCandidate : apAll)
        {
            if (dynamic_cast<Zel3dCamera*>(pCandidate) != nullptr)
                m_vecSceneCameras.push_back(pCandidate);
        }
    }
}

// Casts a ray through the pointer onto the stroke plane, given as a normal and a constant, and
// appends the hit. A miss adds nothing and leaves the stroke as it was.
void C3dDisplaySystem::AddStrokePoint(int nX, int nY)
{
    const SCameraView& view = *GetActiveView();
    const double dX = double(nX - m_nStrokeOriginX);
    const double dY = double(nY - m_nStrokeOriginY);
    SVector3 vecNear;
    SVector3 vecFar;
    if (!UnprojectFromWindow(view, dX, dY, 0.0, vecNear) || !UnprojectFromWindow(view, dX, dY, 1.0, vecFar))
        return;
    const SVector3 vecDirection = NormalizedOrSame(vecFar - vecNear);
    const SVector3 vecNormal(m_afStrokePlane[0], m_afStrokePlane[1], m_afStrokePlane[2]);
    const float fDenominator = vecNormal.Dot(vecDirection);
    // Only a ray running against the plane normal is accepted. The negated test rejects parallel
    // rays, back-facing hits and NaN alike, and keeps the division below away from zero.
    if (!(fDenominator < 0.0f))
        return;
    // Solves normal · (near + t · direction) + constant = 0. With normal (0, 0, 1), constant -2,
    // near point z = 10 and direction (0, 0, -1), the result is t = 8 and the hit lies at z = 2. A
    // negative t means the plane is behind the near point.
    const float t = -(vecNormal.Dot(vecNear) + m_afStrokePlane[3]) / fDenominator;
    if (t < 0.0f)
        return;
    const SVector3 vecPoint = vecNear + vecDirection * t + view.m_vDirection * m_fStrokeOffset;
    // Points closer than the minimum spacing to the last one are dropped, so a slow or resting
    // pointer does not pile up near-identical points.
    if (!m_vecStrokePoints.empty() && (vecPoint - m_vecStrokePoints.back()).Length() <= m_fStrokeMinSpacing)
        return;
    m_vecStrokePoints.push_back(vecPoint);
    if (m_pStrokeTarget != nullptr)
        m_pStrokeTarget->SetHandDrawnPoints(m_vecStrokePoints, 1.0f, 0);
}

bool C3dDisplaySystem::AnimateViews()
{
    if (m_pTransformManipulator->IsAnimatingReadout())
    {
        m_pTransformManipulator->FormatReadout();
        return true;
    }
    bool bMoving = false;
    for (auto& pProjection : m_apProjections)
        bMoving = pProjection->StepAnimation() || bMoving;
    return bMoving;
}

// ---- Framing ----

void C3dDisplaySystem::ZoomAll(bool bAllViews)
{
    // The lock of the active projection decides for the whole call, even when all views were
    // requested.
    if (GetActiveProjection()->IsLocked())
        return;
    m_boxScene = ComputeSceneBox();
    SVector3 vecRight(1.0f, -1.0f, 0.0f);
    SVector3 vecUp(0.25f, 0.25f, 1.0f);
    std::vector<ZelDisplayObject*> apAll;
    for (ZelDisplayObject* pObject : m_vecObjects)
        CollectDisplayObjects(pObject, apAll, false);
    if (apAll.empty())
    {
        const bool bValid = m_boxScene.IsValid();
        const SVector3 vecCentre = bValid ? (m_boxScene.m_vecMin + m_boxScene.m_vecMax) * 0.5f : SVector3(0, 0, 0);
        // With nothing collected, the box is enlarged five times about its centre. The default box
        // has half extents 20, 20 and 27.5, which become 100, 100 and 137.5.
        const SVector3 vecHalf = (m_boxScene.m_vecMax - m_boxScene.m_vecMin) * 0.5f * 5.0f;
        m_boxScene = SBox(vecCentre - vecHalf, vecCentre + vecHalf);
    }
    else
    {
        ZelDisplayObject* pFraming = nullptr;
        float fBest = 0.0f;
        for (ZelDisplayObject* pCandidate : apAll)
        {
            SBox boxOwn;
            pCandidate->GetBoundingBox(boxOwn);
            if (!pCandidate->CountsForBounds() || !boxOwn.IsValid())
                continue;
            const float fSum = ExtentSum(boxOwn);
            // The largest object supplies the framing hint. The comparison is strict from zero, so
            // a box without extent never wins and the first of equal sizes is kept.
            if (fSum > fBest)
            {
                fBest = fSum;
                pFraming = pCandidate;
            }
        }
        if (pFraming != nullptr)
        {
            SVector3 vecHintRight(1.0f, 0.0f, 0.0f);
            SVector3 vecHintUp(0.0f, 1.0f, 1.0f);
            pFraming->GetFramingHint(vecHintRight, vecHintUp);
            const float s = LargestExtent(m_boxScene);
            vecRight = NormalizedOrSame(SVector3(0.1f * s, -0.1f * s, 0.1f * s * vecHintRight.z));
            // The z weight is twenty times that of x and y, so a hint of (0, 1, 1) gives an up
            // vector almost along z. Normalizing removes the scale s again.
            const SVector3 vecRawUp(0.1f * s * vecHintUp.x, 0.1f * s * vecHintUp.y, 2.0f * s * vecHintUp.z);
            vecUp = vecRawUp.Length() != 0.0f ? NormalizedOrSame(vecRawUp) : vecHintUp;
        }
    }
    for (int i = 0; i < knViews; ++i)
    {
        if (!bAllViews && i != m_nActiveView)
            continue;
        CProjection* pProjection = GetProjection(i);
        pProjection->SetSceneBox(m_boxScene);
        pProjection->FrameScene(vecRight, vecUp, m_fZoomSelectedBias);
    }
    m_bViewChanged = true;
    if (!m_vecObjects.empty() && !IsImportingOrCopying())
    {
        const float fDiagonal = Diagonal(m_boxScene);
        m_fNearClip = 0.001f * fDiagonal;
        m_fFarClip = 12.0f * fDiagonal;
    }
    UpdateViewIconSettings();
    RequestAppRedraw();
}

void C3dDisplaySystem::ZoomSelected(bool bAllViews)
{
    if (GetActiveProjection()->IsLocked())
        return;
    m_boxScene = ComputeSceneBox();
    std::vector<ZelDisplayObject*> apSelected;
    for (ZelDisplayObject* pObject : m_vecObjects)
        CollectSelectedDisplayObjects(pObject, apSelected);
    SBox boxSelection;
    for (ZelDisplayObject* pObject : apSelected)
    {
        SBox boxWorld;
        pObject->GetWorldBounds(boxWorld, false);
        if (boxWorld.IsValid())
            GrowBox(boxSelection, boxWorld);
    }
    if (m_pTreeModel != nullptr)
    {
        SBox boxExtra;
        // A selected focus node takes precedence; the bounds of the selected generators are used
        // only when there is no such node.
        if (CNode* pNode = m_pTreeModel->GetFocusNode(); pNode != nullptr && pNode->IsSelected())
            pNode->GetBoundingBox(boxExtra);
        else
            m_pTreeModel->GetSelectedGeneratorBounds(boxExtra);
        if (boxExtra.IsValid())
            GrowBox(boxSelection, boxExtra);
    }
    // With no valid bounds selected the views stay as they are, though m_boxScene has been
    // refreshed by then.
    if (!boxSelection.IsValid())
        return;
    for (int i = 0; i < 3; ++i)
    {
        if (m_boxScene.m_vecMax[i] == m_boxScene.m_vecMin[i])
        {
            m_boxScene.m_vecMin[i] -= 0.1f;
            m_boxScene.m_vecMax[i] += 0.1f;
        }
    }
    SVector3 vecRight(1.0f, 0.0f, 0.0f);
    SVector3 vecUp(0.0f, 1.0f, 2.0f);
    ZelDisplayObject* pHint = nullptr;
    float fBest = 0.0f;
    for (ZelDisplayObject* pCandidate : apSelected)
    {
        SBox boxOwn;
        pCandidate->GetBoundingBox(boxOwn);
        if (boxOwn.IsValid() && ExtentSum(boxOwn) > fBest)
        {
            fBest = ExtentSum(boxOwn);
            pHint = pCandidate;
        }
    }
    if (pHint != nullptr)
    {
        SVector3 vecHintRight(1.0f, 0.0f, 0.0f);
        SVector3 vecHintUp(0.0f, 1.0f, 1.0f);
        pHint->GetFramingHint(vecHintRight, vecHintUp);
        const float s = LargestExtent(boxSelection);
        SMatrix4x4 matWorld;
        apSelected.front()->GetWorldMatrix(matWorld);
        vecRight = NormalizedOrSame(matWorld.TransformDirection(vecHintRight * (0.1f * s)));
        vecUp = NormalizedOrSame(matWorld.TransformDirection(vecHintUp * (0.1f * s)));
    }
    if (!m_vecObjects.empty())
    {
        const float fDiagonal = Diagonal(m_boxScene);
        m_fNearClip = 0.001f * fDiagonal;
        m_fFarClip = 12.0f * fDiagonal;
    }
    for (int i = 0; i < knViews; ++i)
    {
        if (bAllViews || i == m_nActiveView)
            GetProjection(i)->FrameSelection(boxSelection, vecRight, vecUp, m_fZoomSelectedBias);
    }
    m_bViewChanged = true;
}

void C3dDisplaySystem::StartClickPlacement(ZelDisplayObject* pObject, int nMode)
{
    m_pClickPlaceObject = pObject;
    m_eClickPlaceMode = nMode;
    RequestAppRedraw();
}

void C3dDisplaySystem::UpdateManipulator()
{
    std::vector<ZelDisplayObject*> apSelection;
    for (ZelDisplayObject* pObject : m_vecObjects)
    {
        CollectSelectedDisplayObjects(pObject, apSelection);
        // An anchor follows its node: selecting the node (or the node's owner) selects its handle.
        auto* pAnchor = dynamic_cast<CAnchor*>(pObject);
        auto* pTarget = pAnchor != nullptr ? dynamic_cast<ZelDisplayObject*>(pAnchor->GetNode()) : nullptr;
        // An anchor that is itself selected is excluded here, so this branch adds only handles
        // selected by way of their node or its parent.
        if (pTarget != nullptr && !pAnchor->IsSelected() &&
            (pTarget->IsSelected() || (pTarget->GetParent() != nullptr && pTarget->GetParent()->IsSelected())))
            apSelection.push_back(pAnchor);
    }
    m_pNodeManipulator->UpdateVertexGizmo();
    const SCameraView& view = *GetActiveView();
    if (m_pNodeManipulator->IsFreehandDrawing() && m_pTreeModel != nullptr && m_pTreeModel->GetFocusNode() != nullptr)
    {
        // During freehand drawing the transform manipulator follows the vertex gizmo instead of
        // the selection; without a gizmo object its placement is left unchanged.
        if (ZelDisplayObject* pGizmo = m_pNodeManipulator->GetVertexGizmoObject())
            m_pTransformManipulator->UpdatePlacement(view, {pGizmo});
    }
    else
    {
        m_pTransformManipulator->UpdatePlacement(view, apSelection);
    }
    int nX = 0;
    int nY = 0;
    ConvertMouseToProjectionCoordinates(m_mouse, nX, nY);
    // In growth mode no node may stay in editing, so the edited node is cleared and the node
    // manipulator is attached to an empty list instead of the selection.
    if (m_pTreeModel != nullptr && m_pTreeModel->GetTimelineData().m_bGrowth)
    {
        m_pTreeModel->SetEditedNode(nullptr);
        m_pNodeManipulator->Attach({}, nX, nY, view);
        return;
    }
    m_pNodeManipulator->Attach(apSelection, nX, nY, view);
}
