#pragma once

#include <QImage>

// How many pixels of the picture show the selection outline's yellow.
inline int CountOutlineYellowPixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb rgb = image.pixel(x, y);
            n += qRed(rgb) > 240 && qGreen(rgb) > 240 && qBlue(rgb) < 40 ? 1 : 0;
        }
    return n;
}
