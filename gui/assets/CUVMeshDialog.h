#pragma once

#include "assets/CAssets.h"
#include "gui/kit/CClickAwayDialog.h"

#include <array>

class CUVMeshWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

// "Edit UV Area": the name and corners of one UV area of a material, typed or dragged over its
// map. Edits go straight into the material; the owner hears of them at most once a second, the
// first notice after opening asking for an undo step.
class CUVMeshDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CUVMeshDialog(QWidget* pParent);

    // Opens the dialog on area nArea of the material nMaterialId in the library. Both are looked up
    // again at every write; when either is gone the dialog closes instead.
    void EditArea(CAssets* pAssets, int nMaterialId, int nArea);
    CUVMeshWidget* GetCanvas() const { return m_pwPreview; }

    QLineEdit* m_pName = nullptr;
    std::array<QDoubleSpinBox*, 4> m_apX = {};
    std::array<QDoubleSpinBox*, 4> m_apY = {};
    QComboBox* m_pMode = nullptr;
    QLabel* m_pClampLabel = nullptr;
    QCheckBox* m_pClamp = nullptr;
    QRadioButton* m_pShowColor = nullptr;
    QRadioButton* m_pShowOpacity = nullptr;
    QCheckBox* m_pShowAll = nullptr;
    CUVMeshWidget* m_pwPreview = nullptr;

signals:
    void UVAreaChanged(bool bSaveForUndo);

public slots:
    void ComputeFromUI();
    void ComputeFromUI(double);
    void ComputeFromUI(int);
    void UpdateUI();
    void Save();
    void EmitTimer();
    void ChangeView();

protected:
    bool event(QEvent* pEvent) override;

private:
    // The edited material, looked up by its id; null when it or the area is gone.
    CAssets::SMaterial* Material() const;
    // The library the active tree shows now; the dialog's own library only while it still is.
    bool LibraryStillShown() const;

    bool m_bUpdating = false;
    CAssets* m_pAssets = nullptr;
    int m_nMaterialId = -1;
    int m_nArea = -1;
    QTimer* m_pTimer = nullptr;
    bool m_bSaveForUndo = false;
};
