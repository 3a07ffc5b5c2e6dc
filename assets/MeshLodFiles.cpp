/*
 * Finds level files by name, measures texture-space area, sets up starting cutouts and builds
 * export names. The path helpers at the top define what counts as a sibling: FindOtherLodFiles
 * filters a folder listing first by stem and extension, then by the "lod" ending. ComputeScale and
 * InitCutoutFromMesh work on geometry already in the levels, and both check indices against the
 * vertex count before using them. No state is kept between calls.
 */
#include "assets/MeshLodFiles.h"

#include "assets/SMeshLod.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <string_view>

namespace
{

// The whole path without the text from its last '.' on.
std::string LodPathWithoutExtension(const std::string& strPath)
{
    const std::size_t nDot = strPath.rfind('.');
    return nDot == std::string::npos ? strPath : strPath.substr(0, nDot);
}

std::string WithoutTrailingDigits(std::string strText)
{
    // isdigit needs a value in unsigned char range; a plain char from a non-ASCII name may be
    // negative.
    while (!strText.empty() && std::isdigit(static_cast<unsigned char>(strText.back())) != 0)
        strText.pop_back();
    return strText;
}

bool EndsInLod(const std::string& strText)
{
    if (strText.size() < 3)
        return false;
    std::string strEnd = strText.substr(strText.size() - 3);
    std::transform(strEnd.begin(), strEnd.end(), strEnd.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return strEnd == "lod";
}

bool IsSiblingPath(const std::string& strPath)
{
    // "tree_LOD1.obj" shrinks to "tree_LOD" and passes; "tree_bark.obj" does not.
    return EndsInLod(WithoutTrailingDigits(LodPathWithoutExtension(strPath)));
}

// Only the readers' own formats: a pattern for a format nothing opens would offer files that
// then fail to load.
constexpr const char* kapszExtensions[] = {".avm", ".obj", ".fbx", ".xml"};

bool IsMeshEntry(const QString& strEntry, const QString& strStem)
{
    if (!strEntry.startsWith(strStem, Qt::CaseInsensitive))
        return false;
    // The length test keeps stem and extension from sharing characters: with the stem "x.obj", the
    // entry "x.obj" starts and ends correctly but has 5 characters where 9 are needed.
    for (const char* pszExtension : kapszExtensions)
        if (strEntry.size() >= strStem.size() + int(std::strlen(pszExtension)) &&
            strEntry.endsWith(QLatin1String(pszExtension), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

namespace MeshLodFiles
{

std::string SiblingStem(const std::string& strPath)
{
    std::string strStem = LodPathWithoutExtension(strPath);
    if (const std::size_t nSlash = strStem.find_last_of("/\\"); nSlash != std::string::npos)
        strStem = strStem.substr(nSlash + 1);
    // Digits go even without a "lod" before them, so "house12.obj" gives "house". "LOD0.obj" gives
    // an empty stem, which every entry name starts with.
    strStem = WithoutTrailingDigits(strStem);
    if (EndsInLod(strStem))
        strStem.resize(strStem.size() - 3);
    return strStem;
}

bool FindOtherLodFiles(CAssets::SMesh& mesh, bool bFill)
{
    // Filling writes to levels 1 and 2, so three levels must exist; the same limit applies when
    // only asking.
    if (mesh.m_vLods.size() < 3)
        return false;
    const std::string strMain = mesh.m_vLods[0].Filename;
    const std::size_t nSlash = strMain.find_last_of("/\\");
    // The separator stays in the folder text, so a candidate is spelled like level 0's path and
    // the comparison below can leave that file out.
    const std::string strFolder = nSlash == std::string::npos ? std::string() : strMain.substr(0, nSlash + 1);
    const QString strStem = QString::fromStdString(SiblingStem(strMain));

    const QDir folder(strFolder.empty() ? QStringLiteral(".") : QString::fromStdString(strFolder));
    // Sorting by name decides which files fill the levels: "tree_LOD1.obj" comes before
    // "tree_LOD2.obj".
    const QStringList astrEntries = folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    int nFilled = 0;
    for (const QString& strEntry : astrEntries)
    {
        if (!IsMeshEntry(strEntry, strStem))
            continue;
        const std::string strCandidate = strFolder + strEntry.toStdString();
        if (strCandidate == strMain || !IsSiblingPath(strCandidate))
            continue;
        if (!bFill)
            return true;
        // Only the path is set; no geometry is read here. With a single sibling, level 2 keeps the
        // file it had.
        mesh.m_vLods[std::size_t(1 + nFilled)].Filename = strCandidate;
        if (++nFilled == 2)
            break;
    }
    return false;
}

bool ComputeScale(const SMeshInfo& mesh, float& fScale)
{
    for (const CAssets::SMeshLod& lod : mesh.m_vLods)
    {
        if (lod.Indices.empty())
            continue;
        const std::size_t nVertices = lod.Vertices.size();
        float fArea = 0.0f;
        for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
        {
            const std::int32_t a = lod.Indices[t];
            const std::int32_t b = lod.Indices[t + 1];
            const std::int32_t c = lod.Indices[t + 2];
            // A triangle with an index outside the vertices adds no area. If this skips them all,
            // the level still answers true with a scale of 0.
            if (a < 0 || b < 0 || c < 0 || std::size_t(a) >= nVertices || std::size_t(b) >= nVertices ||
                std::size_t(c) >= nVertices)
                continue;
            const auto& A = lod.Vertices[std::size_t(a)].TexCoord;
            const auto& B = lod.Vertices[std::size_t(b)].TexCoord;
            const auto& C = lod.Vertices[std::size_t(c)].TexCoord;
            // The cross product of two edges at B is twice the signed area. For (0,0), (1,0),
            // (1,1) it is -1, and the absolute value adds 0.5, so mirrored triangles do not cancel
            // others out.
            const float fCross = (A[0] - B[0]) * (C[1] - B[1]) - (A[1] - B[1]) * (C[0] - B[0]);
            fArea += 0.5f * std::fabs(fCross);
        }
        // Two such triangles filling the unit square give area 1 and scale 1; a square half as
        // wide and high gives 0.25 and scale 0.5.
        fScale = std::sqrt(fArea);
        return true;
    }
    return false;
}

void InitCutoutFromMesh(CAssets::SMesh& mesh)
{
    // Must come first, since the outline, angle and pivot written below would otherwise be reset.
    CAssets::ResetMeshCutouts(mesh);
    constexpr float kfHalfPi = 1.5707964f;
    constexpr std::size_t knMaxPoints = 100;
    float fAngleSum = 0.0f;
    float fPivotU = 0.0f;
    float fPivotV = 0.0f;
    int nCounted = 0;
    // At most three levels are handled, and fewer when the mesh has fewer.
    const std::size_t nLods = std::min<std::size_t>(3, mesh.m_vLods.size());
    for (std::size_t i = 0; i < nLods; ++i)
    {
        CAssets::SMeshLod& lod = mesh.m_vLods[i];
        const std::size_t nVertices = lod.Vertices.size();
        lod.Points.clear();
        // The outline is filled before the triangle checks, so a level that is left out of the
        // average still gets its points.
        for (std::size_t v = 0; v < std::min(nVertices, knMaxPoints); ++v)
            lod.Points.push_back({lod.Vertices[v].TexCoord[0], lod.Vertices[v].TexCoord[1]});
        if (lod.Indices.size() < 3)
            continue;
        const std::int32_t aIndex[3] = {lod.Indices[0], lod.Indices[1], lod.Indices[2]};
        if (std::any_of(std::begin(aIndex), std::end(aIndex),
                        [nVertices](std::int32_t n) { return n < 0 || std::size_t(n) >= nVertices; }))
            continue;
        const SMeshLodVertex& A = lod.Vertices[std::size_t(aIndex[0])];
        const SMeshLodVertex& B = lod.Vertices[std::size_t(aIndex[1])];
        const SMeshLodVertex& C = lod.Vertices[std::size_t(aIndex[2])];
        // The origin projected onto the first triangle's plane, in barycentric weights.
        const SVector3 e1 = B.Position - A.Position;
        const SVector3 e2 = C.Position - A.Position;
        const SVector3 p = SVector3(0.0f, 0.0f, 0.0f) - A.Position;
        const float d11 = e1.Dot(e1);
        const float d12 = e1.Dot(e2);
        const float d22 = e2.Dot(e2);
        const float dp1 = p.Dot(e1);
        const float dp2 = p.Dot(e2);
        // This is the squared length of the cross product of e1 and e2, which is 0 when the
        // corners lie on one line.
        const float den = d22 * d11 - d12 * d12;
        // A degenerate triangle has no plane to project onto.
        if (den == 0.0f || !std::isfinite(den))
            continue;
        // With A (-1,0,0), B (1,0,0) and C (-1,0,2), p is (1,0,0), den is 16, wB is 2 * 4 / 16 =
        // 0.5 and wC is 0, so the pivot lies midway between A's and B's texture coordinates.
        // Weights may leave 0..1 when the origin projects outside the triangle.
        const float wB = (dp1 * d22 - dp2 * d12) / den;
        const float wC = (dp2 * d11 - dp1 * d12) / den;
        const float wA = 1.0f - wB - wC;
        const float fU = wA * A.TexCoord[0] + wB * B.TexCoord[0] + wC * C.TexCoord[0];
        const float fV = wA * A.TexCoord[1] + wB * B.TexCoord[1] + wC * C.TexCoord[1];
        float fSumU = 0.0f;
        float fSumV = 0.0f;
        for (const SMeshLodVertex& vertex : lod.Vertices)
        {
            fSumU += vertex.TexCoord[0] - fU;
            fSumV += vertex.TexCoord[1] - fV;
        }
        // The summed offsets point from the pivot towards the bulk of the vertices. Pointing along
        // +V gives angle 0, along +U about -1.57.
        fAngleSum += std::atan2(fSumV, fSumU) - kfHalfPi;
        fPivotU += fU;
        fPivotV += fV;
        ++nCounted;
    }
    // Avoids dividing by zero; angle and pivot then stay as ResetMeshCutouts left them.
    if (nCounted == 0)
        return;
    for (std::size_t i = 0; i < nLods; ++i)
    {
        CAssets::SMeshLod& lod = mesh.m_vLods[i];
        // The average goes to each handled level, including those that did not count towards it.
        lod.Angle = fAngleSum / float(nCounted);
        lod.PivotX = fPivotU / float(nCounted);
        lod.PivotY = fPivotV / float(nCounted);
    }
}

std::string SafeFileName(const std::string& strName)
{
    std::string strSafe;
    for (const char c : strName)
    {
        // Without the cast, bytes above 0x7f could be negative and be taken for control
        // characters, which would break UTF-8 names.
        const auto u = static_cast<unsigned char>(c);
        const bool bReserved = u < 0x20 || u == 0x7f || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        strSafe += bReserved ? '_' : c;
    }
    // Each pass shortens the text by one character, so the loop ends: "a...b" becomes "a_.b".
    for (std::size_t nDots = strSafe.find(".."); nDots != std::string::npos; nDots = strSafe.find(".."))
        strSafe.replace(nDots, 2, "_");
    if (strSafe.find_first_not_of("._ ") == std::string::npos)
        strSafe = "Mesh";
    return strSafe;
}

std::string SuggestedExportPath(const CAssets::SMesh& mesh, int nLod)
{
    std::string strBase;
    // The sign is tested before the cast, as a negative level would turn into a huge index. A
    // level out of range or without a file falls back to the mesh's name.
    if (nLod >= 0 && std::size_t(nLod) < mesh.m_vLods.size())
        strBase = LodPathWithoutExtension(mesh.m_vLods[std::size_t(nLod)].Filename);
    if (strBase.empty())
        strBase = SafeFileName(mesh.Name);
    return strBase + ".obj";
}

} // namespace MeshLodFiles
