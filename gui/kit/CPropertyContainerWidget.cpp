/*
 * Sets up a widget whose layout gives its entire area to one frameless CScrollableToolbox, without
 * margins or spacing.
 */
#include "gui/kit/CPropertyContainerWidget.h"

#include "gui/kit/CScrollableToolbox.h"

#include <QVBoxLayout>

CPropertyContainerWidget::CPropertyContainerWidget(QWidget* pParent)
    : QWidget(pParent), m_strTitle(QStringLiteral("Properties"))
{
    setFocusPolicy(Qt::StrongFocus);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pToolbox = new CScrollableToolbox(this);
    m_pToolbox->setFrameStyle(QFrame::NoFrame);
    m_pToolbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pToolbox->SetOption(false);
    pLayout->addWidget(m_pToolbox);
    // The expanding policy lets the sheet grow with its surroundings, but never wider than 1000
    // pixels.
    setMaximumWidth(1000);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CPropertyContainerWidget::~CPropertyContainerWidget() = default;
