/*
 * Opens a patch editor at the mouse pointer from a button in the property sheet. BuildWidgets
 * places the button and enables it only for a single selected property; Pressed checks that again,
 * replaces any open dialog and asks the application for a redraw and a property bar refresh.
 */
#include "gui/kit/CAviUvPatchButton.h"

#include "framework/CUvPatchProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CUvPatchDialog.h"
#include "gui/kit/KeepWidgetOnScreen.h"

#include <QCursor>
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

CUvPatchDialog* CAviUvPatchButton::GetDialog() const
{
    return m_pDialog;
}

void CAviUvPatchButton::Pressed()
{
    if (m_bWidgetsNotLive || m_apProperties.size() != 1 || m_pPrimaryWidget == nullptr)
        return;
    auto* pPatch = dynamic_cast<CUvPatchProperty*>(m_apProperties.front());
    if (pPatch == nullptr)
        return;
    // Deleting null is harmless, and deleting an open dialog also clears the QPointer. The new
    // dialog is a child of the button, so it cannot outlive it.
    delete m_pDialog;
    m_pDialog = new CUvPatchDialog(pPatch, m_pPrimaryWidget);
    // The pooled button outlives many presses: each dialog goes when it closes.
    m_pDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_pDialog->Refresh();
    // Position and size are settled before KeepWidgetOnScreen, which needs the final rectangle,
    // and the dialog is shown only after that.
    m_pDialog->move(QCursor::pos());
    m_pDialog->adjustSize();
    KeepWidgetOnScreen(m_pDialog);
    m_pDialog->show();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(false, false);
    }
}
