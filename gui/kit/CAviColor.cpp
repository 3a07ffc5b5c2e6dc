/*
 * Edits a colour property through a swatch button. A click opens the host's picker, which reports
 * back to ColorChanged; a paste or the button's own colour change goes through ColorPasted to the
 * same place. ColorChanged writes the colour to all the properties of the row, and m_bUndoPending
 * decides whether that write also starts an undo step.
 */
#include "gui/kit/CAviColor.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CWidgetKitHost.h"

void CAviColor::Release()
{
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    m_bUndoPending = false;
    CAviProperty::Release();
}

void CAviColor::BuildWidgets(int nDepth, bool bRefresh)
{
    if (!BeginBuild(nDepth, bRefresh))
        return;
    if (m_pPrimaryWidget == nullptr)
    {
        auto* pButton = m_pToolbox->GetWidget<CColorButton>(QString());
        pButton->show();
        connect(pButton, &CColorButton::clicked, this, &CAviColor::ButtonPressed);
        connect(pButton, &CColorButton::pasteColor, this, &CAviColor::ColorPasted);
        connect(pButton, &CColorButton::colorChanged, this, &CAviColor::ColorPasted);
        m_pPrimaryWidget = pButton;
        bRefresh = true;
    }
    // Leaves room at the right end of the value column: 24 pixels where Scaled(20) is 20.
    m_pPrimaryWidget->setGeometry(ValueArea(5).adjusted(0, 0, -(CScrollableToolbox::Scaled(20) + 4), 0));
    m_pPrimaryWidget->setEnabled(GetProperty()->IsEnabled());
    m_pPrimaryWidget->lower();
    if (bRefresh)
        static_cast<CColorButton*>(m_pPrimaryWidget)->SetColorABGR(std::uint32_t(GetProperty()->GetRawValue()));
    EndBuild();
}

void CAviColor::ButtonPressed()
{
    if (m_bWidgetsNotLive)
        return;
    auto* pButton = static_cast<CColorButton*>(m_pPrimaryWidget);
    if (CWidgetKitHost* pHost = CWidgetKitHost::Get())
        pHost->EditColor(m_strName, pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
    // The next ColorChanged records undo and clears this, so a run of picker changes, such as five
    // colours tried in turn, can be undone in one step.
    m_bUndoPending = true;
}

void CAviColor::ColorChanged(QColor colour)
{
    if (m_bWidgetsNotLive)
        return;
    auto* pButton = static_cast<CColorButton*>(m_pPrimaryWidget);
    pButton->SetColor(colour);
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (m_bUndoPending)
            RecordUndo(pProperty);
        // The value is read back from the button, so it is stored in the same ABGR form that
        // BuildWidgets loads with SetColorABGR.
        pProperty->SetRawValue(qint32(pButton->GetColorABGR()));
        pProperty->GetRawValue();
    }
    // Cleared after the loop, not inside it, so that every selected property gets its undo record
    // and not just the first.
    m_bUndoPending = false;
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CAviColor::ColorPasted(QColor colour)
{
    if (m_bWidgetsNotLive)
        return;
    m_bUndoPending = true;
    ColorChanged(colour);
}
