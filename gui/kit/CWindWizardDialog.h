#pragma once

#include "scene/wind/SWindWizardChoices.h"

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

// The wind wizard's questions: the kind of plant, whether the generators' wind weights may be
// set, the weather, the leaves and what each leaf-placing generator holds. Accepting hands the
// answers to the wind object's wizard run.
class CWindWizardDialog : public QDialog
{
    Q_OBJECT

public:
    // The individual-leaves question is left out where the wind kind does not ask it.
    CWindWizardDialog(bool bIndividualLeaves, QWidget* pParent);

    // One row per prepared generator row, named, with its suggested kind selected.
    void AddGeneratorRows(const SWindWizardChoices& prepared, const std::vector<QString>& astrNames);
    // The answers as the widgets hold them; the rows keep their generators.
    SWindWizardChoices GetChoices() const;

    QComboBox* GetModelCombo() const { return m_pwModelCombo; }
    QComboBox* GetWeightsCombo() const { return m_pwWeightsAndLevels; }
    QComboBox* GetConditionsCombo() const { return m_pwConditions; }
    QComboBox* GetLeafDescriptionCombo() const { return m_pwLeafDescriptionCombo; }
    QCheckBox* GetIndividualLeavesBox() const { return m_pwIndividualLeaves; }
    const std::vector<QComboBox*>& GetGeneratorCombos() const { return m_apwGeneratorKinds; }

private:
    QComboBox* m_pwModelCombo = nullptr;
    QComboBox* m_pwWeightsAndLevels = nullptr;
    QComboBox* m_pwConditions = nullptr;
    QComboBox* m_pwLeafDescriptionCombo = nullptr;
    QCheckBox* m_pwIndividualLeaves = nullptr;
    QFormLayout* m_pGeneratorLayout = nullptr;
    std::vector<QComboBox*> m_apwGeneratorKinds;
    std::vector<int> m_anGenerators;
};
