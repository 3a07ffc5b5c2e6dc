#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/runtime/RuntimeExportSteps.h"
#include "geometry/CTreeGeometry.h"

#include <algorithm>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

bool CTreeGeometryCustomGameExporter::PackTextures()
{
    // Without rendered billboards the kept levels are ordinary geometry, whatever the LOD mode asked.
    const int nLodMode = m_cTreeWriter.m_cBillboardInfo.m_bHasBillboards ? m_pGeometry->m_sOptions.m_eGroupingLod
                                                                         : std::min(m_pGeometry->m_sOptions.m_eGroupingLod, 1);
    RuntimeExportSteps::PackMaterials(
        *m_pGeometry, m_strPath, nLodMode,
        [this](const CAssets::SMaterial& material, bool bBillboard, std::vector<CMaterialMapWriter> aMaps)
        {
            CMaterialWriter& writer = m_cTreeWriter.m_aMaterials.emplace_back();
            writer.m_strName = material.Name;
            writer.m_bBillboard = bBillboard;
            writer.m_aMaps = std::move(aMaps);
        },
        m_mapMaterialIndices);
    return true;
}
