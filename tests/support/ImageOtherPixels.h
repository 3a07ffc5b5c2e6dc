#pragma once

#include <QImage>

#include <cstdlib>

// How many pixels of the image differ clearly (by more than 30 over the three channels) from the colour.
inline int CountPixelsOtherThan(const QImage& image, QRgb color)
{
    int nOther = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            const int nDifference = std::abs(qRed(pixel) - qRed(color)) + std::abs(qGreen(pixel) - qGreen(color)) +
                                    std::abs(qBlue(pixel) - qBlue(color));
            nOther += nDifference > 30 ? 1 : 0;
        }
    return nOther;
}
