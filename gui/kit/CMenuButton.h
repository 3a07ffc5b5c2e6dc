#pragma once

#include "gui/kit/CMenuButtonPaint.h"

#include <QPushButton>

// A push button with the corner mark; its owner pops a menu up on click.
class CMenuButton : public QPushButton, public CMenuButtonPaint
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
