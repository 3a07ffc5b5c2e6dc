/*
 * Builds a small form in code: a group of resolution radio buttons beside a season group that
 * holds just a label, with OK and Cancel below. The constructor does all the work, and its last
 * call ties the radio buttons to the header's slots by name. OK and Cancel are connected directly
 * to the dialog's own accept and reject.
 */
#include "gui/library/CLoadDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CLoadDialog::CLoadDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(tr("Dialog"));
    resize(283, 203);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto* pResolution = new QGroupBox(tr("Resolution"), this);
    pResolution->setObjectName(QStringLiteral("groupBox"));
    auto* pResolutionLayout = new QVBoxLayout(pResolution);
    pResolutionLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    pResolutionLayout->setContentsMargins(6, 3, 6, 6);
    // The first half of each pair has to match a slot in the header: "m_pwHigh" is found by
    // on_m_pwHigh_clicked. Rename one without the other and the click is no longer delivered.
    const std::pair<const char*, QString> aButtons[] = {{"m_pwHigh", tr("High")},
                                                        {"m_pwMedium", tr("Medium")},
                                                        {"m_pwLow", tr("Low")},
                                                        {"m_pwDraft", tr("Draft")},
                                                        {"m_pwAsSaved", tr("As saved")}};
    // The buttons share the group box as parent, so Qt lets one at a time be checked. None is
    // checked at the start.
    for (const auto& [pszName, strText] : aButtons)
    {
        auto* pButton = new QRadioButton(strText, pResolution);
        pButton->setObjectName(QLatin1String(pszName));
        // Right to left puts the round indicator on the right of its text.
        pButton->setLayoutDirection(Qt::RightToLeft);
        pResolutionLayout->addWidget(pButton);
    }
    pRow->addWidget(pResolution);
    auto* pSeason = new QGroupBox(tr("Season"), this);
    pSeason->setObjectName(QStringLiteral("groupBox_2"));
    auto* pSeasonLayout = new QVBoxLayout(pSeason);
    pSeasonLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* pLabel = new QLabel(tr("Coming Soon."), pSeason);
    pLabel->setObjectName(QStringLiteral("label"));
    pSeasonLayout->addWidget(pLabel);
    // The stretch takes the spare height, which keeps the label at the top of its group.
    pSeasonLayout->addStretch(1);
    pRow->addWidget(pSeason);
    pLayout->addLayout(pRow);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    // The slots are found by the buttons' object names.
    QMetaObject::connectSlotsByName(this);
}
