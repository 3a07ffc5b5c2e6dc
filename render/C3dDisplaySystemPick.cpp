/*
 * Finds what lies under the pointer by drawing into a shared offscreen framebuffer, and acts on
 * it. PickPass reads the request left by the mouse handlers and combines two searches: RayPick for
 * the tree's nodes and generators, DepthPick for the other objects and the control points. The hit
 * that wins is selected, dragged, hovered over, or used to start a stroke or click placement.
 * m_fPickedDepth links the steps: it must be set before the pointer is unprojected to a world
 * point. Every pass ends by dropping the request and restoring the caller's framebuffer.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/CArborvaneBaseObject.h"
#include "framework/SCameraView.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelSysApp.h"
#include "mesh/SRayHit.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "render/CDepthFramebuffer.h"
#include "render/views/CProjection.h"
#include "render/views/ViewUnprojection.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// The one offscreen framebuffer of every pick pass in the process, with the display system that made
// it: the passes run one at a time on the interface thread.
struct SPickFramebuffer
{
    std::unique_ptr<CDepthFramebuffer> m_pFramebuffer;
    const C3dDisplaySystem* m_pMaker = nullptr;
    bool m_bInvalid = false;
};

SPickFramebuffer& PickFramebuffer()
{
    static SPickFramebuffer s_framebuffer;
    return s_framebuffer;
}

bool IsLightOrFan(ZelDisplayObject* pObject)
{
    return dynamic_cast<ZelLight*>(pObject) != nullptr || dynamic_cast<CFan*>(pObject) != nullptr;
}

// Control points sit on a spine inside the skin but are drawn over the tree: the icon under the
// pointer is what the user means, whatever lies nearer in depth.
bool IsDrawnOverTree(const ZelDisplayObject* pObject)
{
    return dynamic_cast<const CControlPoint*>(pObject) != nullptr;
}

// The model's objects that are not in the display's own list (its control points).
std::vector<ZelDisplayObject*> ModelPickables(const CTreeModel* pModel)
{
    std::vector<ZelDisplayObject*> apObjects;
    if (pModel != nullptr)
        pModel->CollectPickableObjects(apObjects);
    return apObjects;
}

} // namespace

// Sets a flag and makes no GL call; the next PickPass replaces the framebuffer.
void C3dDisplaySystem::InvalidatePickFramebuffer()
{
    PickFramebuffer().m_bInvalid = true;
}

// Asks the tree model for the node or generator at the pointer's pixel. On a miss both pointers
// are null and the depth is 1, the far end of the range. The view is left in pick mode, even after
// an early return; PickPass turns that off when it finishes.
bool C3dDisplaySystem::RayPick(bool bWholeNode, ZelDisplayObject*& pNode, ZelDisplayObject*& pObject, float& fDepth)
{
    pNode = nullptr;
    pObject = nullptr;
    fDepth = 1.0f;
    m_nPickPixelX = m_mouse.GetX();
    m_nPickPixelY = m_mouse.GetY();
    SCameraView& view = *GetView(m_nDrawView);
    view.m_bPickMode = true;
    // Pixels run from 0 to size minus 1: with a width of 800, 799 is accepted and 800 refused.
    if (m_pTreeModel == nullptr || !m_bPickPointerInView || m_nPickPixelX < 0 || m_nPickPixelY < 0 ||
        m_nPickPixelX >= int(m_nWidth) || m_nPickPixelY >= int(m_nHeight))
        return false;
    CGenerator* pGenerator = nullptr;
    CNode* pHitNode = nullptr;
    // Pick colours carry no alpha: the view's alpha test would throw every one away.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_ALPHA_TEST);
    const bool bPicked =
        m_pTreeModel->PickAt(pGenerator, pHitNode, view, m_nPickPixelX, m_nPickPixelY, bWholeNode, false);
    // Popped before the result is tested, so that a miss also restores the alpha test.
    glPopAttrib();
    if (!bPicked)
        return false;
    // The pick drawing leaves its depth behind: that is the hit's window depth.
    GLfloat fHitDepth = 1.0f;
    // Must be read before the caller clears the framebuffer for its next search.
    glReadPixels(m_nPickPixelX, m_nPickPixelY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &fHitDepth);
    fDepth = fHitDepth;
    pNode = pHitNode;
    pObject = pHitNode != nullptr ? static_cast<ZelDisplayObject*>(pHitNode) : static_cast<ZelDisplayObject*>(pGenerator);
    return pObject != nullptr;
}

// Draws the listed objects and the extra ones one by one and lets m_depthPick test each after it
// is drawn. Leaves the result in m_pPickedObject and m_fPickedDepth, which are also rewritten when
// the pointer is outside the view.
void C3dDisplaySystem::DepthPick(const std::vector<ZelDisplayObject*>& apExtra)
{
    const int nX = m_mouse.GetX();
    const int nY = m_mouse.GetY();
    m_depthPick.Begin(nX, nY);
    // A pointer outside the view picks nothing, whatever the driver reads back there.
    if (m_bPickPointerInView && nX >= 0 && nY >= 0 && nX < int(m_nWidth) && nY < int(m_nHeight))
    {
        glMatrixMode(GL_MODELVIEW);
        for (ZelDisplayObject* pObject : m_vecObjects)
        {
            // The tree is left to RayPick; drawing it here would report the whole model and not a
            // node.
            if (dynamic_cast<CTreeModel*>(pObject) == nullptr)
                DepthPickObjects(pObject);
        }
        for (ZelDisplayObject* pObject : apExtra)
            DepthPickObjects(pObject);
    }
    m_pPickedObject = m_depthPick.GetPickedObject();
    m_fPickedDepth = m_depthPick.GetPickedDepth();
}

// Draws and tests one object, then goes down to its children. While a click placement mode is on
// it does nothing, so no object competes with the tree hit.
void C3dDisplaySystem::DepthPickObjects(ZelDisplayObject* pObject)
{
    if (m_eClickPlaceMode != 0)
        return;
    if (!pObject->IsHiddenOrIsolated())
    {
        glPushMatrix();
        SMatrix4x4 matWorld;
        pObject->GetWorldMatrix(matWorld);
        // Each object multiplies its own world matrix onto the view's, so the matrix is popped
        // before the children are visited: nested, a parent's transform would count twice.
        glMultMatrixf(matWorld.m_afData);
        if (IsShownKind(pObject))
        {
            const SCameraView& view = *GetView(m_nDrawView);
            pObject->Draw(knDrawLevel, false, view, false);
            pObject->Draw(knDrawLevel, false, view, true);
            m_depthPick.TestObject(pObject);
        }
        glPopMatrix();
    }
    // Hiding an object alone does not take its children out of the search: they are skipped when
    // it is inactive as well, or when it is a node.
    if ((pObject->IsHiddenOrIsolated() && pObject->IsInactive()) || pObject->IsNode())
        return;
    for (ZelDisplayObject* pChild : pObject->GetChildList())
        DepthPickObjects(pChild);
}

// Runs one pick request from start to end: prepare the framebuffer, narrow drawing to one pixel,
// search, act on the result, restore the GL state. The request is cleared on each way out, so it
// is answered once.
void C3dDisplaySystem::PickPass()
{
    m_pPickedForEdit = nullptr;
    LeaveShaderProgram();
    // The frame goes on in whatever framebuffer the caller draws into, not the context's default.
    // Read before the shared one is made: a new framebuffer object is left bound.
    GLint nCallerFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nCallerFramebuffer);
    SPickFramebuffer& shared = PickFramebuffer();
    // Sizes are raised to at least 1 because an attachment of zero size leaves a framebuffer
    // incomplete.
    const int nWidth = int(std::max(m_nWidth, 1u));
    const int nHeight = int(std::max(m_nHeight, 1u));
    if (shared.m_pFramebuffer == nullptr || shared.m_bInvalid || shared.m_pMaker != this ||
        shared.m_pFramebuffer->GetWidth() != nWidth || shared.m_pFramebuffer->GetHeight() != nHeight)
    {
        // Freed before the new one is built; make_unique alone would hold both at once until the
        // assignment.
        shared.m_pFramebuffer.reset();
        shared.m_pFramebuffer = std::make_unique<CDepthFramebuffer>(nWidth, nHeight);
        shared.m_pMaker = this;
        shared.m_bInvalid = false;
    }
    // No scissor or clear state has changed yet, so a failed bind only restores the caller's
    // framebuffer and drops the request.
    if (!shared.m_pFramebuffer->Bind())
    {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nCallerFramebuffer));
        m_ePickRequest = PICK_NONE;
        return;
    }
    // Every read-back of the pass is the pointer's pixel: the rasteriser fills only that one. A
    // pointer outside the view is neither drawn for nor read back.
    GLint anScissor[4] = {0, 0, nWidth, nHeight};
    glGetIntegerv(GL_SCISSOR_BOX, anScissor);
    const GLboolean bScissor = glIsEnabled(GL_SCISSOR_TEST);
    // The pass clears to white; the frame clears its views to the background after it.
    GLfloat afClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, afClearColor);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box also limits glClear, so each clear below touches one pixel. Outside the view
    // the box is 0 by 0, and nothing is written.
    glScissor(m_mouse.GetX(), m_mouse.GetY(), m_bPickPointerInView ? 1 : 0, m_bPickPointerInView ? 1 : 0);
    SCameraView& view = *GetView(m_nDrawView);
    const int eRequest = m_ePickRequest;
    const bool bPlacementPending = m_eClickPlaceMode != 0;
    ZelSysApp* pApp = ZelSysApp::Get();
    // Has to run on every way out from here on; otherwise the one-pixel scissor box and the white
    // clear colour would stay in force for the frame.
    auto Finish = [&]() {
        glScissor(anScissor[0], anScissor[1], anScissor[2], anScissor[3]);
        if (bScissor == GL_FALSE)
            glDisable(GL_SCISSOR_TEST);
        glClearColor(afClearColor[0], afClearColor[1], afClearColor[2], afClearColor[3]);
        view.m_bPickMode = false;
        view.m_bForcePlacement = false;
        view.m_bClickPlacement = false;
        LeaveShaderProgram();
        shared.m_pFramebuffer->Release();
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nCallerFramebuffer));
        m_ePickRequest = PICK_NONE;
    };

    if (eRequest == PICK_CLICK && m_pPickRequester != nullptr)
    {
        DeliverPick();
        Finish();
        return;
    }
    // Freehand handles get the click before the deselection below, so grabbing one keeps the
    // selection.
    if (eRequest == PICK_CLICK && !bPlacementPending && m_bPickPointerInView &&
        m_pNodeManipulator->IsFreehandDrawing() && m_pNodeManipulator->BeginDrag(m_mouse.GetX(), m_mouse.GetY(), view))
    {
        m_pPickedNode = m_pNodeManipulator->GetToolNode();
        Finish();
        return;
    }
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A plain click starts from an empty selection. Ctrl, Shift, Alt and T each keep it, since the
    // steps below add to it, toggle in it or only deal with the gizmo.
    if (eRequest == PICK_CLICK && !bPlacementPending && pApp != nullptr && !pApp->IsCtrlDown() &&
        !pApp->IsShiftDown() && !pApp->IsAltDown() && !pApp->IsKeyDown('T'))
        pApp->DeselectAll();

    ZelDisplayObject* pNode = nullptr;
    ZelDisplayObject* pObject = nullptr;
    float fRayDepth = 1.0f;
    switch (eRequest)
    {
    case PICK_CLICK:
    {
        if (bPlacementPending)
            view.m_bClickPlacement = true;
        m_pPickedNode = nullptr;
        const bool bHit = RayPick(true, pNode, pObject, fRayDepth);
        // The ray pick drew into the framebuffer: the depth pick starts from a clean one.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DepthPick(ModelPickables(m_pTreeModel));
        // With T held the click hands the hit point to the gizmo and selects nothing. Depths of
        // exactly 0 or 1 are refused, as they lie on the clip planes and give no surface point.
        if (pApp != nullptr && pApp->IsKeyDown('T'))
        {
            if (bHit && fRayDepth > 0.0f && fRayDepth < 1.0f)
            {
                m_fPickedDepth = fRayDepth;
                ComputePickPoint();
                float afRay[6];
                ComputeClickPosition(afRay);
                m_pTransformManipulator->BeginDrag(m_vecPickPoint, GetActiveGrid(),
                                                   m_pPickedObject != nullptr ? m_pPickedObject : pObject, afRay);
            }
            break;
        }
        // Set when the tree alone was hit. With hits from both searches the nearer one wins: in
        // mode 0 a node at 0.4 replaces a fan at 0.6, but a control point at 0.6 stays.
        ZelDisplayObject* pCandidate = m_pPickedObject == nullptr ? pObject : nullptr;
        if (pNode == nullptr && pObject == nullptr)
            pCandidate = nullptr;
        else if (m_pPickedObject == nullptr || (m_fPickedDepth > fRayDepth && !IsDrawnOverTree(m_pPickedObject)))
        {
            if (m_pNodeManipulator->GetMode() < 1)
            {
                if (pCandidate != nullptr && pNode != nullptr)
                    m_pPickedObject = pNode;
                else if (pCandidate != nullptr)
                {
                    m_pNodeManipulator->EnterNodeEditMode(1);
                    m_pPickedObject = pObject;
                }
                else
                    m_pPickedObject = pNode;
            }
            else if (pCandidate != nullptr)
            {
                m_pPickedObject = pCandidate;
            }
            m_fPickedDepth = fRayDepth;
        }
        m_pPickedNode = pCandidate;
        // A pending placement needs just the finds; the selection is left as it is.
        if (bPlacementPending)
            break;
        m_bPickedNodeValid = true;
        if (m_pPickedObject != nullptr)
        {
            if (m_pPickedObject->IsNode())
                m_pPickedNode = m_pPickedObject;
            if (pApp != nullptr && pApp->IsAltDown())
            {
                // Alt toggles the clicked object. When that deselects it, the record of the pick
                // is dropped too, so no pick point is left on it.
                m_pPickedObject->SetSelected(!m_pPickedObject->IsSelected());
                if (!m_pPickedObject->IsSelected())
                {
                    m_pPickedNode = nullptr;
                    m_bPickedNodeValid = false;
                    m_pPickedObject = nullptr;
                }
            }
            else
            {
                if (pApp == nullptr || !pApp->IsShiftDown())
                {
                    m_pPickedForEdit = m_pPickedObject;
                    // In node and freehand editing the node clicked is the one edited: its handles
                    // show, and the focus and node commands act on it.
                    CNode* pNode = CNode::AsNodeObject(m_pPickedObject);
                    if (pNode != nullptr && m_pTreeModel != nullptr && m_pNodeManipulator->GetMode() != 0)
                        m_pTreeModel->SetEditedNode(pNode);
                }
                m_pPickedObject->SetSelected(true);
            }
        }
        if (m_pPickedObject != nullptr)
        {
            ComputePickPoint();
            if (IsLightOrFan(m_pPickedObject))
            {
                m_pTransformManipulator->SetHandleMask(56);
                m_bGizmoOnLight = true;
                // Without a pick point a double click goes to ZoomAll instead of focusing on the
                // light or fan.
                m_bHavePickPoint = false;
            }
        }
        else
        {
            m_bHavePickPoint = false;
        }
        UpdateManipulator();
        if (pApp != nullptr)
            pApp->SelectionChanged(false);
        break;
    }
    case PICK_PRESS:
    {
        view.m_bPickMode = true;
        view.m_bForcePlacement = true;
        // A press on a control point drags it.
        DepthPick(ModelPickables(m_pTreeModel));
        ZelDisplayObject* pPicked = m_pPickedObject;
        bool bMove = false;
        if (pPicked != nullptr && !IsLightOrFan(pPicked))
        {
            // A force or collision object must already be selected to be dragged, so a first press
            // on one moves nothing. Forces of type 6 are not dragged from here, nor are lights and
            // fans; other objects move at once.
            if (auto* pForce = dynamic_cast<CForceObject*>(pPicked))
                bMove = pForce->IsSelected() && pForce->GetForceType() != 6;
            else if (dynamic_cast<CCollisionObject*>(pPicked) != nullptr)
                bMove = pPicked->IsSelected();
            else
                bMove = true;
        }
        if (bMove)
        {
            // The other selected forces and collision objects move along.
            std::vector<ZelDisplayObject*> apMoved{pPicked};
            if (m_pTreeModel != nullptr)
                m_pTreeModel->CollectOtherSelectedObjects(apMoved, pPicked);
            int nWindowX = 0;
            int nWindowY = 0;
            GetPointerInWindow(nWindowX, nWindowY);
            m_placement.Begin(*GetActiveView(), nWindowX, nWindowY, m_fPickedDepth, apMoved);
        }
        else
        {
            m_placement.Reset();
        }
        break;
    }
    case PICK_PRESS_TOOL:
    {
        // A press on the last control point goes on with its stroke.
        DepthPick(ModelPickables(m_pTreeModel));
        if (dynamic_cast<CControlPoint*>(m_pPickedObject) != nullptr)
        {
            ComputePickPoint();
            ExtendHandDrawnSpine(m_pPickedObject);
            ComputePickPoint();
            break;
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (RayPick(true, pNode, pObject, fRayDepth))
        {
            const auto* pToolNode = dynamic_cast<const CNode*>(pObject);
            if (pToolNode != nullptr && pToolNode->AcceptsNodeTools())
            {
                // Stored before the tool runs: both calls below unproject the pointer from this
                // depth.
                m_fPickedDepth = fRayDepth;
                if (m_pNodeManipulator->GetTool() == 4)
                    ClickPlaceOnNode(pObject);
                else
                    BeginStrokeOnNode(pObject);
                if (m_pTreeModel != nullptr)
                    m_pTreeModel->SetHoverObject(nullptr);
            }
            else
            {
                m_bHavePickPoint = false;
            }
        }
        ComputePickPoint();
        break;
    }
    case PICK_HOVER_NODE:
    case PICK_HOVER_NODE_ALWAYS:
    {
        // A running stroke is not disturbed by hovering; PICK_HOVER_NODE_ALWAYS searches even
        // then.
        if (eRequest == PICK_HOVER_NODE && m_bFreehandActive)
            break;
        const bool bHit = RayPick(true, pNode, pObject, fRayDepth);
        if (m_pTreeModel != nullptr)
            m_pTreeModel->SetHoverObject(pObject);
        if (bHit)
        {
            m_fPickedDepth = fRayDepth;
            ComputePickPoint();
        }
        else
        {
            m_bHavePickPoint = false;
        }
        break;
    }
    case PICK_HOVER_ANY:
    {
        if (m_bFreehandActive)
            break;
        const bool bHit = RayPick(true, pNode, pObject, fRayDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DepthPick(ModelPickables(m_pTreeModel));
        // On equal depths the object wins, since the tree must be strictly nearer: 0.4 against 0.6
        // hovers the tree, 0.5 against 0.5 the object. Control points win at any depth.
        if (bHit && (m_pPickedObject == nullptr || (fRayDepth < m_fPickedDepth && !IsDrawnOverTree(m_pPickedObject))))
        {
            if (m_pTreeModel != nullptr)
                m_pTreeModel->SetHoverObject(pNode != nullptr ? pNode : pObject);
            m_fPickedDepth = fRayDepth;
        }
        else if (m_pPickedObject != nullptr)
        {
            if (m_pTreeModel != nullptr)
                m_pTreeModel->SetHoverObject(m_pPickedObject);
        }
        else
        {
            break;
        }
        ComputePickPoint();
        break;
    }
    case PICK_AHEAD:
    {
        // What a click draws; the caller puts back what it found.
        RayPick(true, pNode, pObject, fRayDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DepthPick(ModelPickables(m_pTreeModel));
        break;
    }
    case PICK_PROBE:
    {
        if (RayPick(false, pNode, pObject, fRayDepth))
        {
            // Set on a hit and not cleared on a miss, so it has to be reset before the request is
            // made.
            m_bPickHit = true;
            m_fPickedDepth = fRayDepth;
            ComputePickPoint();
        }
        else
        {
            m_bHavePickPoint = false;
        }
        break;
    }
    default:
        break;
    }
    Finish();
}

// Runs a pass for a world point without an effect on the current pick. Gives false and draws
// nothing while another request is waiting, without a tree model, or when the point has no window
// position.
bool C3dDisplaySystem::DrawPickPassAhead(const SVector3& vecWorld)
{
    double adWindow[3] = {0.0, 0.0, 0.0};
    if (m_ePickRequest != PICK_NONE || m_pTreeModel == nullptr || !ProjectToWindow(*GetActiveView(), vecWorld, adWindow))
        return false;
    // The pass leaves its finds where a click's answer is kept: all of it is put back.
    const ZelMouseState mouse = m_mouse;
    const ZelDepthPick depthPick = m_depthPick;
    ZelDisplayObject* const pPickedObject = m_pPickedObject;
    ZelDisplayObject* const pPickedForEdit = m_pPickedForEdit;
    const float fPickedDepth = m_fPickedDepth;
    const int nPickPixelX = m_nPickPixelX;
    const int nPickPixelY = m_nPickPixelY;
    const bool bPointerInView = m_bPickPointerInView;
    m_mouse.SetPosition(float(adWindow[0]), float(adWindow[1]));
    // Any member that the PICK_AHEAD branch or its searches write needs a saved copy above; a new
    // one left out would spill into the next click.
    m_ePickRequest = PICK_AHEAD;
    PickOutsideFrame();
    m_mouse = mouse;
    m_depthPick = depthPick;
    m_pPickedObject = pPickedObject;
    m_pPickedForEdit = pPickedForEdit;
    m_fPickedDepth = fPickedDepth;
    m_nPickPixelX = nPickPixelX;
    m_nPickPixelY = nPickPixelY;
    m_bPickPointerInView = bPointerInView;
    return true;
}

// ---- Strokes and click placement ----

void C3dDisplaySystem::PlaneFromPoints(float afPlane[4], const SVector3& vecP1, const SVector3& vecP2,
                                       const SVector3& vecP3)
{
    // The plane is kept as a normal and an offset, so that normal dot point plus offset is 0 on
    // it. Points (0,0,2), (1,0,2) and (0,1,2) give the normal (0,0,1) and the offset -2.
    SVector3 vecNormal = (vecP2 - vecP1).Cross(vecP3 - vecP1);
    // Three points on one line have a zero normal; it stays zero and is not divided by its length.
    if (vecNormal.Dot(vecNormal) != 0.0f)
        vecNormal = vecNormal * (1.0f / vecNormal.Length());
    afPlane[0] = vecNormal.x;
    afPlane[1] = vecNormal.y;
    afPlane[2] = vecNormal.z;
    afPlane[3] = -vecNormal.Dot(vecP1);
}

void C3dDisplaySystem::GetPendingStrokeStart(float& fPosition, float& fAngle, SVector3& vecPoint) const
{
    fPosition = m_fStrokeStartPosition;
    fAngle = m_fStrokeStartAngle;
    vecPoint = m_vecStrokePoints.empty() ? SVector3() : m_vecStrokePoints.front();
}

// Binds the waiting stroke to its node. MouseUp refits this node; with a null target it clears the
// points instead. A single point is just the start and is not passed on.
void C3dDisplaySystem::SetStrokeTarget(CNode* pTarget)
{
    m_bStrokePlacementPending = false;
    m_pStrokeTarget = pTarget;
    // Points the stroke gathered before the node existed; its start the node already has.
    if (pTarget != nullptr && m_vecStrokePoints.size() >= 2)
        pTarget->SetHandDrawnPoints(m_vecStrokePoints, 1.0f, 0);
}

// Tries to start a freehand stroke at the hit. An ordinary node takes its start from the surface
// under the pointer, the start node from its drawing plane. Each way out suppresses the click, so
// the release does not select.
void C3dDisplaySystem::BeginStrokeOnNode(ZelDisplayObject* pObject)
{
    m_pStrokeMesh = nullptr;
    m_bStrokePlacementPending = false;
    // The pass runs after the press, so the button may be up again by now; then no stroke begins.
    if (!GetActiveProjection()->IsLeftDown())
    {
        m_bFreehandActive = false;
        m_bSuppressClick = true;
        return;
    }
    const SCameraView& view = *GetActiveView();
    auto AttachmentPoint = [](CNode* pNode, float fPosition, float fAngle, int nKind, SVector3& vecPoint) {
        SMatrix3x3 matFrame;
        SMatrix3x3 matParentFrame;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        return pNode->GetAttachmentFrame(fPosition, fAngle, -1, vecPoint, matFrame, matParentFrame, fValue, fRadius,
                                         nullptr, 0, nullptr, nKind == 2);
    };
    auto* pNode = dynamic_cast<CNode*>(pObject);
    if (pNode != nullptr && pNode->AcceptsNodeTools() && !pNode->IsStartNode())
    {
        m_pStrokeMesh = pNode;
        SVector3 vecPoint;
        float fPosition = -1.0f;
        float fAngle = -1.0f;
        int nKind = 0;
        if (UnprojectPointer(m_fPickedDepth, vecPoint))
        {
            SVector3 vecStart;
            if (pNode->GetSurfaceCoordinates(vecPoint, fPosition, fAngle, nKind, view.m_vUp, view.m_vRight,
                                             view.m_vDirection) &&
                AttachmentPoint(pNode, fPosition, fAngle, nKind, vecStart))
            {
                m_bFreehandActive = true;
                m_bStrokePlacementPending = true;
                m_fStrokeStartPosition = fPosition;
                m_fStrokeStartAngle = fAngle;
                // The plane faces the viewer: it passes through the start and contains the view's
                // right and up directions, so later points can be laid on it.
                PlaneFromPoints(m_afStrokePlane, vecStart, vecStart + view.m_vRight, vecStart + view.m_vUp);
                m_vecStrokePoints.assign(1, vecStart);
                m_fStrokeOffset = 0.0f;
            }
            else
            {
                m_pStrokeMesh = nullptr;
            }
        }
        else
        {
            // No point under the pointer: no stroke, not a half-made one on the node.
            m_pStrokeMesh = nullptr;
            m_bFreehandActive = false;
        }
    }
    else if (!m_bFreehandActive && m_pTreeModel != nullptr && m_pTreeModel->GetStartNode() != nullptr)
    {
        CNode* pStart = m_pTreeModel->GetStartNode();
        SVector3 vecNear;
        SVector3 vecFar;
        if (UnprojectPointer(0.0f, vecNear) && UnprojectPointer(1.0f, vecFar))
        {
            SVector3 vecDirection = vecFar - vecNear;
            if (vecDirection.Length() != 0.0f)
                vecDirection = vecDirection * (1.0f / vecDirection.Length());
            SVector3 vecNormal(0.0f, 0.0f, 1.0f);
            float fOffset = 0.0f;
            pStart->GetDrawingPlane(vecNormal, fOffset);
            // k is negative when the ray meets the front of the plane. From (0,0,10) straight down
            // to the plane z = 0, k is -1 and t is 10. A parallel ray or one from behind gives t =
            // -1, which is refused below; this also prevents a division by zero.
            const float k = vecNormal.Dot(vecDirection);
            const float t = k < 0.0f ? -(vecNormal.Dot(vecNear) + fOffset) / k : -1.0f;
            float fPosition = -1.0f;
            float fAngle = -1.0f;
            int nKind = 0;
            SVector3 vecStart;
            if (t >= 0.0f &&
                pStart->GetSurfaceCoordinates(vecNear + vecDirection * t, fPosition, fAngle, nKind, view.m_vUp,
                                              view.m_vRight, view.m_vDirection) &&
                AttachmentPoint(pStart, fPosition, fAngle, nKind, vecStart))
            {
                m_pStrokeMesh = pStart;
                m_bFreehandActive = true;
                // The z direction takes the place of the view's up, so the stroke's plane stands
                // upright even in a tilted view.
                PlaneFromPoints(m_afStrokePlane, vecStart, vecStart + view.m_vRight,
                                vecStart + SVector3(0.0f, 0.0f, 1.0f));
                m_vecStrokePoints.assign(1, vecStart);
                m_fStrokeOffset = 0.0f;
            }
        }
    }
    if (m_bFreehandActive)
    {
        // Later points come in view pixels: the origin puts them back into the window.
        m_nStrokeOriginX = -view.m_anViewport[0];
        m_nStrokeOriginY = -view.m_anViewport[1];
        m_fStrokeMinSpacing = 0.1f;
        m_pNodeManipulator->EnterFreehandMode();
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
    m_bSuppressClick = true;
}

// Answers the object waiting in m_pPickRequester. A miss, or a hit on a generator without a node,
// returns with the requester still set, so the next click can try again.
void C3dDisplaySystem::DeliverPick()
{
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ZelDisplayObject* pNode = nullptr;
    ZelDisplayObject* pObject = nullptr;
    float fDepth = 1.0f;
    if (!RayPick(true, pNode, pObject, fDepth))
        return;
    auto* pPicked = dynamic_cast<CNode*>(pNode);
    if (pPicked == nullptr)
        return;
    // The requester may start another pick from its answer: the pending one ends first.
    CArborvaneBaseObject* pRequester = m_pPickRequester;
    if (m_nPickKind == 1)
    {
        m_pPickRequester = nullptr;
        m_nPickKind = 0;
        pRequester->OnNodePicked(pPicked);
    }
    else
    {
        // This kind does not clear the requester here, so it can receive further points.
        m_fPickedDepth = fDepth;
        ComputePickPoint();
        float afRay[6];
        ComputeClickPosition(afRay);
        pRequester->OnPointPicked(m_vecPickPoint, SVector3(afRay[0], afRay[1], afRay[2]),
                                  SVector3(afRay[3], afRay[4], afRay[5]), pPicked);
    }
    RequestAppRedraw();
}

// Continues a hand drawn spine from one of its control points. The node's points are copied into
// the stroke and the pressed point added; drawing then goes on from there, and MouseUp refits the
// node.
void C3dDisplaySystem::ExtendHandDrawnSpine(ZelDisplayObject* pControlPoint)
{
    m_bFreehandActive = false;
    auto* pPoint = dynamic_cast<CControlPoint*>(pControlPoint);
    CNode* pTarget = pPoint != nullptr ? pPoint->GetNode() : nullptr;
    if (pTarget == nullptr)
    {
        m_pStrokeTarget = nullptr;
        return;
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
    {
        // Taken before the node is changed, so that undo returns to the old spine.
        pApp->AddUndo(pTarget, QStringLiteral("Hand drawn extension"), false);
        pApp->DeselectAll();
    }
    m_bFreehandActive = true;
    if (m_pTreeModel != nullptr)
        m_pTreeModel->SetEditedNode(nullptr);
    m_pStrokeTarget = pTarget;
    // Copied by value: the control point itself is not read again, as control points are removed
    // further down.
    const SVector3 vecPoint = pPoint->GetTranslation();
    const SCameraView& drawView = *GetView(m_nDrawView);
    PlaneFromPoints(m_afStrokePlane, vecPoint, vecPoint + drawView.m_vRight, vecPoint + drawView.m_vUp);
    m_vecStrokePoints.clear();
    pTarget->CopyHandDrawnPoints(m_vecStrokePoints);
    m_vecStrokePoints.push_back(vecPoint);
    m_fStrokeOffset = 0.0f;
    int nX = 0;
    int nY = 0;
    ConvertMouseToProjectionCoordinates(m_mouse, nX, nY);
    double adWindow[3] = {0.0, 0.0, 0.0};
    ProjectToWindow(*GetActiveView(), vecPoint, adWindow);
    // Keeps the offset at which the point was grabbed. With the pointer at 105 and the point at
    // 99.6, rounded to 100, the origin is 5, and a later pixel 125 stands for 120.
    m_nStrokeOriginX = nX - int(adWindow[0] + 0.5);
    m_nStrokeOriginY = nY - int(adWindow[1] + 0.5);
    m_fStrokeMinSpacing = 0.1f * pTarget->GetStrokeSpacingBase();
    if (m_pTreeModel != nullptr)
        m_pTreeModel->RemoveControlPoints(nullptr, true);
    pTarget->UpdateHandDrawn();
}

// Adds one click spot to the node under the pointer, on its mesh or by surface coordinates.
// m_pStrokeMesh is set only after success and stays null on a miss.
void C3dDisplaySystem::ClickPlaceOnNode(ZelDisplayObject* pObject)
{
    m_pStrokeMesh = nullptr;
    auto* pNode = dynamic_cast<CNode*>(pObject);
    if (!GetActiveProjection()->IsLeftDown() || pNode == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (!pNode->SupportsClickPlace())
    {
        ZelSysApp::PrintMessage(pApp, "<warning>Click-placing not valid for this type of object.\n");
        return;
    }
    SVector3 vecPoint;
    if (!UnprojectPointer(m_fPickedDepth, vecPoint))
        return;
    const SCameraView& view = *GetActiveView();
    int nGroup = 0;
    bool bPlaced = false;
    if (pNode->ClickPlacesOnMesh())
    {
        // Mesh nodes: the ray starts one unit in front of the point.
        pNode->UpdateRayCastMesh();
        SRayHit hit;
        if (pNode->CastRay(vecPoint - view.m_vDirection, view.m_vDirection, hit))
        {
            nGroup = m_pNodeManipulator->GetClickPlaceGroup(pNode);
            // The undo step is taken only once something is placed: a miss leaves no empty step.
            if (pApp != nullptr)
                pApp->AddUndo(pNode, QStringLiteral("Click place"), false);
            pNode->AddClickSpot(hit.m_nFirstIndex, hit.m_fU, hit.m_fV, nGroup);
            bPlaced = true;
        }
        pNode->RefreshRayCast();
    }
    else
    {
        float fPosition = -1.0f;
        float fAngle = -1.0f;
        int nKind = 0;
        // Here the spot is kept as a position and an angle on the node; when the surface gives
        // none, no undo step is taken.
        if (pNode->GetSurfaceCoordinates(vecPoint, fPosition, fAngle, nKind, view.m_vUp, view.m_vRight,
                                         view.m_vDirection))
        {
            nGroup = m_pNodeManipulator->GetClickPlaceGroup(pNode);
            if (pApp != nullptr)
                pApp->AddUndo(pNode, QStringLiteral("Click place"), false);
            pNode->AddClickSpotAt(fPosition, fAngle, nGroup);
            bPlaced = true;
        }
    }
    if (!bPlaced)
        return;
    m_pStrokeMesh = pNode;
    if (m_pTreeModel != nullptr)
        m_pTreeModel->ClickPlaceTemplate(pNode->GetGenerator(), nGroup);
    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
}
