#pragma once

#include <QString>

class CTreeDocument;
class QSettings;

// Backup copies of open trees, written on a timer and offered for recovery at the next start.
// A backup sits beside its model as "~name.avbk"; a tree never saved gets one in the user's
// application-data folder. The newest backup is named under "LastBackupFile".
class CAutosave
{
public:
    static QString BackupPathFor(const QString& strModelPath, const QString& strUntitledName,
                                 const QString& strUserDataFolder);
    // Writes the document to a temporary file beside the backup and renames it into place, so a
    // failed write never leaves a broken backup; never writes over the model itself. On failure
    // strError says what went wrong.
    static bool Write(CTreeDocument& document, const QString& strBackupPath, QString& strError);
    static void RememberBackup(QSettings& settings, const QString& strBackupPath);
    // The backup named under "LastBackupFile" when it still exists; empty otherwise.
    static QString PendingRecovery(QSettings& settings);
    // Deletes the backup file and forgets it when it is the one remembered.
    static void Discard(QSettings& settings, const QString& strBackupPath);
};
