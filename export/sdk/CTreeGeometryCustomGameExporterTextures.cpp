#include "export/sdk/CTreeGeometryCustomGameExporter.h"

#include "export/ExportMaterialSteps.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/SPackedTexture.h"

#include <QString>

#include <algorithm>

using namespace ArborvaneDataBuffer::ArborvaneSDK;

bool CTreeGeometryCustomGameExporter::PackTextures()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const auto Progress = [pApp](float fFraction) {
        if (pApp != nullptr)
            pApp->ReportExportProgress(QStringLiteral("Packing textures"), fFraction);
    };
    Progress(0.0f);
    // Without rendered billboards the kept levels are ordinary geometry, whatever the LOD mode asked.
    const int nLodMode = m_cTreeWriter.m_cBillboardInfo.m_bHasBillboards ? m_pGeometry->m_sOptions.m_eGroupingLod
                                                                         : std::min(m_pGeometry->m_sOptions.m_eGroupingLod, 1);
    const std::size_t uMaterials = m_pGeometry->m_mapMaterials.size();
    std::size_t k = 0;
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        Progress(float(k++) / float(uMaterials));
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        const std::uint32_t uIndex = std::uint32_t(m_cTreeWriter.m_aMaterials.size());
        CMaterialWriter& writer = m_cTreeWriter.m_aMaterials.emplace_back();
        writer.m_strName = material.Name;
        writer.m_bBillboard = material.Name.find("_Billboard_Mat") != std::string::npos;
        // Without a renderer for the packer (no graphics context) the material lists no maps.
        std::vector<SPackedTexture> aOutputs;
        if (m_pGeometry->m_pTexturePackRenderer != nullptr &&
            m_pGeometry->PackTextures(material, m_strPath, aOutputs, false, nullptr))
            for (const SPackedTexture& output : aOutputs)
            {
                CMaterialMapWriter& map = writer.m_aMaps.emplace_back();
                map.m_bUsed = output.m_bUsed;
                map.m_strFile = output.m_strFile;
                map.m_afColor = output.m_afColor;
            }
        m_mapMaterialIndices[std::uint32_t(nId)] = uIndex;
    }
    Progress(1.0f);
    return true;
}
