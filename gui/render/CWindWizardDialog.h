#pragma once

#include "gui/kit/CClickAwayDialog.h"
#include "scene/wind/SWindWizardChoices.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QSlider;
class QWidget;

// The wind wizard's questions: the kind of plant, whether the generators' wind weights may be
// set, the weather, the leaves and what each leaf-placing generator holds. The answers are
// remembered for the next run when accepted; the wind object's wizard run applies them.
class CWindWizardDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    // The individual-leaves question is left out where the wind kind does not ask it.
    CWindWizardDialog(bool bIndividualLeaves, QWidget* pParent = nullptr);
    ~CWindWizardDialog() override;

    // One row per prepared generator row, named, with its suggested kind selected.
    void AddGeneratorRows(const SWindWizardChoices& prepared, const std::vector<QString>& astrNames);
    // The answers as the widgets hold them; the rows keep their generators.
    SWindWizardChoices GetChoices() const;

    QComboBox* GetModelCombo() const { return m_pwModelCombo; }
    QComboBox* GetWeightsCombo() const { return m_pwWeightsAndLevels; }
    QComboBox* GetConditionsCombo() const { return m_pwConditions; }
    QComboBox* GetLeafDescriptionCombo() const { return m_pwLeafDescriptionCombo; }
    QCheckBox* GetIndividualLeavesBox() const { return m_pwIndividualLeaves; }
    QSlider* GetFavorSlider() const { return m_pwFavorSlider; }
    const std::vector<QComboBox*>& GetGeneratorCombos() const { return m_apwGeneratorKinds; }

    // The picture files of the seven models, below the installed data's "Wind Wizard" folder.
    static const std::vector<QString>& ModelPictureNames();

public slots:
    void SlotAccepted();
    void SlotRejected();
    void SlotModelChanged(int nIndex);

private:
    void RestoreAnswers();

    QComboBox* m_pwModelCombo = nullptr;
    QComboBox* m_pwWeightsAndLevels = nullptr;
    QComboBox* m_pwConditions = nullptr;
    QComboBox* m_pwLeafDescriptionCombo = nullptr;
    QCheckBox* m_pwIndividualLeaves = nullptr;
    QSlider* m_pwFavorSlider = nullptr;
    QFormLayout* m_pGeneratorLayout = nullptr;
    std::vector<QComboBox*> m_apwGeneratorKinds;
    std::vector<int> m_anGenerators;
};
