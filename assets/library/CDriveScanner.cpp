/*
 * Lists drives or a folder tree on a worker thread and hands the paths over in sorted batches.
 * StartScan ends the previous run, stores the settings and starts the thread; run then gathers
 * entries and PublishBatch merges them under the mutex and signals FilesReady. The settings are
 * written only while the thread is stopped, so they need no lock, while the entry and file lists
 * are shared and are touched under the mutex. GetFiles returns a copy of the latest list, which
 * may still grow during a scan.
 */
#include "assets/library/CDriveScanner.h"

#include "framework/ZelSysApp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

namespace
{

// Orders names from last to first, so the default mode and the ties of the size and time modes run
// from Z to A; only mode 1 runs from A to Z.
bool NameBefore(const CDriveScanner::SEntry& a, const CDriveScanner::SEntry& b)
{
    return a.m_strSortName > b.m_strSortName;
}

CDriveScanner::SEntry EntryFromInfo(const QString& strPath, const QFileInfo& info)
{
    CDriveScanner::SEntry entry;
    entry.m_strPath = strPath;
    // baseName stops at the first dot, so "Wood.001.png" and "Wood.002.png" both sort as "wood".
    entry.m_strSortName = info.baseName().toLower();
    entry.m_bFolder = info.isDir();
    entry.m_nSize = info.size();
    entry.m_nModified = info.lastModified().toMSecsSinceEpoch();
    return entry;
}

} // namespace

CDriveScanner::CDriveScanner() = default;

CDriveScanner::~CDriveScanner()
{
    // The thread uses members of this object, so it must have ended before they are destroyed.
    StopAndWait();
}

void CDriveScanner::StartScan(const QString& strPath, const QString& strFilters, const QString& strExclude,
                              bool bRecursive, int eSortMode)
{
    // Must come before the lists are cleared: a stopped scan still publishes its last batch, which
    // would otherwise land in the new results.
    StopAndWait();
    m_bStop = false;
    m_strPath = strPath;
    m_strFilters = strFilters;
    m_strExclude = strExclude;
    m_bRecursive = bRecursive;
    m_eSortMode = eSortMode;
    {
        QMutexLocker lock(&m_cMutex);
        m_aEntries.clear();
        m_aFiles.clear();
    }
    start(QThread::InheritPriority);
}

void CDriveScanner::StopAndWait()
{
    // The walk looks at the stop flag between entries, so the wait can last as long as one folder
    // listing takes.
    RequestStop();
    wait();
}

// Swaps in a ready-made list in the order given. The entries are cleared too, as the file list is
// rebuilt from them on each publish; no FilesReady is sent.
void CDriveScanner::ReplaceFiles(const QStringList& astrFiles)
{
    StopAndWait();
    QMutexLocker lock(&m_cMutex);
    m_aEntries.clear();
    m_aFiles = astrFiles;
}

QStringList CDriveScanner::GetFiles() const
{
    QMutexLocker lock(&m_cMutex);
    return m_aFiles;
}

// Turns "Images (*.png *.jpg);;All (*.*)" into *.jpg and *.png: each part gives the patterns
// inside its parentheses, or its whole text without any. The set removes duplicates, and a part
// whose parenthesis never closes gives nothing.
QStringList CDriveScanner::ParseFilters(const QString& strFilters)
{
    static const QRegularExpression s_blanks(QStringLiteral("\\s+"));
    std::set<QString> setPatterns;
    for (QString strPart : strFilters.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
    {
        const qsizetype nOpen = strPart.indexOf(QLatin1Char('('));
        if (nOpen >= 0)
        {
            const qsizetype nClose = strPart.indexOf(QLatin1Char(')'), nOpen + 1);
            strPart = nClose >= 0 ? strPart.mid(nOpen + 1, nClose - nOpen - 1) : QString();
        }
        for (const QString& strPattern : strPart.split(s_blanks, Qt::SkipEmptyParts))
            setPatterns.insert(strPattern);
    }
    // If this was the only pattern the list ends up empty, which QDir takes as no name filter.
    setPatterns.erase(QStringLiteral("*.*"));
    return QStringList(setPatterns.begin(), setPatterns.end());
}

CDriveScanner::SEntry CDriveScanner::ReadEntry(const QString& strPath)
{
    return EntryFromInfo(strPath, QFileInfo(strPath));
}

// Folders come first in every mode. Modes 2 and 3 sort by size, largest or smallest first, 4 and 5
// by time, newest or oldest first. The comparisons are strict, as std::sort requires.
bool CDriveScanner::CompareEntries(const SEntry& a, const SEntry& b, int eSortMode)
{
    if (a.m_bFolder != b.m_bFolder)
        return a.m_bFolder;
    switch (eSortMode)
    {
    case 1: return a.m_strSortName < b.m_strSortName;
    case 2: return a.m_nSize != b.m_nSize ? a.m_nSize > b.m_nSize : NameBefore(a, b);
    case 3: return a.m_nSize != b.m_nSize ? a.m_nSize < b.m_nSize : NameBefore(a, b);
    case 4: return a.m_nModified != b.m_nModified ? a.m_nModified > b.m_nModified : NameBefore(a, b);
    case 5: return a.m_nModified != b.m_nModified ? a.m_nModified < b.m_nModified : NameBefore(a, b);
    default: return NameBefore(a, b);
    }
}

void CDriveScanner::run()
{
    if (m_strPath.isEmpty())
        ListDrives();
    else
        WalkFolders();
}

void CDriveScanner::ListDrives()
{
    // On Linux this is "/" alone: the root is listed as an entry and never walked.
    std::vector<SEntry> aBatch;
    for (const QFileInfo& drive : QDir::drives())
        aBatch.push_back(ReadEntry(drive.absolutePath()));
    PublishBatch(aBatch);
}

// Walks breadth first, so entries near the start folder are found before the entry limit is
// reached. A recursive scan enters folders without listing them; a flat one lists them without
// entering.
void CDriveScanner::WalkFolders()
{
    const QStringList astrFilters = ParseFilters(m_strFilters);
    // AllDirs exempts folders from the name filters, so a *.png filter does not hide subfolders.
    // NoSymLinks keeps linked folders out, which could otherwise lead the walk in circles.
    const QDir::Filters eFilters =
        QDir::AllDirs | QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoSymLinks | QDir::NoDotAndDotDot;
    std::deque<std::pair<QString, int>> aQueue{{m_strPath, 0}};
    std::vector<SEntry> aBatch;
    int nListed = 0;
    std::int64_t nLastPublished = ZelMonotonicNanoseconds();
    while (!aQueue.empty() && !m_bStop && nListed < knMaxEntries)
    {
        // Copies the front element, since pop_front destroys it.
        const auto [strFolder, nDepth] = aQueue.front();
        aQueue.pop_front();
        QDir folder(strFolder);
        folder.setNameFilters(astrFilters);
        // One QFileInfo per entry keeps the kind, size and time the sort reads later.
        const QFileInfoList aInfos = folder.entryInfoList(eFilters, QDir::NoSort);
        for (const QFileInfo& info : aInfos)
        {
            if (m_bStop || nListed >= knMaxEntries)
                break;
            if (info.isHidden())
                continue;
            const QString strFull = strFolder + QLatin1Char('/') + info.fileName();
            if (m_bRecursive && info.isDir())
            {
                // The start folder has depth 0, so folders down to depth knMaxDepth are read and
                // deeper ones are skipped.
                if (nDepth < knMaxDepth)
                    aQueue.emplace_back(strFull, nDepth + 1);
            }
            else if (!info.completeBaseName().startsWith(QLatin1String("Thumb_"), Qt::CaseInsensitive) &&
                     (m_strExclude.isEmpty() || !strFull.contains(m_strExclude, Qt::CaseInsensitive)))
            {
                aBatch.push_back(EntryFromInfo(strFull, info));
                ++nListed;
            }
            // Checked for skipped entries too, so results already gathered don't wait behind a
            // long run of files that don't match.
            const std::int64_t nNow = ZelMonotonicNanoseconds();
            if (nNow - nLastPublished > knPublishNanoseconds)
            {
                PublishBatch(aBatch);
                nLastPublished = nNow;
            }
        }
    }
    // Delivers what was gathered since the last timed publish, also after a stop or at the entry
    // limit.
    PublishBatch(aBatch);
}

// Leaves aBatch empty for the caller to refill. An empty batch sends no signal, so a scan that
// finds nothing ends without FilesReady.
void CDriveScanner::PublishBatch(std::vector<SEntry>& aBatch)
{
    if (aBatch.empty())
        return;
    {
        QMutexLocker lock(&m_cMutex);
        m_aEntries.insert(m_aEntries.end(), std::make_move_iterator(aBatch.begin()),
                          std::make_move_iterator(aBatch.end()));
        aBatch.clear();
        const int eSortMode = m_eSortMode;
        // Sorts the whole list again, because a new batch can belong anywhere among the earlier
        // entries.
        std::sort(m_aEntries.begin(), m_aEntries.end(),
                  [eSortMode](const SEntry& a, const SEntry& b) { return CompareEntries(a, b, eSortMode); });
        m_aFiles.clear();
        m_aFiles.reserve(qsizetype(m_aEntries.size()));
        for (const SEntry& entry : m_aEntries)
            m_aFiles.append(entry.m_strPath);
    }
    // Sent after the lock is released, so a directly connected slot can call GetFiles without
    // blocking on a mutex its own thread holds.
    emit FilesReady();
}
