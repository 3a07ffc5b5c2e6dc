/*
 * Supplies the arithmetic the per-vertex wind models run on: rotation matrices, directions packed
 * into one float, and simplex and value noise. The simplex noise is written twice, once with SSE2
 * lanes and once as scalar loops, and both take the same steps in the same order, so an edit to
 * one belongs in the other too. The two-dimensional value noise has a plain and a cached entry
 * that meet in one template and differ just in where the corner values come from. That cache
 * belongs to the caller and is the only state kept between calls.
 */
#include "geometry/wind/WindMaths.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
// Four floats at a time with the scalar code's rounding: IEEE operations lane by lane, and a floor
// that matches std::floor everywhere (-0 stays -0, large values and NaN pass through).
namespace WindLanes
{
namespace
{
// Goes through a 16-byte aligned array, which _mm_store_ps requires; n must be 0 to 3.
inline float Lane(__m128 v, int n)
{
    alignas(16) float af[4];
    _mm_store_ps(af, v);
    return af[n];
}

// Each mask lane must be all ones or all zeros, as the comparisons produce; any other pattern
// would mix the bits of the two values.
inline __m128 Select(__m128 vecMask, __m128 vecTrue, __m128 vecFalse)
{
    return _mm_or_ps(_mm_and_ps(vecMask, vecTrue), _mm_andnot_ps(vecMask, vecFalse));
}

// -0.0f has just the sign bit set, so the and-not clears the sign and leaves the rest.
inline __m128 Abs(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

inline __m128 Floor(__m128 v)
{
    const __m128 vecSign = _mm_set1_ps(-0.0f);
    // From 2^23 on every float is whole; NaN fails the comparison and passes through too.
    const __m128 vecWhole = _mm_cmpnlt_ps(_mm_andnot_ps(vecSign, v), _mm_set1_ps(8388608.0f));
    // Truncation goes towards zero and is meaningless for values outside the int range, but Select
    // swaps those lanes for v at the end.
    __m128 vecT = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    // Below zero truncation lands too high: -2.5 becomes -2, which is greater than -2.5, so 1 is
    // taken off to give -3.
    vecT = _mm_sub_ps(vecT, _mm_and_ps(_mm_cmpgt_ps(vecT, v), _mm_set1_ps(1.0f)));
    // Truncation turns -0 into +0.
    vecT = _mm_or_ps(vecT, _mm_and_ps(_mm_cmpeq_ps(vecT, _mm_setzero_ps()), _mm_and_ps(v, vecSign)));
    return Select(vecWhole, v, vecT);
}

inline __m128 Mod289(__m128 v)
{
    const __m128 vec289 = _mm_set1_ps(289.0f);
    return _mm_sub_ps(v, _mm_mul_ps(Floor(_mm_mul_ps(v, _mm_set1_ps(1.0f / 289.0f))), vec289));
}

// Example: 5 gives (5 * 34 + 1) * 5 = 855, and 855 - 2 * 289 = 277.
inline __m128 Permute289(__m128 v)
{
    return Mod289(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(34.0f)), _mm_set1_ps(1.0f)), v));
}
} // namespace
} // namespace WindLanes
#endif

namespace
{
// Taken from the floor, so negative input also gives a non-negative fraction: -0.25 gives 0.75. A
// tiny negative input can round up to exactly 1.
float WindMathsFrac(float x)
{
    return x - std::floor(x);
}

// The floor makes this a modulo that wraps negative cells upwards: -1 gives 288. Keeping cell
// numbers this small keeps the products in the permutation below 2^24, where floats still hold
// whole numbers exactly.
float WindMathsMod289(float x)
{
    return x - std::floor(x * (1.0f / 289.0f)) * 289.0f;
}

// The slope is 0 at both 0 and 1, so interpolated noise shows no crease at cell borders. Example:
// 0.25 gives 0.0625 * 2.5 = 0.15625.
float WindMathsSmooth(float f)
{
    return f * f * (3.0f - 2.0f * f);
}

// A repeatable pseudo-random value for a lattice key: the large factor leaves only the low digits
// of the sine in the fraction.
float WindMathsLattice3(float n)
{
    return WindMathsFrac(std::sin(n) * 43758.547f);
}

// Inline here so the noise loops see through it; the exported one is for other callers.
inline void WindMathsPermute289(const float afIn[4], float afOut[4])
{
    // Each output reads only the input of the same index, so afIn and afOut may be the same array,
    // as the scalar simplex path passes them.
    for (int i = 0; i < 4; ++i)
        afOut[i] = WindMathsMod289((afIn[i] * 34.0f + 1.0f) * afIn[i]);
}

// The simplex corner offsets are 0 or +1, where these agree with fmin and fmax and need no call.
inline float WindMathsMinOfUnits(float a, float b)
{
    return b < a ? b : a;
}

inline float WindMathsMaxOfUnits(float a, float b)
{
    return a < b ? b : a;
}

// Not symmetric in i and j, so swapping the coordinates reads a different pattern.
float GamesLattice2(float i, float j)
{
    return WindMathsFrac((std::fabs(std::sin(13.0f * j + i)) + 0.1f) * std::sin(0.1f * j + 17.0f * i) * 10000.0f);
}

// The order is (0,0), (1,0), (0,1), (1,1), which the interpolation relies on when it names the
// corners a to d.
void GamesCellCorners(float i, float j, float afCorner[4])
{
    afCorner[0] = GamesLattice2(i, j);
    afCorner[1] = GamesLattice2(i + 1.0f, j);
    afCorner[2] = GamesLattice2(i, j + 1.0f);
    afCorner[3] = GamesLattice2(i + 1.0f, j + 1.0f);
}

// Keyed by the cell's bits, so a cell at -0 is not taken for one at +0.
const float* GamesCellCorners(float i, float j, SGamesLatticeCache& cache)
{
    const std::uint32_t uI = std::bit_cast<std::uint32_t>(i);
    const std::uint32_t uJ = std::bit_cast<std::uint32_t>(j);
    static_assert(SGamesLatticeCache::knEntries == 1 << 9);
    // The shift keeps the top 9 of 32 bits, a slot from 0 to 511. Changing knEntries means
    // changing the shift with it, which the assertion enforces.
    const std::uint32_t uSlot = ((uI * 0x9E3779B1u) ^ (uJ * 0x85EBCA77u)) >> 23;
    SGamesLatticeCache::SEntry& e = cache.m_asEntry[uSlot];
    // Different cells can share a slot, so both keys are compared in full and the later cell
    // replaces the earlier. The valid flag matters for cell (0, 0), whose bits equal the zeroed
    // keys of an unused entry.
    if (!e.m_bValid || e.m_uI != uI || e.m_uJ != uJ)
    {
        GamesCellCorners(i, j, e.m_afCorner);
        e.m_uI = uI;
        e.m_uJ = uJ;
        e.m_bValid = true;
    }
    // Points into the cache, so the values hold only until another cell takes this slot; the
    // caller copies them at once.
    return e.m_afCorner;
}

template <typename TCorners>
float GamesValueNoise2With(float x, float y, TCorners corners)
{
    const float i = std::floor(x), j = std::floor(y);
    const float fx = WindMathsSmooth(x - i), fy = WindMathsSmooth(y - j);
    float afCorner[4];
    corners(i, j, afCorner);
    const float a = afCorner[0], b = afCorner[1], c = afCorner[2], d = afCorner[3];
    // Blends along x on both rows, then along y between them. With corners 0.2, 0.6, 0.4, 0.8, fx
    // = 0.5 and fy = 0.25 the rows give 0.4 and 0.6, and the result is 0.45.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
} // namespace

// The right operand acts first: (A * B) * v equals A * (B * v).
SWindMatrix SWindMatrix::operator*(const SWindMatrix& b) const
{
    SWindMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return r;
}

// For a pure rotation this turns v the opposite way to operator*, as it multiplies by the
// transpose.
SVector3 SWindMatrix::TransformRow(const SVector3& v) const
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// Positive angles turn x towards y about +z. A zero axis leaves the identity scaled by the cosine,
// not a rotation, so callers whose axis may shrink have to restore lengths themselves.
SWindMatrix RotationFromAxisAngle(const SVector3& u, float fRadians)
{
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    const float k = 1.0f - c;
    SWindMatrix r;
    r.m[0][0] = u.x * u.x * k + c;
    r.m[0][1] = u.x * u.y * k - u.z * s;
    r.m[0][2] = u.x * u.z * k + u.y * s;
    r.m[1][0] = u.x * u.y * k + u.z * s;
    r.m[1][1] = u.y * u.y * k + c;
    r.m[1][2] = u.y * u.z * k - u.x * s;
    r.m[2][0] = u.x * u.z * k - u.y * s;
    r.m[2][1] = u.y * u.z * k + u.x * s;
    r.m[2][2] = u.z * u.z * k + c;
    return r;
}

// Example: 123.25 has length 12.3; its fraction 0.25 gives a = -pi/2, and 0.25 * 100 has no
// fraction left, so b = -pi. The result is about (0, 12.3, 0). An input of 0 gives a zero vector.
SVector3 UnpackWindVector(float x)
{
    constexpr float kfPi = 3.14159265358979f;
    const float fLength = std::floor(x) / 10.0f;
    const float f = WindMathsFrac(x);
    const float a = f * 2.0f * kfPi - kfPi;
    const float b = WindMathsFrac(f * 100.0f) * 2.0f * kfPi - kfPi;
    SVector3 v(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
    v.Normalize();
    return v * fLength;
}

SVector3 VfxUnpackDirection(float x)
{
    // The products are formed in double and rounded to float once, before the fraction is taken;
    // float factors would change the low digits that the fractions depend on.
    const float fHundredth = float(double(x) * 0.01);
    const float fHundred = float(double(x) * 100.0);
    // Each fraction maps from 0..1 to -1..1. Example: 75.5 yields fractions 0.755, 0.5 and 0, so
    // (0.51, 0, -1) before normalising.
    SVector3 v((WindMathsFrac(fHundredth) - 0.5f) * 2.0f, (WindMathsFrac(x) - 0.5f) * 2.0f,
               (WindMathsFrac(fHundred) - 0.5f) * 2.0f);
    v.Normalize();
    return v;
}

SVector3 LegacyUnpackDirection(float fPacked)
{
    const double y = fPacked;
    // Truncation keeps the sign: -0.25 stays -0.25 and maps to -1.5, where the floor in
    // VfxUnpackDirection would give 0.75 and map to 0.5.
    const auto fr = [](double z) { return z - std::trunc(z); };
    SVector3 v(float(2.0 * (fr(y * 0.01) - 0.5)), float(2.0 * (fr(y) - 0.5)), float(2.0 * (fr(y * 100.0) - 0.5)));
    v.Normalize();
    return v;
}

void WindPermute289(const float afIn[4], float afOut[4])
{
    WindMathsPermute289(afIn, afOut);
}

// Skews space so that a cell splits into six tetrahedra, finds the one holding the point, hashes
// its four corners to gradients and sums their faded contributions.
float WindSimplexNoise3(const SVector3& v)
{
    constexpr float kfC1 = 1.0f / 6.0f;
    constexpr float kfC2 = 1.0f / 3.0f;
    const float fSkew = (v.x + v.y + v.z) * kfC2;
    float ix = std::floor(v.x + fSkew);
    float iy = std::floor(v.y + fSkew);
    float iz = std::floor(v.z + fSkew);
    const float fUnskew = (ix + iy + iz) * kfC1;
    const float x0[3] = {v.x - ix + fUnskew, v.y - iy + fUnskew, v.z - iz + fUnskew};

    // Which simplex of the cell: the order of the offset's components.
    const float g[3] = {x0[0] >= x0[1] ? 1.0f : 0.0f, x0[1] >= x0[2] ? 1.0f : 0.0f, x0[2] >= x0[0] ? 1.0f : 0.0f};
    const float l[3] = {1.0f - g[0], 1.0f - g[1], 1.0f - g[2]};
    // i1 steps along the largest component and i2 along the two largest. For the offset (0.5, 0.2,
    // 0.1), g is (1, 1, 0) and l is (0, 0, 1), so i1 = (1, 0, 0) and i2 = (1, 1, 0).
    const float i1[3] = {WindMathsMinOfUnits(g[0], l[2]), WindMathsMinOfUnits(g[1], l[0]),
                         WindMathsMinOfUnits(g[2], l[1])};
    const float i2[3] = {WindMathsMaxOfUnits(g[0], l[2]), WindMathsMaxOfUnits(g[1], l[0]),
                         WindMathsMaxOfUnits(g[2], l[1])};
    float x[4][3];
    // Each unit step to a corner adds 1/6 back for the skew: one step gives 1/6, two give 1/3, and
    // three give -1 + 1/2 = -0.5.
    for (int k = 0; k < 3; ++k)
    {
        x[0][k] = x0[k];
        x[1][k] = x0[k] - i1[k] + kfC1;
        x[2][k] = x0[k] - i2[k] + kfC2;
        x[3][k] = x0[k] - 0.5f;
    }

    // Reduced only now, because the offsets above need the true cell. The pattern therefore
    // repeats every 289 cells.
    ix = WindMathsMod289(ix);
    iy = WindMathsMod289(iy);
    iz = WindMathsMod289(iz);
#if defined(__SSE2__)
    // The four corners side by side: each lane does the scalar steps in their order.
    using namespace WindLanes;
    __m128 vecX[3];
    for (int k = 0; k < 3; ++k)
        vecX[k] = _mm_setr_ps(x[0][k], x[1][k], x[2][k], x[3][k]);
    // The hash is nested, z first, then y, then x, each lane adding the step of its own corner
    // before the next permutation.
    __m128 vecP = Permute289(_mm_setr_ps(iz, iz + i1[2], iz + i2[2], iz + 1.0f));
    vecP = _mm_add_ps(vecP, _mm_add_ps(_mm_set1_ps(iy), _mm_setr_ps(0.0f, i1[1], i2[1], 1.0f)));
    vecP = Permute289(vecP);
    vecP = _mm_add_ps(vecP, _mm_add_ps(_mm_set1_ps(ix), _mm_setr_ps(0.0f, i1[0], i2[0], 1.0f)));
    vecP = Permute289(vecP);

    // Gradients on a 7 x 7 grid folded onto an octahedron.
    constexpr float kfN = 1.0f / 7.0f;
    const __m128 vecN = _mm_set1_ps(kfN);
    const __m128 vecOne = _mm_set1_ps(1.0f);
    // p modulo 49 picks the grid point. For p = 277, j = 277 - 245 = 32, the grid cell is (4, 4),
    // both gx and gy are 8/7 + 1/14 - 1 = 0.214, and h is 0.571.
    const __m128 vecJ = _mm_sub_ps(vecP, _mm_mul_ps(_mm_set1_ps(49.0f), Floor(_mm_mul_ps(_mm_mul_ps(vecP, vecN), vecN))));
    const __m128 vecGridX = Floor(_mm_mul_ps(vecJ, vecN));
    const __m128 vecGridY = Floor(_mm_sub_ps(vecJ, _mm_mul_ps(_mm_set1_ps(7.0f), vecGridX)));
    const __m128 vecStep = _mm_set1_ps(2.0f * kfN);
    const __m128 vecBase = _mm_set1_ps(0.5f * kfN - 1.0f);
    __m128 vecGx = _mm_add_ps(_mm_mul_ps(vecGridX, vecStep), vecBase);
    __m128 vecGy = _mm_add_ps(_mm_mul_ps(vecGridY, vecStep), vecBase);
    const __m128 vecH = _mm_sub_ps(_mm_sub_ps(vecOne, Abs(vecGx)), Abs(vecGy));
    // Where h is not positive the point lies outside the diamond and belongs to the lower half.
    // Taking the sign off each component folds it back: (0.786, 0.786) with h = -0.571 becomes
    // (-0.214, -0.214).
    const __m128 vecFold = _mm_cmple_ps(vecH, _mm_setzero_ps());
    const __m128 vecTwo = _mm_set1_ps(2.0f);
    const __m128 vecMinusOne = _mm_set1_ps(-1.0f);
    const __m128 vecFoldX = _mm_add_ps(vecGx, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(Floor(vecGx), vecTwo), vecOne), vecMinusOne));
    const __m128 vecFoldY = _mm_add_ps(vecGy, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(Floor(vecGy), vecTwo), vecOne), vecMinusOne));
    vecGx = Select(vecFold, vecFoldX, vecGx);
    vecGy = Select(vecFold, vecFoldY, vecGy);
    const __m128 vecLength = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vecGx, vecGx), _mm_mul_ps(vecGy, vecGy)), _mm_mul_ps(vecH, vecH));
    // A straight-line approximation of 1 / sqrt(length squared), which spares the root. At 0.7
    // both give about 1.195.
    const __m128 vecNorm = _mm_sub_ps(_mm_set1_ps(1.79284291400159f), _mm_mul_ps(_mm_set1_ps(0.85373472095314f), vecLength));
    const __m128 vecDot = _mm_mul_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(vecGx, vecX[0]), _mm_mul_ps(vecGy, vecX[1])), _mm_mul_ps(vecH, vecX[2])), vecNorm);
    const __m128 vecDistance = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vecX[0], vecX[0]), _mm_mul_ps(vecX[1], vecX[1])),
                                          _mm_mul_ps(vecX[2], vecX[2]));
    // A corner stops counting once its squared distance reaches 0.6; the fourth power below brings
    // it to zero smoothly.
    const __m128 vecFalloff = _mm_sub_ps(_mm_set1_ps(0.6f), vecDistance);
    // fmax(f, 0): 0 for NaN as well.
    __m128 vecM = _mm_and_ps(_mm_cmpgt_ps(vecFalloff, _mm_setzero_ps()), vecFalloff);
    vecM = _mm_mul_ps(vecM, vecM);
    const __m128 vecTerm = _mm_mul_ps(_mm_mul_ps(vecM, vecM), vecDot);
    // Summed in corner order, as the sum must match bit for bit.
    float fSum = 0.0f;
    for (int k = 0; k < 4; ++k)
        fSum += Lane(vecTerm, k);
    // The contributions are signed, so a sum of 0 lands on 0.5, the middle of the range.
    return 0.5f + 21.0f * fSum;
#else
    // One corner at a time, with the additions grouped as in the lanes above, since regrouping
    // them would change the rounding.
    float p[4] = {iz, iz + i1[2], iz + i2[2], iz + 1.0f};
    WindMathsPermute289(p, p);
    const float ay[4] = {0.0f, i1[1], i2[1], 1.0f};
    for (int k = 0; k < 4; ++k)
        p[k] += iy + ay[k];
    WindMathsPermute289(p, p);
    const float ax[4] = {0.0f, i1[0], i2[0], 1.0f};
    for (int k = 0; k < 4; ++k)
        p[k] += ix + ax[k];
    WindMathsPermute289(p, p);

    // Gradients on a 7 x 7 grid folded onto an octahedron.
    constexpr float kfN = 1.0f / 7.0f;
    constexpr float kfStep = 2.0f * kfN;
    constexpr float kfBase = 0.5f * kfN - 1.0f;
    float fSum = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float j = p[k] - 49.0f * std::floor(p[k] * kfN * kfN);
        const float gx_ = std::floor(j * kfN);
        const float gy_ = std::floor(j - 7.0f * gx_);
        float gx = gx_ * kfStep + kfBase;
        float gy = gy_ * kfStep + kfBase;
        const float h = 1.0f - std::fabs(gx) - std::fabs(gy);
        if (h <= 0.0f)
        {
            gx += (std::floor(gx) * 2.0f + 1.0f) * -1.0f;
            gy += (std::floor(gy) * 2.0f + 1.0f) * -1.0f;
        }
        const float fNorm = 1.79284291400159f - 0.85373472095314f * (gx * gx + gy * gy + h * h);
        const float fDot = (gx * x[k][0] + gy * x[k][1] + h * x[k][2]) * fNorm;
        // Written out, fmax(f, 0) would be a call; this agrees with it for NaN as well.
        const float fFalloff = 0.6f - (x[k][0] * x[k][0] + x[k][1] * x[k][1] + x[k][2] * x[k][2]);
        float m = fFalloff > 0.0f ? fFalloff : 0.0f;
        m *= m;
        fSum += m * m * fDot;
    }
    return 0.5f + 21.0f * fSum;
#endif
}

float WindValueNoise3(const SVector3& pIn)
{
    const SVector3 p = pIn * 2.4f;
    const float ix = std::floor(p.x), iy = std::floor(p.y), iz = std::floor(p.z);
    const float fx = WindMathsSmooth(p.x - ix), fy = WindMathsSmooth(p.y - iy), fz = WindMathsSmooth(p.z - iz);
    // Folds the cell into one key, so a step in x adds 1, in y 57 and in z 113. The corner keys
    // below are sums of these, such as 171 = 1 + 57 + 113. Distinct cells can share a key, as (57,
    // 0, 0) and (0, 1, 0) do.
    const float n = ix + 57.0f * iy + 113.0f * iz;
    const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float a = lerp(WindMathsLattice3(n), WindMathsLattice3(n + 1.0f), fx);
    const float b = lerp(WindMathsLattice3(n + 57.0f), WindMathsLattice3(n + 58.0f), fx);
    const float c = lerp(WindMathsLattice3(n + 113.0f), WindMathsLattice3(n + 114.0f), fx);
    const float d = lerp(WindMathsLattice3(n + 170.0f), WindMathsLattice3(n + 171.0f), fx);
    return lerp(lerp(a, b, fy), lerp(c, d, fy), fz);
}

float GamesValueNoise2(float x, float y)
{
    return GamesValueNoise2With(x, y, [](float i, float j, float afCorner[4]) { GamesCellCorners(i, j, afCorner); });
}

float GamesValueNoise2(float x, float y, SGamesLatticeCache& cache)
{
    // Copies the corners out of the cache before anything else can replace the entry.
    return GamesValueNoise2With(x, y, [&cache](float i, float j, float afCorner[4])
                                { std::copy_n(GamesCellCorners(i, j, cache), 4, afCorner); });
}

SVector3 GamesNoiseOffset(const SVector3& p)
{
    // x is centred on 0 while y stays in 0 to 1. The second read swaps the coordinates and halves
    // the frequency, so the two components do not move together.
    return {GamesValueNoise2(20.0f * p.x, 20.0f * p.y) - 0.5f, GamesValueNoise2(10.0f * p.y, 10.0f * p.x), 0.0f};
}

SVector3 GamesNoiseOffset(const SVector3& p, SGamesLatticeCache& cache)
{
    return {GamesValueNoise2(20.0f * p.x, 20.0f * p.y, cache) - 0.5f, GamesValueNoise2(10.0f * p.y, 10.0f * p.x, cache),
            0.0f};
}
