/*
 * Loads the projection and model-view matrices for drawing or picking through a scene camera, and
 * sizes the ground grid to match. SetupView first resolves a waiting camera index, then takes the
 * view record from the camera, or uses a plain perspective at the origin when there is none.
 */
#include "render/views/CCamera.h"

#include "framework/SCameraView.h"
#include "framework/Zel3dCamera.h"
#include "framework/ZelGrid.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace
{

// The camera's own projection on the current matrix: the field of view doubles as the size of an
// orthographic camera (half height = field of view x 0.02).
void ApplyCameraProjection(const Zel3dCamera& camera, const SCameraView& view, float fAspect)
{
    // Multiplies onto the current matrix, so the caller must load a starting matrix first. A field
    // of view of 45 gives an orthographic half height of 0.9 and, at aspect 2, a half width of
    // 1.8.
    const double f = view.m_fFieldOfView;
    const double a = fAspect;
    if (camera.GetProjectionKind() == Zel3dCamera::kOrthographic)
        glOrtho(-a * f * 0.02, a * f * 0.02, -f * 0.02, f * 0.02, view.m_fNear, view.m_fFar);
    else
        gluPerspective(f, a, view.m_fNear, view.m_fFar);
}

} // namespace

void CCamera::SetupView(bool bPick)
{
    ResolveCamera();
    SCameraView& view = *m_pView;
    glMatrixMode(GL_PROJECTION);
    if (m_pCamera != nullptr)
    {
        m_pCamera->FillViewRecord(view);
        if (bPick)
        {
            // The pick projection is built and read back first; the identity load below then
            // discards it, so the normal projection is the one left in place.
            LoadPickRegion(view.m_anViewport);
            ApplyCameraProjection(*m_pCamera, view, m_fAspectRatio);
            glGetDoublev(GL_PROJECTION_MATRIX, view.m_adPickProjection);
        }
        glLoadIdentity();
        ApplyCameraProjection(*m_pCamera, view, m_fAspectRatio);
        view.m_bOrthographic = m_pCamera->GetProjectionKind() == Zel3dCamera::kOrthographic;
        SMatrix4x4 matModelView = view.m_matInverseView;
        // Removes any scale from the camera's placement, so that scaling the camera object does
        // not scale the scene. The inverse then maps world to camera space; if there is none,
        // identity is used.
        matModelView.Orthonormalize();
        if (!matModelView.Invert())
            matModelView.SetIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(matModelView.m_afData);
    }
    else
    {
        glLoadIdentity();
        gluPerspective(view.m_fFieldOfView, m_fAspectRatio, view.m_fNear, view.m_fFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // With the default grid size of 60 the grid spans -30 to 30 on both axes; without a camera it
    // spans -1 to 1.
    const float fHalf = m_pCamera != nullptr ? m_pCamera->GetHalfGridSize() : 1.0f;
    if (m_pGrid != nullptr)
        m_pGrid->SetView({-fHalf, -fHalf, fHalf, fHalf});
    CaptureMatrices(bPick);
}

void CCamera::DrawGrid()
{
    DrawGroundGrid();
}
