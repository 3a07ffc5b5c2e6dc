#include "app/ProgramStart.h"

#include "app/CCommandLine.h"
#include "app/CHeadlessApp.h"
#include "app/ExitTeardown.h"
#include "app/launcher/HugePagesForRuns.h"
#include "app/launcher/SleepingOpenMPWorkers.h"
#include "export/fbx/CFbxSceneLoader.h"
#include "render/COffscreenGLContext.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <unistd.h>

namespace
{

// Qt's debug chatter never reaches the user; only critical and fatal messages do.
void PrintCriticalMessages(QtMsgType eType, const QMessageLogContext&, const QString& strMessage)
{
    if (eType == QtCriticalMsg || eType == QtFatalMsg)
    {
        std::fprintf(stderr, "%s\n", qPrintable(strMessage));
        std::fflush(stderr);
    }
}

// The image library's TIFF writer asks libtiff for every EXIF tag it knows; libtiff reports each one
// it lacks as an error on standard error, dozens of lines per billboard image written. Those lines are
// dropped; every other libtiff message is printed as libtiff would.
void PrintTiffErrorsButUnknownTags(const char* pModule, const char* pFormat, va_list args)
{
    if (pModule != nullptr && std::strcmp(pModule, "TIFFFieldWithTag") == 0)
        return;
    if (pModule != nullptr)
        std::fprintf(stderr, "%s: ", pModule);
    std::vfprintf(stderr, pFormat, args);
    std::fprintf(stderr, ".\n");
}

void QuietUnknownTiffTags()
{
    using TiffHandler = void (*)(const char*, const char*, va_list);
    using SetTiffHandler = TiffHandler (*)(TiffHandler);
    // libtiff comes with the image library; no header of its own is needed for one call.
    if (auto pSet = reinterpret_cast<SetTiffHandler>(dlsym(RTLD_DEFAULT, "TIFFSetErrorHandler")))
        pSet(&PrintTiffErrorsButUnknownTags);
}

// Qt's font database, which the platform plugin makes whether or not anything draws text, reads the
// whole font configuration when it is destroyed, only to free it: a tenth of a small export's time.
// A headless run ends with an empty configuration in its place, which it frees instead.
void SkipLoadingFontsAtExit()
{
    using CreateConfig = void* (*)();
    using SetCurrentConfig = int (*)(void*);
    using DestroyConfig = void (*)(void*);
    // Qt's own copy of fontconfig, looked up as the TIFF handler is.
    auto pCreate = reinterpret_cast<CreateConfig>(dlsym(RTLD_DEFAULT, "FcConfigCreate"));
    auto pSetCurrent = reinterpret_cast<SetCurrentConfig>(dlsym(RTLD_DEFAULT, "FcConfigSetCurrent"));
    auto pDestroy = reinterpret_cast<DestroyConfig>(dlsym(RTLD_DEFAULT, "FcConfigDestroy"));
    if (pCreate == nullptr || pSetCurrent == nullptr || pDestroy == nullptr)
        return;
    void* pEmpty = pCreate();
    if (pEmpty == nullptr)
        return;
    // The current configuration holds a reference of its own; Qt's destructor drops that one.
    pSetCurrent(pEmpty);
    pDestroy(pEmpty);
}

// A headless run frees large blocks while it still grows (the model's meshes as they are
// converted, the occlusion scene once cast). The allocator's default raises its threshold for
// giving blocks their own pages to the largest block freed, after which freed blocks stay with the
// process and peak memory is the sum of both. A fixed threshold keeps large blocks their own pages.
void ReturnLargeBlocksWhenFreed()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// The sanitizers' checks (leaks, the report of races) run as the process exits normally, so there
// every run frees what it made.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kbEndWithoutTeardown = false;
#else
constexpr bool kbEndWithoutTeardown = true;
#endif

// Once the run's files are written, closed and moved into place, its private folder gone and its
// messages printed, what is left is memory and the libraries' own state, which the system takes
// back faster than destructors and exit handlers give it; and the memory's freeing is left to a
// helper, after the program's end.
[[noreturn]] void EndWithoutTeardown(int nExitCode)
{
    std::fflush(stdout);
    std::fflush(stderr);
    HandMemoryTeardownToHelper();
    std::_Exit(nExitCode);
}

// The OpenMP runtime reads its settings only when it loads, before main (AskForSleepingOpenMPWorkers).
// The "arborvane" launcher sets them before starting either program; started without it, a program
// starts itself once more with them, unless the user chose a policy, and, for a run without a
// window, with the launcher's huge pages.
// (Setting it from the preinit array is too early: the C library resets the environment when it
// initialises, before the OpenMP runtime reads it; and the loader initialises the runtime before
// any library the program could name to set it.)
void RestartWithSleepingOpenMPWorkers(int argc, char* argv[])
{
    if (!AskForSleepingOpenMPWorkers())
        return;
    if (NamesRunWithoutWindow(argc, argv))
        AskForHugePagesForLargeBlocks();
    execv("/proc/self/exe", argv);
    // Running on with the spinning default is better than not running.
}

void PrepareProcess()
{
    // Standard output carries the results of headless runs: never buffer it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    QuietUnknownTiffTags();

    qInstallMessageHandler(PrintCriticalMessages);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QCoreApplication::setOrganizationName("Arborvane");
    QCoreApplication::setOrganizationDomain("arborvane.org");
    QCoreApplication::setApplicationName(QString("ArborvaneRudedov%1").arg(10));
    QCoreApplication::setApplicationVersion("10.0.0");
}

} // namespace

namespace ProgramStart
{

int Start(int argc, char* argv[], SCommandLine& sCommandLine)
{
    RestartWithSleepingOpenMPWorkers(argc, argv);
    PrepareProcess();

    QStringList astrArguments;
    for (int i = 1; i < argc; ++i)
        astrArguments.append(QString::fromLocal8Bit(argv[i]));

    QString strError;
    if (!CCommandLine::Parse(astrArguments, sCommandLine, strError))
    {
        std::printf("%s", qPrintable(strError));
        std::printf("%s", qPrintable(CCommandLine::UsageText()));
        return 1;
    }
    if (sCommandLine.m_bHelp)
    {
        std::printf("%s", qPrintable(CCommandLine::UsageText()));
        return 0;
    }
    // Mesh assets and capture cameras read FBX files in every kind of run.
    CFbxSceneLoader::InstallFactory();
    return -1;
}

bool HasDisplay()
{
    return NamesDisplay();
}

int RunWithoutWindow(int argc, char* argv[], const SCommandLine& sCommandLine, FMakeGuiApplication pMakeGuiApplication)
{
    ReturnLargeBlocksWhenFreed();
    // Without a display no window system gives a context (a headless run draws through EGL alone),
    // so the GUI application would only load a platform plugin and its font database for nothing.
    const bool bDisplay = HasDisplay() && pMakeGuiApplication != nullptr;
    std::unique_ptr<QCoreApplication> pQtApp;
    if (bDisplay)
        pQtApp = pMakeGuiApplication(argc, argv);
    else
    {
        pQtApp = std::make_unique<QCoreApplication>(argc, argv);
        // A custom exporter's program started from here draws offscreen, as it always did.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Built after Qt's application so that it knows the executable's folder.
    CHeadlessApp consoleApp;
    consoleApp.SetHeadless(true);
    const int nExitCode = CCommandLine::RunHeadless(sCommandLine, kbEndWithoutTeardown ? &consoleApp : nullptr);
    KeepGraphicsDriversLoaded();
    COffscreenGLContext::Release();
    if (kbEndWithoutTeardown)
        EndWithoutTeardown(nExitCode);
    if (bDisplay)
        SkipLoadingFontsAtExit();
    return nExitCode;
}

#if defined(__SANITIZE_ADDRESS__)
// The OpenGL driver is unloaded when its display closes; the leak check that runs after it would
// then count the driver's own allocations, no longer reachable from its unloaded globals, as ours.
void KeepGraphicsDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, std::size_t, void*) {
            if (pInfo->dlpi_name != nullptr && std::strstr(pInfo->dlpi_name, "/dri/") != nullptr)
                dlopen(pInfo->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void KeepGraphicsDriversLoaded()
{
}
#endif

} // namespace ProgramStart
