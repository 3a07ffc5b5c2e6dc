/*
 * Turns a left drag into signals and paints a ribbed wheel that appears to roll with it. A press
 * records the starting point, each move measures the distance from the previous one, and a release
 * ends the drag. The running total of the drag sets the angle of the ribs, and it outlasts the
 * release, so the wheel stays where it was left.
 */
#include "gui/kit/CThumbWheel.h"

#include "framework/ZelSysApp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <numbers>

CThumbWheel::CThumbWheel(QWidget* pParent) : QWidget(pParent)
{
    setFocusPolicy(Qt::ClickFocus);
}

// Also puts the step size back to 20 and clears the pressed flag, so a call in the middle of a
// drag makes further moves ignored until the next press. It emits nothing.
void CThumbWheel::ResetState()
{
    m_nTotalDrag = 0;
    m_nLastDelta = 0;
    m_nCurrentX = 0;
    m_nPreviousX = 0;
    m_nStepRemainder = 0;
    m_nSteps = 0;
    m_nStepSize = 20;
    m_bPressed = false;
}

void CThumbWheel::mousePressEvent(QMouseEvent* pEvent)
{
    QWidget::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bPressed = true;
    // Both positions start at the press point, so the first move reports only its own distance.
    m_nCurrentX = m_nPreviousX = int(pEvent->position().x());
    m_nLastDelta = 0;
    emit SignalStartSpin();
}

void CThumbWheel::mouseMoveEvent(QMouseEvent* pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
    if (!m_bPressed)
        return;
    m_nCurrentX = int(pEvent->position().x());
    m_nLastDelta = m_nCurrentX - m_nPreviousX;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr && pApp->IsShiftDown())
        m_nLastDelta *= 10;
    m_nStepRemainder += m_nLastDelta;
    m_nTotalDrag += m_nLastDelta;
    m_nPreviousX = m_nCurrentX;
    m_nSteps = 0;
    // Whole steps are taken out and the rest carries over to the next move. With a step size of
    // 20, a remainder of 45 gives 2 steps and leaves 5; exactly 20 gives none yet.
    while (m_nStepRemainder > m_nStepSize)
    {
        m_nStepRemainder -= m_nStepSize;
        ++m_nSteps;
    }
    while (m_nStepRemainder < -m_nStepSize)
    {
        m_nStepRemainder += m_nStepSize;
        --m_nSteps;
    }
    // Emitted after the steps are counted, so a listener can read m_nSteps for this same move.
    emit SignalValueChanged(m_nLastDelta);
    pEvent->accept();
    update();
}

void CThumbWheel::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QWidget::mouseReleaseEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bPressed = false;
    m_nCurrentX = m_nPreviousX = int(pEvent->position().x());
    m_nLastDelta = 0;
    emit SignalEndSpin();
}

void CThumbWheel::paintEvent(QPaintEvent* /*pEvent*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const double dScale = pApp != nullptr ? double(pApp->GetDevicePixelRatio(false)) : 1.0;
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const int nRibAlpha = isEnabled() ? 178 : 128;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect contents = contentsRect();
    const double dCentreX = contents.center().x();
    const double dRibWidth = 1.5 * dScale;
    const double dCorner = std::ceil(0.25 * dRibWidth);
    const double dTop = contents.top() + 2.0 * dScale;
    const double dBottom = contents.bottom() - dScale;
    const double dHalf = contents.width() / 2.0;
    // The ribs cover the whole circumference; only the front half shows.
    const int nRibs = 2 * int(std::floor(std::sqrt(dHalf))) + 2;
    for (int i = 0; i < nRibs; ++i)
    {
        // Subtracting the drag moves the front ribs to the right when the pointer goes right.
        const double dAngle = i * 2.0 * std::numbers::pi / nRibs - m_nTotalDrag * 0.01 / dScale;
        const double dSin = std::sin(dAngle);
        if (dSin <= 0.0)
            continue;
        const double dX = dCentreX + 0.5 + dHalf * std::cos(dAngle);
        // The squared sine fades ribs towards the edges: on an enabled wheel the centre has alpha
        // 178, and a rib at 30 degrees has 44.
        painter.setBrush(QColor(255, 255, 255, int(nRibAlpha * dSin * dSin)));
        painter.drawRoundedRect(QRectF(dX - dRibWidth / 2.0, dTop, dRibWidth, dBottom - dTop), std::max(dCorner, 1.0),
                                std::max(dCorner / 2.0, 1.0), Qt::AbsoluteSize);
    }
}
