/*
 * Runs the playback clock and keeps m_uiFrame, the slider, the frame box and the model's current
 * frame in step. Tick advances the clock and moves the slider; the slider's signal brings
 * SlotSliderMoved, which hands the frame to the model and to an imported camera. The buttons also
 * call ApplyCurrentFrame directly, because a slider that does not move sends no signal. Inside a
 * refresh m_bUpdating cuts the slider's route, and the callers apply the frame themselves.
 */
#include "gui/render/CTimelineDockWidget.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/ITreeWindowAccess.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Leading blanks, a sign and digits, as a user types a frame; no digits and negative numbers read
// as 0, numbers beyond the frame type as its largest value.
std::uint32_t ParseFrame(const QString& strText)
{
    const QString strTrimmed = strText.trimmed();
    int nPosition = 0;
    bool bNegative = false;
    if (nPosition < strTrimmed.size() && (strTrimmed[nPosition] == '-' || strTrimmed[nPosition] == '+'))
        bNegative = strTrimmed[nPosition++] == '-';
    std::uint64_t uValue = 0;
    bool bDigits = false;
    for (; nPosition < strTrimmed.size() && strTrimmed[nPosition].isDigit(); ++nPosition)
    {
        bDigits = true;
        // Capping after each digit keeps the product far below the 64-bit limit, however long the
        // text is. "12abc" stops at the letter and gives 12.
        uValue = std::min<std::uint64_t>(uValue * 10 + std::uint64_t(strTrimmed[nPosition].digitValue()),
                                         std::numeric_limits<std::uint32_t>::max());
    }
    if (!bDigits || bNegative)
        return 0;
    return std::uint32_t(uValue);
}

} // namespace

std::uint32_t CTimelineDockWidget::ClampFrame(std::uint32_t uiFrame) const
{
    // std::clamp requires the lower bound not to exceed the upper one; the inner max ensures that.
    return std::clamp(uiFrame, m_uiFirstFrame, std::max(m_uiFirstFrame, m_uiLastFrame));
}

float CTimelineDockWidget::PlaybackRate() const
{
    bool bNumber = false;
    const double dRate = m_pPlaybackFPS->currentText().trimmed().toDouble(&bNumber);
    return bNumber && std::isfinite(dRate) ? float(dRate) : 0.0f;
}

bool CTimelineDockWidget::Tick()
{
    if (!m_bPlaying)
        return false;
    const float fRate = PlaybackRate();
    if (fRate < kfAllFramesRate)
        ++m_uiFrame;
    else
    {
        const std::int64_t nNow = ZelMonotonicNanoseconds();
        const float fElapsedMs = float(double(nNow - m_nTimerStart) / 1.0e6);
        // Each call measures only the time since the previous one, and the unused part of a frame
        // is carried in m_fFrameFraction. At 24 frames per second, 100 ms add 2.4: the frame moves
        // by 2 and 0.4 is kept.
        m_nTimerStart = nNow;
        m_fFrameFraction += fElapsedMs * (fRate / 1000.0f);
        const float fWhole = std::trunc(m_fFrameFraction);
        if (fWhole >= 1.0f)
        {
            // The cap keeps the conversion from float within the range of the frame type.
            m_uiFrame += std::uint32_t(std::min(fWhole, float(std::numeric_limits<std::uint32_t>::max() / 2)));
            m_fFrameFraction -= fWhole;
        }
    }
    if (m_pwLoop->isChecked())
    {
        // An empty range has nothing to loop over: playback stays on its one frame.
        const std::uint32_t uiLength = m_uiLastFrame > m_uiFirstFrame ? m_uiLastFrame - m_uiFirstFrame : 0;
        // The last frame coincides with the first in a loop: with a range of 0 to 100, frame 100
        // becomes 0 and 102 becomes 2.
        m_uiFrame = uiLength != 0 ? m_uiFirstFrame + (m_uiFrame - m_uiFirstFrame) % uiLength : m_uiFirstFrame;
    }
    else if (m_uiFrame > m_uiLastFrame)
    {
        m_uiFrame = m_uiLastFrame;
        m_bPlaying = false;
    }
    m_pwTimeSlider->setValue(int(m_uiFrame - m_uiFirstFrame));
    return m_bPlaying;
}

void CTimelineDockWidget::ApplyCurrentFrame()
{
    if (CTreeModel* pModel = ActiveModel())
        pModel->SetCurrentFrame(int(m_uiFrame));
    // The old value is restored, not simply false, because Refresh calls this with the flag
    // already up and still needs it afterwards.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pwFrameBox->setText(QString::number(m_uiFrame));
    m_bUpdating = bWasUpdating;
}

void CTimelineDockWidget::UpdateFrameRange()
{
    // A damaged file's End may lie beyond what the slider counts.
    const std::uint32_t uiMaximum = std::min<std::uint32_t>(std::max(m_uiFirstFrame, m_uiLastFrame),
                                                           std::uint32_t(std::numeric_limits<int>::max()));
    // Shrinking the range can move the slider. Outside a refresh its signal already corrects the
    // frame: at frame 80 with a new end of 50, SlotSliderMoved sets 50. Within a refresh that slot
    // returns, and the test below does the work.
    m_pwTimeSlider->setRange(int(m_uiFirstFrame), int(uiMaximum));
    if (m_uiFrame > m_uiLastFrame || m_uiFrame < m_uiFirstFrame)
    {
        m_uiFrame = ClampFrame(m_uiFrame);
        ApplyCurrentFrame();
    }
}

void CTimelineDockWidget::SyncCameraScene()
{
    ITreeWindowAccess* pWindow = ITreeWindowAccess::FromDocument(ActiveDocument());
    if (pWindow == nullptr || !pWindow->HasCameraFbxScene())
        return;
    pWindow->SetFbxSceneLoaderTime(int(m_uiFrame));
    // This does not loop: Refresh raises m_bUpdating, which keeps SlotSliderMoved and
    // CommitFrameBox from coming back here.
    Refresh();
    RequestRedraw();
}

void CTimelineDockWidget::CommitFrameBox()
{
    // With an end of 100, typing 5000 gives 100, and the box then shows 100.
    const std::uint32_t uiFrame = ClampFrame(ParseFrame(m_pwFrameBox->text()));
    const int nPosition = int(uiFrame - m_uiFirstFrame);
    if (m_pwTimeSlider->value() != nPosition)
        m_pwTimeSlider->setValue(nPosition);
    // The slider reports to the model only outside a refresh, and not at all when it did not move.
    if (m_uiFrame != uiFrame)
    {
        m_uiFrame = uiFrame;
        ApplyCurrentFrame();
    }
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pwFrameBox->setText(QString::number(uiFrame));
    m_pwFrameBox->selectAll();
    m_bUpdating = bWasUpdating;
    // Within a refresh the refresh itself moves the camera.
    if (!bWasUpdating)
        SyncCameraScene();
}

void CTimelineDockWidget::SlotSliderMoved(int nValue)
{
    if (m_bUpdating)
        return;
    // Negative values are raised to 0 before the cast, which would turn them into huge frames.
    m_uiFrame = ClampFrame(std::uint32_t(std::max(nValue, 0)));
    ApplyCurrentFrame();
    SyncCameraScene();
}

void CTimelineDockWidget::SlotEditingFinished()
{
    if (m_bUpdating || ActiveDocument() == nullptr)
        return;
    CommitFrameBox();
}

void CTimelineDockWidget::SetFrame(std::uint32_t uiFrame)
{
    m_uiFrame = ClampFrame(uiFrame);
    // Must precede CommitFrameBox, which reads the frame back from the box.
    ApplyCurrentFrame();
    if (ActiveDocument() != nullptr)
        CommitFrameBox();
}

void CTimelineDockWidget::SlotPlay()
{
    m_bPlaying = true;
    // Restarting the clock and the fraction keeps the time spent stopped from counting as
    // playback. The frame is left alone, so playing resumes where it stood.
    m_nTimerStart = ZelMonotonicNanoseconds();
    m_fFrameFraction = 0.0f;
    // The main window steps playback from its idle and draw steps.
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestIdle(1.0f);
        pApp->RequestRedraw();
    }
}

void CTimelineDockWidget::SlotStop()
{
    // The next Tick returns false, which tells its caller to stop stepping.
    m_bPlaying = false;
}

void CTimelineDockWidget::SlotRewind()
{
    m_uiFrame = m_uiFirstFrame;
    m_bPlaying = false;
    m_pwTimeSlider->setValue(0);
    // Needed even after setValue: a slider already at 0 emits nothing, and the model would not
    // hear of the rewind.
    ApplyCurrentFrame();
    Refresh();
}

void CTimelineDockWidget::SlotFastForward()
{
    m_uiFrame = std::max(m_uiFirstFrame, m_uiLastFrame);
    m_bPlaying = false;
    m_pwTimeSlider->setValue(int(m_uiFrame - m_uiFirstFrame));
    ApplyCurrentFrame();
    Refresh();
}

void CTimelineDockWidget::SlotStepBack()
{
    m_bPlaying = false;
    if (m_uiFrame > m_uiFirstFrame)
        --m_uiFrame;
    // At the first frame the count stays put, so the unsigned value cannot wrap below zero.
    m_pwTimeSlider->setValue(int(m_uiFrame - m_uiFirstFrame));
    ApplyCurrentFrame();
}

void CTimelineDockWidget::SlotStepForward()
{
    m_bPlaying = false;
    if (m_uiFrame < m_uiLastFrame)
        ++m_uiFrame;
    m_pwTimeSlider->setValue(int(m_uiFrame - m_uiFirstFrame));
    ApplyCurrentFrame();
}
