#include "export/fbx/CFbxStagedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Two exports into one folder both write a map of the same name (samples share their bark and
// cut-wood maps): each must stage and move its own file.
TEST(CFbxStagedFiles, ExportsAtOnceIntoOneFolderKeepTheirOwnFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string strMap = folder.filePath(QStringLiteral("Cut_wood.png")).toStdString();
    CFbxStagedFiles first;
    CFbxStagedFiles second;
    ASSERT_TRUE(first.WriteFile(strMap, "first", 5));
    ASSERT_TRUE(second.WriteFile(strMap, "second", 6));
    EXPECT_NE(first.Stage(strMap), second.Stage(strMap));

    EXPECT_TRUE(first.Commit());
    EXPECT_EQ(ReadAll(QString::fromStdString(strMap)), QByteArray("first"));
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ(ReadAll(QString::fromStdString(strMap)), QByteArray("second"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Cut_wood.png")});

    // A discarded export leaves the file the other put in place.
    CFbxStagedFiles third;
    ASSERT_TRUE(third.WriteFile(strMap, "third", 5));
    third.Discard();
    EXPECT_EQ(ReadAll(QString::fromStdString(strMap)), QByteArray("second"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Cut_wood.png")});
}
