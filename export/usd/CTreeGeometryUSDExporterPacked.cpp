/*
 * Writes mesh data that the mesh packer has already computed, in place of the plain points and
 * streams. WritePackedPoints handles positions and normals, and WritePackedStreams handles the
 * named UV and colour sets. Both read arrays indexed by export vertex and write untimed values, so
 * a packed mesh has no animation samples. The first UV set met is remembered in m_strPackedUvSet
 * for the material readers.
 */
#include "export/usd/CTreeGeometryUSDExporter.h"

#include "export/runtime/SPackedData.h"
#include "export/usd/CUsdaStage.h"
#include "export/usd/UsdPrimNames.h"
#include "geometry/CTreeGeometry.h"

void CTreeGeometryUSDExporter::WritePackedPoints(const SGeometryNode& node, const SPackedData& packed, CUsdaPrim& mesh)
{
    // Packed positions are in export axes already; the node's origin moves with them.
    const SVector3 vecOrigin = m_pGeometry->m_matTransform.Transform(node.m_vecPivot);
    const int nPoints = int(node.m_aPositionIndices.size());
    // Normals are optional. When there are any, they must be as many as the positions, because the
    // loop checks the vertex index against the positions alone.
    const bool bNormals = !packed.m_aNormals.empty();
    std::vector<float> afPoints(std::size_t(nPoints) * 3);
    std::vector<float> afNormals(bNormals ? afPoints.size() : 0);
#pragma omp parallel for schedule(static) if (nPoints >= 4096)
    for (int i = 0; i < nPoints; ++i)
    {
        const std::size_t uVertex = node.m_aPositionIndices[std::size_t(i)];
        // A point whose vertex has no packed data keeps the zeros from the initial fill, so the
        // arrays still match the topology in length.
        if (uVertex >= packed.m_aPositions.size())
            continue;
        const std::array<float, 4>& p = packed.m_aPositions[uVertex];
        const float afOrigin[3] = {vecOrigin.x, vecOrigin.y, vecOrigin.z};
        for (std::size_t c = 0; c < 3; ++c)
        {
            // Only the first three of the four packed components are written. Removing the origin
            // balances the translate op set in WriteMeshData: a position of 5 with an origin of 3
            // is stored as 2.
            afPoints[std::size_t(i) * 3 + c] = p[c] - afOrigin[c];
            if (bNormals)
                afNormals[std::size_t(i) * 3 + c] = packed.m_aNormals[uVertex][c];
        }
    }
    mesh.CreateAttribute("points", "point3f[]").Set(SUsdaValue::MakeFloatArray(std::move(afPoints), 3));
    if (bNormals)
    {
        SUsdaAttribute& normals = mesh.CreateAttribute("normals", "normal3f[]");
        normals.m_strInterpolation = "vertex";
        normals.Set(SUsdaValue::MakeFloatArray(std::move(afNormals), 3));
    }
}

void CTreeGeometryUSDExporter::WritePackedStreams(const SGeometryNode& node, const SPackedData& packed,
                                                  CUsdaPrim& mesh, const std::vector<std::int32_t>& anVertexIndices)
{
    // Set names come from the script: each is made a valid primvar name.
    for (const std::string& strSet : packed.m_aUvSetNames)
    {
        // A name listed without an entry in the map makes at() throw, so the name list and the map
        // must agree.
        const std::vector<std::array<float, 2>>& aValues = packed.m_mapUvSets.at(strSet);
        std::vector<float> afValues;
        afValues.reserve(aValues.size() * 2);
        for (const std::array<float, 2>& uv : aValues)
            afValues.insert(afValues.end(), uv.begin(), uv.end());
        // The first set of the first node that has one wins for the whole export, since a
        // material's reader can name a single primvar.
        if (m_strPackedUvSet.empty())
            m_strPackedUvSet = UsdPrimNames::SanitizePrimName(strSet);
        const std::string strName = "primvars:" + UsdPrimNames::SanitizePrimName(strSet);
        SUsdaAttribute& values = mesh.CreateAttribute(strName, "texCoord2f[]");
        values.m_strInterpolation = "faceVarying";
        values.Set(SUsdaValue::MakeFloatArray(std::move(afValues), 2));
        // Values are per vertex and the corner indices come from WriteTopology, so a set needs one
        // value for each vertex of the node.
        mesh.CreateAttribute(strName + ":indices", "int[]").Set(SUsdaValue::MakeIntArray(anVertexIndices));
    }
    for (const std::string& strSet : packed.m_aColorSetNames)
    {
        const SPackedColorSet& set = packed.m_mapColorSets.at(strSet);
        // Decides the stride and, below, the attribute type, which must agree: 100 points give 400
        // floats with alpha and 300 without.
        const std::size_t uComponents = set.m_bHasAlpha ? 4 : 3;
        // One colour per point: the colour of the point's export vertex.
        std::vector<float> afValues;
        afValues.reserve(node.m_aPositionIndices.size() * uComponents);
        for (const std::uint32_t uVertex : node.m_aPositionIndices)
        {
            // A vertex beyond the set's end gets zeros, including zero alpha, so the count per
            // point stays right.
            const std::array<float, 4> color =
                uVertex < set.m_aValues.size() ? set.m_aValues[uVertex] : std::array<float, 4>{};
            afValues.insert(afValues.end(), color.begin(), color.begin() + std::ptrdiff_t(uComponents));
        }
        SUsdaAttribute& values = mesh.CreateAttribute("primvars:" + UsdPrimNames::SanitizePrimName(strSet),
                                                      set.m_bHasAlpha ? "color4f[]" : "color3f[]");
        values.m_strInterpolation = "vertex";
        values.Set(SUsdaValue::MakeFloatArray(std::move(afValues), int(uComponents)));
    }
}
