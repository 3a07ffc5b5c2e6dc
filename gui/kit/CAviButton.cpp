#include "gui/kit/CAviButton.h"

#include "framework/ZelProperty.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QPushButton>

#include <algorithm>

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
    auto* pButton = static_cast<QPushButton*>(m_pPrimaryWidget);
    ZelProperty* pProperty = GetProperty();
    if (pProperty->GetType() == PT_STRING)
        pButton->setText(pProperty->GetString());
    QRect area = ValueArea(5).adjusted(0, 0, -(CScrollableToolbox::Scaled(20) + 4), 0);
    if (pProperty->GetType() != PT_STRING)
    {
        // The name is on the button and nothing is painted beside it: a name longer than the value
        // column takes the empty label column too rather than being cut at both ends.
        const int nNeeded = pButton->fontMetrics().horizontalAdvance(pButton->text()) + 12;
        if (area.width() < nNeeded)
            area.setLeft(std::max(m_header.left() + 4, area.right() + 1 - nNeeded));
    }
    pButton->setGeometry(area);
    pButton->setEnabled(pProperty->IsEnabled());
    pButton->lower();
    EndBuild();
}

void CAviButton::Pressed()
{
    if (m_bWidgetsNotLive)
        return;
    for (ZelProperty* pProperty : m_apProperties)
        m_pToolbox->QueueButtonToggle(pProperty);
}
