/*
 * Moves, reshapes and hit-tests a UV quadrilateral held as four corners, and maps points between
 * UV and widget pixels. The corner functions change the caller's array in place and keep no state,
 * so a drag is a series of calls on the same corners. Move and DragCorner clamp in UV units, while
 * DragBoxCorner needs pixels, because a right angle in UV is skewed on screen once the two axes
 * scale differently. Fit sets the size and aspect factors that the other view functions read, so
 * it runs first. Fit and Zoom end in LimitPan; code that changes the pan directly has to call it
 * itself.
 */
#include "assets/UvAreaDrag.h"

#include "framework/GeometryQueries.h"
#include "framework/SVector3.h"

#include <algorithm>
#include <cmath>

namespace UvAreaDrag
{
bool LeavesUnitSquare(const Corners& corners)
{
    return std::any_of(corners.begin(), corners.end(),
                       [](const SPoint& c) { return c.u < 0.0f || c.u > 1.0f || c.v < 0.0f || c.v > 1.0f; });
}

bool Contains(const Corners& c, SPoint q)
{
    auto v = [](SPoint p) { return SVector3(p.u, p.v, 0.0f); };
    return PointInTriangle(v(q), v(c[0]), v(c[1]), v(c[2])) || PointInTriangle(v(q), v(c[0]), v(c[2]), v(c[3]));
}

void Move(Corners& corners, float du, float dv, bool bClamp)
{
    if (bClamp)
    {
        float fMinU = corners[0].u, fMaxU = corners[0].u, fMinV = corners[0].v, fMaxV = corners[0].v;
        for (const SPoint& c : corners)
        {
            fMinU = std::min(fMinU, c.u);
            fMaxU = std::max(fMaxU, c.u);
            fMinV = std::min(fMinV, c.v);
            fMaxV = std::max(fMaxV, c.v);
        }
        // Shortens the move, not the area, so the shape is kept: with u from 0.2 to 0.9 and du =
        // 0.3, the right side would reach 1.2, so du becomes 0.1. The upper checks run last and
        // win for an area wider than 1.
        if (fMinU + du < 0.0f)
            du = -fMinU;
        if (fMinV + dv < 0.0f)
            dv = -fMinV;
        if (fMaxU + du > 1.0f)
            du = 1.0f - fMaxU;
        if (fMaxV + dv > 1.0f)
            dv = 1.0f - fMaxV;
    }
    for (SPoint& c : corners)
    {
        c.u += du;
        c.v += dv;
    }
}

SPoint DragCorner(Corners& corners, int k, SPoint q, EEditMode eMode, bool bClamp)
{
    // Any other index leaves the corners alone and returns q unclamped.
    if (k < 0 || k > 3)
        return q;
    if (bClamp)
    {
        q.u = std::clamp(q.u, 0.0f, 1.0f);
        q.v = std::clamp(q.v, 0.0f, 1.0f);
    }
    corners[std::size_t(k)] = q;
    if (eMode != Vertical)
        return q;
    // The corner's neighbours share its u and v; the opposite corner follows from them.
    auto& c = corners;
    // From the unit square, dragging corner 0 to (0.2, 0.3) sets corner 3's u to 0.2 and corner
    // 1's v to 0.3, and corner 2 is rebuilt as (1, 1). The rebuild reads the two neighbours, so it
    // has to come after them.
    switch (k)
    {
    case 0:
        c[3].u = q.u, c[1].v = q.v, c[2] = {c[1].u, c[3].v};
        break;
    case 1:
        c[2].u = q.u, c[0].v = q.v, c[3] = {c[0].u, c[2].v};
        break;
    case 2:
        c[1].u = q.u, c[3].v = q.v, c[0] = {c[3].u, c[1].v};
        break;
    default:
        c[0].u = q.u, c[2].v = q.v, c[1] = {c[2].u, c[0].v};
        break;
    }
    return q;
}

namespace
{
SPoint Sub(SPoint a, SPoint b) { return {a.u - b.u, a.v - b.v}; }
SPoint Add(SPoint a, SPoint b) { return {a.u + b.u, a.v + b.v}; }
SPoint Scale(SPoint a, float f) { return {a.u * f, a.v * f}; }
float Length(SPoint a) { return std::hypot(a.u, a.v); }
SPoint Unit(SPoint a)
{
    // A zero vector yields +u, so a side collapsed onto the pivot still has a direction and
    // nothing divides by zero.
    const float fLength = Length(a);
    return fLength > 0.0f ? Scale(a, 1.0f / fLength) : SPoint{1.0f, 0.0f};
}
SPoint Rotate(SPoint a, float fRadians)
{
    const float c = std::cos(fRadians), s = std::sin(fRadians);
    return {c * a.u - s * a.v, s * a.u + c * a.v};
}
} // namespace

void DragBoxCorner(Corners& pixels, int k, SPoint p)
{
    auto& c = pixels;
    if (k == 1)
    {
        // Measured before the corners move. With corners 0, 1 and 3 at (0,0), (4,0) and (0,2),
        // dragging corner 1 to (0,4) keeps h = 2 and puts corner 3 at (-2,0) and corner 2 at
        // (-2,4).
        const float h = Length(Sub(c[3], c[0]));
        c[1] = p;
        const SPoint d = Unit(Sub(c[1], c[0]));
        const SPoint n = {-d.v, d.u};
        c[3] = Add(c[0], Scale(n, h));
        c[2] = Add(c[1], Scale(n, h));
    }
    else if (k == 3)
    {
        const float w = Length(Sub(c[1], c[0]));
        c[3] = p;
        const SPoint d = Unit(Sub(c[3], c[0]));
        // Turned the opposite way from the case above, because corner 1 lies clockwise from corner
        // 3; this keeps the winding.
        const SPoint n = {d.v, -d.u};
        c[1] = Add(c[0], Scale(n, w));
        c[2] = Add(c[3], Scale(n, w));
    }
    else if (k == 2)
    {
        const SPoint to = Sub(p, c[0]);
        const SPoint from = Sub(c[2], c[0]);
        const float fFrom = Length(from);
        // With corner 2 on the pivot the old diagonal has no angle or length to compare with.
        if (fFrom <= 0.0f)
            return;
        const float a = std::atan2(to.v, to.u) - std::atan2(from.v, from.u);
        const float f = Length(to) / fFrom;
        c[1] = Add(c[0], Scale(Rotate(Sub(c[1], c[0]), a), f));
        c[3] = Add(c[0], Scale(Rotate(Sub(c[3], c[0]), a), f));
        c[2] = p;
        // Square it up in the frame where corner 1 lies along +x.
        const SPoint side = Sub(c[1], c[0]);
        const float fAngle = std::atan2(side.v, side.u);
        // In this frame the new diagonal's x and y are the two side lengths, so corners 1 and 3
        // stand at a right angle and their offsets add up to p.
        const SPoint local = Rotate(to, -fAngle);
        c[1] = Add(c[0], Rotate({local.u, 0.0f}, fAngle));
        c[3] = Add(c[0], Rotate({0.0f, local.v}, fAngle));
    }
}

SPoint SView::ToPixels(SPoint q) const
{
    // The pan is a fraction of the widget, not pixels. With width 200, m_fx 0.5, zoom 1 and no
    // pan, u = 0 lands at 50 and u = 1 at 150.
    return {m_fWidth * m_fx * m_fZoom * q.u + m_fWidth * (1.0f - m_fx) / 2.0f + m_fWidth * m_fPanX,
            m_fHeight * m_fy * m_fZoom * q.v + m_fHeight * (1.0f - m_fy) / 2.0f + m_fHeight * m_fPanY};
}

SPoint SView::ToUv(SPoint p) const
{
    const float sx = m_fWidth * m_fx * m_fZoom, sy = m_fHeight * m_fy * m_fZoom;
    return {sx != 0.0f ? (p.u - m_fWidth * (1.0f - m_fx) / 2.0f - m_fWidth * m_fPanX) / sx : 0.0f,
            sy != 0.0f ? (p.v - m_fHeight * (1.0f - m_fy) / 2.0f - m_fHeight * m_fPanY) / sy : 0.0f};
}

void Fit(SView& view, float w, float h, float tw, float th)
{
    view.m_fWidth = std::max(w, 1.0f);
    view.m_fHeight = std::max(h, 1.0f);
    // The relatively longer side gets factor 1: a square texture in a 200 x 100 widget gives b =
    // 200, m_fx = 0.5 and m_fy = 1.
    const float b = std::max(view.m_fHeight * tw, view.m_fWidth * th);
    view.m_fx = b < 0.001f ? 1.0f : view.m_fHeight * tw / b;
    view.m_fy = b < 0.001f ? 1.0f : view.m_fWidth * th / b;
    LimitPan(view);
}

void Zoom(SView& view, float d)
{
    if (d == 0.0f)
        return;
    // Has to be read before the zoom changes. The pans below solve ToPixels for this point landing
    // at half the widget's size.
    const SPoint centre = view.ToUv({view.m_fWidth / 2.0f, view.m_fHeight / 2.0f});
    view.m_fZoom = std::max(view.m_fZoom + d, 1.0f);
    view.m_fPanX = view.m_fx / 2.0f - centre.u * view.m_fx * view.m_fZoom;
    view.m_fPanY = view.m_fy / 2.0f - centre.v * view.m_fy * view.m_fZoom;
    LimitPan(view);
}

void LimitPan(SView& view)
{
    auto limit = [&view](float& fPan, float f) {
        // A side that fills the widget may pan as soon as it is zoomed at all.
        const float k = f < 1.0f ? std::clamp((view.m_fZoom - 1.0f) / (1.0f / f - 1.0f), 0.0f, 1.0f) : 1.0f;
        // k grows from 0 at zoom 1, which holds the picture centred, to 1 once it fills the side.
        // For f = 0.5 and zoom 2 the pan may run from -0.75 to 0.25.
        fPan = std::min(fPan, ((1.0f - f) / 2.0f) * k);
        fPan = std::max(fPan, ((1.0f - view.m_fZoom) * f - (1.0f - f) / 2.0f) * k);
    };
    limit(view.m_fPanX, view.m_fx);
    limit(view.m_fPanY, view.m_fy);
}
} // namespace UvAreaDrag
