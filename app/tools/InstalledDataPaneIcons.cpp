/*
 * Writes three groups of small drawings below the app_data folder: line icons as SVG text, the
 * point layout pictures as PNG, and the drag cursor as PNG. The SVG icons come from a table of
 * path strings that WriteSvg wraps in one common stroke style, while the PNG images are painted
 * with QPainter. WritePaneIcons runs the groups in turn; apart from failing to make the first two
 * folders, an error is printed and the remaining files are still tried.
 */
#include "app/tools/InstalledDataPaneIcons.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{

struct SIconDrawing
{
    // The file name without folder or extension; two entries with the same name would overwrite
    // each other.
    const char* m_pszName;
    // The SVG path data, drawn as strokes without fill. A full circle is written as an arc that
    // ends 0.1 beside its start (128 to 128.1), because SVG leaves out an arc whose two ends
    // coincide.
    const char* m_pszPath;
};

// Strokes on a 256 grid in the installed set's weight; the icon engine tints them.
constexpr SIconDrawing kaIcons[] = {
    {"hand-thin", "M88 136 V64 a16 16 0 0 1 32 0 V120 M120 112 V48 a16 16 0 0 1 32 0 V120 M152 104 V64 a16 16 0 0 1 "
                  "32 0 V152 a64 64 0 0 1 -64 64 h-8 a64 64 0 0 1 -52 -27 L52 158 a16 16 0 0 1 28 -16 L88 156"},
    {"clipboard", "M88 48 H64 V224 H192 V48 H168 M96 32 H160 V72 H96 Z M96 120 H160 M96 160 H160"},
    {"add-special", "M48 48 H144 V144 H48 Z M192 136 V232 M144 184 H240"},
    {"arrow-clockwise", "M200 64 V112 H152 M200 112 A80 80 0 1 0 208 176"},
    // The map editor's clear button.
    {"backspace", "M80 56 H216 V200 H80 L24 128 Z M112 96 L176 160 M176 96 L112 160"},
    {"copy", "M88 88 H216 V216 H88 Z M168 88 V40 H40 V168 H88"},
    {"arrow-up", "M128 216 V40 M56 112 L128 40 L200 112"},
    {"arrow-down", "M128 40 V216 M56 144 L128 216 L200 144"},
    // The file browser and the start screen.
    {"arrow-left", "M216 128 H40 M112 56 L40 128 L112 200"},
    {"arrow-right", "M40 128 H216 M144 56 L216 128 L144 200"},
    // The material pane's "Go to mesh".
    {"arrow-fat-right", "M40 96 H136 V48 L216 128 L136 208 V160 H40 Z"},
    {"x-square", "M40 40 H216 V216 H40 Z M96 96 L160 160 M160 96 L96 160"},
    {"squares-four", "M48 48 H112 V112 H48 Z M144 48 H208 V112 H144 Z M48 144 H112 V208 H48 Z M144 144 H208 V208 H144 Z"},
    {"list-bullets", "M96 64 H216 M96 128 H216 M96 192 H216 M44 64 H52 M44 128 H52 M44 192 H52"},
    {"slideshow", "M32 56 H224 V168 H32 Z M72 208 H88 M120 208 H136 M168 208 H184"},
    {"grid-four", "M56 56 H200 V200 H56 Z M128 56 V200 M56 128 H200"},
    {"square", "M48 48 H208 V208 H48 Z"},
    {"folder-open", "M32 208 V64 H96 L120 88 H192 V120 M32 208 L64 120 H232 L200 208 Z"},
    // The mesh pane's level export.
    {"export", "M128 40 V152 M80 88 L128 40 L176 88 M48 152 V216 H208 V152"},
    {"file-plus", "M152 32 H56 V224 H200 V80 Z M152 32 V80 H200 M128 120 V184 M96 152 H160"},
    {"clock", "M128 32 A96 96 0 1 0 128.1 32 M128 72 V128 H176"},
    {"tree-evergreen", "M128 24 L48 136 H96 L40 200 H216 L160 136 H208 Z M128 200 V240"},
    {"arrow-square-out", "M216 104 V40 H152 M144 112 L216 40 M184 144 V216 H40 V72 H112"},
    // The material pane's UV import.
    {"arrow-square-in", "M104 152 V88 M104 152 H168 M104 152 L216 40 M184 144 V216 H40 V72 H112"},
    {"game-controller", "M72 72 H184 A48 48 0 0 1 232 120 V168 A32 32 0 0 1 176 184 L160 160 H96 L80 184 A32 32 0 0 1 "
                        "24 168 V120 A48 48 0 0 1 72 72 Z M72 112 V144 M56 128 H88 M168 120 H176 M192 136 H200"},
    // The cutout editor's toolbar.
    {"plus-circle", "M128 32 A96 96 0 1 0 128.1 32 M128 88 V168 M88 128 H168"},
    {"selection", "M40 40 H72 M104 40 H152 M184 40 H216 V72 M216 104 V152 M216 184 V216 H184 M152 216 H104 M72 216 "
                  "H40 V184 M40 152 V104 M40 72 V40"},
    {"eraser", "M216 216 H88 L40 168 L152 56 L224 128 L136 216 M96 112 L168 184"},
    {"star-half", "M128 32 L156 100 L228 104 L172 150 L190 222 L128 182 L66 222 L84 150 L28 104 L100 100 Z M128 32 "
                  "V182"},
    {"line-segments", "M40 200 L96 112 L160 144 L216 56"},
    {"paint-brush-household", "M88 152 H168 V224 H88 Z M112 152 V40 H144 V152 M88 184 H168"},
    {"paint-bucket", "M40 120 L128 32 L216 120 L128 208 Z M40 120 H216 M232 168 V200"},
    {"film-slate", "M32 104 H224 V216 H32 Z M32 104 L24 56 L208 32 L216 80 M72 48 L96 96 M128 40 L152 88"},
};

// The path goes into the attribute as it stands, without escaping, so it must not hold quotes,
// ampersands or angle brackets. Strokes are 20 units wide and reach 10 units to either side of the
// path, so coordinates nearer than 10 to the edge of the 256 grid would be cut off.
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
    // The arrow's tip sits at (1, 1), almost in the image's top-left corner, and the badge fills
    // the space to the lower right that the arrow leaves free.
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
    // The badge keeps the arrow's black pen as its rim; its centre is (23.5, 23.5), where the two
    // strokes of the plus cross.
    painter.drawEllipse(QRectF(17, 17, 13, 13));
    painter.setPen(QPen(Qt::white, 2.0));
    painter.drawLine(QPointF(23.5, 20), QPointF(23.5, 27));
    painter.drawLine(QPointF(20, 23.5), QPointF(27, 23.5));
    return image;
}

// The cutout editor's three ways of placing points round a leaf's opaque area.
enum class EPointLayout
{
    // Two points on each of four rows, one on either side of the outline.
    Slices,
    // The same rows with a third point on the leaf's midline.
    SlicesCenter,
    // Ten points that follow the outline instead of rows.
    Adaptive
};

// Draws the same leaf for each layout and then only the dots differ. The dots are placed by asking
// the leaf's path for its points, so they follow the outline if the curves are changed.
QImage PaintPointLayoutIcon(EPointLayout eLayout)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath leaf;
    // Two curves mirrored about x 24, from the tip at y 4 to the stem at y 44 and back. Their
    // widest points are at y 24, at x 36 and x 12. The row code below relies on this midline.
    leaf.moveTo(24, 4);
    leaf.cubicTo(40, 14, 40, 34, 24, 44);
    leaf.cubicTo(8, 34, 8, 14, 24, 4);
    painter.setPen(QPen(QColor(40, 90, 40), 1.5));
    painter.setBrush(QColor(110, 170, 90));
    painter.drawPath(leaf);
    painter.setPen(QPen(QColor(30, 30, 30), 1.0));
    painter.setBrush(QColor(250, 220, 60));
    const auto dot = [&](QPointF at) { painter.drawEllipse(at, 2.6, 2.6); };
    if (eLayout == EPointLayout::Adaptive)
    {
        // Stops at 0.9, because 1.0 is the start point again and would put two dots on the same
        // spot.
        for (int i = 0; i < 10; ++i)
            dot(leaf.pointAtPercent(i / 10.0));
        return image;
    }
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        // The rows are at y 12, 20, 28 and 36, all within the leaf's 4 to 44.
        const double dY = 12.0 + nRow * 8.0;
        // The leaf's half width at this height, from its outline.
        double dHalf = 0.0;
        // Walks the outline in 200 steps and keeps the widest distance from the midline among
        // points within 0.6 pixel of the row. Neighbouring samples differ by less than half a
        // pixel in height, so the window of 1.2 pixels does not slip between two of them. Fewer
        // steps or a narrower window could find none and leave both dots on the midline.
        for (int i = 0; i <= 200; ++i)
        {
            const QPointF at = leaf.pointAtPercent(i / 200.0);
            if (std::abs(at.y() - dY) < 0.6)
                dHalf = std::max(dHalf, std::abs(at.x() - 24.0));
        }
        dot(QPointF(24.0 - dHalf, dY));
        dot(QPointF(24.0 + dHalf, dY));
        if (eLayout == EPointLayout::SlicesCenter)
            dot(QPointF(24.0, dY));
    }
    return image;
}

} // namespace

bool WritePaneIcons(const QString& strAppDataFolder)
{
    bool bAll = true;
    const QString strSvg = strAppDataFolder + QStringLiteral("/svg");
    const QString strCursors = strAppDataFolder + QStringLiteral("/Cursors");
    // Both folders are needed by what follows, so nothing is written when either cannot be made.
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
    const QString strBars = strAppDataFolder + QStringLiteral("/Asset Bars");
    const std::pair<const char*, EPointLayout> aLayouts[] = {{"Slices.png", EPointLayout::Slices},
                                                             {"SlicesCenter.png", EPointLayout::SlicesCenter},
                                                             {"Adaptive.png", EPointLayout::Adaptive}};
    for (const auto& [pszFile, eLayout] : aLayouts)
    {
        const QString strPath = strBars + QLatin1Char('/') + QLatin1String(pszFile);
        // The folder is made inside the loop, which does no harm once it exists. A failure here is
        // reported per picture and does not keep the cursor from being written.
        if (!QDir().mkpath(strBars) || !PaintPointLayoutIcon(eLayout).save(strPath, "PNG"))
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
