/*
 * Keeps a thumb wheel and a spin box working on one number, which lives in the spin box alone.
 * Wheel movement is added to the spin box, whose change signal then raises ValueChanged, so
 * typing, dragging and resetting all reach listeners by the same path.
 */
#include "gui/kit/CThumbWheelNumber.h"

#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CThumbWheel.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <cfloat>

CThumbWheelNumber::CThumbWheelNumber(QWidget* pParent) : QWidget(pParent), m_fResetDefault(FLT_MAX)
{
    setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(5);
    m_pWheel = new CThumbWheel(this);
    m_pSpinBox = new CDoubleSpinBox(this);
    m_pSpinBox->setDecimals(3);
    m_pSpinBox->setSingleStep(0.001);
    m_pReset = new QToolButton(this);
    m_pReset->setObjectName(QStringLiteral("ThumbwheelReset"));
    m_pReset->setIcon(CSVGIconEngine::Icon(QStringLiteral("clock-counter-clockwise")));
    m_pReset->hide();
    pLayout->addWidget(m_pWheel);
    pLayout->addWidget(m_pSpinBox);
    pLayout->addWidget(m_pReset);
    connect(m_pWheel, &CThumbWheel::SignalValueChanged, this, &CThumbWheelNumber::ThumbWheelChanged);
    connect(m_pSpinBox, &QDoubleSpinBox::valueChanged, this, &CThumbWheelNumber::SpinBoxChanged);
    connect(m_pReset, &QToolButton::clicked, this, &CThumbWheelNumber::Reset);
}

float CThumbWheelNumber::GetValue() const
{
    return float(m_pSpinBox->value());
}

void CThumbWheelNumber::SetDoubleSpinRange(float fMinimum, float fMaximum)
{
    m_pSpinBox->setMinimum(fMinimum);
    m_pSpinBox->setMaximum(fMaximum);
}

// Without bDefault the earlier default stays in place. The wheel state is cleared too, which would
// cut off a drag in progress.
void CThumbWheelNumber::SetValue(float fValue, bool bDefault)
{
    m_pSpinBox->setValue(fValue);
    if (bDefault)
    {
        m_fResetDefault = fValue;
        m_pReset->setVisible(fValue != FLT_MAX);
    }
    m_pWheel->ResetState();
}

// Writes to the spin box directly, because SetValue would reset the wheel in the middle of its
// drag. A move of 25 pixels adds 0.25, and the sum is held within the spin box's range.
void CThumbWheelNumber::ThumbWheelChanged(int iSteps)
{
    // The wheel reports pixels; one pixel is a hundredth.
    const float fValue = float(m_pSpinBox->value()) + float(iSteps) / 100.0f;
    float fMinimum = 0.0f;
    float fMaximum = 0.0f;
    m_pSpinBox->GetRange(fMinimum, fMaximum);
    m_pSpinBox->setValue(std::clamp(fValue, fMinimum, fMaximum));
}

void CThumbWheelNumber::SpinBoxChanged(double /*dValue*/)
{
    emit ValueChanged();
}

// The button is hidden while the default is FLT_MAX, so the user can click it only when there is a
// value to restore.
void CThumbWheelNumber::Reset()
{
    m_pSpinBox->setValue(m_fResetDefault);
}
