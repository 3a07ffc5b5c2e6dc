/*
 * Drives the season pop-up: a slider for the season, buttons that step between the labels, and a
 * clickable button above the slider for each label. The slider is the way in for every change of
 * season: stepping and label clicks just set its value, and SlotSliderMoved writes the result to
 * the model. ShowAt fills the controls with m_bLoading set, so loading isn't taken for an edit.
 * The tree window is looked up anew for each action, and without one nothing is written. Label
 * editing goes to a child dialog, whose Closed signal brings control back to EditClosed.
 */
#include "gui/treewindow/CSeasonSelector.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/treewindow/CSeasonLabelDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/STimelineData.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

CSeasonSelector::CSeasonSelector(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("CSeasonSelector"));
    setWindowTitle(tr("Season Selector"));
    resize(487, 109);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    m_pGroup = new QGroupBox(this);
    auto* pGroupLayout = new QVBoxLayout(m_pGroup);
    pGroupLayout->setSpacing(0);
    pGroupLayout->setContentsMargins(4, 4, 4, 4);

    auto* pSliderRow = new QHBoxLayout;
    pSliderRow->setSpacing(4);
    // The top margin leaves room for the label buttons, which UpdateLabelButtons places above the
    // slider by hand.
    pSliderRow->setContentsMargins(0, 25, 0, 0);
    m_pPrevious = new QPushButton(QStringLiteral("<"), m_pGroup);
    m_pwSeasonSlider = new CClickSlider(Qt::Horizontal, m_pGroup);
    m_pwSeasonSlider->setObjectName(QStringLiteral("m_pwSeasonSlider"));
    m_pwSeasonSlider->setRange(0, 10000);
    m_pNext = new QPushButton(QStringLiteral(">"), m_pGroup);
    pSliderRow->addWidget(m_pPrevious);
    pSliderRow->addWidget(m_pwSeasonSlider);
    pSliderRow->addWidget(m_pNext);
    pGroupLayout->addLayout(pSliderRow);

    auto* pOptionRow = new QHBoxLayout;
    pOptionRow->setSpacing(5);
    pOptionRow->setContentsMargins(0, 8, 0, 0);
    m_pwShowDroppedLeaves = new QCheckBox(tr("Show dropped leaves"), m_pGroup);
    m_pEdit = new QPushButton(tr("Edit..."), m_pGroup);
    pOptionRow->addWidget(m_pwShowDroppedLeaves);
    pOptionRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pOptionRow->addWidget(m_pEdit);
    pOptionRow->addItem(new QSpacerItem(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    pGroupLayout->addLayout(pOptionRow);
    pLayout->addWidget(m_pGroup);

    // The selector is the dialog's parent, so it owns it and is the widget ApplyLabels repaints.
    m_pLabelDialog = new CSeasonLabelDialog(this);
    connect(m_pwSeasonSlider, &QSlider::valueChanged, this, &CSeasonSelector::SlotSliderMoved);
    connect(m_pwShowDroppedLeaves, &QCheckBox::clicked, this, &CSeasonSelector::SlotShowDroppedLeaves);
    connect(m_pEdit, &QPushButton::clicked, this, &CSeasonSelector::EditLabels);
    connect(m_pPrevious, &QPushButton::clicked, this, &CSeasonSelector::Previous);
    connect(m_pNext, &QPushButton::clicked, this, &CSeasonSelector::Next);
    connect(m_pLabelDialog, &CSeasonLabelDialog::Closed, this, &CSeasonSelector::EditClosed);
}

CSeasonSelector::~CSeasonSelector() = default;

CTreeWindow* CSeasonSelector::ActiveTreeWindow()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // The cast gives null for a document of another kind as well as for none, so callers need just
    // one check.
    return pApp != nullptr ? dynamic_cast<CTreeWindow*>(pApp->GetActiveDocument()) : nullptr;
}

void CSeasonSelector::ShowAt(const QPoint& point, const QString& strText)
{
    m_pGroup->setTitle(strText);
    ShowPopupAt(this, point);
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    const STimelineData& data = pWindow->GetModel().GetTimelineData();
    // Without the flag, setValue would write the season back rounded to a slider step and mark the
    // document changed: 0.33333 becomes step 3333, which reads back as 0.3333.
    m_bLoading = true;
    m_pwSeasonSlider->setValue(int(float(m_pwSeasonSlider->maximum()) * data.m_fSeason + 0.5f));
    m_pwShowDroppedLeaves->setChecked(data.m_bSeasonShowDroppedLeaves);
    // Places the buttons from the slider's geometry, so it belongs after the pop-up is shown.
    UpdateLabelButtons();
    m_bLoading = false;
}

void CSeasonSelector::SlotSliderMoved(int nValue)
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (m_bLoading || pWindow == nullptr)
        return;
    STimelineData data = pWindow->GetModel().GetTimelineData();
    // Step 2500 of 10000 is season 0.25.
    const float fSeason = float(nValue) / float(m_pwSeasonSlider->maximum());
    // An unchanged season must not mark the document as changed.
    if (fSeason == data.m_fSeason)
        return;
    data.m_fSeason = fSeason;
    pWindow->GetModel().SetTimelineData(data);
    // The season is saved with the tree; moving it is no undo step.
    pWindow->MarkChangedWithoutUndo();
}

void CSeasonSelector::SlotShowDroppedLeaves(bool bShow)
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (m_bLoading || pWindow == nullptr)
        return;
    STimelineData data = pWindow->GetModel().GetTimelineData();
    if (data.m_bSeasonShowDroppedLeaves == bShow)
        return;
    data.m_bSeasonShowDroppedLeaves = bShow;
    pWindow->GetModel().SetTimelineData(data);
    pWindow->MarkChangedWithoutUndo();
}

void CSeasonSelector::JumpTo(float fPosition)
{
    // Adding 0.5 rounds to the nearest step, so a product such as 3329.9999 still lands on 3330.
    // The valueChanged signal does the writing; if the slider already stands there, nothing
    // happens.
    m_pwSeasonSlider->setValue(int(float(m_pwSeasonSlider->maximum()) * fPosition + 0.5f));
}

void CSeasonSelector::Next()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    const STimelineData& data = pWindow->GetModel().GetTimelineData();
    if (data.m_aSeasonLabels.isEmpty())
        return;
    for (const SSeasonLabel& label : data.m_aSeasonLabels)
    {
        // The margin skips the label the season already stands on. With labels at 0, 0.333, 0.666
        // and 1, season 0.333 looks for 0.334 or more and goes to 0.666. The first hit is the
        // nearest because the labels are sorted.
        if (label.Position >= data.m_fSeason + 0.001f)
        {
            JumpTo(label.Position);
            // JumpTo ends in SetTimelineData, so the loop must not go on over labels read before
            // it.
            return;
        }
    }
    // Past the last label it wraps round to the first: from 1 to 0 in the same example.
    JumpTo(data.m_aSeasonLabels.front().Position);
}

void CSeasonSelector::Previous()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    const STimelineData& data = pWindow->GetModel().GetTimelineData();
    if (data.m_aSeasonLabels.isEmpty())
        return;
    // Mirrors Next from the far end: season 0.5 accepts 0.499 or less and goes to 0.333. Before
    // the first label it wraps to the last.
    for (auto it = data.m_aSeasonLabels.crbegin(); it != data.m_aSeasonLabels.crend(); ++it)
    {
        if (it->Position <= data.m_fSeason - 0.001f)
        {
            JumpTo(it->Position);
            return;
        }
    }
    JumpTo(data.m_aSeasonLabels.back().Position);
}

void CSeasonSelector::LabelClick()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    // Button i stands for label i, an order UpdateLabelButtons sets up. A sender that isn't one of
    // the buttons gives -1.
    const int nIndex = int(m_apLabelButtons.indexOf(qobject_cast<QPushButton*>(sender())));
    if (pWindow == nullptr || nIndex < 0)
        return;
    const STimelineData& data = pWindow->GetModel().GetTimelineData();
    // The labels may have become fewer since the buttons were last matched to them.
    if (nIndex < data.m_aSeasonLabels.size())
        m_pwSeasonSlider->setValue(int(float(m_pwSeasonSlider->maximum()) * data.m_aSeasonLabels[nIndex].Position));
}

void CSeasonSelector::UpdateLabelButtons()
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    const QList<SSeasonLabel>& aLabels = pWindow->GetModel().GetTimelineData().m_aSeasonLabels;
    // Buttons are reused: only the surplus is deleted or the shortfall created, after which both
    // lists have equal length and the loop below can index either.
    while (m_apLabelButtons.size() > aLabels.size())
        delete m_apLabelButtons.takeLast();
    while (m_apLabelButtons.size() < aLabels.size())
    {
        auto* pButton = new QPushButton(m_pGroup);
        pButton->setObjectName(QStringLiteral("SeasonLabel"));
        connect(pButton, &QPushButton::clicked, this, &CSeasonSelector::LabelClick);
        m_apLabelButtons.push_back(pButton);
    }
    const QFontMetrics metrics(font());
    const QRect rect = m_pwSeasonSlider->geometry();
    const int nHeight = metrics.height();
    for (qsizetype i = 0; i < aLabels.size(); ++i)
    {
        // Measured from the plain name, since a doubled "&" is drawn as one.
        const int nWidth = metrics.horizontalAdvance(aLabels[i].Name);
        QPushButton* pButton = m_apLabelButtons[i];
        // A lone "&" would mark a shortcut and vanish from the name.
        pButton->setText(QString(aLabels[i].Name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // A child created while its parent is already visible stays hidden until shown.
        pButton->show();
        pButton->raise();
        // Centres the button over its position. The slider shares the parent m_pGroup, so no
        // mapping is needed: width 400, left edge 40, position 0.5 and a text 60 wide give x = 200
        // - 30 + 40 = 210.
        pButton->setGeometry(int(float(rect.width()) * aLabels[i].Position - 0.5f * float(nWidth) + float(rect.left())),
                             int(rect.top() - 2 * nHeight), nWidth, nHeight);
    }
}

void CSeasonSelector::mousePressEvent(QMouseEvent* pEvent)
{
    if (CTreeWindow* pWindow = ActiveTreeWindow())
    {
        const QRect rect = m_pwSeasonSlider->geometry().adjusted(10, 0, -9, 0);
        const QFontMetrics metrics(font());
        for (const SSeasonLabel& label : pWindow->GetModel().GetTimelineData().m_aSeasonLabels)
        {
            const float fWidth = float(metrics.horizontalAdvance(label.Name));
            const QRectF hit(float(rect.width()) * label.Position - 0.5f * fWidth + float(rect.left()), rect.top() - 16,
                             fWidth, 16);
            if (hit.contains(pEvent->position()))
            {
                JumpTo(label.Position);
                // The first match wins where names overlap, and the loop has to end because JumpTo
                // may have replaced the labels.
                break;
            }
        }
    }
    // The base class gets the press even after a hit.
    CClickAwayDialog::mousePressEvent(pEvent);
}

void CSeasonSelector::resizeEvent(QResizeEvent* pEvent)
{
    CClickAwayDialog::resizeEvent(pEvent);
    // The label buttons belong to no layout, so a resize would leave them behind.
    UpdateLabelButtons();
}

void CSeasonSelector::EditLabels()
{
    // Must come before the editor opens, because the editor takes activation and the selector
    // would close under it.
    SetCloseOnDeactivate(false);
    m_pLabelDialog->ShowLabels(m_pEdit->mapToGlobal(m_pEdit->rect().bottomLeft()));
}

void CSeasonSelector::EditClosed()
{
    activateWindow();
    setFocus();
    // Switched back on only after the selector has asked for activation again.
    SetCloseOnDeactivate(true);
    updateGeometry();
    update();
    // The editor applies its labels before sending Closed, so the model already holds the new
    // names and positions.
    UpdateLabelButtons();
}
