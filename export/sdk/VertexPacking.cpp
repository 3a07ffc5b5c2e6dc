/*
 * Turns the type text and component values of a vertex packer definition into type codes and
 * stored bytes. A type code indexes both tables here and picks the case in StoreComponent, so the
 * tables and the switch must keep one order. StoreComponent goes by m_bFloating: for an integer
 * type, a floating value is spread from 0..1 over the type's whole range, while an integer is
 * clamped to that range. Nothing is kept between calls.
 */
#include "export/sdk/VertexPacking.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const char* const kapszTypes[] = {"byte", "ubyte", "short", "ushort", "int", "uint", "half", "float", "double"};
const std::uint32_t kauWidths[] = {1, 1, 2, 2, 4, 4, 2, 4, 8};

template <class T>
void StoreAs(T value, std::uint8_t* pOut)
{
    // Attributes lie back to back without padding, so pOut may be unaligned for T; a copy of bytes
    // allows that where a typed store would not.
    std::memcpy(pOut, &value, sizeof(T));
}

// A normalised value spread over [nMin, nMin + nRange], truncated, then clamped to [nMin, nMax].
std::int64_t Spread(double dValue, double dRange, std::int64_t nMin, std::int64_t nMax)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined, so it counts
    // as 0.
    const double x = std::clamp(std::isnan(dValue) ? 0.0 : dValue, 0.0, 1.0);
    // Truncation goes towards zero on both sides: for a signed byte 0 gives -128, 0.5 gives
    // trunc(-0.5) = 0 and 1 gives 127.
    const double dSpread = std::trunc(x * dRange + double(nMin));
    return std::clamp(std::int64_t(dSpread), nMin, nMax);
}

float ClampedSingle(double dValue)
{
    // Converting a double beyond the range of float is undefined, so larger magnitudes, infinities
    // included, end at the largest finite float.
    const double dMax = double(std::numeric_limits<float>::max());
    return float(std::clamp(dValue, -dMax, dMax));
}
} // namespace

std::uint32_t VertexPacking::TypeCode(const std::string& strType)
{
    const std::string strLower = QString::fromStdString(strType).toLower().toStdString();
    for (std::uint32_t i = 0; i < std::size(kapszTypes); ++i)
        if (strLower == kapszTypes[i])
            return i;
    return 0;
}

std::uint32_t VertexPacking::TypeWidth(std::uint32_t eType)
{
    return eType < std::size(kauWidths) ? kauWidths[eType] : 1;
}

std::uint16_t VertexPacking::HalfFromFloat(float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    const std::uint16_t uSign = std::uint16_t((u >> 16) & 0x8000u);
    const std::uint32_t e = (u >> 23) & 0xFFu;
    const std::uint32_t uFraction = u & 0x7FFFFFu;
    if (e >= 143)
        return std::uint16_t(uSign | ((e == 255 && uFraction != 0) ? 0x7FFFu : 0x7C00u));
    // Normal halves: the exponent bias drops from 127 to 15, so 1.0 with e = 127 becomes 15 << 10
    // = 0x3C00.
    if (e >= 113)
        return std::uint16_t(uSign | ((e - 112) << 10) | (uFraction >> 13));
    // Smaller values become subnormal, with the implied leading one shifted in: 2^-15 has e = 112,
    // shifts by 14 and gives 0x200. Shifting by 32 or more is undefined, hence the test.
    const std::uint32_t uShift = 126 - e;
    return std::uint16_t(uSign | (uShift < 32 ? ((uFraction | 0x800000u) >> uShift) : 0u));
}

void VertexPacking::StoreComponent(std::uint32_t eType, const SAttributeValue& value, std::uint8_t* pOut)
{
    const bool bFloating = value.m_bFloating;
    const double d = bFloating ? value.m_dValue : double(value.m_nValue);
    const std::int64_t n = value.m_nValue;
    switch (eType)
    {
    case 0:
        StoreAs(std::int8_t(bFloating ? Spread(d, 255.0, -128, 127) : std::clamp<std::int64_t>(n, -128, 127)), pOut);
        break;
    case 1:
        StoreAs(std::uint8_t(bFloating ? Spread(d, 255.0, 0, 255) : std::clamp<std::int64_t>(n, 0, 255)), pOut);
        break;
    case 2:
        StoreAs(std::int16_t(bFloating ? Spread(d, 65535.0, -32768, 32767) : std::clamp<std::int64_t>(n, -32768, 32767)),
                pOut);
        break;
    case 3:
        StoreAs(std::uint16_t(bFloating ? Spread(d, 65535.0, 0, 65535) : std::clamp<std::int64_t>(n, 0, 65535)), pOut);
        break;
    case 4:
        StoreAs(std::int32_t(bFloating ? Spread(d, 4294967295.0, -2147483648LL, 2147483647LL)
                                       : std::clamp<std::int64_t>(n, -2147483648LL, 2147483647LL)),
                pOut);
        break;
    case 5:
        StoreAs(std::uint32_t(bFloating ? Spread(d, 4294967295.0, 0, 4294967295LL)
                                        : std::clamp<std::int64_t>(n, 0, 4294967295LL)),
                pOut);
        break;
    case 6:
        // The limit keeps large values finite: 65500 is truncated to 65472, while 65536 would
        // become infinity.
        StoreAs(HalfFromFloat(float(std::clamp(d, -65500.0, 65500.0))), pOut);
        break;
    case 7:
        StoreAs(ClampedSingle(d), pOut);
        break;
    default:
        StoreAs(d, pOut);
        break;
    }
}
