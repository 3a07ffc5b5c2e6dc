#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelMouseState.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/SAssetDrop.h"

#include <QByteArray>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointF>
#include <QStringList>

#include <cstring>

void CTreeWindow::DragMoveEvent(QDragMoveEvent* pEvent)
{
    if (pEvent == nullptr)
        return;
    // The next frame's pick finds what lies under the drag: it is outlined and takes the drop.
    m_display.RequestPick(C3dDisplaySystem::PICK_HOVER_ANY);
    ZelSysApp* pApp = ZelSysApp::Get();
    const QPointF point = pEvent->position();
    const float fX = pApp != nullptr ? pApp->ScaleForDisplay(float(point.x())) : float(point.x());
    const float fY = pApp != nullptr ? pApp->ScaleForDisplay(float(point.y())) : float(point.y());
    ZelMouseState mouse = m_display.GetMouseState();
    mouse.SetPosition(fX, float(m_uHeight) - fY);
    // No distance moved: the button that holds the drag turns no camera.
    bool bReanchor = false;
    m_display.MouseMove(mouse, 0.0f, 0.0f, bReanchor, 1.0f);
    RequestRedraw();
}

void CTreeWindow::DropEvent(QDropEvent* pEvent)
{
    CTreeModel& model = GetModel();
    const QMimeData* pData = pEvent != nullptr ? pEvent->mimeData() : nullptr;
    const QStringList astrFormats = pData != nullptr ? pData->formats() : QStringList();
    if (!astrFormats.isEmpty())
    {
        // A mesh dropped over empty space becomes a force where the pointer ray meets the scene.
        float afRay[6] = {};
        m_display.ComputeClickPosition(afRay);
        SetPickRay(SVector3(afRay[0], afRay[1], afRay[2]), SVector3(afRay[3], afRay[4], afRay[5]));
        const QByteArray abyPayload = pData->data(astrFormats.front());
        SAssetDrop drop;
        if (abyPayload.size() == qsizetype(sizeof(drop)))
        {
            std::memcpy(&drop, abyPayload.constData(), sizeof(drop));
            model.DropAsset(drop, model.GetHoverObject());
            RequestRedraw();
        }
    }
    model.SetHoverObject(nullptr);
}
