#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// A window-modal progress window: a centred label over a bar from 0 to the maximum, with an
// optional Cancel button.
class CProgressDialog : public QDialog
{
    Q_OBJECT

public:
    CProgressDialog(QWidget* pParent, int nMaximum, bool bWithCancel);

    // A maximum of 0 or less leaves the bar alone.
    void SetProgress(int nValue, const QString& strText);
    bool IsCancelled() const { return m_bCancelled; }
    // What Cancel, Escape and closing the window do.
    void Cancel() { m_bCancelled = true; }
    void reject() override;
    int GetMaximum() const { return m_nMaximum; }
    QProgressBar* GetBar() const { return m_pBar; }
    QLabel* GetLabel() const { return m_pLabel; }

private:
    QLabel* m_pLabel = nullptr;
    QProgressBar* m_pBar = nullptr;
    int m_nMaximum = 0;
    bool m_bCancelled = false;
};
