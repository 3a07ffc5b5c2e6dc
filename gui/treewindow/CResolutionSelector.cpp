/*
 * Runs the pop-up that sets a tree's resolution and its dynamic LOD preview; the values themselves
 * live in the owner window's model. ShowAt makes the dialog appear, and showEvent then fills the
 * controls from the model. User actions go the other way, from a slot into the model or the owner
 * window and on to a redraw request. While an automatic style is chosen, a single-shot timer keeps
 * re-arming itself so that the slider follows the level the model reports, and the event filter
 * keeps mouse drags off that slider.
 */
#include "gui/treewindow/CResolutionSelector.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CLodSlider.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

CResolutionSelector::CResolutionSelector(CTreeWindow* pOwner, QWidget* pParent)
    : CClickAwayDialog(pParent), m_pOwner(pOwner)
{
    setObjectName(QStringLiteral("CResolutionSelector"));
    setWindowTitle(tr("Resolution / LOD"));
    resize(410, 193);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pRibbon = new QGroupBox(tr("Resolution"), this);
    pRibbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pRow = new QHBoxLayout(pRibbon);
    pRow->setSpacing(0);
    pRow->setContentsMargins(4, 4, 4, 4);
    // These arrays, apSlots and kafResolutions run in parallel: entry i of each describes the same
    // button, so a new step has to be added to all of them and to m_apButtons.
    constexpr const char* kapLabels[] = {"High", "Medium", "Low", "Draft"};
    constexpr const char* kapNames[] = {"LeftRibbon", "MiddleRibbon", "MiddleRibbon", "RightRibbon"};
    void (CResolutionSelector::*apSlots[])() = {&CResolutionSelector::High, &CResolutionSelector::Medium,
                                                &CResolutionSelector::Low, &CResolutionSelector::Draft};
    for (std::size_t i = 0; i < m_apButtons.size(); ++i)
    {
        auto* pButton = new QPushButton(tr(kapLabels[i]), pRibbon);
        pButton->setCheckable(true);
        pButton->setAutoExclusive(true);
        pButton->setObjectName(QLatin1String(kapNames[i]));
        connect(pButton, &QPushButton::clicked, this, apSlots[i]);
        pRow->addWidget(pButton);
        m_apButtons[i] = pButton;
    }
    m_apButtons[0]->setChecked(true);
    pLayout->addWidget(pRibbon);

    m_pLodGroup = new QGroupBox(tr("Dynamic LOD"), this);
    m_pLodGroup->setObjectName(QStringLiteral("LodGroup"));
    m_pLodGroup->setCheckable(true);
    auto* pLodLayout = new QVBoxLayout(m_pLodGroup);
    pLodLayout->setSpacing(16);
    pLodLayout->setContentsMargins(4, 8, 4, 4);
    auto* pSliderRow = new QHBoxLayout;
    pSliderRow->setSpacing(4);
    pSliderRow->addWidget(new QLabel(tr("High"), m_pLodGroup));
    m_pLod = new CLodSlider(m_pLodGroup);
    m_pLod->setObjectName(QStringLiteral("m_pLod"));
    // LodSlider and ShowCurrentLod read both ends back from the widget, so the step count can
    // change here alone. The ends must differ, because LodSlider divides by the span.
    m_pLod->setRange(0, 10000);
    pSliderRow->addWidget(m_pLod);
    pSliderRow->addWidget(new QLabel(tr("Low"), m_pLodGroup));
    pLodLayout->addLayout(pSliderRow);
    auto* pStyleRow = new QHBoxLayout;
    pStyleRow->setSpacing(4);
    m_pLodStyle = new QComboBox(m_pLodGroup);
    m_pLodStyle->setObjectName(QStringLiteral("m_pLodStyle"));
    // The order matters: index 0 is Manual throughout this class, and 1 and 2 go to the model
    // unchanged as its preview mode.
    m_pLodStyle->addItems({tr("Manual"), tr("Screen area close"), tr("Screen area far")});
    pStyleRow->addWidget(m_pLodStyle);
    pStyleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pEditLOD = new QPushButton(tr("Edit LOD Properties..."), m_pLodGroup);
    m_pEditLOD->setObjectName(QStringLiteral("m_pEditLOD"));
    pStyleRow->addWidget(m_pEditLOD);
    pLodLayout->addLayout(pStyleRow);
    pLodLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLayout->addWidget(m_pLodGroup);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    m_pTimer->setSingleShot(true);
    connect(m_pEditLOD, &QPushButton::clicked, this, &CResolutionSelector::EditLod);
    // clicked comes from the user alone. toggled would also follow the setChecked in showEvent,
    // and LodEnabled would then flip the model merely because the pop-up opened.
    connect(m_pLodGroup, &QGroupBox::clicked, this, &CResolutionSelector::LodEnabled);
    connect(m_pLod, &QSlider::valueChanged, this, &CResolutionSelector::LodSlider);
    connect(m_pLodStyle, &QComboBox::currentIndexChanged, this, &CResolutionSelector::LodStyle);
    connect(m_pTimer, &QTimer::timeout, this, &CResolutionSelector::CheckLodTimer);
    m_pLod->installEventFilter(this);
    // A style sheet matches object names when it polishes a widget, so the dialog is polished
    // again now that its name is set.
    style()->unpolish(this);
    style()->polish(this);
}

CResolutionSelector::~CResolutionSelector() = default;

void CResolutionSelector::ShowAt(const QPoint& point)
{
    ShowPopupAt(this, point);
}

void CResolutionSelector::SetResolution(float fValue)
{
    m_pOwner->GetModel().SetResolution(fValue);
    m_pOwner->UpdateResolutionButton();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CResolutionSelector::High()
{
    SetResolution(kafResolutions[0]);
}

void CResolutionSelector::Medium()
{
    SetResolution(kafResolutions[1]);
}

void CResolutionSelector::Low()
{
    SetResolution(kafResolutions[2]);
}

void CResolutionSelector::Draft()
{
    SetResolution(kafResolutions[3]);
}

void CResolutionSelector::LodEnabled()
{
    m_pOwner->ToggleDynamicLod();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CResolutionSelector::LodSlider(int nValue)
{
    // Maps the slider to a share from 0 to 1: with the range 0 to 10000, a value of 2500 gives
    // 0.25.
    const float fRange = float(m_pLod->maximum() - m_pLod->minimum());
    m_pOwner->GetModel().SetManualLod(float(nValue - m_pLod->minimum()) / fRange);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CResolutionSelector::LodStyle(int nIndex)
{
    // Any index but 1 and 2, including the -1 of a box without a selection, becomes mode 0.
    m_pOwner->GetModel().SetLodPreviewMode(nIndex == 1 || nIndex == 2 ? nIndex : 0);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
    // Starts the chain that CheckLodTimer keeps up. After a switch to Manual it still fires once,
    // refreshes the slider and stops.
    m_pTimer->start();
}

void CResolutionSelector::EditLod()
{
    m_pOwner->SelectionChanged(false);
    CTreeModel& model = m_pOwner->GetModel();
    // Without a tree generator nothing gets selected here, but the filter request below still goes
    // out.
    if (CGenerator* pTree = model.GetTreeGenerator())
        pTree->SetSelected(true);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
    emit m_pOwner->PropertyFilterRequested(QStringLiteral("Dynamic LOD:"));
}

void CResolutionSelector::ShowCurrentLod()
{
    // Not blocked: the slider's signal copies the shown value into the manual one, so that switching
    // back to Manual starts from the level the automatic style last drew.
    const float fLod = m_pOwner->GetModel().GetLodPreviewAmount();
    // The inverse of LodSlider: 0.25 lands on 2500, and a fraction of a step is cut off.
    m_pLod->setValue(int(float(m_pLod->minimum()) + float(m_pLod->maximum() - m_pLod->minimum()) * fLod));
}

void CResolutionSelector::CheckLodTimer()
{
    // A hidden pop-up lets the chain end here; showEvent starts the timer again.
    if (!isVisible())
        return;
    ShowCurrentLod();
    if (m_pLodStyle->currentIndex() != 0)
        m_pTimer->start();
}

bool CResolutionSelector::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // Under an automatic style a drag would fight the level the timer puts in. setValue is no
    // event, so ShowCurrentLod still gets through.
    if (pObject == m_pLod && m_pLodStyle->currentIndex() != 0 &&
        (pEvent->type() == QEvent::MouseButtonPress || pEvent->type() == QEvent::MouseMove))
        return true;
    return CClickAwayDialog::eventFilter(pObject, pEvent);
}

void CResolutionSelector::showEvent(QShowEvent* pEvent)
{
    CTreeModel& model = m_pOwner->GetModel();
    m_pLodGroup->setChecked(model.IsLodEnabled());
    m_pLod->m_nNumLods = std::max(1, int(model.GetLodCount()));
    m_pLod->update();
    ShowCurrentLod();
    for (QPushButton* pButton : m_apButtons)
    {
        // Auto-exclusive buttons refuse to uncheck the last one on their own.
        pButton->setAutoExclusive(false);
        pButton->setChecked(false);
    }
    // Exact comparison fits because SetResolution hands over these same constants; a model at 0.5,
    // say, leaves all four buttons unchecked.
    for (std::size_t i = 0; i < m_apButtons.size(); ++i)
        m_apButtons[i]->setChecked(model.GetResolution() == kafResolutions[i]);
    for (QPushButton* pButton : m_apButtons)
        pButton->setAutoExclusive(true);
    const int nStyle = model.GetLodPreviewMode();
    {
        // currentIndexChanged fires on changes made by code too, and LodStyle would then write the
        // mode back and ask for a redraw.
        const QSignalBlocker block(m_pLodStyle);
        m_pLodStyle->setCurrentIndex(nStyle == 1 || nStyle == 2 ? nStyle : 0);
    }
    m_pTimer->start();
    CClickAwayDialog::showEvent(pEvent);
}
