/*
 * Decides which items the search shows and where each one lies. RecomputeTimer runs Search before
 * Layout, because Layout places only the items Search has collected, and reports a restored
 * selection last, when the shown list can be read. Layout works downwards with one growing
 * bounding rectangle: its bottom gives the start of the next row and, at the end, the widget's
 * minimum height.
 */
#include "gui/library/CDirectoryView.h"

#include "framework/GlobToRegularExpression.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int knMargin = 5;
constexpr int knMinCell = 32;
constexpr int knMaxCell = 516;

// Paired by position with abFields in Search, whose loop runs to this array's length; a key added
// here needs its flag at the same place there.
const char* const kaszSearchKeys[] = {"Names", "ScientificNames", "SpeciesCategories", "ModelCategories", "Biome",
                                      "Height", "Tags", "Author", "Description"};

// Lays the layout out in lines of the width from (x, y) down; the bottom reached.
qreal LayOutLines(QTextLayout& layout, const QFont& font, int nWidth, qreal fX, qreal fY)
{
    layout.setFont(font);
    layout.beginLayout();
    for (;;)
    {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The text width is what remains beside the picture, so it is kept at 1 or more for very
        // narrow cells.
        line.setLineWidth(std::max(nWidth, 1));
        line.setPosition(QPointF(fX, fY));
        fY += line.height();
    }
    layout.endLayout();
    return fY;
}

} // namespace

void CDirectoryView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // Goes through the timer because Layout sets the minimum height, which can itself cause
    // another resize.
    StartRecomputeTimer();
}

void CDirectoryView::RecomputeTimer()
{
    Search();
    Layout();
    if (m_bSelectionRestored)
    {
        // Reset before the signal, so that a recompute started by a receiver does not report the
        // same restoration again.
        m_bSelectionRestored = false;
        emit SelectionChanged();
    }
}

void CDirectoryView::Search()
{
    m_vecShown.clear();
    const QRegularExpression pattern = GlobToRegularExpression(m_search.m_strText, false, true);
    const bool abFields[] = {m_search.m_bNames,  m_search.m_bScientificNames, m_search.m_bSpeciesCategories,
                             m_search.m_bModelCategories, m_search.m_bBiome, m_search.m_bHeight,
                             m_search.m_bTags,   m_search.m_bAuthor,          m_search.m_bDescription};
    for (SDirectoryItem& item : m_vecItems)
    {
        // An empty search text shows every item, whichever fields are switched on.
        bool bShown = m_search.m_strText.isEmpty();
        if (!bShown && m_search.m_bFilename)
        {
            const QString strName =
                QFileInfo(item.m_strPath).completeBaseName().replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
            bShown = pattern.match(strName).hasMatch();
        }
        for (size_t i = 0; !bShown && i < std::size(kaszSearchKeys); ++i)
        {
            if (!abFields[i])
                continue;
            const auto found = item.m_mapTreeInfo.find(kaszSearchKeys[i]);
            // A missing key is tested as empty text, so a pattern that can match nothing at all
            // still accepts the item.
            const QString strSubject =
                found != item.m_mapTreeInfo.end() ? QString::fromStdString(found->second) : QString();
            bShown = pattern.match(strSubject).hasMatch();
        }
        if (bShown)
            m_vecShown.push_back(&item);
    }
}

void CDirectoryView::Layout()
{
    // The margin follows the screen's scale: at a ratio of 1.5, 7.5 rounds to 8.
    const int m = int(std::lround(knMargin * DevicePixelRatio(false)));
    QRect bound(0, 0, 0, 0);
    m_nRows = 0;
    const int nWidth = width();
    auto Place = [&](SDirectoryItem& item, const QRect& rect) {
        item.m_rect = rect;
        // The scaled picture was made for the former rectangle and may no longer fit.
        item.ReleaseScaledThumbnail();
        bound = bound.united(rect);
    };

    if (m_nViewMode == Details)
    {
        m_nSizeWidth = 0;
        m_nDateWidth = 0;
        m_nNameWidth = 0;
        const QFontMetrics metrics = fontMetrics();
        const int h = std::clamp(m_nIconSize / 4, 16, 256);
        for (SDirectoryItem* pItem : m_vecShown)
        {
            // An empty QRect has its bottom at -1. With a margin of 5 and an icon size of 32, rows
            // are 16 high and start at 4, 28, 52: the bottom at 19, plus 4 below and the margin,
            // gives 28.
            Place(*pItem, QRect(0, bound.bottom() + m, nWidth, h));
            bound.setBottom(bound.bottom() + 4);
            // Folders are left out of the date and size widths.
            if (pItem->m_eType != SDirectoryItem::Folder)
            {
                const QFileInfo info(pItem->m_strPath);
                m_nDateWidth = std::max(m_nDateWidth,
                                        metrics.boundingRect(info.lastModified().toString("h:mmA  d MMM yyyy")).width());
                m_nSizeWidth = std::max(m_nSizeWidth, metrics.boundingRect(FormatFileSize(float(info.size()))).width());
            }
            m_nNameWidth = std::max(m_nNameWidth, metrics.boundingRect(pItem->m_pNameLayout->text()).width());
        }
        m_nRows = int(m_vecShown.size());
    }
    else
    {
        const bool bTiles = m_nViewMode == Tiles;
        // As many columns as fit, then stretched to share the width: 500 pixels with icon size 128
        // give 3 columns of 166. A tile counts three icon sizes, as it is three times as wide as
        // high.
        const int nColumns = std::max(1, nWidth / std::max(1, bTiles ? 3 * m_nIconSize : m_nIconSize));
        const int c = std::clamp(nWidth / nColumns, knMinCell, knMaxCell);
        QFont boldFont = font();
        boldFont.setBold(true);
        size_t nNext = 0;
        while (nNext < m_vecShown.size())
        {
            // Taken before the row is filled, because Place moves the bottom with each item. The
            // whole row shares this top, and the next one starts below its tallest item, wrapped
            // text included.
            const int nRowTop = bound.bottom();
            ++m_nRows;
            int x = 0;
            for (int nColumn = 0; nColumn < nColumns && nNext < m_vecShown.size(); ++nColumn, ++nNext)
            {
                SDirectoryItem& item = *m_vecShown[nNext];
                QRect rect;
                if (bTiles)
                {
                    const QRect cell = QRect(x, nRowTop, c, c / 3).adjusted(m, m, -m, -m);
                    // Keeps a square of the cell's height, plus a margin, free at the left of the
                    // text. A 300 wide tile with margin 5 has a cell of 290 by 90, so s is 95 and
                    // the text gets 195.
                    const int s = cell.height() + m;
                    qreal fY = LayOutLines(*item.m_pNameLayout, boldFont, cell.width() - s, cell.left() + s, cell.top());
                    rect = cell.united(item.m_pNameLayout->boundingRect().toRect());
                    if (item.m_pDescriptionLayout)
                    {
                        LayOutLines(*item.m_pDescriptionLayout, font(), cell.width() - s, cell.left() + s, fY + m);
                        rect = rect.united(item.m_pDescriptionLayout->boundingRect().toRect());
                    }
                }
                else
                {
                    const QRect cell = QRect(x, nRowTop, c, c).adjusted(m, m, -m, -m);
                    LayOutLines(*item.m_pNameLayout, font(), cell.width(), cell.left(), cell.bottom() + m);
                    // The name lies below the square cell, so the item's rectangle has to be
                    // extended to cover it.
                    rect = cell.united(item.m_pNameLayout->boundingRect().toRect());
                }
                rect.setBottom(rect.bottom() + 10);
                Place(item, rect);
                x += c;
            }
        }
    }

    // With nothing shown the bottom is still -1, hence the lower limit of 0.
    setMinimumHeight(std::max(0, bound.bottom()));
    update();
    for (QImage& icon : m_aScaledTypeIcons)
        icon = QImage();
}
