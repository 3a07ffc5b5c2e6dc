#include "export/obj/CTreeGeometryOBJGameExporter.h"

#include "export/ExportLodSelection.h"
#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/SGeometryNode.h"
#include "geometry/textures/SPackedTexture.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace
{
CTreeGeometryOBJGameExporter g_objGameExporter;

bool ObjGameCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

// A run that ends with this export reads a written level no more: its vertices and faces make
// room for the maps' largest inputs.
void ReleaseWrittenLevel(SGeometryNode& node)
{
    for (SGeometryNode* pChild : node.m_aChildren)
        ReleaseWrittenLevel(*pChild);
    SGeometryNode::VertexList().swap(node.m_aVertices);
    decltype(node.m_mapFaces)().swap(node.m_mapFaces);
    decltype(node.m_aPositionIndices)().swap(node.m_aPositionIndices);
}

// Packing the material reads bakes the export holds in memory.
bool ReadsHeldBakes(const CTreeGeometry& geometry, const CAssets::SMaterial& material)
{
    return std::any_of(std::begin(material.Maps), std::end(material.Maps), [&](const CAssets::STextureSlot& slot) {
        return geometry.m_mapHeldBakes.count(slot.TexFilename) != 0;
    });
}

// The packed maps are named after their materials: with the names in their OBJ form, the maps on
// disk are the ones the library names.
void UseObjMaterialNames(CTreeGeometry& geometry)
{
    for (auto& [nId, material] : geometry.m_mapMaterials)
        material.Name = ExportPaths::ObjName(material.Name);
    std::map<std::string, CAssets::SMaterial*> mapByName;
    for (const auto& [strName, pMaterial] : geometry.m_mapMaterialsByName)
        mapByName[pMaterial != nullptr ? pMaterial->Name : ExportPaths::ObjName(strName)] = pMaterial;
    geometry.m_mapMaterialsByName.swap(mapByName);
}

void ObjGameProgress(const char* pText, float fFraction)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QString::fromLatin1(pText), fFraction);
}
} // namespace

CTreeGeometryOBJGameExporter::CTreeGeometryOBJGameExporter()
{
    RegisterGeometryExporter("obj", this, true);
}

CTreeGeometryOBJGameExporter::~CTreeGeometryOBJGameExporter()
{
    UnregisterGeometryExporter("obj", this);
}

void CTreeGeometryOBJGameExporter::DeclareOptions(std::set<int>& setOptions) const
{
    setOptions.insert(5);
    for (int nId = 14; nId <= 26; ++nId)
        setOptions.insert(nId);
    setOptions.insert(28);
    for (int nId = 31; nId <= 38; ++nId)
        setOptions.insert(nId);
}

std::string CTreeGeometryOBJGameExporter::FileStem(const std::string& strStem) const
{
    return ExportPaths::ObjName(strStem);
}

bool CTreeGeometryOBJGameExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    m_pGeometry = nullptr;
    return bResult;
}

bool CTreeGeometryOBJGameExporter::ReadsModelMeshes(const SExportOptions& sOptions) const
{
    return ExportLodSelection::AsksForBillboards(sOptions);
}

std::string CTreeGeometryOBJGameExporter::LodFileName(const std::string& strPath, int nIndex)
{
    if (nIndex == 0)
        return strPath;
    return ExportPaths::Stem(strPath) + "_LOD" + std::to_string(nIndex) + ".obj";
}

bool CTreeGeometryOBJGameExporter::ExportGeometry()
{
    const int nLodMode = m_pGeometry->m_sOptions.m_eGroupingLod;
    ExportLodSelection::AddBillboards(*m_pGeometry, m_strPath);
    ExportLodSelection::TrimLodRoots(*m_pGeometry);
    UseObjMaterialNames(*m_pGeometry);

    const std::string strStem = ExportPaths::Stem(m_strPath);
    CXmlStreamWriter materialWriter;
    m_pGeometry->WriteGameMaterialFile(materialWriter, strStem + ".avgmat");

    CExportTextFile library;
    if (!library.Open(ExportPaths::Folder(m_strPath) + ExportPaths::MaterialLibraryName(m_strPath)))
    {
        materialWriter.Discard();
        return false;
    }
    library.WriteLiteral("# Wavefront Object Material File\n");
    library.WriteLiteral("# Generated using Arborvane tools\n\n");

    // The levels' text reads nothing that packing changes: while the card packs, it is written and
    // synced on a thread of its own, which asks only the flag raised here, since the application's
    // poll runs the event loop. Without packing it is written here afterwards, as the application
    // is asked. Every LOD file is kept under its temporary name until all are complete.
    const bool bPacks = m_pGeometry->m_pTexturePackRenderer != nullptr;
    const std::string strLibraryName = ExportPaths::MaterialLibraryName(m_strPath);
    std::vector<std::unique_ptr<SObjWriter>> apFiles;
    std::atomic<bool> bStop = false;
    // Where the levels are released as they are written, packing waits for that before it reads
    // its largest inputs.
    std::promise<void> levelsReleased;
    const std::future<void> released = levelsReleased.get_future();
    const auto writeLevels = [this, &apFiles, &bStop, &strLibraryName, &levelsReleased, bPacks] {
        std::uint32_t nNodesWritten = 0;
        const std::size_t uLevels = m_pGeometry->m_sRoot.m_aChildren.size();
        bool bWritten = true;
        for (std::size_t i = 0; i < uLevels && bWritten; ++i)
        {
            auto pFile = std::make_unique<SObjWriter>();
            pFile->m_pGeometry = m_pGeometry;
            pFile->m_pStop = bPacks ? &bStop : nullptr;
            pFile->m_nNodesWritten = nNodesWritten;
            bWritten = pFile->Open(LodFileName(m_strPath, int(i)), strLibraryName) &&
                       pFile->WriteNode(*m_pGeometry->m_sRoot.m_aChildren[i]);
            // Its text is all out of the nodes now: the sync below needs only the file.
            if (bWritten && m_pGeometry->m_bReleaseConvertedMeshes)
                ReleaseWrittenLevel(*m_pGeometry->m_sRoot.m_aChildren[i]);
            if (!bWritten || i + 1 == uLevels)
                levelsReleased.set_value();
            if (!bWritten)
                break;
            pFile->m_file.Finish();
            nNodesWritten = pFile->m_nNodesWritten;
            apFiles.push_back(std::move(pFile));
        }
        if (uLevels == 0)
            levelsReleased.set_value();
        return bWritten;
    };
    const bool bReleasesLevels = bPacks && m_pGeometry->m_bReleaseConvertedMeshes;
    std::future<bool> levels = std::async(bPacks ? std::launch::async : std::launch::deferred, writeLevels);

    ObjGameProgress("Packing textures", 0.0f);
    const std::size_t uMaterials = m_pGeometry->m_mapMaterials.size();
    std::size_t uVisited = 0;
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        ObjGameProgress("Packing textures", float(uVisited++) / float(uMaterials));
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        library.WriteLiteral("newmtl ");
        library.Write(material.Name);
        library.WriteLiteral("\n");
        // A material whose textures cannot be packed stands without maps.
        std::vector<SPackedTexture> aOutputs;
        // The atlas's canvases are the largest inputs: where the levels are released as they are
        // written, they are read once the levels are out.
        if (bReleasesLevels && ReadsHeldBakes(*m_pGeometry, material))
            while (released.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout &&
                   levels.wait_for(std::chrono::seconds(0)) == std::future_status::timeout && !ObjGameCancelled())
            {
            }
        if (m_pGeometry->m_pTexturePackRenderer != nullptr &&
            m_pGeometry->PackTextures(material, m_strPath, aOutputs, true, nullptr))
        {
            if (materialWriter.IsOpen())
                m_pGeometry->WriteGameMaterial(materialWriter, material, aOutputs,
                                               material.Name.find("_Billboard_Mat") != std::string::npos);
            aOutputs.resize(2);
            if (!aOutputs[0].m_strFile.empty())
            {
                library.WriteLiteral("map_Kd ");
                library.Write(aOutputs[0].m_strFile);
                library.WriteLiteral("\n");
            }
            if (!aOutputs[1].m_strFile.empty())
            {
                library.WriteLiteral("map_bump ");
                library.Write(aOutputs[1].m_strFile);
                // Options go before the file name: readers take anything after it as part of the name.
                library.WriteLiteral("\nbump -bm 1 ");
                library.Write(aOutputs[1].m_strFile);
                library.WriteLiteral("\n");
            }
        }
        library.WriteLiteral("\n\n");
        if (ObjGameCancelled())
            break;
    }
    ObjGameProgress("Packing textures", 1.0f);
    // A deferred write has not begun; one under way is waited for while the application is asked.
    bool bCancelled = ObjGameCancelled();
    while (!bCancelled && levels.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
        bCancelled = ObjGameCancelled();
    if (bCancelled)
    {
        bStop = true;
        if (bPacks)
            levels.wait();
        materialWriter.Discard();
        return false;
    }

    ObjGameProgress("Exporting geometry", 0.0f);
    bool bResult = levels.get();
    for (const std::unique_ptr<SObjWriter>& pFile : apFiles)
        bResult = bResult && pFile->m_file.Commit();
    bResult = bResult && library.Commit();
    if (bResult && materialWriter.IsOpen())
        bResult = materialWriter.Close();
    else
        materialWriter.Discard();
    ObjGameProgress("Exporting geometry", 1.0f);
    return bResult;
}
