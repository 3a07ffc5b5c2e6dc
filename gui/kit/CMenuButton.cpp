/*
 * Lets the push button paint itself, then draws the corner mark on top.
 */
#include "gui/kit/CMenuButton.h"

void CMenuButton::paintEvent(QPaintEvent* pEvent)
{
    QPushButton::paintEvent(pEvent);
    PaintArrow(this);
}
