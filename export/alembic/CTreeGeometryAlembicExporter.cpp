/*
 * Exports a tree geometry to an Alembic archive, registered under the abc extension by one global
 * instance. Export writes the materials first, then opens the archive and writes the node tree
 * once per frame until the geometry has no more frames or the user cancels. Per-export state lives
 * in members that CleanUp empties, so the instance handles one export at a time. Exceptions from
 * the archive writers end in a printed message and a false result.
 */
#include "export/alembic/CTreeGeometryAlembicExporter.h"

#include "export/ExportPaths.h"
#include "export/alembic/CAbcArchiveWriter.h"
#include "export/alembic/CAbcError.h"
#include "export/alembic/CAbcObjectWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"

#include <QString>

#include <exception>
#include <new>

namespace
{
// Its constructor registers the exporter during static initialization, and its destructor removes
// it at exit.
CTreeGeometryAlembicExporter g_alembicExporter;

void ReportAlembicProgress(const char* pText, float fFraction)
{
    // There may be no application object, in which case progress is dropped.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QString::fromLatin1(pText), fFraction);
}
} // namespace

CTreeGeometryAlembicExporter::CTreeGeometryAlembicExporter()
{
    RegisterGeometryExporter("abc", this, true);
}

CTreeGeometryAlembicExporter::~CTreeGeometryAlembicExporter()
{
    UnregisterGeometryExporter("abc", this);
}

bool CTreeGeometryAlembicExporter::ReadsVertexMotion(const SExportOptions& sOptions) const
{
    return sOptions.m_bAnimationWind;
}

void CTreeGeometryAlembicExporter::DeclareOptions(std::set<int>& setOptions) const
{
    for (int nId : {4, 6, 7, 9, 10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30})
        setOptions.insert(nId);
    for (int nId = 39; nId <= 50; ++nId)
        setOptions.insert(nId);
}

bool CTreeGeometryAlembicExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    // Set only for the duration of the call, since the geometry belongs to the caller.
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    m_pGeometry = nullptr;
    return bResult;
}

bool CTreeGeometryAlembicExporter::IsCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Once seen, a cancel stays in force until the next export resets the flag, so all later
    // checks in this run agree.
    if (!m_bCancelled && pApp != nullptr && pApp->IsExportCancelled())
        m_bCancelled = true;
    return m_bCancelled;
}

bool CTreeGeometryAlembicExporter::ExportGeometry()
{
    CTreeGeometry& geometry = *m_pGeometry;
    const SExportOptions& o = geometry.m_sOptions;
    // Done before the archive exists: on failure there is nothing to clean up and no archive file
    // is begun.
    if (!geometry.ExportMaterials(ExportPaths::Stem(m_strPath) + ".avmat", m_strPath, nullptr, false))
        return false;
    ReportAlembicProgress("Exporting geometry", 0.0f);
    const auto& apTypeNames = CExportHierarchyTables::GetGeometryTypeNames();
    m_aGeometryTypeNames.assign(apTypeNames.begin(), apTypeNames.end());
    m_bCancelled = false;

    bool bResult = false;
    int nFramesWritten = 0;
    try
    {
        if (o.m_bCacheExtraAttributes)
            m_hierarchy.Build(geometry);
        m_pArchive = std::make_unique<CAbcArchiveWriter>();
        m_pArchive->Open(m_strPath, "");
        // Seconds per frame, starting at time zero: 25 frames per second give 0.04, so frame 10
        // lies at 0.4 s.
        const std::uint32_t uTimeSampling = m_pArchive->AddTimeSampling(1.0 / double(o.m_fAnimationFps), {0.0});
        if (o.m_bIncludeLeafReferences)
            WriteLeafMeshes();
        geometry.PrepareWindAnimation(0.0f, 10.0f);
        for (int nFrame = 0;; ++nFrame)
        {
            // The result is ignored for frame 0, so a model without animation still gets its
            // single frame.
            if (!geometry.RebuildForFrame() && nFrame > 0)
                break;
            // Checked after the rebuild and before writing, so a cancel seen here adds nothing for
            // this frame.
            if (IsCancelled())
                break;
            // Frame 5 of 20 reports 0.25; a frame count of zero would otherwise divide by zero.
            const float fFraction = geometry.m_nFrameCount > 0 ? float(nFrame) / float(geometry.m_nFrameCount) : 0.0f;
            ReportAlembicProgress(nFrame == 0 ? "Exporting geometry" : "Exporting animation", fFraction);
            // Without growth, frames after the first are written as positions only; with growth
            // each frame is written in full.
            const bool bPositionsOnly = nFrame > 0 && !o.m_bAnimationGrowth;
            WriteNode(geometry.m_sRoot, m_pArchive->GetTop(), "", uTimeSampling, bPositionsOnly, nFrame);
            ++nFramesWritten;
            if (m_bCancelled)
                break;
        }
        // The objects of the frames written so far make a complete archive, cancelled or not.
        m_pArchive->Close();
        bResult = true;
    }
    catch (const std::bad_alloc&)
    {
        // Handled ahead of the general case because bad_alloc derives from std::exception and
        // would otherwise be caught there.
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Out of memory while writing [%s].\n", m_strPath.c_str());
    }
    catch (const std::exception& e)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The Alembic export to [%s] failed: %s\n", m_strPath.c_str(),
                                e.what());
    }
    // Only for an archive that closed properly; after an error the message above has already been
    // printed.
    if (bResult && m_bCancelled)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>The export was cancelled: [%s] holds the first %d frames.\n",
                                m_strPath.c_str(), nFramesWritten);
    // Reached after success, cancel and caught errors alike, so no state carries over into the
    // next export.
    CleanUp();
    ReportAlembicProgress("Exporting geometry", 1.0f);
    return bResult;
}

void CTreeGeometryAlembicExporter::CleanUp()
{
    m_aPositions.clear();
    m_aPreviousPositions.clear();
    m_aVelocities.clear();
    m_aSpinePositions.clear();
    m_hierarchy.Clear();
    m_aGeometryTypeNames.clear();
    m_mapNodeObjects.clear();
    m_mapLeafMeshObjects.clear();
    m_aLeafMeshNames.clear();
    m_mapLeafMeshIndices.clear();
    // An archive that did not close is dropped with its temporary file.
    m_pArchive.reset();
}

// Gives a name no child of the parent has yet. A slash separates the parts of an Alembic object
// path, so it is replaced: a/b becomes a_b, or a_b_2 if that is taken, then a_b_3. An empty name
// becomes unnamed.
std::string CTreeGeometryAlembicExporter::FreeChildName(CAbcObjectWriter& parent, const std::string& strName)
{
    std::string strBase = strName.empty() ? std::string("unnamed") : strName;
    for (char& c : strBase)
        if (c == '/')
            c = '_';
    std::string strFree = strBase;
    for (int n = 2; parent.FindChild(strFree) != nullptr; ++n)
        strFree = strBase + "_" + std::to_string(n);
    return strFree;
}
