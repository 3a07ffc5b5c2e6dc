/*
 * Shows a boolean property as a check box and writes a click back to all the properties of the
 * row. BuildWidgets moves the value from property to box, and Checked moves it the other way; the
 * m_bWidgetsNotLive flag keeps the first from setting off the second.
 */
#include "gui/kit/CAviCheckbox.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QCheckBox>

void CAviCheckbox::Release()
{
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    CAviProperty::Release();
}

void CAviCheckbox::BuildWidgets(int nDepth, bool bRefresh)
{
    if (!BeginBuild(nDepth, bRefresh))
        return;
    if (m_pPrimaryWidget == nullptr)
    {
        auto* pBox = m_pToolbox->GetWidget<QCheckBox>(QString());
        pBox->show();
        connect(pBox, &QCheckBox::stateChanged, this, &CAviCheckbox::Checked);
        m_pPrimaryWidget = pBox;
        // A box just taken from the toolbox does not show this property's value yet, so the value
        // must be loaded even if no refresh was asked for.
        bRefresh = true;
    }
    QRect area = ValueArea(4);
    area.setRight(area.left() + CScrollableToolbox::Scaled(23));
    m_pPrimaryWidget->setGeometry(area);
    m_pPrimaryWidget->setEnabled(GetProperty()->IsEnabled());
    m_pPrimaryWidget->lower();
    // setChecked emits stateChanged when the state differs. BeginBuild has raised
    // m_bWidgetsNotLive by now, so Checked ignores that signal and no undo step is recorded.
    if (bRefresh)
        static_cast<QCheckBox*>(m_pPrimaryWidget)->setChecked(GetProperty()->GetBool());
    EndBuild();
}

void CAviCheckbox::Checked(int nState)
{
    if (m_bWidgetsNotLive)
        return;
    for (ZelProperty* pProperty : m_apProperties)
    {
        // The undo step must come before SetBool, while the property still holds its old value.
        RecordUndo(pProperty);
        pProperty->SetBool(nState != 0);
        pProperty->Update();
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
}
