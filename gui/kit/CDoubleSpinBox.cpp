#include "gui/kit/CDoubleSpinBox.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cfloat>

CDoubleSpinBox::CDoubleSpinBox(QWidget* pParent) : QDoubleSpinBox(pParent)
{
    // The wheel must not take the focus: a list scrolled past the box would edit it.
    setFocusPolicy(Qt::StrongFocus);
}

void CDoubleSpinBox::GetRange(float& fMinimum, float& fMaximum)
{
    if (!m_bRangeKnown)
    {
        m_fMinimum = float(minimum());
        m_fMaximum = float(maximum());
        m_bRangeKnown = true;
        const double dValue = value();
        const QSignalBlocker blocker(this);
        setRange(-FLT_MAX, FLT_MAX);
        setValue(dValue);
    }
    fMinimum = m_fMinimum;
    fMaximum = m_fMaximum;
}

void CDoubleSpinBox::stepBy(int nSteps)
{
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    GetRange(fMinimum, fMaximum);
    setValue(std::clamp(value() + nSteps * singleStep(), double(fMinimum), double(fMaximum)));
}

void CDoubleSpinBox::wheelEvent(QWheelEvent* pEvent)
{
    if (!hasFocus())
    {
        pEvent->ignore();
        return;
    }
    // Framed as a drag is, so that the owner records its undo step ahead of the change.
    emit StartSpin();
    QDoubleSpinBox::wheelEvent(pEvent);
    emit EndSpin();
}

void CDoubleSpinBox::mousePressEvent(QMouseEvent* pEvent)
{
    // Before the press is handled: a press on an arrow steps the value, and the owner records its
    // undo step ahead of that first change.
    if (pEvent->button() == Qt::LeftButton)
    {
        m_bDragging = true;
        m_nLastY = int(pEvent->position().y());
        emit StartSpin();
    }
    QDoubleSpinBox::mousePressEvent(pEvent);
}

void CDoubleSpinBox::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bDragging && (pEvent->buttons() & Qt::LeftButton) != 0)
    {
        const int nY = int(pEvent->position().y());
        // Upwards raises the value, one step per two pixels.
        const int nSteps = (m_nLastY - nY) / 2;
        if (nSteps != 0)
        {
            stepBy(nSteps);
            m_nLastY = nY;
        }
        return;
    }
    QDoubleSpinBox::mouseMoveEvent(pEvent);
}

void CDoubleSpinBox::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QDoubleSpinBox::mouseReleaseEvent(pEvent);
    if (m_bDragging && pEvent->button() == Qt::LeftButton)
    {
        m_bDragging = false;
        emit EndSpin();
    }
}
