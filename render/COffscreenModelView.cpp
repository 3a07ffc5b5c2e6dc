/*
 * Frames a box with an orthographic camera, draws a tree model through it and reads the pixels
 * back. FrameFront fills an SCameraView; Render binds the shared framebuffer at that view's size,
 * calls Draw and copies the result out. Draw binds no framebuffer itself, so a direct caller must
 * have one bound.
 */
#include "render/COffscreenModelView.h"

#include "framework/SBox.h"
#include "model/CTreeModel.h"
#include "render/COffscreenGLContext.h"

#include <GL/glew.h>

#include <algorithm>

SCameraView COffscreenModelView::FrameFront(const SBox& box, int nWidth, int nHeight)
{
    SCameraView view;
    const SVector3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const SVector3 vecExtent = box.m_vecMax - box.m_vecMin;
    // Half the box's diagonal; the floor of 0.01 keeps a box without size from giving Ortho a
    // volume of zero width.
    const float fRadius = std::max(0.5f * vecExtent.Length(), 0.01f);
    const float fAspect = nHeight > 0 ? float(nWidth) / float(nHeight) : 1.0f;
    // The sphere around the box fits whatever the direction; a little above the horizon, so that
    // flat leaves show.
    const float fHalfHeight = 1.02f * fRadius / std::min(fAspect, 1.0f);
    // With radius 1, an 800 by 400 picture gets half sizes 2.04 by 1.02 and a 400 by 800 one 1.02
    // by 2.04: the shorter side always holds the sphere.
    const float fHalfWidth = fHalfHeight * fAspect;
    const SVector3 vecToEye = SVector3(0.0f, 1.0f, 0.35f).Normalized();
    view.m_matView.SetIdentity();
    // The eye is two radii from the centre, so the sphere lies between depths of one and three
    // radii, inside the planes at 0.01 and 4.
    view.m_matView.LookAt(vecCentre + vecToEye * (2.0f * fRadius), vecCentre, SVector3(0.0f, 0.0f, 1.0f));
    view.m_matProjection.SetIdentity();
    view.m_matProjection.Ortho(-fHalfWidth, fHalfWidth, -fHalfHeight, fHalfHeight, 0.01f * fRadius, 4.0f * fRadius);
    view.m_bOrthographic = true;
    view.m_fNear = 0.01f * fRadius;
    view.m_fFar = 4.0f * fRadius;
    view.m_anViewport[2] = nWidth;
    view.m_anViewport[3] = nHeight;
    view.m_nViewWidth = nWidth;
    view.m_nViewHeight = nHeight;
    view.m_bFixedViewport = true;
    view.UpdateFromMatrices();
    return view;
}

void COffscreenModelView::Draw(CTreeModel& model, const SCameraView& view, const float afBackground[4])
{
    glViewport(0, 0, view.m_nViewWidth, view.m_nViewHeight);
    glClearColor(afBackground[0], afBackground[1], afBackground[2], afBackground[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The fixed-function matrices too, for what still draws without a program.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(view.m_matProjection.m_afData);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.m_matView.m_afData);
    model.Draw(-1, false, view, false);
    model.Draw(-1, false, view, true);
}

bool COffscreenModelView::Render(CTreeModel& model, const SCameraView& view, const float afBackground[4],
                                 std::vector<std::uint8_t>& aRgba)
{
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (!context.BindFramebuffer(view.m_nViewWidth, view.m_nViewHeight))
        return false;
    Draw(model, view, afBackground);
    glFinish();
    // ReadPixels gets only a raw pointer, so the four bytes a pixel must be there beforehand.
    aRgba.assign(std::size_t(view.m_nViewWidth) * std::size_t(view.m_nViewHeight) * 4, 0);
    context.ReadPixels(view.m_nViewWidth, view.m_nViewHeight, aRgba.data());
    return true;
}
