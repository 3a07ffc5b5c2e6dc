#pragma once

#include "gui/kit/CMenuButtonPaint.h"

#include <QToolButton>

// A tool button with the corner mark; clicking it opens a menu.
class CMenuToolButton : public QToolButton, public CMenuButtonPaint
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
