#include "gui/render/CGrowthWizardDialog.h"

#include "gui/render/NamedLabel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CGrowthWizardDialog::CGrowthWizardDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CGrowthWizardDialog"));
    setWindowTitle(QStringLiteral("Growth Wizard"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);

    auto* pStyle = new QGroupBox(QStringLiteral("Style"), this);
    pStyle->setObjectName(QStringLiteral("groupBox"));
    auto* pGrid = new QGridLayout(pStyle);
    pGrid->setHorizontalSpacing(6);
    pGrid->setVerticalSpacing(3);
    pGrid->setContentsMargins(6, 0, 6, 0);
    pGrid->setColumnStretch(1, 1);
    m_pwGrow = new QRadioButton(QStringLiteral("Grow"), pStyle);
    m_pwGrow->setObjectName(QStringLiteral("m_pwGrow"));
    m_pwGrow->setChecked(true);
    pGrid->addWidget(m_pwGrow, 0, 0);
    pGrid->addWidget(NamedLabel(pStyle, "label",
                                  QStringLiteral("The model will develop into its final form gradually with branches "
                                                 "and leaves beginning to grow once their parents have started "
                                                 "growing."),
                                true),
                     0, 1);
    m_pwReveal = new QRadioButton(QStringLiteral("Reveal  "), pStyle);
    m_pwReveal->setObjectName(QStringLiteral("m_pwReveal"));
    pGrid->addWidget(m_pwReveal, 2, 0);
    pGrid->addWidget(NamedLabel(pStyle, "label_2",
                                  QStringLiteral("The model will appear to be traced out into its final form.  This "
                                                 "style is commonly used when branches grow around meshes (e.g., "
                                                 "vines on a trellis)."),
                                true),
                     2, 1);
    pLayout->addWidget(pStyle, 1);

    auto* pNote = new QGroupBox(QStringLiteral("Note"), this);
    pNote->setObjectName(QStringLiteral("groupBox_2"));
    auto* pNoteLayout = new QVBoxLayout(pNote);
    pNoteLayout->addWidget(NamedLabel(pNote, "label_3",
                                        QStringLiteral("\"Batched Leaf\" generators will be converted to \"Leaf Mesh\" "
                                                       "generators. This may result in slight changes to the model and "
                                                       "all node edits on these generators will be lost."),
                                      true));
    pLayout->addWidget(pNote);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    // The wrapped texts take more lines in a larger font: the height grows to show them whole,
    // with room for the title bar and frame that the pop-up adds when shown.
    const int nFrame = fontMetrics().height() + 12;
    resize(398, std::max(247, pLayout->totalHeightForWidth(398) + nFrame));
}

CGrowthWizardDialog::~CGrowthWizardDialog() = default;

bool CGrowthWizardDialog::IsRevealStyle() const
{
    return m_pwReveal->isChecked();
}
