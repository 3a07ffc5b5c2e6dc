/*
 * Declares a pop-up that edits a collision-generation settings struct owned by the caller: Load
 * takes it by const reference and Store, itself const, writes into the one passed in. The widgets
 * are public, so outside code can reach them directly.
 */
#pragma once

#include "gui/kit/CClickAwayDialog.h"

class CDoubleSpinBox;
class QCheckBox;
class QGroupBox;
struct SGenerateCollisionSettings;

// The options of a collision-object generation: which objects, how many and how snug.
class CCollisionObjectDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CCollisionObjectDialog(QWidget* pParent);
    ~CCollisionObjectDialog() override;

    void Load(const SGenerateCollisionSettings& settings);
    void Store(SGenerateCollisionSettings& settings) const;

    // The widget pointers are null until something assigns them.
    QCheckBox* m_pwClear = nullptr;
    QGroupBox* m_pwCapsules = nullptr;
    CDoubleSpinBox* m_pwNumCapsules = nullptr;
    CDoubleSpinBox* m_pwCapsulePercentage = nullptr;
    QGroupBox* m_pwSpheres = nullptr;
    QCheckBox* m_pwLeaves = nullptr;
    QCheckBox* m_pwForces = nullptr;
    QCheckBox* m_pwZones = nullptr;
    CDoubleSpinBox* m_pwNumSpheres = nullptr;
    CDoubleSpinBox* m_pwSpherePercentage = nullptr;
};
