#pragma once

#include <QWidget>

class CDoubleSpinBox;
class CThumbWheel;
class QToolButton;

// A thumb wheel, a spin box and a reset button holding one real value.
class CThumbWheelNumber : public QWidget
{
    Q_OBJECT

public:
    explicit CThumbWheelNumber(QWidget* pParent = nullptr);

    float GetValue() const;
    void SetDoubleSpinRange(float fMinimum, float fMaximum);
    // With bDefault the value also becomes what Reset restores; FLT_MAX there means no default.
    void SetValue(float fValue, bool bDefault);

    CThumbWheel* GetWheel() const { return m_pWheel; }
    CDoubleSpinBox* GetSpinBox() const { return m_pSpinBox; }
    QToolButton* GetResetButton() const { return m_pReset; }

signals:
    void ValueChanged();

public slots:
    void ThumbWheelChanged(int iSteps);
    void SpinBoxChanged(double dValue);
    void Reset();

private:
    CThumbWheel* m_pWheel = nullptr;
    CDoubleSpinBox* m_pSpinBox = nullptr;
    QToolButton* m_pReset = nullptr;
    float m_fResetDefault;
};
