/*
 * Stacks a tool button above a word-wrapped label and keeps the widget tall enough for both at its
 * current width.
 */
#include "gui/generation/CTemplateButton.h"

#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

CTemplateButton::CTemplateButton(QWidget* pParent)
    : QWidget(pParent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setContentsMargins(0, 0, 0, 0);
    setObjectName(QStringLiteral("NewTemplateButton"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pButton = new QToolButton(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_pLabel->setWordWrap(true);
    pLayout->addWidget(m_pButton, 0);
    // The label alone stretches, so spare height goes below the icon.
    pLayout->addWidget(m_pLabel, 1);
}

void CTemplateButton::resizeEvent(QResizeEvent* pEvent)
{
    // The wrapped name always fits below the icon.
    const int nLabelHeight = m_pLabel->heightForWidth(width());
    // The height of wrapped text depends on the width, so it is worked out again at every resize.
    m_pLabel->setMinimumHeight(nLabelHeight);
    setMinimumHeight(m_pButton->height() + nLabelHeight);
    updateGeometry();
    QWidget::resizeEvent(pEvent);
}
