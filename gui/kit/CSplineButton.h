#pragma once

#include <QPushButton>

#include <vector>

class CSplineProperty;
class ZelBezierSpline;
class ZelProperty;

// A small button that draws the curve of one or more curve properties, either their parent curves
// or their profile curve, and copies and pastes that curve from its context menu. A left click is
// an ordinary click, which the owner connects to the curve editor.
class CSplineButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CSplineButton(QWidget* pParent = nullptr);

    // Keeps the curve properties of the list, in order; the first is drawn and copied.
    void SetSplineProperties(const std::vector<ZelProperty*>& apProperties, bool bProfileMode, bool bDimmed);
    const std::vector<CSplineProperty*>& GetSplineProperties() const { return m_apProperties; }
    bool IsProfileMode() const { return m_bProfileMode; }
    bool IsDimmed() const { return m_bDimmed; }

    // The process-wide curve clipboards: one curve (shared with the curve editor) and one list of
    // parent curves.
    static ZelBezierSpline& CopiedCurve();
    static std::vector<ZelBezierSpline>& CopiedParentCurves();
    // Either clipboard holds something for a button of that mode.
    static bool CanPaste(bool bProfileMode);

    // The menu's two commands.
    void CopyCurve();
    void PasteCurve();

protected:
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::vector<CSplineProperty*> m_apProperties;
    bool m_bProfileMode = true;
    bool m_bDimmed = false;
};
