#pragma once

#include "gui/kit/CAviProperty.h"

#include <cstdint>

class CClickSlider;
class CDoubleSpinBox;
class CSplineButton;
class CSplineProperty;
class CThumbWheel;
class QCheckBox;
class QComboBox;
class QPushButton;

// The row of a curve property: by the property's bits an enabled switch (check box or three-way
// list), a force name button, a slider or thumb wheel with the value's spin box, a variance button
// or a dice button, and the parent-curve and profile-curve buttons that open the curve editor.
class CAviSpline : public CAviProperty
{
    Q_OBJECT

public:
    CAviSpline();

    void Release() override;
    void BuildWidgets(int nDepth, bool bRefresh) override;
    QWidget* GetFocusWidget() override;

    // The variance button's text; empty where it shows its icon instead.
    static QString VarianceText(float fVariance);
    // The force name button's style for a packed force colour (red in the low byte).
    static QString ForceColorStyle(std::int32_t nColor);

    CDoubleSpinBox* GetSpinBox() const;
    CClickSlider* GetSlider() const { return m_pSlider; }
    CThumbWheel* GetThumbWheel() const { return m_pThumbWheel; }
    QPushButton* GetVarianceButton() const { return m_pVarianceButton; }
    CSplineButton* GetParentButton() const { return m_pParentButton; }
    CSplineButton* GetProfileButton() const { return m_pProfileButton; }
    QCheckBox* GetEnabledCheckBox() const { return m_pEnabledCheck; }
    QComboBox* GetEnabledCombo() const { return m_pEnabledCombo; }
    QPushButton* GetForceNameButton() const { return m_pForceName; }
    QPushButton* GetRandomizeButton() const { return m_pRandomize; }

public slots:
    void ValueChanged(double dValue);
    void EditingFinished();
    void StartSpin();
    void EndSpin();
    void ValueVariance();
    void ParentCurve();
    void ProfileCurve();
    void Enable(bool bEnabled);
    void NameClick();
    void Randomize();
    void SlotSliderMoved(int nPosition);
    void SlotThumbWheelMoved(int nPixels);
    void SlotEnabledComboChanged(int nIndex);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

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
    CClickSlider* m_pSlider = nullptr;
    CThumbWheel* m_pThumbWheel = nullptr;
    QComboBox* m_pEnabledCombo = nullptr;
    QPushButton* m_pRandomize = nullptr;
    bool m_bCreated = false;
    bool m_bSpinning = false;
};
