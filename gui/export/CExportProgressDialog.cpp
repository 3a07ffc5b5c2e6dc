/*
 * Shows how far an export has come and records a wish to cancel, without stopping anything itself.
 * Cancel only sets a flag for the caller to poll, and closing is refused until Finish() lifts the
 * block. Begin() puts back the starting state, so one window can serve several runs.
 */
#include "gui/export/CExportProgressDialog.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CExportProgressDialog::CExportProgressDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    // A window of its own that nothing but the run closes; clicks elsewhere do not dismiss it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    SetCloseOnDeactivate(false);
    setWindowTitle(tr("Exporting"));
    setObjectName(QStringLiteral("ExportProgressDialog"));
    auto* pLayout = new QVBoxLayout(this);
    m_pLabel = new QLabel(tr("Exporting mesh"), this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pLabel->setMinimumWidth(300);
    m_pBar = new QProgressBar(this);
    m_pBar->setRange(0, knSteps);
    m_pBar->setTextVisible(false);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    pButtons->setCenterButtons(true);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CExportProgressDialog::Cancel);
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pBar);
    pLayout->addWidget(pButtons);
    resize(340, 120);
}

void CExportProgressDialog::Begin()
{
    m_pLabel->setText(tr("Exporting mesh"));
    m_pBar->setValue(0);
    m_bCancelled = false;
    m_bMayClose = false;
}

float CExportProgressDialog::GetCurrent() const
{
    return float(m_pBar->value()) / float(knSteps);
}

QString CExportProgressDialog::GetMessage() const
{
    return m_pLabel->text();
}

void CExportProgressDialog::SetCurrent(float fFraction)
{
    // Fractions out of range are clamped and the step is cut down to a whole number: 1.7 gives
    // 10000, and 0.12345 gives 1234, which GetCurrent() reports as 0.1234.
    m_pBar->setValue(int(std::clamp(fFraction, 0.0f, 1.0f) * float(knSteps)));
}

void CExportProgressDialog::SetCurrentMessage(const QString& strMessage)
{
    m_pLabel->setText(strMessage);
}

void CExportProgressDialog::Cancel()
{
    m_bCancelled = true;
}

void CExportProgressDialog::Finish()
{
    // Must be set before close(), or closeEvent() would ignore the request.
    m_bMayClose = true;
    close();
}

void CExportProgressDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Swallowed here so that QDialog does not see Escape, which it would turn into reject().
    pEvent->accept();
}

void CExportProgressDialog::closeEvent(QCloseEvent* pEvent)
{
    if (m_bMayClose)
        pEvent->accept();
    else
        pEvent->ignore();
}

// QDialog's version hides the window without a close event, so this path needs the same guard as
// closeEvent().
void CExportProgressDialog::reject()
{
    if (m_bMayClose)
        CClickAwayDialog::reject();
}
