#include "app/tools/InstalledDataPaneIcons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>

namespace
{

struct SIconDrawing
{
    const char* m_pszName;
    const char* m_pszPath;
};

// Strokes on a 256 grid in the installed set's weight; the icon engine tints them.
constexpr SIconDrawing kaIcons[] = {
    {"hand-thin", "M88 136 V64 a16 16 0 0 1 32 0 V120 M120 112 V48 a16 16 0 0 1 32 0 V120 M152 104 V64 a16 16 0 0 1 "
                  "32 0 V152 a64 64 0 0 1 -64 64 h-8 a64 64 0 0 1 -52 -27 L52 158 a16 16 0 0 1 28 -16 L88 156"},
    {"clipboard", "M88 48 H64 V224 H192 V48 H168 M96 32 H160 V72 H96 Z M96 120 H160 M96 160 H160"},
    {"add-special", "M48 48 H144 V144 H48 Z M192 136 V232 M144 184 H240"},
    {"arrow-clockwise", "M200 64 V112 H152 M200 112 A80 80 0 1 0 208 176"},
    {"copy", "M88 88 H216 V216 H88 Z M168 88 V40 H40 V168 H88"},
    {"arrow-up", "M128 216 V40 M56 112 L128 40 L200 112"},
    {"arrow-down", "M128 40 V216 M56 144 L128 216 L200 144"},
};

bool WriteSvg(const QString& strPath, const char* pszPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray text = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 256 256\"><path d=\"") +
                            pszPath +
                            "\" stroke=\"#000\" stroke-width=\"20\" stroke-linecap=\"round\" "
                            "stroke-linejoin=\"round\" fill=\"none\"/></svg>\n";
    return file.write(text) == text.size();
}

// An arrow pointer with a small plus: the drag adds the asset where it is dropped.
QImage PaintDropCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 20);
    arrow.lineTo(6, 15);
    arrow.lineTo(10, 24);
    arrow.lineTo(13, 23);
    arrow.lineTo(9, 14);
    arrow.lineTo(16, 14);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    painter.setBrush(QColor(60, 170, 80));
    painter.drawEllipse(QRectF(17, 17, 13, 13));
    painter.setPen(QPen(Qt::white, 2.0));
    painter.drawLine(QPointF(23.5, 20), QPointF(23.5, 27));
    painter.drawLine(QPointF(20, 23.5), QPointF(27, 23.5));
    return image;
}

} // namespace

bool WritePaneIcons(const QString& strAppDataFolder)
{
    bool bAll = true;
    const QString strSvg = strAppDataFolder + QStringLiteral("/svg");
    const QString strCursors = strAppDataFolder + QStringLiteral("/Cursors");
    if (!QDir().mkpath(strSvg) || !QDir().mkpath(strCursors))
    {
        std::fprintf(stderr, "Cannot make the icon folders in %s.\n", qPrintable(strAppDataFolder));
        return false;
    }
    for (const SIconDrawing& icon : kaIcons)
    {
        const QString strPath = strSvg + QLatin1Char('/') + QLatin1String(icon.m_pszName) + QStringLiteral(".svg");
        if (!WriteSvg(strPath, icon.m_pszPath))
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    const QString strCursor = strCursors + QStringLiteral("/dragdrop_true.png");
    if (!PaintDropCursor().save(strCursor, "PNG"))
    {
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strCursor));
        bAll = false;
    }
    return bAll;
}
