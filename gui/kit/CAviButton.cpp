#include "gui/kit/CAviButton.h"

#include "framework/ZelProperty.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QPushButton>

void CAviButton::Release()
{
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    CAviProperty::Release();
}

void CAviButton::PaintForeground(QPainter* pPainter)
{
    // A text action shows its name beside the button; a boolean one has it on the button.
    ZelProperty* pProperty = GetProperty();
    if (pProperty != nullptr && pProperty->GetType() == PT_STRING)
        CAviProperty::PaintForeground(pPainter);
}

void CAviButton::BuildWidgets(int nDepth, bool bRefresh)
{
    if (!BeginBuild(nDepth, bRefresh))
        return;
    if (m_pPrimaryWidget == nullptr)
    {
        auto* pButton = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("PropertyButton"));
        pButton->setText(m_strName);
        pButton->show();
        connect(pButton, &QPushButton::clicked, this, &CAviButton::Pressed);
        m_pPrimaryWidget = pButton;
    }
    m_pPrimaryWidget->setGeometry(ValueArea(5).adjusted(0, 0, -(CScrollableToolbox::Scaled(20) + 4), 0));
    m_pPrimaryWidget->setEnabled(GetProperty()->IsEnabled());
    m_pPrimaryWidget->lower();
    ZelProperty* pProperty = GetProperty();
    if (pProperty->GetType() == PT_STRING)
        static_cast<QPushButton*>(m_pPrimaryWidget)->setText(pProperty->GetString());
    EndBuild();
}

void CAviButton::Pressed()
{
    if (m_bWidgetsNotLive)
        return;
    for (ZelProperty* pProperty : m_apProperties)
        m_pToolbox->QueueButtonToggle(pProperty);
}
