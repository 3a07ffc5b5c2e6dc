/*
 * Loads the perspective camera into the OpenGL matrices and has CaptureMatrices copy them to the
 * view record, which must therefore come last. The ground grid is left out of beauty renders.
 */
#include "render/views/CPerspective.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "framework/ZelSysApp.h"
#include "render/views/C3dCamera.h"

#include <GL/glew.h>
#include <GL/glu.h>


void CPerspective::SetupView(bool bPick)
{
    SCameraView& view = *m_pView;
    m_pCamera->FillViewRecord(view);
    glMatrixMode(GL_PROJECTION);
    if (bPick)
    {
        // The pick region is placed relative to the viewport, so the current one is fetched first.
        glGetIntegerv(GL_VIEWPORT, view.m_anViewport);
        LoadPickRegion(view.m_anViewport);
        gluPerspective(view.m_fFieldOfView, m_fAspectRatio, view.m_fNear, view.m_fFar);
        glGetDoublev(GL_PROJECTION_MATRIX, view.m_adPickProjection);
    }
    // Drops the pick matrix, so that drawing uses the full view.
    glLoadIdentity();
    gluPerspective(view.m_fFieldOfView, m_fAspectRatio, view.m_fNear, view.m_fFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m_matView.m_afData);
    view.m_bOrthographic = false;
    CaptureMatrices(bPick);
}

void CPerspective::DrawGrid()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsBeautyRender())
        return;
    DrawGroundGrid();
}
