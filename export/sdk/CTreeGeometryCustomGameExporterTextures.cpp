/*
 * Passes the geometry's materials to the shared packing step and records the results for the
 * export. The step calls back per material, and each call appends one writer with the maps it was
 * given.
 */
#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/ExportLodSelection.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "geometry/CTreeGeometry.h"

using namespace ArborvaneDataBuffer::ArborvaneSDK;

bool CTreeGeometryCustomGameExporter::PackTextures()
{
    const int nLodMode = ExportLodSelection::MaterialLodMode(*m_pGeometry);
    RuntimeExportSteps::PackMaterials(
        *m_pGeometry, m_strPath, nLodMode,
        [this](const CAssets::SMaterial& material, bool bBillboard, std::vector<CMaterialMapWriter> aMaps)
        {
            // Writers stand in the order of the calls.
            CMaterialWriter& writer = m_cTreeWriter.m_aMaterials.emplace_back();
            writer.m_strName = material.Name;
            writer.m_bBillboard = bBillboard;
            writer.m_aMaps = std::move(aMaps);
        },
        m_mapMaterialIndices);
    return true;
}
