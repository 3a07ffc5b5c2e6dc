/*
 * Builds a form for name and description above a right-aligned button row. Cancel rejects the
 * dialog by itself, while OK is left unconnected for the owner.
 */
#include "gui/kit/CNewPresetDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CNewPresetDialog::CNewPresetDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CNewPresetDialog"));
    setWindowTitle(QStringLiteral("Preset"));
    resize(400, 193);
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout();
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    m_pDescription = new QPlainTextEdit(this);
    m_pDescription->setObjectName(QStringLiteral("m_pDescription"));
    pForm->addRow(QStringLiteral("Name"), m_pName);
    pForm->addRow(QStringLiteral("Description"), m_pDescription);
    // The form takes the spare height, so a taller dialog enlarges the form and not the button
    // row.
    pLayout->addLayout(pForm, 1);
    auto* pButtons = new QHBoxLayout();
    pButtons->addStretch(1);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("m_pOk"));
    // As the default button, OK is what Enter in the name field triggers in a QDialog.
    m_pOk->setDefault(true);
    pButtons->addWidget(m_pCancel);
    pButtons->addWidget(m_pOk);
    pLayout->addLayout(pButtons);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}
