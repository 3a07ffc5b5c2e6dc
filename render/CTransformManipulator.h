#pragma once

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/SPlane.h"
#include "framework/SVector3.h"
#include "render/ITransformManipulator.h"
#include "render/SOverlayLabel.h"

#include <string>
#include <vector>

class ZelSysApp;

// The translate, rotate and scale gizmo of a 3D view: placed on the selected objects, picked by its
// projected handle segments and dragged in world space. Every drag step starts again from the
// values the objects had at the press, so a drag is one undo step and never accumulates error.
class CTransformManipulator : public ITransformManipulator
{
public:
    // Handle bits of the three modes.
    static constexpr int knTranslateHandles = 0x7;
    static constexpr int knRotateHandles = 0x38;
    static constexpr int knScaleHandles = 0x2c0;
    // Scale never reaches zero: a singular matrix would lose the object's orientation for good.
    static constexpr float kfMinimumScale = 0.001f;

    struct SGizmoSegment
    {
        float m_fX0 = 0.0f;
        float m_fY0 = 0.0f;
        float m_fX1 = 0.0f;
        float m_fY1 = 0.0f;
        int m_nHandle = 0;
    };
    struct SGizmoTarget
    {
        ZelDisplayObject* m_pObject = nullptr;
        SVector3 m_vecTranslation;
        SVector3 m_vecScale{1.0f, 1.0f, 1.0f};
        SVector3 m_vecAxis{0.0f, 0.0f, 1.0f};
        float m_fAngle = 0.0f;
    };

    CTransformManipulator();

    bool HasTargets() const override { return !m_aTargets.empty(); }
    bool IsDragging() const override { return m_nActiveHandle != 0; }
    int GetHandleMask() const override { return m_nHandles; }
    void SetHandleMask(int nMask) override
    {
        // A hovered handle of the previous mode is gone.
        if (nMask != m_nHandles)
            m_nHoveredHandle = 0;
        m_nHandles = nMask;
    }
    void SetScreenSize(float fScale) override { m_fSizeScale = fScale * 0.75f; }
    int GetActiveHandle() const override { return m_nActiveHandle; }
    int GetHoveredHandle() const { return m_nHoveredHandle; }
    void SetCoordinateSystem(int nSystem) { m_nCoordinates = nSystem; }
    void SetShowText(bool bShow) { m_bShowText = bShow; }
    int GetCoordinateSystem() const { return m_nCoordinates; }
    bool HasTranslateHandles() const { return (m_nHandles & knTranslateHandles) != 0; }
    bool HasRotateHandles() const { return (m_nHandles & knRotateHandles) != 0; }
    bool HasScaleHandles() const { return (m_nHandles & knScaleHandles) != 0; }

    void UpdatePlacement(const SCameraView& view, const std::vector<ZelDisplayObject*>& apTargets) override;
    void Recompute(const SCameraView& view) override;
    void Draw(int nWidth, int nHeight) override {}
    void DrawInView(const SCameraView& view, bool bActive) override;
    bool MousePress(const SCameraView& view, const ZelMouseState& mouse, int nX, int nY) override;
    void ResetDrag() override;
    // One drag step at the pointer; only translation snap reaches the gizmo here.
    void UpdateHover(const SCameraView& view, const ZelMouseState& mouse, float fDeltaX, float fDeltaY, bool bSnap,
                     float fSnapUnits) override;
    int HoverTest(const SCameraView& view, int nX, int nY) override;
    // Turns every held object whose rotation can be edited so that its local axis (0 x, 1 y, 2 z)
    // points along the direction; the previous rotation is replaced.
    void OrientToDirection(int nAxis, const SVector3& vecDirection);
    // A click with T held: the held objects move to the clicked point of another object.
    void BeginDrag(const SVector3& vecPickPoint, ZelGrid* pGrid, ZelDisplayObject* pObject, const float afRay[6]) override;
    // Anchors re-attach their nodes there; helpers fitted to surfaces adapt to the one hit.
    void SnapSelectionToPoint(const SVector3& vecPoint, ZelDisplayObject* pHit, const SVector3& vecRayStart,
                              const SVector3& vecRayEnd);
    // Rotation and scale snap steps (0: off); translation snap comes with each drag step.
    void SetSnapSteps(float fRotationDegrees, float fScaleUnits);

    const std::vector<SGizmoTarget>& GetTargets() const { return m_aTargets; }
    const std::vector<SGizmoSegment>& GetSegments() const { return m_aSegments; }
    const SVector3& GetCentre() const { return m_vecCentre; }
    float GetWorldSize() const { return m_fSize; }
    const std::string& GetRelativeReadout() const { return m_strRelative; }
    const std::string& GetAbsoluteReadout() const { return m_strAbsolute; }
    // The readout texts of the active view around the projected centre (window pixels, black on a
    // box): the values while a handle is held, the handle's name while one is hovered.
    void CollectReadouts(const SCameraView& view, std::vector<SOverlayLabel>& aLabels) const;
    // Placed in a corner of the view instead of on the object (the light or the fan alone).
    bool IsCornerOverlay() const { return m_bCornerOverlay; }
    // The nearest multiple of the step, halves upwards; a step of 0 or less keeps the value.
    static float Snap(float fValue, float fStep);

private:
    void ComputeSize(const SCameraView& view);
    void BuildScreenSegments(const SCameraView& view);
    void AddSegment(const SCameraView& view, const SVector3& vecA, const SVector3& vecB, int nHandle);
    int RemapHandle(int nHandle) const;
    // World ray through a window pixel of the view; false for a degenerate view.
    static bool ComputePickRay(const SCameraView& view, float fX, float fY, SVector3& vecOrigin, SVector3& vecDirection);
    bool HitDragPlane(const SCameraView& view, float fX, float fY, SVector3& vecHit) const;
    void DragTranslate(const SCameraView& view, bool bSnap, float fSnapUnits);
    void DragRotate(const SCameraView& view, float fDeltaX, float fDeltaY);
    // fStepY: this event's upward movement, which control points' tangents take step by step.
    void DragScale(float fStepY);
    // Undo on what a drag of the object edits: a control point's node, an anchor's node, else itself.
    static void RecordUndo(ZelSysApp& app, ZelDisplayObject& object);
    void CollectCarriedHandles();
    // Places the tangent handles of a held curve point after it moved or turned (matTurn, world).
    void CarryHandles(const SGizmoTarget& target, const SMatrix4x4& matTurn);
    SVector3 FramePoint(const SVector3& vecLocal) const;
    // The light or the fan alone: the centre in the view's top-right corner; false when the corner
    // cannot be unprojected.
    bool PlaceInCorner(const SCameraView& view, bool bFan);
    void DrawHandles(float fAlpha) const;
    // The centre point, the view-facing tumble disc and the front halves of the rings.
    void DrawRotateHandles(const SCameraView& view) const;

    std::vector<SGizmoSegment> m_aSegments;
    std::vector<SGizmoTarget> m_aTargets;
    // Tangent handles that follow a held curve point without being held themselves.
    struct SCarriedHandle
    {
        ZelDisplayObject* m_pOwner = nullptr;
        ZelDisplayObject* m_pHandle = nullptr;
        SVector3 m_vecStart;
    };
    std::vector<SCarriedHandle> m_aCarried;
    int m_nActiveHandle = 0;
    int m_nHoveredHandle = 0;
    int m_nHandles = knTranslateHandles;
    int m_nCoordinates = 0;
    // World axes of the gizmo, one per row; the translation is the centre.
    SMatrix4x4 m_matFrame;
    // The free turn gathered over a drag.
    SMatrix4x4 m_matTumble;
    SVector3 m_vecCentre;
    SPlane m_dragPlane;
    SVector3 m_vecPressPoint;
    SVector3 m_vecDelta;
    float m_afPress[2] = {0.0f, 0.0f};
    float m_afCurrent[2] = {0.0f, 0.0f};
    float m_afSegmentDirection[2] = {1.0f, 0.0f};
    float m_fSize = 0.0f;
    float m_fSizeScale = 1.0f;
    float m_fRotationSnap = 0.0f;
    float m_fScaleSnap = 0.0f;
    std::string m_strRelative;
    std::string m_strAbsolute;
    bool m_bShowText = true;
    bool m_bCornerOverlay = false;
};
