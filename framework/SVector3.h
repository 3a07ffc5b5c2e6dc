#pragma once

#include <cmath>

// A point or direction in 3D: three floats x, y, z, laid out without padding so that arrays of
// them can be handed on as plain float streams.
struct SVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr SVector3() = default;
    constexpr SVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    // Component by axis index 0, 1, 2.
    constexpr float operator[](int nAxis) const { return nAxis == 0 ? x : (nAxis == 1 ? y : z); }
    constexpr float& operator[](int nAxis) { return nAxis == 0 ? x : (nAxis == 1 ? y : z); }

    constexpr SVector3 operator+(const SVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    constexpr SVector3 operator-(const SVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    constexpr SVector3 operator-() const { return {-x, -y, -z}; }
    constexpr SVector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr SVector3 operator/(float f) const { return {x / f, y / f, z / f}; }
    constexpr SVector3& operator+=(const SVector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr SVector3& operator-=(const SVector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    constexpr SVector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    constexpr SVector3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }

    // Exact, component by component.
    constexpr bool operator==(const SVector3& v) const = default;

    constexpr float Dot(const SVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    constexpr SVector3 Cross(const SVector3& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // Divides by the length; a vector of length exactly 0 is left as it is rather than divided by
    // zero. Returns the length it had.
    float Normalize()
    {
        const float fLength = Length();
        if (fLength != 0.0f)
            *this /= fLength;
        return fLength;
    }
    SVector3 Normalized() const
    {
        SVector3 v = *this;
        v.Normalize();
        return v;
    }
};

constexpr SVector3 operator*(float f, const SVector3& v) { return v * f; }

static_assert(sizeof(SVector3) == 3 * sizeof(float));
