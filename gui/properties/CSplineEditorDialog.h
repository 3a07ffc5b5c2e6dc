#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QPoint>

#include <set>
#include <vector>

class CBezierSplineEditor;
class CDoubleSpinBox;
class CNoWheelComboBox;
class CSplineProperty;
class QComboBox;
class QPushButton;
class QTimer;

// The pop-up in which the user edits curves: each property's profile curve, or its parent curves
// one level at a time. Several properties open together; the editor shows the first and every
// committed edit is copied to the same curve of the others. The main window owns the one instance.
class CSplineEditorDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    explicit CSplineEditorDialog(QWidget* pParent = nullptr);
    ~CSplineEditorDialog() override;

    // Mode 1 parent curves, 2 profile curves, other values keep the mode.
    void SetCurves(const std::vector<CSplineProperty*>& apProperties, int nMode, const QPoint& position,
                   float fRangeStart, float fRangeEnd, int nLevel);
    // After undo and redo: the editor reads its curve again.
    void Reload();

    // Called by the editor around every change and when its selection changes.
    void RecordUndo();
    void CommitCurveEdit(bool bMark);
    void ShowSelectedPoint(bool bXEnabled, float fX, bool bYEnabled, float fY);
    // Marks the level item in the list when its curve is not "Max".
    void MarkCurrentLevel(bool bMark);
    // Every property gets at least nCount parent curves.
    void PadParentCurves(int nCount);

    const std::set<CSplineProperty*>& GetProperties() const { return m_setProperties; }
    bool IsProfileMode() const { return m_bProfileMode; }
    bool IsWindTimerRunning() const;
    CBezierSplineEditor* GetEditor() const { return m_pwEditor; }
    CNoWheelComboBox* GetLevelBox() const { return m_pwParent; }
    QPushButton* GetPresetButton() const { return m_pPreset; }
    QPushButton* GetDrawButton() const { return m_pDraw; }
    QComboBox* GetStyleBox() const { return m_pwStyle; }
    CDoubleSpinBox* GetXBox() const { return m_pwX; }
    CDoubleSpinBox* GetYBox() const { return m_pwY; }
    // Applies a preset as its menu entry does.
    void ApplyPreset(int nPreset);

public slots:
    void XYEditingFinished();
    void XYStartScroll();
    void XYValueChanged(double dValue);
    void EndScroll();
    void Preset();
    void Parent(int iItem);
    void UpdateWindStrength();
    void ToggledDraw(bool bDraw);
    void Style(int nItem);

protected:
    bool event(QEvent* pEvent) override;

private:
    void MoveSelectedPoint(bool bLimit);
    void ForgetProperties();

    CNoWheelComboBox* m_pwParent = nullptr;
    QPushButton* m_pParentLabel = nullptr;
    QPushButton* m_pPreset = nullptr;
    QPushButton* m_pDraw = nullptr;
    QComboBox* m_pwStyle = nullptr;
    CDoubleSpinBox* m_pwX = nullptr;
    CDoubleSpinBox* m_pwY = nullptr;
    CBezierSplineEditor* m_pwEditor = nullptr;
    float m_fRangeStart = 0.0f;
    float m_fRangeEnd = 1.0f;
    bool m_bProfileMode = false;
    bool m_bUpdating = true;
    // A typed X or Y records its undo step at its first change.
    bool m_bTypedUndoPending = true;
    std::set<CSplineProperty*> m_setProperties;
    bool m_bWindTimerNeeded = false;
    QTimer* m_pWindTimer = nullptr;
};
