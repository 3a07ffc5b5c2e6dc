/*
 * Builds a radio button for one value of an enumerated property and writes that value to every
 * selected object when it is clicked. BuildWidgets borrows a button from the toolbox, labels it
 * from the enumeration and checks it when the property holds this row's value. OnClick sets the
 * value, then corrects the sibling rows directly, because Qt's own exclusivity is switched off.
 */
#include "gui/kit/CAviRadio.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QRadioButton>

void CAviRadio::Release()
{
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    CAviProperty::Release();
}

void CAviRadio::BuildWidgets(int nDepth, bool bRefresh)
{
    if (!BeginBuild(nDepth, bRefresh))
        return;
    ZelProperty* pProperty = GetProperty();
    if (m_pPrimaryWidget == nullptr)
    {
        auto* pButton = m_pToolbox->GetWidget<QRadioButton>(QString());
        // Rows of one property check themselves from the property; Qt's grouping would fight that.
        pButton->setAutoExclusive(false);
        QStringList astrNames;
        QList<qint32> anValues;
        pProperty->GetEnumeration(astrNames, anValues);
        // Without a value list the value itself is the name's index. With values 10, 20, 40, a row
        // for 20 takes the second name; an unlisted value falls back to the first.
        qsizetype nIndex = anValues.isEmpty() ? qsizetype(m_nValue) : anValues.indexOf(m_nValue);
        if (nIndex < 0 || nIndex >= astrNames.size())
            nIndex = 0;
        pButton->setText(nIndex < astrNames.size() ? astrNames[nIndex] : QString());
        pButton->show();
        connect(pButton, &QRadioButton::clicked, this, &CAviRadio::OnClick);
        m_pPrimaryWidget = pButton;
        bRefresh = true;
    }
    m_pPrimaryWidget->setGeometry(ValueArea(5));
    m_pPrimaryWidget->setEnabled(pProperty->IsEnabled());
    m_pPrimaryWidget->lower();
    if (bRefresh)
        static_cast<QRadioButton*>(m_pPrimaryWidget)->setChecked(pProperty->GetInt() == m_nValue);
    EndBuild();
}

void CAviRadio::OnClick()
{
    if (m_bWidgetsNotLive)
        return;
    for (ZelProperty* pProperty : m_apProperties)
    {
        RecordUndo(pProperty);
        pProperty->SetInt(m_nValue);
        pProperty->GetInt();
    }
    // The other choices of the same property follow at once.
    const qint32 nNow = GetProperty()->GetInt();
    const QList<CScrollableToolboxItem*> apSiblings =
        m_pParent != nullptr ? m_pParent->GetChildren() : QList<CScrollableToolboxItem*>{this};
    for (CScrollableToolboxItem* pSibling : apSiblings)
    {
        auto* pRadio = qobject_cast<CAviRadio*>(pSibling);
        // Only rows of the same property that currently have a button are touched. setChecked does
        // not emit clicked, so OnClick is not entered again.
        if (pRadio != nullptr && pRadio->GetProperty() == GetProperty() && pRadio->m_pPrimaryWidget != nullptr)
            static_cast<QRadioButton*>(pRadio->m_pPrimaryWidget)->setChecked(nNow == pRadio->m_nValue);
    }
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(false, false);
    }
}
