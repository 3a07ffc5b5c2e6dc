/*
 * Computes plant material pictures from formulas: leaves, needles, barks, stalks and cut wood. A
 * recipe picked by name fills an SPicture with colour, coverage and height, either by laying
 * blades and twigs over an empty one or by evaluating a surface at each pixel. The image functions
 * then derive the colour, normal and opacity maps from that one picture, so these line up pixel
 * for pixel, and leaves also get enclosing outlines. MaterialTextures paints a name once and keeps
 * the result; WriteMaterialTextures takes its images from there and saves them as PNG files.
 * Randomness comes from hashes of fixed seeds.
 */
#include "app/tools/InstalledDataTextures.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace
{

constexpr int knSize = 512;
constexpr float kfPi = 3.14159265f;

using Point2 = std::array<float, 2>;

// Colour parts, nominally 0..1. Mix and Scaled do not clamp, so values may pass that range until
// Byte limits them on output.
struct SRgb
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

SRgb Mix(const SRgb& a, const SRgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

SRgb Scaled(const SRgb& a, float f)
{
    return {a.r * f, a.g * f, a.b * f};
}

float Clamp01(float f)
{
    return std::clamp(f, 0.0f, 1.0f);
}

// 0 up to a and 1 from b on, with zero slope at both ends. a and b must differ, since their
// difference is the divisor.
float SmoothStep(float a, float b, float x)
{
    const float t = Clamp01((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

float Fract(float f)
{
    return f - std::floor(f);
}

// ---- Noise that tiles: lattice values repeat with the given periods ----

std::uint32_t Hash(int x, int y, std::uint32_t uSeed)
{
    // Unsigned arithmetic wraps by definition, so overflowing products and negative lattice
    // indices still give a defined result.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + uSeed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Takes the low 24 bits, which a float holds exactly, and divides by the largest such value, so
// both 0 and 1 can occur.
float HashUnit(int x, int y, std::uint32_t uSeed)
{
    return float(Hash(x, y, uSeed) & 0xFFFFFFu) / 16777215.0f;
}

// In C++ the remainder keeps the sign of the dividend, so the second step lifts negatives:
// Wrap(-1, 9) goes from -1 to 8. n must be above zero.
int Wrap(int i, int n)
{
    return ((i % n) + n) % n;
}

// Smooth value noise over a lattice of nx by ny cells spanning the unit square, tiling in both
// directions.
float ValueNoise(float u, float v, int nx, int ny, std::uint32_t uSeed)
{
    // u and v may lie outside 0..1, as PaintBlade's doubled ones do, because floor and Wrap fold a
    // cell back into the period. With nx = 4 and u = 0.9, x is 3.6: the noise blends lattice
    // column 3 with column 4, which wraps to 0.
    const float x = u * float(nx);
    const float y = v * float(ny);
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    const float fx = x - float(ix);
    const float fy = y - float(iy);
    // These weights have zero slope at the lattice points, so neighbouring cells join without a
    // visible crease.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = HashUnit(Wrap(ix, nx), Wrap(iy, ny), uSeed);
    const float b = HashUnit(Wrap(ix + 1, nx), Wrap(iy, ny), uSeed);
    const float c = HashUnit(Wrap(ix, nx), Wrap(iy + 1, ny), uSeed);
    const float d = HashUnit(Wrap(ix + 1, nx), Wrap(iy + 1, ny), uSeed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of value noise, each twice as fine; 0..1.
float Fbm(float u, float v, int nx, int ny, int nOctaves, std::uint32_t uSeed)
{
    float fSum = 0.0f;
    float fAmplitude = 0.5f;
    float fTotal = 0.0f;
    for (int o = 0; o < nOctaves; ++o)
    {
        // Shifting the cell counts doubles them and keeps them whole, so each octave still tiles.
        // The seed moves along so that the octaves do not draw on the same lattice values.
        fSum += fAmplitude * ValueNoise(u, v, nx << o, ny << o, uSeed + std::uint32_t(o) * 17u);
        fTotal += fAmplitude;
        fAmplitude *= 0.5f;
    }
    // Dividing by the summed weights keeps the range at 0..1: three octaves weigh 0.5 + 0.25 +
    // 0.125 = 0.875. nOctaves must be at least 1.
    return fSum / fTotal;
}

// Distances to the nearest and second nearest of one jittered point per cell, in cell units,
// tiling like the noise.
void Cells(float u, float v, int nx, int ny, std::uint32_t uSeed, float& f1, float& f2)
{
    const float x = u * float(nx);
    const float y = v * float(ny);
    const int ix = int(std::floor(x));
    const int iy = int(std::floor(y));
    f1 = f2 = 1e9f;
    // Searches the pixel's own cell and its eight neighbours. The bark surfaces read f2 - f1,
    // which is 0 where two points are equally near, that is, on the border between their cells.
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            const int cx = ix + dx;
            const int cy = iy + dy;
            // The hash sees the wrapped cell but the position keeps the unwrapped one. A point
            // beyond the seam is therefore the same as on the far side, yet its distance is
            // measured straight across. The jitter holds points within 0.15..0.85 of a cell, so
            // two never come closer than 0.3 cells.
            const float px = float(cx) + 0.15f + 0.7f * HashUnit(Wrap(cx, nx), Wrap(cy, ny), uSeed);
            const float py = float(cy) + 0.15f + 0.7f * HashUnit(Wrap(cx, nx), Wrap(cy, ny), uSeed + 7u);
            const float d = std::hypot(px - x, py - y);
            if (d < f1)
            {
                f2 = f1;
                f1 = d;
            }
            else if (d < f2)
                f2 = d;
        }
    }
}

// ---- Pictures: colour, coverage and height per pixel ----

struct SPicture
{
    // Must equal knSize: the buffers, U and V go by the constant, while At and the loops go by
    // this field.
    int m_nSize = knSize;
    std::vector<SRgb> m_aColor;
    std::vector<float> m_afAlpha;
    std::vector<float> m_afHeight;
    bool m_bTiles = false;

    // A tiling picture starts fully covered and its surface fills in colour and height; a leaf
    // picture starts empty and gains coverage through Over.
    explicit SPicture(bool bTiles)
        : m_aColor(std::size_t(knSize) * knSize)
        , m_afAlpha(std::size_t(knSize) * knSize, bTiles ? 1.0f : 0.0f)
        , m_afHeight(std::size_t(knSize) * knSize, 0.0f)
        , m_bTiles(bTiles)
    {
    }
    // Texture coordinates of a pixel's centre: v runs up the picture.
    static float U(int x) { return (float(x) + 0.5f) / float(knSize); }
    // Row 0 is the top, so its v is 1 - 0.5 / 512, about 0.999.
    static float V(int y) { return 1.0f - (float(y) + 0.5f) / float(knSize); }
    std::size_t At(int x, int y) const { return std::size_t(y) * std::size_t(m_nSize) + std::size_t(x); }
};

// Puts a layer over the picture at one pixel.
void Over(SPicture& picture, std::size_t i, const SRgb& color, float fAlpha, float fHeight)
{
    if (fAlpha <= 0.0f)
        return;
    const float fOld = picture.m_afAlpha[i];
    // On an empty pixel the colour goes in unmixed and the coverage alone carries the soft edge;
    // mixing would blend in the black the buffer starts with. Over older paint it is mixed by
    // fAlpha. Height follows the same rule.
    picture.m_aColor[i] = fOld > 0.0f ? Mix(picture.m_aColor[i], color, fAlpha) : color;
    picture.m_afHeight[i] = fOld > 0.0f ? picture.m_afHeight[i] + (fHeight - picture.m_afHeight[i]) * fAlpha : fHeight;
    // Coverage adds up without passing 1: half over half gives 0.5 + 0.5 * 0.5 = 0.75.
    picture.m_afAlpha[i] = fAlpha + fOld * (1.0f - fAlpha);
}

// How far a heart-shaped blade's lobes reach behind its base, as a share of its length.
constexpr float kfHeartLobe = 0.14f;

// Selects the width curve in BladeProfile. Heart is also the one shape that reaches below t = 0,
// which PaintBlade allows for.
enum class EBladeShape
{
    Ovate,
    Heart,
    Lanceolate,
    Lobed,
    Needle,
};

// One leaf: a stalk from its base and a blade around a straight midrib.
struct SBlade
{
    float m_fBaseU = 0.5f;
    float m_fBaseV = 0.0f;
    // Direction from the base, turned from +v toward +u.
    float m_fAngle = 0.0f;
    // Includes the stalk. With length 0.97 and stalk share 0.1 the blade itself is 0.873 long.
    float m_fLength = 1.0f;
    // Share of the length that is bare stalk.
    float m_fStalk = 0.1f;
    // Largest half-width of the blade, in texture units.
    float m_fWidth = 0.3f;
    EBladeShape m_eShape = EBladeShape::Ovate;
    int m_nVeins = 8;
    // Teeth along the blade's length, 0 for a smooth edge; m_fSerration is the share of the width
    // that a tooth takes away.
    int m_nTeeth = 0;
    float m_fSerration = 0.0f;
    SRgb m_color;
    SRgb m_vein;
    std::uint32_t m_uSeed = 1;
};

// Half-width of the blade over its length t (0 base, 1 tip), as a share of the largest.
float BladeProfile(const SBlade& blade, float t)
{
    // A heart's two rounded lobes reach back past the end of the stalk.
    if (blade.m_eShape == EBladeShape::Heart && t < 0.0f && t > -kfHeartLobe)
        return 0.8f * std::sqrt(1.0f - (t / kfHeartLobe) * (t / kfHeartLobe));
    if (t < 0.0f || t > 1.0f)
        return 0.0f;
    float p = 0.0f;
    switch (blade.m_eShape)
    {
    // The inner power slides the widest point toward the base: the sine peaks where t^0.72 is 0.5,
    // at t of about 0.38. Lanceolate does the same with 0.85 and peaks near 0.44.
    case EBladeShape::Ovate: p = std::pow(std::sin(kfPi * std::pow(t, 0.72f)), 0.8f); break;
    // The pieces meet without a step: at t = 0 the lobes above and this curve both give 0.8, and
    // at t = 0.25 both halves give 1.
    case EBladeShape::Heart:
        // Widest a quarter of the way up, drawn to a point; the base lobes are added below zero.
        p = t < 0.25f ? 0.8f + 0.2f * std::sin(0.5f * kfPi * t / 0.25f)
                      : std::pow(std::cos(0.5f * kfPi * (t - 0.25f) / 0.75f), 0.9f);
        break;
    case EBladeShape::Lanceolate: p = std::pow(std::sin(kfPi * std::pow(t, 0.85f)), 1.1f); break;
    case EBladeShape::Lobed:
    {
        // The envelope gives the overall outline and fLobes cuts into it. The sine is zero where t
        // * 4.5 + 0.1 is whole, at t of about 0.2, 0.42, 0.64 and 0.87; the fixed share of 0.42
        // keeps those sinuses from reaching the midrib.
        const float fEnvelope = std::pow(std::sin(kfPi * std::pow(t, 1.2f)), 0.6f);
        // Rounded lobes with deep sinuses between them, a whole lobe at the tip.
        const float fLobes = std::pow(std::abs(std::sin(kfPi * (t * 4.5f + 0.1f))), 0.55f);
        p = fEnvelope * (t < 0.06f ? 0.5f : 0.42f + 0.58f * fLobes);
        break;
    }
    // Parallel sides up to 0.8, then a rounded point: at t = 0.95 the width is sqrt(0.05 / 0.2) =
    // 0.5.
    case EBladeShape::Needle: p = t < 0.8f ? 1.0f : std::sqrt((1.0f - t) / 0.2f); break;
    }
    // A sawtooth: over each tooth the width shrinks steadily, then jumps back. With 24 teeth and a
    // serration of 0.05 the edge has steps of up to 5 percent of the width.
    if (blade.m_nTeeth > 0)
        p *= 1.0f - blade.m_fSerration * Fract(t * float(blade.m_nTeeth));
    return std::max(p, 0.0f);
}

// Visits the pixels in a box around the leaf, turns each position into a distance along and across
// the midrib, and from those works out coverage, colour and height. Stalk and blade go through
// Over separately, the blade second, so it covers the stalk's end; a leaf painted by a later call
// lies on top of earlier ones.
void PaintBlade(SPicture& picture, const SBlade& blade)
{
    const float fPixel = 1.0f / float(picture.m_nSize);
    // Unit vector along the midrib: angle 0 gives (0, 1), straight up, and small positive angles
    // lean right.
    const float dx = std::sin(blade.m_fAngle);
    const float dy = std::cos(blade.m_fAngle);
    const float fBladeLength = blade.m_fLength * (1.0f - blade.m_fStalk);
    const float fStalkRadius = std::max(0.004f, blade.m_fWidth * 0.06f);
    // Pixels within the blade's reach only.
    const float fReach = blade.m_fLength + blade.m_fWidth + 2.0f * fPixel;
    // The box is clipped to the picture, so what passes the border is cut off, not wrapped to the
    // other side. Row numbers use 1 - v because rows run down.
    const int x0 = std::max(0, int((blade.m_fBaseU - fReach) * picture.m_nSize));
    const int x1 = std::min(picture.m_nSize - 1, int((blade.m_fBaseU + fReach) * picture.m_nSize));
    const int y0 = std::max(0, int((1.0f - blade.m_fBaseV - fReach) * picture.m_nSize));
    const int y1 = std::min(picture.m_nSize - 1, int((1.0f - blade.m_fBaseV + fReach) * picture.m_nSize));
    const SRgb stalk = Mix(blade.m_color, {0.45f, 0.42f, 0.2f}, 0.35f);
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            const float u = SPicture::U(x) - blade.m_fBaseU;
            const float v = SPicture::V(y) - blade.m_fBaseV;
            // A rotation into the leaf's own frame: fAlong is 0 at the base and grows toward the
            // tip, fAcross is signed and 0 on the midrib.
            const float fAlong = u * dx + v * dy;
            const float fAcross = u * dy - v * dx;
            const float fStalkEnd = blade.m_fLength * blade.m_fStalk;
            const std::size_t i = picture.At(x, y);
            // The stalk runs a little into the blade, under the midrib.
            if (fAlong >= -fPixel && fAlong <= fStalkEnd + fStalkRadius)
            {
                // Distances to an edge are counted in pixels, here and for the blade. Adding 0.5
                // makes a pixel whose centre lies on the edge half covered, which smooths the
                // outline.
                const float fDistance = (fStalkRadius - std::abs(fAcross)) / fPixel;
                const float fAlpha = Clamp01(fDistance + 0.5f) * Clamp01((fAlong / fPixel) + 1.0f);
                Over(picture, i, stalk, fAlpha, 0.4f * Clamp01(1.0f - std::abs(fAcross) / fStalkRadius));
            }
            // Negative over the stalk. Other shapes stop there, while the heart goes on down to
            // -0.14 for its lobes.
            const float t = (fAlong - fStalkEnd) / fBladeLength;
            const float fStart = blade.m_eShape == EBladeShape::Heart ? -kfHeartLobe : 0.0f;
            if (t < fStart || t > 1.0f)
                continue;
            float fHalf = blade.m_fWidth * BladeProfile(blade, t);
            const float fX = std::abs(fAcross);
            // The notch between the lobes, where the stalk joins.
            const float fNotch = t < 0.0f ? blade.m_fWidth * 0.5f * (-t / kfHeartLobe) : 0.0f;
            // Inside the notch this makes fHalf - fX at most fX - fNotch, which is negative, so
            // coverage fades out at the notch's sides as it does at the outer edge.
            if (fX < fNotch)
                fHalf = std::min(fHalf, 2.0f * fX - fNotch);
            const float fEdge = (fHalf - fX) / fPixel;
            if (fEdge <= -0.5f)
                continue;
            const float fAlpha = Clamp01(fEdge + 0.5f);
            // 0 at the midrib and 1 at the edge; the test avoids dividing by a half-width of zero.
            const float s = fHalf > 0.0f ? std::min(fX / fHalf, 1.0f) : 1.0f;
            // Midrib, thinning toward the tip.
            const float fMidWidth = std::max(1.2f * fPixel, blade.m_fWidth * 0.045f * (1.0f - 0.7f * t));
            const float fMid = Clamp01(1.0f - fX / fMidWidth);
            // Side veins leave the midrib toward the tip and fade before the edge.
            float fVein = 0.0f;
            if (blade.m_nVeins > 0 && t > 0.03f && t < 0.97f)
            {
                // The phase is whole on a vein. Because a share of fX is subtracted, t must rise
                // as a pixel moves outward to stay on the same vein, which slants the veins toward
                // the tip. fOff turns the remainder back into texture units, so it compares with
                // fVeinWidth.
                const float fPhase = (t - 0.55f * fX / fBladeLength) * float(blade.m_nVeins);
                const float fOff = std::abs(fPhase - std::round(fPhase)) / float(blade.m_nVeins) * fBladeLength;
                const float fVeinWidth = std::max(0.9f * fPixel, blade.m_fWidth * 0.018f * (1.0f - s));
                fVein = Clamp01(1.0f - fOff / fVeinWidth) * (1.0f - SmoothStep(0.75f, 0.95f, s));
            }
            const float fNoise = Fbm(SPicture::U(x) * 2.0f, SPicture::V(y) * 2.0f, 4, 4, 4, blade.m_uSeed);
            const float fFine = ValueNoise(SPicture::U(x), SPicture::V(y), 96, 96, blade.m_uSeed + 3u);
            SRgb color = Scaled(blade.m_color, 0.82f + 0.36f * fNoise + 0.08f * (fFine - 0.5f));
            // Lighter toward the edge and the tip, a little yellow at the rim.
            color = Mix(color, Scaled(blade.m_color, 1.15f), 0.25f * s);
            color = Mix(color, {blade.m_color.r * 1.2f + 0.05f, blade.m_color.g * 1.05f, blade.m_color.b * 0.7f},
                        0.35f * SmoothStep(0.85f, 1.0f, s));
            // Veins go on last, so the edge tints do not wash them out. Taking the larger value
            // keeps a side vein from adding to the midrib where they meet.
            color = Mix(color, blade.m_vein, std::max(fMid, 0.75f * fVein));
            // The blade is domed, falling off toward its edge, while midrib and veins are pressed
            // in; NormalImage turns this into shaded grooves.
            const float fHeight = 0.35f * (1.0f - s * s) - 0.5f * fVein - 0.35f * fMid + 0.05f * fFine;
            Over(picture, i, color, fAlpha, fHeight);
        }
    }
}

// A woody twig from a to b, its radius going from ra to rb.
void PaintTwig(SPicture& picture, Point2 a, Point2 b, float ra, float rb, const SRgb& color, std::uint32_t uSeed)
{
    const float fPixel = 1.0f / float(picture.m_nSize);
    const float ex = b[0] - a[0];
    const float ey = b[1] - a[1];
    // The lower limit keeps a twig whose ends coincide from dividing by zero.
    const float fLength2 = std::max(ex * ex + ey * ey, 1e-12f);
    const float fReach = std::max(ra, rb) + 2.0f * fPixel;
    const int x0 = std::max(0, int((std::min(a[0], b[0]) - fReach) * picture.m_nSize));
    const int x1 = std::min(picture.m_nSize - 1, int((std::max(a[0], b[0]) + fReach) * picture.m_nSize));
    const int y0 = std::max(0, int((1.0f - std::max(a[1], b[1]) - fReach) * picture.m_nSize));
    const int y1 = std::min(picture.m_nSize - 1, int((1.0f - std::min(a[1], b[1]) + fReach) * picture.m_nSize));
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            const float px = SPicture::U(x) - a[0];
            const float py = SPicture::V(y) - a[1];
            // The nearest point on the twig's axis, as a share of its length. Clamping it to the
            // two ends rounds them off, since beyond an end the distance is measured from the end
            // point.
            const float t = Clamp01((px * ex + py * ey) / fLength2);
            const float fDistance = std::hypot(px - t * ex, py - t * ey);
            const float r = ra + (rb - ra) * t;
            const float fAlpha = Clamp01((r - fDistance) / fPixel + 0.5f);
            if (fAlpha <= 0.0f)
                continue;
            // 1 on the axis and 0 at the rim. Its square root, used for the height, gives the
            // steep flanks of a round stem.
            const float fRound = Clamp01(1.0f - fDistance / r);
            const float fNoise = ValueNoise(SPicture::U(x), SPicture::V(y), 64, 64, uSeed);
            Over(picture, picture.At(x, y), Scaled(color, 0.7f + 0.3f * fRound + 0.15f * fNoise), fAlpha,
                 0.6f * std::sqrt(fRound));
        }
    }
}

// ---- Leaf pictures ----

SRgb Jittered(const SRgb& color, std::uint32_t uSeed, float fAmount)
{
    // Brightness varies by half of fAmount either way: 0.25 gives factors from 0.875 to 1.125.
    // fHue moves red by up to a quarter of fAmount and blue the opposite way by half as much, so
    // leaves turn warmer or cooler. The same seed gives the same shift.
    const float f = 1.0f + fAmount * (HashUnit(int(uSeed), 3, 11u) - 0.5f);
    const float fHue = fAmount * 0.5f * (HashUnit(int(uSeed), 5, 13u) - 0.5f);
    return {Clamp01(color.r * f + fHue), Clamp01(color.g * f), Clamp01(color.b * f - fHue * 0.5f)};
}

// One leaf filling the picture, its stalk at the bottom middle. The veins take the colour part of
// the way toward vein.
SPicture SingleLeaf(EBladeShape eShape, float fStalk, float fWidth, int nVeins, int nTeeth, const SRgb& color,
                    const SRgb& vein, std::uint32_t uSeed)
{
    SPicture picture(false);
    SBlade blade;
    // The leaf runs from 0.01 to 0.98 of the height, which leaves a clear margin below and above
    // it.
    blade.m_fBaseV = 0.01f;
    blade.m_fLength = 0.97f;
    blade.m_fStalk = fStalk;
    blade.m_fWidth = fWidth;
    blade.m_eShape = eShape;
    blade.m_nVeins = nVeins;
    blade.m_nTeeth = nTeeth;
    blade.m_fSerration = nTeeth > 0 ? 0.05f : 0.0f;
    blade.m_color = color;
    blade.m_vein = Mix(color, vein, 0.42f);
    blade.m_uSeed = uSeed;
    PaintBlade(picture, blade);
    return picture;
}

SPicture BroadLeaf(const SRgb& color)
{
    return SingleLeaf(EBladeShape::Ovate, 0.1f, 0.31f, 9, 24, color, {0.75f, 0.8f, 0.45f}, 21);
}

// Has no teeth, because the Lobed profile shapes the outline by itself.
SPicture OakLeaf(const SRgb& color)
{
    return SingleLeaf(EBladeShape::Lobed, 0.06f, 0.36f, 5, 0, color, {0.8f, 0.78f, 0.5f}, 33);
}

SPicture WillowLeaf(const SRgb& color)
{
    return SingleLeaf(EBladeShape::Lanceolate, 0.04f, 0.11f, 16, 40, color, {0.85f, 0.88f, 0.7f}, 45);
}

// Heart-shaped leaves alternating along a twig.
SPicture LindenCluster(const SRgb& color)
{
    SPicture picture(false);
    const SRgb twig{0.36f, 0.27f, 0.18f};
    PaintTwig(picture, {0.5f, 0.0f}, {0.46f, 0.62f}, 0.011f, 0.005f, twig, 5);
    const float afAt[] = {0.12f, 0.26f, 0.4f, 0.52f, 0.62f};
    for (int k = 0; k < 6; ++k)
    {
        SBlade blade;
        // The sixth leaf sits at the twig's end. It takes its place from the constant, as afAt has
        // five entries and must not be read at k = 5.
        const bool bTip = k == 5;
        const float t = bTip ? 0.62f : afAt[k];
        // Follows the twig's lean, from 0.5 at the bottom to 0.46 at v = 0.62, so the leaves stay
        // attached. If the twig's end moves, this line has to move with it.
        blade.m_fBaseU = 0.5f - 0.04f * t / 0.62f;
        blade.m_fBaseV = t;
        const float fSide = k % 2 == 0 ? 1.0f : -1.0f;
        // Even leaves go right and odd ones left, opening less the higher they sit. Painting runs
        // upward, so higher leaves cover lower ones and the tip leaf lies on top.
        blade.m_fAngle = bTip ? -0.1f : fSide * (1.05f - 0.35f * t);
        blade.m_fLength = bTip ? 0.36f : 0.42f - 0.12f * t;
        blade.m_fStalk = 0.22f;
        blade.m_fWidth = blade.m_fLength * 0.36f;
        blade.m_eShape = EBladeShape::Heart;
        blade.m_nVeins = 7;
        blade.m_nTeeth = 20;
        blade.m_fSerration = 0.05f;
        blade.m_uSeed = 60u + std::uint32_t(k);
        blade.m_color = Jittered(color, blade.m_uSeed, 0.25f);
        blade.m_vein = Mix(blade.m_color, {0.8f, 0.82f, 0.5f}, 0.4f);
        PaintBlade(picture, blade);
    }
    return picture;
}

// One long narrow leaflet of a coconut frond, folded along its midrib.
SPicture PalmLeaflet(const SRgb& color)
{
    return SingleLeaf(EBladeShape::Lanceolate, 0.02f, 0.07f, 1, 0, color, {0.85f, 0.85f, 0.5f}, 47);
}

// Leaflets in pairs along a stalk that runs up the middle: a piece of a frond.
SPicture PalmLeaflets(const SRgb& color)
{
    SPicture picture(false);
    PaintTwig(picture, {0.5f, 0.0f}, {0.5f, 0.97f}, 0.012f, 0.006f, {0.55f, 0.55f, 0.25f}, 7);
    for (int k = 0; k < 16; ++k)
    {
        SBlade blade;
        const int nPair = k / 2;
        const float fSide = k % 2 == 0 ? 1.0f : -1.0f;
        blade.m_fBaseU = 0.5f;
        blade.m_fBaseV = 0.03f + 0.11f * float(nPair);
        blade.m_fAngle = fSide * 1.0f;
        // Cut short so that the midrib does not rise above 0.99: the last pair starts at 0.80 and
        // gets 0.19 / cos(1), about 0.35, instead of 0.56.
        blade.m_fLength = std::min(0.56f, (0.99f - blade.m_fBaseV) / std::cos(1.0f));
        blade.m_fStalk = 0.02f;
        blade.m_fWidth = 0.035f;
        blade.m_eShape = EBladeShape::Lanceolate;
        blade.m_nVeins = 0;
        blade.m_uSeed = 80u + std::uint32_t(k);
        blade.m_color = Jittered(color, blade.m_uSeed, 0.2f);
        blade.m_vein = Mix(blade.m_color, {0.8f, 0.8f, 0.45f}, 0.5f);
        PaintBlade(picture, blade);
    }
    return picture;
}

// A spruce shoot: a twig with needles all round it, seen from above.
SPicture NeedleCluster(const SRgb& color)
{
    SPicture picture(false);
    PaintTwig(picture, {0.5f, 0.0f}, {0.5f, 0.96f}, 0.016f, 0.008f, {0.45f, 0.3f, 0.18f}, 9);
    for (int k = 0; k < 90; ++k)
    {
        SBlade blade;
        // Spreads the 90 needles evenly from 0.04 to 0.82 and leaves the end of the twig to the
        // fan painted after them.
        const float t = 0.04f + 0.78f * float(k) / 89.0f;
        const float fSide = k % 2 == 0 ? 1.0f : -1.0f;
        blade.m_fBaseU = 0.5f;
        blade.m_fBaseV = t;
        blade.m_fAngle = fSide * (0.55f + 0.5f * HashUnit(k, 1, 91u));
        blade.m_fLength = 0.16f + 0.06f * HashUnit(k, 2, 91u);
        blade.m_fStalk = 0.0f;
        blade.m_fWidth = 0.009f;
        blade.m_eShape = EBladeShape::Needle;
        blade.m_nVeins = 0;
        blade.m_uSeed = 100u + std::uint32_t(k);
        blade.m_color = Jittered(color, blade.m_uSeed, 0.35f);
        blade.m_vein = Mix(blade.m_color, {0.5f, 0.65f, 0.45f}, 0.35f);
        PaintBlade(picture, blade);
    }
    // The last needles point along the shoot.
    for (int k = 0; k < 7; ++k)
    {
        SBlade blade;
        blade.m_fBaseU = 0.5f;
        blade.m_fBaseV = 0.84f;
        // Seven needles from -0.45 to 0.45 in steps of 0.15; the fourth points straight up and
        // ends at 0.97, just past the twig.
        blade.m_fAngle = -0.45f + 0.15f * float(k);
        blade.m_fLength = 0.13f;
        blade.m_fStalk = 0.0f;
        blade.m_fWidth = 0.009f;
        blade.m_eShape = EBladeShape::Needle;
        blade.m_nVeins = 0;
        blade.m_uSeed = 200u + std::uint32_t(k);
        blade.m_color = Jittered(color, blade.m_uSeed, 0.3f);
        blade.m_vein = blade.m_color;
        PaintBlade(picture, blade);
    }
    return picture;
}

// ---- Surfaces that tile: u around the branch, v along it ----

using Surface = std::function<void(float u, float v, SRgb& color, float& fHeight)>;

SPicture TiledSurface(const Surface& surface)
{
    // The surface writes straight into the picture's colour and height; coverage is already 1 from
    // the constructor. The edges meet only if the surface's own formula repeats between 0 and 1.
    SPicture picture(true);
    for (int y = 0; y < picture.m_nSize; ++y)
    {
        for (int x = 0; x < picture.m_nSize; ++x)
        {
            const std::size_t i = picture.At(x, y);
            surface(SPicture::U(x), SPicture::V(y), picture.m_aColor[i], picture.m_afHeight[i]);
        }
    }
    return picture;
}

// Long rough plates between dark furrows that part and join: the borders of cells drawn out
// along the branch. fOpen is the furrows' width in cells, fDepth sharpens the plates' shoulders.
Surface FurrowedBark(const SRgb& ridge, const SRgb& furrow, int nAcross, int nAlong, float fOpen, float fDepth,
                     std::uint32_t uSeed)
{
    // Captures by value, because the returned function runs after this one's parameters are gone.
    // The other surfaces do the same.
    return [=](float u, float v, SRgb& color, float& fHeight) {
        const float fWarp = Fbm(u, v, 3, 2, 3, uSeed) - 0.5f;
        float f1 = 0.0f;
        float f2 = 0.0f;
        // The warp is itself tiling noise, so shifting u by it bends the furrows without breaking
        // the seam.
        Cells(u + 0.12f * fWarp, v, nAcross, nAlong, uSeed + 5u, f1, f2);
        // f2 - f1 is 0 on a cell border, which becomes the furrow, and reaches full height at
        // fOpen. An fDepth below 1 fills the plates out: with 0.6, a value of 0.5 rises to about
        // 0.66.
        const float fPlate = std::pow(SmoothStep(0.0f, fOpen, f2 - f1), fDepth);
        // Wavy cracks across the plates.
        const float fCrack = 0.7f * (1.0f - SmoothStep(0.0f, 0.03f, std::abs(Fbm(u, v, 3, 5 * nAlong, 2, uSeed + 9u) - 0.5f)));
        const float fGrain = Fbm(u, v, 40, 3, 3, uSeed + 13u);
        // One value drives both colour and height, so the dark furrows in the colour are also the
        // low places in the normal map.
        const float h = fPlate * (1.0f - 0.5f * fCrack) * (0.8f + 0.4f * fGrain);
        color = Scaled(Mix(furrow, ridge, SmoothStep(0.05f, 0.8f, h)), 0.78f + 0.44f * fGrain);
        fHeight = h;
    };
}

// Plates that flake off: the cell pattern, edges dark.
Surface ScalyBark(const SRgb& plate, const SRgb& gap, std::uint32_t uSeed)
{
    return [=](float u, float v, SRgb& color, float& fHeight) {
        float f1 = 0.0f;
        float f2 = 0.0f;
        const float fWarp = Fbm(u, v, 4, 4, 2, uSeed) - 0.5f;
        // Eight cells round by five along give blocky plates, where the FurrowedBark recipes use
        // two or three along and get long ones.
        Cells(u + 0.05f * fWarp, v, 8, 5, uSeed + 1u, f1, f2);
        const float fEdge = SmoothStep(0.0f, 0.25f, f2 - f1);
        const float fGrain = Fbm(u, v, 16, 16, 3, uSeed + 3u);
        const float fPlate = HashUnit(int(f1 * 1000.0f), 1, uSeed);
        color = Scaled(Mix(gap, plate, fEdge), 0.75f + 0.35f * fGrain + 0.1f * fPlate);
        // The 1 - f1 term makes a plate highest at its cell's point, so it bulges instead of lying
        // flat.
        fHeight = fEdge * (0.7f + 0.3f * (1.0f - f1)) + 0.1f * fGrain;
    };
}

// Smooth bark with short pale cross marks (lenticels).
Surface SmoothBark(const SRgb& base, const SRgb& mark, std::uint32_t uSeed)
{
    return [=](float u, float v, SRgb& color, float& fHeight) {
        const float fGrain = Fbm(u, v, 8, 4, 4, uSeed);
        float f1 = 0.0f;
        float f2 = 0.0f;
        // Cells squashed along v make short crosswise dashes.
        Cells(u, v, 10, 28, uSeed + 2u, f1, f2);
        // Full mark within 0.12 cells of a point, none beyond 0.22. At 10 by 28 cells that limit
        // is 0.022 in u but just 0.008 in v.
        const float fDash = 1.0f - SmoothStep(0.12f, 0.22f, f1);
        const float fStreak = Fbm(u, v, 24, 2, 2, uSeed + 4u);
        color = Scaled(Mix(base, mark, 0.8f * fDash), 0.82f + 0.3f * fGrain + 0.1f * fStreak);
        fHeight = 0.3f * fGrain + 0.4f * fDash + 0.1f * fStreak;
    };
}

// Rings of old leaf scars round a fibrous stem.
Surface RingedBark(const SRgb& base, const SRgb& ring, std::uint32_t uSeed)
{
    return [=](float u, float v, SRgb& color, float& fHeight) {
        const float fWobble = Fbm(u, v, 4, 2, 2, uSeed) - 0.5f;
        // The factor on v must stay whole, or the rings at v = 0 and v = 1 would not meet.
        const float fRing = Fract(v * 6.0f + 0.35f * fWobble);
        // Falls to 0 at both ends of a ring, which hides the jump of Fract from 1 back to 0.
        const float fScar = SmoothStep(0.0f, 0.08f, fRing) * (1.0f - SmoothStep(0.85f, 1.0f, fRing));
        const float fFibre = Fbm(u, v, 48, 4, 2, uSeed + 3u);
        color = Scaled(Mix(ring, base, fScar), 0.8f + 0.35f * fFibre);
        fHeight = 0.6f * fScar + 0.25f * fFibre;
    };
}

// Fine parallel veins along the length.
Surface Veined(const SRgb& base, const SRgb& vein, int nVeins, std::uint32_t uSeed)
{
    return [=](float u, float v, SRgb& color, float& fHeight) {
        // The cosine peaks in size at multiples of 1 / nVeins, so a whole count tiles across u.
        // The sixth power narrows the peaks to thin lines: 0.5 drops to about 0.016.
        const float fStripe = std::pow(std::abs(std::cos(kfPi * u * float(nVeins))), 6.0f);
        const float fNoise = Fbm(u, v, 8, 4, 3, uSeed);
        color = Scaled(Mix(base, vein, 0.45f * fStripe), 0.85f + 0.3f * fNoise);
        fHeight = 0.5f * fStripe + 0.2f * fNoise;
    };
}

// End grain: growth rings round the pith, a ring of bark at the rim.
Surface EndGrain(const SRgb& early, const SRgb& late, const SRgb& bark, std::uint32_t uSeed)
{
    return [=](float u, float v, SRgb& color, float& fHeight) {
        const float fWobble = Fbm(u, v, 6, 6, 3, uSeed) - 0.5f;
        const float r = std::hypot(u - 0.5f, v - 0.5f) + 0.02f * fWobble;
        const float fRing = std::pow(0.5f + 0.5f * std::sin(r * 2.0f * kfPi * 16.0f), 3.0f);
        // The sine of three times the angle is zero in six directions, so cracks run out from the
        // middle like a star. Multiplying by r turns the angle into a width, which keeps them
        // about equally thin from pith to bark.
        const float fCrack = 1.0f - SmoothStep(0.0f, 0.01f, std::abs(std::sin(std::atan2(v - 0.5f, u - 0.5f) * 3.0f +
                                                                              6.0f * fWobble)) * r);
        // Bark takes over between radius 0.44 and 0.47, so the picture's corners, about 0.7 from
        // the centre, are bark throughout.
        const float fBark = SmoothStep(0.44f, 0.47f, r);
        color = Mix(Mix(early, late, fRing), bark, fBark);
        color = Scaled(color, 1.0f - 0.4f * fCrack * (1.0f - fBark));
        fHeight = 0.2f * fRing - 0.5f * fCrack + 0.3f * fBark;
    };
}

// ---- Images from pictures ----

QImage NormalImage(const SPicture& picture, float fStrength)
{
    const int n = picture.m_nSize;
    QImage image(n, n, QImage::Format_RGB32);
    // Neighbours past the border wrap in a tiling picture, so normals match across the seam; a
    // leaf picture repeats its border pixels. Leaf height is faded out below half coverage, which
    // turns the outline into a soft slope.
    auto Height = [&](int x, int y) {
        if (picture.m_bTiles)
            return picture.m_afHeight[picture.At(Wrap(x, n), Wrap(y, n))];
        x = std::clamp(x, 0, n - 1);
        y = std::clamp(y, 0, n - 1);
        return picture.m_afHeight[picture.At(x, y)] * std::min(1.0f, picture.m_afAlpha[picture.At(x, y)] * 2.0f);
    };
    for (int y = 0; y < n; ++y)
    {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < n; ++x)
        {
            // The picture's rows run down, v up.
            const float fDu = (Height(x + 1, y) - Height(x - 1, y)) * 0.5f * fStrength;
            const float fDv = (Height(x, y - 1) - Height(x, y + 1)) * 0.5f * fStrength;
            const float fLength = std::sqrt(fDu * fDu + fDv * fDv + 1.0f);
            // The normal leans away from rising height, and its parts map from -1..1 to 0..255. A
            // flat spot gives (0, 0, 1), stored as 128, 128, 255.
            const float nx = -fDu / fLength;
            const float ny = -fDv / fLength;
            const float nz = 1.0f / fLength;
            pLine[x] = qRgb(int(Clamp01(nx * 0.5f + 0.5f) * 255.0f + 0.5f), int(Clamp01(ny * 0.5f + 0.5f) * 255.0f + 0.5f),
                            int(Clamp01(nz * 0.5f + 0.5f) * 255.0f + 0.5f));
        }
    }
    return image;
}

int Byte(float f)
{
    return int(Clamp01(f) * 255.0f + 0.5f);
}

// The colour image; outside a leaf the colour is the leaf's mean, so that filtering near the
// outline does not bleed a dark fringe in.
QImage ColorImage(const SPicture& picture)
{
    const int n = picture.m_nSize;
    // Weighted by coverage, so empty pixels add nothing and faint edge pixels little. Without any
    // coverage the mean becomes black instead of a division by zero.
    SRgb mean;
    float fWeight = 0.0f;
    for (std::size_t i = 0; i < picture.m_aColor.size(); ++i)
    {
        mean = {mean.r + picture.m_aColor[i].r * picture.m_afAlpha[i], mean.g + picture.m_aColor[i].g * picture.m_afAlpha[i],
                mean.b + picture.m_aColor[i].b * picture.m_afAlpha[i]};
        fWeight += picture.m_afAlpha[i];
    }
    mean = Scaled(mean, fWeight > 0.0f ? 1.0f / fWeight : 0.0f);
    QImage image(n, n, picture.m_bTiles ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int y = 0; y < n; ++y)
    {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < n; ++x)
        {
            const std::size_t i = picture.At(x, y);
            const float a = picture.m_afAlpha[i];
            // From a quarter coverage up a pixel keeps its own colour; below that it slides toward
            // the mean, so a coverage of 0.1 leaves 40 percent of its own.
            const SRgb c = picture.m_bTiles ? picture.m_aColor[i] : Mix(mean, picture.m_aColor[i], std::min(1.0f, a * 4.0f));
            pLine[x] = qRgba(Byte(c.r), Byte(c.g), Byte(c.b), picture.m_bTiles ? 255 : Byte(a));
        }
    }
    return image;
}

QImage OpacityImage(const SPicture& picture)
{
    const int n = picture.m_nSize;
    QImage image(n, n, QImage::Format_Grayscale8);
    for (int y = 0; y < n; ++y)
    {
        uchar* pLine = image.scanLine(y);
        for (int x = 0; x < n; ++x)
            pLine[x] = uchar(Byte(picture.m_afAlpha[picture.At(x, y)]));
    }
    return image;
}

// ---- Outlines ----

double Cross(const Point2& o, const Point2& a, const Point2& b)
{
    // Twice the signed area of the triangle o, a, b: positive when the path turns left at a, 0
    // when the three lie on a line.
    return double(a[0] - o[0]) * double(b[1] - o[1]) - double(a[1] - o[1]) * double(b[0] - o[0]);
}

// Counter-clockwise convex hull.
std::vector<Point2> ConvexHull(std::vector<Point2> aPoints)
{
    // Sorting by u and then v lets one pass build the lower side and a second pass, going back,
    // the upper. Duplicates are removed first, so the size test counts distinct points; fewer than
    // three come back as they are.
    std::sort(aPoints.begin(), aPoints.end());
    aPoints.erase(std::unique(aPoints.begin(), aPoints.end()), aPoints.end());
    if (aPoints.size() < 3)
        return aPoints;
    std::vector<Point2> aHull(2 * aPoints.size());
    std::size_t k = 0;
    for (const Point2& p : aPoints)
    {
        // Drops the last point unless the new one makes a left turn, so points in the middle of a
        // straight edge go too.
        while (k >= 2 && Cross(aHull[k - 2], aHull[k - 1], p) <= 0.0)
            --k;
        aHull[k++] = p;
    }
    // t protects the finished lower side: the second pass may not pop points below it.
    for (std::size_t i = aPoints.size() - 1, t = k + 1; i > 0; --i)
    {
        const Point2& p = aPoints[i - 1];
        while (k >= t && Cross(aHull[k - 2], aHull[k - 1], p) <= 0.0)
            --k;
        aHull[k++] = p;
    }
    // The second pass ends on the starting point again, so that repeat is cut off.
    aHull.resize(k - 1);
    return aHull;
}

// Fewer corners that still enclose the hull: an edge is dropped by extending its two neighbours
// until they meet, choosing each time the edge whose removal adds the least area, and never
// leaving the unit square.
std::vector<Point2> EnclosingPolygon(std::vector<Point2> aHull, std::size_t nCorners)
{
    while (aHull.size() > nCorners)
    {
        const std::size_t n = aHull.size();
        double fBest = std::numeric_limits<double>::max();
        std::size_t nBest = n;
        Point2 best{};
        for (std::size_t i = 0; i < n; ++i)
        {
            // The edge from p1 to p2 is the candidate; its neighbours p0 to p1 and p3 to p2 are
            // run on until they meet.
            const Point2& p0 = aHull[(i + n - 1) % n];
            const Point2& p1 = aHull[i];
            const Point2& p2 = aHull[(i + 1) % n];
            const Point2& p3 = aHull[(i + 2) % n];
            const double d1x = p1[0] - p0[0];
            const double d1y = p1[1] - p0[1];
            const double d2x = p2[0] - p3[0];
            const double d2y = p2[1] - p3[1];
            const double fDenominator = d1x * d2y - d1y * d2x;
            if (std::abs(fDenominator) < 1e-12)
                continue;
            // p1 + a d1 = p2 + b d2, both a and b ahead.
            const double a = (double(p2[0] - p1[0]) * d2y - double(p2[1] - p1[1]) * d2x) / fDenominator;
            const double b = (double(p2[0] - p1[0]) * d1y - double(p2[1] - p1[1]) * d1x) / fDenominator;
            if (a < 0.0 || b < 0.0)
                continue;
            // For a cut corner with p0 (0, 0), p1 (0.8, 0), p2 (1, 0.2) and p3 (1, 1), a and b are
            // both 0.25 and q is (1, 0), the corner before it was cut.
            const Point2 q{float(p1[0] + a * d1x), float(p1[1] + a * d1y)};
            if (q[0] < -1e-4f || q[0] > 1.0001f || q[1] < -1e-4f || q[1] > 1.0001f)
                continue;
            // Twice the area of the added triangle; the factor does not matter, as the value is
            // just compared.
            const double fArea = std::abs(Cross(p1, q, p2));
            if (fArea < fBest)
            {
                fBest = fArea;
                nBest = i;
                best = {std::clamp(q[0], 0.0f, 1.0f), std::clamp(q[1], 0.0f, 1.0f)};
            }
        }
        // No edge can go, as with a full square, so the result may keep more corners than asked
        // for.
        if (nBest == n)
            break;
        // Replaces p1 first and erases p2 after: for the last edge p2 is index 0, and erasing it
        // first would shift nBest.
        aHull[nBest] = best;
        aHull.erase(aHull.begin() + std::ptrdiff_t((nBest + 1) % n));
    }
    return aHull;
}

// The corners of every covered pixel's row ends, in texture space.
std::vector<Point2> CoveredHull(const SPicture& picture)
{
    const int n = picture.m_nSize;
    std::vector<Point2> aPoints;
    for (int y = 0; y < n; ++y)
    {
        int nLeft = -1;
        int nRight = -1;
        for (int x = 0; x < n; ++x)
        {
            // Coverage of 2 percent or less is ignored, so the faintest edge pixels do not push
            // the outline outward.
            if (picture.m_afAlpha[picture.At(x, y)] > 0.02f)
            {
                if (nLeft < 0)
                    nLeft = x;
                nRight = x;
            }
        }
        if (nLeft < 0)
            continue;
        // The two row ends are enough, as pixels between them cannot be hull corners. The right
        // one is moved by 1 to reach the pixel's far side: column 511 gives 512 / 512 = 1.
        for (int x : {nLeft, nRight + 1})
        {
            aPoints.push_back({float(x) / float(n), 1.0f - float(y) / float(n)});
            aPoints.push_back({float(x) / float(n), 1.0f - float(y + 1) / float(n)});
        }
    }
    return ConvexHull(std::move(aPoints));
}

// Stores the outlines in the order high, medium, low, each reduced from the full hull and not from
// the one before. A count is an upper aim for EnclosingPolygon; a hull with fewer corners stays as
// it is.
SMaterialTextures LeafTextures(const SPicture& picture, std::size_t nHigh, std::size_t nMed, std::size_t nLow)
{
    SMaterialTextures textures;
    textures.m_color = ColorImage(picture);
    textures.m_opacity = OpacityImage(picture);
    textures.m_normal = NormalImage(picture, 6.0f);
    const std::vector<Point2> aHull = CoveredHull(picture);
    for (std::size_t nCorners : {nHigh, nMed, nLow})
        textures.m_aOutlines.push_back(EnclosingPolygon(aHull, nCorners));
    return textures;
}

SMaterialTextures SurfaceTextures(const SPicture& picture, float fStrength)
{
    SMaterialTextures textures;
    textures.m_color = ColorImage(picture);
    textures.m_normal = NormalImage(picture, fStrength);
    return textures;
}

// The entries hold functions, so looking up a name paints that material alone. An unknown name
// gives an empty result, which WriteMaterialTextures recognises by its null colour image.
SMaterialTextures PaintMaterial(const QString& strStem)
{
    const std::map<QString, std::function<SMaterialTextures()>> mapPainters = {
        {"Leaf", [] { return LeafTextures(BroadLeaf({0.27f, 0.46f, 0.15f}), 8, 6, 4); }},
        {"Linden_leaves", [] { return LeafTextures(LindenCluster({0.3f, 0.5f, 0.16f}), 8, 6, 4); }},
        {"Linden_leaves_autumn", [] { return LeafTextures(LindenCluster({0.78f, 0.62f, 0.14f}), 8, 6, 4); }},
        {"Oak_leaf", [] { return LeafTextures(OakLeaf({0.2f, 0.36f, 0.11f}), 8, 6, 4); }},
        {"Oak_leaf_autumn", [] { return LeafTextures(OakLeaf({0.6f, 0.36f, 0.1f}), 8, 6, 4); }},
        {"Willow_leaf", [] { return LeafTextures(WillowLeaf({0.45f, 0.58f, 0.3f}), 6, 5, 4); }},
        {"Palm_leaf", [] { return LeafTextures(PalmLeaflets({0.33f, 0.52f, 0.15f}), 8, 6, 4); }},
        {"Palm_leaflet", [] { return LeafTextures(PalmLeaflet({0.33f, 0.52f, 0.15f}), 6, 5, 4); }},
        {"Needles", [] { return LeafTextures(NeedleCluster({0.13f, 0.3f, 0.15f}), 8, 6, 4); }},
        {"Bark", [] { return SurfaceTextures(TiledSurface(FurrowedBark({0.5f, 0.42f, 0.34f}, {0.18f, 0.13f, 0.1f}, 9, 3, 0.3f, 0.8f, 301)), 10.0f); }},
        {"Oak_bark", [] { return SurfaceTextures(TiledSurface(FurrowedBark({0.47f, 0.44f, 0.4f}, {0.15f, 0.12f, 0.1f}, 8, 2, 0.3f, 0.6f, 311)), 16.0f); }},
        {"Linden_bark", [] { return SurfaceTextures(TiledSurface(FurrowedBark({0.52f, 0.5f, 0.46f}, {0.3f, 0.27f, 0.24f}, 12, 2, 0.12f, 1.0f, 321)), 6.0f); }},
        {"Willow_bark", [] { return SurfaceTextures(TiledSurface(FurrowedBark({0.5f, 0.47f, 0.4f}, {0.16f, 0.14f, 0.11f}, 10, 2, 0.35f, 0.7f, 331)), 14.0f); }},
        {"Spruce_bark", [] { return SurfaceTextures(TiledSurface(ScalyBark({0.5f, 0.32f, 0.22f}, {0.2f, 0.12f, 0.08f}, 341)), 10.0f); }},
        {"Hazel_bark", [] { return SurfaceTextures(TiledSurface(SmoothBark({0.46f, 0.36f, 0.28f}, {0.72f, 0.64f, 0.5f}, 351)), 5.0f); }},
        {"Palm_bark", [] { return SurfaceTextures(TiledSurface(RingedBark({0.55f, 0.48f, 0.38f}, {0.3f, 0.24f, 0.18f}, 361)), 8.0f); }},
        {"Grass_blade", [] { return SurfaceTextures(TiledSurface(Veined({0.36f, 0.55f, 0.18f}, {0.55f, 0.7f, 0.3f}, 8, 371)), 4.0f); }},
        {"Frond_stalk", [] { return SurfaceTextures(TiledSurface(Veined({0.5f, 0.5f, 0.22f}, {0.62f, 0.6f, 0.3f}, 14, 381)), 4.0f); }},
        {"Cut_wood", [] { return SurfaceTextures(TiledSurface(EndGrain({0.82f, 0.68f, 0.48f}, {0.62f, 0.46f, 0.3f}, {0.3f, 0.22f, 0.15f}, 391)), 6.0f); }},
    };
    const auto it = mapPainters.find(strStem);
    return it != mapPainters.end() ? it->second() : SMaterialTextures();
}

bool Save(const QImage& image, const QString& strPath)
{
    // Fast compression: the build writes these every time its recipes change.
    if (image.save(strPath, "PNG", 80))
        return true;
    std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
    return false;
}

} // namespace

// Paints on the first request for a name and answers later ones from the map. References to
// std::map elements survive later insertions, so a caller may keep the result while other
// materials are added.
const SMaterialTextures& MaterialTextures(const QString& strStem)
{
    static std::map<QString, SMaterialTextures> s_mapPainted;
    auto it = s_mapPainted.find(strStem);
    if (it == s_mapPainted.end())
        it = s_mapPainted.emplace(strStem, PaintMaterial(strStem)).first;
    return it->second;
}

bool WriteMaterialTextures(const QString& strFolder, const QString& strStem)
{
    static std::set<QString> s_setWritten;
    const QString strBase = QDir(strFolder).filePath(strStem);
    if (!s_setWritten.insert(strBase).second)
        return true;
    const SMaterialTextures& textures = MaterialTextures(strStem);
    // Tested before the folder is made, so an unknown name leaves no empty folder behind.
    if (textures.m_color.isNull())
    {
        std::fprintf(stderr, "No texture is painted for '%s'.\n", qPrintable(strStem));
        return false;
    }
    if (!QDir().mkpath(strFolder))
        return false;
    bool bWritten = Save(textures.m_color, strBase + ".png");
    // Save stands before bWritten in the condition so that it still runs after an earlier failure.
    // Surface materials have no opacity image and skip this file.
    if (!textures.m_opacity.isNull())
        bWritten = Save(textures.m_opacity, strBase + "_Opacity.png") && bWritten;
    if (!textures.m_normal.isNull())
        bWritten = Save(textures.m_normal, strBase + "_Normal.png") && bWritten;
    return bWritten;
}
