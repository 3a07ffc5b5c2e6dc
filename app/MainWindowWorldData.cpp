/*
 * Serves the main window's commands that write a document's data to disk, drop unused assets, and
 * rescale open trees. Each command works on the active document or window and returns without
 * effect when there is none, except the unit conversion, which covers every open tree. The scaling
 * commands differ in how they arrive at a factor, then share one helper that applies it as an undo
 * step of its own. Refreshing the undo menu and the property bar stays with the callers, so a
 * conversion of several trees does it once at the end.
 */
#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/CWorldExportDialog.h"
#include "assets/CAssets.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelSysApp.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include <cmath>

void MainWindow::AddWorldDataActions(QMenu* pFile)
{
    pFile->addAction(tr("Export World Building Data..."), this, &MainWindow::SlotExportWorldBuildingData);
    pFile->addAction(tr("Export Test Data..."), this, &MainWindow::SlotExportTestData);
}

void MainWindow::SlotExportWorldBuildingData()
{
    CTreeDocument* pDocument = GetActiveDocument();
    if (pDocument == nullptr)
        return;
    QSettings settings;
    CWorldExportDialog dialog(this);
    // On a first run the stored keys are missing, so the dialog opens with name source 0, one tile
    // and format 1.
    dialog.SetNameSource(settings.value(QStringLiteral("WorldExport_NameSource"), 0).toInt());
    dialog.SetTileCount(settings.value(QStringLiteral("WorldExport_Tile"), 1).toInt());
    dialog.SetFormat(settings.value(QStringLiteral("WorldExport_Format"), 1).toInt());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored as soon as the dialog is accepted, so the choices are remembered even if the file
    // prompt that follows is cancelled.
    settings.setValue(QStringLiteral("WorldExport_NameSource"), dialog.GetNameSource());
    settings.setValue(QStringLiteral("WorldExport_Tile"), dialog.GetTileCount());
    settings.setValue(QStringLiteral("WorldExport_Format"), dialog.GetFormat());
    // Format 1 offers *.avf; any other value offers the ASCII *.avwa filter.
    const QString strFilter = dialog.GetFormat() == 1
                                  ? tr("Arborvane Forest Files (*.avf);;All Files (*.*);;")
                                  : tr("Arborvane World Building Files - ASCII (*.avwa);;All Files (*.*);;");
    const QString strPath = AskSaveFileName(tr("Export World Building Data"), strFilter, QString());
    if (strPath.isEmpty())
        return;
    pDocument->GetModel().ExportForestFile(strPath, dialog.GetNameSource(), std::uint32_t(dialog.GetTileCount()),
                                           dialog.GetFormat());
}

void MainWindow::SlotExportTestData()
{
    CTreeDocument* pDocument = GetActiveDocument();
    if (pDocument == nullptr)
        return;
    const QString strPath = AskSaveFileName(tr("Export Test Data"), tr("Text Files (*.txt);;All Files (*.*)"), QString());
    if (strPath.isEmpty())
        return;
    // Truncate replaces an existing file's contents. The statistics are gathered only once the
    // file has opened, because the || below stops at a failed open. The file closes when the
    // function returns.
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write(pDocument->GetModel().WriteStatistics().toUtf8()) < 0)
    {
        ZelSysApp::PrintMessage(this, "<error> Could not open [%s] for writing.\n", strPath.toUtf8().constData());
        return;
    }
    ZelSysApp::PrintMessage(this, "Test data written to [%s].\n", strPath.toUtf8().constData());
}

namespace
{
// Sums the names in four lists. The caller compares the sum before and after a removal, so the
// total matters, not which list shrank.
std::size_t AssetCount(const CAssets& assets)
{
    CAssets::SNameList aMaterials;
    CAssets::SNameList aMeshes;
    CAssets::SNameList aDisplacements;
    CAssets::SNameList aMasks;
    assets.GetMaterialNames(aMaterials);
    assets.GetMeshNames(aMeshes);
    assets.GetRoughnessNames(aDisplacements);
    assets.GetMaskNames(aMasks);
    return aMaterials.size() + aMeshes.size() + aDisplacements.size() + aMasks.size();
}
} // namespace

void MainWindow::SlotRemoveUnusedAssets()
{
    CTreeDocument* pDocument = GetActiveDocument();
    // The assets pointer may be null even with a document open, so it is tested here before being
    // dereferenced below.
    if (pDocument == nullptr || pDocument->GetModel().GetAssets() == nullptr)
        return;
    CTreeModel& model = pDocument->GetModel();
    CAssets& assets = *model.GetAssets();
    const std::size_t uBefore = AssetCount(assets);
    // The library's state before, so that the removal is undone as one step.
    AddUndo(&assets, tr("remove unused assets"), false);
    model.RemoveUnusedAssets();
    // Closes the step that AddUndo began, so that later edits do not join it; the menu is updated
    // afterwards to show it.
    pDocument->FinalizeUndoStep();
    UpdateUndoMenu();
    RefreshAssetPanes();
    const std::size_t uAfter = AssetCount(assets);
    // The counts are unsigned, so a plain difference would wrap to a huge number if the total had
    // grown. With 12 before and 9 after it prints 3; with no decrease it prints 0.
    ZelSysApp::PrintMessage(this, "Removed %zu unused assets.\n", uBefore > uAfter ? uBefore - uAfter : 0);
}

// Scales one window's tree by fFactor, either its generators' absolute sizes or the whole scene.
void MainWindow::RescaleTree(CTreeSubWindow& window, float fFactor, bool bAbsoluteSizes, const QString& strDescription)
{
    CTreeDocument& document = window.GetDocument();
    // Closes whatever step is still open, so that undoing the scale does not also take back an
    // earlier edit. The second call below seals the scale in the same way.
    document.FinalizeUndoStep();
    CTreeModel& model = document.GetModel();
    if (bAbsoluteSizes)
        model.ScaleAbsoluteSizes(fFactor, strDescription);
    else
        model.RescaleScene(fFactor, strDescription);
    document.FinalizeUndoStep();
    // The scaled model has to be computed again, so it is marked before the redraw is requested.
    model.SetNeedsCompute();
    window.GetTreeWindow().RequestRedraw();
}

void MainWindow::SlotScaleScene()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Scale Scene"));
    dialog.setObjectName(QStringLiteral("ScaleSceneDialog"));
    auto* pForm = new QFormLayout(&dialog);
    auto* pFactor = new QDoubleSpinBox(&dialog);
    pFactor->setObjectName(QStringLiteral("m_pFactor"));
    // Set before the range: the spin box rounds its limits to its decimals, and at the default
    // two, 0.0001 would become 0. The lower limit keeps the factor above zero.
    pFactor->setDecimals(4);
    pFactor->setRange(0.0001, 10000.0);
    pFactor->setValue(1.0);
    pForm->addRow(tr("Factor"), pFactor);
    auto* pAbsolute = new QCheckBox(tr("Scale absolute sizes"), &dialog);
    pAbsolute->setObjectName(QStringLiteral("m_pAbsoluteSizes"));
    pAbsolute->setToolTip(tr("Scales the generators' absolute sizes instead of the whole scene's placements"));
    pForm->addRow(QString(), pAbsolute);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    pForm->addRow(pButtons);
    // A factor of exactly 1 changes nothing, so it is treated like Cancel and leaves no undo step.
    if (dialog.exec() != QDialog::Accepted || pFactor->value() == 1.0)
        return;
    RescaleTree(*pWindow, float(pFactor->value()), pAbsolute->isChecked(), tr("Arbitrary scene scale"));
    UpdateUndoMenu();
    RequestPropertyBarRefresh(true, false);
}

void MainWindow::ConvertSceneUnits(float fOldScale, float fNewScale)
{
    // Written as !(x > 0) so that NaN is refused along with zero and negative scales; the division
    // below then has a positive divisor.
    if (!(fOldScale > 0.0f) || !(fNewScale > 0.0f) || fOldScale == fNewScale || TreeWindows().empty())
        return;
    // One factor serves all open trees: going from 0.5 to 2 gives 4, so a length of 3 becomes 12.
    const float fFactor = fNewScale / fOldScale;
    // Nothing changes the open trees' sizes behind the user's back.
    if (QMessageBox::question(this, tr("Arborvane"),
                              tr("Convert the open trees to the new scene units? Their sizes are multiplied by %1.")
                                  .arg(double(fFactor), 0, 'g', 6)) != QMessageBox::Yes)
        return;
    for (CTreeSubWindow* pWindow : TreeWindows())
    {
        RescaleTree(*pWindow, fFactor, false, tr("Scene unit conversion"));
        // Records the new unit with the model, so that later comparisons with the preferred unit
        // start from it.
        pWindow->GetDocument().GetModel().SetFileSceneUnit(fNewScale);
    }
    UpdateUndoMenu();
    RequestPropertyBarRefresh(true, false);
}

float MainWindow::TreeSceneUnit(const CTreeModel& model)
{
    const float fFile = model.GetFileSceneUnit();
    // A file unit of zero or less counts as not given, and the tree is then taken to be in feet.
    // The result also serves as a divisor in SlotConvertToSceneUnit.
    return fFile > 0.0f ? fFile : CAppPreferences::SceneUnitMetres(CAppPreferences::UNIT_FOOT);
}

bool MainWindow::CanConvertToSceneUnit() const
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    // The same tolerance as the load's warning that the units differ.
    return pWindow != nullptr &&
           std::fabs(TreeSceneUnit(pWindow->GetDocument().GetModel()) - m_preferences.m_fSceneUnitScale) >= 0.0001f;
}

void MainWindow::SlotConvertToSceneUnit()
{
    // This also covers the case of no active window, which is why the pointer below is used
    // without a test.
    if (!CanConvertToSceneUnit())
        return;
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    CTreeModel& model = pWindow->GetDocument().GetModel();
    // Unlike ConvertSceneUnits, the factor starts from this tree's own unit. It must be worked out
    // before the unit is overwritten below; afterwards the ratio would be 1.
    RescaleTree(*pWindow, m_preferences.m_fSceneUnitScale / TreeSceneUnit(model), false, tr("Scene unit conversion"));
    model.SetFileSceneUnit(m_preferences.m_fSceneUnitScale);
    UpdateUndoMenu();
    RequestPropertyBarRefresh(true, false);
}
