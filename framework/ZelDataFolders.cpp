/*
 * Looks for folders relative to the running executable, asking the disk anew on each call, so a
 * folder created later is found by the next lookup.
 */
#include "framework/ZelDataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

QString ExecutableFolder()
{
    // Before the application object exists Qt cannot tell where the executable is.
    if (QCoreApplication::instance() == nullptr)
        return QDir::currentPath();
    return QCoreApplication::applicationDirPath();
}

QString ExistingFolder(const QString& strPath)
{
    // The directory test also turns away a plain file with the wanted name, which then counts as
    // not found.
    const QFileInfo info(strPath);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

} // namespace

QString ZelFindDataFolder(const QString& strName)
{
    const QString strInParent = ZelFindParentDataFolder(strName);
    if (!strInParent.isEmpty())
        return strInParent;
    return ExistingFolder(ExecutableFolder() + "/" + strName);
}

QString ZelFindParentDataFolder(const QString& strName)
{
    return ExistingFolder(ExecutableFolder() + "/../" + strName);
}
