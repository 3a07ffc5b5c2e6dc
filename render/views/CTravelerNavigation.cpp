/*
 * Moves the camera itself through the scene and lets the pivot follow. Each action reads the
 * camera's frame, changes rotation or position, writes it back with SetCameraFrame and then calls
 * UpdatePivot. That order matters, because UpdatePivot reads the frame again from the camera.
 * Framing and Apply also pass the view direction through LevelFrame.
 */
#include "render/views/CTravelerNavigation.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelMouseState.h"

#include <cmath>

CTravelerNavigation::CTravelerNavigation(C3dCamera* pCamera) : CNavigation(pCamera)
{
}

CNavigation* CTravelerNavigation::Clone(C3dCamera* pCamera) const
{
    CTravelerNavigation* pClone = new CTravelerNavigation(pCamera);
    pClone->CopyState(*this);
    pClone->m_pCamera = pCamera;
    return pClone;
}

void CTravelerNavigation::OnWheel(const ZelMouseState& /*mouse*/, std::int16_t nDelta)
{
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    // With a delta of 120, a rotation scale of 0.25 and a camera scale of 1, the angle is 120 *
    // 0.25 * 0.1 = 3.
    RotateAboutOwnAxis(matRotation, 0, float(nDelta) * m_fRotationScale * m_fCameraRotationScale * 0.1f);
    SetCameraFrame(matRotation, vecPosition);
    UpdatePivot();
}

// Left turns and walks, left with middle looks around, and middle alone shifts sideways and up.
// Shift frees the motion from the ground: a walk then follows the view's slope, and a sideways
// shift uses the camera's own axes.
void CTravelerNavigation::OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged)
{
    m_fStepFactor = 1.0f;
    const float k = m_fTranslationScale * m_fStepFactor * m_fCameraTranslationScale;
    const float a = m_fRotationScale * m_fCameraRotationScale;
    const bool bShift = GetInput().m_bShift;
    const bool bLeft = mouse.IsNavigating(0);
    const bool bMiddle = mouse.IsNavigating(1);
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    float fWalk = 0.0f;
    if (bLeft && !bMiddle)
    {
        bChanged = true;
        RotateAboutWorldAxis(matRotation, SVector3(0.0f, 0.0f, 1.0f), -fDeltaX * a);
        fWalk = fDeltaY * k;
    }
    else if (bLeft && bMiddle)
    {
        bChanged = true;
        RotateAboutWorldAxis(matRotation, SVector3(0.0f, 0.0f, 1.0f), -fDeltaX * a);
        RotateAboutOwnAxis(matRotation, 0, fDeltaY * a);
    }
    else if (bMiddle)
    {
        bChanged = true;
        const SVector3 vecRight = matRotation.GetAxis(0);
        if (bShift)
        {
            vecPosition += (vecRight * fDeltaX + matRotation.GetAxis(1) * fDeltaY) * (k * 0.5f);
        }
        else
        {
            // Strafe along the ground and rise straight up.
            const SVector3 vecGroundRight = SVector3(vecRight.x, vecRight.y, 0.0f).Normalized();
            vecPosition += vecGroundRight * (fDeltaX * k * 0.5f) + SVector3(0.0f, 0.0f, fDeltaY * k * 0.5f);
        }
    }
    // bChanged is also an input: if the caller passes it in as true, the frame is written back
    // even with no button down.
    if (!bChanged)
        return;
    if (fWalk != 0.0f)
    {
        // Taken after the turn above, so the walk follows the new heading. Dropping z and
        // normalizing again keeps the speed independent of pitch: a forward of (0, 0.5, -0.87)
        // becomes (0, 1, 0).
        SVector3 vecForward = (-matRotation.GetAxis(2)).Normalized();
        if (!bShift)
            vecForward.z = 0.0f;
        vecPosition += vecForward.Normalized() * fWalk;
    }
    SetCameraFrame(matRotation, vecPosition);
    UpdatePivot();
}

void CTravelerNavigation::FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp)
{
    const float fLongest = TakeExtent(box, 0.25f, 0.0075f);
    const SVector3 vecR = vecRight.Normalized();
    SVector3 vecU = vecUp.Normalized();
    if (std::fabs(vecR.Cross(vecU).z) == 1.0f)
    {
        // Looking straight up or down has no heading to level to.
        vecU.z += 0.1f;
        vecU.Normalize();
    }
    SMatrix4x4 matRotation;
    matRotation.SetAxis(0, vecR);
    matRotation.SetAxis(1, vecU);
    matRotation.SetAxis(2, vecR.Cross(vecU));
    // The given right and up need not be perpendicular; this makes the axes a proper rotation
    // before axis 2 is used as a direction.
    matRotation.Orthonormalize();
    // The camera backs off by twice the longest extent, so an extent of 10 puts it 20 from the
    // pivot.
    const SVector3 vecPosition = m_vecPivot + matRotation.GetAxis(2) * (2.0f * fLongest);
    SetCameraFrame(LevelFrame(-matRotation.GetAxis(2)), vecPosition);
    UpdatePivot();
}

void CTravelerNavigation::Apply()
{
    // These are the factors FrameBox hands to TakeExtent. Walking speed grows with the framed box:
    // an extent of 100 gives a translation scale of 0.75.
    m_fRotationScale = 0.25f;
    m_fTranslationScale = 0.0075f * m_fLongestExtent;
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    SetCameraFrame(LevelFrame(-matRotation.GetAxis(2)), vecPosition);
    UpdatePivot();
}

// Only the length of m_vecCameraToPivot is used, and it is not changed here. A camera at (0, 0, 2)
// looking along +y with a length of 5 puts the pivot at (0, 5, 2).
void CTravelerNavigation::UpdatePivot()
{
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    const SVector3 vecView = (-matRotation.GetAxis(2)).Normalized();
    m_vecPivot = vecPosition + vecView * m_vecCameraToPivot.Length();
}
