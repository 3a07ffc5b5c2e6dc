#pragma once

#include "framework/SVector3.h"
#include "render/C3dDisplaySystem.h"
#include "render/views/ViewUnprojection.h"

#include <QPoint>
#include <QWidget>

// Where the viewport's pointer (widget pixels) lies over a world point as the active view showed
// it last, nAbove window pixels higher; false when that is outside the view.
inline bool PointerOverPoint(C3dDisplaySystem& display, const QWidget& viewport, const SVector3& vecWorld, int nAbove,
                             QPoint& point)
{
    C3dDisplaySystem::SViewRect rect;
    double adWindow[3] = {};
    if (!display.GetViewRect(display.GetActiveViewIndex(), rect) ||
        !ProjectToWindow(*display.GetActiveView(), vecWorld, adWindow))
        return false;
    const int nX = int(adWindow[0]);
    const int nY = int(adWindow[1]) + nAbove;
    const double dRatio = viewport.devicePixelRatioF();
    point = QPoint(int(nX / dRatio), viewport.height() - int(nY / dRatio));
    return rect.Contains(nX, nY);
}
