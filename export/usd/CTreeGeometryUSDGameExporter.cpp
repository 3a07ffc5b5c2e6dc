/*
 * Exports the tree as USD for games, with vertices from the mesh packer and textures packed per
 * material. The base exporter drives the run: BeginExport resets state and prepares the geometry,
 * StartNode packs one node before it is written, WriteUsdGameMaterials writes the materials, and
 * FinishNodes settles the results. A packing failure is remembered, stops the node walk and makes
 * FinishNodes reject the export. Material data also goes to a side file, which is closed on
 * success and discarded on a packing failure.
 */
#include "export/usd/CTreeGeometryUSDGameExporter.h"

#include "export/ExportLodSelection.h"
#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "export/usd/CUsdaStage.h"
#include "export/usd/UsdPrimNames.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/SPackedTexture.h"

#include <QScopeGuard>
#include <QString>

#include <algorithm>

namespace
{
// Construction registers the exporter under "usd", so this one object serves repeated exports and
// must have its state reset for each.
CTreeGeometryUSDGameExporter g_usdGameExporter;
} // namespace

CTreeGeometryUSDGameExporter::CTreeGeometryUSDGameExporter() : CTreeGeometryUSDExporter(false)
{
    RegisterGeometryExporter("usd", this, true);
}

CTreeGeometryUSDGameExporter::~CTreeGeometryUSDGameExporter()
{
    UnregisterGeometryExporter("usd", this);
}

bool CTreeGeometryUSDGameExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    // The guard runs on every way out, exceptions included, so the packing begun in StartNode is
    // finished before the caller gets the geometry back.
    const auto finish = qScopeGuard([this] { m_meshPacker.FinishPackAhead(); });
    return CTreeGeometryUSDExporter::Export(geometry, strPath);
}

bool CTreeGeometryUSDGameExporter::ReadsModelMeshes(const SExportOptions& sOptions) const
{
    return ExportLodSelection::AsksForBillboards(sOptions);
}

void CTreeGeometryUSDGameExporter::DeclareOptions(std::set<int>& setOptions) const
{
    // Both ranges below include their end values, so 27, 29 and 30 are not declared.
    for (int nId : {5, 6, 28, 48, 59})
        setOptions.insert(nId);
    for (int nId = 11; nId <= 26; ++nId)
        setOptions.insert(nId);
    for (int nId = 31; nId <= 38; ++nId)
        setOptions.insert(nId);
}

bool CTreeGeometryUSDGameExporter::BeginExport()
{
    m_nNodesWritten = 0;
    m_bPackingFailed = false;
    m_strPackingFailed.clear();
    m_packed.Clear();
    m_sideFile.Discard();
    // When the packer cannot open, the export ends before billboards are added or LOD roots
    // trimmed.
    if (!m_meshPacker.Open(m_pGeometry))
        return false;
    ExportLodSelection::AddBillboards(*m_pGeometry, m_strPath);
    ExportLodSelection::TrimLodRoots(*m_pGeometry);
    return true;
}

bool CTreeGeometryUSDGameExporter::StartNode(SGeometryNode& node)
{
    // Packed while the root's materials are written, which change no node.
    if (&node == &m_pGeometry->m_sRoot && m_nNodesWritten == 0)
        m_meshPacker.StartPackAhead(node);
    // Cleared per node, so a node without vertices cannot pick up the arrays of the one before it.
    m_packed.Clear();
    if (m_bPackingFailed)
        return false;
    // WriteNode treats false like a cancel, so the flag and the node's name are kept for
    // FinishNodes to tell a failure from a user's cancel.
    if (!node.m_aVertices.empty() && !m_meshPacker.PackVertices(node, m_packed))
    {
        m_bPackingFailed = true;
        m_strPackingFailed = node.m_strName;
        return false;
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"),
                                   float(m_nNodesWritten) / float(std::max<std::uint32_t>(1, m_pGeometry->m_nNodeCount)));
    ++m_nNodesWritten;
    return true;
}

// Completes what could not be known earlier and returns whether the export stands.
bool CTreeGeometryUSDGameExporter::FinishNodes()
{
    m_packed.Clear();
    // Materials are written at the root before any UV stream, so their readers start with "st".
    // Here they are pointed at the packed set's real name; without such a set, "st" remains.
    if (!m_strPackedUvSet.empty())
        for (const std::string& strReader : m_astrReaders)
            if (CUsdaPrim* pReader = m_pStage->GetPrim(strReader))
                pReader->CreateAttribute("inputs:varname", "string").Set(SUsdaValue::MakeString(m_strPackedUvSet));
    m_astrReaders.clear();
    if (!m_bPackingFailed)
    {
        // A side file that fails to close brings a warning only, and the USD export still counts
        // as successful.
        if (m_sideFile.IsOpen() && !m_sideFile.Close())
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The game material file [%s] could not be written.\n",
                                    (ExportPaths::Stem(m_strPath) + ".avgmat").c_str());
        return true;
    }
    m_sideFile.Discard();
    // Zeros in place of the script's streams would pass for a sound file.
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[%s] was not written: the mesh packer failed on node \"%s\".\n",
                            m_strPath.c_str(), m_strPackingFailed.c_str());
    return false;
}

void CTreeGeometryUSDGameExporter::WriteUsdGameMaterials(const std::string& strRootPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const auto Progress = [pApp](float fFraction) {
        if (pApp != nullptr)
            pApp->ReportExportProgress(QStringLiteral("Packing textures"), fFraction);
    };
    Progress(0.0f);
    CTreeGeometry& geometry = *m_pGeometry;
    CXmlStreamWriter& sideFile = m_sideFile;
    geometry.WriteGameMaterialFile(sideFile, ExportPaths::Stem(m_strPath) + ".avgmat");
    m_pStage->DefinePrim(PrimPath(strRootPath + "/Materials"), "Scope");
    const int nLodMode = geometry.m_sOptions.m_eGroupingLod;
    const std::size_t uMaterials = geometry.m_mapMaterials.size();
    std::size_t k = 0;
    for (auto& [nId, material] : geometry.m_mapMaterials)
    {
        // Done before the skips below, because WriteSubsets uses the cleaned name even for a
        // material that gets no prims.
        material.Name = UsdPrimNames::SanitizePrimName(material.Name);
        // The counter moves for skipped materials too, so four materials report 0, 0.25, 0.5 and
        // 0.75 whatever is left out.
        Progress(float(k++) / float(uMaterials));
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        // Without a renderer for the packer (no graphics context) the material names no maps.
        std::vector<SPackedTexture> aOutputs;
        std::vector<std::string> astrSuffixes;
        // A material whose textures failed to pack is left out: no side-file entry, no prims.
        if (geometry.m_pTexturePackRenderer != nullptr &&
            !geometry.PackTextures(material, m_strPath, aOutputs, true, &astrSuffixes))
            continue;
        if (sideFile.IsOpen())
            geometry.WriteGameMaterial(sideFile, material, aOutputs,
                                       material.Name.find("_Billboard_Mat") != std::string::npos);
        const std::string strMaterial = PrimPath(strRootPath + "/Materials/" + material.Name);
        m_mapMaterials[nId] = strMaterial;
        if (strMaterial.empty())
            continue;
        const std::string strReader = strMaterial + "/stReader";
        const std::string strSurface = strMaterial + "/" + material.Name + "Shader";
        CUsdaPrim* pSurface = DefineMaterialPrims(strMaterial, material, strReader, strSurface);
        if (pSurface == nullptr)
            continue;
        // Recorded so that FinishNodes can rename the primvar it reads.
        m_astrReaders.push_back(strReader);
        // Outputs and suffixes are paired by position, stopping at the shorter list. With no
        // renderer both are empty and the surface gets no textures.
        for (std::size_t j = 0; j < aOutputs.size() && j < astrSuffixes.size(); ++j)
            if (aOutputs[j].m_bUsed)
                WriteUsdPackedTexture(strMaterial, material.Name, astrSuffixes[j], aOutputs[j].m_strFile, strReader,
                                      *pSurface);
        pSurface->CreateAttribute("outputs:surface", "token");
        m_pStage->GetPrim(strMaterial)->CreateAttribute("outputs:surface", "token").Connect(strSurface + ".outputs:surface");
    }
    Progress(1.0f);
}
