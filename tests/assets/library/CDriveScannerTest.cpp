/*
 * Checks the folder scan behind the library against real files in a temporary folder. A scan runs
 * on its own thread: the Scan helper starts it, waits for the thread to end and then reads the
 * finished list, which makes the results repeatable. The tests cover filter parsing, exclusion,
 * sort modes, depth and links, and then what a stop, a restart or a replaced list does to a scan
 * that may still be running.
 */
#include "assets/library/CDriveScanner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>

namespace
{

// Two named groups joined by ";;"; the patterns inside the brackets count, not the group names.
const char* const kszModelsAndImages = "Models (*.avp *.avl);;Images (*.jpg *.png)";

// Creates the missing parent folders first, as opening a file for writing does not. A failed
// assertion leaves this helper only; the calling test goes on with its failure recorded.
void WriteFile(const QString& strPath, int nBytes = 1)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(strPath);
    file.write(QByteArray(nBytes, 'x'));
}

// The scan's paths relative to the folder, in list order.
QStringList Scan(CDriveScanner& scanner, const QString& strFolder, const QString& strFilters, bool bRecursive,
                 int eSortMode, const QString& strExclude = QString())
{
    scanner.StartScan(strFolder, strFilters, strExclude, bRecursive, eSortMode);
    // The list is complete only when the thread has ended; reading it earlier could give part of
    // the scan.
    scanner.wait();
    QStringList astrRelative;
    for (const QString& strPath : scanner.GetFiles())
        astrRelative.append(QDir(strFolder).relativeFilePath(strPath));
    return astrRelative;
}

// Every test starts from the same small tree: one model, one text file that the usual filters
// reject, pictures on two lower levels, and thumbnails whose prefix differs in case.
class CDriveScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        WriteFile(Path("tree.avp"));
        WriteFile(Path("Thumb_tree.jpg"));
        WriteFile(Path("THUMB_other.png"));
        WriteFile(Path("notes.txt"));
        WriteFile(Path("maps/bark.png"));
        WriteFile(Path("maps/Thumb_bark.png"));
        WriteFile(Path("maps/deep/leaf.jpg"));
    }
    QString Path(const char* szRelative) const { return m_folder.filePath(QString::fromLatin1(szRelative)); }

    // Declared before the scanner, so it is destroyed after it and the files outlast any scan
    // still running.
    QTemporaryDir m_folder;
    CDriveScanner m_scanner;
};

} // namespace

TEST_F(CDriveScannerTest, FlatScanListsFoldersFirstThenMatchingFilesWithoutThumbnails)
{
    // The folder "maps" is listed although no filter matches its name; the pictures inside it are
    // not.
    EXPECT_EQ(Scan(m_scanner, m_folder.path(), kszModelsAndImages, false, 1), QStringList({"maps", "tree.avp"}));
}

TEST_F(CDriveScannerTest, RecursiveScanListsOnlyFilesOfTheWholeTree)
{
    QStringList astrFiles = Scan(m_scanner, m_folder.path(), kszModelsAndImages, true, 1);
    // The folders themselves are missing from a recursive list, and thumbnails are dropped on the
    // lower levels as well.
    EXPECT_EQ(astrFiles, QStringList({"maps/bark.png", "maps/deep/leaf.jpg", "tree.avp"}));
}

TEST_F(CDriveScannerTest, FiltersWithoutPatternsListEveryFile)
{
    // No patterns means no restriction. A group without its closing bracket adds nothing but
    // leaves the groups after it intact, extra spaces make no empty pattern, and a pattern named
    // twice is kept once.
    struct SCase
    {
        const char* m_szFilters;
        QStringList m_astrPatterns;
    };
    const SCase aCases[] = {
        {"", {}},
        {"All (*.*)", {}},
        {"*.*", {}},
        {"Broken (*.avp", {}},
        {"Broken (*.avp;;Text (*.txt)", {"*.txt"}},
        {"*.png  *.jpg", {"*.jpg", "*.png"}},
        {"Models (*.avp *.avl);;Images (*.jpg *.png);;Again (*.avp)", {"*.avl", "*.avp", "*.jpg", "*.png"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szFilters);
        QStringList astrPatterns = CDriveScanner::ParseFilters(QString::fromLatin1(c.m_szFilters));
        // Sorted so that the comparison does not depend on the order in which the patterns are
        // returned.
        astrPatterns.sort();
        EXPECT_EQ(astrPatterns, c.m_astrPatterns);
    }
    // The unusable filter lets notes.txt in, but thumbnails still stay out.
    EXPECT_EQ(Scan(m_scanner, m_folder.path(), "Broken (*.avp", false, 1),
              QStringList({"maps", "notes.txt", "tree.avp"}));
}

TEST_F(CDriveScannerTest, ExclusionTextLeavesOutEveryPathThatHoldsIt)
{
    // The text is matched without regard to case, and against folder names as well as file names:
    // oak.avp goes because of its folder. In the flat scan the folder Cluster_A itself is left
    // out.
    WriteFile(Path("lib/Cluster_A/oak.avp"));
    WriteFile(Path("lib/pine_CLUSTER.avp"));
    WriteFile(Path("lib/ash.avp"));
    EXPECT_EQ(Scan(m_scanner, Path("lib"), "Models (*.avp)", true, 1, "cluster"), QStringList({"ash.avp"}));
    EXPECT_EQ(Scan(m_scanner, Path("lib"), "Models (*.avp)", false, 1, "cluster"), QStringList({"ash.avp"}));
}

TEST(CDriveScanner, CompareEntriesOrdersInSixModes)
{
    auto Entry = [](const char* szName, bool bFolder, int nSize, int nTime) {
        CDriveScanner::SEntry entry;
        entry.m_strPath = QString::fromLatin1(szName);
        // The sort name is the part before the first dot in lower case, so "A.avp" compares as "a"
        // and comes before "b".
        entry.m_strSortName = QString::fromLatin1(szName).section('.', 0, 0).toLower();
        entry.m_bFolder = bFolder;
        entry.m_nSize = nSize;
        entry.m_nModified = nTime;
        return entry;
    };
    const std::vector<CDriveScanner::SEntry> aEntries = {
        Entry("b.avp", false, 10, 3), Entry("A.avp", false, 10, 1), Entry("c.avp", false, 5, 2),
        Entry("zdir", true, 0, 1),    Entry("ydir", true, 0, 5),
    };
    struct SCase
    {
        int m_eMode;
        QStringList m_astrOrder;
    };
    // Modes 0 and 1 sort by name, descending and ascending; 2 and 3 by size, largest and smallest
    // first; 4 and 5 by time, newest and oldest first. Folders lead in all of them. Equal sizes
    // fall back to descending names, so b precedes A in modes 2 and 3. An unknown mode such as 9
    // acts like 0.
    const SCase aCases[] = {
        {0, {"zdir", "ydir", "c.avp", "b.avp", "A.avp"}},
        {1, {"ydir", "zdir", "A.avp", "b.avp", "c.avp"}},
        {2, {"zdir", "ydir", "b.avp", "A.avp", "c.avp"}},
        {3, {"zdir", "ydir", "c.avp", "b.avp", "A.avp"}},
        {4, {"ydir", "zdir", "b.avp", "c.avp", "A.avp"}},
        {5, {"zdir", "ydir", "A.avp", "c.avp", "b.avp"}},
        {9, {"zdir", "ydir", "c.avp", "b.avp", "A.avp"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_eMode);
        std::vector<CDriveScanner::SEntry> aSorted = aEntries;
        // std::sort needs a strict ordering here: an entry must not compare as less than itself,
        // or the sort is undefined.
        std::sort(aSorted.begin(), aSorted.end(), [&](const auto& a, const auto& b) {
            return CDriveScanner::CompareEntries(a, b, c.m_eMode);
        });
        QStringList astrOrder;
        for (const auto& entry : aSorted)
            astrOrder.append(entry.m_strPath);
        EXPECT_EQ(astrOrder, c.m_astrOrder);
    }
}

TEST_F(CDriveScannerTest, ScanSortsBySizeAndTimeAsTheFileSystemReports)
{
    WriteFile(Path("sized/small.avp"), 10);
    WriteFile(Path("sized/large.avp"), 1000);
    WriteFile(Path("sized/medium.avp"), 100);
    QDir().mkpath(Path("sized/older"));
    // Fixed times 100 seconds apart, in the order small, large, medium. The times at which the
    // files were written could be too close together to sort by.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'600'000'000);
    const char* aszNames[] = {"small.avp", "large.avp", "medium.avp"};
    for (int i = 0; i < 3; ++i)
    {
        QFile file(Path("sized/") + aszNames[i]);
        // Setting a file's time requires the file to be open.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(100 * (i + 1)), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(Scan(m_scanner, Path("sized"), "", false, 2), QStringList({"older", "large.avp", "medium.avp", "small.avp"}));
    EXPECT_EQ(Scan(m_scanner, Path("sized"), "", false, 3), QStringList({"older", "small.avp", "medium.avp", "large.avp"}));
    EXPECT_EQ(Scan(m_scanner, Path("sized"), "", false, 4), QStringList({"older", "medium.avp", "large.avp", "small.avp"}));
    EXPECT_EQ(Scan(m_scanner, Path("sized"), "", false, 5), QStringList({"older", "small.avp", "large.avp", "medium.avp"}));
}

TEST_F(CDriveScannerTest, WalkStopsBelowItsDepthBoundAndFollowsNoLinks)
{
    QString strDeep = Path("nest");
    // Writes one model on each level, down to two levels below the bound, so the walk has
    // something to miss.
    for (int nDepth = 0; nDepth <= CDriveScanner::knMaxDepth + 2; ++nDepth)
    {
        WriteFile(strDeep + QStringLiteral("/level%1.avp").arg(nDepth));
        strDeep += QStringLiteral("/d");
    }
    ASSERT_TRUE(QFile::link(Path("maps"), Path("nest/linked")));
    ASSERT_TRUE(QFile::link(Path("tree.avp"), Path("nest/linked.avp")));
    const QStringList astrFiles = Scan(m_scanner, Path("nest"), "Models (*.avp)", true, 1);
    // Levels 0 to knMaxDepth make knMaxDepth + 1 files. The exact count also rules out linked.avp,
    // which the filter would accept.
    ASSERT_EQ(astrFiles.size(), CDriveScanner::knMaxDepth + 1);
    for (int nDepth = 0; nDepth <= CDriveScanner::knMaxDepth; ++nDepth)
        EXPECT_TRUE(astrFiles.contains(QString("d/").repeated(nDepth) + QStringLiteral("level%1.avp").arg(nDepth)));
    EXPECT_FALSE(Scan(m_scanner, Path("nest"), "", false, 1).contains("linked"));
}

TEST_F(CDriveScannerTest, EmptyFolderPublishesNothingAndDriveModeListsTheRoot)
{
    QDir().mkpath(Path("empty"));
    // The lambda has no receiver object, so it runs directly on the thread that emits the signal;
    // the counter therefore has to be atomic.
    std::atomic<int> nSignals{0};
    QObject::connect(&m_scanner, &CDriveScanner::FilesReady, [&] { ++nSignals; });
    EXPECT_TRUE(Scan(m_scanner, Path("empty"), "", true, 1).isEmpty());
    EXPECT_EQ(nSignals.load(), 0);

    // An empty folder path asks for the drives, which here is the root alone. The recursive flag
    // does not make it walk the file system.
    m_scanner.StartScan(QString(), "", "", true, 1);
    m_scanner.wait();
    EXPECT_EQ(m_scanner.GetFiles(), QStringList({"/"}));
    EXPECT_EQ(nSignals.load(), 1);
}

TEST_F(CDriveScannerTest, StopEndsTheWalkAndRestartShowsOnlyTheNewScan)
{
    for (int nFolder = 0; nFolder < 40; ++nFolder)
        for (int nFile = 0; nFile < 50; ++nFile)
            WriteFile(Path("big/") + QStringLiteral("f%1/m%2.avp").arg(nFolder).arg(nFile));
    m_scanner.StartScan(Path("big"), "", "", true, 1);
    m_scanner.StopAndWait();
    // The stop may arrive before the first file or after the last of the 40 * 50, so the test can
    // hold the size only to an upper limit.
    EXPECT_LE(m_scanner.GetFiles().size(), 2000);
    for (const QString& strPath : m_scanner.GetFiles())
        EXPECT_TRUE(strPath.startsWith(Path("big"))) << qPrintable(strPath);

    EXPECT_EQ(Scan(m_scanner, Path("maps"), kszModelsAndImages, false, 1), QStringList({"deep", "bark.png"}));
    // A stop does not stick: the next scan of the same folder runs to its full count.
    EXPECT_EQ(Scan(m_scanner, Path("big"), "", true, 1).size(), 2000);
}

TEST_F(CDriveScannerTest, ReplacedListIsShownAsGiven)
{
    m_scanner.StartScan(m_folder.path(), "", "", true, 1);
    const QStringList astrGiven = {Path("tree.avp"), Path("notes.txt")};
    // The scan may still be running. Its results must not reach the list afterwards, and the given
    // order, which is not sorted by name, must survive.
    m_scanner.ReplaceFiles(astrGiven);
    EXPECT_EQ(m_scanner.GetFiles(), astrGiven);
}
