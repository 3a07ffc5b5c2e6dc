#pragma once

#include "gui/kit/CDisplaySystemWidget.h"

#include <QImage>

// The viewport's picture once its grey warm-up paints are past; the sliced compute finishes
// within them as well.
inline QImage SettledFrame(CDisplaySystemWidget* pWidget)
{
    QImage image;
    for (int i = 0; i < 6; ++i)
        image = pWidget->grabFramebuffer();
    return image;
}
