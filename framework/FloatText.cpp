#include "framework/FloatText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// 10^0 to 10^22 are exact doubles.
constexpr double kadPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a times 10^k with at most two roundings.
double ScaleByPowerOfTen(double a, int k)
{
    while (k > 22)
    {
        a *= 1e22;
        k -= 22;
    }
    while (k < -22)
    {
        a /= 1e22;
        k += 22;
    }
    return k >= 0 ? a * kadPowersOfTen[k] : a / kadPowersOfTen[-k];
}

// "00" to "99": digits are cut two at a time.
constexpr auto kacDigitPairs = []
{
    std::array<char, 200> ac{};
    for (int i = 0; i < 100; ++i)
    {
        ac[std::size_t(2 * i)] = char('0' + i / 10);
        ac[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return ac;
}();

// Eight bytes from pFrom at p, of which the caller keeps only the first ones: one move instead of a
// loop of a variable count. The bytes past the text stay inside the 16 the function may write.
void CopyEight(char* p, const char* pFrom)
{
    std::memcpy(p, pFrom, 8);
}
} // namespace

char* WriteFloatG6(char* p, float f)
{
    const double x = double(f);
    if (!std::isfinite(x) || x == 0.0)
        return std::to_chars(p, p + 16, x, std::chars_format::general, 6).ptr;
    const double a = std::fabs(x);
    // The decimal exponent of the value rounded to six digits: a x 10^(5 - e) in [10^5, 10^6).
    // floor(log10(2^k)) from the float's binary exponent k (subnormals start low and climb).
    const int nBinary = int((std::bit_cast<std::uint32_t>(f) >> 23) & 0xFFu) - 127;
    int e = nBinary > -127 ? (nBinary * 78913) >> 18 : -46;
    double y = ScaleByPowerOfTen(a, 5 - e);
    while (y >= 1e6)
        y = ScaleByPowerOfTen(a, 5 - ++e);
    while (y < 1e5)
        y = ScaleByPowerOfTen(a, 5 - --e);
    // The scaled value is off by far less than 1e-9; a value this near a halfway point is left to
    // the exact conversion, which rounds a true tie to even.
    std::uint32_t uDigits = std::uint32_t(y);
    const double fFraction = y - double(uDigits);
    if (std::fabs(fFraction - 0.5) < 1e-6)
        return std::to_chars(p, p + 16, x, std::chars_format::general, 6).ptr;
    if (fFraction > 0.5)
        ++uDigits;
    if (uDigits >= 1000000u)
    {
        uDigits /= 10u;
        ++e;
    }
    // Six digits and room behind them, so that eight bytes can be taken from any digit on.
    char acDigits[16] = {};
    const std::uint32_t uHigh = uDigits / 10000u;
    const std::uint32_t uLow = uDigits % 10000u;
    const std::uint32_t uMiddle = uLow / 100u;
    const std::uint32_t uLast = uLow % 100u;
    std::memcpy(acDigits, &kacDigitPairs[2 * uHigh], 2);
    std::memcpy(acDigits + 2, &kacDigitPairs[2 * uMiddle], 2);
    std::memcpy(acDigits + 4, &kacDigitPairs[2 * uLast], 2);
    // Trailing zeros dropped.
    const int nSignificant = uLast != 0u     ? (uLast % 10u != 0u ? 6 : 5)
                             : uMiddle != 0u ? (uMiddle % 10u != 0u ? 4 : 3)
                                             : (uHigh % 10u != 0u ? 2 : 1);

    if (x < 0.0)
        *p++ = '-';
    if (e < -4 || e >= 6)
    {
        *p = acDigits[0];
        if (nSignificant > 1)
        {
            p[1] = '.';
            CopyEight(p + 2, acDigits + 1);
            p += nSignificant + 1;
        }
        else
            ++p;
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        const int nExponent = e < 0 ? -e : e;
        if (nExponent >= 100)
            *p++ = char('0' + nExponent / 100);
        std::memcpy(p, &kacDigitPairs[std::size_t(2 * (nExponent % 100))], 2);
        return p + 2;
    }
    if (e >= 0)
    {
        CopyEight(p, acDigits);
        if (nSignificant <= e + 1)
            return p + e + 1;
        p[e + 1] = '.';
        CopyEight(p + e + 2, acDigits + e + 1);
        return p + nSignificant + 1;
    }
    // "0." and the zeros before the first digit.
    CopyEight(p, "0.000000");
    p += 1 - e;
    CopyEight(p, acDigits);
    return p + nSignificant;
}
