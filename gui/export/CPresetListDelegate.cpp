/*
 * Both overrides ask the same question of the row, so the one painted as a line is also the one
 * that ignores the mouse.
 */
#include "gui/export/CPresetListDelegate.h"

#include <QEvent>
#include <QPainter>

namespace
{
bool IsSeparator(const QModelIndex& index)
{
    return index.data(Qt::DisplayRole).toString() == QStringLiteral("-");
}
} // namespace

void CPresetListDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!IsSeparator(index))
    {
        QStyledItemDelegate::paint(pPainter, option, index);
        return;
    }
    // The view uses the same painter for the rows that follow, so the pen must be put back.
    pPainter->save();
    pPainter->setPen(QColor(QStringLiteral("#474747")));
    const int nY = option.rect.center().y();
    pPainter->drawLine(option.rect.left(), nY, option.rect.right(), nY);
    pPainter->restore();
}

bool CPresetListDelegate::editorEvent(QEvent* pEvent, QAbstractItemModel* pModel, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    // True reports the event as handled; other kinds, such as key events, still go to the base
    // class.
    if (IsSeparator(index) && (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseButtonRelease ||
                               pEvent->type() == QEvent::MouseButtonDblClick))
        return true;
    return QStyledItemDelegate::editorEvent(pEvent, pModel, option, index);
}
