#pragma once

#include "framework/ZelDisplayObject.h"

#include <cstdint>
#include <memory>

struct SBox;
struct SCameraView;
struct SVector3;
class Zel3dCameraDef;
class ZelMouseState;

// A camera that a view can look through: it fills the view record from its placement, and a
// navigable one turns mouse drags and wheel steps into moves. Every answer below is neutral by
// default, so a fixed camera only fills the view record.
class Zel3dCamera : public ZelDisplayObject
{
public:
    // Projection kinds.
    static constexpr int kPerspective = 0;
    static constexpr int kOrthographic = 1;

    Zel3dCamera();
    ~Zel3dCamera() override; // defined where Zel3dCameraDef is complete

    // The camera's world matrix, its inverse and the field of view.
    virtual void FillViewRecord(SCameraView& view) = 0;
    // 0 normal; anything else (frozen, locked) keeps mouse navigation and framing away.
    virtual int GetFrozenMode() { return 0; }
    // Takes over another camera's navigation, when it has one.
    virtual void CopyNavigationFrom(Zel3dCamera* pOther) {}
    virtual void OnPress(const ZelMouseState& mouse) {}
    virtual void OnRelease(const ZelMouseState& mouse) {}
    // True when the camera moved.
    virtual bool OnWheel(const ZelMouseState& mouse, std::int16_t nDelta) { return false; }
    virtual bool OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY) { return false; }
    virtual void FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias) {}
    virtual float GetHalfGridSize() { return 10.0f; }
    // While true the view showing the camera keeps redrawing.
    virtual bool IsAnimating() { return false; }
    virtual void Scale(float fFactor) {}

    int GetProjectionKind() const;
    void SetProjectionKind(int nKind);

protected:
    // The view record from the camera's world matrix: camera-to-world, its inverse as the view.
    void FillViewFromPlacement(SCameraView& view, float fFieldOfView);

private:
    std::unique_ptr<Zel3dCameraDef> m_pDef;
};
