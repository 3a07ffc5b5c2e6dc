/*
 * Works out where a tree's backup goes, writes it there by way of a temporary file, and keeps one
 * settings key that names the backup to recover. Nothing is held between calls except that key and
 * the files on disk. Write leaves the settings alone, so a backup is offered by PendingRecovery
 * only after RememberBackup was called with its path; Discard ends the cycle.
 */
#include "app/CAutosave.h"

#include "model/document/CTreeDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace
{

const QString kstrLastBackupKey = QStringLiteral("LastBackupFile");

} // namespace

QString CAutosave::BackupPathFor(const QString& strModelPath, const QString& strUntitledName,
                                 const QString& strUserDataFolder)
{
    if (!strModelPath.isEmpty())
    {
        // Only the last suffix is dropped: "trees/oak.v2.avp" gives "~oak.v2.avbk" in the absolute
        // form of "trees".
        const QFileInfo model(strModelPath);
        return model.absoluteDir().filePath(QLatin1Char('~') + model.completeBaseName() + QStringLiteral(".avbk"));
    }
    QString strName = strUntitledName.isEmpty() ? QStringLiteral("Untitled") : strUntitledName;
    // The name of an untitled tree is the user's text: it may not point into another folder.
    strName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir(strUserDataFolder).filePath(QLatin1Char('~') + strName + QStringLiteral(".avbk"));
}

bool CAutosave::Write(CTreeDocument& document, const QString& strBackupPath, QString& strError)
{
    const QFileInfo backup(strBackupPath);
    // Both paths are made absolute first, so a relative and a full spelling of the same file still
    // match.
    if (!document.GetFileName().isEmpty() &&
        QFileInfo(document.GetFileName()).absoluteFilePath() == backup.absoluteFilePath())
    {
        strError = QStringLiteral("the backup would replace the model itself");
        return false;
    }
    if (!QDir().mkpath(backup.absolutePath()))
    {
        strError = QStringLiteral("the folder [%1] cannot be made").arg(backup.absolutePath());
        return false;
    }
    const QString strTemporary = strBackupPath + QStringLiteral(".tmp");
    QFile::remove(strTemporary);
    if (!document.SaveBackup(strTemporary))
    {
        QFile::remove(strTemporary);
        strError = QStringLiteral("[%1] cannot be written").arg(strTemporary);
        return false;
    }
    // QFile::rename does not replace an existing file, so the old backup has to go first. It goes
    // only once the new copy has been written completely.
    QFile::remove(strBackupPath);
    if (!QFile::rename(strTemporary, strBackupPath))
    {
        QFile::remove(strTemporary);
        strError = QStringLiteral("[%1] cannot be written").arg(strBackupPath);
        return false;
    }
    return true;
}

void CAutosave::RememberBackup(QSettings& settings, const QString& strBackupPath)
{
    settings.setValue(kstrLastBackupKey, strBackupPath);
}

QString CAutosave::PendingRecovery(QSettings& settings)
{
    const QString strBackup = settings.value(kstrLastBackupKey).toString();
    return !strBackup.isEmpty() && QFileInfo(strBackup).isFile() ? strBackup : QString();
}

void CAutosave::Discard(QSettings& settings, const QString& strBackupPath)
{
    if (strBackupPath.isEmpty())
        return;
    QFile::remove(strBackupPath);
    // The key may by now name another tree's backup, which must stay recoverable.
    if (settings.value(kstrLastBackupKey).toString() == strBackupPath)
        settings.remove(kstrLastBackupKey);
}
