#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class CClickSlider;
class CDoubleSpinBox;
class CNoWheelComboBox;
class CSplineButton;
class CTreeDocument;
class CTreeModel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct STimelineData;

// The strip of playback controls that plays and edits the growth and wind animation of the active
// tree. It keeps only the playback clock: every setting lives in the active model's timeline
// record, which each edit copies, changes and hands back, and which Refresh reloads.
class CTimelineDockWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CTimelineDockWidget(QWidget* pParent = nullptr);
    ~CTimelineDockWidget() override;

    // One playback step; true while playing, so that the caller keeps stepping.
    bool Tick();
    // Reloads every control from the active tree's model; disables the dock without one.
    void Refresh();
    // Makes a frame current, clamped to the range.
    void SetFrame(std::uint32_t uiFrame);
    // Switches growth on for the active model (the growth wizard's step).
    void EnableGrowth();
    // What "Wizard..." runs.
    void SetGrowthWizardCommand(std::function<void()> fnCommand) { m_fnGrowthWizard = std::move(fnCommand); }

    std::uint32_t GetFirstFrame() const { return m_uiFirstFrame; }
    std::uint32_t GetLastFrame() const { return m_uiLastFrame; }
    std::uint32_t GetFrame() const { return m_uiFrame; }
    bool IsPlaying() const { return m_bPlaying; }

public slots:
    void SlotSliderMoved(int nValue);
    void SlotEditingFinished();
    void SlotStop();
    void SlotPlay();
    void SlotStepBack();
    void SlotStepForward();
    void SlotGrowth(bool bChecked);
    void SlotRewind();
    void SlotFastForward();
    void SlotWizard();
    void SlotForces(bool bChecked);
    void SlotForceIterations(int nIndex);
    void SlotWind(bool bChecked);
    void BranchRateStartScroll();
    void BranchRateChanged(double dValue);
    void BranchRateDone();
    void EndFrameStartScroll();
    void EndFrameChanged(double dValue);
    void EndFrameDone();
    void EndScroll();
    void SlotGrowthCurve();
    void SlotWindCurve();
    void PlaybackFPSChanged();
    void PlaybackFPSChanged(int nIndex);

private:
    // The Smoothing items' iteration counts, in order.
    static constexpr std::array<int, 5> kanForceIterations = {1, 20, 100, 1000, 10000};
    // Below this the rate stands for "all frames": one frame per step.
    static constexpr float kfAllFramesRate = 0.00001f;

    void BuildForm();
    CTreeDocument* ActiveDocument() const;
    CTreeModel* ActiveModel() const;
    // Copies the active model's record, lets fnEdit change the copy and hands it back; false
    // without an active tree.
    bool EditRecord(const std::function<void(STimelineData&)>& fnEdit);
    void ApplyCurrentFrame();
    void UpdateFrameRange();
    // The frame box's text becomes the frame: clamped, shown, and followed by an imported camera.
    void CommitFrameBox();
    void SyncCameraScene();
    void ApplyEndFrame();
    void ApplyBranchRate();
    void EditCurve(bool bGrowthCurve);
    void RequestRedraw() const;
    // The playback rate the FPS box holds; 0 for "all frames" and for text that is no number.
    float PlaybackRate() const;
    std::uint32_t ClampFrame(std::uint32_t uiFrame) const;

    bool m_bUpdating = false;
    bool m_bSpinning = false;
    bool m_bPlaying = false;
    // The playback clock, on the application's monotonic counter.
    std::int64_t m_nTimerStart = 0;
    std::uint32_t m_uiFrame = 0;
    std::uint32_t m_uiFirstFrame = 0;
    std::uint32_t m_uiLastFrame = 1;
    float m_fFrameFraction = 0.0f;
    // The document the controls were last filled from: a new one refills even a focused box.
    const CTreeDocument* m_pShownDocument = nullptr;
    std::function<void()> m_fnGrowthWizard;

    QPushButton* m_pwStop = nullptr;
    QPushButton* m_pwPlay = nullptr;
    CClickSlider* m_pwTimeSlider = nullptr;
    QLabel* m_pwEndLabel = nullptr;
    CDoubleSpinBox* m_pwEndFrame = nullptr;
    QPushButton* m_pwLoop = nullptr;
    QPushButton* m_pwRewind = nullptr;
    QPushButton* m_pwStepBack = nullptr;
    QLineEdit* m_pwFrameBox = nullptr;
    QPushButton* m_pwStepForward = nullptr;
    QPushButton* m_pwFastForward = nullptr;
    CNoWheelComboBox* m_pPlaybackFPS = nullptr;
    QGroupBox* m_pwWind = nullptr;
    CSplineButton* m_pwWindCurve = nullptr;
    QGroupBox* m_pwGrowth = nullptr;
    QLabel* m_pwBranchRateLabel = nullptr;
    CDoubleSpinBox* m_pwBranchRate = nullptr;
    CSplineButton* m_pwGrowthCurve = nullptr;
    QPushButton* m_pwGrowthWizard = nullptr;
    QGroupBox* m_pwAnimateForces = nullptr;
    QComboBox* m_pwForceSmoothing = nullptr;
};
