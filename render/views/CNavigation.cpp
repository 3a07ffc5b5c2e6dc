/*
 * Moves a camera by splitting its transform into a rotation and a distance to the pivot, changing
 * these, and writing the camera back at pivot minus view direction times distance. Drags go
 * through OrbitStep and wheel steps through DistanceWheel; both combine the extent of the last
 * framed box with the camera's own scales, so SetScales has to run before a step. For framing, the
 * pivot and the extent come first and PlaceForFraming last. Saved state passes through WriteXml
 * and ReadXml, which bounds what it loads.
 */
#include "render/views/CNavigation.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelSysApp.h"
#include "render/views/C3dCamera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr float kfRadiansToDegrees = 57.29578f;

// A value read from a document: NaN and infinities fall back, the rest is kept within the range.
float SaneFloat(float fValue, float fFallback, float fMinimum, float fMaximum)
{
    // Tested before the clamp, since comparisons with NaN are false and std::clamp would hand it
    // through.
    if (!std::isfinite(fValue))
        return fFallback;
    return std::clamp(fValue, fMinimum, fMaximum);
}

// Coordinates from a document: finite, and far inside the float range so that squares stay finite.
constexpr float kfCoordinateLimit = 1.0e18f;

} // namespace

CNavigation::CNavigation(C3dCamera* pCamera) : m_pCamera(pCamera)
{
}

CNavigation::~CNavigation() = default;

void CNavigation::SetPivot(const SVector3& vecPivot)
{
    m_vecPivot = vecPivot;
}

void CNavigation::SetPivotAndApply(const SVector3& vecPivot)
{
    SetPivot(vecPivot);
    Apply();
}

void CNavigation::SetScales(float fTranslation, float fRotation)
{
    m_fCameraTranslationScale = fTranslation;
    m_fCameraRotationScale = fRotation;
}

void CNavigation::GetScales(float& fTranslation, float& fRotation) const
{
    fTranslation = m_fCameraTranslationScale;
    fRotation = m_fCameraRotationScale;
}

void CNavigation::CopyState(const CNavigation& other)
{
    // The camera pointer is copied as well, so a navigation built for another camera must have
    // m_pCamera set again after this call.
    m_vecPivot = other.m_vecPivot;
    m_boxExtents = other.m_boxExtents;
    m_pCamera = other.m_pCamera;
    m_fTranslationScale = other.m_fTranslationScale;
    m_fRotationScale = other.m_fRotationScale;
    m_fLongestExtent = other.m_fLongestExtent;
    m_fStepFactor = other.m_fStepFactor;
    m_fCameraTranslationScale = other.m_fCameraTranslationScale;
    m_fCameraRotationScale = other.m_fCameraRotationScale;
    m_vecCameraToPivot = other.m_vecCameraToPivot;
}

void CNavigation::UpdateCameraToPivot()
{
    if (m_pCamera != nullptr)
        m_vecCameraToPivot = m_pCamera->GetTranslation() - m_vecPivot;
}

void CNavigation::Scale(float fFactor)
{
    // Scaling both points by one factor keeps the direction between them: a camera 10 units from
    // the pivot is 25 away after a factor of 2.5.
    m_vecPivot *= fFactor;
    if (m_pCamera != nullptr)
        m_pCamera->SetTranslation(m_pCamera->GetTranslation() * fFactor);
    Apply();
}

SNavigationInput CNavigation::GetInput()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetNavigationInput() : SNavigationInput();
}

void CNavigation::GetSigns(float& fPan, float& fRotate, float& fZoom)
{
    bool bPan = false;
    bool bRotate = false;
    bool bZoom = false;
    GetAppOptionFlags(bPan, bRotate, bZoom);
    fPan = bPan ? -1.0f : 1.0f;
    fRotate = bRotate ? -1.0f : 1.0f;
    fZoom = bZoom ? -1.0f : 1.0f;
}

void CNavigation::GetCameraFrame(SMatrix4x4& matRotation, SVector3& vecPosition) const
{
    matRotation.SetIdentity();
    vecPosition = SVector3();
    if (m_pCamera == nullptr)
        return;
    m_pCamera->GetMatrix(matRotation);
    // The position has to be taken before the next line clears it. Without a camera the caller
    // gets the identity and the origin set above.
    vecPosition = matRotation.GetTranslation();
    matRotation.SetTranslation(SVector3());
    // The camera's scale never reaches the view frame.
    matRotation.Orthonormalize();
}

void CNavigation::SetCameraFrame(const SMatrix4x4& matRotation, const SVector3& vecPosition)
{
    if (m_pCamera == nullptr)
        return;
    SMatrix4x4 matCamera = matRotation;
    matCamera.Orthonormalize();
    matCamera.SetTranslation(vecPosition);
    m_pCamera->SetMatrix(matCamera);
}

void CNavigation::RotateAboutWorldAxis(SMatrix4x4& matFrame, const SVector3& vecAxis, float fDegrees)
{
    // RotateAxis applied to the frame itself would turn it about its own axis, as
    // RotateAboutOwnAxis wants, so the world turn is built in a matrix of its own.
    SMatrix4x4 matRotation;
    matRotation.RotateAxis(vecAxis, fDegrees);
    // frame · rotation: the rotation acts after the frame, in world space.
    matRotation.Multiply(matFrame, matFrame);
}

void CNavigation::RotateAboutOwnAxis(SMatrix4x4& matFrame, int nAxis, float fDegrees)
{
    SVector3 vecAxis;
    vecAxis[nAxis] = 1.0f;
    matFrame.RotateAxis(vecAxis, fDegrees);
}

SMatrix4x4 CNavigation::LevelFrame(const SVector3& vecDirection)
{
    // Heading and pitch of the direction; the base frame looks along +X with +Z up.
    const float fHorizontal = std::sqrt(vecDirection.x * vecDirection.x + vecDirection.y * vecDirection.y);
    // Direction +Y gives an angle of -90, so the yaw is -270, the same turn as +90 from +X to +Y.
    const float fYaw = std::atan2(-vecDirection.y, -vecDirection.x) * kfRadiansToDegrees - 180.0f;
    const float fPitch = fHorizontal != 0.0f ? std::atan(-vecDirection.z / fHorizontal) * kfRadiansToDegrees : 0.0f;
    SMatrix4x4 matFrame;
    matFrame.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), 90.0f);
    matFrame.RotateAxis(SVector3(0.0f, 1.0f, 0.0f), -90.0f);
    // Pitch comes before yaw because the base frame looks along +X, where the sideways axis is
    // world Y; after the yaw it no longer would be.
    RotateAboutWorldAxis(matFrame, SVector3(0.0f, 1.0f, 0.0f), fPitch);
    RotateAboutWorldAxis(matFrame, SVector3(0.0f, 0.0f, 1.0f), fYaw);
    return matFrame;
}

float CNavigation::TakeExtent(const SBox& box, float fRotationScale, float fTranslationFactor)
{
    float fLongest = 0.0f;
    if (box.IsValid())
    {
        const SVector3 vecSize = box.m_vecMax - box.m_vecMin;
        fLongest = std::max({vecSize.x, vecSize.y, vecSize.z});
    }
    // A box without size counts as 1 so that later divisions by the extent hold, while the return
    // value stays 0. A 4 × 10 × 2 box with factor 0.5 gives extent 10 and translation scale 5.
    m_fLongestExtent = fLongest != 0.0f ? fLongest : 1.0f;
    m_fRotationScale = fRotationScale;
    m_fTranslationScale = fTranslationFactor * m_fLongestExtent;
    return fLongest;
}

void CNavigation::WriteXml(ZelMasterXMLInterface& xml) const
{
    // ReadXml builds these names from an index, so the endings 0, 1 and 2 must go on matching x, y
    // and z. The camera's own scales are not stored here; SetScales supplies them.
    xml.SetChildFloat("m_vecPivot_0", m_vecPivot.x);
    xml.SetChildFloat("m_vecPivot_1", m_vecPivot.y);
    xml.SetChildFloat("m_vecPivot_2", m_vecPivot.z);
    xml.SetChildFloat("m_boxExtents_min_0", m_boxExtents.m_vecMin.x);
    xml.SetChildFloat("m_boxExtents_min_1", m_boxExtents.m_vecMin.y);
    xml.SetChildFloat("m_boxExtents_min_2", m_boxExtents.m_vecMin.z);
    xml.SetChildFloat("m_boxExtents_max_0", m_boxExtents.m_vecMax.x);
    xml.SetChildFloat("m_boxExtents_max_1", m_boxExtents.m_vecMax.y);
    xml.SetChildFloat("m_boxExtents_max_2", m_boxExtents.m_vecMax.z);
    xml.SetChildFloat("m_fTranslationScale", m_fTranslationScale);
    xml.SetChildFloat("m_fRotationScale", m_fRotationScale);
    xml.SetChildFloat("m_fLongestExtent", m_fLongestExtent);
    xml.SetChildFloat("m_vecCameraToPivot_0", m_vecCameraToPivot.x);
    xml.SetChildFloat("m_vecCameraToPivot_1", m_vecCameraToPivot.y);
    xml.SetChildFloat("m_vecCameraToPivot_2", m_vecCameraToPivot.z);
}

void CNavigation::ReadXml(ZelMasterXMLInterface& xml)
{
    const float L = kfCoordinateLimit;
    for (int i = 0; i < 3; ++i)
    {
        const std::string strIndex = std::to_string(i);
        m_vecPivot[i] = SaneFloat(xml.GetChildFloat("m_vecPivot_" + strIndex, 0.0f), 0.0f, -L, L);
        // The box is only carried along; the empty box's sentinels must survive.
        m_boxExtents.m_vecMin[i] = SaneFloat(xml.GetChildFloat("m_boxExtents_min_" + strIndex, -1.0f), -1.0f, -FLT_MAX, FLT_MAX);
        m_boxExtents.m_vecMax[i] = SaneFloat(xml.GetChildFloat("m_boxExtents_max_" + strIndex, 1.0f), 1.0f, -FLT_MAX, FLT_MAX);
        m_vecCameraToPivot[i] = SaneFloat(xml.GetChildFloat("m_vecCameraToPivot_" + strIndex, 0.0f), 0.0f, -L, L);
    }
    m_fTranslationScale = SaneFloat(xml.GetChildFloat("m_fTranslationScale", 1.0f), 1.0f, -L, L);
    m_fRotationScale = SaneFloat(xml.GetChildFloat("m_fRotationScale", 0.5f), 0.5f, -360.0f, 360.0f);
    // 0 is a legal stored value (it stops panning); negative sizes are not.
    m_fLongestExtent = SaneFloat(xml.GetChildFloat("m_fLongestExtent", 1.0f), 1.0f, 0.0f, L);
}

void CNavigation::OrbitStep(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged, bool bTrackball)
{
    m_fStepFactor = 1.0f;
    float sp = 1.0f;
    float sr = 1.0f;
    float sz = 1.0f;
    GetSigns(sp, sr, sz);
    const SNavigationInput input = GetInput();
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    const float fDistance = (m_vecPivot - vecPosition).Length();
    float fNewDistance = fDistance;
    const SVector3 vecView = (-matRotation.GetAxis(2)).Normalized();
    const float fDegrees = sr * m_fRotationScale * m_fCameraRotationScale;
    // Both walking and panning scale with the distance relative to the scene, plus a floor.
    const float fTravel = m_fLongestExtent != 0.0f
                              ? m_fTranslationScale * (fDistance / m_fLongestExtent + 0.1f) * 0.25f * m_fStepFactor *
                                    m_fCameraTranslationScale
                              : 0.0f;

    // The first matching gesture wins: rotate, then zoom, then pan, so a forced pan gives way to
    // both others. Rotating changes only the rotation; the position follows below from the
    // unchanged pivot and distance, which makes the camera circle the pivot.
    if (IsRotateGesture(input) || (!bTrackball && mouse.IsForceRotate()))
    {
        bChanged = true;
        if (bTrackball)
            RotateAboutOwnAxis(matRotation, 1, -fDeltaX * fDegrees);
        else
            RotateAboutWorldAxis(matRotation, SVector3(0.0f, 0.0f, 1.0f), -fDeltaX * fDegrees);
        RotateAboutOwnAxis(matRotation, 0, fDeltaY * fDegrees);
    }
    else if (IsZoomGesture(input, false))
    {
        bChanged = true;
        const float h = input.m_nScheme == SNavigationInput::kSchemeMaya ? fDeltaY - fDeltaX : fDeltaY;
        const bool bMax = input.m_nScheme == SNavigationInput::kSchemeMax;
        // Walking: the pivot moves along the view while the distance stays, so the camera travels
        // with it. The dolly in the other branch keeps the pivot and changes the distance.
        if (input.m_bShift && (bTrackball || !input.m_bAlt))
        {
            if (m_fLongestExtent != 0.0f)
                m_vecPivot += vecView * (-h * sz * fTravel * (bMax ? -1.0f : 1.0f));
        }
        else
        {
            const float k = bMax ? -1.0f : 1.0f;
            // At camera scale 1, sign +1 and k = 1, h = -10 turns a distance of 50 into 45. A
            // large drag can make the factor negative; the lower bound then keeps the camera from
            // passing through the pivot.
            fNewDistance = std::max(0.001f * m_fLongestExtent,
                                    fDistance * (1.0f + 0.01f * sz * m_fCameraTranslationScale * m_fStepFactor * h * k));
        }
    }
    else if (IsPanGesture(input, false) || (!bTrackball && mouse.IsForcePan()))
    {
        bChanged = true;
        if (m_fLongestExtent != 0.0f)
        {
            // With translation scale 10, extent 10, distance 20 and camera scale 1, fTravel is 10
            // × (2 + 0.1) × 0.25 = 5.25 units per unit of drag. The 0.1 keeps panning possible at
            // very small distances.
            const float s = sp * fTravel;
            m_vecPivot += matRotation.GetAxis(0) * (-fDeltaX * s);
            m_vecPivot += matRotation.GetAxis(1) * (-fDeltaY * s);
        }
    }
    // bChanged can arrive as true; the camera is then rewritten even without a gesture, which puts
    // the pivot back on its line of sight.
    if (!bChanged)
        return;
    const SVector3 vecNewView = (-matRotation.GetAxis(2)).Normalized();
    SetCameraFrame(matRotation, m_vecPivot - vecNewView * fNewDistance);
    UpdateCameraToPivot();
}

void CNavigation::DistanceWheel(std::int16_t nDelta)
{
    m_fStepFactor = 1.0f;
    float sp = 1.0f;
    float sr = 1.0f;
    float sz = 1.0f;
    GetSigns(sp, sr, sz);
    const SNavigationInput input = GetInput();
    // The alternate schemes turn the wheel the other way round.
    if (input.m_nScheme == SNavigationInput::kSchemeMaya || input.m_nScheme == SNavigationInput::kSchemeMax)
        sz = -sz;
    SMatrix4x4 matRotation;
    SVector3 vecPosition;
    GetCameraFrame(matRotation, vecPosition);
    const float fDistance = (m_vecPivot - vecPosition).Length();
    // A wheel step of 120 at camera scale 1 and sign +1 takes a distance of 10 to 11.2, with sign
    // -1 to 8.8.
    const float fNewDistance = std::max(
        0.001f * m_fLongestExtent, fDistance * (1.0f + 0.001f * m_fCameraTranslationScale * m_fStepFactor * float(nDelta) * sz));
    const SVector3 vecView = (-matRotation.GetAxis(2)).Normalized();
    SetCameraFrame(matRotation, m_vecPivot - vecView * fNewDistance);
    UpdateCameraToPivot();
}

void CNavigation::PlaceForFraming(const SMatrix4x4& matRotation, float fLongest)
{
    SMatrix4x4 matFrame = matRotation;
    matFrame.Orthonormalize();
    // Axis 2 points backwards from the view, so adding it puts the camera behind the pivot, facing
    // it: a longest side of 10 gives a distance of 20. The pivot must be set already.
    SetCameraFrame(matFrame, m_vecPivot + matFrame.GetAxis(2) * (2.0f * fLongest));
}
