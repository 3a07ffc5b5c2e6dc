#include "gui/treewindow/CTreeWindow.h"

#include "framework/SAxisAngle.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "model/CTreeModel.h"
#include "scene/helpers/ZelLight.h"

namespace
{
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
    static ZelTexture s_icon;
    return &s_icon;
}

void CTreeWindow::StepCaptureCamera(float fStep)
{
    if (m_apSettings[VS_CAPTURE_STYLE]->GetInt() != 2)
        return;
    DragCaptureCamera(m_apSettings[VS_CAPTURE_CAMERA + 0]->GetFloat(), m_apSettings[VS_CAPTURE_CAMERA + 1]->GetFloat(),
                      m_apSettings[VS_CAPTURE_CAMERA + 2]->GetFloat(), m_apSettings[VS_CAPTURE_CAMERA + 3]->GetFloat());

    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_fCaptureClock < 0.0f)
    {
        m_fCaptureClock = pApp != nullptr ? float(pApp->GetTime()) : 0.0f;
        return;
    }
    ZelLight* pLight = GetModel().GetLight();
    if (pLight == nullptr)
        return;
    const SAxisAngle rotation = pLight->GetRotation();
    SMatrix3x3 matRotation;
    matRotation.RotateAxis(rotation);
    matRotation.RotateX(m_apSettings[VS_CAPTURE_LIGHT_PITCH]->GetFloat() * fStep * 10.0f);
    matRotation.RotateZ(m_apSettings[VS_CAPTURE_LIGHT_AZIMUTH]->GetFloat() * fStep * 10.0f);
    SAxisAngle turned;
    matRotation.GetAxisAngle(turned);
    pLight->SetRotation(turned.m_vecAxis, turned.m_fAngle);
}
