/*
 * Draws what one scene camera sees of the tree into a rectangle of the window. The preview has its
 * own projection, grid and view record, made on the first call that gets that far and reused by
 * later ones, so the layout's views keep theirs. GL attributes and both matrix stacks are saved
 * before the drawing and put back after it.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelGrid.h"
#include "model/CTreeModel.h"
#include "render/views/CSceneCameraProjection.h"
#include "scene/helpers/CSceneCamera.h"

#include <GL/glew.h>

void C3dDisplaySystem::DrawCameraPreview(ZelDisplayObject* pCamera, const int anRect[4])
{
    auto* pSceneCamera = dynamic_cast<CSceneCamera*>(pCamera);
    if (pSceneCamera == nullptr || m_pTreeModel == nullptr || anRect[2] <= 0 || anRect[3] <= 0)
        return;
    // The three are made together, so testing the projection is enough. It takes raw pointers to
    // the other two, which have to exist first.
    if (m_pPreviewProjection == nullptr)
    {
        m_pPreviewGrid = std::make_unique<ZelGrid>();
        m_pPreviewView = std::make_unique<SCameraView>();
        m_pPreviewProjection = std::make_unique<CSceneCameraProjection>(m_pPreviewGrid.get(), m_pPreviewView.get());
    }
    auto* pProjection = static_cast<CSceneCameraProjection*>(m_pPreviewProjection.get());
    pProjection->SetSceneCamera(pSceneCamera);
    pProjection->SetWindowSize(std::uint32_t(anRect[2]), std::uint32_t(anRect[3]));

    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glViewport(anRect[0], anRect[1], anRect[2], anRect[3]);
    // glClear ignores the viewport but obeys the scissor box, which keeps the grey and the depth
    // clear inside the rectangle.
    glScissor(anRect[0], anRect[1], anRect[2], anRect[3]);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    SCameraView& view = *m_pPreviewView;
    view.m_anViewport[0] = anRect[0];
    view.m_anViewport[1] = anRect[1];
    view.m_anViewport[2] = anRect[2];
    view.m_anViewport[3] = anRect[3];
    // The preview shows the tree only: scene objects would draw their own insets into it.
    pProjection->SetupView(false);
    m_pTreeModel->Draw(knDrawLevel, false, view, false);
    m_pTreeModel->Draw(knDrawLevel, false, view, true);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
