#include "app/MainWindow.h"

#include "gui/properties/CSplineEditorDialog.h"

#include "app/CAutosave.h"
#include "app/CConsoleDock.h"
#include "app/CFileDialogFolders.h"
#include "app/CIdleScheduler.h"
#include "app/CRecentFiles.h"
#include "app/CTreeSubWindow.h"
#include "framework/ZelDataFolders.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/generation/CSketchPad.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace
{

const QString kstrModelFilter = QStringLiteral("Arborvane Models (*.avp);;All Files (*)");

// Generators and links are what the generation editor selects.
bool HasGenerationSelection(const CTreeModel& model)
{
    const auto bSelected = [](const auto* pObject) { return pObject != nullptr && pObject->IsSelected(); };
    return std::any_of(model.GetGenerators().begin(), model.GetGenerators().end(), bSelected) ||
           std::any_of(model.GetLinks().begin(), model.GetLinks().end(), bSelected);
}

} // namespace

// ---- Tree windows ----

CTreeSubWindow* MainWindow::GetActiveTreeWindow() const
{
    QMdiSubWindow* pSubWindow = m_pMdiArea->activeSubWindow();
    if (pSubWindow == nullptr && !m_pMdiArea->subWindowList().isEmpty())
        pSubWindow = m_pMdiArea->currentSubWindow();
    return pSubWindow != nullptr ? qobject_cast<CTreeSubWindow*>(pSubWindow->widget()) : nullptr;
}

QList<CTreeSubWindow*> MainWindow::TreeWindows() const
{
    QList<CTreeSubWindow*> apWindows;
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList())
        if (auto* pWindow = qobject_cast<CTreeSubWindow*>(pSubWindow->widget()))
            apWindows.append(pWindow);
    return apWindows;
}

QMdiSubWindow* MainWindow::AddTreeWindow(CTreeSubWindow* pWindow)
{
    pWindow->UpdateTitle();
    QMdiSubWindow* pSubWindow = m_pMdiArea->addSubWindow(pWindow);
    pSubWindow->setAttribute(Qt::WA_DeleteOnClose);
    // The close button of a tab asks to save, as File > Close does.
    pSubWindow->installEventFilter(this);
    connect(&pWindow->GetTreeWindow(), &CTreeWindow::PropertyFilterRequested, m_pPropertyBar,
            &CPropertyBar::SetFilterText);
    connect(&pWindow->GetTreeWindow(), &CTreeWindow::AddGeometryRequested, this, &MainWindow::OnAddGeometryRequested);
    if (CGenerationEditor* pEditor = m_pGenerationEditor)
        connect(&pWindow->GetTreeWindow(), &CTreeWindow::AddGeometryMenuRequested, pEditor,
                [pEditor](QMenu* pMenu) { pEditor->BuildAddMenu(pMenu, QString()); });
    connect(pSubWindow, &QObject::destroyed, this, [this] {
        if (m_pMdiArea->subWindowList().isEmpty())
        {
            OnSubWindowActivated(nullptr);
            QTimer::singleShot(0, this, &MainWindow::ShowStartScreenIfWanted);
        }
    });
    // A window maximised out of the tiles, or a new one, brings the tabs back.
    connect(pSubWindow, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates eState) {
        if ((eState & Qt::WindowMaximized) != 0 && m_pMdiArea->viewMode() != QMdiArea::TabbedView)
            m_pMdiArea->setViewMode(QMdiArea::TabbedView);
    });
    pSubWindow->showMaximized();
    m_pMdiArea->setActiveSubWindow(pSubWindow);
    OnSubWindowActivated(pSubWindow);
    pWindow->GetTreeWindow().OnViewportShown();
    if (CDisplaySystemGroupWidget* pFrame = pWindow->GetFrame())
        pFrame->GetDisplayWidget()->setFocus();
    return pSubWindow;
}

bool MainWindow::OpenTree(const QString& strPath)
{
    return LoadTree(strPath, false);
}

bool MainWindow::LoadTree(const QString& strPath, bool bAsTemplate)
{
    const QString strFile = QFileInfo(strPath).absoluteFilePath();
    // A tree already open is shown, not opened twice; a template always makes a new tree.
    for (QMdiSubWindow* pSubWindow : m_pMdiArea->subWindowList())
    {
        auto* pWindow = qobject_cast<CTreeSubWindow*>(pSubWindow->widget());
        if (!bAsTemplate && pWindow != nullptr && !pWindow->IsUntitled() &&
            QFileInfo(pWindow->GetDocument().GetFileName()).absoluteFilePath() == strFile)
        {
            m_pMdiArea->setActiveSubWindow(pSubWindow);
            return true;
        }
    }
    auto* pWindow = new CTreeSubWindow;
    // The document reports to the application as the active one while it reads.
    CTreeDocument* pPrevious = GetDocument();
    SetDocument(&pWindow->GetDocument());
    BeginWaitCursor();
    const bool bLoaded = QFileInfo(strFile).isFile() && pWindow->GetDocument().LoadModel(strFile, false);
    EndWaitCursor();
    SetDocument(pPrevious);
    QSettings settings;
    if (!bLoaded)
    {
        delete pWindow;
        ZelSysApp::PrintMessage(this, "<error>The tree [%s] could not be loaded.\n", qPrintable(strPath));
        CRecentFiles::Remove(settings, strPath);
        const QString strReason = !QFileInfo::exists(strFile) ? tr("The file does not exist.")
                                  : !QFileInfo(strFile).isFile()
                                      ? tr("It is a folder, not a file.")
                                      : tr("It is not a tree file this version can read, or it is damaged; the console "
                                           "says more.");
        ShowError(tr("The tree %1 could not be opened.\n\n%2").arg(QDir::toNativeSeparators(strFile), strReason), 1, 1);
        return false;
    }
    AddTreeWindow(pWindow);
    if (bAsTemplate)
    {
        // The template stays as it was: the new tree has no file until it is saved.
        pWindow->GetDocument().SetFileName(QString());
        pWindow->GetDocument().SetChanged(true);
    }
    // The installed samples stay as shipped: the tree opens as an unsaved copy, and Save asks
    // where to put it.
    if (bAsTemplate || IsInstalledFile(strFile))
    {
        pWindow->SetUntitled(true);
        pWindow->UpdateTitle();
        RefreshWindowTitle();
    }
    WarnAboutLegacyGenerators();
    if (bAsTemplate)
        return true;
    CRecentFiles::Add(settings, strFile);
    CFileDialogFolders::Remember(settings, kstrModelFilter, strFile);
    // File > Open starts where the last tree came from.
    CFileDialogFolders::Remember(settings, QStringLiteral("Arborvane Model Files (*.avp)"), strFile);
    return true;
}

bool MainWindow::IsInstalledFile(const QString& strPath)
{
    // The installed data sits above the executable's folder (samples, templates, ...), the program
    // in it: everything under that parent is the installation.
    const QString strRoot = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).canonicalPath();
    if (strRoot.isEmpty() || strPath.isEmpty())
        return false;
    QFileInfo info(strPath);
    // A file not there yet is judged by its folder.
    const QString strFolder = info.absoluteDir().canonicalPath();
    if (strFolder.isEmpty())
        return false;
    return strFolder == strRoot || strFolder.startsWith(strRoot + QLatin1Char('/'));
}

QString MainWindow::SuggestedTreeFileName(CTreeSubWindow& window)
{
    const QString strFile = window.GetDocument().GetFileName();
    return strFile.isEmpty() ? QStringLiteral("Untitled.avp") : QFileInfo(strFile).fileName();
}

bool MainWindow::NewTreeFrom(const QString& strTemplatePath)
{
    return LoadTree(strTemplatePath, true);
}

void MainWindow::SlotNewFromSketch()
{
    auto* pNew = new CTreeSubWindow;
    pNew->SetUntitled(true);
    // A sketch is drawn in the current scene unit.
    pNew->GetDocument().GetModel().SetFileSceneUnit(m_preferences.m_fSceneUnitScale);
    AddTreeWindow(pNew);
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeWindow& tree = pWindow->GetTreeWindow();
    {
        CSketchPad pad;
        pad.SetModel(&tree.GetModel());
        pad.SetTreeWindow(&tree);
        // A tree made from a sketch is unsaved work: closing it asks first.
        if (pad.exec() == QDialog::Accepted)
        {
            tree.SetChanged(true);
            // The empty tree's views looked at a point; the drawn one stands much taller.
            tree.FrameTreeWhenComputed();
        }
    }
    pWindow->UpdateTitle();
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->ArrangeLayout();
    RequestRedraw();
}

bool MainWindow::SaveActiveTree(const QString& strPath)
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return false;
    QString strTarget = strPath;
    if (strTarget.isEmpty() && !pWindow->IsUntitled())
        strTarget = pWindow->GetDocument().GetFileName();
    if (strTarget.isEmpty())
    {
        strTarget = AskSaveFileName(tr("Save Tree"), kstrModelFilter, SuggestedTreeFileName(*pWindow));
        if (strTarget.isEmpty())
            return false;
    }
    if (IsInstalledFile(strTarget))
    {
        ShowWarning(tr("%1 belongs to the installed samples and templates, which are never overwritten. Save the "
                       "tree in a folder of your own.")
                        .arg(QDir::toNativeSeparators(strTarget)),
                    1, 1);
        return false;
    }
    BeginWaitCursor();
    const bool bSaved = pWindow->GetDocument().SaveModel(strTarget, nullptr);
    EndWaitCursor();
    if (!bSaved)
        return false;
    DiscardBackup(pWindow);
    pWindow->SetUntitled(false);
    pWindow->UpdateTitle();
    RefreshWindowTitle();
    QSettings settings;
    CRecentFiles::Add(settings, strTarget);
    return true;
}

bool MainWindow::ConfirmClose(CTreeSubWindow* pWindow)
{
    // An unchanged copy of an installed sample has nothing to lose.
    if (pWindow == nullptr || !pWindow->GetDocument().IsChanged())
        return true;
    if (QMdiSubWindow* pSubWindow = qobject_cast<QMdiSubWindow*>(pWindow->parentWidget()))
        m_pMdiArea->setActiveSubWindow(pSubWindow);
    const QMessageBox::StandardButton eAnswer =
        QMessageBox::question(this, tr("Arborvane"), tr("Save changes to %1?").arg(pWindow->Title().remove('*')),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (eAnswer == QMessageBox::Cancel)
        return false;
    if (eAnswer == QMessageBox::Save)
        return SaveActiveTree(QString());
    return true;
}

bool MainWindow::ConfirmCloseAll()
{
    for (CTreeSubWindow* pWindow : TreeWindows())
        if (!ConfirmClose(pWindow))
            return false;
    return true;
}

void MainWindow::SlotCloseTree()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr || !ConfirmClose(pWindow))
        return;
    DiscardBackup(pWindow);
    if (QMdiSubWindow* pSubWindow = qobject_cast<QMdiSubWindow*>(pWindow->parentWidget()))
    {
        pSubWindow->removeEventFilter(this);
        pSubWindow->close();
    }
}

// ---- Menus and dialogs ----

void MainWindow::RefreshRecentMenu()
{
    m_pRecentMenu->clear();
    QSettings settings;
    const QStringList astrFiles = CRecentFiles::Read(settings);
    for (int i = 0; i < astrFiles.size(); ++i)
    {
        const QString strFile = astrFiles[i];
        m_pRecentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1, 0, 16).arg(QDir::toNativeSeparators(strFile)), this,
                                 [this, strFile] { OpenTree(strFile); });
    }
    m_pRecentMenu->setEnabled(!astrFiles.isEmpty());
}

void MainWindow::RefreshNewMenu()
{
    m_pNewMenu->clear();
    const QString strFolder = ZelFindDataFolder(QStringLiteral("tree_templates"));
    QDir root(strFolder);
    const QStringList astrGroups = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& strGroup : astrGroups)
    {
        QMenu* pGroup = m_pNewMenu->addMenu(strGroup);
        const QFileInfoList aFiles = QDir(root.filePath(strGroup)).entryInfoList({QStringLiteral("*.avp")}, QDir::Files, QDir::Name);
        for (const QFileInfo& file : aFiles)
        {
            const QString strPath = file.absoluteFilePath();
            QAction* pAction = pGroup->addAction(file.completeBaseName(), this, [this, strPath] { NewTreeFrom(strPath); });
            const QString strThumb = file.absoluteDir().filePath(QStringLiteral("Thumb_") + file.completeBaseName() + ".jpg");
            if (QFileInfo(strThumb).isFile())
                pAction->setIcon(QIcon(strThumb));
        }
    }
    if (astrGroups.isEmpty())
        m_pNewMenu->addAction(tr("No tree templates installed"))->setEnabled(false);
}

QString MainWindow::AskSaveFileName(const QString& strCaption, const QString& strFilter, const QString& strSuggested,
                                    const QString& strSelectedFilter)
{
    QSettings settings;
    // The folder last used with the filter, else the active tree's own folder (a tree and what is
    // saved or exported from it stay together), else the user's documents folder; never the
    // installation's folders: one Enter would overwrite what was shipped.
    QString strTreeFolder;
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow();
        pWindow != nullptr && !pWindow->GetDocument().GetFileName().isEmpty())
        strTreeFolder = QFileInfo(pWindow->GetDocument().GetFileName()).absolutePath();
    QString strFolder;
    for (const QString& strCandidate : {CFileDialogFolders::StoredFolder(settings, strFilter), strTreeFolder})
        if (strFolder.isEmpty() && !strCandidate.isEmpty() && QFileInfo(strCandidate).isDir() &&
            !IsInstalledFile(QDir(strCandidate).filePath(QStringLiteral("x"))))
            strFolder = strCandidate;
    if (strFolder.isEmpty())
        strFolder = CFileDialogFolders::PersonalFolder();
    const QString strStart = QDir(strFolder).filePath(strSuggested);
    QString strChosenFilter = strSelectedFilter;
    const QString strPath = QFileDialog::getSaveFileName(this, strCaption, strStart, strFilter,
                                                         strSelectedFilter.isEmpty() ? nullptr : &strChosenFilter);
    CFileDialogFolders::Remember(settings, strFilter, strPath);
    return strPath;
}

void MainWindow::SlotSave()
{
    SaveActiveTree(QString());
}

void MainWindow::SlotSaveAs()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    const QString strPath = AskSaveFileName(tr("Save Tree As"), kstrModelFilter, SuggestedTreeFileName(*pWindow));
    if (!strPath.isEmpty())
        SaveActiveTree(strPath);
}

void MainWindow::SlotSaveIncremental()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeDocument& document = pWindow->GetDocument();
    // An installed sample opens untitled under its own name: its numbered copy would land among
    // the installed files.
    const QString strFile = document.GetFileName();
    if (!strFile.isEmpty() && IsInstalledFile(CTreeDocument::MakeIncrementalFileName(strFile)))
    {
        ShowWarning(tr("%1 belongs to the installed samples and templates, which are never overwritten. Save the "
                       "tree in a folder of your own.")
                        .arg(QDir::toNativeSeparators(strFile)),
                    1, 1);
        return;
    }
    BeginWaitCursor();
    const bool bSaved = document.SaveIncremental();
    EndWaitCursor();
    if (!bSaved)
        return;
    DiscardBackup(pWindow);
    pWindow->SetUntitled(false);
    pWindow->UpdateTitle();
    RefreshWindowTitle();
    QSettings settings;
    CRecentFiles::Add(settings, document.GetFileName());
}

void MainWindow::SlotUndo()
{
    CTreeDocument* pDocument = GetActiveDocument();
    if (pDocument == nullptr || pDocument->GetUndoSteps().empty())
        return;
    pDocument->ApplyUndoStep(pDocument->GetUndoSteps(), &pDocument->GetRedoSteps());
    ShowRestoredDocument(*pDocument);
}

void MainWindow::SlotRedo()
{
    CTreeDocument* pDocument = GetActiveDocument();
    if (pDocument == nullptr || pDocument->GetRedoSteps().empty())
        return;
    pDocument->ApplyUndoStep(pDocument->GetRedoSteps(), &pDocument->GetUndoSteps());
    ShowRestoredDocument(*pDocument);
}

void MainWindow::ShowRestoredDocument(CTreeDocument& document)
{
    if (auto* pWindow = dynamic_cast<CTreeWindow*>(&document))
        pWindow->AfterUndo();
    if (m_pSplineEditor != nullptr)
        m_pSplineEditor->Reload();
    // A step may add or take away forces, collision objects or cameras without touching a
    // generator: the dock's counts and the editor's follow.
    if (m_pGenerationDock != nullptr)
        m_pGenerationDock->UpdateToolbar();
    RequestGenerationEditorRefresh(false, false);
    AttachAssetPanes();
    RequestRedraw();
    ShowRestoredValues();
    UpdateUndoMenu();
}

void MainWindow::ShowRestoredValues()
{
    // The rows point at the objects the step replaced: they are made again, as soon as the event
    // that asked is over rather than at an idle step that a compute may keep waiting.
    RequestPropertyBarRefresh(true, false);
    QTimer::singleShot(0, this, [this] {
        if (!m_bPropertyBarRebuild)
            return;
        RebuildPropertyBar();
        m_bPropertyBarRefresh = false;
    });
}

void MainWindow::SlotDelete()
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
    {
        CTreeWindow& tree = pWindow->GetTreeWindow();
        // Selected vertices go first and alone. A selection of generators is deleted as the
        // generation editor deletes it, which keeps the tree generator and takes along what a
        // collapse hides; the editor's deletion then removes the selected scene objects too.
        const bool bGenerators = m_pGenerationEditor != nullptr &&
                                 m_pGenerationEditor->GetModel() == &tree.GetModel() &&
                                 HasGenerationSelection(tree.GetModel());
        if (!tree.DeleteManipulatorSelection())
        {
            if (bGenerators)
                m_pGenerationEditor->DeleteSelection();
            else
                tree.DeleteSelection();
        }
        RequestRedraw();
        RequestPropertyBarRefresh(true, false);
        UpdateUndoMenu();
    }
}

void MainWindow::UpdateUndoMenu()
{
    if (m_pUndoAction == nullptr)
        return;
    CTreeDocument* pDocument = GetActiveDocument();
    const bool bUndo = pDocument != nullptr && !pDocument->GetUndoSteps().empty();
    const bool bRedo = pDocument != nullptr && !pDocument->GetRedoSteps().empty();
    m_pUndoAction->setText(bUndo ? tr("Undo ") + pDocument->GetUndoSteps().back().m_strDescription : tr("Nothing to undo"));
    m_pRedoAction->setText(bRedo ? tr("Redo ") + pDocument->GetRedoSteps().back().m_strDescription : tr("Nothing to redo"));
    m_pUndoAction->setEnabled(bUndo);
    m_pRedoAction->setEnabled(bRedo);
    m_pUndoSelectionAction->setEnabled(pDocument != nullptr && pDocument->CanUndoSelection());
    m_pRedoSelectionAction->setEnabled(pDocument != nullptr && pDocument->CanRedoSelection());
    m_pPasteAction->setEnabled(pDocument != nullptr && g_clipboard.IsValid());
}

// ---- Autosave and recovery ----

void MainWindow::AutosaveNow()
{
    const QString strUserData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QSettings settings;
    m_bAutoSaving = true;
    for (CTreeSubWindow* pWindow : TreeWindows())
    {
        CTreeDocument& document = pWindow->GetDocument();
        if (!document.IsChanged())
            continue;
        const QString strModel = pWindow->IsUntitled() ? QString() : document.GetFileName();
        const QString strBackup = CAutosave::BackupPathFor(strModel, pWindow->Title().remove('*'), strUserData);
        QString strError;
        if (CAutosave::Write(document, strBackup, strError))
        {
            pWindow->SetBackupPath(strBackup);
            CAutosave::RememberBackup(settings, strBackup);
            m_mapBackupFailureReported.erase(strBackup);
        }
        else if (!m_mapBackupFailureReported[strBackup])
        {
            m_mapBackupFailureReported[strBackup] = true;
            ZelSysApp::PrintMessage(this, "<warning>Autosave of [%s] failed: %s\n", qPrintable(pWindow->Title().remove('*')),
                                    qPrintable(strError));
        }
    }
    m_bAutoSaving = false;
}

void MainWindow::DiscardBackup(CTreeSubWindow* pWindow)
{
    if (pWindow == nullptr || pWindow->GetBackupPath().isEmpty())
        return;
    QSettings settings;
    CAutosave::Discard(settings, pWindow->GetBackupPath());
    pWindow->SetBackupPath(QString());
}

void MainWindow::OfferRecovery()
{
    QSettings settings;
    const QString strBackup = CAutosave::PendingRecovery(settings);
    if (strBackup.isEmpty())
        return;
    const QMessageBox::StandardButton eAnswer = QMessageBox::question(
        this, tr("Arborvane"),
        tr("Arborvane did not close normally. A backup of a tree was saved:\n\n%1\n\nOpen it?")
            .arg(QDir::toNativeSeparators(strBackup)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (eAnswer == QMessageBox::Yes && NewTreeFrom(strBackup))
    {
        // The recovered tree keeps its backup until it is saved or closed.
        if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
            pWindow->SetBackupPath(strBackup);
        return;
    }
    CAutosave::Discard(settings, strBackup);
}

bool MainWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    {
        const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
        if (pKey->isAutoRepeat())
            break;
        const bool bPressed = pEvent->type() == QEvent::KeyPress;
        const bool bChanged = bPressed ? m_setHeldKeys.insert(pKey->key()).second : m_setHeldKeys.erase(pKey->key()) != 0;
        // A tree whose cages show bare while the space bar is held computes again.
        if (bChanged && pKey->key() == Qt::Key_Space && GetActiveTreeWindow() != nullptr)
            RequestRedraw();
        break;
    }
    case QEvent::ShortcutOverride:
    {
        // A number field of the property bar would take Ctrl+Z for its text, and on X11 Ctrl+E for
        // the end of its line: the tree's undo, redo and export come first, as everywhere else in
        // the window.
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        QWidget* pFocus = QApplication::focusWidget();
        const bool bWindowKey = pKey->matches(QKeySequence::Undo) || pKey->matches(QKeySequence::Redo) ||
                                pKey->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
                                pKey->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_E);
        if (bWindowKey && pFocus != nullptr && m_pPropertyBar != nullptr && m_pPropertyBar->isAncestorOf(pFocus) &&
            GetActiveDocument() != nullptr)
        {
            pEvent->ignore();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // The end of a drag may end a degraded compute; the next frame computes again.
        if (GetActiveTreeWindow() != nullptr)
            RequestRedraw();
        break;
    case QEvent::ApplicationDeactivate:
        m_setHeldKeys.clear();
        break;
    default:
        break;
    }
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(pWatched);
    if (pSubWindow != nullptr && pEvent->type() == QEvent::Close && !m_pScheduler->IsClosing())
    {
        auto* pWindow = qobject_cast<CTreeSubWindow*>(pSubWindow->widget());
        if (pWindow != nullptr)
        {
            if (!ConfirmClose(pWindow))
            {
                pEvent->ignore();
                return true;
            }
            DiscardBackup(pWindow);
        }
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}
