/*
 * Writes the levels of detail of a geometry into one XML file, with packed texture maps per
 * material. ExportGeometry first adjusts the level roots, then writes materials, meshes, wind, one
 * object tree per child of the root, collision objects, bones and spines. Cancelling is polled
 * between the early sections and ends in the plain exporter's EndCancelledExport, which discards
 * the file.
 */
#include "export/raw/CTreeGeometryRawExporterGame.h"

#include "export/ExportLodSelection.h"
#include "export/ExportMaterialSteps.h"
#include "export/raw/CTreeGeometryRawExporter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/textures/SPackedTexture.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QString>

#include <cmath>

namespace
{
CTreeGeometryRawExporterGame g_rawGameExporter;

// Indexed by the slot number in a material's Maps; WriteMaterials stops at 12, the length of this
// table.
const char* const kapRawGameSlotNames[] = {"Color", "Opacity", "Normal", "Gloss", "Specular", "Metallic",
                                           "SubsurfaceColor", "SubsurfaceAmount", "AO", "Height", "Custom", "Custom2"};

bool RawGameCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

void RawGameProgress(const char* pText, float fFraction)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QString::fromLatin1(pText), fFraction);
}

// Multiplies v as a row vector by m, without translation: (1, 0, 0) gives the first row, m(0, 0),
// m(0, 1), m(0, 2).
SVector3 RawGameConvert(const SVector3& v, const SMatrix3x3& m)
{
    return SVector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                    v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}
} // namespace

CTreeGeometryRawExporterGame::CTreeGeometryRawExporterGame()
{
    RegisterGeometryExporter("xml", this, true);
}

CTreeGeometryRawExporterGame::~CTreeGeometryRawExporterGame()
{
    UnregisterGeometryExporter("xml", this);
}

void CTreeGeometryRawExporterGame::DeclareOptions(std::set<int>& setOptions) const
{
    for (int nId : {5, 6, 8})
        setOptions.insert(nId);
    // Both ends are included, so this adds 16 ids.
    for (int nId = 11; nId <= 26; ++nId)
        setOptions.insert(nId);
    setOptions.insert(28);
    for (int nId = 31; nId <= 38; ++nId)
        setOptions.insert(nId);
}

bool CTreeGeometryRawExporterGame::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    m_pGeometry = nullptr;
    return bResult;
}

// Goes over the materials twice, because the Count attribute has to be written before the first
// Material element.
void CTreeGeometryRawExporterGame::WriteMaterials()
{
    CXmlStreamWriter& w = m_stream.m_writer;
    const int nLodMode = m_pGeometry->m_sOptions.m_eGroupingLod;
    const std::size_t uMaterials = m_pGeometry->m_mapMaterials.size();
    int nCount = 0;
    std::size_t uVisited = 0;
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        // The fraction uses the index before it is raised: four materials report 0, 0.25, 0.5 and
        // 0.75. An empty map skips the loop, so there is no division by zero.
        RawGameProgress("Packing textures", float(uVisited++) / float(uMaterials));
        if (ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            ++nCount;
    }
    w.BeginElement("Materials");
    w.WriteAttributeInt("Count", nCount);
    for (const auto& [nId, material] : m_pGeometry->m_mapMaterials)
    {
        // The same test with the same mode as in the counting pass; if the two differed, Count
        // would not match the elements.
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        w.BeginElement("Material");
        // Negative ids are written as 0: -1 becomes 0, while 7 stays 7.
        w.WriteAttributeInt("ID", nId > 0 ? nId : 0);
        w.WriteAttribute("Name", material.Name);
        w.WriteAttributeInt("TwoSided", material.TwoSided ? 1 : 0);
        w.WriteAttribute("UserData", material.UserData);
        w.WriteAttributeInt("VertexOpacity", m_pGeometry->m_sOptions.m_eIncludeVertexBlends != 0 ? 1 : 0);
        // A material whose packing fails has no packed maps.
        std::vector<SPackedTexture> aOutputs;
        // The renderer is tested first, so without one no packing is attempted and the material
        // still gets its source maps.
        if (m_pGeometry->m_pTexturePackRenderer != nullptr &&
            m_pGeometry->PackTextures(material, m_strPath, aOutputs, false, nullptr))
            CTreeGeometry::WritePackedMaps(w, aOutputs);
        w.BeginElement("SourceAssets");
        // Bounded by the material's own slots and by the name table, whichever is shorter. Slots
        // without a file are skipped, so SourceAssets may end up empty.
        for (int nSlot = 0; nSlot < int(material.Maps.size()) && nSlot < 12; ++nSlot)
        {
            if (material.Maps[nSlot].TexFilename.empty())
                continue;
            w.BeginElement("Map");
            w.WriteAttribute("Name", kapRawGameSlotNames[nSlot]);
            w.WriteAttribute("Source", material.Maps[nSlot].TexFilename);
            w.EndElement();
        }
        w.EndElement();
        w.EndElement();
        // Leaving early makes Count too high, but ExportGeometry polls again after the meshes and
        // then drops the file. The open elements are still closed on the way out.
        if (RawGameCancelled())
            break;
    }
    w.EndElement();
}

bool CTreeGeometryRawExporterGame::ExportGeometry()
{
    SRawXmlStream& s = m_stream;
    // Progress is reported here once per level instead of by the stream for its objects.
    s.m_bReportObjectProgress = false;
    s.m_bCancelled = false;
    // Both steps come before anything reads the root's children, so the object count and the level
    // loop below see the same list.
    ExportLodSelection::AddBillboards(*m_pGeometry, m_strPath);
    ExportLodSelection::TrimLodRoots(*m_pGeometry);
    if (!s.m_writer.Open(m_strPath.c_str(), "Generated using Arborvane tools", false))
        return false;
    RawGameProgress("Packing textures", 0.0f);

    s.m_writer.BeginElement("ArborvaneRaw");
    s.m_writer.WriteAttributeInt("VersionMajor", 10);
    s.m_writer.WriteAttributeInt("VersionMinor", 1);
    s.m_writer.WriteAttribute(
        "UserData", m_pGeometry->m_pTreeModel != nullptr ? m_pGeometry->m_pTreeModel->GetUserData().toStdString() : std::string());
    ZelSysApp* pApp = ZelSysApp::Get();
    if (CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr)
        s.m_writer.WriteAttribute("Source", pDocument->GetFileName().toStdString());

    WriteMaterials();
    s.WriteRawMeshes(*m_pGeometry, true);
    if (RawGameCancelled())
        return CTreeGeometryRawExporter::EndCancelledExport(s, m_strPath);
    WriteWind();
    if (RawGameCancelled())
        return CTreeGeometryRawExporter::EndCancelledExport(s, m_strPath);

    RawGameProgress("Exporting geometry", 0.0f);
    const SGeometryNode& root = m_pGeometry->m_sRoot;
    const SMatrix3x3& m = m_pGeometry->m_matTransform;
    const SVector3 vecMin = RawGameConvert(root.m_boxBoundsAll.m_vecMin, m);
    const SVector3 vecMax = RawGameConvert(root.m_boxBoundsAll.m_vecMax, m);
    // The transform may flip an axis and make a component negative; squaring removes the sign, so
    // the length still holds.
    const SVector3 vecDiagonal = vecMax - vecMin;
    const float fDiagonal =
        std::sqrt(vecDiagonal.x * vecDiagonal.x + vecDiagonal.y * vecDiagonal.y + vecDiagonal.z * vecDiagonal.z);
    // The root itself is not counted, since only its children are written as objects.
    std::uint32_t nObjects = 0;
    for (const SGeometryNode* pLod : root.m_aChildren)
        nObjects += SRawXmlStream::CountObjects(*pLod);
    s.m_writer.BeginElement("Objects");
    s.m_writer.WriteAttributeInt("Count", int(nObjects));
    // Both distances scale with the size of the model: extents of 3, 4 and 12 give a diagonal of
    // 13, so LodNear is 26 and LodFar 104.
    s.m_writer.WriteAttributeFloat("LodNear", 2.0f * fDiagonal);
    s.m_writer.WriteAttributeFloat("LodFar", 8.0f * fDiagonal);
    // The bounds go in as stored, not as the converted corners used for the diagonal.
    s.WriteRawBounds(*m_pGeometry, root.m_boxBoundsAll.m_vecMin, root.m_boxBoundsAll.m_vecMax);
    const std::size_t uLods = root.m_aChildren.size();
    for (std::size_t i = 0; i < uLods; ++i)
    {
        RawGameProgress("Exporting geometry", float(i) / float(uLods));
        // The last argument is fixed at true, where the plain exporter passes its bone option;
        // likewise the bones below are written unconditionally.
        if (!s.WriteRawObject(*root.m_aChildren[i], nullptr, *m_pGeometry, true, true))
            return CTreeGeometryRawExporter::EndCancelledExport(s, m_strPath);
    }
    s.m_writer.EndElement();
    RawGameProgress("Exporting geometry", 1.0f);

    s.WriteRawCollisionObjects(*m_pGeometry);
    s.WriteRawBones(*m_pGeometry);
    s.WriteRawSpines(*m_pGeometry);
    // The result is kept so that the final progress is reported after closing, whether or not
    // closing succeeded.
    const bool bResult = s.m_writer.Close();
    RawGameProgress("Packing textures", 1.0f);
    return bResult;
}
