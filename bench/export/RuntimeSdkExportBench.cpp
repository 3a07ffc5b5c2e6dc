#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
// The installed program and samples are found from this program's folder, which Qt knows once it runs.
QCoreApplication& SdkBenchApplication()
{
    static int s_nArguments = 1;
    static char s_szName[] = "export_bench";
    static char* s_apszArguments[] = {s_szName, nullptr};
    static QCoreApplication s_application(s_nArguments, s_apszArguments);
    return s_application;
}

// The Oak sample, about 500,000 triangles, computed and written by the program's command line through
// the game exporter of the extension: ".avsdk" with the installed packers against ".obj". The two
// differ only in the writing, so the difference of their times is the writers'.
void ExportOakSample(benchmark::State& state, const char* szExtension)
{
    SdkBenchApplication();
    const QString strBin = QCoreApplication::applicationDirPath();
    const QString strOak = strBin + "/../samples/VFX/Oak.avp";
    QTemporaryDir dir;
    const QString strOut = dir.filePath(QStringLiteral("oak.") + szExtension);
    for (auto _ : state)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(strBin + "/arborvane", {strOak, "-export_game", strOut});
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["file_mb"] = double(QFileInfo(strOut).size()) / 1048576.0;
}

void BM_RuntimeSdkExportOak(benchmark::State& state)
{
    ExportOakSample(state, "avsdk");
}
BENCHMARK(BM_RuntimeSdkExportOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ObjGameExportOak(benchmark::State& state)
{
    ExportOakSample(state, "obj");
}
BENCHMARK(BM_ObjGameExportOak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
