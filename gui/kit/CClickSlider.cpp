/*
 * Moves the handle to the pointer on a left press, by handling the press as a first drag step.
 */
#include "gui/kit/CClickSlider.h"

#include <QMouseEvent>

void CClickSlider::mousePressEvent(QMouseEvent* pEvent)
{
    emit sliderPressed();
    QSlider::mousePressEvent(pEvent);
    if ((pEvent->buttons() & Qt::LeftButton) != 0)
        mouseMoveEvent(pEvent);
}

void CClickSlider::mouseMoveEvent(QMouseEvent* pEvent)
{
    QSlider::mouseMoveEvent(pEvent);
    if ((pEvent->buttons() & Qt::LeftButton) == 0)
        return;
    // Vertical sliders have their maximum at the top. For 0 to 100 and width 199, x = 50 gives 50
    // / 200, so 25.
    const double dFraction = orientation() == Qt::Horizontal ? pEvent->position().x() / (width() + 1)
                                                             : 1.0 - pEvent->position().y() / (height() + 1);
    setValue(int(dFraction * (maximum() - minimum()) + minimum() + 0.5));
    pEvent->accept();
    emit sliderMoved(value());
}
