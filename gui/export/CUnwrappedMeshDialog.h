#pragma once

#include "gui/kit/CClickAwayDialog.h"

class CUnwrapSettings;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

// "Export Unwrapped Mesh": shows and edits the process-wide unwrapped-mesh settings (layout, size,
// the area to favour and, per geometry type, material or generator, stacked or unwrapped and the
// scale). Every change reaches the settings at once.
class CUnwrappedMeshDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    CUnwrappedMeshDialog(QWidget* pParent, CUnwrapSettings& settings);

    CUnwrapSettings& GetSettings() const { return m_settings; }

    QRadioButton* m_pTypeAtlas = nullptr;
    QRadioButton* m_pTypeUDIM = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QSpinBox* m_pSize = nullptr;
    QSlider* m_pAtlasFavorSlider = nullptr;
    QRadioButton* m_pControlGeometryType = nullptr;
    QRadioButton* m_pControlMaterial = nullptr;
    QRadioButton* m_pControlGenerator = nullptr;
    QGroupBox* m_pControls = nullptr;

public slots:
    // Rebuilds the rows of the mode chosen.
    void RefillControls();
    void UpdateType();

private:
    // Shows the settings as they stand.
    void ShowSettings();
    void BuildRows();

    CUnwrapSettings& m_settings;
    QHBoxLayout* m_pMainLayout = nullptr;
    bool m_bUpdating = false;
};
