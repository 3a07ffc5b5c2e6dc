/*
 * Reports a fixed width of 50 pixels to layouts and measures the item texts only when the list
 * opens.
 */
#include "gui/assets/CNoAdjustComboBox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QWheelEvent>

#include <algorithm>

QSize CNoAdjustComboBox::minimumSizeHint() const
{
    return {50, QComboBox::minimumSizeHint().height()};
}

QSize CNoAdjustComboBox::sizeHint() const
{
    return minimumSizeHint();
}

void CNoAdjustComboBox::showPopup()
{
    QComboBox::showPopup();
    QAbstractItemView* pView = view();
    const QFontMetrics metrics(pView->font());
    // The list's minimum is 110 pixels; a widest text of 180 makes it 190.
    int nWidest = 100;
    for (int i = 0; i < count(); ++i)
        nWidest = std::max(nWidest, metrics.boundingRect(itemText(i)).width());
    pView->setMinimumWidth(10 + nWidest);
    pView->setSizePolicy(QSizePolicy::MinimumExpanding, pView->sizePolicy().verticalPolicy());
}

void CNoAdjustComboBox::wheelEvent(QWheelEvent* pEvent)
{
    // An ignored wheel event passes on to the parent widget.
    if (hasFocus())
        QComboBox::wheelEvent(pEvent);
    else
        pEvent->ignore();
}
