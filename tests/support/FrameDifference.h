#pragma once

#include <QImage>

// Pixels of two window grabs that differ above the status line at the bottom, whose frame figures
// change every frame; more than all of them when the sizes differ.
inline int CountDifferentAboveStatusLine(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int nDifferent = 0;
    for (int y = 0; y < a.height() - 24; ++y)
        for (int x = 0; x < a.width(); ++x)
            nDifferent += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return nDifferent;
}
