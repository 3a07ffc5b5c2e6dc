/*
 * Supplies the window's view operations: queuing text labels, stepping the capture camera,
 * zooming, finding the scene camera in use, drawing the trees of one view and adding a camera from
 * an FBX file. Labels are only collected here, in separate overlay and scene lists. Work on the
 * scene goes through the model, drawing goes through the display, and zooming or adding a camera
 * ends with a redraw request. The application object may be absent, so its pointer is tested
 * before its members are called.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/SAxisAngle.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "assets/CFbxSceneLoaderAPI.h"
#include "framework/ZelDisplayObject.h"
#include "model/CTreeModel.h"
#include "render/views/CProjection.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"

namespace
{
// afColor must point to at least four floats: the array parameter is really a pointer, so a
// shorter array would be read past its end.
SOverlayLabel MakeLabel(float fX, float fY, float fSize, int nStyle, const float afColor[4], const QString& strText)
{
    SOverlayLabel label;
    label.m_fX = fX;
    label.m_fY = fY;
    label.m_nStyle = nStyle;
    label.m_afColor = {afColor[0], afColor[1], afColor[2], afColor[3]};
    label.m_fSize = fSize;
    label.m_strText = strText;
    return label;
}
} // namespace

void CTreeWindow::QueueOverlayLabel(float fX, float fY, float fSize, int nStyle, const float afColor[4],
                                    const QString& strText)
{
    m_aOverlayLabels.push_back(MakeLabel(fX, fY, fSize, nStyle, afColor, strText));
}

void CTreeWindow::QueueSceneLabel(float fX, float fY, float fSize, int nStyle, const float afColor[4],
                                  const QString& strText)
{
    m_aSceneLabels.push_back(MakeLabel(fX, fY, fSize, nStyle, afColor, strText));
}

void CTreeWindow::RequestPropertyRefresh()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(false, false);
}

ZelTexture* CTreeWindow::GetIconTexture()
{
    // The function-local static is built on the first call and shared by every window, so callers
    // must not delete the returned pointer.
    static ZelTexture s_icon;
    return &s_icon;
}

void CTreeWindow::StepCaptureCamera(float fStep)
{
    // Capture moves the camera and light only while the style setting is 2. The drag receives its
    // four settings unscaled; fStep scales the light's turn alone.
    if (m_apSettings[VS_CAPTURE_STYLE]->GetInt() != 2)
        return;
    DragCaptureCamera(m_apSettings[VS_CAPTURE_CAMERA + 0]->GetFloat(), m_apSettings[VS_CAPTURE_CAMERA + 1]->GetFloat(),
                      m_apSettings[VS_CAPTURE_CAMERA + 2]->GetFloat(), m_apSettings[VS_CAPTURE_CAMERA + 3]->GetFloat());

    ZelSysApp* pApp = ZelSysApp::Get();
    // A negative clock marks a capture that has not started: this call stores the time and leaves
    // the light alone, so turning begins with the next call.
    if (m_fCaptureClock < 0.0f)
    {
        m_fCaptureClock = pApp != nullptr ? float(pApp->GetTime()) : 0.0f;
        return;
    }
    ZelLight* pLight = GetModel().GetLight();
    if (pLight == nullptr)
        return;
    // The light stores an axis and angle, so the turn is made on a matrix and converted back.
    // Pitch comes before azimuth, and swapping them would give another direction. A setting of 0.5
    // with fStep 0.1 passes 0.5 to the rotation.
    const SAxisAngle rotation = pLight->GetRotation();
    SMatrix3x3 matRotation;
    matRotation.RotateAxis(rotation);
    matRotation.RotateX(m_apSettings[VS_CAPTURE_LIGHT_PITCH]->GetFloat() * fStep * 10.0f);
    matRotation.RotateZ(m_apSettings[VS_CAPTURE_LIGHT_AZIMUTH]->GetFloat() * fStep * 10.0f);
    SAxisAngle turned;
    matRotation.GetAxisAngle(turned);
    pLight->SetRotation(turned.m_vecAxis, turned.m_fAngle);
}

void CTreeWindow::Zoom(int nKind)
{
    if (nKind != 0 && nKind != 1)
    {
        ZelBase::ReportError(this, "Invalid zoom type (navigation state unchanged)\n");
        return;
    }
    ZoomViews(nKind == 0, true);
    RequestRedraw();
}

// The active projection's camera wins; otherwise a camera is returned only if it is the sole
// visible one. Callers must expect null.
CSceneCamera* CTreeWindow::GetActiveSceneCamera() const
{
    if (CProjection* pProjection = m_display.GetActiveProjection())
    {
        if (CSceneCamera* pCamera = pProjection->GetSceneCamera())
            return pCamera;
    }
    CSceneCamera* pOnly = nullptr;
    for (ZelDisplayObject* pObject : GetModel().GetSceneCameras())
    {
        auto* pCamera = dynamic_cast<CSceneCamera*>(pObject);
        if (pCamera == nullptr || pCamera->IsHiddenOrIsolated())
            continue;
        // Two visible cameras leave the choice open.
        if (pOnly != nullptr)
            return nullptr;
        pOnly = pCamera;
    }
    return pOnly;
}

void CTreeWindow::RenderViewTrees(CProjection& projection)
{
    SCameraView* pView = m_display.GetView(m_display.GetDrawView());
    if (pView == nullptr)
        return;
    m_display.ApplyRenderState();
    projection.SetupView(false);
    m_display.SetupLights(&projection);
    projection.SetupView(false);
    m_display.DrawTrees(*pView);
}

void CTreeWindow::AddCameraFromFbxFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    const QByteArray path = strPath.toUtf8();
    std::unique_ptr<CFbxSceneLoaderAPI> pLoader = CFbxSceneLoaderAPI::Make(path.toStdString());
    if (!pLoader)
    {
        ZelBase::ReportWarning(this, "FBX files cannot be read in this program: [%s] was not read.\n", path.constData());
        return;
    }
    // The file is checked for cameras before the model is touched, so a failed load leaves no
    // empty camera behind.
    if (!pLoader->IsOpen() || !pLoader->LoadFile() || pLoader->GetCameraNames().empty())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<alert>No cameras were found in '%s'\n", path.constData());
        return;
    }
    CTreeModel& model = GetModel();
    CSceneCamera* pCamera = model.CreateSceneCamera();
    pCamera->GetCameraProperty(CSceneCamera::CP_TYPE)->SetInt(CSceneCamera::kFbx);
    pCamera->SetName(model.MakeUniqueCameraName(QStringLiteral("FBX camera")));
    AddObject(pCamera);
    SelectionChanged(false);
    pCamera->LoadCamera(strPath, 0, true);
    pCamera->SetSelected(true);
    pCamera->Update();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
    RequestRedraw();
}
