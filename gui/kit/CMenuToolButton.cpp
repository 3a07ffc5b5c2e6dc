/*
 * Lets the tool button paint itself, then draws the corner mark on top.
 */
#include "gui/kit/CMenuToolButton.h"

void CMenuToolButton::paintEvent(QPaintEvent* pEvent)
{
    QToolButton::paintEvent(pEvent);
    PaintArrow(this);
}
