#pragma once

#include "framework/Zel3dCamera.h"

#include <QString>

#include <array>
#include <vector>

class CNavigation;
class ZelMasterXMLInterface;
class ZelProperty;

// The navigable viewport camera: a scene object with its property sheet whose navigation object
// turns mouse drags and wheel steps into camera moves. Every perspective view owns one.
class C3dCamera : public Zel3dCamera
{
public:
    // Properties in creation order.
    enum ECameraProperty
    {
        CP_PROJECTION_TYPE,
        CP_NAVIGATION_TYPE,
        CP_TRANSLATION_SCALE,
        CP_ROTATION_SCALE,
        CP_GRID_SIZE,
        CP_FROZEN,
        CP_COLOR,
        CP_FIELD_OF_VIEW,
        CP_ICON_SIZE_SCALE,
        CP_TARGET,
        CP_ZOOM_MODE,
        CP_LOOK_AT_FOCAL_POINT,
        CP_COUNT
    };

    // "Frozen" choices.
    static constexpr int kNormal = 0;
    static constexpr int kFrozen = 1;
    static constexpr int kLocked = 2;
    // "Handle zooming by" choices.
    static constexpr int kZoomByMoving = 0;
    static constexpr int kZoomByFieldOfView = 1;
    // Past this the perspective turns inside out.
    static constexpr float kfMaxFieldOfView = 179.0f;

    C3dCamera();
    ~C3dCamera() override;

    const float* GetColor() const override;
    // A camera never widens the scene it looks at.
    bool CountsForBounds() const override { return false; }
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    // The navigation state travels as the object's own data.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;
    // Transform to matrix, projection kind, and a new navigation when its type changed.
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;
    bool IsActionProperty(ZelProperty* pProperty) override;
    QString GetPropertyDescription(ZelProperty* pProperty) override;

    void FillViewRecord(SCameraView& view) override;
    int GetFrozenMode() override;
    void CopyNavigationFrom(Zel3dCamera* pOther) override;
    void OnRelease(const ZelMouseState& mouse) override;
    bool OnWheel(const ZelMouseState& mouse, std::int16_t nDelta) override;
    bool OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY) override;
    void FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) override;
    float GetHalfGridSize() override;
    bool IsAnimating() override;
    void Scale(float fFactor) override;

    // The properties the property bar shows first.
    void GetQuickProperties(std::vector<ZelProperty*>& apProperties) const;
    // Aims the navigation at the centre of the parent's box.
    void LookAtParent();
    void WriteCameraXml(ZelMasterXMLInterface& xml);
    void ReadCameraXml(ZelMasterXMLInterface& xml);
    CNavigation* GetNavigation() const { return m_pNavigation; }
    ZelProperty* GetCameraProperty(ECameraProperty eProperty) const { return m_apProperties[size_t(eProperty)]; }

private:
    void CreateCameraProperties();
    void PassScales();
    // The field-of-view zoom: Alt speeds it up four times, Ctrl slows it down four times.
    void ZoomFieldOfView(float fAmount);

    std::array<ZelProperty*, CP_COUNT> m_apProperties{};
    int m_nNavigationType = 0;
    CNavigation* m_pNavigation = nullptr; // owned
};
