/*
 * Draws the head of a repeatable group and adds or removes rows in the matching group of each
 * selected object. BuildWidgets places the plus and minus buttons and marks the child rows as
 * elements, which makes CAviProperty give them a delete button of their own. The plus button is
 * kept in m_pPrimaryWidget and the minus button in m_pMinus, so the shared show and hide code has
 * to be handed the second one. Both press handlers work on the properties first and then ask the
 * application to redraw and refresh.
 */
#include "gui/kit/CAviMultiGroup.h"

#include "framework/ZelMultiProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CScrollableToolbox.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>

void CAviMultiGroup::Release()
{
    m_bWidgetsNotLive = true;
    m_pPrimaryWidget = nullptr;
    m_pMinus = nullptr;
    CAviProperty::Release();
}

QPushButton* CAviMultiGroup::GetPlusButton() const
{
    return static_cast<QPushButton*>(m_pPrimaryWidget);
}

// Children that are not CAviProperty rows are passed over. The mark has to be set again after a
// row is released, because Release clears it.
void CAviMultiGroup::MarkElements()
{
    for (CScrollableToolboxItem* pChild : m_apChildren)
    {
        if (auto* pRow = qobject_cast<CAviProperty*>(pChild))
            pRow->SetMultiPropertyElement(true);
    }
}

void CAviMultiGroup::PaintBackground(QPainter* pPainter, int nDepth)
{
    pPainter->save();
    pPainter->setPen(QColor(0x3d, 0x3d, 0x3d));
    QRect r = m_whole;
    // At depth 1 the separator starts one indent further left than the group itself.
    if (nDepth == 1)
        r.setLeft(r.left() - m_pToolbox->GetIndent());
    pPainter->drawLine(r.topLeft(), r.topRight());
    pPainter->restore();
    // A group that is itself an element of another group gets the line but no title here.
    if (m_bMultiPropertyElement)
        return;
    pPainter->save();
    if (!IsEnabled(true))
        pPainter->setPen(QColor(120, 120, 120, 255));
    else if (nDepth > 0)
        pPainter->setPen(QColor(255, 255, 255, 200 - 10 * nDepth));
    PaintTitle(pPainter, nDepth);
    pPainter->restore();
}

void CAviMultiGroup::BuildWidgets(int nDepth, bool bRefresh)
{
    // Tests the whole group and not just its header, so the group still counts as in view when its
    // head has scrolled out above but some of its rows are visible.
    const bool bInView =
        m_whole.bottom() > m_pToolbox->GetVisibleTop() && m_whole.top() < m_pToolbox->GetVisibleBottom();
    if (!ShowWidgetsInView(bInView, bRefresh, m_pMinus))
    {
        // Elements below still get their delete buttons when they scroll in.
        MarkElements();
        return;
    }
    // At the top level, or with no property behind it, there is nothing to add rows to, so the
    // base class builds the row without plus and minus.
    if (nDepth <= 0 || m_apProperties.empty())
    {
        CAviProperty::BuildWidgets(nDepth, bRefresh);
        m_bWidgetsNotLive = false;
        return;
    }
    if (m_pPrimaryWidget == nullptr && m_pMinus == nullptr)
    {
        auto* pPlus = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("PropertyAdd"));
        pPlus->setIcon(CSVGIconEngine::Icon(QStringLiteral("plus")));
        pPlus->show();
        connect(pPlus, &QPushButton::clicked, this, &CAviMultiGroup::PressedPlus);
        m_pPrimaryWidget = pPlus;
        m_pMinus = m_pToolbox->GetWidget<QPushButton>(QStringLiteral("PropertyRemove"));
        m_pMinus->setIcon(CSVGIconEngine::Icon(QStringLiteral("minus")));
        m_pMinus->show();
        connect(m_pMinus, &QPushButton::clicked, this, &CAviMultiGroup::PressedMinus);
    }
    // With a size of 16 and a header ending at x = 300, plus runs from 268 to 284. Minus is
    // shifted left by 3 * 16 / 2 = 24, so it runs from 244 to 260.
    const int nSize = CScrollableToolbox::Scaled(16);
    QRect plus;
    plus.setLeft(m_header.right() - 2 * nSize);
    plus.setRight(plus.left() + nSize);
    plus.setTop(m_header.bottom() - nSize);
    plus.setBottom(m_header.bottom());
    m_pPrimaryWidget->setGeometry(plus);
    m_pMinus->setGeometry(plus.translated(-(3 * nSize / 2), 0));
    m_pPrimaryWidget->lower();
    m_pMinus->lower();
    MarkElements();
    m_bWidgetsNotLive = false;
}

void CAviMultiGroup::PressedPlus()
{
    if (m_bWidgetsNotLive)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsMultiProperty())
            continue;
        auto* pMulti = static_cast<ZelMultiProperty*>(pProperty);
        const int nMaximum = pMulti->GetMaximumRowCount();
        // A negative maximum means no limit. With a maximum of 5, a group of 4 rows grows and one
        // of 5 is skipped; the loop goes on, so the other selected objects still get their row.
        if (!pMulti->AllowsUserRowEdits() || (nMaximum >= 0 && pMulti->GetRowCount() >= nMaximum))
        {
            ZelSysApp::PrintMessage(pApp, "<warning> Max number of children groups has been reached [%d]\n", nMaximum);
            continue;
        }
        // Recorded before AddRow so that the undo step holds the group without the new row.
        if (pApp != nullptr)
            pApp->AddUndo(pMulti->GetContainer(), QStringLiteral("multiproperty change"), false);
        pMulti->AddRow();
    }
    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
}

void CAviMultiGroup::PressedMinus()
{
    if (m_bWidgetsNotLive)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    for (ZelProperty* pProperty : m_apProperties)
    {
        if (!pProperty->IsMultiProperty())
            continue;
        auto* pMulti = static_cast<ZelMultiProperty*>(pProperty);
        // A group with no rows is skipped before the undo call, so it leaves no empty undo step.
        if (!pMulti->AllowsUserRowEdits() || pMulti->GetRowCount() < 1)
            continue;
        if (pApp != nullptr)
            pApp->AddUndo(pMulti->GetContainer(), QStringLiteral("multiproperty change"), false);
        // The index -1 asks for the last row; a row's own delete button passes its real index
        // instead.
        pMulti->RemoveRow(-1);
    }
    if (pApp != nullptr)
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, false);
    }
}
