/*
 * Drives a USD export from the requested path to the saved file. Export lends the geometry to
 * ExportGeometry, which settles the output path, lets BeginExport write the material file, then
 * fills a stage in memory by walking the nodes once per frame. FinishNodes runs after the walk,
 * and the stage is saved once at the end, so a failed or early cancelled export leaves no USD file
 * from this run. Derived exporters change the course through the virtual hooks, and the members
 * filled on the way are working state for one export at a time.
 */
#include "export/usd/CTreeGeometryUSDExporter.h"

#include "export/ExportPaths.h"
#include "export/usd/CUsdaStage.h"
#include "export/usd/UsdPrimNames.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QString>

namespace
{
// Constructing this object during static initialisation is what registers the exporter under
// "usd"; it unregisters itself at program end.
CTreeGeometryUSDExporter g_usdPlainExporter;

void ReportProgress(const char* szText, float fFraction)
{
    // Without an application object progress is dropped, so an export can run without one.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ReportExportProgress(QString::fromLatin1(szText), fFraction);
}

bool IsCancelled()
{
    // Without an application object nothing can cancel, and the export runs to its end.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}
} // namespace

CTreeGeometryUSDExporter::CTreeGeometryUSDExporter() : CTreeGeometryUSDExporter(true)
{
}

CTreeGeometryUSDExporter::CTreeGeometryUSDExporter(bool bRegisterAsPlain) : m_bRegisteredAsPlain(bRegisterAsPlain)
{
    // A derived flavour is not yet itself here, so it registers in its own constructor.
    if (bRegisterAsPlain)
        RegisterGeometryExporter("usd", this, true);
}

CTreeGeometryUSDExporter::~CTreeGeometryUSDExporter()
{
    // Removes only what this constructor registered; a derived flavour that passed false takes
    // care of its own entry.
    if (m_bRegisteredAsPlain)
        UnregisterGeometryExporter("usd", this);
}

bool CTreeGeometryUSDExporter::ReadsVertexMotion(const SExportOptions& sOptions) const
{
    return sOptions.m_bAnimationWind;
}

void CTreeGeometryUSDExporter::DeclareOptions(std::set<int>& setOptions) const
{
    // The ids are added to whatever the set already holds, and one already present changes
    // nothing.
    for (int nId : {4, 6, 7, 9, 10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 27, 28, 29, 30})
        setOptions.insert(nId);
    for (int nId = 39; nId <= 49; ++nId)
        setOptions.insert(nId);
}

bool CTreeGeometryUSDExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    // Only the requested path for now; ExportGeometry replaces it with the path really written,
    // which GetPath still returns afterwards.
    m_strPath = strPath;
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    // The geometry belongs to the caller, so the pointer must not outlast the call.
    m_pGeometry = nullptr;
    return bResult;
}

std::string CTreeGeometryUSDExporter::MakeOutputPath(const std::string& strRequested)
{
    const std::string strFile = ExportPaths::FileName(strRequested);
    // Only the last extension is cut: "a.b.usd" has the stem "a.b", and a name without a dot is a
    // stem as a whole. The folder is joined without a separator, so its text has to end in one.
    const std::size_t uDot = strFile.rfind('.');
    const std::string strStem = uDot == std::string::npos ? strFile : strFile.substr(0, uDot);
    return ExportPaths::Folder(strRequested) + UsdPrimNames::SanitizePrimName(strStem) + ".usd";
}

std::string CTreeGeometryUSDExporter::PrimPath(const std::string& strText)
{
    std::string strPath = UsdPrimNames::MakePrimPath(strText);
    // The text enters the set only when no path could be made, and the insertion succeeds once per
    // text, so a node that fails in each frame warns a single time.
    if (strPath.empty() && m_setBadPaths.insert(strText).second)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>USD export: [%s] cannot be made a prim path; it is left out.\n",
                                strText.c_str());
    return strPath;
}

void CTreeGeometryUSDExporter::WriteLayerMetadata()
{
    static const char* const kapInfoKeys[] = {"Names", "ScientificNames", "SpeciesCategories", "FileCategories",
                                              "Biome", "Size", "Tags", "Description"};
    // A missing model, start node or information table only skips the custom strings; the axis and
    // the unit below are still written.
    const CNode* pStart = m_pGeometry->m_pTreeModel != nullptr ? m_pGeometry->m_pTreeModel->GetStartNode() : nullptr;
    if (const std::map<QString, QString>* pInfo = pStart != nullptr ? pStart->FindTreeInformation() : nullptr)
    {
        for (const char* szKey : kapInfoKeys)
        {
            const auto it = pInfo->find(QString::fromLatin1(szKey));
            if (it != pInfo->end())
                m_pStage->SetCustomLayerString(szKey, it->second.toStdString());
        }
    }
    const SExportOptions& o = m_pGeometry->m_sOptions;
    m_pStage->SetUpAxis(o.m_bSwapYZ ? "Y" : "Z");
    // The option counts units from 1, with 0 for no conversion: 1 becomes unit 0, while 0 looks up
    // the unit nearest to the scene's scale, taken as 6.0 without an application.
    int nUnit = o.m_eConvertToUnit - 1;
    if (o.m_eConvertToUnit == 0)
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        nUnit = CAppPreferences::NearestSceneUnit(pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f);
    }
    m_pStage->SetMetersPerUnit(double(CAppPreferences::SceneUnitFactor(nUnit)));
}

bool CTreeGeometryUSDExporter::BeginExport()
{
    // m_strPath is already the final output path here, so the material file's name follows the
    // repaired file name and not the requested one.
    const std::string strSide = ExportPaths::Stem(m_strPath) + ".avmat";
    if (!m_pGeometry->ExportMaterials(strSide, m_strPath, nullptr, false))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>The material file [%s] could not be written.\n",
                                strSide.c_str());
        return false;
    }
    return true;
}

bool CTreeGeometryUSDExporter::ExportGeometry()
{
    // Has to come before BeginExport, which derives the material file's name from this path.
    m_strPath = MakeOutputPath(m_strPath);
    if (!BeginExport())
        return false;
    // A game file holds one static frame.
    const bool bFrames = !IsGameExporter();
    ReportProgress("Exporting geometry", 0.0f);

    const SExportOptions& o = m_pGeometry->m_sOptions;
    m_hierarchy.Clear();
    m_bHierarchy = o.m_bCacheExtraAttributes;
    if (m_bHierarchy)
        m_hierarchy.Build(*m_pGeometry);

    // The root's name comes from the file name, which may hold what no prim name can ("a.b.usd"):
    // a stage without the tree would be of no use, so such a name becomes an identifier.
    std::string& strRootName = m_pGeometry->m_sRoot.m_strName;
    // strRootName is a reference, so this renames the geometry's own root. The walk, the lookup of
    // strRoot and the default prim below all rely on the same name.
    strRootName = UsdPrimNames::SanitizePrimName(strRootName);
    if (UsdPrimNames::MakePrimPath("/" + strRootName).empty())
        strRootName = UsdPrimNames::MakeIdentifier(strRootName);
    const std::string strRoot = UsdPrimNames::MakePrimPath("/" + strRootName);

    m_pStage = std::make_unique<CUsdaStage>();
    WriteLayerMetadata();
    // Time codes count frames: 4 seconds at 30 frames per second give the range 0 to 120.
    if (bFrames && (o.m_bAnimationGrowth || o.m_bAnimationWind))
        m_pStage->SetTimeRange(0.0, double(o.m_fAnimationLength * o.m_fAnimationFps), double(o.m_fAnimationFps));

    m_nFrame = 0;
    m_bCancelled = false;
    if (bFrames)
        m_pGeometry->PrepareWindAnimation(0.0f, 10.0f);
    // At least 1, because the progress fraction divides by it.
    const unsigned uFrames = bFrames ? unsigned(std::max(m_pGeometry->m_nFrameCount, 1)) : 1u;
    for (;;)
    {
        // With frames, each turn rebuilds the geometry first, and a false result ends the loop
        // except at frame 0, so a tree without animation still gets its one frame. Without frames
        // nothing is rebuilt and the body runs once.
        if (bFrames ? !m_pGeometry->RebuildForFrame() && m_nFrame != 0 : m_nFrame != 0)
            break;
        // Asked before the node walk, so a cancel seen here adds nothing of the current frame to
        // the stage.
        if (IsCancelled())
        {
            m_bCancelled = true;
            break;
        }
        ReportProgress(m_nFrame == 0 ? "Exporting geometry" : "Exporting animation", float(m_nFrame) / float(uFrames));
        WriteNode(m_pGeometry->m_sRoot, std::string());
        // A cancel inside the first frame leaves nothing whole to keep.
        if (m_bCancelled && m_nFrame == 0)
            break;
        ++m_nFrame;
    }

    bool bResult = false;
    // A walk that failed has reported why and writes nothing.
    const bool bWalked = FinishNodes();
    if (bWalked && m_bCancelled && m_nFrame == 0)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>USD export to [%s] was cancelled; no file was written.\n",
                                m_strPath.c_str());
    }
    else if (bWalked)
    {
        // The root prim may be absent, for instance when the walk stopped at once, and a default
        // prim must not name one that does not exist.
        if (m_pStage->GetPrim(strRoot) != nullptr)
            m_pStage->SetDefaultPrim(m_pGeometry->m_sRoot.m_strName);
        bResult = m_pStage->Save(m_strPath);
        if (bResult && m_bCancelled)
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<note>USD export was cancelled: [%s] holds the first %d frames.\n",
                                    m_strPath.c_str(), m_nFrame);
    }
    // Only after saving, since this destroys the stage. An early return from BeginExport skips it,
    // as the stage does not exist by then.
    CleanUp();
    m_nFrame = 0;
    ReportProgress("Exporting geometry", 1.0f);
    return bResult;
}

void CTreeGeometryUSDExporter::CleanUp()
{
    m_vPositions.clear();
    m_vPreviousPositions.clear();
    m_hierarchy.Clear();
    // The node records hold plain pointers to prims of the stage, such as m_pSpine, so they must
    // not be used once the stage is reset below.
    m_mapPrims.clear();
    m_mapMaterials.clear();
    m_mapPrototypes.clear();
    m_setBadPaths.clear();
    m_strPackedUvSet.clear();
    m_pStage.reset();
}
