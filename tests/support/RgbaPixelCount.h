#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// How many pixels of an RGBA read-back lie within nTolerance of (r, g, b) in every channel.
inline int CountRgbaPixelsNear(const std::vector<std::uint8_t>& aRgba, int r, int g, int b, int nTolerance)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
    {
        if (std::abs(aRgba[i] - r) <= nTolerance && std::abs(aRgba[i + 1] - g) <= nTolerance &&
            std::abs(aRgba[i + 2] - b) <= nTolerance)
            ++n;
    }
    return n;
}
