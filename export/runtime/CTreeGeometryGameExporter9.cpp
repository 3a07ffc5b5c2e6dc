/*
 * Exports a tree as an .av9 file, collecting everything in one CTreeWriter and saving it in a last
 * step. Export lends the geometry to ExportGameEngine9, which prepares billboards and levels,
 * packs the materials, works out the export box, fills the wind table and then adds the levels.
 * The order matters because wind positions in the vertices are quantised over that box. The
 * writer, box, material map and cancel flag are members shared by the steps, so ResetWriter clears
 * them around each export, carrying only the wind table over.
 */
#include "export/runtime/CTreeGeometryGameExporter9.h"

#include "export/ExportLodSelection.h"
#include "export/runtime/PackerScripts.h"
#include "export/runtime/RuntimeExportSteps.h"
#include "export/sdk/CTreeGeometryCustomGameExporter.h"
#include "framework/SMatrix3x3.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/SGeometryNode.h"
#include "model/CTreeModel.h"
#include "scene/helpers/ZelLight.h"

#include <algorithm>

namespace GE9 = ArborvaneDataBuffer::GameEngine9;

namespace
{
// Its constructor and destructor do the registering, so the exporter is known for as long as this
// global lives.
CTreeGeometryGameExporter9 g_gameEngine9Exporter;

// Speed curves of this file are a tenth of the model's, whatever the export scale.
constexpr float kfWindSpeedFactor = 0.1f;

// Each lookup depends on the one before, and the answer is false as soon as the model, its light
// or the property is absent.
bool FlipsBacksideNormals(const CTreeGeometry& geometry)
{
    ZelLight* pLight = geometry.m_pTreeModel != nullptr ? geometry.m_pTreeModel->GetLight() : nullptr;
    ZelProperty* pFlip = pLight != nullptr ? pLight->FindProperty(u"Rendering:Flip backside normals") : nullptr;
    return pFlip != nullptr && pFlip->GetBool();
}
} // namespace

CTreeGeometryGameExporter9::CTreeGeometryGameExporter9()
{
    RegisterGeometryExporter("av9", this, true);
}

CTreeGeometryGameExporter9::~CTreeGeometryGameExporter9()
{
    UnregisterGeometryExporter("av9", this);
}

bool CTreeGeometryGameExporter9::ReadsModelMeshes(const SExportOptions& sOptions) const
{
    return ExportLodSelection::AsksForBillboards(sOptions);
}

void CTreeGeometryGameExporter9::DeclareOptions(std::set<int>& setOptions) const
{
    RuntimeExportSteps::DeclareOptions(setOptions);
}

bool CTreeGeometryGameExporter9::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    // Borrowed for this call only and cleared below; PackTextures and ExportGameEngine9
    // dereference it without a test, so they must run from here.
    m_pGeometry = &geometry;
    const bool bResult = ExportGameEngine9();
    m_pGeometry = nullptr;
    return bResult;
}

void CTreeGeometryGameExporter9::ResetWriter()
{
    // Every export overwrites all of the wind table's values.
    GE9::CWindConfigSDKWriter wind = std::move(m_cTreeWriter.m_cWind);
    // Assigning a new writer would replace m_cWind with the rest, hence the move out before this
    // line and back after it.
    m_cTreeWriter = GE9::CTreeWriter();
    m_cTreeWriter.m_cWind = std::move(wind);
    m_mapMaterialIndex.clear();
    // Node bounds are merged into this member, so a box left from an earlier export would widen
    // the next one.
    m_boxExport = SBox();
    m_bWarnedMaterial = false;
    m_bCancelled = false;
}

bool CTreeGeometryGameExporter9::PackTextures()
{
    const std::string& strPacking = m_pGeometry->m_sOptions.m_strTexturePacking;
    // An empty option means the default packer, and leading underscores are taken off whichever
    // name is chosen.
    m_cTreeWriter.m_strTexturePacking = RuntimeExportSteps::WithoutLeadingUnderscores(
        strPacking.empty() ? CTreeGeometryCustomGameExporter::kszDefaultTexturePacker : strPacking);
    // Read once from the light, so every material of the file gets the same flag.
    const bool bFlip = FlipsBacksideNormals(*m_pGeometry);
    const int nLodMode = ExportLodSelection::MaterialLodMode(*m_pGeometry);
    RuntimeExportSteps::PackMaterials(
        *m_pGeometry, m_strPath, nLodMode,
        [this, bFlip](const CAssets::SMaterial& material, bool bBillboard,
                      std::vector<ArborvaneDataBuffer::ArborvaneSDK::CMaterialMapWriter> aMaps)
        {
            GE9::CMaterialWriter& writer = m_cTreeWriter.m_aMaterials.emplace_back();
            writer.m_strName = material.Name;
            writer.m_bTwoSided = material.TwoSided;
            writer.m_bFlipNormalsOnBackside = bFlip;
            writer.m_bBillboard = bBillboard;
            // The maps arrive by value and are moved on, which spares a copy of the list for each
            // material.
            writer.m_aMaps = std::move(aMaps);
        },
        m_mapMaterialIndex);
    return true;
}

bool CTreeGeometryGameExporter9::ExportGameEngine9()
{
    ResetWriter();
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    GE9::CTreeWriter& w = m_cTreeWriter;
    w.m_nVersionMajor = 10;
    w.m_nVersionMinor = 1;
    RuntimeExportSteps::FillTreeInfo(w.m_cTreeInfo, geometry);
    ExportLodSelection::AddBillboards(geometry, m_strPath);
    // Filled after AddBillboards and before TrimLodRoots, so the information is taken with the
    // added billboards in place and the levels not yet trimmed.
    ExportLodSelection::FillBillboardInfo(w.m_cBillboardInfo, geometry);
    ExportLodSelection::TrimLodRoots(geometry);
    // A cancel during the billboard step skips all the packing below and leads straight to the
    // reset.
    bool bResult = !RuntimeExportSteps::IsCancelled();
    if (bResult)
    {
        PackTextures();
        // The box has to be complete before AddLods. It is merged in the model's axes first and
        // only then turned into export axes.
        PackerScripts::MergeNodeBounds(geometry.m_sRoot, m_boxExport, true);
        // If no bounds were merged the box is still invalid, and it is left as it is instead of
        // being transformed.
        if (m_boxExport.IsValid())
            m_boxExport.Transform3x3(geometry.m_matTransform);
        // The minimum corner comes first, then the maximum: a box from (-1, -2, 0) to (1, 2, 9) is
        // stored as -1, -2, 0, 1, 2, 9.
        w.m_boxExtents = {m_boxExport.m_vecMin.x, m_boxExport.m_vecMin.y, m_boxExport.m_vecMin.z,
                          m_boxExport.m_vecMax.x, m_boxExport.m_vecMax.y, m_boxExport.m_vecMax.z};
        // The cast to unsigned would turn -1 into 4294967295, so negative values become 0 first.
        w.m_nLightmapResolution = std::uint32_t(std::max(geometry.GetLightmapParameter(), 0));
        if (geometry.m_pTreeModel != nullptr)
        {
            const SWindAnimationState& state = geometry.m_pTreeModel->GetWindState();
            // The strength is assigned after this call, so that the target value is what stands in
            // the table at the end.
            CTreeGeometryCustomGameExporter::FillWindConfig(state, w.m_cWind, o.m_fScale, kfWindSpeedFactor, false);
            // Where the strength settles: the viewport's ramp towards it depends on the clock.
            w.m_cWind.m_fStrength = state.m_fTargetStrength;
        }
        // Taken after TrimLodRoots, so room is made only for the levels that are left.
        w.m_aLods.reserve(geometry.m_sRoot.m_aChildren.size());
        // A cancelled export writes nothing: a file missing levels would pass for a whole one.
        bResult = RuntimeExportSteps::AddLods(geometry, [this](const SGeometryNode& lodRoot) {
            AddLod(lodRoot);
            return !m_bCancelled;
        });
    }
    // Nothing is written once bResult is false; the progress report and the reset still follow, so
    // a failed export leaves no levels or materials in the writer.
    bResult = bResult && RuntimeExportSteps::SaveFile(w, w.m_aCollisionObjects, w.m_aBones, geometry, m_strPath);
    RuntimeExportSteps::Progress("Exporting geometry", 1.0f);
    ResetWriter();
    return bResult;
}
