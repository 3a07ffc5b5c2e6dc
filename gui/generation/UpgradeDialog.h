#pragma once

#include "gui/kit/CClickAwayDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// Asks how the selected legacy generators are to be replaced by current ones.
class UpgradeDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit UpgradeDialog(QWidget* pParent);

    void ShowGroups(bool bSpines, bool bLeaves);
    bool IsCreateCapsChecked() const;
    bool IsCreateFrondsChecked() const;
    bool IsExtensionsChecked() const;
    // "Individual control & LOD" rather than "Faster computing".
    bool IsIndividualLeavesChosen() const;

private:
    QGroupBox* m_pWarning = nullptr;
    QPushButton* m_pWarningIcon = nullptr;
    QGroupBox* m_pwSpinesGroup = nullptr;
    QCheckBox* m_pwCaps = nullptr;
    QCheckBox* m_pwFronds = nullptr;
    QCheckBox* m_pwExtensions = nullptr;
    QGroupBox* m_pwLeavesGroup = nullptr;
    QComboBox* m_pwLeaves = nullptr;
    QPushButton* m_pwUpgradeNow = nullptr;
    QPushButton* m_pwCancel = nullptr;
};
