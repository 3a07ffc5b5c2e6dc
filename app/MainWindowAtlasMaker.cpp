/*
 * Runs the atlas maker as a modal dialog that reaches the main window through a host adapter. The
 * host supplies the active tree's document and asks for output file names. It builds a new tree in
 * a temporary window, saves it, and opens the result from disk as a separate step.
 */
#include "app/MainWindow.h"

#include "app/CFileDialogFolders.h"
#include "app/CTreeSubWindow.h"
#include "gui/export/CAtlasMakerDialog.h"
#include "gui/export/IAtlasMakerHost.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "scene/helpers/ZelLight.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>

namespace
{
// The main window as the atlas maker sees it.
class CMainWindowAtlasHost : public IAtlasMakerHost
{
public:
    explicit CMainWindowAtlasHost(MainWindow& window) : m_window(window) {}

    CTreeDocument* GetAtlasDocument() override
    {
        CTreeSubWindow* pWindow = m_window.GetActiveTreeWindow();
        return pWindow != nullptr ? &pWindow->GetDocument() : nullptr;
    }

    QString AskAtlasFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                             const QString& strSuggested, QString* pstrFilter) override
    {
        QSettings settings;
        QString strFolder = CFileDialogFolders::FolderFor(settings, strFilter);
        // IsInstalledFile judges a path by its parent folder, so a dummy name is appended: for
        // /a/b it must test /a/b/x, or /a would be judged instead.
        if (strFolder.isEmpty() || MainWindow::IsInstalledFile(QDir(strFolder).filePath(QStringLiteral("x"))))
            strFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString strPath = QFileDialog::getSaveFileName(pParent, strCaption, QDir(strFolder).filePath(strSuggested),
                                                             strFilter, pstrFilter);
        CFileDialogFolders::Remember(settings, strFilter, strPath);
        return strPath;
    }

    bool SaveNewTree(const QString& strPath, const std::function<void(CTreeModel&)>& fnFill) override
    {
        CTreeWindow window;
        // The preset comes before the fill, so fnFill can still change the light.
        if (ZelLight* pLight = window.GetModel().GetLight())
            pLight->SelectPreset(0);
        fnFill(window.GetModel());
        // The new document is the active one while it writes, so its paths are its own.
        CTreeDocument* pPrevious = m_window.GetDocument();
        m_window.SetDocument(&window);
        const bool bSaved = window.SaveModel(strPath, nullptr);
        // The window dies with this scope; the application must not keep pointing at it.
        m_window.SetDocument(pPrevious);
        return bSaved;
    }

    void OpenSavedTree(const QString& strPath) override
    {
        // OpenTree also returns true when the file was already open and only got activated.
        if (m_window.OpenTree(strPath))
            m_window.SetAllSelected(false);
    }

private:
    MainWindow& m_window;
};
} // namespace

void MainWindow::SlotAtlasCreator()
{
    if (GetActiveTreeWindow() == nullptr)
        return;
    // Declared before the dialog, so it outlives the dialog that refers to it.
    CMainWindowAtlasHost host(*this);
    CAtlasMakerDialog dialog(host, this);
    dialog.exec();
}
