/*
 * Implements a frameless window that closes when the user clicks elsewhere, and handles its own
 * frame, title, moving and resizing. Closing is decided in event, keyPressEvent and
 * mousePressEvent, which share the flags for modal running and for closing on deactivation. A left
 * press records the edges, pointer and geometry from which mouseMoveEvent computes the new
 * geometry until the release. RunOverPopups suspends the closing for a whole chain of nested
 * pop-ups while another window runs, then restores it.
 */
#include "gui/kit/CClickAwayDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CSVGIconEngine.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <vector>

namespace
{

// Bits, so that a corner is the sum of two edges: top left is 1 + 4 = 5.
constexpr int knLeft = 1;
constexpr int knRight = 2;
constexpr int knTop = 4;
constexpr int knBottom = 8;

float DisplayScale()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f;
}

} // namespace

CClickAwayDialog::CClickAwayDialog(QWidget* pParent) : QDialog(pParent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is held, and the resize cursors would not
    // appear on hovering.
    setMouseTracking(true);
    resize(0, 0);
}

int CClickAwayDialog::exec()
{
    // A modal run needs an ordinary dialog window instead of a pop-up. The running flag is set
    // before the event loop starts, so that losing activation does not close the dialog.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    m_bRunningModally = true;
    const int nResult = QDialog::exec();
    m_bRunningModally = false;
    return nResult;
}

void CClickAwayDialog::SetWindowKind(Qt::WindowType eType)
{
    const QRect geometry = this->geometry();
    // A new window kind re-creates the window hidden; it comes back where it was.
    setWindowFlags(eType | Qt::FramelessWindowHint);
    setGeometry(geometry);
    show();
}

int CClickAwayDialog::RunOverPopups(const std::function<int()>& fnRun)
{
    struct SHeld
    {
        QPointer<CClickAwayDialog> m_pPopup;
        bool m_bCloseOnDeactivate = true;
    };
    // Outermost first: turned back in this order, the innermost is the active pop-up again.
    std::vector<SHeld> aHeld;
    // Walks from this dialog up through its parents. If A opened B and B calls this, the list is
    // A, B. Windows already turned into tools by an enclosing call are skipped, so a nested call
    // does not convert or restore them twice. QPointer covers pop-ups destroyed while fnRun runs.
    for (QWidget* pWidget = this; pWidget != nullptr; pWidget = pWidget->parentWidget())
    {
        auto* pPopup = qobject_cast<CClickAwayDialog*>(pWidget);
        if (pPopup != nullptr && pPopup->isVisible() && pPopup->windowType() == Qt::Popup)
            aHeld.insert(aHeld.begin(), {pPopup, pPopup->m_bCloseOnDeactivate});
    }
    const auto forEachHeld = [&aHeld](const std::function<void(CClickAwayDialog&)>& fnDo) {
        for (const SHeld& held : aHeld)
            if (held.m_pPopup != nullptr)
                fnDo(*held.m_pPopup);
    };

    // Every pop-up is flagged before the first one changes, because changing one window can
    // deactivate another, which would then close.
    forEachHeld([](CClickAwayDialog& popup) {
        popup.m_bChangingWindowKind = true;
        popup.m_bCloseOnDeactivate = false;
    });
    // Innermost first, so no pop-up is left to grab the pointer; an outer window's new kind may
    // hide the inner ones, which show again.
    for (auto it = aHeld.rbegin(); it != aHeld.rend(); ++it)
        if (it->m_pPopup != nullptr)
            it->m_pPopup->SetWindowKind(Qt::Tool);
    forEachHeld([](CClickAwayDialog& popup) {
        popup.show();
        popup.m_bChangingWindowKind = false;
    });

    const int nResult = fnRun();

    forEachHeld([](CClickAwayDialog& popup) {
        popup.m_bChangingWindowKind = true;
        popup.SetWindowKind(Qt::Popup);
    });
    // Closing on deactivation returns only after all windows are pop-ups again; restored one by
    // one, an outer pop-up could close when the next one shows. Each gets back its own earlier
    // setting, which may have been off.
    for (const SHeld& held : aHeld)
    {
        if (held.m_pPopup == nullptr)
            continue;
        held.m_pPopup->m_bChangingWindowKind = false;
        held.m_pPopup->m_bCloseOnDeactivate = held.m_bCloseOnDeactivate;
    }
    if (!aHeld.empty() && aHeld.back().m_pPopup != nullptr)
    {
        aHeld.back().m_pPopup->activateWindow();
        aHeld.back().m_pPopup->setFocus();
    }
    return nResult;
}

void CClickAwayDialog::AddCloseButton()
{
    if (m_pClose != nullptr)
        return;
    m_pClose = new QPushButton(this);
    m_pClose->setObjectName(QStringLiteral("m_pClose"));
    m_pClose->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
    m_pClose->setFlat(true);
    m_pClose->setFixedSize(20, 20);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    m_pClose->move(width() - m_pClose->width() - m_nFrameWidth, m_nFrameWidth);
}

bool CClickAwayDialog::event(QEvent* pEvent)
{
    // The deactivation is consumed even when the pop-up stays open; only a modal run passes it on
    // to QDialog.
    if (pEvent->type() == QEvent::WindowDeactivate && !m_bRunningModally)
    {
        if (m_bCloseOnDeactivate)
            close();
        return true;
    }
    return QDialog::event(pEvent);
}

void CClickAwayDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Margins are computed only here, so title and frame width must be set before showing. A frame
    // of 2 at a ratio of 1.5 gives 3; a font height of 16 adds (16 + 4) * 1.5 = 30 at the top, 33
    // in all.
    const int nMargin = int(float(m_nFrameWidth) * DisplayScale());
    const int nTitle = windowTitle().isEmpty() ? 0 : int(float(fontMetrics().height() + 4) * DisplayScale());
    setContentsMargins(nMargin, nMargin + nTitle, nMargin, nMargin);
    setFocus();
}

void CClickAwayDialog::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    const bool bCloseKey = nKey == Qt::Key_Escape || nKey == Qt::Key_Space || nKey == Qt::Key_Enter ||
                           (nKey == Qt::Key_Return && m_bReturnCloses);
    if (bCloseKey && !m_bRunningModally)
    {
        // With a guard of 1 the first closing key is swallowed and the second closes. Other keys
        // do not use up the count.
        if (m_nCloseKeyGuard > 0)
            --m_nCloseKeyGuard;
        else
            close();
        return;
    }
    // Passed on, Return would let QDialog click its default button and so end the modal run.
    if (m_bRunningModally && nKey == Qt::Key_Return && !m_bReturnCloses)
        return;
    QDialog::keyPressEvent(pEvent);
}

void CClickAwayDialog::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(QPen(palette().mid().color(), m_nFrameWidth));
    // The pen is centred on the rectangle, so it is inset by half the width to stay inside. The
    // right and bottom insets round up because drawRect reaches one pixel past the size: width 1
    // gives 0 and 1, width 3 gives 1 and 2.
    painter.drawRect(rect().adjusted(m_nFrameWidth / 2, m_nFrameWidth / 2, -(m_nFrameWidth + 1) / 2,
                                     -(m_nFrameWidth + 1) / 2));
    if (!windowTitle().isEmpty())
        painter.drawText(rect().adjusted(m_nFrameWidth + 4, m_nFrameWidth, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         windowTitle());
}

int CClickAwayDialog::EdgesAt(const QPoint& point) const
{
    // A frame of 2 gives a grip of 5: in a window 100 wide, x from 0 to 4 is the left edge and 95
    // to 99 the right. Zero means the inside.
    const int nGrip = m_nFrameWidth + 3;
    int nEdges = 0;
    if (point.x() < nGrip)
        nEdges |= knLeft;
    if (point.x() >= width() - nGrip)
        nEdges |= knRight;
    if (point.y() < nGrip)
        nEdges |= knTop;
    if (point.y() >= height() - nGrip)
        nEdges |= knBottom;
    return nEdges;
}

void CClickAwayDialog::mousePressEvent(QMouseEvent* pEvent)
{
    // A pop-up gets the presses outside it too: one there is the click away, not a drag.
    if (!rect().contains(pEvent->position().toPoint()))
    {
        if (!m_bRunningModally && m_bCloseOnDeactivate)
            close();
        return;
    }
    if (pEvent->button() != Qt::LeftButton)
    {
        QDialog::mousePressEvent(pEvent);
        return;
    }
    m_nDragEdges = EdgesAt(pEvent->position().toPoint());
    // Global coordinates are used because the window moves under the pointer, which would shift
    // local ones.
    m_dragStart = pEvent->globalPosition().toPoint();
    m_dragGeometry = geometry();
}

void CClickAwayDialog::mouseMoveEvent(QMouseEvent* pEvent)
{
    // No drag is running, so the move only picks the cursor for the edges under the pointer.
    if (m_nDragEdges < 0)
    {
        const int nEdges = EdgesAt(pEvent->position().toPoint());
        const bool bDiagonal = ((nEdges & (knLeft | knRight)) != 0) && ((nEdges & (knTop | knBottom)) != 0);
        if (bDiagonal)
            setCursor(nEdges == (knLeft | knTop) || nEdges == (knRight | knBottom) ? Qt::SizeFDiagCursor
                                                                                 : Qt::SizeBDiagCursor);
        else if ((nEdges & (knLeft | knRight)) != 0)
            setCursor(Qt::SizeHorCursor);
        else if (nEdges != 0)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    // Each move applies the whole distance to the starting geometry, so errors do not add up.
    // Dragging the left edge from 100 by 30 puts it at 130 and makes a width of 300 into 270.
    const QPoint delta = pEvent->globalPosition().toPoint() - m_dragStart;
    QRect geometry = m_dragGeometry;
    if (m_nDragEdges == 0)
        geometry.translate(delta);
    if ((m_nDragEdges & knLeft) != 0)
        geometry.setLeft(geometry.left() + delta.x());
    if ((m_nDragEdges & knRight) != 0)
        geometry.setRight(geometry.right() + delta.x());
    if ((m_nDragEdges & knTop) != 0)
        geometry.setTop(geometry.top() + delta.y());
    if ((m_nDragEdges & knBottom) != 0)
        geometry.setBottom(geometry.bottom() + delta.y());
    setGeometry(geometry);
}

void CClickAwayDialog::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_nDragEdges = -1;
    QDialog::mouseReleaseEvent(pEvent);
}

void CClickAwayDialog::resizeEvent(QResizeEvent* pEvent)
{
    QDialog::resizeEvent(pEvent);
    if (m_pClose != nullptr)
        m_pClose->move(width() - m_pClose->width() - m_nFrameWidth, m_nFrameWidth);
}
