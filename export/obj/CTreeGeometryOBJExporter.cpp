/*
 * Writes a geometry's whole node tree to one OBJ file and its materials to an MTL library, using
 * two threads. Export stores the path and geometry in members, and ExportGeometry starts the
 * material work on a second thread while the calling thread writes the nodes through m_writer.
 * Both threads read those members, so they must stay unchanged until the material thread has been
 * joined. Both files are committed only after both parts have succeeded and no cancel is pending.
 */
#include "export/obj/CTreeGeometryOBJExporter.h"

#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <future>

namespace
{
// Constructing this instance registers the exporter during static initialization, and its
// destructor takes it out again.
CTreeGeometryOBJExporter g_objPlainExporter;

bool ObjPlainCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}
} // namespace

CTreeGeometryOBJExporter::CTreeGeometryOBJExporter()
{
    RegisterGeometryExporter("obj", this, true);
}

CTreeGeometryOBJExporter::~CTreeGeometryOBJExporter()
{
    UnregisterGeometryExporter("obj", this);
}

void CTreeGeometryOBJExporter::DeclareOptions(std::set<int>& setOptions) const
{
    for (int nId : {4, 6, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30})
        setOptions.insert(nId);
}

std::string CTreeGeometryOBJExporter::FileStem(const std::string& strStem) const
{
    return ExportPaths::ObjName(strStem);
}

// The geometry is borrowed for the length of this call. As the path, pointer and writer are
// members, one instance can run just one export at a time.
bool CTreeGeometryOBJExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    m_pGeometry = nullptr;
    return bResult;
}

bool CTreeGeometryOBJExporter::ReadsVertexOcclusion(const SExportOptions& sOptions) const
{
    return sOptions.m_bGameExport || sOptions.BakesCharts();
}

// Gloss is turned into roughness r = 1 - gloss, then into 252 * (1 / r² - 1) + 1. Gloss 0 gives 1
// and gloss 0.1 gives about 60; from roughly 0.185 upward the result is held at 128.
float CTreeGeometryOBJExporter::SpecularExponent(float fGloss)
{
    float fRoughness = 1.0f - fGloss;
    // Also catches a value that is not a number.
    if (!(fRoughness > 0.001f))
        fRoughness = 0.001f;
    const float fExponent = 2.0f * 126.0f * (1.0f / (fRoughness * fRoughness) - 1.0f) + 1.0f;
    // The lower bound matters for a negative gloss, where roughness exceeds 1 and the formula
    // drops below 1.
    return std::max(1.0f, std::min(fExponent, 128.0f));
}

// The result tells only whether the library could be opened. It is also true after a cancel has
// cut the list short, so the caller has to ask about cancelling itself before committing.
bool CTreeGeometryOBJExporter::WriteMaterialLibrary(CExportTextFile& library, bool bAside)
{
    const std::string strStem = ExportPaths::Stem(m_strPath);
    ExportMaterialSteps::WriteSideFile(*m_pGeometry, strStem + ".avmat", m_strPath, !bAside);
    if (!library.Open(ExportPaths::Folder(m_strPath) + ExportPaths::MaterialLibraryName(m_strPath)))
        return false;
    library.WriteLiteral("# Wavefront Object Material File\n");
    library.WriteLiteral("# Generated using Arborvane tools\n\n");
    for (const auto& [strName, pMaterial] : m_pGeometry->m_mapMaterialsByName)
    {
        library.WriteLiteral("newmtl ");
        library.Write(ExportPaths::ObjName(strName));
        library.WriteLiteral("\n");
        // A null material still gets its newmtl entry, so its name exists in the library, with
        // nothing but the illum line.
        if (pMaterial != nullptr)
        {
            auto HasTexture = [&](int nSlot)
            { return pMaterial->Maps[nSlot].TexEnabled && !pMaterial->Maps[nSlot].TexFilename.empty(); };
            auto TextureName = [&](int nSlot)
            { return ExportMaterialSteps::TextureFileName(pMaterial->Maps[nSlot].TexFilename); };
            if (HasTexture(0))
                library.Write("map_Kd " + TextureName(0) + "\n");
            if (HasTexture(1))
                library.Write("map_d " + TextureName(1) + "\n");
            if (HasTexture(2))
            {
                library.Write("map_bump " + TextureName(2) + "\n");
                // Options go before the file name: readers take anything after it as part of the name.
                library.Write("bump -bm 1 " + TextureName(2) + "\n");
            }
            // With a gloss map in slot 3 the constant is taken as full gloss, which gives an
            // exponent of 128; otherwise the slot's ColorX supplies it.
            const float fGloss = HasTexture(3) ? 1.0f : pMaterial->Maps[3].ColorX;
            library.WriteLiteral("Ns ");
            library.WriteFloat(SpecularExponent(fGloss));
            library.WriteLiteral("\n");
        }
        library.WriteLiteral("illum 2\n\n\n");
        // bAside is tested first, so the second thread never reaches the application's poll.
        if (!bAside && ObjPlainCancelled())
            break;
    }
    return true;
}

bool CTreeGeometryOBJExporter::ExportGeometry()
{
    // The writer is reused from one export to the next, so its count and cancel flag must be
    // cleared before each run.
    m_writer.m_nNodesWritten = 0;
    m_writer.m_bCancelled = false;
    m_writer.m_pGeometry = m_pGeometry;
    if (ObjPlainCancelled())
        return false;
    // The material files (side file, maps, library) change nothing that the geometry's text reads:
    // they are written and synced on a thread of their own while the text is written here.
    CExportTextFile library;
    // The task holds a reference to library. The future is declared after it and so destroyed
    // first, and the destructor of a std::async future waits for its thread; even an exception
    // here cannot leave the task with a dead library.
    std::future<bool> materials = std::async(std::launch::async,
                                             [this, &library]
                                             {
                                                 const bool bWritten = WriteMaterialLibrary(library, true);
                                                 if (bWritten)
                                                     library.Finish();
                                                 return bWritten;
                                             });
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"), 0.0f);
    const bool bWhole = m_writer.Open(m_strPath, ExportPaths::MaterialLibraryName(m_strPath)) &&
                        m_writer.WriteNode(m_pGeometry->m_sRoot);
    // Synced while the material files may still be written.
    if (bWhole)
        m_writer.m_file.Finish();
    // get() stands first so that the thread is joined on every path, even when the geometry
    // failed. Behind the cancel check, short-circuiting could skip it.
    const bool bLibrary = materials.get() && !ObjPlainCancelled();
    // A cancelled export replaces neither file: both are dropped with their temporary names.
    if (!bWhole || !bLibrary)
    {
        m_writer.m_file.Discard();
        return false;
    }
    // The library is committed only once the geometry file has been, so a failed first commit
    // leaves the library uncommitted.
    return m_writer.m_file.Commit() && library.Commit();
}
