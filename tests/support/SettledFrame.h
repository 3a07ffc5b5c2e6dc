#pragma once

#include "gui/kit/CDisplaySystemWidget.h"

#include <QImage>
#include <QTest>

// The viewport's picture once a frame it keeps on screen (a compute's, a wind frame drawn in parts)
// has been shown through the event loop, as the program shows it, and its grey warm-up paints are past.
inline QImage SettledFrame(CDisplaySystemWidget* pWidget)
{
    (void)QTest::qWaitFor([pWidget] { return !pWidget->KeepsLastFrame(); }, 600000);
    QImage image;
    for (int i = 0; i < 6; ++i)
        image = pWidget->grabFramebuffer();
    return image;
}
