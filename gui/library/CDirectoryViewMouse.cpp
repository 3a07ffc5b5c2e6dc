#include "gui/library/CDirectoryView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

#include <utility>

void CDirectoryView::PressAt(const QPoint& position, bool bControl)
{
    const bool bMulti = m_bMultiSelect && bControl;
    for (SDirectoryItem* pItem : m_vecShown)
    {
        if (pItem->m_rect.contains(position))
            pItem->m_bSelected = bMulti ? !pItem->m_bSelected : true;
        else if (!bMulti)
            pItem->m_bSelected = false;
    }
    update();
    emit SelectionChanged();
}

void CDirectoryView::mousePressEvent(QMouseEvent* pEvent)
{
    PressAt(pEvent->position().toPoint(), (pEvent->modifiers() & Qt::ControlModifier) != 0);
}

void CDirectoryView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    const QPoint position = pEvent->position().toPoint();
    if (pEvent->button() == Qt::RightButton)
    {
        for (SDirectoryItem* pItem : m_vecShown)
        {
            if (!pItem->m_rect.contains(position))
                continue;
            // The item may go with a rebuild while the menu runs: keep its path.
            const QString strPath = pItem->m_strPath;
            QMenu menu(this);
            menu.addAction(tr("Open"))->setData(0);
            menu.addAction(tr("Go to directory"))->setData(1);
            const QAction* pChosen = menu.exec(mapToGlobal(position));
            if (pChosen == nullptr)
                continue;
            emit SetPath(pChosen->data().toInt() == 1 ? QFileInfo(strPath).absolutePath() : strPath);
            // What the signal's receiver did may have replaced every item.
            return;
        }
        return;
    }
    // The second click of a double click opened nothing of its own: its item opened on the first.
    if (!m_bOpenOnDoubleClick && std::exchange(m_bEndingDoubleClick, false))
    {
        update();
        return;
    }
    if (!m_bOpenOnDoubleClick)
    {
        for (SDirectoryItem* pItem : m_vecShown)
        {
            if (pItem->m_rect.contains(position) && pItem->m_bSelected)
            {
                update();
                emit SetPath(pItem->m_strPath);
                return;
            }
            pItem->m_bSelected = false;
        }
    }
    update();
}

void CDirectoryView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!m_bOpenOnDoubleClick)
    {
        m_bEndingDoubleClick = true;
        return;
    }
    const QPoint position = pEvent->position().toPoint();
    if (m_bMultiSelect && (pEvent->modifiers() & Qt::ControlModifier) != 0)
    {
        PressAt(position, true);
        return;
    }
    QStringList astrOpened;
    for (SDirectoryItem* pItem : m_vecShown)
    {
        pItem->m_bSelected = pItem->m_rect.contains(position);
        if (pItem->m_bSelected)
            astrOpened.append(pItem->m_strPath);
    }
    update();
    // Emitted after the walk: a receiver that changes folder replaces the items being walked.
    for (const QString& strPath : astrOpened)
        emit SetPath(strPath);
}

void CDirectoryView::mouseMoveEvent(QMouseEvent* pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
    setToolTip(QString());
    const QPoint position = pEvent->position().toPoint();
    for (const SDirectoryItem* pItem : m_vecShown)
    {
        if (pItem->m_rect.contains(position))
        {
            setToolTip(ToolTipOf(*pItem));
            return;
        }
    }
}

QString CDirectoryView::ToolTipOf(const SDirectoryItem& item) const
{
    const QFileInfo info(item.m_strPath);
    // Names and values come from files: escaped, they show as text and never as markup.
    QString strTip = QStringLiteral("<p style='white-space:pre'>") + info.fileName().toHtmlEscaped() + "<br/>" +
                     item.m_strPath.toHtmlEscaped() +
                     "<br/>" + info.lastModified().toString("h:mmA  d MMM yyyy") + "<br/>" +
                     FormatFileSize(float(info.size())) + "<br/>";
    for (const char* szKey : {"Names", "ScientificNames", "SpeciesCategories", "ModelCategories", "Biome", "Height",
                              "Tags", "Author"})
    {
        const auto found = item.m_mapTreeInfo.find(szKey);
        if (found != item.m_mapTreeInfo.end() && !found->second.empty())
            strTip += QStringLiteral("<br/>") + szKey + ": " + QString::fromStdString(found->second).toHtmlEscaped();
    }
    strTip += QStringLiteral("</p>");
    const auto description = item.m_mapTreeInfo.find("Description");
    if (description != item.m_mapTreeInfo.end() && !description->second.empty())
        strTip += QStringLiteral("<p>Description: ") + QString::fromStdString(description->second).toHtmlEscaped() + "</p>";
    return strTip;
}
