#include "framework/ZelFileReplace.h"

#include "tests/framework/ScopedFileSizeLimit.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
