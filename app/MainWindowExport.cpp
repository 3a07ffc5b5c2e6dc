#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/ExportRenderers.h"
#include "app/NodeMapsBake.h"
#include "export/CExportManager.h"
#include "export/ExportOptionKeys.h"
#include "export/custom/CTreeGeometryCustomExporter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "gui/export/CExportWindows.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QDir>
#include <QFileInfo>

void MainWindow::InstallExportServices()
{
    // The export runs of this window show their windows over it and draw on the shared context.
    if (findChild<CExportWindows*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
        new CExportWindows(this);
    ExportRenderers::Install();
}

bool MainWindow::IsExporting()
{
    return m_bExporting || CExportManager::Get().IsExporting();
}

bool MainWindow::IsExportCancelled()
{
    return CExportManager::Get().PollCancelled();
}

void MainWindow::ReportExportProgress(const QString& strText, float fFraction)
{
    CExportManager::Get().ReportProgress(strText, fFraction);
}

void MainWindow::SlotExport()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr || IsExporting())
        return;
    ScanCustomExporters();
    const QString strFilter = QString::fromStdString(BuildExporterFileFilter(false));
    const QString strName = QFileInfo(pWindow->GetDocument().GetFileName()).completeBaseName();
    const QString strChosen =
        AskSaveFileName(tr("Export Tree"), strFilter, strName.isEmpty() ? QStringLiteral("tree") : strName);
    if (strChosen.isEmpty())
        return;
    const std::string strPath = CExportManager::ExportTargetPath(strChosen.toStdString());
    if (FindGeometryExporter(strPath) == nullptr)
    {
        ShowError(tr("No exporter can write [%1].").arg(strChosen), 1, 1);
        return;
    }
    CTreeModel& model = pWindow->GetDocument().GetModel();
    // A tree whose compute is still to come would export what it was before the last edit.
    if (model.NeedsCompute() || !model.IsComputeFinished())
        model.ComputeHeadless(0);
    // A file of nothing but its header would pass for a successful export.
    if (pWindow->GetDocument().GetTotalTriangles() == 0)
    {
        ShowError(tr("The tree has no geometry: nothing was exported to %1.").arg(QDir::toNativeSeparators(strChosen)),
                  1, 1);
        return;
    }
    InstallExportServices();
    CExportManager& manager = CExportManager::Get();
    const SExportOptions sOptions = ExportOptionKeys::DefaultOptions(false);
    manager.Export(model, sOptions, QString::fromStdString(strPath), CExportManager::StoredAtlasAdjustments(model), {});
    if (manager.WasLastExportWritten())
        ZelSysApp::PrintMessage(this, "Exported [%s].\n", strPath.c_str());
}

QString MainWindow::BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight, const QString& strPath,
                                 bool bOwnTextureSpace)
{
    QString strFile = strPath;
    if (strFile.isEmpty())
    {
        const QString strSuggested = CExportManager::GetNodeMapsDefaultName(apNodes);
        if (strSuggested.isEmpty())
            return QString();
        strFile = AskSaveFileName(NodeMapsBake::SaveTitle(), NodeMapsBake::SaveFilters(), strSuggested,
                                  NodeMapsBake::PngFilter());
        if (strFile.isEmpty())
            return QString();
    }
    // The idle and draw steps wait while the bake draws on the shared context.
    m_bExporting = true;
    BeginWaitCursor();
    const QString strWritten = NodeMapsBake::BakeToFile(apNodes, nWidth, nHeight, strFile, bOwnTextureSpace);
    EndWaitCursor();
    RequestRedraw();
    m_bExporting = false;
    return strWritten;
}
