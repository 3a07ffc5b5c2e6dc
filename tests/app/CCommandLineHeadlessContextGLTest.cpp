#include "tests/support/FileBytes.h"
#include "tests/support/InstalledSamplePath.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The program with the test run's display or without any display at all (as on a build server);
// with strTemporaryFolder as the folder of its temporary files.
QString RunExport(const QStringList& astrArguments, bool bDisplay, const QString& strTemporaryFolder = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!bDisplay)
    {
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
    }
    if (!strTemporaryFolder.isEmpty())
        environment.insert("TMPDIR", strTemporaryFolder);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, astrArguments);
    EXPECT_TRUE(process.waitForFinished(300000));
    const QString strOutput = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << (bDisplay ? "with a display: " : "without a display: ")
                                     << qPrintable(strOutput);
    return strOutput;
}

// The options of a game export with billboards and small textures, written into the folder.
QString WriteBillboardOptions(const QTemporaryDir& dir)
{
    const QString strOptions = dir.filePath("options.ini");
    QFile options(strOptions);
    EXPECT_TRUE(options.open(QIODevice::WriteOnly));
    options.write("[Options]\nGroupingLod=LODs + billboard\nBillboardCount=3\nTextureBillboardResolution=256\n"
                  "TextureAtlasResolution=256\n");
    return strOptions;
}

// A game export of the Hazel sample with billboards.
QString RunGameExport(const QString& strFolder, const QString& strOptions, bool bDisplay,
                      const QString& strTemporaryFolder = QString())
{
    return RunExport({InstalledSamplePath("Learning/Hazel.avp"), "-export_game", strFolder + "/tree.fbx", "-export_options",
                      strOptions},
                     bDisplay, strTemporaryFolder);
}

void ExpectSameFiles(const QString& strFirst, const QString& strSecond)
{
    const QStringList astrFiles = QDir(strFirst).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(QDir(strSecond).entryList(QDir::Files | QDir::Hidden, QDir::Name), astrFiles);
    for (const QString& strFile : astrFiles)
        EXPECT_TRUE(ReadBytes(strFirst + "/" + strFile) == ReadBytes(strSecond + "/" + strFile)) << qPrintable(strFile);
}

} // namespace

// Without a display the program makes its own OpenGL context, so the same command packs the same
// textures and renders the same billboards, byte for byte.
TEST(CCommandLineHeadlessContext, GameExportWithoutADisplayWritesTheSameFiles)
{
    QTemporaryDir dir;
    const QString strOptions = WriteBillboardOptions(dir);
    ASSERT_TRUE(QDir(dir.path()).mkdir("display") && QDir(dir.path()).mkdir("headless"));
    const QString strDisplay = RunGameExport(dir.filePath("display"), strOptions, true);
    const QString strHeadless = RunGameExport(dir.filePath("headless"), strOptions, false);
    EXPECT_FALSE(strHeadless.contains("need OpenGL")) << qPrintable(strHeadless);
    const QStringList astrFiles = QDir(dir.filePath("display")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_TRUE(astrFiles.contains("tree_Billboard_Color.png")) << qPrintable(strDisplay);
    EXPECT_TRUE(astrFiles.contains("tree_Color.png")) << qPrintable(strDisplay);
    ExpectSameFiles(dir.filePath("display"), dir.filePath("headless"));
}

// A plain export draws nothing on the graphics card, so it makes no context with a display or
// without: the files (model, materials, maps) are the same either way.
TEST(CCommandLineHeadlessContext, PlainExportWritesTheSameFilesWithAndWithoutADisplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("display") && QDir(dir.path()).mkdir("headless"));
    const QString strSample = InstalledSamplePath("Games/Meadow_grass.avp");
    const QString strDisplay = RunExport({strSample, "-export", dir.filePath("display/grass.obj")}, true);
    const QString strHeadless = RunExport({strSample, "-export", dir.filePath("headless/grass.obj")}, false);
    const QStringList astrFiles = QDir(dir.filePath("display")).entryList(QDir::Files, QDir::Name);
    EXPECT_TRUE(astrFiles.contains("grass.obj")) << qPrintable(strDisplay);
    EXPECT_TRUE(astrFiles.contains("Grass_blade.png")) << qPrintable(strDisplay);
    ExpectSameFiles(dir.filePath("display"), dir.filePath("headless"));
}

// A run without a display ends without freeing its export, yet the images it rendered under
// temporary names (the billboards' views) go with their folder, and beside the exported
// files no private folder of the run is left.
TEST(CCommandLineHeadlessContext, GameExportLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString strOptions = WriteBillboardOptions(dir);
    ASSERT_TRUE(QDir(dir.path()).mkdir("tree") && QDir(dir.path()).mkdir("temporary"));
    const QString strOutput = RunGameExport(dir.filePath("tree"), strOptions, false, dir.filePath("temporary"));
    const QDir::Filters eEverything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList astrFiles = QDir(dir.filePath("tree")).entryList(eEverything, QDir::Name);
    EXPECT_TRUE(astrFiles.contains("tree_Billboard_Color.png")) << qPrintable(strOutput);
    EXPECT_TRUE(astrFiles.filter(QRegularExpression("^\\.")).isEmpty()) << qPrintable(astrFiles.join(' '));
    EXPECT_TRUE(QDir(dir.filePath("temporary")).entryList(eEverything).isEmpty())
        << qPrintable(QDir(dir.filePath("temporary")).entryList(eEverything).join(' '));
}
