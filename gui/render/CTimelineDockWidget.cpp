/*
 * Builds the dock's two rows, connects their signals and fills the controls from the active tree.
 * The constructor lays out the form first and connects afterwards, then leaves the dock disabled
 * until Refresh finds a document. From there data runs in a circle: a control's signal reaches a
 * slot, the slot changes the model's timeline record, and Refresh copies that record back into the
 * controls. Refresh holds m_bUpdating up while it writes, so that the signals it sets off do not
 * come back as edits. It also brings the clock's frame and last frame into line with the record.
 */
#include "gui/render/CTimelineDockWidget.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/ITreeWindowAccess.h"
#include "gui/render/NamedLabel.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"
#include "model/document/CTreeDocument.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// Shown on both the Speed label and its box, as kszEndTip is on the End label and box, so the pair
// cannot drift apart.
const char* const kszBranchRateTip =
    "<html><head/><body><p>Control how fast the tree grows globally with this value.  Each generator/node has a "
    "property to scale this value locally within the model.</p></body></html>";
const char* const kszEndTip = "<html><head/><body><p>The last frame of the animation</p></body></html>";
const char* const kszWizardTip =
    "<html><head/><body><p>Some modeling features do not work or may behave erratically during growth animations.  "
    "Use this feature to see a list of the values and automatically set them to values suitable for growth.</p><p>"
    "<br/></p><p><span style=\" font-weight:600;\">Note:</span> It is a good practice to edit the model with growth "
    "enabled when you know you will need to export a growth sequence.</p></body></html>";

// The parent owns the button; the caller still has to place it in a layout. The object name
// matches the member's name, which lets findChild and style sheets address the button.
QPushButton* IconButton(QWidget* pParent, const char* szName, const char* szIcon, const QString& strTip)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QLatin1String(szName));
    pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(szIcon)));
    pButton->setIconSize(QSize(16, 16));
    pButton->setToolTip(strTip);
    return pButton;
}

// Qt ignores setChecked on a group that is not checkable, so the call matters only for the Wind,
// Growth and Forces groups. Those start unchecked, and an unchecked group box disables its
// children until Refresh reads the record.
QGroupBox* Group(QWidget* pParent, const char* szName, const QString& strTitle, bool bCheckable)
{
    auto* pGroup = new QGroupBox(strTitle, pParent);
    pGroup->setObjectName(QLatin1String(szName));
    pGroup->setCheckable(bCheckable);
    pGroup->setChecked(false);
    return pGroup;
}

// Shared by the end frame and the growth speed. Neither box accepts a negative value, which the
// end frame relies on when it is turned into an unsigned number.
void SetupSpinBox(CDoubleSpinBox* pBox, double dMaximum, double dStep)
{
    pBox->setDecimals(4);
    pBox->setRange(0.0, dMaximum);
    pBox->setSingleStep(dStep);
    // A typed value is applied once, when editing finishes; the idle refresh leaves it alone meanwhile.
    pBox->setKeyboardTracking(false);
}

} // namespace

// The form must exist before minimumSizeHint is asked for, since the hint comes from the layout.
// Connecting after BuildForm also means that filling the combo boxes, which changes their current
// index, reaches no slot.
CTimelineDockWidget::CTimelineDockWidget(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("Timeline"));
    BuildForm();
    // The groups' row scrolls where the dock is narrower than it: a minimum of the row's width
    // widened the main window past a screen narrower than its docks and the row together.
    setMinimumSize(625, std::max(75, minimumSizeHint().height()));

    connect(m_pwStop, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStop);
    connect(m_pwPlay, &QPushButton::clicked, this, &CTimelineDockWidget::SlotPlay);
    connect(m_pwTimeSlider, &QSlider::valueChanged, this, &CTimelineDockWidget::SlotSliderMoved);
    // A spin and a typed value take different ways. Between StartSpin and EndSpin each
    // valueChanged is applied at once through EndFrameChanged; outside a spin that slot ignores
    // the signal and editingFinished applies the value through EndFrameDone. The growth speed box
    // is wired the same way.
    connect(m_pwEndFrame, &QDoubleSpinBox::valueChanged, this, &CTimelineDockWidget::EndFrameChanged);
    connect(m_pwEndFrame, &QAbstractSpinBox::editingFinished, this, &CTimelineDockWidget::EndFrameDone);
    connect(m_pwEndFrame, &CDoubleSpinBox::StartSpin, this, &CTimelineDockWidget::EndFrameStartScroll);
    connect(m_pwEndFrame, &CDoubleSpinBox::EndSpin, this, &CTimelineDockWidget::EndScroll);
    // Switching looping on or off stops playback; Tick reads the button's checked state itself, so
    // no slot has to store it.
    connect(m_pwLoop, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStop);
    connect(m_pwRewind, &QPushButton::clicked, this, &CTimelineDockWidget::SlotRewind);
    connect(m_pwStepBack, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStepBack);
    connect(m_pwFrameBox, &QLineEdit::editingFinished, this, &CTimelineDockWidget::SlotEditingFinished);
    connect(m_pwStepForward, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStepForward);
    connect(m_pwFastForward, &QPushButton::clicked, this, &CTimelineDockWidget::SlotFastForward);
    // Enter emits both returnPressed and editingFinished, so the slot runs twice. That does no
    // harm: the first run leaves a normalised text in the box, and the second reads it and stores
    // the same rate. The overload without an argument is picked here, the one taking an index for
    // a choice from the list.
    connect(m_pPlaybackFPS->lineEdit(), &QLineEdit::editingFinished, this,
            qOverload<>(&CTimelineDockWidget::PlaybackFPSChanged));
    connect(m_pPlaybackFPS->lineEdit(), &QLineEdit::returnPressed, this,
            qOverload<>(&CTimelineDockWidget::PlaybackFPSChanged));
    connect(m_pPlaybackFPS, &QComboBox::currentIndexChanged, this,
            qOverload<int>(&CTimelineDockWidget::PlaybackFPSChanged));
    // A group box emits clicked only when the user operates its check box, not on setChecked.
    // Refresh can therefore set the check marks without starting an edit.
    connect(m_pwWind, &QGroupBox::clicked, this, &CTimelineDockWidget::SlotWind);
    connect(m_pwWindCurve, &QPushButton::clicked, this, &CTimelineDockWidget::SlotWindCurve);
    connect(m_pwGrowth, &QGroupBox::clicked, this, &CTimelineDockWidget::SlotGrowth);
    connect(m_pwBranchRate, &QDoubleSpinBox::valueChanged, this, &CTimelineDockWidget::BranchRateChanged);
    connect(m_pwBranchRate, &QAbstractSpinBox::editingFinished, this, &CTimelineDockWidget::BranchRateDone);
    connect(m_pwBranchRate, &CDoubleSpinBox::StartSpin, this, &CTimelineDockWidget::BranchRateStartScroll);
    connect(m_pwBranchRate, &CDoubleSpinBox::EndSpin, this, &CTimelineDockWidget::EndScroll);
    connect(m_pwGrowthCurve, &QPushButton::clicked, this, &CTimelineDockWidget::SlotGrowthCurve);
    connect(m_pwGrowthWizard, &QPushButton::clicked, this, &CTimelineDockWidget::SlotWizard);
    connect(m_pwAnimateForces, &QGroupBox::clicked, this, &CTimelineDockWidget::SlotForces);
    connect(m_pwForceSmoothing, &QComboBox::currentIndexChanged, this, &CTimelineDockWidget::SlotForceIterations);

    // The group stays built, connected and refreshed; it is only kept out of the user's reach.
    m_pwAnimateForces->setEnabled(false);
    m_pwAnimateForces->hide();
    // Nothing to edit until a refresh finds a tree window.
    setEnabled(false);
}

CTimelineDockWidget::~CTimelineDockWidget() = default;

void CTimelineDockWidget::BuildForm()
{
    resize(1238, 86);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    // Transport, slider and the last frame.
    auto* pTop = new QHBoxLayout;
    pTop->setSpacing(4);
    m_pwStop = IconButton(this, "m_pwStop", "stop", QStringLiteral("<html><head/><body><p>Stop</p></body></html>"));
    m_pwPlay = IconButton(this, "m_pwPlay", "play", QStringLiteral("<html><head/><body><p>Play</p></body></html>"));
    pTop->addWidget(m_pwStop);
    pTop->addWidget(m_pwPlay);
    pTop->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pwTimeSlider = new CClickSlider(Qt::Horizontal, this);
    m_pwTimeSlider->setObjectName(QStringLiteral("m_pwTimeSlider"));
    // A starting range only: UpdateFrameRange replaces it once Refresh meets an end frame that
    // differs from m_uiLastFrame. With tracking on, valueChanged arrives during a drag, so the
    // model follows the handle and does not wait for its release.
    m_pwTimeSlider->setRange(0, 10000);
    m_pwTimeSlider->setPageStep(30);
    m_pwTimeSlider->setTracking(true);
    m_pwTimeSlider->setTickPosition(QSlider::NoTicks);
    m_pwTimeSlider->setToolTip(QStringLiteral("<html><head/><body><p>Timeline</p></body></html>"));
    pTop->addWidget(m_pwTimeSlider, 1);
    pTop->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pwEndLabel = NamedLabel(this, "m_pwEndLabel", QStringLiteral("End"));
    m_pwEndLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwEndLabel->setToolTip(QLatin1String(kszEndTip));
    pTop->addWidget(m_pwEndLabel);
    m_pwEndFrame = new CDoubleSpinBox(this);
    m_pwEndFrame->setObjectName(QStringLiteral("m_pwEndFrame"));
    // The maximum of 100000000 fits both the unsigned frame type and the slider's int, so an end
    // frame entered here needs no cutting down for the slider.
    SetupSpinBox(m_pwEndFrame, 100000000.0, 1.0);
    m_pwEndFrame->setToolTip(QLatin1String(kszEndTip));
    pTop->addWidget(m_pwEndFrame);
    m_pwLoop = IconButton(this, "m_pwLoop", "repeat", QStringLiteral("Loop the animation"));
    m_pwLoop->setCheckable(true);
    pTop->addWidget(m_pwLoop);
    pLayout->addLayout(pTop);

    auto* pGroups = new QHBoxLayout;
    pGroups->setSpacing(5);
    pGroups->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Index 0 is the spacer just added. It and the last spacer get a stretch of 5 against 1 or 0
    // for the groups, so spare width goes mostly to the two ends and the groups stay in the
    // middle.
    pGroups->setStretch(0, 5);

    QGroupBox* pCurrent = Group(this, "groupBox_2", QStringLiteral("Current"), false);
    auto* pCurrentLayout = new QHBoxLayout(pCurrent);
    pCurrentLayout->setSpacing(0);
    pCurrentLayout->setContentsMargins(5, 0, 5, 0);
    m_pwRewind = IconButton(pCurrent, "m_pwRewind", "skip-back", QStringLiteral("Rewind to beginning"));
    m_pwStepBack = IconButton(pCurrent, "m_pwStepBack", "rewind", QStringLiteral("Step back one frame"));
    m_pwFrameBox = new QLineEdit(pCurrent);
    m_pwFrameBox->setObjectName(QStringLiteral("m_pwFrameBox"));
    // Room for a six-digit frame.
    m_pwFrameBox->setMinimumWidth(m_pwFrameBox->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    m_pwFrameBox->setToolTip(QStringLiteral("<html><head/><body><p>Current frame</p></body></html>"));
    m_pwStepForward = IconButton(pCurrent, "m_pwStepForward", "fast-forward", QStringLiteral("Step forward one frame"));
    m_pwFastForward = IconButton(pCurrent, "m_pwFastForward", "skip-forward", QStringLiteral("Fast forward to end"));
    // The casts give the list one element type, which the loop over a braced list needs. The order
    // here is the order from left to right.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pwRewind), static_cast<QWidget*>(m_pwStepBack),
                             static_cast<QWidget*>(m_pwFrameBox), static_cast<QWidget*>(m_pwStepForward),
                             static_cast<QWidget*>(m_pwFastForward)})
        pCurrentLayout->addWidget(pWidget);
    pGroups->addWidget(pCurrent, 0);

    QGroupBox* pPlayback = Group(this, "groupBox", QStringLiteral("Playback"), false);
    auto* pPlaybackLayout = new QGridLayout(pPlayback);
    pPlaybackLayout->addWidget(NamedLabel(pPlayback, "label_3", QStringLiteral("FPS")), 0, 0);
    m_pPlaybackFPS = new CNoWheelComboBox(pPlayback);
    m_pPlaybackFPS->setObjectName(QStringLiteral("m_pPlaybackFPS"));
    // A rate that is not in the list may be typed. NoInsert keeps typed text from becoming an
    // item, so the list stays as filled below and index 0 remains "all frames", which Refresh and
    // PlaybackFPSChanged rely on.
    m_pPlaybackFPS->setEditable(true);
    m_pPlaybackFPS->setInsertPolicy(QComboBox::NoInsert);
    m_pPlaybackFPS->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // "all frames" is no number, so PlaybackRate reads it as 0 and Tick then advances one frame
    // per call. A new first item would have to read as 0 too.
    m_pPlaybackFPS->addItems({QStringLiteral("all frames"), QStringLiteral("15"), QStringLiteral("24"),
                              QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("48"), QStringLiteral("50"),
                              QStringLiteral("60"), QStringLiteral("120")});
    m_pPlaybackFPS->setCurrentIndex(0);
    pPlaybackLayout->addWidget(m_pPlaybackFPS, 0, 1);
    pGroups->addWidget(pPlayback, 1);

    m_pwWind = Group(this, "m_pwWind", QStringLiteral("Wind"), true);
    auto* pWindLayout = new QGridLayout(m_pwWind);
    pWindLayout->addWidget(NamedLabel(m_pwWind, "label_2", QStringLiteral("Strength")), 0, 0);
    m_pwWindCurve = new CSplineButton(m_pwWind);
    m_pwWindCurve->setObjectName(QStringLiteral("m_pwWindCurve"));
    // Like the growth controls below, this starts disabled and is switched by Refresh, according
    // to the record's own flag.
    m_pwWindCurve->setEnabled(false);
    pWindLayout->addWidget(m_pwWindCurve, 0, 1);
    pGroups->addWidget(m_pwWind, 1);

    m_pwGrowth = Group(this, "m_pwGrowth", QStringLiteral("Growth"), true);
    auto* pGrowthLayout = new QGridLayout(m_pwGrowth);
    m_pwBranchRateLabel = NamedLabel(m_pwGrowth, "m_pwBranchRateLabel", QStringLiteral("Speed"));
    m_pwBranchRateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pwBranchRateLabel->setToolTip(QLatin1String(kszBranchRateTip));
    pGrowthLayout->addWidget(m_pwBranchRateLabel, 0, 0);
    m_pwBranchRate = new CDoubleSpinBox(m_pwGrowth);
    m_pwBranchRate->setObjectName(QStringLiteral("m_pwBranchRate"));
    SetupSpinBox(m_pwBranchRate, 10000000.0, 0.1);
    m_pwBranchRate->setEnabled(false);
    m_pwBranchRate->setToolTip(QLatin1String(kszBranchRateTip));
    pGrowthLayout->addWidget(m_pwBranchRate, 0, 1);
    m_pwGrowthCurve = new CSplineButton(m_pwGrowth);
    m_pwGrowthCurve->setObjectName(QStringLiteral("m_pwGrowthCurve"));
    m_pwGrowthCurve->setEnabled(false);
    m_pwGrowthCurve->setToolTip(QStringLiteral(
        "<html><head/><body><p>Use this curve to control the overall timing of the growth animation</p></body></html>"));
    pGrowthLayout->addWidget(m_pwGrowthCurve, 0, 2);
    m_pwGrowthWizard = new QPushButton(QStringLiteral("Wizard..."), m_pwGrowth);
    m_pwGrowthWizard->setObjectName(QStringLiteral("m_pwGrowthWizard"));
    m_pwGrowthWizard->setEnabled(false);
    m_pwGrowthWizard->setToolTip(QLatin1String(kszWizardTip));
    pGrowthLayout->addWidget(m_pwGrowthWizard, 0, 3);
    pGroups->addWidget(m_pwGrowth, 1);

    m_pwAnimateForces = Group(this, "m_pwAnimateForces", QStringLiteral("Forces (temporarily disabled)"), true);
    auto* pForcesLayout = new QGridLayout(m_pwAnimateForces);
    pForcesLayout->addWidget(NamedLabel(m_pwAnimateForces, "label", QStringLiteral("Smoothing")), 0, 0);
    m_pwForceSmoothing = new QComboBox(m_pwAnimateForces);
    m_pwForceSmoothing->setObjectName(QStringLiteral("m_pwForceSmoothing"));
    m_pwForceSmoothing->addItems({QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("Medium"),
                                  QStringLiteral("High"), QStringLiteral("Very high")});
    pForcesLayout->addWidget(m_pwForceSmoothing, 0, 1);
    pGroups->addWidget(m_pwAnimateForces, 1);

    pGroups->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The last spacer is found by count, not by a fixed index, so a group can be added or removed
    // above without touching this line.
    pGroups->setStretch(pGroups->count() - 1, 5);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto* pGroupsHost = new QWidget;
    pGroupsHost->setObjectName(QStringLiteral("m_pwGroups"));
    pGroups->setContentsMargins(0, 0, 0, 0);
    // The groups were created as children of the dock. Setting the layout moves them under this
    // host, which is what makes them scroll; a group left out of the layout would stay behind on
    // the dock.
    pGroupsHost->setLayout(pGroups);
    auto* pScroll = new QScrollArea(this);
    pScroll->setObjectName(QStringLiteral("m_pwGroupsScroll"));
    pScroll->setFrameShape(QFrame::NoFrame);
    // The host widens with the dock, so the stretch factors have room to work. Below the host's
    // minimum width it stops shrinking and the horizontal bar appears.
    pScroll->setWidgetResizable(true);
    // With no vertical bar, whatever does not fit in height cannot be reached, so the minimum
    // height set below has to hold the whole row.
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setBackgroundRole(QPalette::Window);
    pScroll->viewport()->setBackgroundRole(QPalette::Window);
    pScroll->setWidget(pGroupsHost);
    // Tall enough for the groups and, when it shows, the bar below them.
    pScroll->setMinimumHeight(pGroupsHost->minimumSizeHint().height() +
                              pScroll->horizontalScrollBar()->sizeHint().height());
    pScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pLayout->addWidget(pScroll);
    pLayout->addStretch(1);
}

CTreeDocument* CTimelineDockWidget::ActiveDocument() const
{
    // Null both without an application object and without an active document, so callers test one
    // pointer for the two cases.
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetActiveDocument() : nullptr;
}

CTreeModel* CTimelineDockWidget::ActiveModel() const
{
    // The model is part of the document, so the pointer is good only as long as the document is.
    // The methods ask for it anew at each use and do not store it, because another document may
    // have become active in between.
    CTreeDocument* pDocument = ActiveDocument();
    return pDocument != nullptr ? &pDocument->GetModel() : nullptr;
}

void CTimelineDockWidget::RequestRedraw() const
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CTimelineDockWidget::Refresh()
{
    // Without a document the curve buttons are emptied first, so that they hold no pointers to
    // curves of a tree that is no longer shown. Clearing m_pShownDocument makes the next document
    // count as new, even if it is the same one again.
    CTreeDocument* pDocument = ActiveDocument();
    if (pDocument == nullptr)
    {
        m_pwGrowthCurve->SetSplineProperties({}, true, false);
        m_pwWindCurve->SetSplineProperties({}, true, false);
        setEnabled(false);
        m_pShownDocument = nullptr;
        return;
    }
    CTreeModel& model = pDocument->GetModel();
    const STimelineData& data = model.GetTimelineData();
    // A box being typed into keeps its text, unless another tree is now shown.
    const bool bNewDocument = pDocument != m_pShownDocument;
    m_pShownDocument = pDocument;
    // A box that merely has the focus (after a spin, or an undo of one) shows what the tree holds.
    auto fnMayWrite = [bNewDocument](const QWidget* pWidget) {
        // The frame box is a line edit itself, while the spin boxes and the FPS box contain one.
        // The modified flag is set by the user's typing and cleared when the text is set from
        // code, which tells unfinished input from mere focus.
        const auto* pEdit = qobject_cast<const QLineEdit*>(pWidget);
        if (pEdit == nullptr)
            pEdit = pWidget->findChild<QLineEdit*>();
        return bNewDocument || !pWidget->hasFocus() || (pEdit != nullptr && !pEdit->isModified());
    };

    // From here on setValue, setRange and setCurrentIndex may emit signals whose slots look at
    // this flag and return. Without it, setting the smoothing index below would run
    // SlotForceIterations, which writes to the record and calls Refresh again. An early return
    // added below this line would have to lower the flag, or the dock would ignore the user from
    // then on.
    m_bUpdating = true;
    // The idle step refreshes often: a button repaints only when its curve changes hands.
    for (const auto& [pButton, pCurve] : {std::pair{m_pwGrowthCurve, data.m_pTimelineGrowthCurve},
                                          std::pair{m_pwWindCurve, data.m_pTimelineWindCurve}})
    {
        const std::vector<CSplineProperty*>& apShown = pButton->GetSplineProperties();
        if (apShown.size() != 1 || apShown.front() != pCurve)
            pButton->SetSplineProperties({pCurve}, true, false);
        // The curve editor changes the curve in place.
        pButton->update();
    }
    setEnabled(true);
    m_pwEndLabel->setEnabled(true);
    m_pwEndFrame->setEnabled(true);
    // The box rounds to four decimals. A stored 0.1f becomes about 0.1000000015 as a double and
    // differs from the box's 0.1, but setValue rounds it to 0.1 again and the shown value stays as
    // it is.
    if (m_pwBranchRate->value() != double(data.m_fBranchRateGUI) && fnMayWrite(m_pwBranchRate))
        m_pwBranchRate->setValue(double(data.m_fBranchRateGUI));
    if (m_pwEndFrame->value() != double(data.m_uiEndFrame) && fnMayWrite(m_pwEndFrame))
        m_pwEndFrame->setValue(double(data.m_uiEndFrame));
    // Unchecking a group box disables its children, so the setEnabled calls for the growth
    // controls have to come after this one. In the other order the wizard button would go dead as
    // soon as growth is switched off.
    m_pwGrowth->setChecked(data.m_bGrowth);
    m_pwBranchRate->setEnabled(data.m_bGrowth);
    m_pwBranchRateLabel->setEnabled(data.m_bGrowth);
    m_pwGrowthCurve->setEnabled(data.m_bGrowth);
    // Usable whenever there is a tree to prepare.
    m_pwGrowthWizard->setEnabled(true);
    m_pwWindCurve->setEnabled(data.m_bWind);
    const QString strFrame = QString::number(m_uiFrame);
    if (m_pwFrameBox->text() != strFrame && fnMayWrite(m_pwFrameBox))
        m_pwFrameBox->setText(strFrame);
    m_pwAnimateForces->setChecked(data.m_bForces);
    m_pwWind->setChecked(data.m_bWind);
    if (fnMayWrite(m_pPlaybackFPS))
    {
        // An empty stored rate stands for "all frames"; PlaybackFPSChanged stores it that way.
        // Index and text are both compared, because in an editable box the text can differ from
        // the current item.
        if (data.m_strPlaybackFPS.isEmpty())
        {
            if (m_pPlaybackFPS->currentIndex() != 0 || m_pPlaybackFPS->currentText() != m_pPlaybackFPS->itemText(0))
            {
                m_pPlaybackFPS->setCurrentIndex(0);
                m_pPlaybackFPS->setEditText(m_pPlaybackFPS->itemText(0));
            }
        }
        else if (m_pPlaybackFPS->currentText() != data.m_strPlaybackFPS)
            m_pPlaybackFPS->setEditText(data.m_strPlaybackFPS);
    }
    // Finds the item for the stored iteration count: 100 gives index 2, "Medium". A count that is
    // not in the table, such as 50, shows as index 0, "Off", and the record keeps its own value.
    int nSmoothing = 0;
    for (int i = 1; i < int(kanForceIterations.size()); ++i)
    {
        if (data.m_nForceIterations == kanForceIterations[std::size_t(i)])
            nSmoothing = i;
    }
    m_pwForceSmoothing->setCurrentIndex(nSmoothing);

    // The range has to be renewed before the frame, because ClampFrame uses m_uiLastFrame. Going
    // from a tree that ends at 100 to one that ends at 300 and stands at frame 250, the old end
    // would cut the frame to 100.
    if (data.m_uiEndFrame != m_uiLastFrame)
    {
        m_uiLastFrame = data.m_uiEndFrame;
        UpdateFrameRange();
    }
    // A stored frame beyond the end is cut and written back: 150 with an end of 100 becomes 100 in
    // the model as well. ApplyCurrentFrame has to come first, since CommitFrameBox takes the frame
    // from the text that it puts in the box; CommitFrameBox then moves the slider.
    if (data.m_uiCurrentFrame != m_uiFrame)
    {
        m_uiFrame = ClampFrame(data.m_uiCurrentFrame);
        ApplyCurrentFrame();
        CommitFrameBox();
    }
    // Refresh already moved an imported camera: the frame box's follow-up does not run it again.
    if (ITreeWindowAccess* pWindow = ITreeWindowAccess::FromDocument(pDocument); pWindow != nullptr &&
                                                                                 pWindow->HasCameraFbxScene())
        pWindow->SetFbxSceneLoaderTime(int(m_uiFrame));
    m_bUpdating = false;
}
