#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Bounds the program gets: a run past them is killed, and the test sees it.
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's red zones and quarantine take about twice the program's own memory, and
// it runs several times slower.
constexpr unsigned kuSeconds = 360;
constexpr long knMaxPeakKilobytes = 3L << 20;
#else
constexpr unsigned kuSeconds = 120;
// Of writable memory: address space only reserved (each thread's malloc arena takes 64 MB of it,
// some 3.6 GB in all on a machine of 15 cores) is not memory the program uses.
constexpr rlim_t kuWritableMemory = rlim_t(4) << 30;
// Far below what the hostile scripts made the program take before they were bounded.
constexpr long knMaxPeakKilobytes = 1L << 20;
#endif

// The program installed in a folder of the test's own: the built program copied there (it finds its
// data beside itself), the build's data folders linked, and packer folders that hold the installed
// packers and the test's scripts.
class CHostileInstall
{
public:
    bool Create()
    {
        const QFileInfo launcher(QStringLiteral(AV_APP_PATH));
        QDir buildRoot = launcher.absoluteDir();
        buildRoot.cdUp();
        const QDir root(m_dir.path());
        if (!m_dir.isValid() || !root.mkpath("bin"))
            return false;
        for (const char* szProgram : {"arborvane", "arborvane-program", "arborvane-headless"})
            if (!QFile::copy(launcher.absoluteDir().filePath(szProgram), root.filePath(QString("bin/") + szProgram)))
                return false;
        for (const char* szFolder : {"app_data", "custom_exporters", "export_presets", "internal_templates",
                                     "render_modes", "samples", "standard_shaders", "templates", "texture_packing",
                                     "tree_templates"})
            if (buildRoot.exists(szFolder) && !QFile::link(buildRoot.filePath(szFolder), root.filePath(szFolder)))
                return false;
        for (const char* szFolder : {"mesh_packing", "vertex_packing"})
        {
            const QDir installed(buildRoot.filePath(szFolder));
            if (!root.mkpath(szFolder))
                return false;
            for (const QString& strFile : installed.entryList(QDir::Files))
                if (!QFile::link(installed.filePath(strFile), root.filePath(QString(szFolder) + "/" + strFile)))
                    return false;
        }
        // Runs without a display pack textures too (through EGL): a small atlas keeps the memory
        // bound about the scripts, not about the atlas.
        return WriteFile("options.ini", "[Options]\nGroupingLod=Highest only\nMeshPacking=Hostile\n"
                                        "SDKVertexPacking=Hostile\nTextureAtlasResolution=512\n") &&
               WriteFile("plain.ini", "[Options]\nGroupingLod=Highest only\nTextureAtlasResolution=512\n") &&
               WriteFile("vertex_packing/Hostile.xml",
                         "<ArborvaneVertexPacker Program=\"Hostile.lua\"><Stream Name=\"Position\">"
                         "<Attribute Type=\"float\" Count=\"3\"/></Stream></ArborvaneVertexPacker>") &&
               root.mkpath("out");
    }

    bool WriteFile(const QString& strRelative, const QByteArray& text) const
    {
        return WriteBytes(m_dir.filePath(strRelative), text);
    }

    QString Path(const QString& strRelative) const { return m_dir.filePath(strRelative); }

    struct SRun
    {
        int m_nExitCode = -1;
        long m_nPeakKilobytes = 0;
        std::string m_strOutput;
    };

    // Runs the installed program as its own process, bounded in time and writable memory, and measures
    // its peak memory.
    SRun Run(const QStringList& astrArguments) const
    {
        SRun run;
        const std::string strProgram = Path("bin/arborvane").toStdString();
        std::vector<std::string> astrArgs = {strProgram};
        for (const QString& str : astrArguments)
            astrArgs.push_back(str.toStdString());
        std::vector<char*> apArgs;
        for (std::string& str : astrArgs)
            apArgs.push_back(str.data());
        apArgs.push_back(nullptr);
        const std::string strLog = Path("run.log").toStdString();
        const int nLog = open(strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (nLog < 0)
            return run;
        const pid_t nChild = fork();
        if (nChild == 0)
        {
            // Only calls that are safe between fork and exec.
            dup2(nLog, 1);
            dup2(nLog, 2);
            const rlimit cpu = {kuSeconds, kuSeconds};
            setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
            // The address sanitizer maps terabytes of writable shadow at start: there the peak
            // memory measured below is the bound.
            const rlimit memory = {kuWritableMemory, kuWritableMemory};
            setrlimit(RLIMIT_DATA, &memory);
#endif
            alarm(kuSeconds);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            execv(apArgs[0], apArgs.data());
            _exit(127);
        }
        close(nLog);
        int nStatus = 0;
        rusage usage = {};
        if (nChild < 0 || wait4(nChild, &nStatus, 0, &usage) != nChild)
            return run;
        run.m_nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -WTERMSIG(nStatus);
        run.m_nPeakKilobytes = usage.ru_maxrss;
        run.m_strOutput = ReadBytes(QString::fromStdString(strLog)).toStdString();
        return run;
    }

private:
    QTemporaryDir m_dir;
};
} // namespace

// Scripts from someone else, each hostile in its own way, end with their message, exit 1 and no file
// (an earlier file stays as it was), within bounds of time and memory the program never meets.
TEST(CCommandLineHostileScript, PackerScriptsEndWithinTheirBounds)
{
    struct SCase
    {
        const char* m_szFile;
        const char* m_szScript;
        const char* m_szMessage;
    };
    const SCase aCases[] = {
        {"tree.fbx", "local s = string.rep('a', 3000)\nset_position(1, 2, 3)\nlocal n = s:find('.-.-.-.-.-.-b')",
         "line 3: a string pattern ran past the script's budget of 100000000 steps"},
        // Within the budget of one vertex, but all vertices together would take hours.
        {"tree.fbx", "for i = 1, 2e7 do end\nset_position(1, 2, 3)", "line 1: the script ran past its time limit of "},
        {"tree.fbx", "n = (n or 0) + 1\nset_color('set' .. n, 1, 1, 1)",
         "[]:2: set_color named more colour sets than the 32 one mesh may have"},
        {"tree.fbx", "t = t or {}\nfor i = 1, 1000 do t[#t + 1] = {i} end",
         "line 2: the script needed more than 256 MB of memory"},
        {"tree.fbx", "set_position(0/0, 0, 0)",
         "[]:1: set_position was given nan by the mesh packer \"Hostile\": only finite 32-bit numbers can be written"},
        {"tree.fbx", "collectgarbage('stop')", "collectgarbage answers only \"count\" in a script"},
        {"tree.usd", "set_position(1, 2, 3)\nset_uv('uv0', math.huge, 0)",
         "[]:2: set_uv was given inf by the mesh packer \"Hostile\": only finite 32-bit numbers can be written"},
        {"tree.usd", "for i = 1, 2e7 do end\nset_position(1, 2, 3)", "line 1: the script ran past its time limit of "},
        {"tree.avsdk", "set_attribute(1, 1, 0/0)",
         "line 1: set_attribute was given nan by the vertex packer program \"Hostile.lua\": only finite numbers can be "
         "written"},
        {"tree.avsdk", "local s = string.rep('a', 3000)\nlocal n = s:gsub('a*a*a*a*a*b', '')",
         "line 2: a string pattern ran past the script's budget of 100000000 steps"},
        {"tree.avsdk", "for i = 1, 2e7 do end", "line 1: the script ran past its time limit of "},
    };
    CHostileInstall install;
    ASSERT_TRUE(install.Create());
    const QString strSample = install.Path("samples/Learning/Hazel.avp");
    ASSERT_TRUE(QFileInfo::exists(strSample));
    bool bEarlierFile = false;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_szFile) + ": " + c.m_szScript);
        const char* szFolder = QString(c.m_szFile).endsWith(".avsdk") ? "vertex_packing" : "mesh_packing";
        ASSERT_TRUE(install.WriteFile(QString(szFolder) + "/Hostile.lua", c.m_szScript));
        ASSERT_TRUE(QDir(install.Path("out")).removeRecursively() && QDir().mkpath(install.Path("out")));
        // Every other case finds a file of an earlier export in the way, which must stay as it was.
        bEarlierFile = !bEarlierFile;
        const QString strOut = install.Path(QString("out/") + c.m_szFile);
        if (bEarlierFile)
        {
            ASSERT_TRUE(install.WriteFile(QString("out/") + c.m_szFile, "an earlier export"));
        }
        const CHostileInstall::SRun run =
            install.Run({strSample, "-export_game", strOut, "-export_options", install.Path("options.ini")});
        EXPECT_EQ(run.m_nExitCode, 1) << run.m_strOutput;
        EXPECT_NE(run.m_strOutput.find(c.m_szMessage), std::string::npos) << run.m_strOutput;
        EXPECT_LT(run.m_nPeakKilobytes, knMaxPeakKilobytes);
        const QStringList astrWritten = QDir(install.Path("out")).entryList(QDir::Files);
        if (bEarlierFile)
        {
            EXPECT_EQ(astrWritten, QStringList{c.m_szFile});
            EXPECT_EQ(ReadBytes(strOut), QByteArray("an earlier export"));
        }
        else
            EXPECT_TRUE(astrWritten.isEmpty()) << astrWritten.join(", ").toStdString();
    }

    // The installed packers still export the same tree within the same bounds.
    for (const char* szFile : {"tree.fbx", "tree.usd", "tree.avsdk"})
    {
        SCOPED_TRACE(szFile);
        const QString strOut = install.Path(QString("out/") + szFile);
        const CHostileInstall::SRun run =
            install.Run({strSample, "-export_game", strOut, "-export_options", install.Path("plain.ini")});
        EXPECT_EQ(run.m_nExitCode, 0) << run.m_strOutput;
        EXPECT_GT(QFileInfo(strOut).size(), 1000);
        EXPECT_LT(run.m_nPeakKilobytes, knMaxPeakKilobytes);
    }
}
