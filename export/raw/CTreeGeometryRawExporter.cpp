/*
 * Writes a geometry's whole node tree, from the root down, into one XML file. Export holds the
 * path and geometry for the length of the call, and ExportGeometry drives the shared stream
 * through header, materials, meshes, objects and optional bones. Cancelling is noticed after the
 * meshes or through a false result from WriteRawObject, and both ways end in EndCancelledExport.
 */
#include "export/raw/CTreeGeometryRawExporter.h"

#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QString>

namespace
{
// Constructing this object during static initialization registers the exporter, and its
// destruction at exit unregisters it.
CTreeGeometryRawExporter g_rawPlainExporter;

// Without an application object there is nobody to cancel, so the export runs through.
bool RawPlainCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}
} // namespace

CTreeGeometryRawExporter::CTreeGeometryRawExporter()
{
    RegisterGeometryExporter("xml", this, true);
}

CTreeGeometryRawExporter::~CTreeGeometryRawExporter()
{
    UnregisterGeometryExporter("xml", this);
}

void CTreeGeometryRawExporter::DeclareOptions(std::set<int>& setOptions) const
{
    for (int nId : {4, 6, 7, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30})
        setOptions.insert(nId);
}

// The geometry is borrowed: the pointer is set for ExportGeometry and cleared before returning.
bool CTreeGeometryRawExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    m_pGeometry = nullptr;
    return bResult;
}

// The result is false in every case, so callers can return this call directly. The game exporter
// uses it too.
bool CTreeGeometryRawExporter::EndCancelledExport(SRawXmlStream& stream, const std::string& strPath)
{
    // A cut-off file would carry counts that its elements do not match: drop it, keep any earlier one.
    stream.m_writer.Discard();
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<note>The export to [%s] was cancelled; nothing was written.\n",
                            strPath.c_str());
    return false;
}

// Only the active document is considered, and its model is compared by address. An empty result
// makes ExportGeometry leave out the Source attribute.
std::string CTreeGeometryRawExporter::DocumentPathOf(const CTreeGeometry& geometry)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeDocument* pDocument = pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
    if (pDocument == nullptr || &pDocument->GetModel() != geometry.m_pTreeModel)
        return std::string();
    return pDocument->GetFileName().toStdString();
}

bool CTreeGeometryRawExporter::ExportGeometry()
{
    SRawXmlStream& s = m_stream;
    // The stream is a member and outlives one export, so the state left by the previous run is
    // reset first.
    s.m_bReportObjectProgress = true;
    s.m_nObjectsWritten = 0;
    s.m_bCancelled = false;
    if (!s.m_writer.Open(m_strPath.c_str(), "Generated using Arborvane tools", false))
        return false;
    const SExportOptions& o = m_pGeometry->m_sOptions;

    s.m_writer.BeginElement("ArborvaneRaw");
    s.m_writer.WriteAttributeInt("VersionMajor", 10);
    s.m_writer.WriteAttributeInt("VersionMinor", 1);
    s.m_writer.WriteAttribute(
        "UserData", m_pGeometry->m_pTreeModel != nullptr ? m_pGeometry->m_pTreeModel->GetUserData().toStdString() : std::string());
    const std::string strSource = DocumentPathOf(*m_pGeometry);
    if (!strSource.empty())
        s.m_writer.WriteAttribute("Source", strSource);

    ExportMaterialSteps::WriteMaterialsElement(*m_pGeometry, s.m_writer, m_strPath);
    s.WriteRawMeshes(*m_pGeometry, true);
    // This one poll covers both the materials and the meshes, as neither call's result is looked
    // at.
    if (RawPlainCancelled())
        return EndCancelledExport(s, m_strPath);

    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"), 0.0f);
    // Count is an attribute and precedes the child elements, so the tree is walked once for the
    // number before any object is written.
    s.m_nObjectCount = SRawXmlStream::CountObjects(m_pGeometry->m_sRoot);
    s.m_writer.BeginElement("Objects");
    s.m_writer.WriteAttributeInt("Count", int(s.m_nObjectCount));
    s.WriteRawBounds(*m_pGeometry, m_pGeometry->m_sRoot.m_boxBounds.m_vecMin, m_pGeometry->m_sRoot.m_boxBounds.m_vecMax);
    if (!s.WriteRawObject(m_pGeometry->m_sRoot, nullptr, *m_pGeometry, false, o.m_bIncludeBones))
        return EndCancelledExport(s, m_strPath);
    s.m_writer.EndElement();

    if (o.m_bIncludeBones)
        s.WriteRawBones(*m_pGeometry);
    return s.m_writer.Close();
}
