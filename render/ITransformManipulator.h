#pragma once

#include "framework/SVector3.h"

#include <vector>

class ZelDisplayObject;
class ZelGrid;
class ZelMouseState;
struct SCameraView;

// The transform gizmo as the display system places, draws and routes input to it. The base holds
// no targets and shows no handles: it stands in until the gizmo is attached.
class ITransformManipulator
{
public:
    virtual ~ITransformManipulator() = default;

    virtual bool HasTargets() const { return false; }
    virtual bool IsDragging() const { return false; }
    virtual int GetHandleMask() const { return 0; }
    virtual void SetHandleMask(int nMask) {}
    // The handles' size on screen, as a multiple of the default.
    virtual void SetScreenSize(float fScale) {}
    // 0 when no handle is active; 1 to 17 name the handles.
    virtual int GetActiveHandle() const { return 0; }
    virtual void UpdatePlacement(const SCameraView& view, const std::vector<ZelDisplayObject*>& apTargets) {}
    virtual void Recompute(const SCameraView& view) {}
    // Over the whole window, no culling.
    virtual void Draw(int nWidth, int nHeight) {}
    virtual void DrawInView(const SCameraView& view, bool bActive) {}
    virtual void BeginDrag(const SVector3& vecPickPoint, ZelGrid* pGrid, ZelDisplayObject* pObject,
                           const float afRay[6])
    {
    }
    virtual bool MousePress(const SCameraView& view, const ZelMouseState& mouse, int nX, int nY) { return false; }
    virtual void ResetDrag() {}
    virtual void UpdateHover(const SCameraView& view, const ZelMouseState& mouse, float fDeltaX, float fDeltaY,
                             bool bSnap, float fSnapUnits)
    {
    }
    // The handle under the pointer, 0 for none.
    virtual int HoverTest(const SCameraView& view, int nX, int nY) { return 0; }
    virtual bool IsAnimatingReadout() const { return false; }
    virtual void FormatReadout() {}
};
