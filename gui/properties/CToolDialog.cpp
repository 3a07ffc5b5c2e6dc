/*
 * Handles the frame work that a frameless dialog doesn't get from the window system: painting the
 * title strip, moving, resizing and closing. Mouse moves without the left button find the zone
 * under the pointer and store it; a press stores the starting geometry, and moves with the button
 * down apply the stored zone to that geometry. The release clears the press position, which marks
 * that no drag is running.
 */
#include "gui/properties/CToolDialog.h"

#include "framework/ZelSysApp.h"

#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

CToolDialog::CToolDialog(QWidget* pParent) : QDialog(pParent, Qt::FramelessWindowHint)
{
    m_pCloseButton = new QToolButton(this);
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    m_pCloseButton->setIcon(QIcon(strFolder + QStringLiteral("/../app_data/FileDialog/delete.png")));
    // A child widget inherits its parent's cursor, so without its own the button would show the
    // resize arrows of the nearby edge.
    m_pCloseButton->setCursor(Qt::ArrowCursor);
    m_pCloseButton->setObjectName(QStringLiteral("m_pCloseButton"));
    connect(m_pCloseButton, &QToolButton::clicked, this, &QWidget::hide);
    hide();
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends no moves while the buttons are up, and neither the zone nor the
    // cursor would follow the pointer.
    setMouseTracking(true);
    resize(0, 0);
}

// The product is cut to whole pixels: a ratio of 1.5 gives 6, and 1 is assumed when there is no
// application object.
int CToolDialog::EdgeWidth()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return int(4.0f * (pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f));
}

// No layout holds the button, so it must be placed again whenever the width changes.
void CToolDialog::PlaceCloseButton()
{
    const int nWidth = m_pCloseButton->width();
    m_pCloseButton->setGeometry(width() - nWidth, 0, nWidth, nWidth);
}

void CToolDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // The top margin of one text line keeps content out of the strip where paintEvent draws the
    // title.
    setContentsMargins(2, fontMetrics().height(), 2, 2);
    // (0, 0) means not yet recorded: the size at the first show becomes the minimum, and later
    // shows leave it alone.
    if (m_minimumSize == QSize(0, 0))
        m_minimumSize = size();
    PlaceCloseButton();
}

// Corners are tested before edges, since they overlap. With an edge of 4 the corner reach is 8:
// point (3, 4) is 7 from the top left and gives 2, while (3, 20) is 23 away and gives 1.
int CToolDialog::ZoneAt(const QPoint& point) const
{
    const int nEdge = EdgeWidth();
    const int nCorner = 2 * nEdge;
    const QRect r = rect();
    auto manhattan = [&point](const QPoint& corner) {
        return std::abs(point.x() - corner.x()) + std::abs(point.y() - corner.y());
    };
    if (manhattan(r.topLeft()) < nCorner)
        return 2;
    if (manhattan(r.topRight()) < nCorner)
        return 4;
    if (manhattan(r.bottomRight()) < nCorner)
        return 6;
    if (manhattan(r.bottomLeft()) < nCorner)
        return 8;
    if (point.x() - r.left() < nEdge)
        return 1;
    if (r.right() - point.x() < nEdge)
        return 5;
    if (point.y() - r.top() < nEdge)
        return 3;
    if (r.bottom() - point.y() < nEdge)
        return 7;
    return 0;
}

void CToolDialog::mousePressEvent(QMouseEvent* pEvent)
{
    m_pressPosition = pEvent->position().toPoint();
    m_startGeometry = geometry();
    pEvent->accept();
}

void CToolDialog::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_pressPosition = QPoint(-1, -1);
    setCursor(Qt::ArrowCursor);
    pEvent->accept();
}

void CToolDialog::mouseMoveEvent(QMouseEvent* pEvent)
{
    if ((pEvent->buttons() & Qt::LeftButton) == 0)
    {
        m_nZone = ZoneAt(pEvent->position().toPoint());
        // Indexed by zone, so the nine entries must keep the order of ZoneAt's results 0 to 8.
        static const Qt::CursorShape s_aeCursors[] = {Qt::ArrowCursor,     Qt::SizeHorCursor, Qt::SizeFDiagCursor,
                                                      Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                      Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor};
        setCursor(s_aeCursors[m_nZone]);
        return;
    }
    if (m_pressPosition == QPoint(-1, -1))
        return;
    const QPoint global = pEvent->globalPosition().toPoint();
    // Starts from the geometry at the press, not the current one, so the steps of a drag don't add
    // up errors.
    QRect geometry = m_startGeometry;
    const QPoint bottomRight = m_startGeometry.bottomRight();
    // Moving the left or top side never makes the dialog smaller than at its first show.
    const int nMaxX = bottomRight.x() + 1 - m_minimumSize.width();
    // The 1 is there because QRect's bottom is top + height - 1: with a bottom of 299 and a
    // minimum height of 100 the top may go down to 200, which leaves exactly 100 rows.
    const int nMaxY = bottomRight.y() + 1 - m_minimumSize.height();
    switch (m_nZone)
    {
    case 0:
        // Subtracting the press position keeps the grabbed point under the pointer.
        geometry.moveTopLeft(global - m_pressPosition);
        break;
    case 1:
        geometry.setLeft(std::min(global.x(), nMaxX));
        break;
    case 2:
        geometry.setTopLeft(QPoint(std::min(global.x(), nMaxX), std::min(global.y(), nMaxY)));
        break;
    case 3:
        geometry.setTop(std::min(global.y(), nMaxY));
        break;
    case 4:
        geometry.setTopRight(QPoint(global.x(), std::min(global.y(), nMaxY)));
        break;
    case 5:
        geometry.setRight(global.x());
        break;
    case 6:
        geometry.setBottomRight(global);
        break;
    case 7:
        geometry.setBottom(global.y());
        break;
    case 8:
        geometry.setBottomLeft(QPoint(std::min(global.x(), nMaxX), global.y()));
        break;
    default:
        break;
    }
    setGeometry(geometry);
    PlaceCloseButton();
    pEvent->accept();
}

void CToolDialog::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    const int nHeight = fontMetrics().height();
    const int nEdge = EdgeWidth();
    QRect area = rect();
    // Leaves a square of one text height at the right for the close button.
    area.setWidth(area.width() - nHeight);
    // Three grip rows within the title line: a text height of 15 puts them at 4, 8 and 13.
    const int anRows[] = {int(float(nHeight) * 0.2f + 1.25f), int(float(nHeight) * 0.5f + 1.25f),
                          int(float(nHeight) * 0.8f + 1.25f)};
    // Without a title both ends meet in the middle and the lines run through; with one, a gap of
    // two edge widths stays on either side of the text.
    int nLeftEnd = area.center().x();
    int nRightStart = area.center().x();
    const QString strTitle = windowTitle();
    if (!strTitle.isEmpty())
    {
        const QRect title(area.left(), area.top(), area.width(), nHeight);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(title, Qt::AlignCenter, strTitle);
        const int nTitleWidth = fontMetrics().boundingRect(strTitle).width();
        nLeftEnd = area.center().x() - nTitleWidth / 2 - 2 * nEdge;
        nRightStart = area.center().x() + nTitleWidth / 2 + 2 * nEdge;
    }
    // The dark line comes first, then a light one a pixel higher, which gives the engraved look.
    // For fonts under 10 pixels the pen width becomes 0, which Qt draws one pixel wide.
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        const QColor colour =
            nPass == 0 ? palette().color(QPalette::Window).darker(150) : palette().color(QPalette::Window).lighter(150);
        painter.setPen(QPen(colour, nHeight / 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        for (int nRow : anRows)
        {
            const int nY = nRow - nPass;
            painter.drawLine(nEdge, nY, nLeftEnd, nY);
            painter.drawLine(nRightStart, nY, area.width() - nEdge, nY);
        }
    }
    pEvent->accept();
}

void CToolDialog::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Escape)
    {
        hide();
        return;
    }
    // Return and Enter are consumed even when they don't hide the dialog. Other keys go straight
    // to QWidget, past QDialog's own key handling.
    if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter)
    {
        if (m_bHideOnReturn)
            hide();
        return;
    }
    QWidget::keyPressEvent(pEvent);
}

bool CToolDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Leave || pEvent->type() == QEvent::HoverLeave)
        setCursor(Qt::ArrowCursor);
    return QWidget::event(pEvent);
}
