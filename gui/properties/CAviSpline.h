#pragma once

#include "gui/properties/CAviValueRow.h"

#include <cstdint>

class CSplineButton;
class CSplineProperty;
class QCheckBox;
class QComboBox;
class QPushButton;

// The row of a curve property: by the property's bits an enabled switch (check box or three-way
// list), a force name button, a slider or thumb wheel with the value's spin box, a variance button
// or a dice button, and the parent-curve and profile-curve buttons that open the curve editor.
class CAviSpline : public CAviValueRow
{
    Q_OBJECT

public:
    CAviSpline();

    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;

    // The variance button's text; empty where it shows its icon instead.
    static QString VarianceText(float fVariance);
    // The force name button's style for a packed force colour (red in the low byte).
    static QString ForceColorStyle(std::int32_t nColor);

    QPushButton* GetVarianceButton() const { return m_pVarianceButton; }
    CSplineButton* GetParentButton() const { return m_pParentButton; }
    CSplineButton* GetProfileButton() const { return m_pProfileButton; }
    QCheckBox* GetEnabledCheckBox() const { return m_pEnabledCheck; }
    QComboBox* GetEnabledCombo() const { return m_pEnabledCombo; }
    QPushButton* GetForceNameButton() const { return m_pForceName; }
    QPushButton* GetRandomizeButton() const { return m_pRandomize; }

public slots:
    void EditingFinished() override;
    void ValueVariance();
    void ParentCurve();
    void ProfileCurve();
    void Enable(bool bEnabled);
    void NameClick();
    void Randomize();
    void SlotThumbWheelMoved(int nPixels) override;
    void SlotEnabledComboChanged(int nIndex);

private:
    CSplineProperty* First() const;
    std::vector<QWidget*> Widgets() const;
    void CreateWidgets();
    void PlaceWidgets();
    void FillWidgets();
    void OpenCurveEditor(int nMode, QWidget* pButton);
    // Every edited property takes the force behaviour, one undo step each, committed.
    void ChooseBehavior(int nId);

    QPushButton* m_pVarianceButton = nullptr;
    CSplineButton* m_pParentButton = nullptr;
    CSplineButton* m_pProfileButton = nullptr;
    QCheckBox* m_pEnabledCheck = nullptr;
    QPushButton* m_pForceName = nullptr;
    QComboBox* m_pEnabledCombo = nullptr;
    QPushButton* m_pRandomize = nullptr;
    bool m_bCreated = false;
};
