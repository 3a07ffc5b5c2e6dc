#include "gui/properties/NumberRowEdits.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CScrollableToolbox.h"
#include "model/CTreeModel.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QRect>
#include <QSlider>

#include <algorithm>
#include <cmath>

void RecordRowUndo(const std::vector<ZelProperty*>& apProperties, const QString& strLabel)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    for (ZelProperty* pProperty : apProperties)
        pApp->AddUndo(pProperty->GetContainer(), strLabel, false);
}

void CancelActiveCompute()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    if (CTreeModel* pModel = pApp->GetActiveTreeModel(true))
        pModel->CancelPendingCompute();
}

void RequestRowRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void RequestRowRefresh(bool bFull, bool bNow)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(bFull, bNow);
}

bool IsWheelOverSlider(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::Wheel || qobject_cast<QSlider*>(pWatched) == nullptr)
        return false;
    pEvent->ignore();
    return true;
}

QString RowHighlightStyle(bool bOn, int nRed, int nGreen, int nBlue, const QString& strSelector)
{
    if (!bOn)
        return QString();
    return QStringLiteral(" %4 { background:rgb(%1,%2,%3); } ").arg(nRed).arg(nGreen).arg(nBlue).arg(strSelector);
}

double RoundedRowValue(double dValue)
{
    return std::round(dValue);
}

SNumberRowLayout NumberRowLayout(const QRect& area)
{
    SNumberRowLayout layout;
    layout.m_nTail = CScrollableToolbox::Scaled(20);
    // Room for a value such as "-100.000" beside the arrows, whatever the font.
    const int nText = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("-000.000"));
    const int nMinimum = std::max(CScrollableToolbox::Scaled(60), nText + CScrollableToolbox::Scaled(28));
    layout.m_nBoxWidth = area.width() / 4;
    if (layout.m_nBoxWidth < layout.m_nTail + nMinimum)
        layout.m_nBoxWidth = nMinimum + layout.m_nTail;
    layout.m_bSliderFits = area.width() - layout.m_nTail >= layout.m_nBoxWidth;
    return layout;
}
