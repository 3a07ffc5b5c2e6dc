#pragma once

#include <QOpenGLWidget>
#include <QPointF>

#include <set>

class CSplineEditorDialog;
class CSplineProperty;
class ZelBezierSpline;

// The curve editing widget of the curve editor: draws one curve of a property with its control
// points and lets the user select and drag them, add and remove them, or draw the curve freehand.
// Every change is framed by its dialog's undo record and commit.
class CBezierSplineEditor : public QOpenGLWidget
{
    Q_OBJECT

public:
    explicit CBezierSplineEditor(QWidget* pParent = nullptr);

    void SetDialog(CSplineEditorDialog* pDialog) { m_pDialog = pDialog; }
    // The property shown, its profile curve or its parent curves; resets selection and view.
    void SetProperty(CSplineProperty* pProperty, bool bProfileMode, bool bAlongParent);
    CSplineProperty* GetProperty() const { return m_pProperty; }
    bool IsProfileMode() const { return m_bProfileMode; }
    // The parent level shown in parent mode; reloads.
    void SetLevel(int nLevel);
    int GetLevel() const { return m_nLevel; }
    void Reload();
    void ClearSelection();
    // Fits the view to the control points.
    void FitView(int nKind = 0);
    // Moves the selected points to x (end points keep theirs) and y in the property's units.
    void SetSelectedPoint(float fX, float fY);
    // Where the tree's resolution lies on a resolution curve, 0 to 1.
    void SetResolutionPosition(float fPosition) { m_fResolutionPosition = fPosition; }
    // The curve clipboard shared with the curve buttons.
    void Copy();
    void Paste();

    // The curve shown now; a missing one reads as the curve its first edit makes.
    const ZelBezierSpline& ShownCurve() const;
    const std::set<int>& GetSelection() const { return m_setSelection; }
    void SelectPoint(int nIndex, bool bAdd);
    // Curve coordinates and widget pixels.
    QPointF ToPixels(float fX, float fY) const;
    QPointF ToCurve(const QPointF& pixel) const;

protected:
    void paintGL() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // The curve to change, made now when missing (after the dialog recorded the undo step).
    ZelBezierSpline* EditableCurve();
    int HitPoint(const QPointF& pixel) const;
    void BeginChange();
    void Commit();
    void ReportSelection();
    // Property units: the curve's y times the property's value, where that is not 0.
    float ValueScale() const;
    void MoveSelection(float fDeltaX, float fDeltaY);
    void DrawAt(const QPointF& pixel);

    CSplineEditorDialog* m_pDialog = nullptr;
    CSplineProperty* m_pProperty = nullptr;
    bool m_bProfileMode = true;
    bool m_bAlongParent = false;
    int m_nLevel = 0;
    std::set<int> m_setSelection;
    // The view: curve coordinates at the widget's left, right, bottom and top.
    float m_fLeft = -0.05f;
    float m_fRight = 1.05f;
    float m_fBottom = -0.1f;
    float m_fTop = 1.1f;
    float m_fResolutionPosition = 0.0f;
    bool m_bDragging = false;
    // Set once the drag has moved a point: a click that only selects records no step.
    bool m_bDragMoved = false;
    bool m_bDrawing = false;
    QPointF m_lastPixel;
    int m_nLastDrawnIndex = -1;
};
