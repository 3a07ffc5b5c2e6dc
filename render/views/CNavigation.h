#pragma once

#include "framework/NavigationGestures.h"
#include "framework/SBox.h"
#include "framework/SVector3.h"

#include <cstdint>

struct SMatrix4x4;
class C3dCamera;
class ZelMasterXMLInterface;
class ZelMouseState;

// Turns pointer drags and wheel steps into moves of a navigable camera around an orbit centre, the
// pivot. One subclass per navigation mode; switching modes builds the new one and copies the state.
class CNavigation
{
public:
    // Navigation modes, as the camera's "Navigation type" stores them.
    static constexpr int kStandard = 0;
    static constexpr int kTrackball = 1;
    static constexpr int kTraveler = 2;

    explicit CNavigation(C3dCamera* pCamera);
    virtual ~CNavigation();

    // A new navigation of the same mode for the camera, with this state.
    virtual CNavigation* Clone(C3dCamera* pCamera) const = 0;
    virtual int GetType() const = 0;
    virtual void OnWheel(const ZelMouseState& mouse, std::int16_t nDelta) = 0;
    virtual void OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged) = 0;
    // Places the camera to see the box (the pivot is set first) looking along right × up.
    virtual void FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp) = 0;
    virtual void Apply() = 0;
    virtual void SetPivot(const SVector3& vecPivot);
    void SetPivotAndApply(const SVector3& vecPivot);
    const SVector3& GetPivot() const { return m_vecPivot; }
    virtual void WriteXml(ZelMasterXMLInterface& xml) const;
    virtual void ReadXml(ZelMasterXMLInterface& xml);
    // Scales the pivot and the camera position about the origin (a scene unit change).
    void Scale(float fFactor);
    virtual bool IsAnimating() const { return false; }

    // The camera's own "Translation scale" and "Rotation scale", handed in before each step.
    void SetScales(float fTranslation, float fRotation);
    void GetScales(float& fTranslation, float& fRotation) const;
    float GetTranslationScale() const { return m_fTranslationScale; }
    float GetRotationScale() const { return m_fRotationScale; }
    float GetLongestExtent() const { return m_fLongestExtent; }
    const SVector3& GetCameraToPivot() const { return m_vecCameraToPivot; }
    // Everything but the mode: used when the camera switches modes.
    void CopyState(const CNavigation& other);
    void UpdateCameraToPivot();

protected:
    // The buttons and keys held now, as the application records them.
    static SNavigationInput GetInput();
    // The reverse panning, rotating and zooming preferences as signs: -1 when set, else +1.
    static void GetSigns(float& fPan, float& fRotate, float& fZoom);
    // The camera's rotation and position; the rotation without scale.
    void GetCameraFrame(SMatrix4x4& matRotation, SVector3& vecPosition) const;
    // Writes rotation and position, orthonormalised, as the camera's transform.
    void SetCameraFrame(const SMatrix4x4& matRotation, const SVector3& vecPosition);
    // The frame looking along direction with world +Z up and no roll.
    static SMatrix4x4 LevelFrame(const SVector3& vecDirection);
    // A rotation of the frame about a world axis (after it) or about its own axis 0, 1, 2 (before it).
    static void RotateAboutWorldAxis(SMatrix4x4& matFrame, const SVector3& vecAxis, float fDegrees);
    static void RotateAboutOwnAxis(SMatrix4x4& matFrame, int nAxis, float fDegrees);
    // The orbit step of the standard and trackball modes: the trackball turns about the camera's own
    // axes (roll builds up), ignores the forcing flags and walks with Shift whatever Alt does.
    void OrbitStep(const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool& bChanged, bool bTrackball);
    // The wheel of the same two modes: a dolly towards the pivot.
    void DistanceWheel(std::int16_t nDelta);
    // The framing of the same two modes after the extent was taken.
    void PlaceForFraming(const SMatrix4x4& matRotation, float fLongest);
    // The longest side of the box, or 1 for an empty box; the framing scales follow it.
    float TakeExtent(const SBox& box, float fRotationScale, float fTranslationFactor);

    SVector3 m_vecPivot;
    SBox m_boxExtents;
    C3dCamera* m_pCamera = nullptr; // not owned
    float m_fTranslationScale = 1.0f;
    float m_fRotationScale = 0.5f;
    // Longest side of the last framed box; 0 (only from a document) stops panning and walking.
    float m_fLongestExtent = 1.0f;
    float m_fStepFactor = 1.0f;
    float m_fCameraTranslationScale = 1.0f;
    float m_fCameraRotationScale = 1.0f;
    SVector3 m_vecCameraToPivot;
};
