#pragma once

#include <QDoubleSpinBox>

// A spin box whose value also follows a vertical mouse drag; StartSpin and EndSpin frame a drag.
// Its box range is widened to the whole float range once the logical range is asked for, so that
// typed values are never cut while steps stay inside the logical range. The wheel steps only a
// box that has the focus: over the others it scrolls the list they sit in.
class CDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CDoubleSpinBox(QWidget* pParent = nullptr);

    void GetRange(float& fMinimum, float& fMaximum);

signals:
    void StartSpin();
    void EndSpin();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void stepBy(int nSteps) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    float m_fMinimum = 0.0f;
    float m_fMaximum = 0.0f;
    bool m_bRangeKnown = false;
    bool m_bDragging = false;
    int m_nLastY = 0;
};
