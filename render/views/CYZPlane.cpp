/*
 * Turns world y to the right and world z up, and gives a dropped camera its rotation as a single
 * axis and angle.
 */
#include "render/views/CYZPlane.h"

#include "framework/SMatrix3x3.h"
#include "scene/helpers/CSceneCamera.h"

#include <GL/glew.h>

void CYZPlane::ApplyPlaneRotation() const
{
    // OpenGL applies the later call first: the z turn brings y to the right, then the x turn
    // brings z up.
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
}

void CYZPlane::RotateDroppedCamera(CSceneCamera& camera) const
{
    SMatrix3x3 matFrame;
    matFrame.RotateY(90.0f);
    matFrame.RotateZ(90.0f);
    SAxisAngle rotation;
    matFrame.GetAxisAngle(rotation);
    camera.SetRotation(rotation.m_vecAxis, rotation.m_fAngle);
}
