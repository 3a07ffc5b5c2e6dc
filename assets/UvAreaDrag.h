#pragma once

#include <array>

// The geometry of editing a UV area: moving it, dragging its corners in each edit mode, and the
// canvas's fitted, zoomed and panned view of the UV unit square.
namespace UvAreaDrag
{
struct SPoint
{
    float u = 0.0f;
    float v = 0.0f;
    bool operator==(const SPoint&) const = default;
};
// Corner 0 is the pivot; unrotated, they run counter-clockwise from the lower left.
using Corners = std::array<SPoint, 4>;

enum EEditMode
{
    Vertical = 0,
    Box = 1,
    Free = 2
};

// A coordinate outside 0..1: such an area opens unclamped.
bool LeavesUnitSquare(const Corners& corners);
// q lies in the triangle (0, 1, 2) or (0, 2, 3).
bool Contains(const Corners& corners, SPoint q);
// Moves the whole area; with clamp the move stops where the area reaches an edge of 0..1.
void Move(Corners& corners, float du, float dv, bool bClamp);
// Puts corner k at q; Vertical keeps the area an axis-aligned rectangle. Returns q as placed.
SPoint DragCorner(Corners& corners, int k, SPoint q, EEditMode eMode, bool bClamp);
// Box mode for corners 1 to 3, in pixel coordinates so that right angles hold on screen: 1 and 3
// keep the box's other side and turn it, 2 turns and scales it about corner 0.
void DragBoxCorner(Corners& pixels, int k, SPoint p);

// The view of the unit square: fitted with the texture's aspect, zoomed about the centre and
// panned within limits. Maps UV to widget pixels (y upwards) and back.
struct SView
{
    float m_fWidth = 1.0f;
    float m_fHeight = 1.0f;
    float m_fx = 1.0f;
    float m_fy = 1.0f;
    float m_fZoom = 1.0f;
    float m_fPanX = 0.0f;
    float m_fPanY = 0.0f;

    SPoint ToPixels(SPoint q) const;
    SPoint ToUv(SPoint p) const;
};
// Fits a texture of tw x th into a widget of w x h; keeps zoom and pan.
void Fit(SView& view, float w, float h, float tw, float th);
// Adds d to the zoom (at least 1) keeping the UV point under the widget centre in place, then
// limits the pan.
void Zoom(SView& view, float d);
void LimitPan(SView& view);
} // namespace UvAreaDrag
