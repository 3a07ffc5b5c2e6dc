/*
 * Wraps a horizontal slider whose positions run from 0 to 100000 and turns a real value into one
 * of them. SliderChanged follows user drags and the reset button, while SetValue moves the handle
 * without emitting it.
 */
#include "gui/kit/CSmartSlider.h"

#include "gui/kit/CClickSlider.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

CSmartSlider::CSmartSlider(QWidget* pParent, float fMinimum, float fMaximum)
    : QWidget(pParent), m_fMinimum(fMinimum), m_fMaximum(fMaximum)
{
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pSlider = new CClickSlider(Qt::Horizontal, this);
    m_pSlider->setRange(0, 100000);
    m_pSlider->setSingleStep(1);
    m_pSlider->setValue(0);
    auto* pReset = new QToolButton(this);
    pReset->setText(QStringLiteral("R"));
    pLayout->addWidget(m_pSlider);
    pLayout->addWidget(pReset);
    connect(m_pSlider, &QSlider::sliderMoved, this, &CSmartSlider::SliderMoved);
    connect(pReset, &QToolButton::clicked, this, &CSmartSlider::Reset);
}

// Clamps first, so an outside value lands on the nearer end; in a range of -1 to 1, 0 becomes
// position 50000.
void CSmartSlider::SetValue(float fValue)
{
    const float fClamped = std::clamp(fValue, m_fMinimum, m_fMaximum);
    m_pSlider->setValue(int((fClamped - m_fMinimum) / (m_fMaximum - m_fMinimum) * 100000.0f));
}

void CSmartSlider::SliderMoved(int /*nPosition*/)
{
    emit SliderChanged();
}

void CSmartSlider::Reset()
{
    SetValue(0.0f);
    emit SliderChanged();
}
