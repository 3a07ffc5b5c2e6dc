#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "gui/assets/CAssetPane.h"
#include "app/ExportRenderers.h"
#include "app/NodeMapsBake.h"
#include "export/CCombinedExportOptions.h"
#include "export/CExportManager.h"
#include "export/custom/CTreeGeometryCustomExporter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "gui/export/CCombinedExportDialog.h"
#include "gui/export/CExportWindows.h"
#include "gui/export/CUnwrappedMeshDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/SExportOptions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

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

void MainWindow::AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated)
{
    if (dynamic_cast<CCombinedExportOptions*>(pObject) != nullptr)
        return;
    // A curve row of an asset pane edits the library's asset through the pane's own property:
    // the library is what an undo must bring back.
    if (auto* pPane = dynamic_cast<CAssetPane*>(pObject))
    {
        if (pPane->GetAssets() != nullptr)
            CDocumentConsoleApp::AddUndo(pPane->GetAssets(), strLabel, bCreated);
        return;
    }
    CDocumentConsoleApp::AddUndo(pObject, strLabel, bCreated);
}

void MainWindow::SlotExport()
{
    CTreeSubWindow* pActive = GetActiveTreeWindow();
    if (pActive == nullptr || IsExporting())
        return;
    ScanCustomExporters();
    // The open trees with their names, the active one first.
    std::vector<CTreeModel*> apModels;
    std::vector<QString> astrNames;
    for (CTreeSubWindow* pWindow : TreeWindows())
    {
        const QString strFile = pWindow->GetDocument().GetFileName();
        apModels.push_back(&pWindow->GetDocument().GetModel());
        astrNames.push_back(strFile.isEmpty() ? pWindow->GetTreeWindow().GetName() : QFileInfo(strFile).completeBaseName());
        if (pWindow == pActive)
        {
            std::swap(apModels.front(), apModels.back());
            std::swap(astrNames.front(), astrNames.back());
        }
    }
    CTreeModel& model = pActive->GetDocument().GetModel();
    CCombinedExportDialog dialog(this, apModels);
    dialog.SetActiveTreeNames(pActive->GetDocument().GetFileName(), pActive->GetTreeWindow().GetName());
    dialog.SetAtlasAdjustments(CExportManager::StoredAtlasAdjustments(model));
    if (dialog.exec() != QDialog::Accepted)
        return;
    SExportOptions sOptions;
    dialog.GatherOptions(sOptions);
    const QString strChosen = dialog.GetOutputPath();
    CExportManager::AtlasAdjustments mapAdjustments;
    CExportManager::UsageProperties mapUsage;
    dialog.FillUsageRecord(mapUsage);
    const std::string strPath = CExportManager::ExportTargetPath(strChosen.toStdString());
    if (sOptions.m_bGameExport)
    {
        dialog.GetAtlasAdjustments(mapAdjustments);
        CTreeGeometryExporter* pExporter = FindGameGeometryExporter(strPath);
        if (pExporter != nullptr && pExporter->UsesRuntimeGrouping())
            sOptions.m_eGrouping = 4;
    }
    // The unwrapped-mesh settings: a game export's silently, a plain unwrapped one's by the user.
    if (ExportRenderers::ConfigureUnwrapSettings(model, sOptions))
    {
        CUnwrappedMeshDialog unwrap(this, CUnwrapSettings::Instance());
        if (unwrap.exec() != QDialog::Accepted)
            return;
    }

    const std::vector<CTreeModel*> apExported =
        sOptions.m_bCombinedExport ? apModels : std::vector<CTreeModel*>{&model};
    // A tree whose compute is still to come would export what it was before the last edit.
    for (CTreeModel* pModel : apExported)
        if (pModel->NeedsCompute() || !pModel->IsComputeFinished())
            pModel->ComputeHeadless(0);
    // A file of nothing but its header would pass for a successful export.
    if (pActive->GetDocument().GetTotalTriangles() == 0)
    {
        ShowError(tr("The tree has no geometry: nothing was exported to %1.").arg(QDir::toNativeSeparators(strChosen)),
                  1, 1);
        return;
    }
    InstallExportServices();
    CExportManager& manager = CExportManager::Get();
    if (sOptions.m_bCombinedExport && apModels.size() > 1)
    {
        const QFileInfo output(QString::fromStdString(strPath));
        std::vector<QString> astrFiles;
        for (std::size_t i = 0; i < apModels.size(); ++i)
        {
            if (sOptions.m_eCombinedTreeFilenames == 1)
                astrFiles.push_back(astrNames[i]);
            else
                astrFiles.push_back(i == 0 ? output.completeBaseName()
                                           : output.completeBaseName() + QStringLiteral("_%1").arg(i + 1));
        }
        manager.ExportTrees(apModels, astrFiles, sOptions, output.absolutePath(), QStringLiteral(".") + output.suffix(),
                            QString::fromStdString(sOptions.m_strCombinedAtlasFilename), mapAdjustments, mapUsage);
    }
    else
        manager.Export(model, sOptions, QString::fromStdString(strPath), mapAdjustments, mapUsage);
    // A combined export names the files of its trees, not the path that was chosen.
    if (manager.WasLastExportWritten())
        for (const std::string& strWritten : manager.LastWrittenFiles())
            ZelSysApp::PrintMessage(this, "Exported [%s].\n", strWritten.c_str());
    // The trees keep the manual atlas placements a Games export used, offered again next time.
    if (sOptions.m_bGameExport)
        for (CTreeSubWindow* pWindow : TreeWindows())
        {
            CTreeModel* pModel = &pWindow->GetDocument().GetModel();
            if (std::find(apExported.begin(), apExported.end(), pModel) != apExported.end()
                && CExportManager::StoreAtlasAdjustments(*pModel, mapAdjustments))
                pWindow->GetDocument().SetChanged(true);
        }
    RequestRedraw();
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
