#include "framework/FloatText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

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

char* WriteDigits(char* p, const char* pDigits, int nCount)
{
    for (int i = 0; i < nCount; ++i)
        *p++ = pDigits[i];
    return p;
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
    char acDigits[6];
    for (int i = 5; i >= 0; --i)
    {
        acDigits[i] = char('0' + uDigits % 10u);
        uDigits /= 10u;
    }
    int nSignificant = 6;
    while (nSignificant > 1 && acDigits[nSignificant - 1] == '0')
        --nSignificant;

    if (x < 0.0)
        *p++ = '-';
    if (e < -4 || e >= 6)
    {
        *p++ = acDigits[0];
        if (nSignificant > 1)
        {
            *p++ = '.';
            p = WriteDigits(p, acDigits + 1, nSignificant - 1);
        }
        *p++ = 'e';
        *p++ = e < 0 ? '-' : '+';
        const int nExponent = e < 0 ? -e : e;
        if (nExponent >= 100)
            *p++ = char('0' + nExponent / 100);
        *p++ = char('0' + nExponent / 10 % 10);
        *p++ = char('0' + nExponent % 10);
        return p;
    }
    if (e >= 0)
    {
        p = WriteDigits(p, acDigits, e + 1);
        if (nSignificant > e + 1)
        {
            *p++ = '.';
            p = WriteDigits(p, acDigits + e + 1, nSignificant - e - 1);
        }
        return p;
    }
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > e; --i)
        *p++ = '0';
    return WriteDigits(p, acDigits, nSignificant);
}
