/*
 * Keeps the recent files as one string list in the settings. Each change reads the list, edits it
 * and writes it back whole, so no state is held between calls.
 */
#include "app/CRecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace
{

const QString kstrKey = QStringLiteral("recentFileList");

// One spelling per file, so that "a/../b.avp" and "b.avp" are the same entry.
QString Normalised(const QString& strPath)
{
    // A relative path is resolved against the current directory; the file need not exist.
    return QDir::cleanPath(QFileInfo(strPath).absoluteFilePath());
}

void Write(QSettings& settings, QStringList astrFiles)
{
    // Drops the oldest entries, which stand last.
    while (astrFiles.size() > CRecentFiles::knMaxFiles)
        astrFiles.removeLast();
    settings.setValue(kstrKey, astrFiles);
}

} // namespace

QStringList CRecentFiles::Read(QSettings& settings)
{
    QStringList astrFiles;
    for (const QString& strFile : settings.value(kstrKey).toStringList())
    {
        // Stored lists are filtered too: empty, repeated and surplus entries are skipped.
        if (!strFile.isEmpty() && !astrFiles.contains(strFile) && astrFiles.size() < knMaxFiles)
            astrFiles.append(strFile);
    }
    return astrFiles;
}

void CRecentFiles::Add(QSettings& settings, const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    const QString strFile = Normalised(strPath);
    QStringList astrFiles = Read(settings);
    astrFiles.removeAll(strFile);
    astrFiles.prepend(strFile);
    Write(settings, astrFiles);
}

void CRecentFiles::Remove(QSettings& settings, const QString& strPath)
{
    QStringList astrFiles = Read(settings);
    // The spelling as given goes too, in case an entry was stored unnormalised.
    astrFiles.removeAll(strPath);
    astrFiles.removeAll(Normalised(strPath));
    Write(settings, astrFiles);
}
