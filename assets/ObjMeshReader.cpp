#include "assets/ObjMeshReader.h"

#include "assets/SMeshLod.h"
#include "framework/TextCharacters.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTextScanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{

// Powers beyond this give 0 or infinity anyway; the cap keeps the sum finite.
constexpr int knObjMaxPower = 100000;

// Position, normal and texture-coordinate reference of a face corner, 0-based, -1 for none.
struct SObjCorner
{
    std::int32_t m_nPosition = -1;
    std::int32_t m_nNormal = -1;
    std::int32_t m_nTexCoord = -1;
};

struct SWeldLess
{
    bool operator()(const SMeshLodVertex& a, const SMeshLodVertex& b) const { return MeshVertexLess(a, b); }
};

char LowerAscii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
}

// OBJ is ASCII text: a byte outside tab to carriage return and blank to "~" (a byte-order mark,
// binary data) means the file is something else.
bool HasForeignByte(const char* pWord)
{
    for (const char* p = pWord; *p != '\0'; ++p)
    {
        const unsigned char uch = static_cast<unsigned char>(*p);
        if (uch < 9 || uch > 126 || (uch >= 14 && uch <= 31))
            return true;
    }
    return false;
}

// The value of a number word and where it ends. The mantissa is summed in the precision of T:
// single precision for coordinates, double for face references, which must stay exact far beyond
// the 16,777,216 a float holds.
template <typename T>
T ParseObjNumber(const char*& p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+')
        bNegative = *p++ == '-';
    T value = 0;
    for (; IsAsciiDigit(*p); ++p)
        value = value * T(10) + T(*p - '0');
    if (*p == '.')
    {
        T weight = T(0.1);
        for (++p; IsAsciiDigit(*p); ++p)
        {
            value += T(*p - '0') * weight;
            weight *= T(0.1);
        }
    }
    if (*p == 'e' || *p == 'E')
    {
        // The power is read as a C integer: white space, a sign, digits.
        ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
        bool bNegativePower = false;
        if (*p == '-' || *p == '+')
            bNegativePower = *p++ == '-';
        int nPower = 0;
        for (; IsAsciiDigit(*p); ++p)
        {
            if (nPower < knObjMaxPower)
                nPower = nPower * 10 + (*p - '0');
        }
        // Zero stays zero however large the power (0 x infinity would give NaN).
        if (value != T(0))
            value *= T(std::pow(10.0, double(bNegativePower ? -nPower : nPower)));
    }
    return bNegative ? -value : value;
}

float ReadFloatWord(ZelTextScanner& scanner)
{
    // A number the line does not have reads as 0, like an empty word.
    const char* pWord = scanner.NextWord(false);
    if (pWord == nullptr)
        return 0.0f;
    return ParseObjNumber<float>(pWord);
}

// One part of a corner word, up to the next "/" or the end: 0-based reference, or -1 when absent.
std::int32_t ParseReference(const char*& p)
{
    if (*p == '\0' || *p == '/')
        return -1;
    double dValue = std::trunc(ParseObjNumber<double>(p));
    // Whatever follows the number inside the part is passed over.
    while (*p != '\0' && *p != '/')
        ++p;
    dValue = std::clamp(dValue, -double(INT32_MAX), double(INT32_MAX));
    return std::int32_t(dValue) - 1;
}

// A reference counted back from the end (-1 in the file is the last element read so far).
std::int32_t ResolveNegative(std::int32_t nReference, std::size_t nCount)
{
    if (nReference >= -1)
        return nReference;
    const std::int64_t nResolved = std::int64_t(nReference) + std::int64_t(nCount) + 1;
    return nResolved < 0 ? 0 : std::int32_t(nResolved);
}

SObjCorner ParseCorner(const char* pWord, std::size_t nPositions, std::size_t nNormals, std::size_t nTexCoords)
{
    SObjCorner sCorner;
    const char* p = pWord;
    sCorner.m_nPosition = ResolveNegative(ParseReference(p), nPositions);
    if (*p == '/')
    {
        ++p;
        sCorner.m_nTexCoord = ResolveNegative(ParseReference(p), nTexCoords);
        if (*p == '/')
        {
            ++p;
            sCorner.m_nNormal = ResolveNegative(ParseReference(p), nNormals);
        }
    }
    // Normals and texture coordinates not read yet count as absent.
    if (sCorner.m_nNormal >= std::int32_t(std::min<std::size_t>(nNormals, INT32_MAX)))
        sCorner.m_nNormal = -1;
    if (sCorner.m_nTexCoord >= std::int32_t(std::min<std::size_t>(nTexCoords, INT32_MAX)))
        sCorner.m_nTexCoord = -1;
    return sCorner;
}

std::string GroupFilter(const std::string& strFilename)
{
    const std::size_t nHash = strFilename.rfind('#');
    return nHash == std::string::npos ? std::string() : strFilename.substr(nHash + 1);
}

void GrowBox(std::array<float, 6>& afBox, const SVector3& vPoint)
{
    for (int k = 0; k < 3; ++k)
    {
        afBox[k] = std::min(afBox[k], vPoint[k]);
        afBox[k + 3] = std::max(afBox[k + 3], vPoint[k]);
    }
}

} // namespace

bool EqualNoCase(const char* pA, const char* pB)
{
    if (pA == nullptr || pB == nullptr)
        return pA == pB;
    for (;; ++pA, ++pB)
    {
        if (LowerAscii(*pA) != LowerAscii(*pB))
            return false;
        if (*pA == '\0')
            return true;
    }
}

void ReadObjMesh(ZelTextScanner& scanner, CAssets::SMeshLod& lod)
{
    const std::string strFilter = GroupFilter(lod.Filename);
    bool bCollect = strFilter.empty();

    std::vector<SVector3> avPositions;
    std::vector<SVector3> avNormals;
    std::vector<std::array<float, 2>> aTexCoords;
    // Faces as runs of corners: face f is aCorners[anFaceStarts[f] .. anFaceStarts[f + 1]).
    std::vector<SObjCorner> aCorners;
    std::vector<std::size_t> anFaceStarts;
    bool bFileHasNormals = false;

    while (scanner.ReadLine() != nullptr)
    {
        const char* pStatement = scanner.NextWord(false);
        if (pStatement == nullptr)
            continue;
        if (HasForeignByte(pStatement))
            return;

        if (EqualNoCase(pStatement, "v"))
        {
            SVector3 v;
            v.x = ReadFloatWord(scanner);
            v.y = ReadFloatWord(scanner);
            v.z = ReadFloatWord(scanner);
            avPositions.push_back(v);
            GrowBox(lod.OrigExtents, v);
        }
        else if (EqualNoCase(pStatement, "vn"))
        {
            SVector3 v;
            v.x = ReadFloatWord(scanner);
            v.y = ReadFloatWord(scanner);
            v.z = ReadFloatWord(scanner);
            v.Normalize();
            avNormals.push_back(v);
            bFileHasNormals = true;
        }
        else if (EqualNoCase(pStatement, "vt"))
        {
            const float u = ReadFloatWord(scanner);
            const float v = ReadFloatWord(scanner);
            aTexCoords.push_back({u, v});
        }
        else if (EqualNoCase(pStatement, "f"))
        {
            const std::size_t nFirst = aCorners.size();
            for (const char* pWord = scanner.NextWord(false); pWord != nullptr; pWord = scanner.NextWord(false))
            {
                if (bCollect)
                    aCorners.push_back(ParseCorner(pWord, avPositions.size(), avNormals.size(), aTexCoords.size()));
            }
            if (aCorners.size() > nFirst)
                anFaceStarts.push_back(nFirst);
        }
        else if (EqualNoCase(pStatement, "g"))
        {
            if (!strFilter.empty())
            {
                // A "g" without a name names no group, so it ends the filter's group.
                const char* pName = scanner.NextWord(false);
                bCollect = EqualNoCase(pName != nullptr ? pName : "", strFilter.c_str());
            }
        }
    }
    if (avPositions.empty() || anFaceStarts.empty())
        return;
    anFaceStarts.push_back(aCorners.size());
    const std::size_t nFaces = anFaceStarts.size() - 1;

    // Positions are not checked when a face is read (a file may list them later): a face that
    // names a position the file does not have cannot be built and is skipped.
    std::vector<char> abFaceValid(nFaces, 1);
    std::size_t nSkipped = 0;
    for (std::size_t f = 0; f < nFaces; ++f)
    {
        for (std::size_t c = anFaceStarts[f]; c < anFaceStarts[f + 1]; ++c)
        {
            const std::int32_t nPosition = aCorners[c].m_nPosition;
            if (nPosition < 0 || std::size_t(nPosition) >= avPositions.size())
            {
                abFaceValid[f] = 0;
                ++nSkipped;
                break;
            }
        }
    }
    if (nSkipped > 0)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Mesh [%s]: %zu faces name points the file does not have and were skipped.\n",
                                lod.Filename.c_str(), nSkipped);

    if (!bFileHasNormals)
    {
        // Each position's normal is the sum of the unit directions of its faces.
        avNormals.assign(avPositions.size(), SVector3());
        for (std::size_t f = 0; f < nFaces; ++f)
        {
            const std::size_t nStart = anFaceStarts[f];
            const std::size_t nCount = anFaceStarts[f + 1] - nStart;
            if (!abFaceValid[f] || nCount < 3)
                continue;
            SVector3 vNormal;
            for (std::size_t i = 2; i < nCount; ++i)
            {
                const SVector3& p0 = avPositions[aCorners[nStart + i - 2].m_nPosition];
                const SVector3& p1 = avPositions[aCorners[nStart + i - 1].m_nPosition];
                const SVector3& p2 = avPositions[aCorners[nStart + i].m_nPosition];
                vNormal += (p0 - p1).Cross(p1 - p2);
            }
            vNormal.Normalize();
            for (std::size_t i = 0; i < nCount; ++i)
            {
                SObjCorner& sCorner = aCorners[nStart + i];
                sCorner.m_nNormal = sCorner.m_nPosition;
                avNormals[sCorner.m_nPosition] += vNormal;
            }
        }
        for (SVector3& vNormal : avNormals)
            vNormal.Normalize();
    }

    // One weld table for the whole file.
    std::map<SMeshLodVertex, std::int32_t, SWeldLess> mapWeld;
    std::vector<std::int32_t> anFace;
    for (std::size_t f = 0; f < nFaces; ++f)
    {
        const std::size_t nStart = anFaceStarts[f];
        const std::size_t nCount = anFaceStarts[f + 1] - nStart;
        if (!abFaceValid[f] || nCount < 3)
            continue;
        anFace.clear();
        for (std::size_t i = 0; i < nCount; ++i)
        {
            const SObjCorner& sCorner = aCorners[nStart + i];
            SMeshLodVertex v;
            v.Position = avPositions[sCorner.m_nPosition];
            v.Normal = sCorner.m_nNormal >= 0 ? avNormals[sCorner.m_nNormal] : SVector3(0.0f, 0.0f, 1.0f);
            if (sCorner.m_nTexCoord >= 0)
                v.TexCoord = aTexCoords[sCorner.m_nTexCoord];
            const auto [it, bInserted] = mapWeld.try_emplace(v, std::int32_t(lod.Vertices.size()));
            if (bInserted)
                lod.Vertices.push_back(v);
            anFace.push_back(it->second);
        }
        if (nCount == 4)
            lod.QuadIndices.insert(lod.QuadIndices.end(), anFace.begin(), anFace.end());
        else
        {
            for (std::size_t i = 1; i + 1 < nCount; ++i)
                lod.Indices.insert(lod.Indices.end(), {anFace[0], anFace[i], anFace[i + 1]});
        }
    }
}
