/*
 * Turns rows of materials into one textured quad each, hands the quads to an export geometry as
 * batches and has that geometry unwrap them into an atlas. Compute works in a fixed order: options
 * and unwrap settings first, then the batches, then the materials, then the unwrap. The unwrap
 * settings are one shared instance that every call configures again for its model and resolution.
 * The returned layout owns the geometry and the quads, while the geometry keeps plain pointers to
 * the quads and to the settings.
 */
#include "export/CAtlasMakerLayout.h"

#include "framework/SMeshVertex.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"

#include <algorithm>

void SAtlasMakerLayout::BuildQuad(const CAssets& assets, const CAssets::SMaterial& material, bool bFullHeight,
                                  SSkinMesh& quad)
{
    const std::pair<float, float> size = assets.GetMaterialTextureSize(material.ID);
    const float v = bFullHeight ? 2.0f : 1.0f;
    quad.ResizeVertices(4);
    quad.ResizeIndices(6);
    const float afPositions[4][2] = {{0.0f, 0.0f}, {size.first, 0.0f}, {size.first, size.second}, {0.0f, size.second}};
    const float afTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, v}, {0.0f, v}};
    for (int i = 0; i < 4; ++i)
    {
        SMeshVertex& vertex = quad.m_pVertices[i];
        vertex = SMeshVertex();
        vertex.m_vecPosition = SVector3(afPositions[i][0], afPositions[i][1], 0.0f);
        vertex.m_afTexCoords[0] = afTexCoords[i][0];
        vertex.m_afTexCoords[1] = afTexCoords[i][1];
    }
    // Two triangles share the diagonal from corner 0 to corner 2; these six indices are the range
    // 0 to 6 that Compute gives its batch.
    const std::uint32_t auIndices[6] = {0, 1, 2, 0, 2, 3};
    std::copy(auIndices, auIndices + 6, quad.m_pIndices);
}

SAtlasMakerLayout SAtlasMakerLayout::Compute(CTreeModel& model, const std::vector<SRow>& aRows, int nResolution,
                                             const std::string& strFile, const Adjustments& mapAdjustments,
                                             IUnwrapBakeRenderer* pRenderer)
{
    SExportOptions sOptions;
    sOptions.m_bGameExport = true;
    sOptions.m_bAtlasMaterials = true;
    sOptions.m_bIncludeVariations = false;
    sOptions.m_eAtlasInclude = 2;
    sOptions.m_bAtlasAllowSeparate = false;
    sOptions.m_bAtlasAllowVWrapping = true;
    sOptions.m_nAtlasResolution = nResolution;
    if (!strFile.empty())
    {
        const std::size_t uDot = strFile.find_last_of('.');
        const std::size_t uSeparator = strFile.find_last_of("/\\");
        // A dot counts only behind the last separator: "out/atlas.png" gives "png", while
        // "out.v2/atlas" has its dot in the folder name and gives an empty format.
        const bool bExtension = uDot != std::string::npos && (uSeparator == std::string::npos || uDot > uSeparator);
        sOptions.m_strTextureFormat = bExtension ? strFile.substr(uDot + 1) : std::string();
    }
    CUnwrapSettings& settings = CUnwrapSettings::Instance();
    settings.SetModel(&model, 0);
    settings.SetDefaults(nResolution, true);

    SAtlasMakerLayout layout;
    layout.m_pGeometry = std::make_unique<CTreeGeometry>(model, sOptions);
    CTreeGeometry& geometry = *layout.m_pGeometry;
    // No item rotation, and the image is the caller's file.
    geometry.m_bAtlasMakerMode = true;
    geometry.m_pUnwrapSettings = &settings;
    // Sized once before the loop because the batches store addresses of the elements, which a
    // growing vector would move. A skipped row keeps its empty quad, so quad j belongs to row j.
    layout.m_aQuads.resize(aRows.size());
    const CAssets* pAssets = model.GetAssets();
    for (std::size_t j = 0; j < aRows.size() && pAssets != nullptr; ++j)
    {
        const SRow& row = aRows[j];
        if (!row.m_bIncluded || row.m_pMaterial == nullptr)
            continue;
        const int nIndex = pAssets->FindMaterialIndex(row.m_pMaterial->ID);
        // The slider's 0 to 1000 becomes 0 to 1, so the default 500 sets 0.5. This follows
        // SetDefaults, so the row's own weight is set last.
        if (nIndex >= 0)
            settings.SetRowSlider(nIndex, float(row.m_nWeight) / 1000.0f);
        BuildQuad(*pAssets, *row.m_pMaterial, row.m_bFullHeight, layout.m_aQuads[j]);
        SGeometryBatch batch;
        batch.m_eGeometryType = 0;
        batch.m_nMaterialId = row.m_pMaterial->ID;
        batch.m_nPartIndex = int(j);
        batch.m_pMesh = &layout.m_aQuads[j];
        batch.m_nFirstIndex = 0;
        batch.m_nEndIndex = 6;
        geometry.AddBatch(batch);
    }
    geometry.BuildMaterials(nullptr);
    // Without a file no renderer is attached. The pointer is cleared again after the unwrap
    // because the geometry lives on in the returned layout and does not own the renderer.
    geometry.m_pUnwrapBakeRenderer = strFile.empty() ? nullptr : pRenderer;
    geometry.UnwrapGeometry(strFile, nullptr, false, strFile.empty(), &mapAdjustments);
    geometry.m_pUnwrapBakeRenderer = nullptr;
    return layout;
}
