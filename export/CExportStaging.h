#pragma once

#include "framework/ZelRunLock.h"

#include <QStringList>
#include <QTemporaryDir>

#include <future>
#include <memory>
#include <string>
#include <vector>

struct STextureExportRecord;

// The files of one export run are written into a private folder beside their targets and moved
// over them only once they are whole, so a failed or cancelled run leaves the earlier files as
// they were. Without a private folder (it cannot be made, or the caller wrote into place) every
// path is the target itself.
class CExportStaging
{
public:
    CExportStaging();
    // Waits for the replaced targets to be removed.
    ~CExportStaging();
    // strFolder is the targets' folder and strBaseName the main file's name without extension;
    // without bStage every file is written in place. What a killed run of the same target left
    // there (its private folder, files under temporary names) is removed first.
    void Begin(const QString& strFolder, const QString& strBaseName, bool bStage);
    bool IsStaging() const { return m_pFolder != nullptr; }
    // Where a target file of the run's folder is written.
    std::string WritePath(const std::string& strTarget) const;
    // Every file written so far, relative to the private folder.
    QStringList WrittenFiles() const;
    // Moves the listed files over their targets; false, with a message, when one cannot be moved.
    // The targets they replaced are removed aside, while the caller goes on.
    bool Commit(const QStringList& astrFiles);
    // For a run that ends with this export: the replaced targets' names go at once and their space
    // is freed after the process has ended, so that the process need not wait for it.
    void FreeReplacedAfterExit(bool bAfterExit) { m_bFreeReplacedAfterExit = bAfterExit; }
    // Removes the listed files; the folder itself goes with this object.
    void Discard(const QStringList& astrFiles);
    // Records of files moved into place name their targets.
    void Retarget(std::vector<STextureExportRecord>& aRecords) const;

private:
    void RemoveLeftovers(const QString& strBaseName) const;
    void WaitForRemovals();

    QString m_strFolder;
    std::unique_ptr<QTemporaryDir> m_pFolder;
    // Held while the run lives, so another run of the same target tells a live folder from a
    // killed run's; released before the folder goes.
    ZelRunLock m_lock;
    // Freeing a large replaced file's blocks and cached pages takes as long as much of the export's
    // own teardown: the two are done side by side. Done before the folder goes.
    std::future<void> m_removals;
    bool m_bFreeReplacedAfterExit = false;
};
