/*
 * Draws the corner mark with a painter of its own, so callers must be inside the widget's paint
 * event and done with their own drawing. Each line is a sixth of the height: 4 pixels at height
 * 24.
 */
#include "gui/kit/CMenuButtonPaint.h"

#include "framework/ZelSysApp.h"

#include <QPainter>
#include <QWidget>

void CMenuButtonPaint::PaintArrow(QWidget* pWidget)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const int nInset = int(pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f) + 1;
    const int nLength = pWidget->height() / 6;
    QPainter painter(pWidget);
    painter.setPen(pWidget->isEnabled() ? QColor(0x7b, 0x7b, 0x7b) : QColor(0x6b, 0x6b, 0x6b));
    const QPoint corner(pWidget->width() - nInset - 1, pWidget->height() - nInset - 1);
    painter.drawLine(corner, corner - QPoint(nLength, 0));
    painter.drawLine(corner, corner - QPoint(0, nLength));
}
