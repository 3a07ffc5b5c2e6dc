#pragma once

#include "gui/kit/CAviProperty.h"

#include <QColor>

// A colour row: the swatch opens the shared colour picker; a pasted or dropped colour applies too.
class CAviColor : public CAviProperty
{
    Q_OBJECT

public:
    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;

public slots:
    void ButtonPressed();
    void ColorChanged(QColor colour);
    // A colour pasted or dropped on the swatch: one undo step, like a picker's first change.
    void ColorPasted(QColor colour);

private:
    // Set when the picker opens; its first change records the undo step.
    bool m_bUndoPending = false;
};
