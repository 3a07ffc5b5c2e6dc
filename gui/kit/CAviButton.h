#pragma once

#include "gui/kit/CAviProperty.h"

// A button row for an action property: the action runs 10 ms after the click, without undo.
class CAviButton : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void PaintForeground(QPainter* pPainter) override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    QWidget* GetFocusWidget() override { return m_pPrimaryWidget; }

public slots:
    void Pressed();
};
