#include "tests/support/FileBytes.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/RuntimeSdkFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A game export of the Hazel sample with the display of the test run, so it draws its billboards
// and packs its textures.
QString RunHazelGameExport(const QString& strTarget, const QString& strOptions)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, {InstalledSamplePath("Learning/Hazel.avp"), "-export_game", strTarget, "-export_options", strOptions});
    EXPECT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitCode(), 0);
    return QString::fromUtf8(process.readAll());
}

void WriteOptions(const QString& strPath, bool bTopDown)
{
    QFile options(strPath);
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write(QByteArray("[Options]\nGroupingLod=LODs + billboard\nBillboardCount=5\nBillboardTopDown=") +
                  (bTopDown ? "true" : "false") + "\nTextureBillboardResolution=256\nTextureAtlasResolution=256\n");
}
} // namespace

// The runtime file's billboard table says how its billboards were made, and its billboard level is
// packed by the billboard packer, which the file names.
TEST(CCommandLineGameTables, RuntimeSdkBillboardTableAndPacker)
{
    for (const bool bTopDown : {true, false})
    {
        SCOPED_TRACE(bTopDown);
        QTemporaryDir dir;
        ASSERT_NO_FATAL_FAILURE(WriteOptions(dir.filePath("options.ini"), bTopDown));
        const QString strOutput = RunHazelGameExport(dir.filePath("tree.avsdk"), dir.filePath("options.ini"));
        QFile file(dir.filePath("tree.avsdk"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(strOutput);
        const QByteArray abFile = file.readAll();
        const std::vector<std::uint8_t> aFile(abFile.begin(), abFile.end());
        ASSERT_EQ(RuntimeSdkFileCheck::Check(aFile), "");
        const RuntimeSdkFileCheck::STable top{&aFile, 16, aFile.size()};
        const RuntimeSdkFileCheck::STable billboard = top.Sub(30);
        EXPECT_EQ(billboard.U32(0), 1u);
        EXPECT_EQ(billboard.U32(1), bTopDown ? 1u : 0u);
        EXPECT_EQ(billboard.U32(2), 5u);
        // The billboard packer's name and definition are there.
        EXPECT_GT(top.U32(23), 0u);
        EXPECT_GT(top.U32(24), 0u);
    }
}

// The game MTL writes the bump option before the file name; the game USD's primvar readers read
// the texture-coordinate set its meshes carry.
TEST(CCommandLineGameTables, GameMaterialsNameWhatReadersFind)
{
    QTemporaryDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteOptions(dir.filePath("options.ini"), false));
    const QString strObjOutput = RunHazelGameExport(dir.filePath("tree.obj"), dir.filePath("options.ini"));
    const QByteArray abLibrary = ReadBytes(dir.filePath("tree.mtl"));
    EXPECT_TRUE(abLibrary.contains("\nbump -bm 1 ")) << abLibrary.constData() << qPrintable(strObjOutput);
    EXPECT_FALSE(abLibrary.contains(" -bm 1\n")) << abLibrary.constData();

    const QString strUsdOutput = RunHazelGameExport(dir.filePath("game.usd"), dir.filePath("options.ini"));
    const QByteArray abStage = ReadBytes(dir.filePath("game.usd"));
    ASSERT_TRUE(abStage.contains("texCoord2f[] primvars:uv0")) << qPrintable(strUsdOutput);
    EXPECT_TRUE(abStage.contains("string inputs:varname = \"uv0\""));
    EXPECT_FALSE(abStage.contains("string inputs:varname = \"st\""));
}

// Materials whose textures cannot be packed (here the packer named does not exist) are left out of
// the game side file and, in USD, get no material prims.
TEST(CCommandLineGameTables, UnpackedMaterialsAreLeftOut)
{
    QTemporaryDir dir;
    QFile options(dir.filePath("options.ini"));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[Options]\nGroupingLod=Highest only\nTexturePacking=NoSuchPacker\n");
    options.close();
    for (const char* pFile : {"usd/tree.usd", "fbx/tree.fbx"})
    {
        SCOPED_TRACE(pFile);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(pFile)).path()));
        const QString strOutput = RunHazelGameExport(dir.filePath(pFile), dir.filePath("options.ini"));
        const QByteArray abSide = ReadBytes(QFileInfo(dir.filePath(pFile)).path() + "/tree.avgmat");
        ASSERT_TRUE(abSide.contains("<Materials ")) << qPrintable(strOutput);
        EXPECT_FALSE(abSide.contains("<Material ")) << abSide.constData();
    }
    const QByteArray abStage = ReadBytes(dir.filePath("usd/tree.usd"));
    ASSERT_FALSE(abStage.isEmpty());
    EXPECT_FALSE(abStage.contains("def Material \"")) << abStage.left(3000).constData();
}
