/*
 * Turns the user's changes of end frame, growth speed, playback rate, switches and smoothing into
 * edits of the active model's timeline record, and opens the curve editor. The slots that change
 * the record return while m_bUpdating is up, which keeps the signals of a refresh from being taken
 * for input. Apart from the playback rate, an edit is followed by Refresh and a redraw request;
 * growth and forces also ask for a full recompute. A spin is bracketed by its start slot, which
 * records undo and raises m_bSpinning, and EndScroll, which lowers it.
 */
#include "gui/render/CTimelineDockWidget.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/CWidgetKitHost.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/document/CTreeDocument.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// The document's own record carries the model's timeline; a snapshot of the model alone would
// restore nothing of it.
void RecordUndo(CTreeDocument& document, const char* szLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->AddUndo(&document, QLatin1String(szLabel), false);
        // The step closes, and the Edit menu offers it, at the next idle step: an edit that asks
        // for no compute would otherwise leave it open to merge with whatever comes next.
        pApp->RequestIdle(1.0f);
    }
}

// Growth and force switches change what the compute makes: everything is computed and drawn anew.
void RebuildModel(CTreeModel& model)
{
    model.RequestFullRecompute();
    model.RequestDisplayBufferRebuild();
}

} // namespace

bool CTimelineDockWidget::EditRecord(const std::function<void(STimelineData&)>& fnEdit)
{
    CTreeModel* pModel = ActiveModel();
    if (pModel == nullptr)
        return false;
    // fnEdit works on a copy, so the model sees one finished record through SetTimelineData and no
    // half-made change. It runs before this method returns, so lambdas may capture the caller's
    // locals by reference.
    STimelineData data = pModel->GetTimelineData();
    fnEdit(data);
    pModel->SetTimelineData(data);
    return true;
}

void CTimelineDockWidget::EndFrameStartScroll()
{
    CTreeDocument* pDocument = ActiveDocument();
    if (m_bUpdating || pDocument == nullptr)
        return;
    // Undo is recorded once, at the start of the spin and before EndFrameChanged applies a value,
    // so one spin makes one step however many values it passes through.
    RecordUndo(*pDocument, "EndFrame change");
    m_bSpinning = true;
}

void CTimelineDockWidget::ApplyEndFrame()
{
    // Truncated to a whole frame; the box's own range keeps it within the frame type.
    const double dValue = std::clamp(m_pwEndFrame->value(), 0.0, double(std::numeric_limits<std::uint32_t>::max()));
    // The fraction is dropped: 250.9 becomes 250, and the Refresh below puts 250 back into the box
    // where it may write.
    const std::uint32_t uiEnd = std::uint32_t(dValue);
    if (!EditRecord([uiEnd](STimelineData& data) { data.m_uiEndFrame = uiEnd; }))
        return;
    // Set before Refresh, which then finds the end frame unchanged and does not renew the range
    // again. UpdateFrameRange thus runs outside a refresh, where a slider pushed back by a shorter
    // range still reports to SlotSliderMoved.
    m_uiLastFrame = uiEnd;
    UpdateFrameRange();
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::EndFrameChanged(double /*dValue*/)
{
    if (!m_bSpinning || m_bUpdating)
        return;
    ApplyEndFrame();
}

void CTimelineDockWidget::EndFrameDone()
{
    if (m_bUpdating)
        return;
    ApplyEndFrame();
}

void CTimelineDockWidget::BranchRateStartScroll()
{
    CTreeDocument* pDocument = ActiveDocument();
    if (m_bUpdating || pDocument == nullptr)
        return;
    RecordUndo(*pDocument, "BranchRate change");
    m_bSpinning = true;
}

void CTimelineDockWidget::ApplyBranchRate()
{
    // The record holds a float, so the box's double is narrowed here.
    const float fRate = float(m_pwBranchRate->value());
    if (!EditRecord([fRate](STimelineData& data) { data.m_fBranchRateGUI = fRate; }))
        return;
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::BranchRateChanged(double /*dValue*/)
{
    if (!m_bSpinning || m_bUpdating)
        return;
    ApplyBranchRate();
}

void CTimelineDockWidget::BranchRateDone()
{
    if (m_bUpdating)
        return;
    ApplyBranchRate();
}

void CTimelineDockWidget::EndScroll()
{
    m_bSpinning = false;
}

void CTimelineDockWidget::PlaybackFPSChanged()
{
    if (m_bUpdating || ActiveModel() == nullptr)
        return;
    // Setting index 0 below can emit currentIndexChanged, which leads back to this method; the
    // flag ends that second call at once.
    m_bUpdating = true;
    const float fRate = PlaybackRate();
    QString strRate;
    // Text that is no number, zero and negative rates all end here: the box returns to "all
    // frames" and the record gets an empty string. Other rates are stored with six significant
    // digits, so 29.97002997 becomes "29.97".
    if (fRate < kfAllFramesRate)
    {
        m_pPlaybackFPS->setCurrentIndex(0);
        m_pPlaybackFPS->setEditText(m_pPlaybackFPS->itemText(0));
    }
    else
    {
        strRate = QString::number(double(fRate), 'g', 6);
        m_pPlaybackFPS->setEditText(strRate);
    }
    EditRecord([&strRate](STimelineData& data) { data.m_strPlaybackFPS = strRate; });
    m_bUpdating = false;
}

void CTimelineDockWidget::PlaybackFPSChanged(int /*nIndex*/)
{
    PlaybackFPSChanged();
}

void CTimelineDockWidget::SlotGrowth(bool bChecked)
{
    CTreeModel* pModel = ActiveModel();
    if (m_bUpdating || pModel == nullptr)
        return;
    EditRecord([bChecked](STimelineData& data) { data.m_bGrowth = bChecked; });
    RebuildModel(*pModel);
    Refresh();
    RequestRedraw();
    // Growth shows properties of its own in the bar.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CTimelineDockWidget::EnableGrowth()
{
    {
        const QSignalBlocker blocker(m_pwGrowth);
        m_pwGrowth->setChecked(true);
    }
    CTreeModel* pModel = ActiveModel();
    if (pModel == nullptr)
        return;
    EditRecord([](STimelineData& data) { data.m_bGrowth = true; });
    RebuildModel(*pModel);
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::SlotWind(bool bChecked)
{
    // The flag is tested first, so the record is not touched during a refresh. Unlike growth, wind
    // asks for no recompute, only for a redraw.
    if (m_bUpdating || !EditRecord([bChecked](STimelineData& data) { data.m_bWind = bChecked; }))
        return;
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::SlotForces(bool bChecked)
{
    CTreeModel* pModel = ActiveModel();
    if (m_bUpdating || pModel == nullptr)
        return;
    // The model keeps forces off whatever the copy says; the rebuild is asked for all the same.
    STimelineData data = pModel->GetTimelineData();
    data.m_bForces = bChecked;
    RebuildModel(*pModel);
    pModel->SetTimelineData(data);
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::SlotForceIterations(int nIndex)
{
    if (m_bUpdating || ActiveModel() == nullptr)
        return;
    EditRecord([nIndex](STimelineData& data) {
        // A combo box reports -1 when it has no current item; the test keeps such an index away
        // from the table, and the count stays as it was.
        if (nIndex >= 0 && nIndex < int(kanForceIterations.size()))
            data.m_nForceIterations = kanForceIterations[std::size_t(nIndex)];
    });
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::EditCurve(bool bGrowthCurve)
{
    CTreeModel* pModel = ActiveModel();
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (m_bUpdating || pModel == nullptr || pHost == nullptr)
        return;
    const STimelineData& data = pModel->GetTimelineData();
    // The editor gets the model's own curve, not a copy, so its changes do not pass through
    // EditRecord.
    CSplineProperty* pCurve = bGrowthCurve ? data.m_pTimelineGrowthCurve : data.m_pTimelineWindCurve;
    if (pCurve == nullptr)
        return;
    const CSplineButton* pButton = bGrowthCurve ? m_pwGrowthCurve : m_pwWindCurve;
    // The button's upper right corner in screen coordinates, and a span from 0 to the end frame.
    pHost->EditSpline({pCurve}, 2, pButton->mapToGlobal(pButton->rect().topRight()), 0.0f, float(data.m_uiEndFrame), -1);
}

void CTimelineDockWidget::SlotGrowthCurve()
{
    EditCurve(true);
}

void CTimelineDockWidget::SlotWindCurve()
{
    EditCurve(false);
}

void CTimelineDockWidget::SlotWizard()
{
    // Calling an empty std::function throws, so the button does nothing until a command has been
    // set.
    if (m_fnGrowthWizard)
        m_fnGrowthWizard();
}
