/*
 * Starts the built program as a child process with -export_game and judges it by its exit code,
 * its printed text and the .avsdk file on disk. InstalledSamples supplies the tree files and
 * RunSdkExport does one run per call. One test checks the content of every sample's export, the
 * other expects a packer that cannot be loaded to end the run with an error and no file. Each test
 * writes into a temporary folder of its own, so they share no state and can run in any order.
 */
#include "app/CCommandLine.h"

#include "tests/support/FileBytes.h"
#include "tests/support/RuntimeSdkFileCheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
struct SSdkRun
{
    // -1 stands for a crash; exit codes on Linux are 0 to 255, so the two cannot be confused.
    int m_nExitCode = -1;
    QString m_strOutput;
};

// Both display variables are removed and Qt's offscreen platform is chosen, so a run behaves alike
// on a desktop and on a machine without one.
SSdkRun RunSdkExport(const QStringList& astrArguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, astrArguments);
    // The limit is in milliseconds, five minutes for one export.
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

// The sample models installed beside the program.
QStringList InstalledSamples()
{
    QStringList astrSamples;
    QDirIterator it(QFileInfo(AV_APP_PATH).absolutePath() + "/../samples", {"*.avp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        astrSamples.push_back(it.next());
    // Directory iteration has no set order; sorting keeps front() the same sample from run to run.
    astrSamples.sort();
    return astrSamples;
}
} // namespace

// Without an options file the installed packers serve, and every sample gives a sound file.
TEST(CCommandLineSdkExport, EverySampleExportsWithTheInstalledPackers)
{
    const QStringList astrSamples = InstalledSamples();
    ASSERT_FALSE(astrSamples.isEmpty());
    QTemporaryDir dir;
    for (const QString& strSample : astrSamples)
    {
        SCOPED_TRACE(qPrintable(strSample));
        const QString strOut = dir.filePath(QFileInfo(strSample).completeBaseName() + ".avsdk");
        const SSdkRun sRun = RunSdkExport({strSample, "-export_game", strOut});
        // A failed run ends the test here, before its output file is read.
        ASSERT_EQ(sRun.m_nExitCode, 0) << qPrintable(sRun.m_strOutput);
        RuntimeSdkFileCheck::SSummary sSummary;
        // An empty text from Check means it found nothing wrong; otherwise the text shows up in
        // the failure.
        EXPECT_EQ(RuntimeSdkFileCheck::Check(ReadFileBytes(strOut), &sSummary), "");
        EXPECT_GT(sSummary.m_uTriangles, 0u);
    }
}

TEST(CCommandLineSdkExport, MissingPackerFailsWithoutAFile)
{
    const QStringList astrSamples = InstalledSamples();
    ASSERT_FALSE(astrSamples.isEmpty());
    QTemporaryDir dir;
    struct SCase
    {
        const char* m_szOptions;
        const char* m_szMessage;
    };
    const SCase aCases[] = {
        {"[Options]\nSDKVertexPacking=Missing\n", "<error>Could not load vertex packer \"Missing\""},
        {"[Options]\nTexturePacking=Missing\n", "<error>Could not load texture packer Missing"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szOptions);
        // Both cases reuse this path; WriteOnly truncates it, so the second run sees only its own
        // packer line.
        QFile options(dir.filePath("options.ini"));
        ASSERT_TRUE(options.open(QIODevice::WriteOnly));
        options.write(c.m_szOptions);
        // Closing flushes the text to disk before the child process reads it.
        options.close();
        const QString strOut = dir.filePath("x.avsdk");
        const SSdkRun sRun =
            RunSdkExport({astrSamples.front(), "-export_game", strOut, "-export_options", options.fileName()});
        EXPECT_NE(sRun.m_nExitCode, 0);
        EXPECT_TRUE(sRun.m_strOutput.contains(c.m_szMessage)) << qPrintable(sRun.m_strOutput);
        EXPECT_FALSE(QFile::exists(strOut));
    }
}
