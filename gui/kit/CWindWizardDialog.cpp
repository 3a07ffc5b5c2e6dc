/*
 * Builds the question form and reads it back as plain numbers. Every answer is a combo box index
 * or a check state, so the order of the entries written here is part of the data: moving one
 * changes what GetChoices returns for it. The constructor makes the fixed questions and an empty
 * scroll panel, AddGeneratorRows fills that panel, and GetChoices collects both. Two parallel
 * vectors tie each panel row's combo box to its generator number.
 */
#include "gui/kit/CWindWizardDialog.h"

#include "gui/kit/CNoWheelComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace
{
// Adding items to an empty combo box makes the first one current, so a question starts at index 0
// unless the caller selects another entry afterwards.
QComboBox* WindWizardCombo(QWidget* pParent, const char* szName, const QStringList& astrItems)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(QLatin1String(szName));
    pCombo->addItems(astrItems);
    return pCombo;
}
} // namespace

CWindWizardDialog::CWindWizardDialog(bool bIndividualLeaves, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Wind Wizard"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pForm = new QFormLayout;
    pLayout->addLayout(pForm);

    m_pwModelCombo = WindWizardCombo(this, "m_pwModelCombo",
                                     {QStringLiteral("Stately shade tree"), QStringLiteral("Tall pine tree"),
                                      QStringLiteral("Ornamental, cultivated tree"), QStringLiteral("Palm tree"),
                                      QStringLiteral("Bush"), QStringLiteral("Grass"), QStringLiteral("Fern")});
    pForm->addRow(QStringLiteral("This model most closely resembles a"), m_pwModelCombo);
    m_pwWeightsAndLevels = WindWizardCombo(this, "m_pwWeightsAndLevels",
                                           {QStringLiteral("Set them for me"), QStringLiteral("Do nothing, mine are fine")});
    pForm->addRow(QStringLiteral("Generator wind weights and levels"), m_pwWeightsAndLevels);
    m_pwConditions = WindWizardCombo(this, "m_pwConditions",
                                     {QStringLiteral("Breezy"), QStringLiteral("Calm, occasional gusts"),
                                      QStringLiteral("Calm, occasional breezes"), QStringLiteral("Calm"),
                                      QStringLiteral("Stormy"), QStringLiteral("Do nothing (my conditions are fine)")});
    // Unlike the other questions this one does not start at its first entry. The constant has to
    // stay equal to the position of the "Do nothing" text, 5 in the list above, or another weather
    // would be preselected.
    m_pwConditions->setCurrentIndex(SWindWizardChoices::knKeepConditions);
    pForm->addRow(QStringLiteral("Conditions"), m_pwConditions);
    m_pwLeafDescriptionCombo =
        WindWizardCombo(this, "m_pwLeafDescriptionCombo",
                        {QStringLiteral("Small, rustly leaves (e.g., oak leaves)"),
                         QStringLiteral("Large, floppy leaves (e.g., magnolia leaves)"), QStringLiteral("Pine needles"),
                         QStringLiteral("Wide, flat fronds (e.g., banana tree)"),
                         QStringLiteral("Long, narrow leaves (e.g., coconut palm)")});
    pForm->addRow(QStringLiteral("The leaves/fronds of this model are most like"), m_pwLeafDescriptionCombo);
    m_pwIndividualLeaves = new QCheckBox(this);
    m_pwIndividualLeaves->setObjectName(QStringLiteral("m_pwIndividualLeaves"));
    auto* pLeavesLabel = new QLabel(QStringLiteral("Leaves are individually modelled"), this);
    pForm->addRow(pLeavesLabel, m_pwIndividualLeaves);
    // The label is made by hand so that it can be hidden together with its box. The box exists
    // even when hidden and starts unchecked, which lets GetChoices read it without a test.
    pLeavesLabel->setVisible(bIndividualLeaves);
    m_pwIndividualLeaves->setVisible(bIndividualLeaves);

    // What each leaf-placing generator holds, one row each.
    auto* pScroll = new QScrollArea(this);
    // Rows arrive after the panel has been handed over; this setting lets the panel grow with its
    // layout as they are added.
    pScroll->setWidgetResizable(true);
    auto* pPanel = new QWidget(pScroll);
    m_pGeneratorLayout = new QFormLayout(pPanel);
    pScroll->setWidget(pPanel);
    pLayout->addWidget(pScroll);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both buttons only close the dialog with a result code; the answers stay in the widgets until
    // the caller asks GetChoices.
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

// Appends to the rows already there, so a second call adds its rows below those of the first.
void CWindWizardDialog::AddGeneratorRows(const SWindWizardChoices& prepared, const std::vector<QString>& astrNames)
{
    for (const SWindWizardChoices::SRow& row : prepared.m_aRows)
    {
        // The number indexes the names: with three names, 0 to 2 find one, while -1 or 3 gives an
        // empty label. Such a row is still added, and its answer is still returned.
        const QString strName =
            row.m_nGenerator >= 0 && std::size_t(row.m_nGenerator) < astrNames.size() ? astrNames[std::size_t(row.m_nGenerator)]
                                                                                       : QString();
        auto* pLabel = new QLabel(strName, m_pGeneratorLayout->parentWidget());
        pLabel->setObjectName(QStringLiteral("GeneratorName"));
        QComboBox* pKind = WindWizardCombo(m_pGeneratorLayout->parentWidget(), "GeneratorKind",
                                           {QStringLiteral("Leaves/Needles"), QStringLiteral("Fruit"),
                                            QStringLiteral("Flowers"), QStringLiteral("Stationary object")});
        pKind->setCurrentIndex(row.m_nKind);
        m_pGeneratorLayout->addRow(pLabel, pKind);
        // The two pushes belong together, since GetChoices matches the vectors by position alone.
        m_apwGeneratorKinds.push_back(pKind);
        m_anGenerators.push_back(row.m_nGenerator);
    }
}

SWindWizardChoices CWindWizardDialog::GetChoices() const
{
    SWindWizardChoices choices;
    choices.m_nModel = m_pwModelCombo->currentIndex();
    choices.m_nWeights = m_pwWeightsAndLevels->currentIndex();
    choices.m_nConditions = m_pwConditions->currentIndex();
    choices.m_nLeafDescription = m_pwLeafDescriptionCombo->currentIndex();
    choices.m_bIndividualLeaves = m_pwIndividualLeaves->isChecked();
    // A row for generator 4 with "Flowers" selected comes back as {4, 2}: its stored number and
    // the entry's index.
    for (std::size_t i = 0; i < m_apwGeneratorKinds.size(); ++i)
        choices.m_aRows.push_back({m_anGenerators[i], m_apwGeneratorKinds[i]->currentIndex()});
    return choices;
}
