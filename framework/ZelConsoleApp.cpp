/*
 * Runs the application without a window: messages go to standard output, questions are answered
 * with their default button, and requests that concern panes, redraws or help pages do nothing. It
 * also owns the Embree device, created on first request and released in the destructor, and
 * resolves the data folders. The clock can be fixed and moved by hand; until then the time methods
 * pass on to ZelSysApp.
 */
#include "framework/ZelConsoleApp.h"

#include "framework/ZelDataFolders.h"
#include "framework/ZelGuiImages.h"
#include "framework/ZelImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <embree3/rtcore_device.h>

#include <cstdio>

ZelConsoleApp::ZelConsoleApp() = default;

ZelConsoleApp::~ZelConsoleApp()
{
    // Scenes still alive hold their own reference and are released through ReleaseRayTracingScene,
    // which keeps the device until each is gone.
    if (m_pDevice != nullptr)
        rtcReleaseDevice(m_pDevice);
}

SGUID ZelConsoleApp::CreateGUID()
{
    const QUuid uuid = QUuid::createUuid();
    SGUID sGUID;
    sGUID.m_nData1 = uuid.data1;
    sGUID.m_nData2 = uuid.data2;
    sGUID.m_nData3 = uuid.data3;
    for (int i = 0; i < 8; ++i)
        sGUID.m_anData4[i] = uuid.data4[i];
    return sGUID;
}

bool ZelConsoleApp::IsBatchMode()
{
    return false;
}

void ZelConsoleApp::SchedulePropertyBarRedraw(float fMilliseconds)
{
}

void ZelConsoleApp::ComputeAmbientOcclusion()
{
}

void ZelConsoleApp::ClearAmbientOcclusion()
{
}

void ZelConsoleApp::SetHeadless(bool bHeadless)
{
    m_bHeadless = bHeadless;
}

// WriteText runs while m_outputLock is held, so nothing it calls may come back to Print: a
// std::mutex cannot be taken twice by one thread.
void ZelConsoleApp::Print(const char* pText)
{
    if (pText == nullptr)
        return;
    // OpenMP workers print too; texts must not interleave.
    std::lock_guard<std::mutex> lock(m_outputLock);
    WriteText(pText);
}

// Takes no lock of its own and relies on Print for that. The text goes through "%s" so that a
// percent sign in it is not read as a format, and the flush makes it appear at once even when the
// output is a pipe.
void ZelConsoleApp::WriteText(const char* pText)
{
    std::printf("%s", pText);
    std::fflush(stdout);
}

bool ZelConsoleApp::IsHeadless()
{
    return m_bHeadless;
}

int ZelConsoleApp::ShowMessage(const char* pTag, const QString& strText, int nDefaultButton)
{
    // Nobody can answer a box here: the text is printed so that it is not lost, and the
    // default button stands for the answer.
    const QByteArray acText = strText.toUtf8();
    // The printed text ends its line in either case: "Done" gets a line break, "Done\n" stays as
    // it is.
    const bool bEndsLine = acText.endsWith('\n');
    ZelSysApp::PrintMessage(this, "%s%s%s", pTag, acText.constData(), bEndsLine ? "" : "\n");
    return nDefaultButton;
}

int ZelConsoleApp::ShowInformation(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessage("<note>", strText, nDefaultButton);
}

// nButtons is ignored and the caller continues as if the default had been chosen, so the default
// must be an answer that suits an unattended run.
int ZelConsoleApp::ShowQuestion(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessage("<note>", strText, nDefaultButton);
}

int ZelConsoleApp::ShowWarning(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessage("<warning>", strText, nDefaultButton);
}

int ZelConsoleApp::ShowError(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessage("<error>", strText, nDefaultButton);
}

QString ZelConsoleApp::GetAppDirectory()
{
    // Qt knows the executable's folder only once the application object exists.
    if (QCoreApplication::instance() == nullptr)
        return QString();
    return QCoreApplication::applicationDirPath();
}

QString ZelConsoleApp::GetStandardShadersFolder()
{
    return ZelFindDataFolder(QStringLiteral("standard_shaders"));
}

QString ZelConsoleApp::GetRenderModesFolder()
{
    return ZelFindDataFolder(QStringLiteral("render_modes"));
}

// Made absolute now, so that a later change of the working directory does not move it:
// "data/../out/" set in /work becomes /work/out. An empty path is handled apart, because QDir
// would take it as the current directory; it restores the per-user default.
void ZelConsoleApp::SetDataFolder(const QString& strPath)
{
    m_strDataFolder = strPath.isEmpty() ? QString() : QDir::cleanPath(QDir(strPath).absolutePath());
}

// A folder that was set takes precedence. A result ends in a slash, ready for a file name to be
// appended; it is empty if the platform names no location, which callers have to test for.
QString ZelConsoleApp::GetAppDataFolder()
{
    if (!m_strDataFolder.isEmpty())
        return m_strDataFolder + QStringLiteral("/app_data/");
    // Per user and writable, never inside the installation.
    const QString strUser = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return strUser.isEmpty() ? QString() : QDir::cleanPath(strUser) + QLatin1Char('/');
}

bool ZelConsoleApp::IsOpenGLAllowed()
{
    return m_bOpenGLAllowed;
}

void ZelConsoleApp::SetOpenGLAllowed(bool bAllowed)
{
    m_bOpenGLAllowed = bAllowed;
}

bool ZelConsoleApp::CanUseFastRendering()
{
    return m_bFastRendering;
}

void ZelConsoleApp::ReportRenderingFailure(const QString& strReason)
{
    QString strShown = strReason;
    // The reason is set into the middle of a longer text, where its own trailing line breaks would
    // tear a gap.
    while (strShown.endsWith(u'\n'))
        strShown.chop(1);
    PrintMessage(this,
                 "<error>High speed rendering has failed.\n"
                 "<error>\n"
                 "<error>reason: %s\n"
                 "<error>\n"
                 "<error>The application may be in an unstable state.  Please save your work.\n"
                 "<error>Consider using the tree_window setting 'Conserve graphics card memory'\n"
                 "<error>on this tree if it is a high polygon model.'\n"
                 "<error>\n"
                 "<error>Immediate mode rendering will be used for the rest of the session.\n\n",
                 qPrintable(strShown));
    // Cleared before the redraw is requested, so that the redraw already finds fast rendering
    // switched off.
    m_bFastRendering = false;
    RequestRedraw();
}

void ZelConsoleApp::RequestIdle(float fMilliseconds)
{
}

void ZelConsoleApp::MakeOpenGLCurrent()
{
}

// The result is null whatever bFlag says, so callers must cope with having no model.
CTreeModel* ZelConsoleApp::GetActiveTreeModel(bool bFlag)
{
    return nullptr;
}

ZelDisplaySystem* ZelConsoleApp::GetActiveDisplaySystem()
{
    return nullptr;
}

void ZelConsoleApp::OpenUrl(const QString& strUrl)
{
}

void ZelConsoleApp::ShowHelpPage(const QString& strPage)
{
}

void ZelConsoleApp::AttachPanesToActiveModel()
{
}

void ZelConsoleApp::RefreshAssetPanes()
{
}

void ZelConsoleApp::ClearPropertyBar()
{
}

bool ZelConsoleApp::IsExportCancelled()
{
    return false;
}

bool ZelConsoleApp::IsExporting()
{
    return false;
}

void ZelConsoleApp::ReportExportProgress(const QString& strText, float fFraction)
{
}

namespace
{

// Embree calls this with the pointer registered alongside it. A null text is replaced, as passing
// null to %s is undefined.
void PrintRayTracingError(void* pUser, RTCError eError, const char* pText)
{
    ZelSysApp::PrintMessage(static_cast<ZelSysApp*>(pUser), "<error>[INTERNAL ERROR - ray tracing] %s (code %d)\n",
                            pText != nullptr ? pText : "", int(eError));
}

} // namespace

// Later callers wait inside call_once until the first has finished, so they get a device whose
// error handler is already set. A failed creation is not tried again: every later call returns
// null too. The device stays owned by this object, and callers must not release it.
RTCDevice ZelConsoleApp::GetRayTracingDevice()
{
    // Workers of a parallel build may ask first; exactly one of them creates the device.
    std::call_once(m_deviceCreated, [this] {
        m_pDevice = rtcNewDevice(nullptr);
        if (m_pDevice != nullptr)
            rtcSetDeviceErrorFunction(m_pDevice, &PrintRayTracingError, this);
        else
            ZelSysApp::PrintMessage(this, "<error>[INTERNAL ERROR - ray tracing] no device (code %d)\n",
                                    int(rtcGetDeviceError(nullptr)));
    });
    return m_pDevice;
}

uint8_t* ZelConsoleApp::ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                                      int nNewHeight)
{
    // Headless runs scale images as the main window does, so exports match interactive ones.
    return ResamplePixelsSmooth(nWidth, nHeight, nChannels, pPixels, nNewWidth, nNewHeight);
}

std::int64_t ZelConsoleApp::GetWallClockSeconds()
{
    if (!m_bClockFixed.load())
        return ZelSysApp::GetWallClockSeconds();
    return m_nFixedWallClockSeconds.load() + m_nFixedElapsed.load() / 1000000000;
}

std::int64_t ZelConsoleApp::GetMonotonicNanoseconds()
{
    if (!m_bClockFixed.load())
        return ZelSysApp::GetMonotonicNanoseconds();
    return m_nFixedElapsed.load();
}

// With the clock fixed, CPU time equals the monotonic time on every thread, whatever work was
// done.
std::int64_t ZelConsoleApp::GetThreadCpuNanoseconds()
{
    if (!m_bClockFixed.load())
        return ZelSysApp::GetThreadCpuNanoseconds();
    return m_nFixedElapsed.load();
}

// The flag is stored last, so a thread that sees the clock fixed also sees its start values.
// Monotonic time restarts at 0, so a reading taken earlier must not be subtracted from a later
// one.
void ZelConsoleApp::FixClock(std::int64_t nWallClockSeconds)
{
    m_nFixedWallClockSeconds.store(nWallClockSeconds);
    m_nFixedElapsed.store(0);
    m_bClockFixed.store(true);
}

// The atomic add loses nothing when several threads advance at once. It shows only while the clock
// is fixed, and FixClock discards what was added before.
void ZelConsoleApp::AdvanceClock(std::chrono::nanoseconds duration)
{
    m_nFixedElapsed.fetch_add(std::int64_t(duration.count()));
}
