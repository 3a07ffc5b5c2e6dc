/*
 * Lays out a dialog that warns about replacing generators, gathers the options for it and closes
 * as accepted or rejected. The constructor creates all the widgets once, with two small helpers
 * that give the groups the same spacing and the check rows the same form. ShowGroups then narrows
 * the options to the kinds of generator concerned. The const getters read the widgets directly,
 * since no separate copy of the answers is kept, so they must be called while the dialog still
 * exists. Nothing here changes a model.
 */
#include "gui/generation/UpgradeDialog.h"

#include "gui/kit/CSVGIconEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{

// Adds a right-aligned label in column 0 and a ticked check box in column 1. Both are created
// without a parent; adding them to a grid that is already installed on a group box makes that box
// their owner, so the returned pointer lives as long as the group.
QCheckBox* UpgradeCheckRow(QGridLayout* pGrid, int nRow, const QString& strLabel)
{
    auto* pLabel = new QLabel(strLabel);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pCheck = new QCheckBox;
    pCheck->setChecked(true);
    pGrid->addWidget(pLabel, nRow, 0);
    pGrid->addWidget(pCheck, nRow, 1);
    return pCheck;
}

// Passing the owner to the layout's constructor installs it as that widget's layout. A widget
// takes just one, so call this once per owner, and before adding rows that rely on the layout to
// give them a parent.
template <typename TLayout>
TLayout* UpgradeLayout(QWidget* pOwner)
{
    auto* pLayout = new TLayout(pOwner);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    return pLayout;
}

} // namespace

// The sections are stacked in the order they are added to the outer layout, so moving a block here
// moves it on screen.
UpgradeDialog::UpgradeDialog(QWidget* pParent)
    : CClickAwayDialog(pParent)
{
    setWindowTitle(tr("Upgrade"));
    resize(422, 481);
    auto* pLayout = UpgradeLayout<QVBoxLayout>(this);

    m_pWarning = new QGroupBox(this);
    m_pWarning->setObjectName(QStringLiteral("m_pWarning"));
    auto* pWarningLayout = UpgradeLayout<QHBoxLayout>(m_pWarning);
    m_pWarningIcon = new QPushButton(m_pWarning);
    m_pWarningIcon->setObjectName(QStringLiteral("m_pWarningIcon"));
    // Push buttons in a dialog are auto-default unless told otherwise. Without this the icon,
    // which has no action connected, could take the Enter key from "Upgrade now" while it has the
    // focus.
    m_pWarningIcon->setAutoDefault(false);
    m_pWarningIcon->setIcon(CSVGIconEngine::Icon(QStringLiteral("warning-fill"), QColor(QStringLiteral("#da9747"))));
    auto* pText = new QLabel(
        tr("<html><head/><body><p>Selected generators will be replaced with their equivalent, newer versions.</p>"
           "<p>This action will provide access to new features and faster computing, but will change your model!</p>"
           "<p>You will lose node edits and the upgraded generators will be randomized.</p></body></html>"),
        m_pWarning);
    // Wrapping lets the long text follow the dialog's width instead of forcing the dialog as wide
    // as its longest paragraph.
    pText->setWordWrap(true);
    pWarningLayout->addWidget(m_pWarningIcon);
    // The stretch of 1 gives spare width to the text, so the icon button keeps its own size.
    pWarningLayout->addWidget(pText, 1);
    pLayout->addWidget(m_pWarning);

    m_pwSpinesGroup = new QGroupBox(tr("Spine generators"), this);
    m_pwSpinesGroup->setObjectName(QStringLiteral("m_pwSpinesGroup"));
    auto* pSpines = UpgradeLayout<QGridLayout>(m_pwSpinesGroup);
    m_pwCaps = UpgradeCheckRow(pSpines, 0, tr("Create caps"));
    m_pwFronds = UpgradeCheckRow(pSpines, 1, tr("Create fronds"));
    m_pwExtensions = UpgradeCheckRow(pSpines, 2, tr("Enable externsions (new feature)"));
    pLayout->addWidget(m_pwSpinesGroup);

    m_pwLeavesGroup = new QGroupBox(tr("Leaf generators"), this);
    m_pwLeavesGroup->setObjectName(QStringLiteral("m_pwLeavesGroup"));
    auto* pLeaves = UpgradeLayout<QGridLayout>(m_pwLeavesGroup);
    auto* pFavor = new QLabel(tr("Favor"));
    pFavor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwLeaves = new QComboBox;
    m_pwLeaves->setObjectName(QStringLiteral("m_pwLeaves"));
    // The order of these two entries is part of the logic: IsIndividualLeavesChosen tests for
    // index 1, not for the translated text.
    m_pwLeaves->addItems({tr("Faster computing"), tr("Individual control & LOD")});
    m_pwLeaves->setCurrentIndex(1);
    pLeaves->addWidget(pFavor, 0, 0);
    pLeaves->addWidget(m_pwLeaves, 0, 1);
    pLayout->addWidget(m_pwLeavesGroup);

    auto* pBest = new QGroupBox(tr("Best practices"), this);
    auto* pBestLayout = UpgradeLayout<QVBoxLayout>(pBest);
    auto* pBestText = new QLabel(
        tr("<html><head/><body><p>Upgrading generators is the first step. Here are some things to look for when you "
           "tune the result:</p><ul><li>Check for high variance values on properties like radius and length</li>"
           "<li>Generators cannot inherit materials from different generator types. Upgrade all of the generators "
           "or reassign materials as necessary.</li><li>In some cases upgrading is not the best option. For example, "
           "it is easier to decorate trunks using knot or fin generators than to upgrade an old approach.</li>"
           "<li>Upgrading generators means that similar properties are copied; however, this does not mean that all "
           "of the new generator features are being used! You will certainly want to edit the generator after the "
           "conversion for the best results.</li></ul></body></html>"),
        pBest);
    pBestText->setWordWrap(true);
    pBestLayout->addWidget(pBestText);
    // Takes the spare height below the text, which keeps the advice at the top of its box when the
    // dialog grows.
    pBestLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLayout->addWidget(pBest);

    auto* pButtons = new QHBoxLayout;
    // Takes the spare width to the left, pushing both buttons to the right edge.
    pButtons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pwUpgradeNow = new QPushButton(tr("Upgrade now"), this);
    m_pwUpgradeNow->setObjectName(QStringLiteral("m_pwUpgradeNow"));
    m_pwUpgradeNow->setDefault(true);
    m_pwCancel = new QPushButton(tr("Cancel"), this);
    m_pwCancel->setObjectName(QStringLiteral("m_pwCancel"));
    // Keeps Cancel from becoming the default button when it gets the focus, so Enter stays with
    // "Upgrade now".
    m_pwCancel->setAutoDefault(false);
    pButtons->addWidget(m_pwUpgradeNow);
    pButtons->addWidget(m_pwCancel);
    pLayout->addLayout(pButtons);
    connect(m_pwUpgradeNow, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pwCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Hiding a group does not reset it: its check boxes or combo box keep their state and the getters
// still report it. A caller that hides the spine group therefore still reads true for the caps
// unless the box was cleared earlier.
void UpgradeDialog::ShowGroups(bool bSpines, bool bLeaves)
{
    m_pwSpinesGroup->setVisible(bSpines);
    m_pwLeavesGroup->setVisible(bLeaves);
}

bool UpgradeDialog::IsCreateCapsChecked() const
{
    return m_pwCaps->isChecked();
}

bool UpgradeDialog::IsCreateFrondsChecked() const
{
    return m_pwFronds->isChecked();
}

bool UpgradeDialog::IsExtensionsChecked() const
{
    return m_pwExtensions->isChecked();
}

bool UpgradeDialog::IsIndividualLeavesChosen() const
{
    // Index 1 is the second entry added in the constructor and also the initial choice, so an
    // untouched dialog returns true.
    return m_pwLeaves->currentIndex() == 1;
}
