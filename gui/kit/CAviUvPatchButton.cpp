#include "gui/kit/CAviUvPatchButton.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QPushButton>

void CAviUvPatchButton::Release()
{
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    CAviProperty::Release();
}

void CAviUvPatchButton::BuildWidgets(int nDepth, bool bRefresh)
{
    if (!BeginBuild(nDepth, bRefresh))
        return;
    if (m_pPrimaryWidget == nullptr)
    {
        auto* pButton = m_pToolbox->GetWidget<QPushButton>(QString());
        pButton->setText(m_strName);
        pButton->show();
        connect(pButton, &QPushButton::clicked, this, &CAviUvPatchButton::Pressed);
        m_pPrimaryWidget = pButton;
    }
    QRect area = ValueArea(5);
    // The patch button spans the label column too: the row paints no label.
    area.setLeft(m_pToolbox->GetLabelColumn() + 5);
    m_pPrimaryWidget->setGeometry(area);
    m_pPrimaryWidget->setEnabled(m_apProperties.size() == 1);
    m_pPrimaryWidget->lower();
    EndBuild();
}

void CAviUvPatchButton::Pressed()
{
    if (m_bWidgetsNotLive || m_apProperties.size() != 1)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    ZelSysApp::PrintMessage(pApp, "<warning>The UV patch editor is not available yet.\n");
    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(false, false);
    }
}
