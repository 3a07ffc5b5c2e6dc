#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

// The program run as a process without a display, as a command-line export is run.
struct SExportRun
{
    int m_nExitCode = -1;
    QString m_strOutput;
};

// nFileSizeLimit > 0 makes every write of the process past that many bytes of a file fail, as on a
// full disk (the system's file size limit; the signal it would send is ignored, so the write reports it).
inline void LimitFileSizeOfProcess(QProcess& process, long nFileSizeLimit)
{
    if (nFileSizeLimit > 0)
        process.setChildProcessModifier(
            [nFileSizeLimit]
            {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit = {rlim_t(nFileSizeLimit), rlim_t(nFileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
}

// With nFileSizeLimit as above, and the variables of mapVariables set for the process besides
// (its user data folder, its temporary folder).
inline SExportRun RunExportProgram(const QStringList& astrArguments, long nFileSizeLimit = 0,
                                   const std::map<QString, QString>& mapVariables = {})
{
    QProcess process;
    LimitFileSizeOfProcess(process, nFileSizeLimit);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [strName, strValue] : mapVariables)
        environment.insert(strName, strValue);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(AV_APP_PATH, astrArguments);
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}
