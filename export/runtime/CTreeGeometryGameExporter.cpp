/*
 * Exports a tree as an .av file by filling one CTreeWriter in memory and saving it at the end. A
 * global instance registers itself under the extension when constructed. Export keeps the path and
 * geometry for the duration of ExportGameEngine8, which adds billboards, trims the levels, packs
 * materials, converts wind, adds each level and saves. These steps share the writer and the
 * material index map, so both are reset before and after an export.
 */
#include "export/runtime/CTreeGeometryGameExporter.h"

#include "export/ArborvaneDataBuffer/GameEngine8/ConvertWind.h"
#include "export/ExportLodSelection.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/SExportVertex.h"
#include "geometry/SGeometryNode.h"
#include "model/CTreeModel.h"

#include <algorithm>

namespace GE8 = ArborvaneDataBuffer::GameEngine8;

namespace
{
CTreeGeometryGameExporter g_gameEngine8Exporter;
} // namespace

CTreeGeometryGameExporter::CTreeGeometryGameExporter()
{
    RegisterGeometryExporter("av", this, true);
}

CTreeGeometryGameExporter::~CTreeGeometryGameExporter()
{
    UnregisterGeometryExporter("av", this);
}

bool CTreeGeometryGameExporter::ReadsModelMeshes(const SExportOptions& sOptions) const
{
    return ExportLodSelection::AsksForBillboards(sOptions);
}

void CTreeGeometryGameExporter::DeclareOptions(std::set<int>& setOptions) const
{
    RuntimeExportSteps::DeclareOptions(setOptions);
}

bool CTreeGeometryGameExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    // The geometry is borrowed for this one call; the pointer is cleared below so that it cannot
    // outlive the caller's object.
    m_pGeometry = &geometry;
    const bool bResult = ExportGameEngine8();
    m_pGeometry = nullptr;
    return bResult;
}

void CTreeGeometryGameExporter::ResetWriter()
{
    m_cTreeWriter = GE8::CTreeWriter();
    // ExportGameEngine8 replaces this with 10 straight after its own reset, so 8 stands only
    // between exports.
    m_cTreeWriter.m_nVersionMajor = 8;
    m_mapMaterialIndex.clear();
    m_bWarnedMaterial = false;
    m_bCancelled = false;
}

bool CTreeGeometryGameExporter::PackTextures()
{
    const int nLodMode = ExportLodSelection::MaterialLodMode(*m_pGeometry);
    RuntimeExportSteps::PackMaterials(
        *m_pGeometry, m_strPath, nLodMode,
        [this](const CAssets::SMaterial& material, bool bBillboard,
               std::vector<ArborvaneDataBuffer::ArborvaneSDK::CMaterialMapWriter> aMaps)
        {
            // The reference is good only until the next emplace_back, which may move the
            // materials; it is not kept beyond this callback.
            GE8::CMaterialWriter& writer = m_cTreeWriter.m_aMaterials.emplace_back();
            writer.m_strName = material.Name;
            writer.m_bTwoSided = material.TwoSided;
            writer.m_bBillboard = bBillboard;
            writer.m_aMaps = std::move(aMaps);
        },
        m_mapMaterialIndex);
    return true;
}

bool CTreeGeometryGameExporter::ExportGameEngine8()
{
    ResetWriter();
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    GE8::CTreeWriter& w = m_cTreeWriter;
    w.m_nVersionMajor = 10;
    w.m_nVersionMinor = 1;
    RuntimeExportSteps::FillTreeInfo(w.m_cTreeInfo, geometry);
    // HasBillboards is asked after this step, so that its answer includes the billboards added
    // here.
    ExportLodSelection::AddBillboards(geometry, m_strPath);
    w.m_bHasBillboards = ExportLodSelection::HasBillboards(geometry);
    ExportLodSelection::TrimLodRoots(geometry);
    // A cancel may already have come during the steps above; packing and the levels are then
    // skipped.
    bool bResult = !RuntimeExportSteps::IsCancelled();
    if (bResult)
    {
        PackTextures();
        // A negative parameter is raised to 0 before the cast, as -1 would otherwise become
        // 4294967295.
        w.m_nLightmapResolution = std::uint32_t(std::max(geometry.GetLightmapParameter(), 0));
        if (geometry.m_pTreeModel != nullptr)
            GE8::ConvertWind(geometry.m_pTreeModel->GetWindState(), o.m_fScale, geometry.m_matTransform, w.m_sWind);
        // The children are counted after TrimLodRoots, so the reserve matches the levels that
        // remain.
        w.m_aLods.reserve(geometry.m_sRoot.m_aChildren.size());
        // A cancelled export writes nothing: a file missing levels would pass for a whole one.
        bResult = RuntimeExportSteps::AddLods(geometry, [this](const SGeometryNode& lodRoot) {
            AddLod(lodRoot);
            return !m_bCancelled;
        });
    }
    // SaveFile is not reached once bResult is false, while the final progress and the reset below
    // run in either case, which frees the packed data after a failure too.
    bResult = bResult && RuntimeExportSteps::SaveFile(w, w.m_aCollisionObjects, w.m_aBones, geometry, m_strPath);
    RuntimeExportSteps::Progress("Exporting geometry", 1.0f);
    ResetWriter();
    return bResult;
}
