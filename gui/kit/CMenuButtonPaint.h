#pragma once

class QWidget;

// The corner mark of buttons that open a menu: two short lines meeting at the bottom right.
class CMenuButtonPaint
{
public:
    static void PaintArrow(QWidget* pWidget);
};
