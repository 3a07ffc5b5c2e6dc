/*
 * Stacks a tool bar, a wrapping button row and a framed OpenGL viewport in one column, where only
 * the viewport takes up spare height. The constructor does the whole set-up, and the getters hand
 * out the parts for callers to fill.
 */
#include "gui/kit/CDisplaySystemGroupWidget.h"

#include "gui/kit/CFlowLayout.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QToolBar>
#include <QVBoxLayout>

CDisplaySystemGroupWidget::CDisplaySystemGroupWidget(ZelDisplaySystem* pDisplaySystem, QWidget* pParent,
                                                     const QSurfaceFormat& format, CDisplaySystemWidget::EKind eKind)
    : QWidget(pParent)
{
    setObjectName(QStringLiteral("DisplaySystem"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(1);
    pLayout->setContentsMargins(0, 0, 0, 0);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pToolBar->setIconSize(QSize(19, 19));
    m_pToolBar->layout()->setSpacing(1);

    m_pRibbon = new QWidget(this);
    m_pRibbon->setObjectName(QStringLiteral("Ribbon"));
    // The margin of 0 passed here gives way to the 4 pixels set next. Buttons touch sideways,
    // while wrapped rows stand 4 pixels apart.
    auto* pRibbonLayout = new CFlowLayout(m_pRibbon, 0, 0, 4);
    pRibbonLayout->setContentsMargins(4, 4, 4, 4);
    m_pRibbon->setContentsMargins(0, 0, 0, 0);
    m_pRibbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Created without a parent; adding it to pLayout below makes this widget its owner.
    auto* pFrame = new QFrame;
    pFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* pFrameLayout = new QVBoxLayout(pFrame);
    pFrameLayout->setContentsMargins(0, 0, 0, 0);

    m_pDisplayWidget = new CDisplaySystemWidget(pFrame, format, eKind);
    m_pDisplayWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pDisplayWidget->SetDisplaySystem(pDisplaySystem);
    m_pDisplayWidget->setAcceptDrops(true);
    pFrameLayout->addWidget(m_pDisplayWidget);

    pLayout->addWidget(m_pToolBar);
    pLayout->addWidget(m_pRibbon);
    pLayout->addWidget(pFrame);
}

QSize CDisplaySystemGroupWidget::sizeHint() const
{
    return QSize(300, 400);
}

void CDisplaySystemGroupWidget::closeEvent(QCloseEvent* pEvent)
{
    // QWidget's default would accept the close and hide the viewport.
    pEvent->ignore();
}
