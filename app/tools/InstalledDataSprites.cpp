/*
 * Paints small helper pictures with QPainter or per-pixel loops and saves them into a folder the
 * caller names. Each folder writer builds its images in memory and hands them to one save step:
 * WriteTgaImage for the TGA files, Qt's own PNG writer for the control point icons. Writers that
 * make several files carry on after a failure, so one bad path costs one picture and the result is
 * false at the end. The painters in the unnamed namespace just draw, leaving canvas size, scale
 * and antialiasing to Paint or PaintIcon.
 */
#include "app/tools/InstalledDataSprites.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cstdio>
#include <random>

namespace
{

// Keep the ratio at 1:2. Paint scales x by 128 / 100 and y by 256 / 200, both 1.28, so circles
// stay round; another ratio would squash the figures.
constexpr int knWidth = 128;
constexpr int knHeight = 256;

// Paints in a 100 x 200 box, feet at the bottom.
QImage Paint(void (*pPaint)(QPainter&))
{
    QImage image(knWidth, knHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(knWidth / 100.0, knHeight / 200.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    pPaint(painter);
    return image;
}

// Works in the box that Paint sets up. The legs start at y = 100, inside the trunk that ends at
// 108, so no gap shows between them, and they end at 194, the same ground line as the squirrel's
// feet.
void PaintMan(QPainter& painter)
{
    painter.drawEllipse(QPointF(50, 22), 12, 14);                       // head
    painter.drawRoundedRect(QRectF(32, 38, 36, 70), 10, 10);            // trunk
    painter.drawRoundedRect(QRectF(22, 40, 10, 62), 5, 5);              // arms
    painter.drawRoundedRect(QRectF(68, 40, 10, 62), 5, 5);
    painter.drawRoundedRect(QRectF(34, 100, 14, 94), 6, 6);             // legs
    painter.drawRoundedRect(QRectF(52, 100, 14, 94), 6, 6);
}

void PaintSquirrel(QPainter& painter)
{
    QPainterPath tail;
    tail.moveTo(58, 190);
    tail.cubicTo(95, 180, 100, 120, 80, 90);
    tail.cubicTo(70, 75, 92, 60, 84, 48);
    tail.cubicTo(66, 40, 56, 80, 66, 110);
    tail.cubicTo(74, 140, 62, 170, 50, 180);
    tail.closeSubpath();
    painter.drawPath(tail);
    painter.drawEllipse(QPointF(42, 160), 20, 30);                      // body
    painter.drawEllipse(QPointF(34, 120), 13, 12);                      // head
    painter.drawEllipse(QPointF(38, 106), 4, 7);                        // ear
    painter.drawRoundedRect(QRectF(24, 184, 30, 10), 5, 5);             // feet
}

constexpr int knIconSize = 32;

// Ring and dot: the point stays readable over bark and sky alike behind its dark rim.
void PaintControlPoint(QPainter& painter)
{
    // The dark ring covers radii 11 to 13 and the white one 9 to 12, so drawing the dark one first
    // leaves just a thin rim from 12 to 13 outside the white.
    painter.setPen(QPen(QColor(0, 0, 0, 160), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(16, 16), 12, 12);
    painter.setPen(QPen(Qt::white, 3.0));
    painter.drawEllipse(QPointF(16, 16), 10.5, 10.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
}

// Coordinates here are plain pixels of the 32 x 32 icon, since PaintIcon sets no scale. The cross
// runs 14 pixels out from the centre and so sticks out past the ring of radius 11.
void PaintControlPointHandDraw(QPainter& painter)
{
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(16, 16), 11, 11);
    painter.drawLine(QPointF(16, 2), QPointF(16, 30));
    painter.drawLine(QPointF(2, 16), QPointF(30, 16));
}

QImage PaintIcon(void (*pPaint)(QPainter&))
{
    QImage image(knIconSize, knIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    pPaint(painter);
    // Painting has to end before the pixels are read for the conversion from premultiplied to
    // straight alpha.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

bool WriteTgaImage(const QImage& image, const QString& strPath)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The 18 header bytes start at zero, meaning no id text, no colour map and origin 0, 0. Type 2
    // is uncompressed true colour. Sizes are little-endian 16-bit values: a height of 256 is
    // stored as 0 and then 1.
    QByteArray abyFile(18, '\0');
    abyFile[2] = 2;
    abyFile[12] = char(argb.width() & 0xFF);
    abyFile[13] = char(argb.width() >> 8);
    abyFile[14] = char(argb.height() & 0xFF);
    abyFile[15] = char(argb.height() >> 8);
    abyFile[16] = 32;
    // The low four bits count the alpha bits. The origin bits stay clear, which means bottom-left,
    // so the loop must append the last row first.
    abyFile[17] = 8;
    for (int y = argb.height() - 1; y >= 0; --y)
    {
        const auto* pRow = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
        {
            const char acPixel[4] = {char(qBlue(pRow[x])), char(qGreen(pRow[x])), char(qRed(pRow[x])),
                                     char(qAlpha(pRow[x]))};
            abyFile.append(acPixel, 4);
        }
    }
    QFile file(strPath);
    // A short write counts as failure too: a 128 x 256 picture must write 18 + 4 * 32768 = 131090
    // bytes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(abyFile) == abyFile.size();
}

bool WriteControlPointIcons(const QString& strFolder)
{
    QDir().mkpath(strFolder);
    bool bAll = true;
    for (const auto& [pName, pPaint] : {std::pair{"ControlPoint.png", &PaintControlPoint},
                                        std::pair{"ControlPointHandDraw.png", &PaintControlPointHandDraw}})
    {
        const QString strPath = strFolder + QStringLiteral("/") + QString::fromLatin1(pName);
        if (!PaintIcon(pPaint).save(strPath, "PNG"))
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    return bAll;
}

bool WriteScaleSprites(const QString& strFolder)
{
    QDir().mkpath(strFolder);
    bool bAll = true;
    for (const auto& [pName, pPaint] : {std::pair{"man.tga", &PaintMan}, std::pair{"squirrel.tga", &PaintSquirrel}})
    {
        const QString strPath = strFolder + QStringLiteral("/") + QString::fromLatin1(pName);
        if (!WriteTgaImage(Paint(pPaint), strPath))
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    return bAll;
}

bool WriteLightmapGrid(const QString& strFolder)
{
    // Light and dark squares with a line every eight, so stretched or seamed lightmap texels show.
    constexpr int knGrid = 256;
    constexpr int knCell = 16;
    QImage image(knGrid, knGrid, QImage::Format_ARGB32);
    for (int y = 0; y < knGrid; ++y)
    {
        auto* pRow = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < knGrid; ++x)
        {
            // Pixel (20, 5) lies in square (1, 0); the sum 1 is odd, so it gets the darker grey
            // 150. The lines, one pixel wide at 0 and 128, take precedence over both greys.
            const bool bDark = ((x / knCell) + (y / knCell)) % 2 != 0;
            const bool bLine = x % (knCell * 8) == 0 || y % (knCell * 8) == 0;
            const int nGrey = bLine ? 40 : (bDark ? 150 : 215);
            pRow[x] = qRgba(nGrey, nGrey, nGrey, 255);
        }
    }
    QDir().mkpath(strFolder);
    const QString strPath = strFolder + QStringLiteral("/lightmap_grid.tga");
    if (WriteTgaImage(image, strPath))
        return true;
    std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
    return false;
}

bool WriteOverlayImages(const QString& strFolder)
{
    constexpr int knHandle = 32;
    QImage fill(knHandle, knHandle, QImage::Format_ARGB32);
    QImage outline(knHandle, knHandle, QImage::Format_ARGB32);
    fill.fill(Qt::transparent);
    outline.fill(Qt::transparent);
    {
        QPainter painter(&fill);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(3.0, 3.0, knHandle - 6.0, knHandle - 6.0));
    }
    {
        QPainter painter(&outline);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the ellipse, so the rim spans 1 to 4 pixels in from the image edge
        // and overlaps the filled disc, which starts at 3, by one pixel.
        painter.setPen(QPen(Qt::white, 3.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2.5, 2.5, knHandle - 5.0, knHandle - 5.0));
    }
    // Smoothed value noise that wraps at the edges, one independent field per channel.
    constexpr int knNoise = 128;
    constexpr int knCoarse = 16;
    std::mt19937 generator(1234u);
    std::uniform_int_distribution<int> value(0, 255);
    int aanLattice[4][knCoarse][knCoarse];
    for (auto& aanChannel : aanLattice)
        for (auto& anRow : aanChannel)
            for (int& n : anRow)
                n = value(generator);
    QImage noise(knNoise, knNoise, QImage::Format_ARGB32);
    constexpr float kfStep = float(knCoarse) / float(knNoise);
    for (int y = 0; y < knNoise; ++y)
    {
        auto* pRow = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < knNoise; ++x)
        {
            const float fX = float(x) * kfStep;
            const float fY = float(y) * kfStep;
            // One lattice cell covers 8 pixels. At x = 127, fX is 15.875, so the cell is 15 and
            // its right neighbour wraps to 0, the value that column 0 starts with; that makes the
            // edges meet.
            const int nX0 = int(fX) % knCoarse;
            const int nY0 = int(fY) % knCoarse;
            const int nX1 = (nX0 + 1) % knCoarse;
            const int nY1 = (nY0 + 1) % knCoarse;
            float fU = fX - float(int(fX));
            float fV = fY - float(int(fY));
            fU = fU * fU * (3.0f - 2.0f * fU);
            fV = fV * fV * (3.0f - 2.0f * fV);
            int anChannel[4] = {};
            for (int c = 0; c < 4; ++c)
            {
                const float fTop = float(aanLattice[c][nY0][nX0]) * (1.0f - fU) + float(aanLattice[c][nY0][nX1]) * fU;
                const float fBottom = float(aanLattice[c][nY1][nX0]) * (1.0f - fU) + float(aanLattice[c][nY1][nX1]) * fU;
                anChannel[c] = int(fTop * (1.0f - fV) + fBottom * fV + 0.5f);
            }
            // Alpha holds the fourth noise field, not coverage, so the picture must stay in a
            // straight-alpha format; premultiplying would change the other three.
            pRow[x] = qRgba(anChannel[0], anChannel[1], anChannel[2], anChannel[3]);
        }
    }
    QDir().mkpath(strFolder);
    bool bAll = true;
    for (const auto& [pName, pImage] : {std::pair{"StrengthIndicator.tga", &fill},
                                        std::pair{"StrengthIndicatorOutline.tga", &outline},
                                        std::pair{"game_wind_noise.tga", &noise}})
    {
        const QString strPath = strFolder + QLatin1Char('/') + QLatin1String(pName);
        if (!WriteTgaImage(*pImage, strPath))
        {
            std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
            bAll = false;
        }
    }
    return bAll;
}
