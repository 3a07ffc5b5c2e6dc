#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelDisplayObject.h"
#include "model/CTreeModel.h"
#include "render/CNodeManipulator.h"
#include "scene/helpers/CEditHelper.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"

#include <algorithm>

void CTreeWindow::AttachDisplaySystem()
{
    CTreeModel& model = GetModel();
    AddObject(model.GetLight());
    AddObject(model.GetFan());
    AddObject(model.GetAxis());
    AddObject(m_pEditHelper);
}

void CTreeWindow::DetachDisplaySystem()
{
    CTreeModel& model = GetModel();
    RemoveObject(model.GetLight());
    RemoveObject(model.GetFan());
    RemoveObject(model.GetAxis());
    RemoveObject(m_pEditHelper);
}

void CTreeWindow::AddObject(ZelDisplayObject* pObject)
{
    if (pObject != nullptr && !IsShowing(pObject))
        m_apShownObjects.push_back(pObject);
}

void CTreeWindow::RemoveObject(ZelDisplayObject* pObject)
{
    std::erase(m_apShownObjects, pObject);
}

void CTreeWindow::AddSceneObject(ZelDisplayObject* pObject)
{
    AddObject(pObject);
}

bool CTreeWindow::IsShowing(const ZelDisplayObject* pObject) const
{
    return std::find(m_apShownObjects.begin(), m_apShownObjects.end(), pObject) != m_apShownObjects.end();
}

void CTreeWindow::ForgetDisplayObject(ZelBase* pObject)
{
    if (auto* pDisplay = dynamic_cast<ZelDisplayObject*>(pObject))
        RemoveObject(pDisplay);
}

void CTreeWindow::RefreshGizmo()
{
}

void CTreeWindow::ApplyDisplaySettings()
{
}

void CTreeWindow::UpdateClipPlanes()
{
}

void CTreeWindow::ResizeViews(int /*nWidth*/, int /*nHeight*/)
{
}

void CTreeWindow::ScaleProjections(float /*fFactor*/)
{
}

void CTreeWindow::EndGizmoDrag()
{
}

float CTreeWindow::GetAutomaticFarDistance() const
{
    // Twelve scene diagonals once a scene box is known; this before.
    return 100.0f;
}

void CTreeWindow::ZoomViews(bool /*bAll*/, bool /*bAllViews*/)
{
}

void CTreeWindow::SetActiveProjection(int /*nProjection*/)
{
}

void CTreeWindow::SaveViewSettings(ZelMasterXMLInterface& /*xml*/)
{
}

void CTreeWindow::LoadViewSettings(ZelMasterXMLInterface& /*xml*/)
{
}

void CTreeWindow::CollectSelectedDisplayObjects(std::vector<ZelBase*>& apObjects)
{
    CTreeModel& model = GetModel();
    for (ZelDisplayObject* pObject : m_apShownObjects)
    {
        // The model's own helpers and lists are collected from the model.
        if (pObject == model.GetLight() || pObject == model.GetFan() ||
            pObject == model.GetAxis())
            continue;
        if (pObject->IsSelected() && std::find(apObjects.begin(), apObjects.end(), pObject) == apObjects.end())
            apObjects.push_back(pObject);
    }
}

void CTreeWindow::DeselectDisplayObjects()
{
    for (ZelDisplayObject* pObject : m_apShownObjects)
        pObject->SetSelected(false);
}

bool CTreeWindow::DeleteManipulatorSelection()
{
    return false;
}

void CTreeWindow::DropSceneCamera(ZelDisplayObject* /*pCamera*/)
{
}

void CTreeWindow::UpdateToolbar()
{
}

void CTreeWindow::ArmClickPlacement(ZelDisplayObject* /*pObject*/, int /*nMode*/)
{
}

void CTreeWindow::DragCaptureCamera(float /*fLeftX*/, float /*fLeftY*/, float /*fMiddleX*/, float /*fMiddleY*/)
{
}
