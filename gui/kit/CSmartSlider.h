#pragma once

#include <QWidget>

class CClickSlider;

// A click slider with a reset button, mapping a real range onto 100000 positions.
class CSmartSlider : public QWidget
{
    Q_OBJECT

public:
    explicit CSmartSlider(QWidget* pParent = nullptr, float fMinimum = 0.0f, float fMaximum = 1.0f);

    void SetValue(float fValue);
    CClickSlider* GetSlider() const { return m_pSlider; }

signals:
    void SliderChanged();

public slots:
    void SliderMoved(int nPosition);
    void Reset();

private:
    CClickSlider* m_pSlider = nullptr;
    float m_fMinimum;
    float m_fMaximum;
};
