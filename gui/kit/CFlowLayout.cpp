/*
 * Arranges items in rows that wrap at the available width. Measuring and placing share
 * ArrangeItems, so the height reported to the parent layout agrees with the rows later laid out.
 * The layout owns its items and deletes those it still holds when it is destroyed.
 */
#include "gui/kit/CFlowLayout.h"

#include <QWidget>

#include <algorithm>

CFlowLayout::CFlowLayout(QWidget* pParent, int nMargin, int nHorizontalSpacing, int nVerticalSpacing)
    : QLayout(pParent), m_nHorizontalSpacing(nHorizontalSpacing), m_nVerticalSpacing(nVerticalSpacing)
{
    if (nMargin >= 0)
        setContentsMargins(nMargin, nMargin, nMargin, nMargin);
}

CFlowLayout::CFlowLayout(int nMargin, int nHorizontalSpacing, int nVerticalSpacing)
    : CFlowLayout(nullptr, nMargin, nHorizontalSpacing, nVerticalSpacing)
{
}

CFlowLayout::~CFlowLayout()
{
    while (QLayoutItem* pItem = takeAt(0))
        delete pItem;
}

int CFlowLayout::GetHorizontalSpacing() const
{
    // StyleSpacing can answer -1 for no value; without the floor of 0, neighbouring items would
    // overlap by a pixel.
    return m_nHorizontalSpacing >= 0 ? m_nHorizontalSpacing
                                     : std::max(0, StyleSpacing(QStyle::PM_LayoutHorizontalSpacing));
}

int CFlowLayout::GetVerticalSpacing() const
{
    return m_nVerticalSpacing >= 0 ? m_nVerticalSpacing
                                   : std::max(0, StyleSpacing(QStyle::PM_LayoutVerticalSpacing));
}

void CFlowLayout::addItem(QLayoutItem* pItem)
{
    m_apItems.append(pItem);
}

int CFlowLayout::count() const
{
    return int(m_apItems.size());
}

// Qt walks a layout by raising the index until it gets null, so an index past the end must be
// answered, not asserted.
QLayoutItem* CFlowLayout::itemAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_apItems.size() ? m_apItems[nIndex] : nullptr;
}

// Ownership passes to the caller with the item.
QLayoutItem* CFlowLayout::takeAt(int nIndex)
{
    return nIndex >= 0 && nIndex < m_apItems.size() ? m_apItems.takeAt(nIndex) : nullptr;
}

Qt::Orientations CFlowLayout::expandingDirections() const
{
    return {};
}

bool CFlowLayout::hasHeightForWidth() const
{
    return true;
}

int CFlowLayout::heightForWidth(int nWidth) const
{
    // The zero height does no harm, as ArrangeItems reads only the position and the width.
    return ArrangeItems(QRect(0, 0, nWidth, 0), false);
}

// Room for the largest single item, not for a row: items of 60x20 and 40x30 with margins of 4 give
// 68x38.
QSize CFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* pItem : m_apItems)
        size = size.expandedTo(pItem->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CFlowLayout::sizeHint() const
{
    return minimumSize();
}

void CFlowLayout::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(rect);
    ArrangeItems(rect, true);
}

// With a width of 100 at origin 0, margins of 4, no horizontal and 4 vertical spacing, three items
// of 40x20 go to x 4 and 44. The third would end at 124, past the limit of 96, and starts a row at
// y 28. The answer is 28 + 20 + 4 = 52.
int CFlowLayout::ArrangeItems(const QRect& rect, bool bApply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int nSpaceX = GetHorizontalSpacing();
    const int nSpaceY = GetVerticalSpacing();
    int nX = area.x();
    int nY = area.y();
    int nRowHeight = 0;
    for (QLayoutItem* pItem : m_apItems)
    {
        // Items of hidden widgets count as empty and leave no gap.
        if (pItem->isEmpty())
            continue;
        const QSize hint = pItem->sizeHint();
        // An item that would cross the right edge starts a new row, unless it is the row's first.
        if (nX + hint.width() > area.right() + 1 && nRowHeight > 0)
        {
            nX = area.x();
            nY += nRowHeight + nSpaceY;
            nRowHeight = 0;
        }
        if (bApply)
            pItem->setGeometry(QRect(QPoint(nX, nY), hint));
        nX += hint.width() + nSpaceX;
        nRowHeight = std::max(nRowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    // Subtracting rect.y() turns the bottom position into a height; the top margin is already in
    // nY.
    return nY + nRowHeight - rect.y() + margins.bottom();
}

int CFlowLayout::StyleSpacing(QStyle::PixelMetric eMetric) const
{
    QObject* pParent = parent();
    if (pParent == nullptr)
        return -1;
    if (pParent->isWidgetType())
    {
        auto* pWidget = static_cast<QWidget*>(pParent);
        return pWidget->style()->pixelMetric(eMetric, nullptr, pWidget);
    }
    // A layout's parent is either a widget or another layout, so the cast holds here, and a nested
    // layout takes its parent's spacing.
    return static_cast<QLayout*>(pParent)->spacing();
}
