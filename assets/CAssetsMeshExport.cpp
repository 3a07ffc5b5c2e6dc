#include "assets/CAssets.h"

#include "assets/MeshFileReaders.h"
#include "assets/SMeshLod.h"
#include "framework/FloatText.h"
#include "framework/ZelSysApp.h"

#include <QSaveFile>
#include <QString>

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// "%g": six significant digits, always with a "." whatever locale Qt has set.
void AppendReal(std::string& strOut, float fValue)
{
    char achText[32];
    strOut.append(achText, WriteFloatG6(achText, fValue));
}

void AppendInt(std::string& strOut, std::int64_t nValue)
{
    char achText[24];
    const std::to_chars_result result = std::to_chars(achText, achText + sizeof(achText), nValue);
    strOut.append(achText, result.ptr);
}

// Values separated by blanks, then chEnd.
void AppendReals(std::string& strOut, std::initializer_list<float> afValues, char chEnd)
{
    bool bFirst = true;
    for (const float fValue : afValues)
    {
        if (!bFirst)
            strOut += ' ';
        AppendReal(strOut, fValue);
        bFirst = false;
    }
    strOut += chEnd;
}

// " i/i/i": vertex i was written as the i-th "v", "vt" and "vn" alike.
void AppendCorner(std::string& strOut, std::int32_t nVertex)
{
    for (int k = 0; k < 3; ++k)
    {
        strOut += k == 0 ? ' ' : '/';
        AppendInt(strOut, std::int64_t(nVertex) + 1);
    }
}

bool IsVertex(std::int32_t nIndex, std::size_t nVertices)
{
    return nIndex >= 0 && std::size_t(nIndex) < nVertices;
}

} // namespace

bool CAssets::ExportMeshToObj(const SMeshInfo& mesh, const SMeshLod& lod, const std::string& strPath,
                              bool bLeafQuads)
{
    if (strPath.empty() || mesh.m_vLods.empty())
        return false;

    // Back to file units: levels of a unitized mesh have their own radius, the others level 0's.
    const bool bLodZero = &lod == &mesh.m_vLods[0];
    const float a = mesh.Unitized && !bLodZero ? lod.OrigScale : mesh.m_vLods[0].OrigScale;
    const std::vector<SMeshLodVertex>& aVertices = lod.Vertices;
    const std::size_t nVertices = aVertices.size();

    std::string strText;
    if (GetMeshFileExtension(strPath) == "AVM")
    {
        // Three corner lines per triangle; a triangle that names a missing vertex cannot be written.
        std::int64_t nTriangles = 0;
        for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
        {
            if (IsVertex(lod.Indices[t], nVertices) && IsVertex(lod.Indices[t + 1], nVertices) &&
                IsVertex(lod.Indices[t + 2], nVertices))
                ++nTriangles;
        }
        AppendInt(strText, nTriangles);
        strText += '\n';
        for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
        {
            if (!IsVertex(lod.Indices[t], nVertices) || !IsVertex(lod.Indices[t + 1], nVertices) ||
                !IsVertex(lod.Indices[t + 2], nVertices))
                continue;
            for (int c = 0; c < 3; ++c)
            {
                const SMeshLodVertex& v = aVertices[lod.Indices[t + c]];
                AppendReals(strText, {v.Position.x * a, v.Position.y * a, v.Position.z * a}, ' ');
                AppendReals(strText, {v.Normal.x, v.Normal.y, v.Normal.z}, ' ');
                AppendReals(strText, {v.TexCoord[0], v.TexCoord[1]}, ' ');
                AppendReals(strText, {v.TexCoord2[0], v.TexCoord2[1]}, ' ');
                AppendReals(strText, {v.Color.x, v.Color.y, v.Color.z}, '\n');
            }
        }
    }
    else
    {
        for (const SMeshLodVertex& v : aVertices)
        {
            strText += "v ";
            AppendReals(strText, {v.Position.x * a, v.Position.y * a, v.Position.z * a}, '\n');
            strText += "vn ";
            AppendReals(strText, {v.Normal.x, v.Normal.y, v.Normal.z}, '\n');
            strText += "vt ";
            AppendReals(strText, {v.TexCoord[0], v.TexCoord[1]}, '\n');
        }
        if (bLeafQuads)
        {
            for (std::size_t q = 0; q + 3 < lod.QuadIndices.size(); q += 4)
            {
                const std::int32_t* p = &lod.QuadIndices[q];
                strText += 'f';
                AppendCorner(strText, p[0]);
                AppendCorner(strText, p[1]);
                AppendCorner(strText, p[2]);
                // A quad whose last two corners are equal stands for a triangle.
                if (p[2] != p[3])
                    AppendCorner(strText, p[3]);
                strText += '\n';
            }
        }
        else
        {
            for (std::size_t t = 0; t + 2 < lod.Indices.size(); t += 3)
            {
                strText += 'f';
                for (int c = 0; c < 3; ++c)
                    AppendCorner(strText, lod.Indices[t + c]);
                strText += '\n';
            }
        }
    }

    // Written beside and swapped in whole, so a failed export leaves an earlier file as it was
    // and is reported rather than passed off as saved.
    QSaveFile file(QString::fromUtf8(strPath.c_str()));
    const bool bSaved = file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                        file.write(strText.data(), qint64(strText.size())) == qint64(strText.size()) && file.commit();
    if (!bSaved)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error> Could not save file [%s]\n", strPath.c_str());
    return bSaved;
}
