/*
 * Applies the LOD mode of an export to its geometry and reports what billboards it has. Mode 0
 * keeps the first root, 1 keeps all, 2 adds billboards and 3 wants billboards alone. For mode 3 to
 * keep the billboard level, AddBillboards has to run before TrimLodRoots.
 */
#include "export/ExportLodSelection.h"

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CBillboardInfoWriter.h"
#include "export/ExportPaths.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "nodes/SExportOptions.h"

#include <algorithm>
#include <vector>

void ExportLodSelection::TrimLodRoots(CTreeGeometry& geometry)
{
    std::vector<SGeometryNode*>& apRoots = geometry.m_sRoot.m_aChildren;
    const int nMode = geometry.m_sOptions.m_eGroupingLod;
    // With three roots, mode 0 removes the third and then the second, mode 3 the first and then
    // the second. The last one left is not removed, even in mode 3 without billboards.
    while ((nMode == 0 || nMode == 3) && apRoots.size() > 1)
    {
        const auto it = nMode == 3 ? apRoots.begin() : apRoots.end() - 1;
        SGeometryNode* pRoot = *it;
        apRoots.erase(it);
        pRoot->Clear();
        delete pRoot;
    }
    geometry.CountGeometryNodes();
}

void ExportLodSelection::AddBillboards(CTreeGeometry& geometry, const std::string& strPath)
{
    if (!AsksForBillboards(geometry.m_sOptions))
        return;
    if (geometry.m_pBillboardRenderer == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Billboards need OpenGL: [%s] has no billboard level of detail.\n",
                                strPath.c_str());
        return;
    }
    geometry.ExportBillboards(ExportPaths::BaseName(strPath), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

bool ExportLodSelection::AsksForBillboards(const SExportOptions& sOptions)
{
    return sOptions.m_eGroupingLod == 2 || sOptions.m_eGroupingLod == 3;
}

bool ExportLodSelection::HasBillboards(const CTreeGeometry& geometry)
{
    for (const auto& [nId, material] : geometry.m_mapMaterials)
        if (material.Name.find("_Billboard_Mat") != std::string::npos)
            return true;
    return false;
}

void ExportLodSelection::FillBillboardInfo(ArborvaneDataBuffer::ArborvaneSDK::CBillboardInfoWriter& info,
                                           const CTreeGeometry& geometry)
{
    info.m_bHasBillboards = HasBillboards(geometry);
    info.m_bTopDown = info.m_bHasBillboards && geometry.m_sOptions.m_bBillboardTopDown;
    // A negative count becomes 0 before the cast, which would turn -1 into 4294967295.
    info.m_nFaces = info.m_bHasBillboards ? std::uint32_t(std::max(geometry.m_sOptions.m_nBillboardCount, 0)) : 0;
}

int ExportLodSelection::MaterialLodMode(const CTreeGeometry& geometry)
{
    const int nMode = geometry.m_sOptions.m_eGroupingLod;
    // Without billboards modes 2 and 3 become 1; with 3, IsGameMaterialExported would refuse the
    // ordinary materials.
    return HasBillboards(geometry) ? nMode : std::min(nMode, 1);
}
