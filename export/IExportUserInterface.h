#pragma once

#include <QString>

// What an export shows while it runs in a window: the "Exporting" window, the error box and the
// summary. The main window's layer implements it; a run without one is headless.
class IExportUserInterface
{
public:
    virtual ~IExportUserInterface() = default;

    // Shows a new "Exporting" window: label "Exporting mesh", progress 0, cancel cleared.
    virtual void OpenProgress() = 0;
    // Closes and destroys the window; nothing when none is open.
    virtual void CloseProgress() = 0;
    virtual bool IsProgressVisible() const = 0;
    virtual QString GetProgressMessage() const = 0;
    // The bar's value over its 10,000 steps.
    virtual float GetProgressFraction() const = 0;
    virtual void SetProgressMessage(const QString& strMessage) = 0;
    // Clamped to 0 to 1.
    virtual void SetProgressFraction(float fFraction) = 0;
    virtual void RepaintProgress() = 0;
    // Set by Cancel; cleared only when the next window opens.
    virtual bool IsCancelPressed() const = 0;
    virtual void ProcessEvents() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // The modal error box with one OK button.
    virtual void ShowError(const QString& strText) = 0;
    // The modal "Export Summary" dialog holding the text.
    virtual void ShowSummary(const QString& strText) = 0;
};
