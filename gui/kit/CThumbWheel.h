#pragma once

#include <QWidget>

// A horizontal thumb wheel: a left drag reports every pointer movement in pixels (ten times with
// Shift) and counts whole steps; it holds no value, its listeners turn movement into changes.
class CThumbWheel : public QWidget
{
    Q_OBJECT

public:
    explicit CThumbWheel(QWidget* pParent = nullptr);

    void ResetState();

    // Whole steps completed by the latest move (negative to the left), and pixels per step.
    int m_nSteps = 0;
    int m_nStepSize = 20;

    int GetStepRemainder() const { return m_nStepRemainder; }
    int GetTotalDrag() const { return m_nTotalDrag; }

signals:
    void SignalStartSpin();
    void SignalEndSpin();
    void SignalValueChanged(int nValue);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int m_nTotalDrag = 0;
    int m_nLastDelta = 0;
    int m_nCurrentX = 0;
    int m_nPreviousX = 0;
    int m_nStepRemainder = 0;
    bool m_bPressed = false;
};
