#include "app/CCommandLine.h"
#include "tests/support/LeftProcesses.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

struct SRun
{
    int m_nExitCode = -1;
    QString m_strOutput;
};

SRun RunProgram(const QStringList& astrArguments, const QStringList& astrExtraEnvironment = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("OMP_WAIT_POLICY");
    environment.remove("OMP_DYNAMIC");
    for (const QString& strEntry : astrExtraEnvironment)
        environment.insert(strEntry.section('=', 0, 0), strEntry.section('=', 1));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, astrArguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

} // namespace

TEST(CCommandLine, ParsesEveryOption)
{
    SCommandLine sResult;
    QString strError;
    ASSERT_TRUE(CCommandLine::Parse({"tree.avp", "-export_options", "o.ini", "-export_game", "out.av9"}, sResult, strError))
        << qPrintable(strError);
    EXPECT_EQ(sResult.m_strTreeFile, "tree.avp");
    EXPECT_EQ(sResult.m_strExportFile, "out.av9");
    EXPECT_TRUE(sResult.m_bExportGame);
    EXPECT_EQ(sResult.m_strExportOptions, "o.ini");
    EXPECT_TRUE(sResult.IsHeadless());

    ASSERT_TRUE(CCommandLine::Parse({"-testMT", "out", "-test_version", "12", "t.avp"}, sResult, strError));
    EXPECT_EQ(sResult.m_strTestFolder, "out");
    EXPECT_TRUE(sResult.m_bTestMultithreaded);
    EXPECT_EQ(sResult.m_nTestVersion, 12);

    ASSERT_TRUE(CCommandLine::Parse({"t.avp"}, sResult, strError));
    EXPECT_FALSE(sResult.IsHeadless());
}

TEST(CCommandLine, RejectsBadArguments)
{
    struct SCase
    {
        QStringList m_astrArguments;
        const char* m_pError;
    };
    const SCase aCases[] = {
        {{"t.avp", "-export"}, "<arborvane error> Option '-export' must be followed by a filename.\n"},
        {{"t.avp", "-export_game", "-h"}, "<arborvane error> Option '-export_game' must be followed by a filename.\n"},
        {{"t.avp", "-test"}, "<arborvane error> Option '-test' must be followed by a folder.\n"},
        {{"t.avp", "-test", "o", "-test_version", "x"}, "<arborvane error> Option '-test_version' must be followed by a number.\n"},
        {{"t.avp", "-training"}, "<arborvane error> Option '-training' must be followed by a filename.\n"},
        {{"t.avp", "-bogus"}, "<arborvane error> Unknown option '-bogus'.\n"},
        {{"-export", "out.obj"}, "<arborvane error> A tree file must be given to export, test or render training images.\n"},
        {{"a.avp", "b.avp"}, "<arborvane error> Only one tree file can be given ('a.avp' and 'b.avp').\n"},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(qPrintable(sCase.m_astrArguments.join(' ')));
        SCommandLine sResult;
        QString strError;
        EXPECT_FALSE(CCommandLine::Parse(sCase.m_astrArguments, sResult, strError));
        EXPECT_EQ(strError.toStdString(), sCase.m_pError);
    }
}

TEST(CCommandLine, ProgramExitCodes)
{
    const SRun sHelp = RunProgram({"-h"});
    EXPECT_EQ(sHelp.m_nExitCode, 0);
    EXPECT_TRUE(sHelp.m_strOutput.startsWith("Usage: arborvane")) << qPrintable(sHelp.m_strOutput);

    const SRun sMissingValue = RunProgram({"-export"});
    EXPECT_NE(sMissingValue.m_nExitCode, 0);
    EXPECT_TRUE(sMissingValue.m_strOutput.startsWith("<arborvane error> Option '-export' must be followed by a filename.\n"));

    const SRun sMissingFile = RunProgram({"missing.avp", "-export", "out.obj"});
    EXPECT_NE(sMissingFile.m_nExitCode, 0);
    EXPECT_EQ(sMissingFile.m_strOutput.toStdString(), "<arborvane error> File [missing.avp] cannot be found.\n");

    // Without a display the window cannot open: a clear failure, not a crash.
    const SRun sNoDisplay = RunProgram({});
    EXPECT_EQ(sNoDisplay.m_nExitCode, 1);
    EXPECT_TRUE(sNoDisplay.m_strOutput.startsWith("<arborvane error> No display"));
}

// The OpenMP runtime, which reports its settings when it loads, is loaded once and finds its idle
// workers sleeping and its teams whole, not cut by the load average; settings the user chose are
// kept.
TEST(CCommandLine, ProgramLoadsOnceWithSleepingOpenMPWorkers)
{
    const SRun sChosenForUser = RunProgram({"-h"}, {"OMP_DISPLAY_ENV=verbose"});
    EXPECT_EQ(sChosenForUser.m_strOutput.count("OPENMP DISPLAY ENVIRONMENT BEGIN"), 1);
    EXPECT_TRUE(sChosenForUser.m_strOutput.contains("GOMP_SPINCOUNT = '0'")) << qPrintable(sChosenForUser.m_strOutput);
    EXPECT_TRUE(sChosenForUser.m_strOutput.contains("OMP_DYNAMIC = 'FALSE'")) << qPrintable(sChosenForUser.m_strOutput);

    const SRun sChosenByUser =
        RunProgram({"-h"}, {"OMP_DISPLAY_ENV=verbose", "OMP_WAIT_POLICY=active", "OMP_DYNAMIC=true"});
    EXPECT_TRUE(sChosenByUser.m_strOutput.contains("OMP_WAIT_POLICY = 'ACTIVE'")) << qPrintable(sChosenByUser.m_strOutput);
    EXPECT_TRUE(sChosenByUser.m_strOutput.contains("OMP_DYNAMIC = 'TRUE'")) << qPrintable(sChosenByUser.m_strOutput);
}

// A run without a window loads no widget library; the window's run does, also when the program for
// runs without a window is given a window's command line and hands it on. The dynamic loader names
// every library it loads.
TEST(CCommandLine, OnlyTheWindowLoadsWidgetLibraries)
{
    const auto loadsWidgets = [](const SRun& sRun) { return sRun.m_strOutput.contains("libQt6Widgets"); };
    struct SCase
    {
        QStringList m_astrArguments;
        bool m_bWidgets = false;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SCase aCases[] = {
        {{"-h"}, false},
        {{"Meadow_grass", "-export", dir.filePath("grass.obj")}, false},
        {{"missing.avp", "-export", dir.filePath("missing.obj")}, false},
        {{}, true},
        {{"Meadow_grass", "-test_version", "3"}, true},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(qPrintable(sCase.m_astrArguments.join(' ')));
        const SRun sRun = RunProgram(sCase.m_astrArguments, {"LD_DEBUG=files"});
        EXPECT_EQ(loadsWidgets(sRun), sCase.m_bWidgets);
        // The window cannot open without a display; the rest succeed or fail as they always did.
        if (sCase.m_bWidgets)
        {
            EXPECT_TRUE(sRun.m_strOutput.contains("<arborvane error> No display")) << qPrintable(sRun.m_strOutput);
        }
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("grass.obj")));
}

// A run without a window ends without tearing down, and a helper that shares its memory frees it
// afterwards. Whoever reads the program's output sees its end when the program ends, and what the
// program leaves running ends by itself. Checked from a process of the test's own that adopts
// whatever the program leaves behind.
TEST(CCommandLine, AnExportsEndLeavesNothingOpenAndNothingRunning)
{
    // A sanitized program tears down as it ends, for the sanitizers' own checks: it leaves no helper.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool kbHelperLeft = false;
#else
    constexpr bool kbHelperLeft = true;
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strOutput = dir.filePath("grass.obj").toStdString();
    const std::string strProgram = AV_APP_PATH;
    std::vector<std::string> astrVariables;
    for (char** ppEntry = environ; *ppEntry != nullptr; ++ppEntry)
    {
        const std::string strEntry = *ppEntry;
        if (strEntry.rfind("DISPLAY=", 0) != 0 && strEntry.rfind("WAYLAND_DISPLAY=", 0) != 0)
            astrVariables.push_back(strEntry);
    }
    std::vector<char*> apVariables;
    for (std::string& strEntry : astrVariables)
        apVariables.push_back(strEntry.data());
    apVariables.push_back(nullptr);
    std::string astrArguments[] = {strProgram, "Meadow_grass", "-export", strOutput};
    char* apArguments[] = {astrArguments[0].data(), astrArguments[1].data(), astrArguments[2].data(),
                           astrArguments[3].data(), nullptr};

    enum : int
    {
        kFailedExport = 1,
        kOutputStillOpen = 2,
        kLeftoverFailed = 4,
        kNothingLeft = 8,
        kSetupFailed = 16
    };
    // Runs in the adopting process, with system calls only, and ends it with the failures found.
    const auto adopt = [&]
    {
        int anOutput[2];
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || pipe(anOutput) != 0)
            _exit(kSetupFailed);
        const pid_t nProgram = fork();
        if (nProgram == 0)
        {
            dup2(anOutput[1], STDOUT_FILENO);
            dup2(anOutput[1], STDERR_FILENO);
            close(anOutput[0]);
            close(anOutput[1]);
            execve(apArguments[0], apArguments, apVariables.data());
            _exit(127);
        }
        close(anOutput[1]);
        int nFailures = 0;
        int nStatus = 0;
        // A sample this small prints far less than the pipe holds.
        if (nProgram < 0 || waitpid(nProgram, &nStatus, 0) != nProgram || !WIFEXITED(nStatus) ||
            WEXITSTATUS(nStatus) != 0)
            nFailures |= kFailedExport;
        fcntl(anOutput[0], F_SETFL, O_NONBLOCK);
        char acBuffer[4096];
        ssize_t nRead = 0;
        while ((nRead = read(anOutput[0], acBuffer, sizeof(acBuffer))) > 0)
        {
        }
        if (nRead != 0)
            nFailures |= kOutputStillOpen;
        const SLeftProcesses sLeft = ReapLeftProcesses();
        if (!sLeft.m_bAllClean)
            nFailures |= kLeftoverFailed;
        if (!sLeft.m_bNoneLeft || (kbHelperLeft && sLeft.m_nEnded == 0))
            nFailures |= kNothingLeft;
        _exit(nFailures);
    };
    const pid_t nAdopter = fork();
    ASSERT_GE(nAdopter, 0);
    if (nAdopter == 0)
        adopt();
    int nStatus = 0;
    ASSERT_EQ(waitpid(nAdopter, &nStatus, 0), nAdopter);
    ASSERT_TRUE(WIFEXITED(nStatus));
    const int nFailures = WEXITSTATUS(nStatus);
    EXPECT_EQ(nFailures & kSetupFailed, 0);
    EXPECT_EQ(nFailures & kFailedExport, 0);
    EXPECT_EQ(nFailures & kOutputStillOpen, 0) << "the program's output stayed open after it ended";
    EXPECT_EQ(nFailures & kLeftoverFailed, 0) << "a process the program left did not end cleanly";
    EXPECT_EQ(nFailures & kNothingLeft, 0) << "no helper held the program's memory after it ended";
    EXPECT_TRUE(QFileInfo(dir.filePath("grass.obj")).size() > 0);
}
