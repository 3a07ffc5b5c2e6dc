/*
 * Builds a fixed-size progress window and records a request to cancel. Cancelling only sets a flag
 * that the running work has to read through IsCancelled; nothing here stops that work.
 */
#include "gui/kit/CProgressDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CProgressDialog::CProgressDialog(QWidget* pParent, int nMaximum, bool bWithCancel)
    : QDialog(pParent), m_nMaximum(nMaximum)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Arborvane"));
    setFixedSize(250, bWithCancel ? 110 : 75);
    auto* pLayout = new QVBoxLayout(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pBar = new QProgressBar(this);
    // A maximum of 0 or less gives the range 0 to 0, which Qt shows as a busy indicator.
    m_pBar->setRange(0, std::max(0, nMaximum));
    m_pBar->setTextVisible(false);
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pBar);
    if (bWithCancel)
    {
        auto* pCancel = new QPushButton(tr("Cancel"), this);
        connect(pCancel, &QPushButton::clicked, this, &CProgressDialog::Cancel);
        pLayout->addWidget(pCancel, 0, Qt::AlignCenter);
    }
}

void CProgressDialog::SetProgress(int nValue, const QString& strText)
{
    // With a maximum of 10, a value of 12 shows as 10.
    if (m_nMaximum > 0)
        m_pBar->setValue(std::clamp(nValue, 0, m_nMaximum));
    m_pLabel->setText(strText);
}

void CProgressDialog::reject()
{
    // Escape and the close button arrive here; unlike the Cancel button, they also close the
    // dialog.
    Cancel();
    QDialog::reject();
}
