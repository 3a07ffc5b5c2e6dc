#include "export/CExportTextFile.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{

// Lines of varying length, as an exporter's blocks are; large enough that the file is sent on to
// the disk several times while it is written.
std::string LargeText()
{
    std::string strText;
    for (int i = 0; strText.size() < (std::size_t(26) << 20); ++i)
        strText += "v " + std::to_string(i) + " " + std::to_string(i * 7 % 1000) + ".5 -" + std::to_string(i % 97) + "\n";
    return strText;
}

// Written as an exporter writes: small pieces through the buffer, then blocks handed over together.
void WriteInPieces(CExportTextFile& file, const std::string& strText)
{
    const std::string_view text(strText);
    std::size_t uAt = 0;
    for (; uAt < 4096; uAt += 64)
        file.Write(text.data() + uAt, 64);
    constexpr std::size_t kuBlock = 300000;
    while (uAt < text.size())
    {
        std::vector<std::string_view> aTogether;
        for (int k = 0; k < 3 && uAt < text.size(); ++k, uAt += kuBlock)
            aTogether.push_back(text.substr(uAt, kuBlock));
        file.WriteTogether(aTogether);
    }
}

} // namespace

// A large file is sent on to the disk while it is written; what is committed is exactly what was
// written, and a file dropped midway leaves nothing in the folder.
TEST(CExportTextFile, ALargeFileIsCommittedWholeOrDroppedWithoutTrace)
{
    const std::string strText = LargeText();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const std::string strPath = dir.filePath("tree.obj").toStdString();
    {
        CExportTextFile file;
        ASSERT_TRUE(file.Open(strPath));
        WriteInPieces(file, strText);
        file.Finish();
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_TRUE(ReadBytes(QString::fromStdString(strPath)) == QByteArray::fromStdString(strText));

    const std::string strDropped = dir.filePath("dropped.obj").toStdString();
    {
        CExportTextFile file;
        ASSERT_TRUE(file.Open(strDropped));
        WriteInPieces(file, strText);
        file.Discard();
    }
    {
        // Dropped by the destructor, as an export that throws drops it.
        CExportTextFile file;
        ASSERT_TRUE(file.Open(strDropped));
        WriteInPieces(file, strText);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"tree.obj"});
}
