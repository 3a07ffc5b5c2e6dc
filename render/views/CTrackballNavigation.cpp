/*
 * Orbits the camera about the pivot with no level to hold to, so framing takes over the given view
 * axes as they are. It shares the wheel and drag steps of the base class and asks OrbitStep for
 * the free variant through the last argument.
 */
#include "render/views/CTrackballNavigation.h"

#include "framework/SMatrix4x4.h"

CTrackballNavigation::CTrackballNavigation(C3dCamera* pCamera) : CNavigation(pCamera)
{
}

CNavigation* CTrackballNavigation::Clone(C3dCamera* pCamera) const
{
    CTrackballNavigation* pClone = new CTrackballNavigation(pCamera);
    pClone->CopyState(*this);
    pClone->m_pCamera = pCamera;
    return pClone;
}

void CTrackballNavigation::OnWheel(const ZelMouseState& /*mouse*/, std::int16_t nDelta)
{
    DistanceWheel(nDelta);
}

void CTrackballNavigation::OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged)
{
    OrbitStep(mouse, fDeltaX, fDeltaY, bChanged, true);
}

void CTrackballNavigation::FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp)
{
    const float fLongest = TakeExtent(box, 0.5f, 0.01f);
    const SVector3 vecR = vecRight.Normalized();
    const SVector3 vecU = vecUp.Normalized();
    SMatrix4x4 matRotation;
    // The third axis points back towards the viewer: right (1, 0, 0) and up (0, 0, 1) give (0, -1,
    // 0), so the camera looks along +y. Right and up must be perpendicular, since nothing here
    // straightens the matrix.
    matRotation.SetAxis(0, vecR);
    matRotation.SetAxis(1, vecU);
    matRotation.SetAxis(2, vecR.Cross(vecU));
    PlaceForFraming(matRotation, fLongest);
    UpdateCameraToPivot();
}

void CTrackballNavigation::Apply()
{
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    // m_vecCameraToPivot is added to the pivot to reach the camera, so it runs from the pivot
    // outwards.
    SetCameraFrame(matRotation, m_vecPivot + m_vecCameraToPivot);
}
