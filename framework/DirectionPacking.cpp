/*
 * Packs vectors into single floats in two unrelated codes and blends packed values. One code holds
 * the x, y and z of a unit direction as digit pairs; the other holds length, azimuth and
 * elevation. A value does not show which code made it, so it must be unpacked by the matching
 * function. The blends unpack, combine in Cartesian space and pack again.
 */
#include "framework/DirectionPacking.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

double Fraction(double f)
{
    return f - std::floor(f);
}

} // namespace

float PackDirection(float x, float y, float z)
{
    // x = +1 would give a field of 100, which the fractional read-back of v / 100 turns into -1.
    const float fX = std::fmin(std::floor((x + 1.0f) * 0.5f * 100.0f), 99.0f);
    const float fY = std::floor((0.99f * y + 1.0f) * 0.5f * 100.0f);
    const float fZ = std::floor((0.99f * z + 1.0f) * 0.5f * 100.0f);
    return fX + fY / 100.0f + fZ / 10000.0f;
}

SVector3 UnpackDirection(float fPacked)
{
    const double v = fPacked;
    // Each scaling moves one digit pair just behind the decimal point. For 50.5099 the fractions
    // are 0.505099, 0.5099 and 0.99, giving about (0.010, 0.020, 0.98) before normalising; the
    // lower pairs stay behind as a small error.
    double x = (Fraction(v * 0.01) - 0.5) * 2.0;
    double y = (Fraction(v) - 0.5) * 2.0;
    double z = (Fraction(v * 100.0) - 0.5) * 2.0;
    const double fLengthSquared = x * x + y * y + z * z;
    if (fLengthSquared != 0.0)
    {
        const double fLength = std::sqrt(fLengthSquared);
        x /= fLength;
        y /= fLength;
        z /= fLength;
    }
    return {float(x), float(y), float(z)};
}

float PackDirectionPolar(const SVector3& v)
{
    constexpr float kfPi = std::numbers::pi_v<float>;
    const float fHorizontal = std::sqrt(v.x * v.x + v.y * v.y);
    // Staying at or below 0.99 keeps each angle inside its own digits. The vector (1, 0, 0) gives
    // a = b = 0.5 and packs to 10 + 0.50 + 0.005 = 10.505.
    const float a = std::clamp((std::atan2(v.y, v.x) + kfPi) / (2.0f * kfPi), 0.01f, 0.99f);
    const float b = std::clamp((std::atan2(v.z, fHorizontal) + kfPi) / (2.0f * kfPi), 0.01f, 0.99f);
    const float fLength = v.Length();
    // The elevation is not floored: it keeps its precision in the digits behind the azimuth.
    return std::floor(fLength * 10.0f) + std::floor(a * 100.0f) / 100.0f + (b * 100.0f) / 10000.0f;
}

SVector3 UnpackDirectionPolar(float fPacked)
{
    constexpr double kfPi = std::numbers::pi;
    const double v = fPacked;
    const double f = v - std::floor(v);
    const double fElevation = Fraction(f * 100.0) * 2.0 * kfPi - kfPi;
    // The elevation digits are still in f and turn the azimuth slightly: 10.505 reads back as
    // about 0.03 radians instead of 0.
    const double fAzimuth = f * 2.0 * kfPi - kfPi;
    double x = std::cos(fAzimuth) * std::cos(fElevation);
    double y = std::sin(fAzimuth) * std::cos(fElevation);
    double z = std::sin(fElevation);
    const double fLengthSquared = x * x + y * y + z * z;
    const double fScale = std::trunc(v) / 10.0;
    const double fFactor = fLengthSquared != 0.0 ? fScale / std::sqrt(fLengthSquared) : fScale;
    x *= fFactor;
    y *= fFactor;
    z *= fFactor;
    return {float(x), float(y), float(z)};
}

float LerpDirectionPolar(float fA, float fB, float fT)
{
    // Unpacking and packing again would floor the length and azimuth once more, so equal values
    // skip it.
    if (fA == fB)
        return fA;
    const SVector3 a = UnpackDirectionPolar(fA);
    const SVector3 b = UnpackDirectionPolar(fB);
    return PackDirectionPolar(a + (b - a) * fT);
}

float BlendDirectionPolar3(float fA, float fB, float fC, const float afWeights[3])
{
    if (fA == fB && fA == fC)
        return fA;
    const SVector3 v = UnpackDirectionPolar(fA) * afWeights[0] + UnpackDirectionPolar(fB) * afWeights[1] +
                       UnpackDirectionPolar(fC) * afWeights[2];
    return PackDirectionPolar(v);
}

float BlendDirection3(float fA, float fB, float fC, const float afWeights[3])
{
    if (fA == fB && fA == fC)
        return fA;
    const SVector3 v = UnpackDirection(fA) * afWeights[0] + UnpackDirection(fB) * afWeights[1] +
                       UnpackDirection(fC) * afWeights[2];
    // PackDirection expects components from -1 to 1, which a weighted sum may exceed.
    return PackDirection(v.Normalized());
}
