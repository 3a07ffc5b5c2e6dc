#include "render/views/CXYPlane.h"

void CXYPlane::ApplyPlaneRotation() const
{
}

void CXYPlane::RotateDroppedCamera(CSceneCamera& /*camera*/) const
{
    // The camera keeps its own rotation: it already looks down -z.
}
