/*
 * Lists the .fx files of two base folders, the application's and the user's, as checkable menu
 * entries and applies the chosen one to the model. Each entry carries its path relative to its
 * base folder, and that string is also the render mode name the model stores, so it decides which
 * entry is ticked. A click reaches SetRenderMode through SlotSetRenderMode, an index through
 * SelectRenderMode, which covers the application's top folder only.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

namespace
{
QString RenderModesBase(bool bUser)
{
    if (bUser)
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/render_modes/");
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetRenderModesFolder() : QString();
}

QString StripLeadingUnderscores(QString strName)
{
    while (strName.startsWith(QLatin1Char('_')))
        strName.remove(0, 1);
    return strName;
}

// Render modes of one folder, by name ignoring case.
QFileInfoList RenderModeFiles(const QDir& folder)
{
    QFileInfoList aFiles;
    for (const QFileInfo& file :
         folder.entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase))
    {
        if (file.fileName().section(QLatin1Char('.'), -1).toUpper() == QLatin1String("FX"))
            aFiles.push_back(file);
    }
    return aFiles;
}
} // namespace

// An empty strFolder means the base folder itself. The method then calls itself with an absolute
// path for each subfolder, so key numbers and separators appear at the top level only.
void CTreeWindow::BuildRenderModeMenu(QMenu* pMenu, bool bUser, const QString& strFolder)
{
    const QString strBase = RenderModesBase(bUser);
    const bool bTop = strFolder.isEmpty();
    const QString strPath = bTop ? QFileInfo(strBase).absoluteFilePath() : strFolder;
    const QDir folder(strPath);
    if (pMenu == nullptr || strBase.isEmpty() || !folder.exists())
        return;
    const QDir base(strBase);
    const QString strCurrent = QString::fromStdString(GetModel().GetRenderModeName());
    // The separator waits for the first user file, so a user folder without files adds no stray
    // line here.
    bool bSeparatorPending = bTop && bUser;
    int nNumber = 0;
    for (const QFileInfo& file : RenderModeFiles(folder))
    {
        // With _my_mode.fx the label becomes my_mode.fx, then "my mode.fx", and chop(3) takes off
        // the extension.
        QString strLabel = StripLeadingUnderscores(file.fileName());
        strLabel.replace(QLatin1Char('_'), QLatin1Char(' '));
        strLabel.chop(3);
        // The text after the tab is display only in Qt and registers no shortcut. Files after the
        // eighth show no key.
        if (bTop && !bUser && nNumber < 8)
            strLabel += QStringLiteral("\tCtrl+%1").arg(++nNumber);
        if (bSeparatorPending)
        {
            pMenu->addSeparator();
            bSeparatorPending = false;
        }
        const QString strRelative = base.relativeFilePath(file.absoluteFilePath());
        QAction* pAction = pMenu->addAction(strLabel, this, &CTreeWindow::SlotSetRenderMode);
        pAction->setData(strRelative);
        pAction->setCheckable(true);
        pAction->setChecked(strRelative == strCurrent);
    }
    bool bFirstFolder = true;
    for (const QFileInfo& sub : folder.entryInfoList(QDir::Dirs | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase))
    {
        if (bTop && bFirstFolder)
            pMenu->addSeparator();
        bFirstFolder = false;
        QMenu* pSubMenu = pMenu->addMenu(StripLeadingUnderscores(sub.fileName()));
        BuildRenderModeMenu(pSubMenu, bUser, sub.absoluteFilePath());
    }
}

void CTreeWindow::SlotSetRenderMode()
{
    if (auto* pAction = qobject_cast<QAction*>(sender()))
        SetRenderMode(pAction->data().toString());
}

void CTreeWindow::SetRenderMode(const QString& strRelativePath)
{
    CTreeModel& model = GetModel();
    model.SetRenderModeName(strRelativePath.toStdString());
    // The first two tests are case-sensitive and search the whole relative path, so a folder name
    // can set them too. Wireframe is sought in the file name alone, in either case.
    m_bScribedMode = strRelativePath.contains(QLatin1String("_scribed"));
    m_bLightmapMode = strRelativePath.contains(QLatin1String("_lightmap"));
    m_bWireframeMode = QFileInfo(strRelativePath).fileName().contains(QLatin1String("Wireframe"), Qt::CaseInsensitive);
    model.SetLightmapRenderMode(m_bLightmapMode);
    model.SetShadersDirty(true);
    RequestRedraw();
}

// nIndex counts from 0 in the same sorted list the menu uses, so 2 picks its third top-level file.
// An index without a file returns false and leaves the mode alone.
bool CTreeWindow::SelectRenderMode(int nIndex)
{
    const QString strBase = RenderModesBase(false);
    if (strBase.isEmpty() || nIndex < 0 || nIndex > 8)
        return false;
    const QFileInfoList aFiles = RenderModeFiles(QDir(strBase));
    if (nIndex >= aFiles.size())
        return false;
    SetRenderMode(QDir(strBase).relativeFilePath(aFiles[nIndex].absoluteFilePath()));
    return true;
}
