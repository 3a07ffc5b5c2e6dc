#pragma once

#include "export/IExportUserInterface.h"
#include "gui/export/CExportProgressDialog.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The windows of an export run with a window: the "Exporting" progress window, the error box and
// the "Export Summary" dialog, all over the parent. It serves the export manager while it lives.
class CExportWindows : public QObject, public IExportUserInterface
{
    Q_OBJECT

public:
    // Makes itself the export manager's user interface.
    explicit CExportWindows(QWidget* pParent);
    ~CExportWindows() override;

    CExportProgressDialog* GetProgressDialog() const { return m_pProgress; }

    void OpenProgress() override;
    void CloseProgress() override;
    bool IsProgressVisible() const override;
    QString GetProgressMessage() const override;
    float GetProgressFraction() const override;
    void SetProgressMessage(const QString& strMessage) override;
    void SetProgressFraction(float fFraction) override;
    void RepaintProgress() override;
    bool IsCancelPressed() const override;
    void ProcessEvents() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowError(const QString& strText) override;
    void ShowSummary(const QString& strText) override;

private:
    QWidget* m_pParent = nullptr;
    QPointer<CExportProgressDialog> m_pProgress;
    // The last window's Cancel outlives it until the next one opens.
    bool m_bCancelled = false;
};
