#pragma once

#include "gui/kit/CClickAwayDialog.h"

class QLabel;
class QProgressBar;

// The "Exporting" window of an export run: a label, a bar of 10,000 steps and Cancel. It stays
// open until the run finishes it; keys never close it.
class CExportProgressDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    static constexpr int knSteps = 10000;

    explicit CExportProgressDialog(QWidget* pParent);

    // Label "Exporting mesh", bar at 0, cancel cleared.
    void Begin();
    float GetCurrent() const;
    QString GetMessage() const;
    bool IsCancelled() const { return m_bCancelled; }
    void Finish();
    QProgressBar* GetBar() const { return m_pBar; }

public slots:
    void SetCurrent(float fFraction);
    void SetCurrentMessage(const QString& strMessage);
    void Cancel();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;

private:
    QLabel* m_pLabel = nullptr;
    QProgressBar* m_pBar = nullptr;
    bool m_bCancelled = false;
    bool m_bMayClose = false;
};
