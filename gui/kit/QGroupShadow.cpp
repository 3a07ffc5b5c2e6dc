/*
 * Paints a vertical fade of translucent lines that lets mouse input through; it starts hidden,
 * with alpha 0.
 */
#include "gui/kit/QGroupShadow.h"

#include <QPainter>

QGroupShadow::QGroupShadow(QWidget* pParent, int nKind) : QWidget(pParent), m_nKind(nKind)
{
    setObjectName(QStringLiteral("PropertyGroupShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void QGroupShadow::paintEvent(QPaintEvent* /*pEvent*/)
{
    const int nHeight = height();
    if (nHeight < 3)
        return;
    QPainter painter(this);
    for (int i = 0; i < nHeight; ++i)
    {
        double dT = double(i) / nHeight;
        if (m_nKind == 0)
            dT = 1.0 - dT;
        painter.setPen(QColor(35, 35, 35, int(m_nAlpha * dT * dT)));
        painter.drawLine(0, i, width() - 1, i);
    }
}
