#pragma once

#include "gui/kit/CDisplaySystemWidget.h"

#include <QImage>

// The viewport's picture past its grey warm-up paints; the sliced compute finishes within them too.
inline QImage Grab(CDisplaySystemWidget* pWidget)
{
    QImage image;
    for (int i = 0; i < 6; ++i)
        image = pWidget->grabFramebuffer();
    return image;
}
