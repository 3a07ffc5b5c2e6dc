/*
 * Shows one number in a spin box, with a slider or a thumb wheel beside it, and turns their
 * signals into edits of the row's properties. The widgets come from the toolbox, are wired to the
 * row's slots and then placed; Release drops the pointers again. Two flags steer the slots:
 * m_bWidgetsNotLive mutes them while the row itself changes or gives up widgets, and m_bSpinning
 * lets ValueChanged commit only during a drag. StartSpin must therefore come before the values of
 * a drag, and EndSpin after them.
 */
#include "gui/properties/CAviValueRow.h"

#include "framework/ZelProperty.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/properties/NumberRowEdits.h"

#include <cfloat>

void CAviValueRow::Release()
{
    // Raised before the pointers are dropped, so a signal that still arrives from a widget finds
    // the slots here muted.
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    m_pThumbWheel = nullptr;
    m_pSlider = nullptr;
    m_bSpinning = false;
    CAviProperty::Release();
}

QWidget* CAviValueRow::GetFocusWidget()
{
    return m_pPrimaryWidget;
}

CDoubleSpinBox* CAviValueRow::GetSpinBox() const
{
    // Gives null both when there is no main widget and when it is of another class, so callers
    // test the result.
    return qobject_cast<CDoubleSpinBox*>(m_pPrimaryWidget);
}

CDoubleSpinBox* CAviValueRow::TakeSpinBox(bool bWhole)
{
    auto* pSpin = m_pToolbox->GetWidget<CDoubleSpinBox>(QString());
    if (bWhole)
    {
        pSpin->setSingleStep(1.0);
        pSpin->setDecimals(0);
        // Both limits fit a signed 32-bit integer, and a double holds them exactly.
        pSpin->setRange(-2147483647.0, 2147483647.0);
    }
    else
    {
        pSpin->setSingleStep(0.001);
        pSpin->setDecimals(3);
        // Keeps whatever is typed within what a float can hold.
        pSpin->setRange(-double(FLT_MAX), double(FLT_MAX));
    }
    // Connected after the range is set, so a value clamped by setRange does not come back as an
    // edit. EditingFinished is pure virtual here; the connection calls the derived row's override.
    connect(pSpin, &CDoubleSpinBox::editingFinished, this, &CAviValueRow::EditingFinished);
    connect(pSpin, &CDoubleSpinBox::valueChanged, this, &CAviValueRow::ValueChanged);
    connect(pSpin, &CDoubleSpinBox::StartSpin, this, &CAviValueRow::StartSpin);
    connect(pSpin, &CDoubleSpinBox::EndSpin, this, &CAviValueRow::EndSpin);
    pSpin->show();
    m_pPrimaryWidget = pSpin;
    return pSpin;
}

void CAviValueRow::TakeSliderOrWheel(bool bSlider)
{
    if (bSlider)
    {
        m_pSlider = m_pToolbox->GetWidget<CClickSlider>(QString());
        // Lets eventFilter see the slider's events before the slider does.
        m_pSlider->installEventFilter(this);
        m_pSlider->setRange(0, 1000);
        m_pSlider->setOrientation(Qt::Horizontal);
        // SlotSliderMoved relies on tracking: without it valueChanged would come only when the
        // handle is let go.
        m_pSlider->setTracking(true);
        m_pSlider->setPageStep(250);
        connect(m_pSlider, &QSlider::valueChanged, this, &CAviValueRow::SlotSliderMoved);
        connect(m_pSlider, &QSlider::sliderPressed, this, &CAviValueRow::StartSpin);
        connect(m_pSlider, &QSlider::sliderReleased, this, &CAviValueRow::EndSpin);
        m_pSlider->show();
        return;
    }
    m_pThumbWheel = m_pToolbox->GetWidget<CThumbWheel>(QString());
    connect(m_pThumbWheel, &CThumbWheel::SignalValueChanged, this, &CAviValueRow::SlotThumbWheelMoved);
    connect(m_pThumbWheel, &CThumbWheel::SignalStartSpin, this, &CAviValueRow::StartSpin);
    connect(m_pThumbWheel, &CThumbWheel::SignalEndSpin, this, &CAviValueRow::EndSpin);
    m_pThumbWheel->show();
}

SNumberRowLayout CAviValueRow::PlaceValueWidgets(const QRect& area, bool bEnabled)
{
    const SNumberRowLayout layout = NumberRowLayout(area);
    QWidget* pBeside = m_pSlider != nullptr ? static_cast<QWidget*>(m_pSlider) : m_pThumbWheel;
    if (m_pPrimaryWidget != nullptr)
    {
        QRect box = area;
        // With an area ending at 300, a box width of 80 and a tail of 20, the box runs from 220 to
        // 276 and the widget beside it ends at 216. With nothing beside it, the box starts at the
        // area's left edge.
        if (pBeside != nullptr)
            box.setLeft(area.right() - layout.m_nBoxWidth);
        box.setRight(area.right() - layout.m_nTail - 4);
        m_pPrimaryWidget->setGeometry(box);
        m_pPrimaryWidget->setEnabled(bEnabled);
        m_pPrimaryWidget->lower();
    }
    if (pBeside != nullptr)
    {
        QRect beside = area;
        beside.setRight(area.right() - layout.m_nBoxWidth - 4);
        if (pBeside == m_pThumbWheel)
            beside.translate(0, CScrollableToolbox::Scaled(4));
        pBeside->setGeometry(beside);
        // Hides the slider or wheel when the row is too narrow; the box keeps its width.
        pBeside->setVisible(layout.m_bSliderFits);
        pBeside->setEnabled(bEnabled);
        pBeside->lower();
    }
    return layout;
}

bool CAviValueRow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (IsWheelOverSlider(pWatched, pEvent))
        return true;
    return CAviProperty::eventFilter(pWatched, pEvent);
}

void CAviValueRow::ValueChanged(double /*dValue*/)
{
    // Outside a drag the value is committed by editingFinished, so intermediate values are ignored
    // here.
    if (m_bWidgetsNotLive || !m_bSpinning)
        return;
    EditingFinished();
}

void CAviValueRow::StartSpin()
{
    if (m_bWidgetsNotLive)
        return;
    // Recorded before m_bSpinning lets ValueChanged commit, so the step precedes the drag's first
    // change.
    RecordRowUndo(m_apProperties, QStringLiteral("property change"));
    m_bSpinning = true;
}

void CAviValueRow::EndSpin()
{
    if (m_bWidgetsNotLive)
        return;
    m_bSpinning = false;
}

void CAviValueRow::SlotSliderMoved(int /*nPosition*/)
{
    CDoubleSpinBox* pSpin = GetSpinBox();
    if (m_bWidgetsNotLive || m_pSlider == nullptr || pSpin == nullptr)
        return;
    float fValue = 0.0f;
    for (ZelProperty* pProperty : m_apProperties)
    {
        // Each property works out its own value from the slider position; the spin box then shows
        // the last one's.
        fValue = SliderToValue(pProperty, m_pSlider);
        pProperty->GetReal();
    }
    CancelActiveCompute();
    // Without the flag, setValue during a drag would reach EditingFinished through ValueChanged
    // and commit the same move again. Clearing it afterwards is right because the test above
    // returned if it was already set.
    m_bWidgetsNotLive = true;
    pSpin->setValue(double(fValue));
    m_bWidgetsNotLive = false;
    // The tree shows the new value while the slider moves.
    RequestRowRedraw();
}
