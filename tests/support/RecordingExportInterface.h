/*
 * Installs itself as the export manager's user interface and turns each call into a counter, a
 * flag or a list entry. The run can be cancelled from ProcessEvents, which sets the flag that
 * IsCancelPressed reports. Opening the progress window resets its message, fraction and cancel
 * flag, but the counters and lists run on over several exports.
 */
#pragma once

#include "export/CExportManager.h"
#include "export/IExportUserInterface.h"

#include <QString>

#include <functional>
#include <vector>

// The export manager's windows without widgets: what the run showed, for a test or a benchmark
// to read. It serves the manager while it lives.
class CRecordingExportInterface : public IExportUserInterface
{
public:
    CRecordingExportInterface() { CExportManager::Get().SetUserInterface(this); }
    ~CRecordingExportInterface() override
    {
        // An interface installed later stays in place: with A made before B, destroying A leaves B
        // serving.
        if (CExportManager::Get().GetUserInterface() == this)
            CExportManager::Get().SetUserInterface(nullptr);
    }

    void OpenProgress() override
    {
        ++m_nOpened;
        m_bVisible = true;
        // The opening message is set directly, so m_astrMessages holds only what came through
        // SetProgressMessage.
        m_strMessage = QStringLiteral("Exporting mesh");
        m_fFraction = 0.0f;
        m_bCancelled = false;
    }
    void CloseProgress() override
    {
        // Closing a window that is not open leaves the count alone.
        if (m_bVisible)
            ++m_nClosed;
        m_bVisible = false;
    }
    bool IsProgressVisible() const override { return m_bVisible; }
    QString GetProgressMessage() const override { return m_strMessage; }
    float GetProgressFraction() const override { return m_fFraction; }
    void SetProgressMessage(const QString& strMessage) override
    {
        m_strMessage = strMessage;
        m_astrMessages.push_back(strMessage);
    }
    void SetProgressFraction(float fFraction) override
    {
        m_fFraction = fFraction < 0.0f ? 0.0f : fFraction > 1.0f ? 1.0f : fFraction;
    }
    void RepaintProgress() override { ++m_nRepaints; }
    bool IsCancelPressed() const override { return m_bCancelled; }
    void ProcessEvents() override
    {
        ++m_nEventRuns;
        // Cancel is pressed the nth time the event loop runs.
        if (m_nCancelAtEventRun > 0 && m_nEventRuns >= m_nCancelAtEventRun)
            m_bCancelled = true;
        // Runs after the cancel flag is set, so the callback sees this run's state and may change
        // it.
        if (m_fnOnEvents)
            m_fnOnEvents();
    }
    void BeginWaitCursor() override { ++m_nCursorDepth; }
    void EndWaitCursor() override { --m_nCursorDepth; }
    void ShowError(const QString& strText) override { m_astrErrors.push_back(strText); }
    void ShowSummary(const QString& strText) override { m_astrSummaries.push_back(strText); }

    bool m_bVisible = false;
    bool m_bCancelled = false;
    QString m_strMessage;
    float m_fFraction = 0.0f;
    int m_nOpened = 0;
    int m_nClosed = 0;
    int m_nRepaints = 0;
    int m_nEventRuns = 0;
    // Zero never cancels. With 3, the third run cancels and so does each later one, even after
    // OpenProgress cleared the flag, since m_nEventRuns is not reset.
    int m_nCancelAtEventRun = 0;
    // Back at 0 when each begin had its end.
    int m_nCursorDepth = 0;
    std::function<void()> m_fnOnEvents;
    std::vector<QString> m_astrMessages;
    std::vector<QString> m_astrErrors;
    std::vector<QString> m_astrSummaries;
};
