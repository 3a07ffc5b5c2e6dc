/*
 * Orbits the camera about the pivot while keeping it level. Wheel and drag go to the shared steps
 * of the base class, while framing and Apply read the camera's frame, choose a rotation and write
 * the camera back. Both end with UpdateCameraToPivot, because the camera may have moved or turned
 * against the pivot.
 */
#include "render/views/CStandardNavigation.h"

#include "framework/SMatrix4x4.h"
#include "render/views/C3dCamera.h"

CStandardNavigation::CStandardNavigation(C3dCamera* pCamera) : CNavigation(pCamera)
{
}

CNavigation* CStandardNavigation::Clone(C3dCamera* pCamera) const
{
    CStandardNavigation* pClone = new CStandardNavigation(pCamera);
    pClone->CopyState(*this);
    // Set again after CopyState, so the clone works on the new camera whatever the copied state
    // holds.
    pClone->m_pCamera = pCamera;
    return pClone;
}

void CStandardNavigation::OnWheel(const ZelMouseState& /*mouse*/, std::int16_t nDelta)
{
    DistanceWheel(nDelta);
}

void CStandardNavigation::OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged)
{
    OrbitStep(mouse, fDeltaX, fDeltaY, bChanged, false);
}

void CStandardNavigation::FrameBox(const SBox& box, const SVector3& /*vecRight*/, const SVector3& /*vecUp*/)
{
    // The passed right and up vectors are ignored: framing keeps the camera's present rotation. An
    // angle of exactly zero counts as unplaced, and so does a missing camera.
    const float fLongest = TakeExtent(box, 0.5f, 0.01f);
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    const SAxisAngle rotation = m_pCamera != nullptr ? m_pCamera->GetRotation() : SAxisAngle(1.0f, 0.0f, 0.0f, 0.0f);
    if (rotation.m_fAngle == 0.0f)
    {
        // An unplaced camera looks down on the box from the front right.
        matRotation.SetIdentity();
        matRotation.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
        matRotation.RotateAxis(SVector3(0.0f, 1.0f, 0.0f), -45.0f);
    }
    PlaceForFraming(matRotation, fLongest);
    UpdateCameraToPivot();
}

void CStandardNavigation::Apply()
{
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    // Only the rotation changes here; the position read above is written back.
    SetCameraFrame(LevelFrame(m_vecPivot - vecPosition), vecPosition);
    UpdateCameraToPivot();
}
