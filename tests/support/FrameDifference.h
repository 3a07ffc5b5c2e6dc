#pragma once

#include <QImage>

#include <algorithm>

// The status line at the bottom of a window grab, whose frame figures change every frame.
inline constexpr int knStatusLineRows = 24;

// Pixels of two window grabs that differ above the status line; more than all of them when the
// sizes differ.
inline int CountDifferentAboveStatusLine(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int nDifferent = 0;
    for (int y = 0; y < a.height() - knStatusLineRows; ++y)
        for (int x = 0; x < a.width(); ++x)
            nDifferent += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return nDifferent;
}

// The same inside one view's viewport (x, y from the bottom left, width, height).
inline int CountDifferentInViewport(const QImage& a, const QImage& b, const int anViewport[4])
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const int nTop = a.height() - (anViewport[1] + anViewport[3]);
    int nDifferent = 0;
    for (int y = std::max(nTop, 0); y < std::min(nTop + anViewport[3], a.height() - knStatusLineRows); ++y)
        for (int x = std::max(anViewport[0], 0); x < std::min(anViewport[0] + anViewport[2], a.width()); ++x)
            nDifferent += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return nDifferent;
}
