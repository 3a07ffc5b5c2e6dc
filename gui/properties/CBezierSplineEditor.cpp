/*
 * Draws one profile or parent curve of a property and lets the mouse and keyboard change it.
 * Reading goes through ShownCurve and writing through EditableCurve, which first makes sure that
 * the curve exists. An edit calls BeginChange for the undo step, changes the curve and ends with
 * Commit; control points are changed in a copy that RebuildCurve writes back. A curve in draw mode
 * is instead painted entry by entry into its table. The selection holds point indices, so it has
 * to be trimmed or cleared whenever points go away, and the dialog is told of it through
 * ReportSelection.
 */
#include "gui/properties/CBezierSplineEditor.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/kit/CSplineButton.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "gui/kit/SplineCurveViews.h"
#include "scene/wind/CFan.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{

// Pixels within which a press takes a control point.
constexpr float kfPickRadius = 6.0f;
// The least x between neighbouring control points, so that the curve stays a function of x.
constexpr float kfPointGap = 0.001f;

const QColor kBackground(43, 43, 43);
const QColor kGridColor(70, 70, 70);
const QColor kUnitColor(110, 110, 110);
const QColor kPointColor(235, 235, 235);
const QColor kSelectedColor(255, 210, 0);
const QColor kMarkerColor(90, 160, 255);

// Replaces all control points, in the order given. The callers pass an edited copy, not the
// curve's own vector, because the curve is reset before the points are read.
void RebuildCurve(ZelBezierSpline& curve, const std::vector<ZelBezierSpline::SControlPoint>& aPoints)
{
    curve.Reset();
    curve.Reserve(int(aPoints.size()));
    for (const ZelBezierSpline::SControlPoint& point : aPoints)
        curve.AddControlPoint({point.m_fX, point.m_fY}, {point.m_fTangentX, point.m_fTangentY}, point.m_fLength);
}

} // namespace

CBezierSplineEditor::CBezierSplineEditor(QWidget* pParent) : QOpenGLWidget(pParent)
{
    // The widget needs the focus for keyPressEvent to get Delete, copy and paste.
    setFocusPolicy(Qt::StrongFocus);
    // Move events then arrive only while a button is held, which is all that dragging and drawing
    // need.
    setMouseTracking(false);
}

void CBezierSplineEditor::SetProperty(CSplineProperty* pProperty, bool bProfileMode, bool bAlongParent)
{
    m_pProperty = pProperty;
    m_bProfileMode = bProfileMode;
    m_bAlongParent = bAlongParent;
    // Selected indices, a running drag and the level belong to the former property and mean
    // nothing for the new one. The view bounds are left as they are; FitView sets them.
    m_setSelection.clear();
    m_bDragging = false;
    m_bDrawing = false;
    m_nLevel = 0;
}

void CBezierSplineEditor::SetLevel(int nLevel)
{
    m_nLevel = std::max(0, nLevel);
    Reload();
}

void CBezierSplineEditor::Reload()
{
    const int nPoints = int(ShownCurve().GetControlPoints().size());
    // Drops indices past the end after the curve has changed elsewhere: with three points left, a
    // selection of 1, 3 and 4 becomes just 1. Erase already returns the next iterator, so the loop
    // header has no step.
    for (auto it = m_setSelection.begin(); it != m_setSelection.end();)
        it = *it >= nPoints ? m_setSelection.erase(it) : std::next(it);
    update();
}

void CBezierSplineEditor::ClearSelection()
{
    m_setSelection.clear();
    ReportSelection();
    update();
}

const ZelBezierSpline& CBezierSplineEditor::ShownCurve() const
{
    if (m_pProperty == nullptr)
        return SplineMaxCurve();
    return m_bProfileMode ? ShownProfileCurve(m_pProperty) : ShownParentCurve(m_pProperty, m_nLevel);
}

// May add curves to the property, so the editing methods call it only after BeginChange. It
// returns null when there is no property.
ZelBezierSpline* CBezierSplineEditor::EditableCurve()
{
    if (m_pProperty == nullptr)
        return nullptr;
    if (m_bProfileMode)
    {
        m_pProperty->EnsureProfileCurve();
        return m_pProperty->GetProfileCurve();
    }
    if (m_pDialog != nullptr)
        m_pDialog->PadParentCurves(m_nLevel + 1);
    // Levels count from 0, so level 2 needs three parent curves before it can be indexed.
    m_pProperty->SetParentCurveCount(m_nLevel + 1);
    return &m_pProperty->GetParentCurves()[size_t(m_nLevel)];
}

// Factor between a curve's y and the value shown in the dialog. With a base value of 20, a y of
// 0.5 shows as 10, and 5 typed there becomes 0.25. A base value of 0 gives 1, because
// SetSelectedPoint divides by the result.
float CBezierSplineEditor::ValueScale() const
{
    if (m_pProperty == nullptr || !m_pProperty->HasOption(CSplineProperty::kHasValue))
        return 1.0f;
    const float fValue = m_pProperty->GetBaseValue();
    return fValue != 0.0f ? fValue : 1.0f;
}

void CBezierSplineEditor::FitView(int /*nKind*/)
{
    // Starting from 0 and 1 keeps the unit square in view and the height at least 1, so ToPixels
    // never divides by zero after a fit. A highest point at 1.5 gives a margin of 0.12 and a view
    // from -0.12 to 1.62.
    float fLow = 0.0f;
    float fHigh = 1.0f;
    const ZelBezierSpline& curve = ShownCurve();
    for (const ZelBezierSpline::SControlPoint& point : curve.GetControlPoints())
    {
        fLow = std::min(fLow, point.m_fY);
        fHigh = std::max(fHigh, point.m_fY);
    }
    if (curve.IsDrawMode())
    {
        // A drawn curve takes its extent from its minimum and maximum too, as its shape does not
        // follow from the control points.
        fLow = std::min(fLow, curve.GetMinimum());
        fHigh = std::max(fHigh, curve.GetMaximum());
    }
    const float fMargin = (fHigh - fLow) * 0.08f;
    m_fLeft = -0.04f;
    m_fRight = 1.04f;
    m_fBottom = fLow - fMargin;
    m_fTop = fHigh + fMargin;
    update();
}

QPointF CBezierSplineEditor::ToPixels(float fX, float fY) const
{
    const double dX = double(fX - m_fLeft) / double(m_fRight - m_fLeft) * width();
    // Pixel rows grow downwards while y grows upwards, so the distance is measured from the top.
    // Across, a view from -0.04 to 1.04 that is 540 pixels wide puts x 0.5 at pixel 270.
    const double dY = double(m_fTop - fY) / double(m_fTop - m_fBottom) * height();
    return QPointF(dX, dY);
}

QPointF CBezierSplineEditor::ToCurve(const QPointF& pixel) const
{
    // The inverse of ToPixels; the lower limit of 1 prevents a division by zero while the widget
    // has no size.
    const double dX = m_fLeft + pixel.x() / std::max(1, width()) * double(m_fRight - m_fLeft);
    const double dY = m_fTop - pixel.y() / std::max(1, height()) * double(m_fTop - m_fBottom);
    return QPointF(dX, dY);
}

int CBezierSplineEditor::HitPoint(const QPointF& pixel) const
{
    const std::vector<ZelBezierSpline::SControlPoint>& aPoints = ShownCurve().GetControlPoints();
    int nBest = -1;
    // Distances are compared squared, so the limit is 36. A point exactly 6 pixels away still
    // counts, and the nearest one wins; of two equally near points the later is taken, being drawn
    // on top.
    double dBest = double(kfPickRadius * kfPickRadius);
    for (int i = 0; i < int(aPoints.size()); ++i)
    {
        const QPointF delta = ToPixels(aPoints[size_t(i)].m_fX, aPoints[size_t(i)].m_fY) - pixel;
        const double dDistance = QPointF::dotProduct(delta, delta);
        if (dDistance <= dBest)
        {
            dBest = dDistance;
            nBest = i;
        }
    }
    return nBest;
}

void CBezierSplineEditor::SelectPoint(int nIndex, bool bAdd)
{
    if (!bAdd)
        m_setSelection.clear();
    // An index outside the curve selects nothing, but without bAdd the old selection is gone all
    // the same.
    if (nIndex >= 0 && nIndex < int(ShownCurve().GetControlPoints().size()))
        m_setSelection.insert(nIndex);
    ReportSelection();
    update();
}

void CBezierSplineEditor::ReportSelection()
{
    if (m_pDialog == nullptr)
        return;
    const std::vector<ZelBezierSpline::SControlPoint>& aPoints = ShownCurve().GetControlPoints();
    // A drawn curve has no points to edit, so the dialog's fields are emptied for it as for an
    // empty selection.
    if (m_setSelection.empty() || aPoints.empty() || ShownCurve().IsDrawMode())
    {
        m_pDialog->ShowSelectedPoint(false, 0.0f, false, 0.0f);
        return;
    }
    const int nFirst = *m_setSelection.begin();
    const ZelBezierSpline::SControlPoint& point = aPoints[size_t(nFirst)];
    const bool bEnd = nFirst == 0 || nFirst == int(aPoints.size()) - 1;
    // The first selected point supplies the numbers. Its x can be edited only when it is the sole
    // selection and not an end point, which matches what SetSelectedPoint accepts.
    m_pDialog->ShowSelectedPoint(m_setSelection.size() == 1 && !bEnd, point.m_fX, true,
                                 point.m_fY * ValueScale());
}

// Has to run before the curve is touched, EditableCurve included, so that undo returns to the
// state before the edit.
void CBezierSplineEditor::BeginChange()
{
    if (m_pDialog != nullptr)
        m_pDialog->RecordUndo();
}

void CBezierSplineEditor::Commit()
{
    if (m_pDialog != nullptr)
        m_pDialog->CommitCurveEdit(!ShownCurve().IsConstantOne());
    update();
}

void CBezierSplineEditor::MoveSelection(float fDeltaX, float fDeltaY)
{
    ZelBezierSpline* pCurve = EditableCurve();
    if (pCurve == nullptr || m_setSelection.empty())
        return;
    // Works on a copy, since RebuildCurve resets the curve. An inner point at 0.5 between
    // neighbours at 0.2 and 0.6, moved by 0.3, would land at 0.8 and is held at 0.599; y has no
    // limit.
    std::vector<ZelBezierSpline::SControlPoint> aPoints = pCurve->GetControlPoints();
    const int nLast = int(aPoints.size()) - 1;
    for (int nIndex : m_setSelection)
    {
        if (nIndex > nLast)
            continue;
        ZelBezierSpline::SControlPoint& point = aPoints[size_t(nIndex)];
        point.m_fY += fDeltaY;
        // End points stay at 0 and 1; inner points stay between their neighbours.
        if (nIndex == 0)
            point.m_fX = 0.0f;
        else if (nIndex == nLast)
            point.m_fX = 1.0f;
        else
            point.m_fX = std::clamp(point.m_fX + fDeltaX, aPoints[size_t(nIndex) - 1].m_fX + kfPointGap,
                                    aPoints[size_t(nIndex) + 1].m_fX - kfPointGap);
    }
    RebuildCurve(*pCurve, aPoints);
}

void CBezierSplineEditor::SetSelectedPoint(float fX, float fY)
{
    if (m_setSelection.empty() || m_pProperty == nullptr)
        return;
    BeginChange();
    ZelBezierSpline* pCurve = EditableCurve();
    std::vector<ZelBezierSpline::SControlPoint> aPoints = pCurve->GetControlPoints();
    const int nLast = int(aPoints.size()) - 1;
    // The dialog works in scaled values, the curve in its own; this undoes the factor that
    // ReportSelection applied.
    const float fCurveY = fY / ValueScale();
    for (int nIndex : m_setSelection)
    {
        if (nIndex > nLast)
            continue;
        ZelBezierSpline::SControlPoint& point = aPoints[size_t(nIndex)];
        // Every selected point takes the same y, but x is applied only to a single inner point, as
        // several points cannot share one x.
        point.m_fY = fCurveY;
        if (nIndex == 0)
            point.m_fX = 0.0f;
        else if (nIndex == nLast)
            point.m_fX = 1.0f;
        else if (m_setSelection.size() == 1)
            point.m_fX = std::clamp(fX, aPoints[size_t(nIndex) - 1].m_fX + kfPointGap,
                                    aPoints[size_t(nIndex) + 1].m_fX - kfPointGap);
    }
    RebuildCurve(*pCurve, aPoints);
    Commit();
}

void CBezierSplineEditor::DrawAt(const QPointF& pixel)
{
    ZelBezierSpline* pCurve = EditableCurve();
    if (pCurve == nullptr)
        return;
    if (!pCurve->IsDrawMode())
        pCurve->SetDrawMode(true);
    const QPointF position = ToCurve(pixel);
    const int nLastEntry = int(pCurve->GetTable().size()) - 1;
    // Maps x to the nearest table entry: with 101 entries, x 0.304 becomes entry 30. A pointer
    // left or right of the curve draws on the first or last entry.
    const int nIndex = std::clamp(int(std::lround(position.x() * nLastEntry)), 0, nLastEntry);
    // A negative last index marks the start of a stroke, which then sets just the entry under the
    // pointer.
    const int nFrom = m_nLastDrawnIndex < 0 ? nIndex : m_nLastDrawnIndex;
    const float fFromY = m_nLastDrawnIndex < 0 ? float(position.y()) : pCurve->GetTable()[size_t(nFrom)].m_fY;
    // Fill every entry between the last drawn one and this one, so a fast stroke leaves no gaps.
    const int nStep = nIndex >= nFrom ? 1 : -1;
    // From entry 10 at 0.2 to entry 14 at 0.6, entries 11, 12 and 13 get 0.3, 0.4 and 0.5. The end
    // test sits in the body because the loop may run either way and must include the final entry.
    for (int i = nFrom;; i += nStep)
    {
        // Avoids 0 / 0 when the pointer is still over the same entry, which then simply takes the
        // new y.
        const float fT = nIndex == nFrom ? 1.0f : float(i - nFrom) / float(nIndex - nFrom);
        pCurve->SetDrawnEntry(i, float(i) / float(nLastEntry), fFromY + (float(position.y()) - fFromY) * fT);
        if (i == nIndex)
            break;
    }
    m_nLastDrawnIndex = nIndex;
}

void CBezierSplineEditor::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton || m_pProperty == nullptr)
    {
        QOpenGLWidget::mousePressEvent(pEvent);
        return;
    }
    setFocus();
    m_lastPixel = pEvent->position();
    if (ShownCurve().IsDrawMode())
    {
        // Recorded at the press only, so the whole stroke is one undo step; the moves that follow
        // just draw and commit.
        BeginChange();
        m_bDrawing = true;
        // Forgets the previous stroke, which would otherwise be joined to this one by a line.
        m_nLastDrawnIndex = -1;
        DrawAt(m_lastPixel);
        Commit();
        return;
    }
    const int nHit = HitPoint(m_lastPixel);
    const bool bAdd = (pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
    if (nHit < 0)
    {
        // A press on empty ground clears the selection, except with Ctrl or Shift, so a near miss
        // does not lose a group being built.
        if (!bAdd)
            ClearSelection();
        return;
    }
    // A press on a point already selected leaves the selection alone, so that a group can be
    // dragged by any of its points.
    if (m_setSelection.count(nHit) == 0)
        SelectPoint(nHit, bAdd);
    // A whole drag is one undo step, recorded at its first move, before it changes anything.
    m_bDragging = true;
    m_bDragMoved = false;
}

void CBezierSplineEditor::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPointF pixel = pEvent->position();
    if (m_bDrawing)
    {
        DrawAt(pixel);
        Commit();
    }
    else if (m_bDragging)
    {
        // An event without movement must not record an undo step.
        if (pixel == m_lastPixel)
            return;
        if (!m_bDragMoved)
            BeginChange();
        m_bDragMoved = true;
        // Only the distance since the last event is applied, so the point does not jump to the
        // pointer when it was grabbed off centre.
        const QPointF from = ToCurve(m_lastPixel);
        const QPointF to = ToCurve(pixel);
        MoveSelection(float(to.x() - from.x()), float(to.y() - from.y()));
        ReportSelection();
        Commit();
    }
    m_lastPixel = pixel;
}

void CBezierSplineEditor::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && (m_bDragging || m_bDrawing))
    {
        // A plain click changed nothing and is not committed.
        const bool bChanged = m_bDrawing || m_bDragMoved;
        m_bDragging = false;
        m_bDragMoved = false;
        m_bDrawing = false;
        m_nLastDrawnIndex = -1;
        if (bChanged)
            Commit();
        return;
    }
    QOpenGLWidget::mouseReleaseEvent(pEvent);
}

void CBezierSplineEditor::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton || m_pProperty == nullptr || ShownCurve().IsDrawMode() ||
        HitPoint(pEvent->position()) >= 0)
        return;
    // A new control point on the curve at the pointer's x.
    const float fX = float(ToCurve(pEvent->position()).x());
    // The places at 0 and 1 belong to the end points, so a new point has to lie strictly between
    // them.
    if (fX <= 0.0f || fX >= 1.0f)
        return;
    BeginChange();
    ZelBezierSpline* pCurve = EditableCurve();
    std::vector<ZelBezierSpline::SControlPoint> aPoints = pCurve->GetControlPoints();
    // Finds the first point not left of the new one, so the points stay sorted by x: among 0, 0.4
    // and 1, a point at 0.6 goes in at index 2.
    auto it = std::lower_bound(aPoints.begin(), aPoints.end(), fX,
                               [](const ZelBezierSpline::SControlPoint& point, float f) { return point.m_fX < f; });
    ZelBezierSpline::SControlPoint point;
    point.m_fX = fX;
    // Read before the rebuild, so the new point lies on the curve as it was shown.
    point.m_fY = pCurve->Evaluate(fX);
    // A tenth of the distance to the nearer end: 0.03 at x 0.3 and 0.02 at x 0.8.
    point.m_fLength = 0.1f * std::min(fX, 1.0f - fX);
    // Taken before the insertion, which invalidates the iterator.
    const int nIndex = int(it - aPoints.begin());
    aPoints.insert(it, point);
    RebuildCurve(*pCurve, aPoints);
    // Comes after the rebuild, because SelectPoint checks the index against the curve's current
    // points.
    SelectPoint(nIndex, false);
    Commit();
}

void CBezierSplineEditor::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() != Qt::Key_Delete && pEvent->key() != Qt::Key_Backspace)
    {
        if (pEvent->matches(QKeySequence::Copy))
            Copy();
        else if (pEvent->matches(QKeySequence::Paste))
            Paste();
        else
            QOpenGLWidget::keyPressEvent(pEvent);
        return;
    }
    const int nLast = int(ShownCurve().GetControlPoints().size()) - 1;
    std::vector<int> anInner;
    // End points are left out, so deleting never takes away the curve's first or last point. If
    // nothing else is selected, no undo step is recorded either.
    for (int nIndex : m_setSelection)
    {
        if (nIndex > 0 && nIndex < nLast)
            anInner.push_back(nIndex);
    }
    if (anInner.empty())
        return;
    BeginChange();
    ZelBezierSpline* pCurve = EditableCurve();
    std::vector<ZelBezierSpline::SControlPoint> aPoints = pCurve->GetControlPoints();
    // Goes from the highest index down. With 1 and 3 selected, erasing 1 first would move the
    // point at 3 to 2 and the wrong one would go.
    for (auto it = anInner.rbegin(); it != anInner.rend(); ++it)
        aPoints.erase(aPoints.begin() + *it);
    RebuildCurve(*pCurve, aPoints);
    ClearSelection();
    Commit();
}

void CBezierSplineEditor::Copy()
{
    // Copies the whole curve, whatever is selected, to the place that CSplineButton shares, where
    // Paste picks it up.
    if (m_pProperty != nullptr)
        CSplineButton::CopiedCurve() = ShownCurve();
}

void CBezierSplineEditor::Paste()
{
    if (m_pProperty == nullptr || !CSplineButton::CanPaste(true))
        return;
    BeginChange();
    *EditableCurve() = CSplineButton::CopiedCurve();
    // The indices referred to the points of the replaced curve.
    m_setSelection.clear();
    ReportSelection();
    Commit();
}

void CBezierSplineEditor::paintGL()
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (m_pProperty == nullptr)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Tenths of the unit square, and its edges stronger.
    painter.setPen(QPen(kGridColor, 1.0));
    for (int i = 0; i <= 10; ++i)
    {
        const float f = float(i) / 10.0f;
        painter.drawLine(ToPixels(f, m_fBottom), ToPixels(f, m_fTop));
        painter.drawLine(ToPixels(m_fLeft, f), ToPixels(m_fRight, f));
    }
    painter.setPen(QPen(kUnitColor, 1.0));
    // The corner at y 1 is the upper one on screen, so it comes first.
    painter.drawRect(QRectF(ToPixels(0.0f, 1.0f), ToPixels(1.0f, 0.0f)));

    // The active resolution on a resolution curve, the wind's strength on a wind curve.
    painter.setPen(QPen(kMarkerColor, 1.0, Qt::DashLine));
    if (m_pProperty->HasOption(CSplineProperty::kCurveOnly) &&
        m_pProperty->GetName().contains(QStringLiteral("Resolution")))
        painter.drawLine(ToPixels(m_fResolutionPosition, m_fBottom), ToPixels(m_fResolutionPosition, m_fTop));
    // Null for a property whose container is not a CFan, which then gets no strength line. The
    // clamp keeps the line within the curve's x range.
    if (auto* pFan = dynamic_cast<CFan*>(m_pProperty->GetContainer()))
    {
        const float fStrength = std::clamp(pFan->GetCurrentStrength(), 0.0f, 1.0f);
        painter.drawLine(ToPixels(fStrength, m_fBottom), ToPixels(fStrength, m_fTop));
    }

    const ZelBezierSpline& curve = ShownCurve();
    QColor colour(157, 192, 113);
    if (m_bProfileMode)
        colour = m_pProperty->HasOption(CSplineProperty::kDistributionCurve) ? QColor(230, 180, 0)
                                                                             : QColor(124, 149, 164);
    else if (m_pProperty->HasOption(CSplineProperty::kHighlightCurve))
        colour = QColor(180, 0, 180);
    // One sample for each pixel column; at least two, as the step divides by the count less one.
    const int nSamples = std::max(2, width());
    QPainterPath path;
    for (int i = 0; i < nSamples; ++i)
    {
        const float fX = float(i) / float(nSamples - 1);
        const QPointF point = ToPixels(fX, curve.Evaluate(fX));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    painter.setPen(QPen(colour, 2.0, m_bAlongParent ? Qt::DashLine : Qt::SolidLine));
    painter.drawPath(path);

    // A drawn curve is edited through its table, so it shows no point handles.
    if (curve.IsDrawMode())
        return;
    const std::vector<ZelBezierSpline::SControlPoint>& aPoints = curve.GetControlPoints();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < int(aPoints.size()); ++i)
    {
        const QPointF centre = ToPixels(aPoints[size_t(i)].m_fX, aPoints[size_t(i)].m_fY);
        painter.setBrush(m_setSelection.count(i) != 0 ? kSelectedColor : kPointColor);
        // Squares of 7 pixels centred on the point, painted last so that the curve does not cover
        // them.
        painter.drawRect(QRectF(centre.x() - 3.5, centre.y() - 3.5, 7.0, 7.0));
    }
}
