/*
 * Runs the start screen, the file dialogs, the import of tree parts and the tree information
 * dialog. The new, recent and samples commands share RunLaunchDialog, which reads the user's
 * choice once the dialog closes and hands it to SlotOpen, NewTreeFrom or OpenTree. File questions
 * go to the native dialog or to COpenDialog, as the preference says, and a chosen path is
 * remembered for its filter. Import and tree information work on the active tree window and change
 * nothing when there is none or the user cancels.
 */
#include "app/MainWindow.h"

#include "app/CFileDialogFolders.h"
#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "assets/SImportOptions.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/library/CLaunchDialog.h"
#include "gui/library/COpenDialog.h"
#include "gui/library/CTreeImportDialog.h"
#include "gui/library/CTreeInfoDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "nodes/structural/CStartNode.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace
{

const QString kstrModelFilesFilter = QStringLiteral("Arborvane Model Files (*.avp)");

} // namespace

// ---- Start screen ----

void MainWindow::AddStartCommands(QMenu* pFile, QAction* pOpen, QAction* pClose)
{
    auto* pNew = new QAction(tr("&New..."), pFile);
    pNew->setShortcut(QKeySequence::New);
    connect(pNew, &QAction::triggered, this, &MainWindow::fileNew);
    // The template menu must already be in pFile, since the new action goes right above it; Qt
    // appends an action when it cannot find the one to insert before.
    pFile->insertAction(m_pNewMenu->menuAction(), pNew);
    // The templates are listed by kind on the start screen too; the submenu stays for quick picks.
    m_pNewMenu->setTitle(tr("New from Te&mplate"));
    auto* pStart = new QAction(tr("Start Screen..."), pFile);
    connect(pStart, &QAction::triggered, this, &MainWindow::fileRecent);
    pFile->insertAction(pOpen, pStart);
    auto* pImport = new QAction(tr("Import Tree Parts..."), pFile);
    connect(pImport, &QAction::triggered, this, &MainWindow::fileImport);
    auto* pInfo = new QAction(tr("&Tree Info..."), pFile);
    connect(pInfo, &QAction::triggered, this, &MainWindow::TreeInfo);
    // Each insertion lands directly above pClose, so the order of calls is the order in the menu:
    // import, tree information, separator, close.
    pFile->insertAction(pClose, pImport);
    pFile->insertAction(pClose, pInfo);
    pFile->insertSeparator(pClose);
}

void MainWindow::RunLaunchDialog(ELaunchTab eTab)
{
    // Trees closed together ask for the start screen once each: one at a time is shown.
    if (m_bLaunchDialogRunning)
        return;
    // The flag drops back on leaving the method, not when the dialog closes. It therefore stays up
    // while the chosen tree loads, and a request for the start screen during the load is ignored.
    QScopedValueRollback<bool> running(m_bLaunchDialogRunning, true);
    CLaunchDialog dialog(this);
    if (eTab == ELaunchTab::New)
        dialog.OpenNewTab();
    else if (eTab == ELaunchTab::Samples)
        dialog.OpenSamplesTab();
    else
        dialog.ForceRecent();
    dialog.exec();
    // Stored however the dialog was closed. ShowStartScreenIfWanted reads the same key.
    QSettings().setValue(QStringLiteral("ShowNewOnStart"), dialog.ShowOnStartup());
    // The dialog is gone before the load starts.
    const QString strPath = dialog.GetChosenPath();
    const bool bTemplate = dialog.IsChosenTemplate();
    const bool bOpenOther = dialog.IsOpenOtherRequested();
    QCoreApplication::processEvents();
    // A request to open another file wins over a chosen path. With neither, as after a plain
    // close, nothing happens.
    if (bOpenOther)
        SlotOpen();
    else if (!strPath.isEmpty())
        bTemplate ? NewTreeFrom(strPath) : OpenTree(strPath);
}

void MainWindow::fileNew()
{
    RunLaunchDialog(ELaunchTab::New);
}

void MainWindow::fileRecent()
{
    RunLaunchDialog(ELaunchTab::Recent);
}

void MainWindow::ShowStartDialog()
{
    RunLaunchDialog(ELaunchTab::Samples);
}

void MainWindow::EnableStartScreen()
{
    m_bStartScreenEnabled = true;
    std::printf("\nReady.\n");
    // Output to a pipe or file is buffered, and without the flush a program waiting for this line
    // could wait on.
    std::fflush(stdout);
    // A zero delay puts the check off until control is back in the event loop, so the caller
    // finishes first.
    QTimer::singleShot(0, this, &MainWindow::ShowStartScreenIfWanted);
}

void MainWindow::ShowStartScreenIfWanted()
{
    // Tested when the timer fires, not when it is set: a tree opened in between keeps the start
    // screen away.
    if (!m_bStartScreenEnabled || m_pScheduler->IsClosing() || !m_pMdiArea->subWindowList().isEmpty())
        return;
    // A missing setting counts as true, so the screen shows until the user turns it off.
    if (QSettings().value(QStringLiteral("ShowNewOnStart"), true).toBool())
        fileRecent();
}

// ---- File dialogs ----

QString MainWindow::GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                    const QString& strPath)
{
    QSettings settings;
    const QString strStart = CFileDialogFolders::StartFolder(settings, strFilter, strPath);
    // The caller's parent widget reaches only the native dialog, where null falls back to the main
    // window; COpenDialog gets the main window in either case.
    const QString strChosen =
        m_preferences.m_bAlwaysUseNativeFileDialog
            ? QFileDialog::getOpenFileName(pParent != nullptr ? pParent : this, strCaption, strStart, strFilter)
            : COpenDialog::GetOpenFileName(this, strCaption, strFilter, strStart);
    CFileDialogFolders::Remember(settings, strFilter, strChosen);
    RequestRedraw();
    return strChosen;
}

QStringList MainWindow::GetOpenFileNames(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                         const QString& strPath)
{
    QSettings settings;
    QString strStart = CFileDialogFolders::StartFolder(settings, strFilter, strPath);
    // A start path that is missing or names a file is replaced by the samples folder.
    if (!QFileInfo(strStart).isDir())
        strStart = CFileDialogFolders::SamplesFolder();
    const QStringList astrChosen =
        m_preferences.m_bAlwaysUseNativeFileDialog
            ? QFileDialog::getOpenFileNames(pParent != nullptr ? pParent : this, strCaption, strStart, strFilter)
            : COpenDialog::GetOpenFileNames(this, strCaption, strFilter, strStart);
    // The first path stands for the whole choice. After a cancel the list is empty and front would
    // be invalid, so the remembered folder stays.
    if (!astrChosen.isEmpty())
        CFileDialogFolders::Remember(settings, strFilter, astrChosen.front());
    RequestRedraw();
    return astrChosen;
}

void MainWindow::SlotOpen()
{
    const QStringList astrPaths = GetOpenFileNames(this, tr("Open Arborvane Model File"), kstrModelFilesFilter, QString());
    for (const QString& strPath : astrPaths)
        OpenTree(strPath);
}

// ---- Import and tree information ----

bool MainWindow::AskImportChoices(SImportOptions& choices)
{
    CTreeImportDialog dialog;
    // The caller's choices are written only on acceptance; a cancel leaves them as they came in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetChoices(choices);
    return true;
}

void MainWindow::fileImport()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    const QString strPath = GetOpenFileName(this, tr("Import Arborvane Model File"), kstrModelFilesFilter, QString());
    if (strPath.isEmpty())
        return;
    SImportOptions choices;
    if (!AskImportChoices(choices))
        return;
    ImportTreeParts(*pWindow, strPath, choices);
}

bool MainWindow::ImportTreeParts(CTreeSubWindow& window, const QString& strPath, const SImportOptions& choices)
{
    // The document reports to the application as the active one while it reads.
    CTreeDocument* pPrevious = GetDocument();
    SetDocument(&window.GetDocument());
    const bool bImported = window.GetDocument().ImportFile(strPath, choices);
    // Put back whether or not the import worked, so that the application does not go on treating
    // the import target as its active document.
    SetDocument(pPrevious);
    // Only a successful import rearranges the generators; the undo menu and the redraw follow in
    // both cases.
    if (bImported && m_pGenerationEditor != nullptr)
        m_pGenerationEditor->SlotArrangeGenerators();
    UpdateUndoMenu();
    RequestRedraw();
    return bImported;
}

void MainWindow::TreeInfo()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    auto* pStart = dynamic_cast<CStartNode*>(pWindow->GetDocument().GetModel().GetStartNode());
    if (pStart == nullptr)
        return;
    CTreeInfoDialog dialog(this, pStart->GetTreeInformation());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Recorded before the assignment below, so that undo holds the old information.
    pWindow->GetDocument().AddUndo(pStart, QStringLiteral("file info"), false);
    pStart->GetTreeInformation() = dialog.GetInfo();
    // The information is overwritten in place, so the document has to be marked as changed by
    // hand.
    pWindow->GetDocument().SetChanged(true);
    UpdateUndoMenu();
    RequestIdle(1.0f);
}
