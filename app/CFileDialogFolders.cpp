/*
 * Remembers, for each file dialog filter, the folder last chosen, and picks the folder a dialog
 * opens in. Remember writes the settings entry and StoredFolder reads it; both go through KeyFor,
 * so they must be given the same filter text. FolderFor and StartFolder share the stored folder
 * and differ in what they fall back on.
 */
#include "app/CFileDialogFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace
{

// A filter such as "Models (*.avp)" holds characters that QSettings reads as group separators.
QString KeyFor(const QString& strFilter)
{
    QString strKey = strFilter;
    strKey.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("FilterDirectories/") + strKey;
}

} // namespace

QString CFileDialogFolders::FolderFor(QSettings& settings, const QString& strFilter)
{
    const QString strStored = StoredFolder(settings, strFilter);
    return !strStored.isEmpty() ? strStored : PersonalFolder();
}

QString CFileDialogFolders::StoredFolder(QSettings& settings, const QString& strFilter)
{
    const QString strStored = settings.value(KeyFor(strFilter)).toString();
    // A folder deleted or unmounted since it was stored counts as none, so callers move on to
    // their fallback.
    return !strStored.isEmpty() && QFileInfo(strStored).isDir() ? strStored : QString();
}

QString CFileDialogFolders::PersonalFolder()
{
    const QString strDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !strDocuments.isEmpty() && QFileInfo(strDocuments).isDir() ? strDocuments : QDir::homePath();
}

QString CFileDialogFolders::StartFolder(QSettings& settings, const QString& strFilter, const QString& strStartPath)
{
    // Takes whichever separator comes last, so mixed paths work. "trees/oak.avp" has it at 5 and
    // gives "trees/"; a bare "oak.avp" gives -1 and goes on to the stored folder.
    const int nSlash = int(std::max(strStartPath.lastIndexOf('/'), strStartPath.lastIndexOf('\\')));
    if (nSlash >= 0)
        return strStartPath.left(nSlash + 1);
    const QString strStored = StoredFolder(settings, strFilter);
    return !strStored.isEmpty() ? strStored : SamplesFolder();
}

QString CFileDialogFolders::SamplesFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../samples/");
}

void CFileDialogFolders::Remember(QSettings& settings, const QString& strFilter, const QString& strChosenPath)
{
    if (strChosenPath.isEmpty())
        return;
    const QFileInfo info(strChosenPath);
    // A chosen folder is stored itself, a file by the folder it is in. The file need not exist
    // yet, as when saving under a new name.
    settings.setValue(KeyFor(strFilter), info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}
