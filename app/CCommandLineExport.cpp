#include "app/CCommandLine.h"

#include "app/ExportRenderers.h"
#include "export/CCombinedExportOptions.h"
#include "export/CExportManager.h"
#include "export/ExportOptionKeys.h"
#include "export/custom/CTreeGeometryCustomExporter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CRayOcclusionDepthRenderer.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/CMapSourcePreload.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "render/COffscreenGLContext.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Up to this size a tree's maps take longer than its conversion and its geometry text.
constexpr int c_nReadAheadMapsTriangles = 100000;
// Map files of this many pixels in all decode in about a small tree's compute, on cores it leaves idle.
constexpr std::uint64_t c_uReadAheadMapsPixels = std::uint64_t(1024) * 1024;
} // namespace

bool CCommandLine::ReadExportOptionsFile(const QString& strPath, const std::set<int>& setShown, bool bGame,
                                         SExportOptions& sOptions, QStringList& astrNotTaken, QString& strError)
{
    if (!QFileInfo(strPath).isFile())
    {
        strError = QString("<arborvane error> Export options file [%1] cannot be found.\n").arg(strPath);
        return false;
    }
    QSettings settings(strPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
    {
        strError = QString("<arborvane error> Export options file [%1] cannot be read.\n").arg(strPath);
        return false;
    }
    settings.beginGroup("Options");
    sOptions = ExportOptionKeys::Read(settings, setShown, bGame, astrNotTaken);
    return true;
}

QString CCommandLine::FirstExportPreset(bool bGame)
{
    const std::vector<CCombinedExportOptions::SPresetRow> aRows = CCombinedExportOptions::ListPresets(bGame);
    QString strPath = aRows.size() > 2 ? aRows[2].m_strData : QString();
    if (strPath.startsWith(u'&'))
        strPath.remove(0, 1);
    return strPath;
}

int CCommandLine::RunExport(const SCommandLine& sCommandLine, CTreeDocument& document,
                            std::unique_ptr<CTreeGeometry>* pKeptGeometry)
{
    ScanCustomExporters();
    const std::string strPath = CExportManager::ExportTargetPath(sCommandLine.m_strExportFile.toStdString());
    const bool bGame = sCommandLine.m_bExportGame;
    const std::string strExtension = GetExporterExtension(strPath);
    const bool bUsd = strExtension == "usd" || strExtension == "usda";
    CTreeGeometryExporter* pExporter = bGame ? FindGameGeometryExporter(strPath) : FindGeometryExporter(strPath);
    if (pExporter == nullptr)
    {
        const QByteArray strFile = sCommandLine.m_strExportFile.toUtf8();
        std::fprintf(stderr,
                     bGame ? "<arborvane error> No game exporter found for file [%s].\n"
                           : "<arborvane error> No exporter found for file [%s].\n",
                     strFile.constData());
        return 1;
    }

    SExportOptions sOptions = ExportOptionKeys::DefaultOptions(bGame);
    if (!sCommandLine.m_strExportOptions.isEmpty())
    {
        QStringList astrNotTaken;
        QString strError;
        if (!ReadExportOptionsFile(sCommandLine.m_strExportOptions, ExportOptionKeys::ShownOptions(*pExporter, bGame),
                                   bGame, sOptions, astrNotTaken, strError))
        {
            std::fprintf(stderr, "%s", strError.toUtf8().constData());
            return 1;
        }
        // Nothing in the file is dropped without a word.
        if (!astrNotTaken.isEmpty())
            std::printf("<warning>This export does not take [%s] of the options file [%s]; they are left out.\n",
                        astrNotTaken.join(", ").toUtf8().constData(),
                        sCommandLine.m_strExportOptions.toUtf8().constData());
    }
    else
    {
        // Without a file the target's first preset stands, as the dialog's change of target applies
        // it; never the last interactive export's options.
        const QString strPreset = FirstExportPreset(bGame);
        if (!strPreset.isEmpty())
        {
            const QSettings settings(strPreset, QSettings::IniFormat);
            QStringList astrNotTaken;
            sOptions = ExportOptionKeys::Read(settings, ExportOptionKeys::ShownOptions(*pExporter, bGame), bGame,
                                              astrNotTaken);
        }
    }
    CTreeModel& model = document.GetModel();
    // The options go through the export dialog's rules and gathering, as an interactive export's do,
    // and make the same usage record.
    CCombinedExportOptions dialog({&model});
    dialog.SetTarget(bGame);
    dialog.SetFileType(QString::fromStdString(pExporter->GetMenuName()).trimmed() + QStringLiteral(" (*.") +
                       QString::fromStdString(pExporter->GetExtension()) + QLatin1Char(')'));
    dialog.ResumeConnections();
    dialog.ApplyOptions(sOptions);
    dialog.Refresh();
    const SExportOptions sRead = sOptions;
    dialog.GatherOptions(sOptions);
    // Packings are taken by the names the file gives, so that a name no installed file has fails
    // the export with its message instead of falling back to the first listed.
    sOptions.m_strTexturePacking = sRead.m_strTexturePacking;
    sOptions.m_strSdkVertexPacking = sRead.m_strSdkVertexPacking;
    sOptions.m_strSdkBillboardVertexPacking = sRead.m_strSdkBillboardVertexPacking;
    sOptions.m_strMeshPacking = sRead.m_strMeshPacking;
    CCombinedExportOptions::UsageRecord mapUsage;
    dialog.FillUsageRecord(mapUsage);
    if (bGame && pExporter->UsesRuntimeGrouping())
        sOptions.m_eGrouping = 4;

    // Every export whose files carry the vertices' ambient occlusion shades them by a volume cast on
    // the processor with or without a display; game exports pack textures and render billboards on the graphics card when a
    // context can be had. Any other export draws nothing and makes no context, whose driver alone
    // loads for longer than a small tree's whole export takes.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bGraphics =
        pApp != nullptr && ExportRenderers::NeedsRenderers(sOptions) && COffscreenGLContext::Get().MakeCurrent();
    if (bGraphics)
        pApp->SetOpenGLAllowed(true);
    // The maps' files depend only on the materials. A few small ones are read beside the compute;
    // more, above all a large tree's, are left to its conversion below, if to anything: the compute
    // needs every core, and a large conversion the memory more than its maps the head start.
    CMapSourcePreload mapSources;
    const bool bMapsFromFiles = pExporter->WritesMapsFromFiles(sOptions) && model.GetAssets() != nullptr;
    if (bMapsFromFiles)
        mapSources.Start(*model.GetAssets(), c_uReadAheadMapsPixels);
    // Before the compute, whose last step casts the volume the levels of detail rank by.
    CRayOcclusionDepthRenderer::AttachTo(model);
    // The run ends with this export: what its file reads nothing of need not be filled.
    model.SetMeshVertexExtrasUnread(pExporter->ReleasesMeshVertexExtras(sOptions));
    if (!model.ComputeHeadless(0, pExporter->ReadsVertexOcclusion(sOptions)))
    {
        std::fprintf(stderr, "<arborvane error> The tree [%s] could not be computed.\n",
                     sCommandLine.m_strTreeFile.toUtf8().constData());
        return 1;
    }
    // A file of nothing but its header would pass for a successful export.
    if (document.GetTotalTriangles() == 0)
    {
        std::printf("<arborvane error> The tree [%s] has no geometry: nothing was exported.\n",
                    sCommandLine.m_strTreeFile.toUtf8().constData());
        return 1;
    }
    // A small tree's are read while it is converted; a large tree's maps are written beside its
    // long geometry text anyway.
    if (bMapsFromFiles && !mapSources.IsStarted() && document.GetTotalTriangles() <= c_nReadAheadMapsTriangles)
        mapSources.Start(*model.GetAssets());
    CExportManager& manager = CExportManager::Get();
    ExportRenderers::Install();
    ExportRenderers::ConfigureUnwrapSettings(model, sOptions);
    if (!manager.Export(model, sOptions, QString::fromStdString(strPath), CExportManager::StoredAtlasAdjustments(model), mapUsage,
                        pKeptGeometry, &mapSources))
        return 1;
    if (bUsd)
        std::printf("Exported [%s].\n", strPath.c_str());
    return 0;
}
