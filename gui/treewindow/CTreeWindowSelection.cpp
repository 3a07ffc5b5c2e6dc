/*
 * Lists, deletes and deselects what is selected in the tree window, and keeps its anchors in step
 * with that selection. The selected state sits on the objects, so most steps walk one of the
 * model's lists and ask IsSelected. AttachAnchor creates anchors, m_apSceneAnchors holds them and
 * DeleteSceneAnchor frees them, so a path that frees one must also drop its pointer from that
 * list. DeleteSelection depends on its order: the collision thread stops first, and the model's
 * own selected objects go last.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "render/CNodeManipulator.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CAnchor.h"
#include "scene/helpers/CGeoCapture.h"
#include "scene/helpers/IAnchorSubject.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <algorithm>

namespace
{
// The subject an anchor would stand for: only nodes carry anchor values.
IAnchorSubject* AnchorSubjectOf(ZelDisplayObject* pObject)
{
    // The cast also takes null and then returns null, so callers need just one check for both a
    // missing object and one that cannot carry an anchor.
    return dynamic_cast<IAnchorSubject*>(pObject);
}

// An anchor whose subject is not a CNode counts as unselected, because the cast gives null.
bool IsSubjectSelected(const CAnchor* pAnchor)
{
    auto* pNode = dynamic_cast<CNode*>(pAnchor->GetNode());
    return pNode != nullptr && pNode->IsSelected();
}
} // namespace

// Appends to the caller's list without clearing it. The window itself is added only if it is
// selected and no other source added anything.
void CTreeWindow::GetSelectedObjects(std::vector<ZelBase*>& apObjects)
{
    const size_t nBefore = apObjects.size();
    CTreeModel& model = GetModel();
    for (ZelDisplayObject* pHelper : {static_cast<ZelDisplayObject*>(model.GetLight()),
                                      static_cast<ZelDisplayObject*>(model.GetFan()), model.GetAxis()})
    {
        if (pHelper != nullptr && pHelper->IsSelected())
            apObjects.push_back(pHelper);
    }
    CollectSelectedDisplayObjects(apObjects);
    std::vector<ZelDisplayObject*> apSelection;
    model.GetSelection(apSelection, false);
    // The views show the model's scene objects too: each is listed once.
    for (ZelDisplayObject* pObject : apSelection)
    {
        // The search starts at nBefore, so what the caller already had in the list does not
        // suppress an object. With two earlier entries it begins at the third.
        if (std::find(apObjects.begin() + std::ptrdiff_t(nBefore), apObjects.end(), pObject) == apObjects.end())
            apObjects.push_back(pObject);
    }
    if (apObjects.size() == nBefore && IsSelected())
        apObjects.push_back(this);
}

void CTreeWindow::DeleteSelection()
{
    // A selected vertex set is deleted first and alone.
    if (DeleteManipulatorSelection())
        return;

    CTreeModel& model = GetModel();
    // The thread has to be stopped before the first force or collision object is taken out below.
    model.StopCollisionThread();

    bool bForceRemoved = false;
    for (CForceObject* pForce : model.GetForces())
    {
        if (pForce != nullptr && pForce->IsSelected())
        {
            RemoveObject(pForce);
            bForceRemoved = true;
        }
    }
    if (bForceRemoved)
    {
        // The root is invalidated and the compute flagged once after the loop, however many forces
        // were removed.
        if (CNode* pRoot = model.GetStartNode())
            pRoot->Invalidate();
        model.SetNeedsCompute();
    }

    for (ZelDisplayObject* pObject : model.GetCollisionObjects())
    {
        if (pObject != nullptr && pObject->IsSelected())
            RemoveObject(pObject);
    }

    // Anchors of deleted or selected objects: the window made them, so it deletes them.
    std::vector<CAnchor*> apKept;
    for (CAnchor* pAnchor : m_apSceneAnchors)
    {
        // This reads the subject's node through the anchor, so it has to run before
        // model.DeleteSelectedObjects further down.
        if (pAnchor->IsSelected() || IsSubjectSelected(pAnchor))
            DeleteSceneAnchor(pAnchor);
        else
            apKept.push_back(pAnchor);
    }
    m_apSceneAnchors.swap(apKept);

    for (ZelDisplayObject* pCamera : model.GetSceneCameras())
    {
        if (pCamera != nullptr && pCamera->IsSelected())
        {
            RemoveObject(pCamera);
            DropSceneCamera(pCamera);
        }
    }

    for (ZelDisplayObject* pProjector : model.GetProjectors())
    {
        if (pProjector != nullptr && pProjector->IsSelected())
            RemoveObject(pProjector);
    }

    // Start and end of a geometry capture always go together.
    for (ZelDisplayObject* pHelper : model.GetGeoCaptures())
    {
        auto* pCapture = dynamic_cast<CGeoCapture*>(pHelper);
        // Marking and removing are separate passes because the buddy may stand earlier in the
        // list. If only the second of two buddies is selected, a single pass would already have
        // gone past the first.
        if (pCapture != nullptr && pCapture->IsSelected() && pCapture->GetBuddy() != nullptr)
            pCapture->GetBuddy()->SetSelected(true);
    }
    for (ZelDisplayObject* pHelper : model.GetGeoCaptures())
    {
        if (pHelper != nullptr && pHelper->IsSelected())
            RemoveObject(pHelper);
    }

    model.DeleteSelectedObjects();

    m_pManipulator->ResetDragState();
    UpdateToolbar();
}

void CTreeWindow::AfterUndo()
{
    // The restored document holds objects of its own; anchors of the old ones go.
    for (CAnchor* pAnchor : m_apSceneAnchors)
        DeleteSceneAnchor(pAnchor);
    m_apSceneAnchors.clear();
    // The restored nodes may stand elsewhere: the gizmos follow them before the pointer moves.
    m_pManipulator->MarkHandlesDirty();
}

// Does not touch m_apSceneAnchors; the caller takes the pointer out. RemoveObject comes first
// because it still needs a live anchor.
void CTreeWindow::DeleteSceneAnchor(CAnchor* pAnchor)
{
    RemoveObject(pAnchor);
    delete pAnchor;
}

// An edit mode already in use is kept; node editing is entered only when the manipulator has no
// mode.
void CTreeWindow::StartClickPlacement(ZelDisplayObject* pObject, int nMode)
{
    if (m_pManipulator->GetMode() == CNodeManipulator::knModeNone)
        m_pManipulator->EnterNodeEditMode(false);
    ArmClickPlacement(pObject, nMode);
}

// The flag goes to the helpers and the model's objects, while anchors and display objects are
// deselected for either value.
void CTreeWindow::SelectionChanged(bool bSelected)
{
    CTreeModel& model = GetModel();
    for (ZelDisplayObject* pHelper : {static_cast<ZelDisplayObject*>(model.GetLight()),
                                      static_cast<ZelDisplayObject*>(model.GetFan()), model.GetAxis()})
    {
        if (pHelper != nullptr)
            pHelper->SetSelected(bSelected);
    }
    model.SetAllSelected(bSelected, false);
    for (CAnchor* pAnchor : m_apSceneAnchors)
        pAnchor->SetSelected(false);
    DeselectDisplayObjects();
}

// The object's own selected flag decides: a selected subject gets a new anchor, an unselected one
// loses its anchor.
void CTreeWindow::AttachAnchor(ZelDisplayObject* pObject, bool bSkip)
{
    if (bSkip || pObject == nullptr)
        return;
    if (!pObject->IsSelected())
    {
        RemoveAnchor(pObject);
        return;
    }
    IAnchorSubject* pSubject = AnchorSubjectOf(pObject);
    if (pSubject == nullptr)
        return;
    auto* pAnchor = new CAnchor(&GetModel());
    pAnchor->Attach(pSubject);
    SMatrix4x4 matIdentity;
    matIdentity.SetIdentity();
    m_display.DrawObject(pAnchor, matIdentity);
    m_apSceneAnchors.push_back(pAnchor);
    AddObject(pAnchor);
}

void CTreeWindow::RemoveAnchor(ZelDisplayObject* pObject)
{
    IAnchorSubject* pSubject = AnchorSubjectOf(pObject);
    if (pSubject == nullptr)
        return;
    const auto it = std::find_if(m_apSceneAnchors.begin(), m_apSceneAnchors.end(),
                                 [pSubject](const CAnchor* pAnchor) { return pAnchor->GetNode() == pSubject; });
    if (it == m_apSceneAnchors.end())
        return;
    CAnchor* pAnchor = *it;
    // The entry leaves the list before the anchor is freed, with the pointer kept in a local, so
    // the list never holds a freed anchor.
    m_apSceneAnchors.erase(it);
    DeleteSceneAnchor(pAnchor);
}
