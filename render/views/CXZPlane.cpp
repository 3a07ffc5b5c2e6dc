/*
 * Turns world z up on the screen and gives a dropped camera the opposite 90 degree turn.
 */
#include "render/views/CXZPlane.h"

#include "scene/helpers/CSceneCamera.h"

#include <GL/glew.h>

void CXZPlane::ApplyPlaneRotation() const
{
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
}

void CXZPlane::RotateDroppedCamera(CSceneCamera& camera) const
{
    camera.SetRotation(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
}
