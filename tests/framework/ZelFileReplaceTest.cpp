#include "framework/ZelFileReplace.h"

#include "framework/ZelRunLock.h"
#include "tests/framework/ScopedFileSizeLimit.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// More parts than one system call takes, of lengths that cross no page boundary alike.
std::vector<std::string> MakeParts()
{
    std::vector<std::string> aParts;
    for (int i = 0; i < 37; ++i)
        aParts.push_back(std::string(std::size_t(1 + i * 997 % 9001), char('a' + i % 26)));
    return aParts;
}

std::string ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

using SFileIdentity = std::pair<dev_t, ino_t>;

SFileIdentity IdentityOf(const std::filesystem::path& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 ? SFileIdentity{info.st_dev, info.st_ino} : SFileIdentity{};
}

// The folders in /proc of the processes this one started.
std::vector<std::filesystem::path> ChildProcesses()
{
    std::vector<std::filesystem::path> aChildren;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream stat(entry.path() / "stat");
        std::string strStat;
        if (!std::getline(stat, strStat))
            continue;
        // The parent's number is the second field after the name, which ends at the last ')'.
        const std::size_t uName = strStat.rfind(')');
        char cState = 0;
        long nParent = 0;
        if (uName != std::string::npos && std::sscanf(strStat.c_str() + uName + 1, " %c %ld", &cState, &nParent) == 2 &&
            nParent == long(getpid()))
            aChildren.push_back(entry.path());
    }
    return aChildren;
}

// What the process holds open besides its input.
std::set<SFileIdentity> FilesHeldBesideInput(const std::filesystem::path& process)
{
    std::set<SFileIdentity> setHeld;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(process / "fd", error))
        if (entry.path().filename() != "0")
            setHeld.insert(IdentityOf(entry.path()));
    return setHeld;
}
} // namespace

TEST(ZelFileReplace, PartsWrittenTogetherAreThePartsInTurn)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("out.txt");
    const std::vector<std::string> aParts = MakeParts();
    const std::vector<std::string_view> aViews(aParts.begin(), aParts.end());
    std::string strExpected = "head\n";
    for (const std::string& strPart : aParts)
        strExpected += strPart;
    const std::string strMiddle = "middle\n";
    {
        QSaveFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_TRUE(ZelWriteAll(file, "head\n", 5));
        ASSERT_TRUE(ZelWriteAll(file, aViews));
        // The device's position follows what went past it, so later writes and syncs see it all.
        EXPECT_EQ(file.pos(), qint64(strExpected.size()));
        ASSERT_TRUE(ZelWriteAll(file, strMiddle.data(), std::int64_t(strMiddle.size())));
        ASSERT_TRUE(ZelWriteAll(file, std::span(aViews).first(3)));
        EXPECT_EQ(file.pos(), qint64(strExpected.size() + strMiddle.size() + aParts[0].size() + aParts[1].size() +
                                     aParts[2].size()));
        ASSERT_TRUE(ZelCommitSaveFile(file, strPath.toStdString(), std::string()));
    }
    EXPECT_EQ(ReadAll(strPath), strExpected + strMiddle + aParts[0] + aParts[1] + aParts[2]);
}

TEST(ZelFileReplace, PartsWrittenTogetherOnAFullDiskFailWithTheReason)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("out.txt");
    const std::vector<std::string> aParts = MakeParts();
    const std::vector<std::string_view> aViews(aParts.begin(), aParts.end());
    QSaveFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    {
        // The limit falls inside a part, after several whole ones.
        CScopedFileSizeLimit limit(rlim_t(aParts[0].size() + aParts[1].size() + aParts[2].size() / 2));
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(ZelWriteAll(file, aViews));
    }
    EXPECT_FALSE(file.errorString().isEmpty());
    file.cancelWriting();
    EXPECT_FALSE(QFile::exists(strPath));
}

// The names go at once while a helper process holds the files themselves, and nothing else of this
// process: not a run's lock, not a descriptor left open to programs it starts.
TEST(ZelFileReplace, FilesFreedAfterExitAreHeldElsewhereWhileThisProcessLives)
{
    QTemporaryDir dir;
    const std::vector<std::string> astrFiles = {dir.filePath("tree.obj.old").toStdString(),
                                                dir.filePath("tree.mtl.old").toStdString()};
    std::set<SFileIdentity> setFiles;
    for (const std::string& strFile : astrFiles)
    {
        ASSERT_TRUE(ZelWriteFileReplacing(strFile, "earlier"));
        setFiles.insert(IdentityOf(strFile));
    }
    ZelRunLock lock;
    ASSERT_TRUE(lock.Lock(dir.filePath(".run.lock")));
    const int nInheritable = open(dir.filePath("other").toUtf8().constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(nInheritable, 0);
    const bool bRemoved = ZelRemoveFilesFreedAfterExit(astrFiles);
    close(nInheritable);
    ASSERT_TRUE(bRemoved);
    for (const std::string& strFile : astrFiles)
        EXPECT_FALSE(std::filesystem::exists(strFile)) << strFile;
    int nHelpers = 0;
    for (const std::filesystem::path& child : ChildProcesses())
    {
        const std::set<SFileIdentity> setHeld = FilesHeldBesideInput(child);
        if (!setHeld.contains(*setFiles.begin()))
            continue;
        ++nHelpers;
        EXPECT_EQ(setHeld, setFiles);
    }
    EXPECT_EQ(nHelpers, 1);
}
