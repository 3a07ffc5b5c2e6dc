/*
 * Ignores the wheel event, so Qt offers it to the parent widget.
 */
#include "gui/kit/CNoWheelComboBox.h"

#include <QWheelEvent>

void CNoWheelComboBox::wheelEvent(QWheelEvent* pEvent)
{
    pEvent->ignore();
}
