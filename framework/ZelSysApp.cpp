/*
 * Holds the pointer to the installed application object and the default services behind it:
 * messages, clocks, random values, paths and mouse gestures. The constructor installs the object
 * and the destructor withdraws it. The free clock and random functions ask the installed object
 * first and otherwise use the same real clocks and shared generator that its default methods use.
 * PrintMessage hands its text to the application's Print, or to standard output without one, while
 * errors and progress go through process-wide hooks that need no application.
 */
#include "framework/ZelSysApp.h"

#include "framework/ZelDataFolders.h"
#include "framework/ZelQuietMessages.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <vector>

namespace
{

std::atomic<ZelSysApp*> g_pApp{nullptr};

// Both report buffers hold at most 2047 characters and the NUL.
constexpr int kReportBufferSize = 2048;

void PrintErrorToStandardError(const char* pText)
{
    std::fprintf(stderr, "[Arborvane Error]: %s\n", pText);
}

void PrintMessageToStandardOutput(const char* pText)
{
    std::fprintf(stdout, "[Arborvane Message]: %s\n", pText);
}

// Neither this pointer nor the message hook is ever null, because the setters swap null for the
// default printer; callers may therefore call the loaded value without a check.
std::atomic<ZelErrorHook> g_pErrorHook{&PrintErrorToStandardError};
std::atomic<ZelMessageHook> g_pMessageHook{&PrintMessageToStandardOutput};

// The hook and its user pointer change together, so both live under the progress lock.
ZelProgressHook g_pProgressHook = nullptr;
void* g_pProgressUser = nullptr;

// A function-local static is built on first use, and C++ makes that first use thread-safe, so the
// lock also works when called while other globals are still being initialised.
std::mutex& ProgressLock()
{
    static std::mutex s_lock;
    return s_lock;
}

std::mutex& FallbackOutputLock()
{
    static std::mutex s_lock;
    return s_lock;
}

std::int64_t RealWallClockSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t RealMonotonicNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t RealThreadCpuNanoseconds()
{
    timespec time = {};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0)
        return RealMonotonicNanoseconds();
    // The cast comes before the multiplication so that the product is computed in 64 bits: 3 s and
    // 5 ns give 3000000005.
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The one generator of fresh values; it starts from the wall clock so that sessions differ.
struct SFreshValues
{
    std::mutex m_lock;
    std::mt19937 m_generator{std::uint32_t(RealWallClockSeconds())};
};

SFreshValues& FreshValues()
{
    static SFreshValues s_values;
    return s_values;
}

// Dropping the lowest of the generator's 32 bits keeps the result in [0, 2^31): the largest draw,
// 4294967295, becomes 2147483647, which still fits a signed 32-bit integer.
std::uint32_t DrawFreshValue()
{
    SFreshValues& values = FreshValues();
    std::lock_guard<std::mutex> lock(values.m_lock);
    return std::uint32_t(values.m_generator() >> 1);
}

} // namespace

ZelSysApp::ZelSysApp()
{
    g_pApp.store(this);
}

ZelSysApp::~ZelSysApp()
{
    // Only the object that is installed clears the pointer, so a stray second object cannot
    // leave the program without one.
    ZelSysApp* pThis = this;
    // The exchange needs a modifiable variable for the expected value, since it overwrites that
    // variable when the comparison fails; this is why a local copy of the pointer is passed.
    g_pApp.compare_exchange_strong(pThis, nullptr);
}

ZelSysApp* ZelSysApp::Get()
{
    return g_pApp.load();
}

std::int64_t ZelSysApp::GetWallClockSeconds()
{
    return RealWallClockSeconds();
}

std::int64_t ZelSysApp::GetMonotonicNanoseconds()
{
    return RealMonotonicNanoseconds();
}

std::int64_t ZelSysApp::GetThreadCpuNanoseconds()
{
    return RealThreadCpuNanoseconds();
}

std::uint32_t ZelSysApp::NextRandomValue()
{
    return DrawFreshValue();
}

void ZelSysApp::SeedRandomValues(std::uint32_t uSeed)
{
    // This is the generator that DrawFreshValue uses, so the new seed also governs values drawn
    // without an application. The lock keeps a draw on another thread from seeing a half-written
    // state.
    SFreshValues& values = FreshValues();
    std::lock_guard<std::mutex> lock(values.m_lock);
    values.m_generator.seed(uSeed);
}

void ZelSysApp::PrintMessage(ZelSysApp* pApp, const char* pFormat, ...)
{
    if (pFormat == nullptr || pFormat[0] == '\0' || ZelQuietMessages::IsActive())
        return;

    // The first guess is twice the format's length. For "%s" that is 5 bytes; a 10-character
    // argument makes vsnprintf return 10, the buffer grows to max(10, 11) = 11, and the second
    // pass fits.
    std::vector<char> aBuffer(2 * std::strlen(pFormat) + 1);
    for (;;)
    {
        va_list args;
        // Formatting uses up the argument list, so each pass has to start it afresh.
        va_start(args, pFormat);
        const int nLength = std::vsnprintf(aBuffer.data(), aBuffer.size(), pFormat, args);
        va_end(args);
        if (nLength < 0)
            return; // the arguments cannot be formatted; printing part of them would mislead
        // The returned length leaves out the NUL, so a length equal to the buffer size already
        // means the text was cut.
        if (size_t(nLength) < aBuffer.size())
            break;
        aBuffer.resize(std::max(2 * aBuffer.size(), size_t(nLength) + 1));
    }

    if (pApp != nullptr)
    {
        pApp->Print(aBuffer.data());
        return;
    }
    // Without an application the message still reaches the user.
    std::lock_guard<std::mutex> lock(FallbackOutputLock());
    std::fputs(aBuffer.data(), stdout);
    std::fflush(stdout);
}

QString ZelSysApp::MakeRelativePath(const QString& strPath)
{
    return MakeRelativePathTo(QDir::currentPath(), strPath);
}

QString ZelSysApp::MakeAbsolutePath(const QString& strPath)
{
    return MakeAbsolutePathIn(QDir::currentPath(), strPath);
}

bool ZelSysApp::CopyFile(const QString& strFrom, const QString& strTo)
{
    return QFile::copy(strFrom, strTo);
}

QString ZelSysApp::MakeRelativePathTo(const QString& strFolder, const QString& strPath)
{
    if (strPath.isEmpty())
        return QString();
    return QDir(strFolder).relativeFilePath(QDir::fromNativeSeparators(strPath));
}

QString ZelSysApp::MakeAbsolutePathIn(const QString& strFolder, const QString& strPath)
{
    // The rest after the "*" is returned exactly as written, neither joined to the folder nor
    // cleaned.
    if (strPath.startsWith(QLatin1Char('*')))
        return strPath.mid(1);
    // Drive letters, URLs and network shares are absolute already.
    if (strPath.contains(QLatin1Char(':')) || strPath.startsWith(QLatin1String("//")))
        return strPath;
    // With the folder "/trees", "tex/../bark.png" becomes "/trees/bark.png". Cleaning comes last
    // so that it also resolves ".." steps that climb into the folder part.
    return QDir::cleanPath(QDir(strFolder).absoluteFilePath(QDir::fromNativeSeparators(strPath)));
}

void ZelSetErrorHook(ZelErrorHook pHook)
{
    g_pErrorHook.store(pHook != nullptr ? pHook : &PrintErrorToStandardError);
}

void ZelSetMessageHook(ZelMessageHook pHook)
{
    g_pMessageHook.store(pHook != nullptr ? pHook : &PrintMessageToStandardOutput);
}

ZelMessageHook ZelGetMessageHook()
{
    return g_pMessageHook.load();
}

// Taking the lock waits for a report in progress, so once this returns the previous hook is no
// longer running with its old user pointer.
void ZelSetProgressHook(ZelProgressHook pHook, void* pUser)
{
    std::lock_guard<std::mutex> lock(ProgressLock());
    g_pProgressHook = pHook;
    g_pProgressUser = pHook != nullptr ? pUser : nullptr;
}

void ZelReportError(const char* pFormat, ...)
{
    if (pFormat == nullptr || ZelQuietMessages::IsActive())
        return;
    char acBuffer[kReportBufferSize];
    va_list args;
    va_start(args, pFormat);
    // A longer text is cut but still ends in a NUL, so only a negative result, a formatting
    // failure, drops the report.
    const int nLength = std::vsnprintf(acBuffer, sizeof(acBuffer), pFormat, args);
    va_end(args);
    if (nLength < 0)
        return;
    g_pErrorHook.load()(acBuffer);
}

void ZelReportUnbuilt(const char* pOperation)
{
    // A null name is replaced because "%s" must not be given a null pointer. Going through
    // PrintMessage means that quiet mode silences this notice too.
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>[INTERNAL ERROR - %s] not built yet\n",
                            pOperation != nullptr ? pOperation : "?");
}

void ZelReportProgress(double dFraction, const char* pFormat, ...)
{
    if (pFormat == nullptr)
        return;
    std::lock_guard<std::mutex> lock(ProgressLock());
    if (g_pProgressHook == nullptr)
        return;
    char acBuffer[kReportBufferSize];
    va_list args;
    va_start(args, pFormat);
    const int nLength = std::vsnprintf(acBuffer, sizeof(acBuffer), pFormat, args);
    va_end(args);
    if (nLength < 0)
        return;
    // The hook runs with the progress lock held, which serialises callers. The lock is not
    // recursive, so a hook must not call ZelReportProgress or ZelSetProgressHook itself. The
    // fraction is passed on unclamped.
    g_pProgressHook(g_pProgressUser, dFraction, acBuffer);
}

std::int64_t ZelWallClockSeconds()
{
    // The pointer is read once, so the null test and the call use the same value even if the
    // installed object changes in between.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetWallClockSeconds() : RealWallClockSeconds();
}

std::int64_t ZelMonotonicNanoseconds()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetMonotonicNanoseconds() : RealMonotonicNanoseconds();
}

std::int64_t ZelThreadCpuNanoseconds()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetThreadCpuNanoseconds() : RealThreadCpuNanoseconds();
}

std::uint32_t ZelNextRandomValue()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->NextRandomValue() : DrawFreshValue();
}

bool ZelSysApp::IsDraggingValueControl()
{
    return GetInteractionState(0) && !GetInteractionState(1) && IsInteracting();
}

SNavigationInput ZelSysApp::GetNavigationInput()
{
    // Only the scheme is filled in; the other members keep their own defaults. An override of this
    // method feeds the three gesture tests and the default GetInteractionState alike.
    SNavigationInput input;
    input.m_nScheme = GetNavigationStyle();
    return input;
}

bool ZelSysApp::IsRotateGesture()
{
    // The leading "::" selects the free function; without it the name would find this member,
    // which takes no arguments.
    return ::IsRotateGesture(GetNavigationInput());
}

bool ZelSysApp::IsPanGesture(bool b2DView)
{
    return ::IsPanGesture(GetNavigationInput(), b2DView);
}

bool ZelSysApp::IsZoomGesture(bool b2DView)
{
    return ::IsZoomGesture(GetNavigationInput(), b2DView);
}

bool ZelSysApp::IsAlternateScheme()
{
    const int nScheme = GetNavigationStyle();
    return nScheme == SNavigationInput::kSchemeMaya || nScheme == SNavigationInput::kSchemeMax;
}

bool ZelSysApp::IsMaxScheme()
{
    return GetNavigationStyle() == SNavigationInput::kSchemeMax;
}

namespace
{
QString InstalledPackingFolder(const QString& strDataFolder, const QString& strName)
{
    // A set data folder wins without a check that the subfolder exists: "/data" and "mesh_packing"
    // give "/data/mesh_packing/".
    if (!strDataFolder.isEmpty())
        return strDataFolder + QLatin1Char('/') + strName + QLatin1Char('/');
    const QString strInstalled = ZelFindDataFolder(strName);
    // An empty lookup result stays empty, since adding the slash would turn "not found" into the
    // root folder "/".
    return strInstalled.isEmpty() ? QString() : strInstalled + QLatin1Char('/');
}
} // namespace

QString ZelSysApp::GetVertexPackingFolder()
{
    return InstalledPackingFolder(GetDataFolder(), QStringLiteral("vertex_packing"));
}

QString ZelSysApp::GetMeshPackingFolder()
{
    return InstalledPackingFolder(GetDataFolder(), QStringLiteral("mesh_packing"));
}

QString ZelSysApp::GetTexturePackingFolder()
{
    return InstalledPackingFolder(GetDataFolder(), QStringLiteral("texture_packing"));
}
