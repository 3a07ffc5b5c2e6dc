#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <vector>

// Lists one folder, or every file of a folder tree, on a thread of its own for the library view, and
// keeps what it found in one sorted list that it publishes at most five times a second. With an
// empty folder path it lists the machine's drives. Each view owns one and restarts it per folder.
class CDriveScanner : public QThread
{
    Q_OBJECT

public:
    // What the sort needs of one path, read from the file system once when the path is found.
    struct SEntry
    {
        QString m_strPath;
        // QFileInfo::baseName (up to the first dot), lower-cased.
        QString m_strSortName;
        bool m_bFolder = false;
        std::int64_t m_nSize = 0;
        std::int64_t m_nModified = 0;
    };

    // A walk keeps what it found when it reaches either bound: a tree the user points at may be
    // the whole disk.
    static constexpr int knMaxDepth = 8;
    static constexpr int knMaxEntries = 20000;
    static constexpr std::int64_t knPublishNanoseconds = 200'000'000;

    CDriveScanner();
    // Stops a running scan and waits for it.
    ~CDriveScanner() override;

    // Stops any running scan, empties the list, takes the settings and starts a new scan.
    // strFilters is a file-dialog filter ("Models (*.avp);;Images (*.png)"); an entry whose path
    // contains strExclude (any case) is left out; recursive scans list the files of every
    // sub-folder and no folders. eSortMode: 0 name descending, 1 name ascending, 2 and 3 size
    // descending and ascending, 4 and 5 modification time descending and ascending.
    void StartScan(const QString& strPath, const QString& strFilters, const QString& strExclude, bool bRecursive,
                   int eSortMode);
    // Asks a running scan to end after its current entry.
    void RequestStop() { m_bStop = true; }
    // The same, and waits until it has ended.
    void StopAndWait();
    // Stops any scan and shows exactly these paths, unsorted; the stop stays set until the next scan.
    void ReplaceFiles(const QStringList& astrFiles);
    // The paths found so far, in sort order.
    QStringList GetFiles() const;

    // The name patterns of a file-dialog filter: the text between the parentheses of each entry
    // (a whole entry without "("), split at blanks, without "*.*". Empty means every file.
    static QStringList ParseFilters(const QString& strFilters);
    static SEntry ReadEntry(const QString& strPath);
    // The strict order of the list: folders before files, then by the sort mode, ties by name
    // descending.
    static bool CompareEntries(const SEntry& a, const SEntry& b, int eSortMode);

signals:
    void FilesReady();

protected:
    void run() override;

private:
    void ListDrives();
    void WalkFolders();
    // Appends the batch to the list, sorts the whole list, empties the batch and signals.
    void PublishBatch(std::vector<SEntry>& aBatch);

    QString m_strPath;
    QString m_strFilters;
    QString m_strExclude;
    bool m_bRecursive = false;
    int m_eSortMode = 0;
    std::atomic<bool> m_bStop{false};
    mutable QMutex m_cMutex;
    // Guarded by m_cMutex; m_aFiles holds the paths of m_aEntries in the same order.
    std::vector<SEntry> m_aEntries;
    QStringList m_aFiles;
};
