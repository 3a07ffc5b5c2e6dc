/*
 * Paints the five file type icons with QPainter and saves them as PNG files in a "FileDialog"
 * folder below the given one. A table pairs each file name with its paint function, and one loop
 * hands that function a fresh transparent canvas. The tree, picture and mesh painters draw the
 * page first and then their motif over it, while the folder stands alone. A failed save is
 * reported and remembered, and the loop goes on to the next icon.
 */
#include "app/tools/InstalledDataFileDialogIcons.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>
#include <functional>

namespace
{

// The painters use absolute pixel positions on this canvas and nothing scales them, so another
// side length needs new coordinates too.
constexpr int knSide = 128;

// A sheet of paper with its top-right corner folded, the ground of every file icon.
void PaintPage(QPainter& painter)
{
    QPainterPath page;
    page.moveTo(24, 8);
    page.lineTo(84, 8);
    page.lineTo(106, 30);
    page.lineTo(106, 120);
    page.lineTo(24, 120);
    page.closeSubpath();
    painter.setPen(QPen(QColor(90, 96, 104), 3));
    painter.setBrush(QColor(232, 236, 240));
    painter.drawPath(page);
    // The flap's diagonal lies on the page's cut edge from (84, 8) to (106, 30).
    painter.setBrush(QColor(196, 202, 210));
    painter.drawPolygon(QPolygonF({QPointF(84, 8), QPointF(84, 30), QPointF(106, 30)}));
}

void PaintFolder(QPainter& painter)
{
    painter.setPen(QPen(QColor(120, 86, 30), 3));
    painter.setBrush(QColor(214, 170, 84));
    // The tab reaches down to y 46 and the body starts at y 36, so the body, drawn second, hides
    // the tab's rounded bottom corners.
    painter.drawRoundedRect(QRectF(10, 26, 48, 20), 5, 5);
    painter.setBrush(QColor(236, 196, 104));
    painter.drawRoundedRect(QRectF(10, 36, 108, 76), 6, 6);
}

void PaintTree(QPainter& painter)
{
    PaintPage(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(112, 76, 44));
    painter.drawRect(QRectF(60, 78, 10, 30));
    painter.setBrush(QColor(62, 140, 62));
    // The crown reaches down to y 86 and covers the top 8 pixels of the trunk, so the trunk has to
    // be painted first.
    painter.drawEllipse(QPointF(65, 62), 26, 24);
    painter.setBrush(QColor(86, 168, 78));
    painter.drawEllipse(QPointF(56, 54), 14, 12);
}

void PaintImage(QPainter& painter)
{
    PaintPage(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 170, 220));
    painter.drawRect(QRectF(34, 44, 62, 56));
    painter.setBrush(QColor(250, 210, 80));
    painter.drawEllipse(QPointF(80, 58), 7, 7);
    painter.setBrush(QColor(70, 130, 70));
    painter.drawPolygon(QPolygonF({QPointF(34, 100), QPointF(56, 66), QPointF(74, 100)}));
    painter.setBrush(QColor(96, 150, 86));
    painter.drawPolygon(QPolygonF({QPointF(58, 100), QPointF(76, 76), QPointF(96, 100)}));
}

void PaintMesh(QPainter& painter)
{
    PaintPage(painter);
    // Points 0 to 2 are the outer corners and 3 to 5 lie about halfway along the sides, so the six
    // edges show one triangle split into four.
    const QPointF aPoints[] = {{40, 100}, {65, 48}, {90, 100}, {52, 74}, {78, 74}, {65, 100}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 160, 176));
    painter.drawPolygon(QPolygonF({aPoints[0], aPoints[1], aPoints[2]}));
    painter.setPen(QPen(QColor(40, 44, 52), 2.5));
    const int aEdges[][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}};
    for (const auto& anEdge : aEdges)
        painter.drawLine(aPoints[anEdge[0]], aPoints[anEdge[1]]);
}

} // namespace

bool WriteFileDialogIcons(const QString& strFolder)
{
    const QString strIcons = strFolder + QStringLiteral("/FileDialog");
    // An existing folder counts as success here, so the icons can be written again over old ones.
    if (!QDir().mkpath(strIcons))
    {
        std::fprintf(stderr, "Cannot make the folder %s.\n", qPrintable(strIcons));
        return false;
    }
    const std::pair<const char*, std::function<void(QPainter&)>> aIcons[] = {
        {"folder.png", PaintFolder}, {"file.png", PaintPage},        {"tree_file.png", PaintTree},
        {"image_file.png", PaintImage}, {"mesh_file.png", PaintMesh}};
    bool bAll = true;
    for (const auto& [szName, fnPaint] : aIcons)
    {
        QImage image(knSide, knSide, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        fnPaint(painter);
        painter.end();
        const QString strPath = strIcons + QLatin1Char('/') + QLatin1String(szName);
        if (!image.save(strPath, "PNG"))
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    return bAll;
}
