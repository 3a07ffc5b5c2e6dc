/*
 * Loads the OpenGL matrices for a view through the scene camera and fills in the view record to
 * match. Lens and inverse camera pose both go on the projection stack, and the modelview stack
 * stays at identity. Each OpenGL call multiplies on the right, so the lens must come first and the
 * inverse pose last. CaptureMatrices follows once both stacks are complete.
 */
#include "render/views/CSceneCameraProjection.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "scene/helpers/CSceneCamera.h"

#include <GL/glew.h>
#include <GL/glu.h>

void CSceneCameraProjection::SetupView(bool bPick)
{
    ResolveCamera();
    SCameraView& view = *m_pView;
    // LayoutFrame adds its offset to the origin read here, and the result may become the current
    // viewport below. The full viewport must be set again before the next call, or the offset is
    // added twice.
    glGetIntegerv(GL_VIEWPORT, m_anViewport);
    const SFrameLayout layout = LayoutFrame(m_anViewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SMatrix4x4 matFbxProjection;
    SMatrix4x4 matFbxView;
    const int nKind = m_pSceneCamera != nullptr ? m_pSceneCamera->GetKind() : -1;
    // An orthographic camera needs no glViewport call, because its volume was already enlarged to
    // fill the whole view. Without a camera this loads the layout's default volume.
    if (m_pSceneCamera == nullptr || nKind == CSceneCamera::kOrthographic)
    {
        const double* o = layout.m_adOrtho;
        glOrtho(o[0], o[1], o[2], o[3], o[4], o[5]);
    }
    else
    {
        glViewport(layout.m_anViewport[0], layout.m_anViewport[1], layout.m_anViewport[2], layout.m_anViewport[3]);
        if (nKind == CSceneCamera::kPerspective)
        {
            view.m_fNear = m_pSceneCamera->GetCameraProperty(CSceneCamera::CP_NEAR)->GetFloat();
            view.m_fFar = m_pSceneCamera->GetCameraProperty(CSceneCamera::CP_FAR)->GetFloat();
            gluPerspective(m_pSceneCamera->GetCameraProperty(CSceneCamera::CP_FOV)->GetFloat(),
                           m_pSceneCamera->GetAspectRatio(), view.m_fNear, view.m_fFar);
        }
        else
        {
            // The file's lens and its pose at the current frame, placed by the camera object.
            const std::array<float, 6> afLens = m_pSceneCamera->UpdateFromFbxCamera(&matFbxProjection, &matFbxView);
            view.m_fNear = afLens[2];
            view.m_fFar = afLens[3];
            // A world point meets these in reverse: first the inverse world matrix multiplied in
            // below, then the file's view, then its lens.
            glMultMatrixf(matFbxProjection.m_afData);
            glMultMatrixf(matFbxView.m_afData);
        }
    }
    SMatrix4x4 matRotation;
    if (m_pSceneCamera != nullptr)
    {
        SMatrix4x4 matWorld;
        m_pSceneCamera->ComputeWorldMatrix(matWorld);
        // A perspective scene camera looks along its local +Y with +Z up.
        if (nKind == CSceneCamera::kPerspective)
            matWorld.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
        // If the world matrix cannot be inverted, the pose is left out and the lens alone remains.
        if (matWorld.Invert())
            glMultMatrixf(matWorld.m_afData);
        // This matrix carries directions only, without the camera's position. It needs the same 90
        // degree turn as matWorld, or the record would disagree with what is drawn.
        matRotation.RotateAxisAngle(m_pSceneCamera->GetRotation());
        if (nKind == CSceneCamera::kPerspective)
            matRotation.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
        // For a file camera the inverse of its view is added to the turn, with the translation
        // dropped to keep this a pure rotation.
        SMatrix4x4 matFbxTurn = matFbxView;
        if (nKind == CSceneCamera::kFbx && matFbxTurn.Invert())
        {
            matFbxTurn.SetTranslation(SVector3(0.0f, 0.0f, 0.0f));
            matRotation.Multiply(matRotation, matFbxTurn);
        }
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CaptureMatrices(bPick);
    view.m_bOrthographic = m_pSceneCamera != nullptr && nKind == CSceneCamera::kOrthographic;
    view.m_bSceneCameraView = true;
    view.m_pSceneCamera = m_pSceneCamera;
    if (m_pSceneCamera != nullptr)
        view.m_matInverseView = matRotation;
}
