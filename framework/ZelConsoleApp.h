#pragma once

#include "framework/ZelSysApp.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

// The application of runs without a main window (the command line, tests): prints to standard
// output, makes GUIDs and answers every other operation neutrally, since there is no window,
// document or preference behind it. Tests capture the printed text by overriding WriteText.
class ZelConsoleApp : public ZelSysApp
{
public:
    ZelConsoleApp();
    ~ZelConsoleApp() override;

    SGUID CreateGUID() override;
    bool IsBatchMode() override;
    void SchedulePropertyBarRedraw(float fMilliseconds) override;
    void ComputeAmbientOcclusion() override;
    void ClearAmbientOcclusion() override;
    void SetHeadless(bool bHeadless) override;
    void Print(const char* pText) override;
    bool IsHeadless() override;
    int ShowInformation(const QString& strText, int nButtons, int nDefaultButton) override;
    int ShowQuestion(const QString& strText, int nButtons, int nDefaultButton) override;
    int ShowWarning(const QString& strText, int nButtons, int nDefaultButton) override;
    int ShowError(const QString& strText, int nButtons, int nDefaultButton) override;
    QString GetAppDirectory() override;
    // The installed folders above or beside the executable.
    QString GetStandardShadersFolder() override;
    QString GetRenderModesFolder() override;
    // A folder of the user's data that replaces the installed packers; stored absolute.
    void SetDataFolder(const QString& strPath) override;
    QString GetDataFolder() override { return m_strDataFolder; }
    // The user's own render modes, packers and the like, ending in "/": the data folder's
    // "app_data" when one is set, else the user's application-data folder.
    QString GetAppDataFolder() override;
    // OpenGL work only once a caller has made a context and allowed it.
    bool IsOpenGLAllowed() override;
    void SetOpenGLAllowed(bool bAllowed) override;
    // Buffer objects until an upload fails; then client arrays for the rest of the run.
    bool CanUseFastRendering() override;
    void ReportRenderingFailure(const QString& strReason) override;
    uint8_t* ResampleImage(int nWidth, int nHeight, int nChannels, const uint8_t* pPixels, int nNewWidth,
                           int nNewHeight) override;
    void RequestIdle(float fMilliseconds) override;
    void MakeOpenGLCurrent() override;
    CTreeModel* GetActiveTreeModel(bool bFlag) override;
    ZelDisplaySystem* GetActiveDisplaySystem() override;
    void OpenUrl(const QString& strUrl) override;
    void ShowHelpPage(const QString& strPage) override;
    void AttachPanesToActiveModel() override;
    void RefreshAssetPanes() override;
    void ClearPropertyBar() override;
    bool IsExportCancelled() override;
    bool IsExporting() override;
    void ReportExportProgress(const QString& strText, float fFraction) override;
    // Created on first request, on any thread; Embree's errors print as internal errors.
    RTCDevice GetRayTracingDevice() override;
    std::int64_t GetWallClockSeconds() override;
    std::int64_t GetMonotonicNanoseconds() override;
    // With the clock fixed, the thread's processor time moves with it.
    std::int64_t GetThreadCpuNanoseconds() override;

    // Stops the clock at a wall-clock second: from then on both clocks move only by AdvanceClock, so a
    // run's clock seeds and time slices repeat. Any thread may read the clock meanwhile.
    void FixClock(std::int64_t nWallClockSeconds);
    void AdvanceClock(std::chrono::nanoseconds duration);

protected:
    // Writes one finished text; Print calls it under the output lock, one text at a time.
    virtual void WriteText(const char* pText);

private:
    int ShowMessage(const char* pTag, const QString& strText, int nDefaultButton);

    std::mutex m_outputLock;
    bool m_bHeadless = false;
    bool m_bOpenGLAllowed = false;
    QString m_strDataFolder;
    bool m_bFastRendering = true;
    std::once_flag m_deviceCreated;
    RTCDevice m_pDevice = nullptr;
    std::atomic<bool> m_bClockFixed{false};
    std::atomic<std::int64_t> m_nFixedWallClockSeconds{0};
    // Nanoseconds advanced since the clock was fixed.
    std::atomic<std::int64_t> m_nFixedElapsed{0};
};
