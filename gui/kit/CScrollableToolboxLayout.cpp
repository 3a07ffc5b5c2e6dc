/*
 * Lays out the sheet, pins group headers while it scrolls, and answers paint, mouse, Tab key and
 * tooltip events. Scrolling and resizing only mark the layout dirty; paintEvent then runs Layout
 * with a painter, whose font is needed to measure labels. Layout places the items, sizes the
 * scroll bar, lets PinHeaders move headers, builds the widgets and last rebuilds the focus chain
 * that WalkFocus follows. Item rectangles are in viewport coordinates with the scroll position
 * already taken off, so they hold for one scroll position only.
 */
#include "gui/kit/CScrollableToolbox.h"

#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/kit/QGroupShadow.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace
{

// Pinned headers cast a shadow that deepens as more of their group is scrolled away.
int ShadowAlpha(int nDistance)
{
    // With 20 px rows a distance of 10 gives 63, and 40 or more gives 255. A negative distance
    // would give a negative alpha, so callers test the sign.
    return (std::min(nDistance, 2 * g_nRowHeight) * 255 / g_nRowHeight) / 2;
}

} // namespace

void CScrollableToolbox::RaiseLabelColumn(int nWidth)
{
    m_nLabelColumn = std::max(m_nLabelColumn, nWidth);
}

void CScrollableToolbox::Refresh()
{
    // There is no painter here, so the label widths of the last paint stay in use.
    Layout(true, nullptr);
    viewport()->update();
}

void CScrollableToolbox::Layout(bool bRefresh, QPainter* pPainter)
{
    g_nRowHeight = g_nGroupShadowHeight = Scaled(20);
    if (m_apItems.isEmpty() || !isVisible())
        return;
    const QRect viewportRect = viewport()->rect();
    g_nValueMargin = m_bCompact ? g_nRowHeight * 5 / 20 : g_nRowHeight * 50 / 20;

    if (pPainter != nullptr)
    {
        // Zeroed first because RaiseLabelColumn can only widen the column; otherwise a long label
        // that is gone would keep it wide.
        m_nLabelColumn = m_nLabelTextWidth = m_nSecondaryWidth = m_nRightMargin = 0;
        const QFontMetrics metrics = pPainter->fontMetrics();
        for (CScrollableToolboxItem* pItem : m_apItems)
            pItem->MeasureLabels(metrics, 0);
        m_nLabelColumn += Scaled(m_nExtraLabelWidth) + 4;
        m_nRightMargin = Scaled(10);
    }

    // With a column width of 300, a 700 px viewport gives two columns of 350; at 250 px the
    // division gives 0 and the clamp keeps one.
    m_nColumns = m_bTwoColumns ? std::clamp(viewportRect.width() / std::max(1, m_nColumnWidth), 1, 2) : 1;
    const int nColumnWidth = viewportRect.width() / m_nColumns;
    if (m_nLabelColumn > 0)
    {
        // Labels get at most a third of a column: 350 px gives 116, so a measured 150 is cut to
        // 116. Without a painter the cut value is the starting point, so the column can shrink
        // here but not grow back until labels are measured again.
        const int nThird = int(nColumnWidth * 0.333);
        m_nLabelColumn = std::min(m_nLabelColumn, nThird);
        m_nLabelTextWidth = m_nLabelColumn - std::min(m_nSecondaryWidth, nThird / 2);
    }

    const int nPosition = verticalScrollBar()->value();
    std::vector<QRect> aCursors;
    for (int i = 0; i < m_nColumns; ++i)
    {
        // Starting at minus the scroll position gives viewport coordinates: scrolled by 100, the
        // first cursor starts at -100.
        QRect cursor(viewportRect.left() + i * nColumnWidth, -nPosition, nColumnWidth, g_nRowHeight);
        if (i > 0)
            cursor.setLeft(cursor.left() + 3);
        if (i < m_nColumns - 1)
            cursor.setRight(cursor.right() - 3);
        aCursors.push_back(cursor);
    }
    for (CScrollableToolboxItem* pItem : m_apItems)
    {
        // Each top-level item goes to the column that is shortest so far. On a tie min_element
        // returns the first, so the left column wins.
        auto it = std::min_element(aCursors.begin(), aCursors.end(),
                                   [](const QRect& a, const QRect& b) { return a.bottom() < b.bottom(); });
        pItem->Place(*it, g_nRowHeight, 0);
    }

    int nBottom = 0;
    for (const QRect& cursor : aCursors)
        nBottom = std::max(nBottom, cursor.bottom());
    // nBottom is relative to the viewport, so the scroll position is added back, and the cursor's
    // own empty row is taken off. Position 100, bottom 519, 20 px rows and a 400 px viewport give
    // 100 + 519 - 20 - 400 = 199.
    const int nMaximum = std::max(0, nPosition + nBottom - g_nRowHeight - viewportRect.height());
    QScrollBar* pBar = verticalScrollBar();
    if (nMaximum != pBar->maximum())
    {
        pBar->setMaximum(nMaximum);
        pBar->setValue(std::min(nMaximum, nPosition));
        pBar->setSingleStep(1);
        pBar->setSingleStep(g_nRowHeight);
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(false, false);
    }

    m_pTopShadow->hide();
    m_pBottomShadow->hide();
    // Reset to the whole viewport on each layout; PinHeaders then narrows it by the headers it
    // pins.
    m_nVisibleTop = viewportRect.top();
    m_nVisibleBottom = viewportRect.bottom();
    if (IsGroupStacking())
        PinHeaders(viewportRect);

    // Must follow PinHeaders, because group buttons are put on m_header, which pinning may have
    // moved.
    ForEachItem([bRefresh](CScrollableToolboxItem* pItem, int nDepth) { pItem->BuildWidgets(nDepth, bRefresh); });

    setMinimumSize(m_nLabelColumn + 100, int(m_apItems.size()) * g_nRowHeight + 50);

    m_mapFocus.clear();
    CScrollableToolboxItem* pPrevious = nullptr;
    QWidget* pPreviousWidget = nullptr;
    ForEachItem([&](CScrollableToolboxItem* pItem, int) {
        // Items without a focus widget join the chain too, and WalkFocus passes over them. m_pNext
        // starts null and is filled in by the following item, so the last one ends the chain.
        pItem->m_pPrevious = pPrevious;
        pItem->m_pNext = nullptr;
        if (pPrevious != nullptr)
            pPrevious->m_pNext = pItem;
        pPrevious = pItem;
        if (QWidget* pWidget = pItem->GetFocusWidget())
        {
            m_mapFocus[pWidget] = pItem;
            pWidget->setFocusPolicy(Qt::StrongFocus);
            if (pPreviousWidget != nullptr)
                QWidget::setTabOrder(pPreviousWidget, pWidget);
            pPreviousWidget = pWidget;
        }
    });
}

void CScrollableToolbox::PinHeaders(const QRect& viewportRect)
{
    // Works down the list, so each pinned header lies under the one before. With 20 px rows and a
    // viewport top of 0, headers at -50 and 10 move to 0 and 20, one at 200 stays, and the free
    // area starts at 40. m_whole does not move, so its distance from m_header tells how far the
    // group has scrolled away.
    CScrollableToolboxItem* pTopPinned = nullptr;
    for (CScrollableToolboxItem* pItem : m_apItems)
    {
        if (pItem->GetChildren().isEmpty() || pItem->m_header.top() >= m_nVisibleTop)
            continue;
        pItem->m_header.moveTop(m_nVisibleTop);
        m_nVisibleTop += g_nRowHeight;
        pTopPinned = pItem;
    }
    // The free area starts at least one row height down, even with nothing pinned.
    m_nVisibleTop = std::max(m_nVisibleTop, g_nRowHeight);
    if (pTopPinned != nullptr)
    {
        const int nAlpha = ShadowAlpha(pTopPinned->m_header.top() - pTopPinned->m_whole.top());
        if (pTopPinned->m_header.top() - pTopPinned->m_whole.top() > 0 && nAlpha > 0)
        {
            QRect shadow = pTopPinned->m_header.adjusted(0, g_nRowHeight + 1, 1, g_nGroupShadowHeight);
            // The shadow must not reach past the end of the group it belongs to.
            shadow.setBottom(std::min(shadow.bottom(), pTopPinned->m_whole.bottom() - g_nRowHeight / 3));
            m_pTopShadow->SetAlpha(nAlpha);
            // The rectangle is in viewport coordinates; adding the viewport's position turns it
            // into one in the sheet's.
            m_pTopShadow->setGeometry(shadow.translated(viewport()->pos()));
            m_pTopShadow->show();
            m_pTopShadow->raise();
        }
    }

    CScrollableToolboxItem* pBottomPinned = nullptr;
    // The same from the last item up: with a viewport bottom of 399 and 20 px rows, headers ending
    // at 900 and 500 move to 399 and 379, and the free area ends at 359.
    for (qsizetype i = m_apItems.size() - 1; i >= 0; --i)
    {
        CScrollableToolboxItem* pItem = m_apItems[i];
        if (pItem->GetChildren().isEmpty() || pItem->m_header.bottom() <= m_nVisibleBottom)
            continue;
        pItem->m_header.moveBottom(m_nVisibleBottom);
        m_nVisibleBottom -= g_nRowHeight;
        // Pinning the first item clears the pointer, so the shadow is then worked out from the
        // last item instead.
        pBottomPinned = i > 0 ? pItem : nullptr;
    }
    QRect shadow;
    int nDistance = 0;
    if (pBottomPinned != nullptr)
    {
        nDistance = pBottomPinned->m_whole.top() - pBottomPinned->m_header.top();
        shadow = pBottomPinned->m_header.adjusted(0, -g_nGroupShadowHeight, 1, -g_nRowHeight);
        const qsizetype nIndex = m_apItems.indexOf(pBottomPinned);
        if (nIndex > 0)
            shadow.setTop(std::max(shadow.top(), m_apItems[nIndex - 1]->m_header.bottom()));
    }
    else if (!m_apItems.isEmpty())
    {
        // With no pinned header to start from, the shadow shows how far the last item runs on
        // below the viewport, and lies along the lower edge.
        CScrollableToolboxItem* pLast = m_apItems.back();
        nDistance = pLast->m_whole.bottom() - viewportRect.bottom();
        shadow = pLast->m_whole;
        shadow.setBottom(viewportRect.bottom());
        shadow.setTop(std::max(pLast->m_header.bottom(), viewportRect.bottom() - g_nGroupShadowHeight));
        shadow.setRight(shadow.right() + 2);
    }
    const int nAlpha = nDistance > 0 ? ShadowAlpha(nDistance) : 0;
    if (nAlpha > 0)
    {
        m_pBottomShadow->SetAlpha(nAlpha);
        m_pBottomShadow->setGeometry(shadow.translated(viewport()->pos()));
        m_pBottomShadow->show();
        m_pBottomShadow->raise();
    }
}

// ---- Events ----

void CScrollableToolbox::paintEvent(QPaintEvent* /*pEvent*/)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_bRebuiltWithPropertyBar && pApp != nullptr && pApp->IsPropertyBarRebuildPending())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(viewport()->rect().adjusted(0, 0, -2, 0), viewport()->palette().base());
    if (m_apItems.isEmpty())
        return;
    // Layout adds a margin to the measured column, so 0 means that no labels were measured yet and
    // the first paint must do it.
    if ((m_uFlags & kLayoutDirty) != 0 || m_nLabelColumn == 0)
    {
        Layout(false, &painter);
        m_uFlags &= ~kLayoutDirty;
    }
    ForEachItem([&painter](CScrollableToolboxItem* pItem, int nDepth) { pItem->PaintBackground(&painter, nDepth); });
}

void CScrollableToolbox::resizeEvent(QResizeEvent* pEvent)
{
    g_nRowHeight = g_nGroupShadowHeight = Scaled(20);
    ZelSysApp* pApp = ZelSysApp::Get();
    const float fScale = pApp != nullptr ? pApp->GetDevicePixelRatio(false) : 1.0f;
    g_nValueMargin = int(fScale * (m_bCompact ? 5.0f : 50.0f));
    verticalScrollBar()->setPageStep(viewport()->height());
    MarkDirty();
    QAbstractScrollArea::resizeEvent(pEvent);
}

void CScrollableToolbox::scrollContentsBy(int nDx, int nDy)
{
    MarkDirty();
    QAbstractScrollArea::scrollContentsBy(nDx, nDy);
}

void CScrollableToolbox::mousePressEvent(QMouseEvent* pEvent)
{
    if ((pEvent->buttons() & Qt::RightButton) == 0 || m_apItems.isEmpty())
        return;
    const QPoint point = pEvent->position().toPoint();
    CScrollableToolboxItem* pHit = HitAnyItem(point);
    // Only the label part opens the menu: with a left edge of 0, an indent of 10 and a label width
    // of 116, a click up to x = 126 counts.
    if (pHit != nullptr && point.x() <= pHit->GetWhole().left() + m_nIndent + m_nLabelTextWidth)
        ContextMenu(pHit);
}

void CScrollableToolbox::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!m_bHoverEnabled || (pEvent->buttons() & Qt::LeftButton) == 0)
        return;
    const QPoint point = pEvent->position().toPoint();
    CScrollableToolboxItem* pHit = HitAnyItem(point);
    if (pHit == nullptr || point.x() > pHit->GetWhole().left() + m_nIndent + m_nLabelTextWidth)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    if (pApp->GetManipulatorMode() > 0)
        pApp->EditGenerators();
    else
        pApp->EditNodes();
}

void CScrollableToolbox::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bHoverEnabled)
        return;
    CScrollableToolboxItem* pOld = m_pHovered;
    m_pHovered = nullptr;
    const QPoint point = pEvent->position().toPoint();
    CScrollableToolboxItem* pHit = HitAnyItem(point);
    if (pHit != nullptr && point.x() < pHit->GetWhole().left() + m_nIndent + m_nLabelTextWidth)
        m_pHovered = pHit;
    if (m_pHovered != pOld)
        viewport()->update();
}

bool CScrollableToolbox::WalkFocus(QWidget* pWidget, bool bForward)
{
    auto it = m_mapFocus.find(pWidget);
    if (it == m_mapFocus.end())
        return false;
    // The item is taken out of the map now, because Layout clears m_mapFocus and makes the
    // iterator invalid.
    CScrollableToolboxItem* pItem = it->second;
    const int nStart = pItem->GetWhole().top();
    const int nTop = m_nVisibleTop;
    const int nBottom = m_nVisibleBottom;
    QScrollBar* pBar = verticalScrollBar();
    for (pItem = bForward ? pItem->GetNext() : pItem->GetPrevious(); pItem != nullptr;
         pItem = bForward ? pItem->GetNext() : pItem->GetPrevious())
    {
        const int nItemTop = pItem->GetWhole().top();
        // Three corrections keep the new row where the previous one was, despite pinned headers.
        // The labels were measured by the last paint and have not changed since.
        pBar->setValue(pBar->value() + m_nVisibleBottom - nBottom);
        Layout(false, nullptr);
        // A row at 200 followed by one at 220 scrolls by 20, so the new row lands at 200.
        pBar->setValue(pBar->value() + nItemTop - nStart);
        Layout(false, nullptr);
        // If that scroll pinned one more header, the visible top goes from 40 to 60 and 20 is
        // taken back. The Layout calls in between are needed because this correction reads the
        // bounds they update.
        pBar->setValue(pBar->value() + nTop - m_nVisibleTop);
        Layout(false, nullptr);
        QWidget* pFocus = pItem->GetFocusWidget();
        // Rows without an enabled focus widget are passed over. If none is left in this direction,
        // the focus stays where it is.
        if (pFocus != nullptr && pFocus->isEnabled())
        {
            pFocus->setFocus(bForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (auto* pLine = qobject_cast<QLineEdit*>(pFocus))
                pLine->selectAll();
            break;
        }
    }
    viewport()->update();
    return true;
}

bool CScrollableToolbox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The scroll area watches its own scroll bars too: only the rows' widgets are handled here.
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (pWidget == nullptr || !viewport()->isAncestorOf(pWidget))
        return QAbstractScrollArea::eventFilter(pWatched, pEvent);
    if (pEvent->type() == QEvent::KeyPress)
    {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->key() != Qt::Key_Tab && pKey->key() != Qt::Key_Backtab)
            return false;
        if (auto* pLine = qobject_cast<QLineEdit*>(pWidget))
            pLine->deselect();
        WalkFocus(pWidget, pKey->key() == Qt::Key_Tab);
        // Tab is consumed even at the end of the chain, so Qt does not move the focus by its own
        // rules.
        return true;
    }
    // A row's widget without a tooltip of its own shows the row's.
    if (pEvent->type() == QEvent::ToolTip && pWidget->toolTip().isEmpty())
    {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        return ShowRowToolTip(pWidget->mapTo(viewport(), pHelp->pos()), pHelp->globalPos());
    }
    if (pEvent->type() == QEvent::Enter)
    {
        // While the pointer is over a child widget the viewport gets no moves of its own, so the
        // hover is updated with a made-up move at the widget's centre.
        const QPointF centre = pWidget->mapTo(viewport(), pWidget->rect().center());
        QMouseEvent move(QEvent::MouseMove, centre, pWidget->mapToGlobal(QPointF(pWidget->rect().center())),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPointingDevice::primaryPointingDevice());
        mouseMoveEvent(&move);
        setCursor(Qt::ArrowCursor);
    }
    return false;
}

QString CScrollableToolbox::RowToolTip(CScrollableToolboxItem* pItem)
{
    ZelProperty* pProperty = pItem != nullptr && pItem->GetChildren().isEmpty() ? pItem->GetProperty() : nullptr;
    ZelPropertyContainer* pContainer = pProperty != nullptr ? pProperty->GetContainer() : nullptr;
    return pContainer != nullptr ? pContainer->GetPropertyDescription(pProperty) : QString();
}

bool CScrollableToolbox::ShowRowToolTip(const QPoint& point, const QPoint& globalPoint)
{
    // Rows sit one indent left of their group's rectangle, so the row is looked for by its own.
    CScrollableToolboxItem* pHit = nullptr;
    ForEachItem([&](CScrollableToolboxItem* pItem, int) {
        if (pItem->GetChildren().isEmpty() && pItem->GetHeader().contains(point))
            pHit = pItem;
    });
    const QString strText = RowToolTip(pHit);
    // RowToolTip gives an empty text for a null hit, so pHit is set whenever the code gets past
    // this check.
    if (strText.isEmpty())
    {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(globalPoint, strText, viewport(), pHit->GetHeader());
    return true;
}

bool CScrollableToolbox::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip)
    {
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (!ShowRowToolTip(pHelp->pos(), pHelp->globalPos()))
            pEvent->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(pEvent);
}
