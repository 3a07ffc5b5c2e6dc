/*
 * Writes an export run's files into a hidden folder beside their targets and swaps them in
 * together. Begin clears leftovers and makes and locks the folder, WritePath redirects each target
 * into it, and Commit moves the listed files out. An unset m_pFolder means writing in place, and
 * the other methods then pass paths through or do nothing. Replaced files are removed on a second
 * thread, which Begin, the next Commit and the destructor wait for.
 */
#include "export/CExportStaging.h"

#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/STextureExportRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace
{
// Lies inside the private folder, and its lock tells other runs whether the folder is in use.
const QString kstrRunLock = QStringLiteral(".run.lock");
} // namespace

CExportStaging::CExportStaging() = default;

CExportStaging::~CExportStaging()
{
    WaitForRemovals();
}

void CExportStaging::WaitForRemovals()
{
    if (m_removals.valid())
        m_removals.get();
}

// May be called again on the same object: the lock is released before the old folder is deleted,
// because the lock file lies in it. Any early return leaves the run writing in place.
void CExportStaging::Begin(const QString& strFolder, const QString& strBaseName, bool bStage)
{
    WaitForRemovals();
    m_strFolder = QDir::cleanPath(strFolder);
    m_lock.Unlock();
    m_pFolder.reset();
    if (!QFileInfo(m_strFolder).isDir())
        return;
    RemoveLeftovers(strBaseName);
    if (!bStage)
        return;
    // QTemporaryDir replaces the six X with characters of its own, which RemoveLeftovers matches
    // with six question marks; the two patterns must change together.
    const QString strPrefix = strBaseName.isEmpty() ? QString() : strBaseName + QLatin1Char('-');
    auto pFolder = std::make_unique<QTemporaryDir>(m_strFolder + QStringLiteral("/.export-") + strPrefix +
                                                   QStringLiteral("XXXXXX"));
    if (!pFolder->isValid())
        return;
    // Locked before the folder is taken into use, so no export file is written to an unlocked
    // folder.
    m_lock.Lock(pFolder->filePath(kstrRunLock));
    m_pFolder = std::move(pFolder);
}

void CExportStaging::RemoveLeftovers(const QString& strBaseName) const
{
    // With an empty name the patterns below would match other targets' temporary files.
    if (strBaseName.isEmpty())
        return;
    QDir folder(m_strFolder);
    // Private folders of this target's runs, and files an in-place run left under temporary names.
    for (const QString& strName :
         folder.entryList({QStringLiteral(".export-") + strBaseName + QStringLiteral("-??????")},
                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
    {
        // A run still holding its lock is alive; a killed run's lock is free. An empty
        // folder without a lock is a run between making its folder and locking it.
        const QString strLock = folder.filePath(strName) + QLatin1Char('/') + kstrRunLock;
        if (!QFileInfo::exists(strLock) &&
            QDir(folder.filePath(strName)).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            continue;
        if (ZelRunLock::IsHeld(strLock))
            continue;
        QDir(folder.filePath(strName)).removeRecursively();
    }
    for (const QString& strName :
         folder.entryList({strBaseName + QStringLiteral("*.writing"), strBaseName + QStringLiteral("*.writing.old"),
                           QStringLiteral(".") + strBaseName + QStringLiteral("*.??????.*")},
                          QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(strName));
}

std::string CExportStaging::WritePath(const std::string& strTarget) const
{
    if (m_pFolder == nullptr)
        return strTarget;
    // Only targets directly in the run's folder are redirected; one in another folder is written
    // in place and is not part of the commit. Both sides are cleaned paths, so a doubled slash or
    // a dot does not make them differ.
    const QFileInfo target(QString::fromStdString(strTarget));
    if (QDir::cleanPath(target.absolutePath()) != m_strFolder)
        return strTarget;
    return m_pFolder->filePath(target.fileName()).toStdString();
}

QStringList CExportStaging::WrittenFiles() const
{
    QStringList astrFiles;
    if (m_pFolder == nullptr)
        return astrFiles;
    const QDir root(m_pFolder->path());
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString strFile = root.relativeFilePath(it.next());
        // The lock file belongs to the run, not to its output, and must not be moved beside the
        // targets.
        if (strFile != kstrRunLock)
            astrFiles.push_back(strFile);
    }
    astrFiles.sort();
    return astrFiles;
}

bool CExportStaging::Commit(const QStringList& astrFiles)
{
    if (m_pFolder == nullptr)
        return true;
    std::vector<std::pair<std::string, std::string>> aMoves;
    aMoves.reserve(std::size_t(astrFiles.size()));
    for (const QString& strFile : astrFiles)
    {
        const QString strTarget = QDir(m_strFolder).filePath(strFile);
        // WrittenFiles also lists files in subfolders, whose target folders may not exist yet.
        QDir().mkpath(QFileInfo(strTarget).absolutePath());
        aMoves.emplace_back(m_pFolder->filePath(strFile).toStdString(), strTarget.toStdString());
    }
    // All of the run's files or none: a file that cannot be moved puts the earlier ones back.
    std::vector<std::string> astrReplaced;
    if (!ZelMoveFilesReplacing(aMoves, &astrReplaced))
        return false;
    WaitForRemovals();
    // When this succeeds the replaced files are dealt with; otherwise they are removed below as
    // usual.
    if (m_bFreeReplacedAfterExit && !astrReplaced.empty() && ZelRemoveFilesFreedAfterExit(astrReplaced))
        return true;
    const auto removeReplaced = [astrReplaced = std::move(astrReplaced)]
    {
        std::error_code error;
        // The names are UTF-8, which a path made from a plain std::string would not assume on
        // Windows. An error is ignored, so one file that stays does not keep the others.
        for (const std::string& strFile : astrReplaced)
            std::filesystem::remove(std::filesystem::path(std::u8string(strFile.begin(), strFile.end())), error);
    };
    try
    {
        // Passed as a copy, so the list is still there for the catch block if no thread starts.
        m_removals = std::async(std::launch::async, removeReplaced);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: removed here.
        removeReplaced();
    }
    return true;
}

void CExportStaging::Discard(const QStringList& astrFiles)
{
    // In an in-place run the files are the targets themselves, and they are left alone.
    if (m_pFolder == nullptr)
        return;
    for (const QString& strFile : astrFiles)
        QFile::remove(m_pFolder->filePath(strFile));
}

void CExportStaging::Retarget(std::vector<STextureExportRecord>& aRecords) const
{
    if (m_pFolder == nullptr)
        return;
    // The closing slash keeps a folder whose name merely starts the same from matching. With
    // targets in /out, /out/.export-oak-a1b2c3/maps/oak.png becomes /out/maps/oak.png; records
    // outside the private folder stay unchanged.
    const QString strPrivate = QDir::cleanPath(m_pFolder->path()) + QLatin1Char('/');
    for (STextureExportRecord& record : aRecords)
    {
        const QString strFile = QDir::cleanPath(QFileInfo(QString::fromStdString(record.m_strFile)).absoluteFilePath());
        if (strFile.startsWith(strPrivate))
            record.m_strFile = QDir(m_strFolder).filePath(strFile.mid(strPrivate.size())).toStdString();
    }
}
