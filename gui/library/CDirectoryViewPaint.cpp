#include "gui/library/CDirectoryView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <FreeImage.h>

namespace
{

// A 32-bit bitmap as an image over its own rows: FreeImage keeps blue, green, red, alpha, as
// QImage's RGB32 does on little-endian machines; the rows are already top first.
QImage ImageOverBitmap(FIBITMAP* pBitmap, float fRatio)
{
    QImage image(FreeImage_GetBits(pBitmap), int(FreeImage_GetWidth(pBitmap)), int(FreeImage_GetHeight(pBitmap)),
                 int(FreeImage_GetPitch(pBitmap)), QImage::Format_RGB32);
    image.setDevicePixelRatio(fRatio);
    return image;
}

} // namespace

void CDirectoryView::paintEvent(QPaintEvent* pEvent)
{
    const QRect exposed = pEvent->rect();
    const float r = DevicePixelRatio(true);
    RequestThumbnails(exposed);
    ScaleThumbnails(exposed);

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPalette& colours = palette();
    const bool bDetails = m_nViewMode == Details;
    const bool bTiles = m_nViewMode == Tiles;
    for (size_t i = 0; i < m_vecShown.size(); ++i)
    {
        const SDirectoryItem& item = *m_vecShown[i];
        if (!item.m_rect.intersects(exposed))
            continue;
        const int w = bDetails ? item.m_rect.height() : item.m_rect.width();
        const int nIconWidth = bTiles ? w / 3 : w;
        QImage image;
        if (item.m_eType == SDirectoryItem::ThumbnailPresent)
        {
            if (item.m_pScaledThumbnail != nullptr)
                image = ImageOverBitmap(item.m_pScaledThumbnail, r);
        }
        else
        {
            QImage& scaled = m_aScaledTypeIcons[size_t(item.m_eType)];
            const QImage& icon = m_aTypeIcons[size_t(item.m_eType)];
            if (scaled.isNull() && !icon.isNull() && nIconWidth > 0)
                scaled = icon.scaledToWidth(nIconWidth, Qt::SmoothTransformation);
            image = scaled;
        }
        if (bDetails && i % 2 == 0)
            painter.fillRect(item.m_rect.adjusted(0, -2, 0, 2), QColor("#4f4f4f").darker(125));
        if (item.m_bSelected)
            painter.fillRect(item.m_rect.adjusted(-2, -2, 2, 2), colours.color(QPalette::Active, QPalette::Highlight));
        const qreal fRatio = image.isNull() ? 1.0 : image.devicePixelRatio();
        if (!bDetails)
        {
            if (!image.isNull())
            {
                if (bTiles)
                    painter.drawImage(item.m_rect.topLeft(), image);
                else
                {
                    const int nSide = item.m_rect.width();
                    painter.drawImage(QPoint(item.m_rect.left() + int(nSide - image.width() / fRatio) / 2,
                                             item.m_rect.top() + int(nSide - image.height() / fRatio) / 2),
                                      image);
                }
            }
            painter.setPen(colours.color(QPalette::Active, item.m_bSelected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
            item.m_pNameLayout->draw(&painter, QPointF(0, 0));
            if (bTiles && item.m_pDescriptionLayout)
                item.m_pDescriptionLayout->draw(&painter, QPointF(0, 0));
        }
        else if (!image.isNull())
        {
            const int nSide = item.m_rect.height();
            painter.drawImage(QPoint(item.m_rect.left() + int(nSide - image.width() / fRatio) / 2,
                                     item.m_rect.top() + int(nSide - image.height() / fRatio) / 2),
                              image);
        }
    }

    if (!bDetails)
        return;
    for (const SDirectoryItem* pItem : m_vecShown)
    {
        if (!pItem->m_rect.intersects(exposed))
            continue;
        QRect text = pItem->m_rect.adjusted(pItem->m_rect.height() + 10, 2, -2, -2);
        if (pItem->m_eType != SDirectoryItem::Folder)
        {
            const QFileInfo info(pItem->m_strPath);
            QRect size = text;
            size.setLeft(text.left() + m_nNameWidth + 10);
            size.setWidth(m_nSizeWidth + 20);
            const QRect date(size.right(), size.top(), m_nDateWidth + 20, size.height());
            QPen separator(QColor(140, 140, 140, 255), r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            const std::pair<QRect, QString> aColumns[] = {
                {size, FormatFileSize(float(info.size()))},
                {date, info.lastModified().toString("h:mmA  d MMM yyyy")}};
            for (const auto& [column, strText] : aColumns)
            {
                painter.drawText(column, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, strText);
                painter.save();
                painter.setPen(separator);
                painter.drawLine(QPoint(column.left() + 5, column.bottom() + 4),
                                 QPoint(column.left() + 5, column.top() - 4));
                painter.restore();
            }
            text.setRight(date.left());
        }
        painter.setPen(colours.color(QPalette::Active, pItem->m_bSelected ? QPalette::HighlightedText
                                                                           : QPalette::Text));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pItem->m_pNameLayout->text());
    }
}
