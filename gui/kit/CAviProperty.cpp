/*
 * Provides the common base of the property rows: painting of labels and group frames, placing of
 * widgets, undo, copying, and conversion between slider positions and values. A row may stand for
 * the same property of several selected objects; the first one supplies what is shown, while edits
 * go to all of them. Derived rows start their BuildWidgets with BeginBuild, which hides or shows
 * their widgets and deals with groups itself. While widgets are being filled, m_bWidgetsNotLive is
 * true, and the slots return early on it so that loading a value is not taken for a user's edit.
 */
#include "gui/kit/CAviProperty.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace
{

// Both bounds of the property's clamp, a curve property's own when it is one.
bool FiniteClamp(ZelProperty* pProperty, float& fMinimum, float& fMaximum)
{
    // The casts rely on the IsSplineProperty test. GetClamp fills in the bounds and returns flags
    // telling which of them exist; a property with just a minimum fails the test below.
    const int nClamp = pProperty->IsSplineProperty()
                           ? static_cast<CSplineProperty*>(pProperty)->GetClamp(fMinimum, fMaximum)
                           : pProperty->GetClamp(fMinimum, fMaximum);
    return (nClamp & ZelProperty::kHasMinimum) != 0 && (nClamp & ZelProperty::kHasMaximum) != 0;
}

} // namespace

CAviProperty::CAviProperty() = default;

// Copies the pointers, not the properties, so the properties must outlive the row's use of them,
// up to the next SetProperties or Release.
void CAviProperty::SetProperties(const std::vector<ZelProperty*>& apProperties)
{
    m_apProperties = apProperties;
}

ZelProperty* CAviProperty::GetProperty()
{
    return m_apProperties.empty() ? nullptr : m_apProperties.front();
}

// With bWithChildren, a group whose own property is disabled or absent still counts as enabled if
// a row at any level below it is, which keeps its title from being greyed.
bool CAviProperty::IsEnabled(bool bWithChildren)
{
    ZelProperty* pProperty = GetProperty();
    if (pProperty != nullptr && pProperty->IsEnabled())
        return true;
    if (!bWithChildren)
        return false;
    for (CScrollableToolboxItem* pChild : m_apChildren)
    {
        auto* pRow = qobject_cast<CAviProperty*>(pChild);
        if (pRow != nullptr && pRow->IsEnabled(true))
            return true;
    }
    return false;
}

// Returns the row to its unbound state. The element mark is cleared too, so a row used again does
// not show a delete button by mistake.
void CAviProperty::Release()
{
    m_apProperties.clear();
    m_bMultiPropertyElement = false;
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    CScrollableToolboxItem::Release();
}

void CAviProperty::PaintBackground(QPainter* pPainter, int nDepth)
{
    if (m_whole.bottom() <= m_pToolbox->GetVisibleTop() || m_whole.top() >= m_pToolbox->GetVisibleBottom())
        return;
    // A row without open children has no group frame to draw, so the base class paints it.
    if (m_apChildren.isEmpty() || m_bCollapsed)
    {
        CScrollableToolboxItem::PaintBackground(pPainter, nDepth);
        return;
    }
    const int nRadius = CScrollableToolbox::Scaled(6);
    QRect r = m_whole;
    if (nDepth == 0 || m_bMultiPropertyElement)
    {
        // Rounded corners of a partly visible group stay outside the view.
        r.setTop(std::max(r.top(), m_pToolbox->GetVisibleTop() - nRadius));
        // With a radius of 6 and a view from 100 to 400, a group reaching from 0 to 1000 is drawn
        // from 94 to 406.
        r.setBottom(std::min(r.bottom(), m_pToolbox->GetVisibleBottom() + nRadius));
        pPainter->save();
        pPainter->setPen(Qt::NoPen);
        if (m_bMultiPropertyElement)
        {
            // Elements end half an indent early on the right, which sets their box apart from the
            // enclosing group.
            r.setRight(r.right() - m_pToolbox->GetIndent() / 2);
            pPainter->setBrush(QColor(0x40, 0x40, 0x40));
        }
        else
        {
            pPainter->setBrush(QColor(0x4f, 0x4f, 0x4f));
        }
        pPainter->drawRoundedRect(r, nRadius, nRadius);
    }
    else
    {
        pPainter->save();
        pPainter->setPen(QColor(0x3d, 0x3d, 0x3d));
        if (nDepth == 1)
            r.setLeft(r.left() - m_pToolbox->GetIndent());
        pPainter->drawLine(r.topLeft(), r.topRight());
    }
    pPainter->restore();
    // The separator style is the one that carries a title here; filled boxes stop at this point.
    if (m_bMultiPropertyElement || nDepth == 0)
        return;
    pPainter->save();
    pPainter->setPen(IsEnabled(true) ? QColor(255, 255, 255, 200 - 10 * nDepth) : QColor(120, 120, 120, 255));
    PaintTitle(pPainter, nDepth);
    pPainter->restore();
}

void CAviProperty::PaintTitle(QPainter* pPainter, int nDepth)
{
    // Deeper titles are smaller and lighter.
    QFont font = pPainter->font();
    // Before scaling, depth 1 gives 12 and depth 3 gives 10, but not less than the painter font's
    // own pixel size. Qt reports -1 for a font sized in points, and then the depth alone decides.
    font.setPixelSize(CScrollableToolbox::Scaled(std::max(font.pixelSize(), 13 - nDepth)));
    // Depth 1 gives 700, depth 2 gives 600, and from depth 3 on the floor of 500 holds.
    font.setWeight(QFont::Weight(std::max(500, (8 - nDepth) * 100)));
    pPainter->setFont(font);
    pPainter->drawText(m_header.translated(0, 3), Qt::AlignLeft | Qt::AlignTop, m_strName);
}

void CAviProperty::PaintForeground(QPainter* pPainter)
{
    if (!IsHeaderVisible())
        return;
    pPainter->save();
    QRect label = m_header;
    label.setRight(label.left() + m_pToolbox->GetLabelTextWidth());
    const bool bEnabled = IsEnabled(true);
    const bool bEditColors = m_pToolbox->UsesEditModeColors();
    // The order is the priority: disabled wins over hovered, and hovered over highlighted. If no
    // case applies, the painter's current pen is kept.
    if (!bEnabled)
        pPainter->setPen(QColor(120, 120, 120));
    else if (m_pToolbox->GetHoveredItem() == this)
        pPainter->setPen(bEditColors ? QColor(212, 221, 211) : QColor(211, 172, 125));
    else if (m_pToolbox->GetHighlightedItem() == this)
        pPainter->setPen(QColor(255, 255, 0));
    else if (bEditColors)
        pPainter->setPen(QColor(211, 172, 125));
    pPainter->drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       pPainter->fontMetrics().elidedText(m_strName, Qt::ElideRight, label.width()));
    pPainter->restore();
    if (m_strSecondaryText.isEmpty())
        return;
    QRect secondary = m_header;
    // The secondary text fills the gap between the label text, plus 5 pixels, and the start of the
    // value column.
    secondary.setLeft(m_header.left() + m_pToolbox->GetLabelTextWidth() + 5);
    secondary.setRight(m_header.left() + m_pToolbox->GetLabelColumn());
    pPainter->save();
    QColor colour(210, 210, 210);
    if (!bEnabled)
        colour = QColor(120, 120, 120);
    else if (m_pToolbox->GetHoveredItem() == this)
        colour = Qt::white;
    else if (m_pToolbox->GetHighlightedItem() == this)
        colour = Qt::yellow;
    pPainter->setPen(colour);
    pPainter->drawText(secondary, Qt::AlignCenter | Qt::TextSingleLine,
                       pPainter->fontMetrics().elidedText(m_strSecondaryText, Qt::ElideRight, secondary.width()));
    pPainter->restore();
}

void CAviProperty::BuildWidgets(int nDepth, bool bRefresh)
{
    m_bWidgetsNotLive = true;
    if (m_bMultiPropertyElement)
    {
        // The delete button sits in m_pPrimaryWidget, so it is created once and then just moved on
        // later builds. The slot of a marked row is thus taken and cannot also hold an editor.
        if (m_pPrimaryWidget == nullptr)
        {
            auto* pDelete = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("PropertyDelete"));
            pDelete->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
            pDelete->show();
            connect(pDelete, &QPushButton::clicked, this, &CAviProperty::PressedMultipropDelete);
            m_pPrimaryWidget = pDelete;
        }
        // The same place as the plus button of a group head: with a size of 16 and a header ending
        // at 300, it runs from 268 to 284.
        const int nSize = CScrollableToolbox::Scaled(16);
        QRect r;
        r.setLeft(m_header.right() - 2 * nSize);
        r.setRight(r.left() + nSize);
        r.setTop(m_header.bottom() - nSize);
        r.setBottom(m_header.bottom());
        m_pPrimaryWidget->setGeometry(r);
        m_pPrimaryWidget->lower();
    }
    else
    {
        CScrollableToolboxItem::BuildWidgets(nDepth, bRefresh);
    }
    m_bWidgetsNotLive = false;
}

void CAviProperty::PressedMultipropDelete()
{
    if (m_bWidgetsNotLive)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The row number is this item's position among its parent's children, so the children must
    // stay in the same order as the rows of the property. A result of -1, meaning not found, is
    // refused below.
    const int nIndex = m_pParent != nullptr ? int(m_pParent->GetChildren().indexOf(this)) : 0;
    auto* pGroup = qobject_cast<CAviProperty*>(m_pParent);
    if (pGroup != nullptr && nIndex >= 0)
    {
        // The loop runs over the parent's properties, because the rows belong to the group and not
        // to this element. The same index is removed for each selected object.
        for (ZelProperty* pProperty : pGroup->GetProperties())
        {
            if (!pProperty->IsMultiProperty())
                continue;
            auto* pMulti = static_cast<ZelMultiProperty*>(pProperty);
            if (!pMulti->AllowsUserRowEdits() || pMulti->GetRowCount() < 1)
                continue;
            // Recorded before RemoveRow, while the row to be deleted is still there to be saved.
            if (pApp != nullptr)
                pApp->AddUndo(pMulti->GetContainer(), QStringLiteral("multiproperty change"), false);
            pMulti->RemoveRow(nIndex);
        }
    }
    if (pApp != nullptr)
    {
        pApp->RequestPropertyBarRefresh(true, true);
        pApp->RequestRedraw();
    }
}

void CAviProperty::CaptureRecord(ZelProperty* pProperty, std::vector<SCopiedProperty>& aRecords)
{
    if (pProperty == nullptr)
        return;
    CapturePropertyValue(pProperty, aRecords);
    // The name goes on the last record, which relies on CapturePropertyValue having just appended
    // one. The null test above matters for the same reason: with nothing appended, back() would
    // rename a foreign record or read an empty vector.
    aRecords.back().m_strName = pProperty->GetEditorName();
}

void CAviProperty::CopyTo(std::vector<SCopiedProperty>& aRecords)
{
    // Only the first property is copied, even when several objects are selected. Its record comes
    // ahead of those the base class adds.
    CaptureRecord(GetProperty(), aRecords);
    CScrollableToolboxItem::CopyTo(aRecords);
}

bool CAviProperty::ShowWidgetsInView(bool bInView, bool& bRefresh, QWidget* pSecondWidget)
{
    if (!bInView)
    {
        if (m_pPrimaryWidget != nullptr)
            m_pPrimaryWidget->hide();
        if (pSecondWidget != nullptr)
            pSecondWidget->hide();
        // A refresh that arrives while the row is out of view is remembered, not lost. When the
        // row scrolls back in with bRefresh false, the flag turns it to true and the stale value
        // is reloaded.
        m_bRefreshPending = m_bRefreshPending || bRefresh;
        return false;
    }
    if (m_pPrimaryWidget != nullptr)
        m_pPrimaryWidget->show();
    if (pSecondWidget != nullptr)
        pSecondWidget->show();
    bRefresh = bRefresh || m_bRefreshPending;
    m_bRefreshPending = false;
    // Left raised on purpose: the caller fills its widgets next and must lower it when finished,
    // or its slots stay deaf.
    m_bWidgetsNotLive = true;
    return true;
}

// True means the caller should go on to build its editor: the header is in view and this is a
// childless row below the top level with a property behind it. False means the work is already
// done and the caller must return. A remembered refresh comes back through bRefresh.
bool CAviProperty::BeginBuild(int nDepth, bool& bRefresh, QWidget* pSecondWidget)
{
    if (!ShowWidgetsInView(IsHeaderVisible(), bRefresh, pSecondWidget))
        return false;
    if (nDepth < 1 || !m_apChildren.isEmpty() || m_apProperties.empty())
    {
        // The class name is needed. A plain virtual call would enter the derived BuildWidgets,
        // which calls BeginBuild again, without end.
        CAviProperty::BuildWidgets(nDepth, bRefresh);
        m_bWidgetsNotLive = false;
        return false;
    }
    return true;
}

// The part of the header right of the label column, one pixel in at top and bottom. With a header
// starting at x = 10, a label column of 120 and a gap of 5, the area starts at 135.
QRect CAviProperty::ValueArea(int nLeftGap) const
{
    return m_header.adjusted(m_pToolbox->GetLabelColumn() + nLeftGap, 1,
                             -(m_pToolbox->GetRightMargin() + g_nValueMargin), -1);
}

// Must be called before the property is changed. Without an application object the edit goes ahead
// with no undo step.
void CAviProperty::RecordUndo(ZelProperty* pProperty)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pProperty->GetContainer(), QStringLiteral("property change"), false);
}

bool CAviProperty::HasFiniteRange(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    const bool bBounded = FiniteClamp(pProperty, fMinimum, fMaximum);
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        const float fValue = pSpline->GetBaseValue();
        // A curve property also needs its base value inside the clamp: with bounds 0 and 1 and a
        // base of 1.5, no slider position could show it.
        return !pSpline->HasOption(CSplineProperty::kVarianceInUse) && bBounded && fValue >= fMinimum &&
               fValue <= fMaximum;
    }
    return pProperty->GetType() == PT_REAL && bBounded;
}

float CAviProperty::SliderToValue(ZelProperty* pProperty, QSlider* pSlider)
{
    if (pProperty == nullptr || pSlider == nullptr)
        return 0.0f;
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    // Equal or reversed bounds are refused here, which also keeps the division below from dividing
    // by zero. The 0 returned for a refusal looks the same as a real value of 0.
    if (!FiniteClamp(pProperty, fMinimum, fMaximum) || fMaximum <= fMinimum || pSlider->maximum() <= pSlider->minimum())
        return 0.0f;
    // For a slider from 0 to 100 standing at 25 and a clamp from 2 to 10, this gives 0.25 * 8 + 2
    // = 4.
    const float fValue = float(pSlider->value() - pSlider->minimum()) / float(pSlider->maximum() - pSlider->minimum()) *
                             (fMaximum - fMinimum) +
                         fMinimum;
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        // Commits only a changed value.
        pSpline->SetValue(fValue);
        return fValue;
    }
    if (pProperty->GetType() != PT_REAL)
        return 0.0f;
    pProperty->SetReal(fValue);
    pProperty->Update();
    return fValue;
}

void CAviProperty::ValueToSlider(ZelProperty* pProperty, QSlider* pSlider)
{
    if (pProperty == nullptr || pSlider == nullptr)
        return;
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    if (!FiniteClamp(pProperty, fMinimum, fMaximum) || fMaximum <= fMinimum)
        return;
    float fValue = 0.0f;
    if (pProperty->IsSplineProperty())
        fValue = static_cast<CSplineProperty*>(pProperty)->GetBaseValue();
    else if (pProperty->GetType() == PT_REAL)
        fValue = pProperty->GetFloat();
    else
        return;
    // The inverse of SliderToValue: 4 in a clamp from 2 to 10 on a slider from 0 to 100 gives
    // 25.5, cut to 25. Adding 0.5 rounds to the nearest step for positions of zero and above. A
    // changed position emits valueChanged, so a row connected to that signal needs its guard flag
    // raised here.
    pSlider->setValue(int((fValue - fMinimum) / (fMaximum - fMinimum) * float(pSlider->maximum() - pSlider->minimum()) +
                          float(pSlider->minimum()) + 0.5f));
    // The slider moves in whole steps, so the tooltip carries the value itself, to six significant
    // digits.
    pSlider->setToolTip(QString::number(double(fValue), 'g', 6));
}
