/*
 * Builds a bowed, textured grid in the preview camera's space, carries each vertex back into the
 * file's space, joins the grid into triangles and writes it all as one raw binary mesh. The index
 * loop relies on the row-by-row order in which the vertices were pushed.
 */
#include "app/tools/InstalledDataPreviewShape.h"

#include "framework/SMatrix4x4.h"
#include "framework/SMeshVertex.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <vector>

bool WriteMaterialPreviewShape(const QString& strAppDataFolder)
{
    // The preview moves the file's points by (0, -0.125, -1) and turns them -27 degrees about x;
    // the card is made where the camera sees it and carried back through the inverse.
    SMatrix4x4 back;
    back.RotateAxis(SVector3(1.0f, 0.0f, 0.0f), 27.0f);
    const SVector3 vOffset(0.0f, 0.125f, 1.0f);
    // 16 cells a side make 17 x 17 = 289 vertices and 16 x 16 x 6 = 1536 indices.
    constexpr int c_nCells = 16;
    constexpr float c_fHalf = 0.75f;
    std::vector<SMeshVertex> aVertices;
    for (int j = 0; j <= c_nCells; ++j)
    {
        for (int i = 0; i <= c_nCells; ++i)
        {
            const float u = float(i) / float(c_nCells);
            const float v = float(j) / float(c_nCells);
            // Maps 0..1 onto -0.75..0.75: u = 0.25 gives x = -0.375.
            const float x = (2.0f * u - 1.0f) * c_fHalf;
            const float z = (2.0f * v - 1.0f) * c_fHalf;
            // Bowed away from the camera (which looks along -y), so the light runs across it.
            const float y = -0.2f * (x * x + z * z);
            // Perpendicular to the bow, whose slope along x is -0.4x; a corner gives (0.3, 1, 0.3)
            // before normalizing.
            SVector3 vNormal(0.4f * x, 1.0f, 0.4f * z);
            vNormal.Normalize();
            SMeshVertex vertex;
            vertex.Init();
            // The preview moves and then turns, so its inverse turns first and moves last.
            // Directions below take only the turn.
            vertex.m_vecPosition = back.TransformPoint(SVector3(x, y, z)) + vOffset;
            vertex.m_vecNormal = back.TransformDirection(vNormal);
            vertex.m_vecBinormal = back.TransformDirection(SVector3(0.0f, 0.0f, 1.0f));
            vertex.m_vecTangent = back.TransformDirection(SVector3(1.0f, 0.0f, 0.0f));
            vertex.m_afTexCoords[0] = u;
            vertex.m_afTexCoords[1] = v;
            aVertices.push_back(vertex);
        }
    }
    std::vector<std::uint32_t> aIndices;
    for (int j = 0; j < c_nCells; ++j)
    {
        for (int i = 0; i < c_nCells; ++i)
        {
            // With j = 1 and i = 2 the cell's corners are 19, 20, 36 and 37.
            const std::uint32_t a = std::uint32_t(j * (c_nCells + 1) + i);
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + std::uint32_t(c_nCells + 1);
            const std::uint32_t d = c + 1;
            // Counter-clockwise seen from the normal's side (+y towards the camera).
            for (std::uint32_t n : {a, c, b, b, c, d})
                aIndices.push_back(n);
        }
    }

    const QString strFolder = strAppDataFolder + QStringLiteral("/Asset Bars");
    // The result goes unchecked because a missing folder makes the open below fail.
    QDir().mkpath(strFolder);
    QFile file(strFolder + QStringLiteral("/material_tex.skd"));
    const std::uint32_t nVertices = std::uint32_t(aVertices.size());
    const std::uint32_t nIndices = std::uint32_t(aIndices.size());
    // The order of the writes is the file's layout: vertex count, vertices, index count, indices.
    // Vertices go out as they lie in memory, so changing SMeshVertex changes the format. The first
    // failed or short write skips the rest.
    const bool bWritten =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(reinterpret_cast<const char*>(&nVertices), 4) == 4 &&
        file.write(reinterpret_cast<const char*>(aVertices.data()), qint64(nVertices * sizeof(SMeshVertex))) ==
            qint64(nVertices * sizeof(SMeshVertex)) &&
        file.write(reinterpret_cast<const char*>(&nIndices), 4) == 4 &&
        file.write(reinterpret_cast<const char*>(aIndices.data()), qint64(nIndices * 4)) == qint64(nIndices * 4);
    if (!bWritten)
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(file.fileName()));
    return bWritten;
}
