#include "assets/TextMeshReader.h"

#include "assets/SMeshLod.h"
#include "framework/TextCharacters.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextScanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace
{

// Powers beyond this give 0 or infinity in single precision anyway; the cap keeps the sum finite.
constexpr int knMaxPower = 100000;
// The triangle count comes from the file: room is reserved for at most this many corners, and
// more arrive only as the file really holds them.
constexpr std::int64_t knMaxReservedCorners = 3 * 65536;
// Indices are 32-bit.
constexpr std::int64_t knMaxCorners = INT32_MAX - 2;

bool IsWhite(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

struct SWeldLess
{
    bool operator()(const SMeshLodVertex& a, const SMeshLodVertex& b) const { return MeshVertexLess(a, b); }
};

void GrowBox(std::array<float, 6>& afBox, const SVector3& vPoint)
{
    for (int k = 0; k < 3; ++k)
    {
        afBox[k] = std::min(afBox[k], vPoint[k]);
        afBox[k + 3] = std::max(afBox[k + 3], vPoint[k]);
    }
}

} // namespace

float ParseReal(const char* pText)
{
    const char* pEnd = nullptr;
    return ParseReal(pText, pEnd);
}

float ParseReal(const char* pText, const char*& pEnd)
{
    pEnd = pText;
    if (pText == nullptr)
        return 0.0f;
    const char* p = pText;
    while (IsWhite(*p))
        ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-')
        bNegative = *p++ == '-';

    // One integer-valued mantissa scaled once, in double precision, then taken as a float.
    double dMantissa = 0.0;
    int nPower = 0;
    for (; IsAsciiDigit(*p); ++p)
        dMantissa = dMantissa * 10.0 + double(*p - '0');
    if (*p == '.')
    {
        for (++p; IsAsciiDigit(*p); ++p)
        {
            dMantissa = dMantissa * 10.0 + double(*p - '0');
            if (nPower > -knMaxPower)
                --nPower;
        }
    }
    if (*p == 'e' || *p == 'E')
    {
        // The power is read as a C integer: white space, a sign, digits.
        ++p;
        while (IsWhite(*p))
            ++p;
        bool bNegativePower = false;
        if (*p == '+' || *p == '-')
            bNegativePower = *p++ == '-';
        int nExponent = 0;
        for (; IsAsciiDigit(*p); ++p)
        {
            if (nExponent < knMaxPower)
                nExponent = nExponent * 10 + (*p - '0');
        }
        nPower += bNegativePower ? -nExponent : nExponent;
    }
    // Zero stays zero however large the power (0 x infinity would give NaN).
    if (dMantissa == 0.0)
        nPower = 0;
    // Dividing by an exact power of ten rounds better than multiplying by an inexact one.
    const double dValue =
        nPower < 0 ? dMantissa / std::pow(10.0, double(-nPower)) : dMantissa * std::pow(10.0, double(nPower));
    pEnd = p;
    return float(bNegative ? -dValue : dValue);
}

void ReadTextMesh(ZelTextScanner& scanner, CAssets::SMeshLod& lod)
{
    if (scanner.ReadLine() == nullptr)
        return;
    const char* pCount = scanner.NextWord(false);
    if (pCount == nullptr)
        return;
    const double dTriangles = std::trunc(double(ParseReal(pCount)));
    if (!(dTriangles >= 1.0))
        return;
    const std::int64_t nCorners = dTriangles >= double(knMaxCorners / 3) ? knMaxCorners : 3 * std::int64_t(dTriangles);
    const std::size_t nReserve = std::size_t(std::min(nCorners, knMaxReservedCorners));
    lod.Vertices.reserve(lod.Vertices.size() + nReserve);
    lod.Indices.reserve(lod.Indices.size() + nReserve);

    if (scanner.ReadLine() == nullptr)
        return;
    std::map<SMeshLodVertex, std::int32_t, SWeldLess> mapWeld;
    SMeshLodVertex asTriangle[3];
    for (std::int64_t i = 0; i < nCorners; ++i)
    {
        SMeshLodVertex& v = asTriangle[i % 3];
        v = SMeshLodVertex();
        float* const apfFields[13] = {&v.Position.x, &v.Position.y, &v.Position.z, &v.Normal.x, &v.Normal.y,
                                      &v.Normal.z,   &v.TexCoord[0], &v.TexCoord[1], &v.TexCoord2[0],
                                      &v.TexCoord2[1], &v.Color.x, &v.Color.y, &v.Color.z};
        int nRead = 0;
        for (; nRead < 13; ++nRead)
        {
            const char* pWord = scanner.NextWord(false);
            if (pWord == nullptr)
                break;
            *apfFields[nRead] = ParseReal(pWord);
        }
        // Position, normal and texture coordinates are required; colours and the second
        // coordinates may be left out.
        if (nRead < 8)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Invalid mesh vertex data on line %lld\n",
                                    static_cast<long long>(i + 2));
        if (v.Normal.LengthSquared() != 0.0f)
            v.Normal.Normalize();
        v.Binormal = SVector3();
        v.Tangent = SVector3();

        // Corners enter the level a whole triangle at a time, so that Indices stays a multiple of
        // three when the file ends inside a triangle.
        if (i % 3 == 2)
        {
            for (const SMeshLodVertex& sCorner : asTriangle)
            {
                GrowBox(lod.OrigExtents, sCorner.Position);
                const auto [it, bInserted] = mapWeld.try_emplace(sCorner, std::int32_t(lod.Vertices.size()));
                if (bInserted)
                    lod.Vertices.push_back(sCorner);
                lod.Indices.push_back(it->second);
            }
        }
        if (scanner.ReadLine() == nullptr)
            break;
    }
}
