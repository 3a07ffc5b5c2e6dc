/*
 * Draws the view through a camera of the active tree model and works out where that camera's frame
 * lies in it. After loading, the camera may be known only by an index, which waits until the model
 * can supply the object. LayoutFrame then compares the camera's aspect ratio with the view's: an
 * orthographic camera keeps the viewport and gets a larger volume, while the other kinds get a
 * smaller viewport unless it is fixed. Either way two bars cover what is left over.
 */
#include "render/views/CSceneCameraProjection.h"

#include "framework/SCameraView.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "scene/helpers/CSceneCamera.h"

#include <algorithm>

namespace
{

CTreeModel* ActiveModel()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetActiveTreeModel(false) : nullptr;
}

void SetRect(CProjection::SMaskRect& rect, float fMinX, float fMinY, float fMaxX, float fMaxY)
{
    rect.m_afRect[0] = fMinX;
    rect.m_afRect[1] = fMinY;
    rect.m_afRect[2] = fMaxX;
    rect.m_afRect[3] = fMaxY;
}

} // namespace

CSceneCameraProjection::CSceneCameraProjection(ZelGrid* pGrid, SCameraView* pView) : CProjection(pGrid, pView)
{
}

CSceneCameraProjection::~CSceneCameraProjection() = default;

// The index is cleared only on success. With no active model, or an index that yields no
// CSceneCamera, it stays waiting, so a later GetName or SetupView can still find the camera.
void CSceneCameraProjection::ResolveCamera()
{
    if (m_pSceneCamera != nullptr || m_nSceneCameraIndex == -1)
        return;
    CTreeModel* pModel = ActiveModel();
    if (pModel == nullptr)
        return;
    if (CSceneCamera* pCamera = dynamic_cast<CSceneCamera*>(pModel->GetSceneCamera(m_nSceneCameraIndex)))
    {
        m_pSceneCamera = pCamera;
        m_nSceneCameraIndex = -1;
    }
}

QString CSceneCameraProjection::GetName()
{
    ResolveCamera();
    return m_pSceneCamera != nullptr ? m_pSceneCamera->GetName() : QStringLiteral("Camera Projection (ERROR: no camera)");
}

// Call ResolveCamera first: without a camera both bars are reset and the given viewport comes back
// with the default volume.
CSceneCameraProjection::SFrameLayout CSceneCameraProjection::LayoutFrame(const int anViewport[4])
{
    SFrameLayout layout;
    for (int i = 0; i < 4; ++i)
        layout.m_anViewport[i] = anViewport[i];
    m_rectMaskA = SMaskRect();
    m_rectMaskB = SMaskRect();
    if (m_pSceneCamera == nullptr)
        return layout;
    const float W = float(m_uiWidth);
    const float H = float(m_uiHeight);
    const float a = m_fAspectRatio;
    const float c = m_pSceneCamera->GetAspectRatio();
    if (m_pSceneCamera->GetKind() == CSceneCamera::kOrthographic)
    {
        const float w = m_pSceneCamera->GetCameraProperty(CSceneCamera::CP_WIDTH)->GetFloat();
        const float h = m_pSceneCamera->GetCameraProperty(CSceneCamera::CP_HEIGHT)->GetFloat();
        const float d = m_pSceneCamera->GetCameraProperty(CSceneCamera::CP_DEPTH)->GetFloat();
        if (c > a)
        {
            // The camera is wider than the view, so its width fills the view and the volume grows
            // in height. With w 4, h 2 and a 1, v is 4 and t is 1: y runs from -1 to 3 and the
            // frame takes 0 to 2, so it stands on the camera's position instead of being centred
            // on it. Each bar takes (1 - 2/4) / 2, a quarter of H.
            const float v = w / a;
            const float t = (v - h) / 2.0f;
            const double adOrtho[6] = {-w / 2.0, w / 2.0, -t, v - t, -d / 2.0, d / 2.0};
            std::copy(adOrtho, adOrtho + 6, layout.m_adOrtho);
            // A camera of zero width makes v zero, and the test avoids dividing by it.
            const float b = v != 0.0f ? (1.0f - h / v) * H / 2.0f : 0.0f;
            SetRect(m_rectMaskA, 0.0f, H - b, W, H);
            SetRect(m_rectMaskB, 0.0f, 0.0f, W, b);
        }
        else
        {
            // The height fills the view and the volume grows in width. With w 2, h 2 and a 2, v is
            // 4 and each bar takes a quarter of W. Equal ratios also come here and leave bars of
            // no width.
            const float v = h * a;
            const double adOrtho[6] = {-v / 2.0, v / 2.0, 0.0, h, -d / 2.0, d / 2.0};
            std::copy(adOrtho, adOrtho + 6, layout.m_adOrtho);
            const float b = v != 0.0f ? (1.0f - w / v) * W / 2.0f : 0.0f;
            SetRect(m_rectMaskA, 0.0f, 0.0f, b, H);
            SetRect(m_rectMaskB, W - b, 0.0f, W, H);
        }
        return layout;
    }
    // A fixed viewport is returned as it was passed in, but the bars are still set.
    const bool bFixed = m_pView->m_bFixedViewport;
    if (c > a)
    {
        // In a view of 800 by 600 with c 2, m is 400 and g is 100: the viewport moves up by 100
        // and becomes 800 by 400, and the bars cover y 0 to 100 and 500 to 600.
        const int m = int(W / c);
        const int g = (int(m_uiHeight) - m) / 2;
        if (!bFixed)
        {
            layout.m_anViewport[1] = anViewport[1] + g;
            layout.m_anViewport[2] = int(m_uiWidth);
            layout.m_anViewport[3] = m;
        }
        SetRect(m_rectMaskA, 0.0f, 0.0f, W, float(g));
        SetRect(m_rectMaskB, 0.0f, H - float(g), W, H);
    }
    else
    {
        // The same at the sides: 800 by 600 with c 1 gives m 600 and g 100.
        const int m = int(H * c);
        const int g = (int(m_uiWidth) - m) / 2;
        if (!bFixed)
        {
            layout.m_anViewport[0] = anViewport[0] + g;
            layout.m_anViewport[2] = m;
            layout.m_anViewport[3] = int(m_uiHeight);
        }
        SetRect(m_rectMaskA, W - float(g), 0.0f, W, H);
        SetRect(m_rectMaskB, 0.0f, 0.0f, float(g), H);
    }
    return layout;
}

void CSceneCameraProjection::WriteXml(ZelMasterXMLInterface& xml)
{
    CProjection::WriteXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    // During an undo the index is neither written here nor read in ReadXml, so the projection
    // keeps the camera it holds.
    if (pApp != nullptr && pApp->IsApplyingUndo())
        return;
    CTreeModel* pModel = ActiveModel();
    xml.SetChildInt("index", pModel != nullptr ? pModel->GetSceneCameraIndex(m_pSceneCamera) : -1);
}

bool CSceneCameraProjection::ReadXml(ZelMasterXMLInterface& xml)
{
    const bool bResult = CProjection::ReadXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsApplyingUndo())
        return bResult;
    m_nSceneCameraIndex = xml.GetChildInt("index", m_nSceneCameraIndex);
    ResolveCamera();
    return bResult;
}
