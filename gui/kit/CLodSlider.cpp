/*
 * Paints the slider as a row of right-angled wedges, one fewer than the level count, with a thick
 * bar across them at the current value.
 */
#include "gui/kit/CLodSlider.h"

#include <QPainter>
#include <QPen>

void CLodSlider::paintEvent(QPaintEvent* /*pEvent*/)
{
    if (m_nNumLods < 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect r = rect().adjusted(2, 4, -2, -4);
    // With fewer than two levels this would divide by zero. A width of 100 with four levels gives
    // 33 per wedge, and the last one runs on to the right edge.
    const int nSegment = r.width() / (m_nNumLods - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, isEnabled() ? 100 : 50));
    for (int i = 0; i < m_nNumLods - 1; ++i)
    {
        const int nX0 = r.left() + i * nSegment;
        const int nX1 = i == m_nNumLods - 2 ? r.right() : nX0 + nSegment;
        const QPoint aPoints[] = {QPoint(nX0, r.top()), QPoint(nX0, r.bottom()), QPoint(nX1, r.bottom())};
        painter.drawPolygon(aPoints, 3, Qt::OddEvenFill);
    }
    r.adjust(0, -3, 0, 3);
    const int nRange = maximum() - minimum();
    // An empty range puts the bar at the left edge.
    const int nX = nRange != 0 ? int(r.left() + double(value() - minimum()) / nRange * r.width()) : r.left();
    painter.setPen(QPen(QColor(255, 255, 255, isEnabled() ? 200 : 75), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(nX, r.bottom(), nX, r.top());
}
