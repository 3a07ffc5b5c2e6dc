/*
 * Shows the scene through a camera object that belongs to the model, and forwards mouse input and
 * framing to it. MovableCamera is the gate for all of these: without a camera, or with one whose
 * frozen mode is not 0, the handlers return false and framing does nothing. A document stores the
 * camera as an index. ReadXml only keeps that number, and ResolveCamera turns it into a pointer
 * later, when the view is set up.
 */
#include "render/views/CCamera.h"

#include "framework/Zel3dCamera.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"

#include <vector>

namespace
{

// The camera objects a camera view can look through: those among the active model's cameras.
std::vector<Zel3dCamera*> CameraObjects()
{
    // The order of this list gives the saved index its meaning, so WriteXml and ResolveCamera must
    // both use it. Objects that are not a Zel3dCamera are left out and take up no index. Without
    // an application or an active model the list is empty.
    std::vector<Zel3dCamera*> apCameras;
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel* pModel = pApp != nullptr ? pApp->GetActiveTreeModel(false) : nullptr;
    if (pModel == nullptr)
        return apCameras;
    for (ZelDisplayObject* pObject : pModel->GetSceneCameras())
    {
        if (Zel3dCamera* pCamera = dynamic_cast<Zel3dCamera*>(pObject))
            apCameras.push_back(pCamera);
    }
    return apCameras;
}

} // namespace

CCamera::CCamera(ZelGrid* pGrid, SCameraView* pView, Zel3dCamera* pCamera) : CProjection(pGrid, pView), m_pCamera(pCamera)
{
}

CCamera::~CCamera() = default;

QString CCamera::GetName()
{
    return m_pCamera != nullptr ? m_pCamera->GetName() : QStringLiteral("No camera specified");
}

Zel3dCamera* CCamera::MovableCamera() const
{
    return m_pCamera != nullptr && m_pCamera->GetFrozenMode() == 0 ? m_pCamera : nullptr;
}

void CCamera::ResolveCamera()
{
    // -1 means that no index is waiting, so ordinary set-ups leave here without building the list.
    if (m_nCameraIndex == -1)
        return;
    const std::vector<Zel3dCamera*> apCameras = CameraObjects();
    // With three cameras, indices 0 to 2 resolve. Anything else, including negative values other
    // than -1, counts as missing.
    if (m_nCameraIndex >= 0 && std::size_t(m_nCameraIndex) < apCameras.size())
    {
        m_pCamera = apCameras[std::size_t(m_nCameraIndex)];
        m_nCameraIndex = -1;
        return;
    }
    // The index is kept after a failure, so each later set-up tries again and finds a camera that
    // joins the model afterwards. The flag keeps those retries from repeating the warning.
    if (!m_bReportedIndex)
    {
        m_bReportedIndex = true;
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>Camera view: camera %d of the document is missing.\n",
                                m_nCameraIndex);
    }
}

void CCamera::FrameScene(const SVector3& vecRight, const SVector3& vecUp, float fBias)
{
    if (Zel3dCamera* pCamera = MovableCamera())
        pCamera->FrameBox(m_boxExtents, vecRight, vecUp, fBias);
}

void CCamera::FrameSelection(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias)
{
    if (Zel3dCamera* pCamera = MovableCamera())
        pCamera->FrameBox(box, vecRight, vecUp, fBias);
}

void CCamera::ObjectRemoved(ZelDisplayObject* pObject)
{
    // The pointer is not owned, so it must be dropped before the object goes away. The view then
    // carries on with its default projection and the name for a missing camera.
    if (pObject == m_pCamera)
        m_pCamera = nullptr;
}

bool CCamera::StepAnimation()
{
    // Asks the camera itself and not MovableCamera, so a frozen camera still reports a running
    // animation.
    return m_pCamera != nullptr && m_pCamera->IsAnimating();
}

bool CCamera::OnLeftDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive, int nModifier)
{
    Zel3dCamera* pCamera = MovableCamera();
    // The check comes before the base class call, so a press on a frozen camera does not reach
    // CProjection either. The other button and move handlers follow the same pattern.
    if (pCamera == nullptr)
        return false;
    CProjection::OnLeftDown(nX, nY, mouse, bInteractive, nModifier);
    pCamera->OnPress(mouse);
    return true;
}

bool CCamera::OnLeftUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    Zel3dCamera* pCamera = MovableCamera();
    if (pCamera == nullptr)
        return false;
    CProjection::OnLeftUp(nX, nY, mouse, bInteractive);
    pCamera->OnRelease(mouse);
    return true;
}

bool CCamera::OnMiddleDown(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    Zel3dCamera* pCamera = MovableCamera();
    if (pCamera == nullptr)
        return false;
    CProjection::OnMiddleDown(nX, nY, mouse, bInteractive);
    pCamera->OnPress(mouse);
    return true;
}

bool CCamera::OnMiddleUp(int nX, int nY, const ZelMouseState& mouse, bool bInteractive)
{
    Zel3dCamera* pCamera = MovableCamera();
    if (pCamera == nullptr)
        return false;
    CProjection::OnMiddleUp(nX, nY, mouse, bInteractive);
    pCamera->OnRelease(mouse);
    return true;
}

bool CCamera::OnMouseMove(int nX, int nY, int nDeltaX, int nDeltaY, const ZelMouseState& mouse, bool bInteractive,
                          bool& bChanged)
{
    Zel3dCamera* pCamera = MovableCamera();
    if (pCamera == nullptr)
        return false;
    CProjection::OnMouseMove(nX, nY, nDeltaX, nDeltaY, mouse, bInteractive, bChanged);
    // bChanged is only ever raised here, so a change reported by the base class is not lost when
    // the camera did not move.
    if (pCamera->OnMove(mouse, float(nDeltaX), float(nDeltaY)))
        bChanged = true;
    return true;
}

bool CCamera::OnMouseWheel(int /*nX*/, int /*nY*/, int nDelta, const ZelMouseState& mouse, bool /*bInteractive*/)
{
    Zel3dCamera* pCamera = MovableCamera();
    if (pCamera == nullptr)
        return false;
    // The base class is not called for the wheel, and the event counts as handled whatever OnWheel
    // returns.
    pCamera->OnWheel(mouse, std::int16_t(nDelta));
    return true;
}

void CCamera::WriteXml(ZelMasterXMLInterface& xml)
{
    CProjection::WriteXml(xml);
    // No entry is written without a camera. ReadXml then falls back to -1, the same value that is
    // written for a camera outside the active model's list.
    if (m_pCamera == nullptr)
        return;
    const std::vector<Zel3dCamera*> apCameras = CameraObjects();
    int nIndex = -1;
    for (std::size_t i = 0; i < apCameras.size(); ++i)
    {
        if (apCameras[i] == m_pCamera)
            nIndex = int(i);
    }
    xml.SetChildInt("Camera_Index", nIndex);
}

bool CCamera::ReadXml(ZelMasterXMLInterface& xml)
{
    CProjection::ReadXml(xml);
    m_nCameraIndex = xml.GetChildInt("Camera_Index", -1);
    // Cleared for each read, so a bad index in the next document gets its own warning.
    m_bReportedIndex = false;
    // True means that an index is waiting, not that its camera exists; that shows only in
    // ResolveCamera.
    return m_nCameraIndex != -1;
}
