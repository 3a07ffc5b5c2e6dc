#pragma once

#include "gui/kit/CClickAwayDialog.h"

class CUvPatchProperty;
class QComboBox;

// The "Patch Options" pop-up of a UV patch row: which UV area of the material a generator's
// geometry uses, and where along V. Every choice is written to the property at once.
class CUvPatchDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    CUvPatchDialog(CUvPatchProperty* pProperty, QWidget* pParent);

    // Reloads both combo boxes from the property and the areas its material has now.
    void Refresh();

    QComboBox* GetAreaCombo() const { return m_pwMapArea; }
    QComboBox* GetVSettingsCombo() const { return m_pwVSettingsCombo; }

public slots:
    void VSettingsChanged(int nIndex);
    void AreaOptionChanged(int nIndex);

private:
    // An undo snapshot of the owner before the property changes, and a recompute after.
    void BeginChange();
    void EndChange();

    QComboBox* m_pwMapArea = nullptr;
    QComboBox* m_pwVSettingsCombo = nullptr;
    CUvPatchProperty* m_pProperty;
    bool m_bUpdating = false;
    // The area list holds "Any" after "Whole map".
    bool m_bAnyEntry = false;
};
