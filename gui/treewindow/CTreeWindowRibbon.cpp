/*
 * Builds a ribbon of grouped buttons and a hidden toolbar of draw flag actions from two tables,
 * and keeps both in step with the model and the manipulator. BuildToolbar comes first and fills
 * m_pFrame, m_apRibbonButtons and m_apDrawFlagActions, which the other methods read.
 * m_bToolbarCompressed holds the user's choice and m_bRibbonLabelsShown the outcome, since an
 * expanded ribbon that is too narrow also falls back to icons. Size and style events on the ribbon
 * come in through eventFilter and lead to a new fit or a new measurement.
 */
#include "gui/treewindow/CTreeWindow.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CErrorDialog.h"
#include "gui/kit/CFlowLayout.h"
#include "gui/kit/CMenuButton.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/treewindow/CResolutionSelector.h"
#include "gui/treewindow/CSeasonSelector.h"
#include "model/CTreeModel.h"
#include "render/CNodeManipulator.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QToolBar>
#include <QVariant>

#include <algorithm>

namespace
{
const QString kstrCompressedKey = QStringLiteral("preferences/m_bCompressedToolbar");
// Rows the expanded ribbon may wrap its labelled groups onto.
constexpr int knLabelledRibbonRows = 2;

// One row per ribbon button. m_nGroup indexes kapRibbonGroups and so must stay within 0 to 4,
// m_bMenu chooses a CMenuButton over a plain QPushButton, and m_pSlot is what a click runs.
struct SRibbonButtonDef
{
    int m_nGroup;
    const char* m_pLabel;
    const char* m_pIcon;
    const char* m_pTint; // null: the engine's own tint
    bool m_bMenu;
    bool m_bCheckable;
    const char* m_pToolTip;
    void (CTreeWindow::*m_pSlot)();
};

// Group box titles, which also fix how many boxes are made. A title inserted in the middle shifts
// the numbers that m_nGroup refers to.
constexpr const char* kapRibbonGroups[] = {"Mode", "Edit", "Scene", "View", "Post"};

// In layout order, indexed by CTreeWindow::ERibbonButton.
const SRibbonButtonDef kaRibbonButtons[] = {
    {0, "Generator", "generator", nullptr, false, true,
     "All property edits apply to the selected generator(s).  This mode affects all of the individuals nodes\n"
     "created by the generator(s) and allows parent curve editing.\n\nHot key: Tab",
     &CTreeWindow::SlotGeneratorEdit},
    {0, "Node", "nodes", "#cc9966", false, true,
     "All property edits apply to the selected node(s).  Property edits in this mode are offsets to the\n"
     "the value computed by the generator and should be used for fine tuning only.\n\nHot key: Tab",
     &CTreeWindow::SlotNodeEdit},
    {0, "Freehand", "freehand", "#72bbff", false, true,
     "Use the freehand tools to shape and edit individual nodes manually.\n\nHot key: Tab",
     &CTreeWindow::SlotFreehandEdit},
    {1, "Add", "plus-square", "#b796ea", true, false,
     "Add geometry to the model based on a set of predefined templates.  Once a template has been added,\n"
     "select any of the new generators to edit the model.",
     &CTreeWindow::SlotAddGeometry},
    {1, "Visibility", "binoculars", "#b796ea", true, false,
     "Control how much of the model is visible.  Use these options to\ntemporarily reduce computing and rendering "
     "complexity.",
     &CTreeWindow::SlotVisibilityMenu},
    {1, "Season", "calendar", "#b796ea", true, false,
     "Set the season of the current model.  This is applicable to any models that makes use of the season\n"
     "properties on generators and the season curves on materials.\n\nHot key: Alt+S",
     &CTreeWindow::SlotSeason},
    {1, "LOD", "resolution", nullptr, true, false,
     "Set the polygonal resolution for this model.\n\nHot keys: D - decrease resolution, Ctrl+D increase resolution",
     &CTreeWindow::SlotResolutionMenu},
    {2, "Scene Objects", "cube", nullptr, true, false,
     "Manage scene objects (Forces, Collision Objects, Scene Cameras, and Projectors)",
     &CTreeWindow::SlotSceneObjectsMenu},
    {2, "Wind", "wind", nullptr, true, false,
     "Access high level wind functions.  Wind is controlled by a combination of properties in the\n"
     "model (typically in the 'Wind' group) and properties of the fan object.\n\nHot key: 8 (toggles wind)",
     &CTreeWindow::SlotNewWindMenu},
    {2, "Light", "sun", nullptr, true, false, "Access light properties.", &CTreeWindow::SlotNewLightMenu},
    {3, "Render", "globe", "#7faecf", true, false, "Specify the style in which the scene is rendered.",
     &CTreeWindow::SlotNewRenderModeMenu},
    {3, "Show", "eye", "#7faecf", true, false, "Control which geometry types are shown in the viewport.",
     &CTreeWindow::SlotNewShowMenu},
    {3, "Gizmo", "gizmo", "#7faecf", true, false, "Set options for the transform gizmo.\n", &CTreeWindow::SlotGizmo},
    {3, "Zoom", "magnifying-glass", "#7faecf", false, false,
     "Zoom the camera view to show the selection.  If nothing is selected, zoom out far enough to show the whole "
     "model.\n\nHot key: Z",
     &CTreeWindow::SlotZoomSmart},
    {4, "AO", "circle-half-tilt", "#aec07d", false, false,
     "Compute ambient occlusion on the model. Once computed, ambient occlusion settings can be edited\n"
     "by selecting the light.  Recomputing the tree will clear AO values.\n\n\nHot key: O",
     &CTreeWindow::SlotAO},
    {4, "Collision", "plant", "#aec07d", true, false,
     "Eliminate colliding leaf meshes. Meshes are removed in the background according to the quality setting:\n\n"
     "High\t : leaf-leaf and leaf-branch collisions are eliminated, as many leaves as possible remain (slowest)\n"
     "Medium\t : leaf-leaf and leaf-branch collisions are eliminated, more leaves are removed in favor of faster "
     "execution\n"
     "Low\t : most leaf-leaf collision are eliminated, leaf-branch collisions are ignored\n"
     "None\t : collisions are ignored",
     &CTreeWindow::SlotCollision},
    {4, "Shade", "visibility-cull", "#aec07d", true, false, "Eliminate leaves hidden in the interior of the tree.",
     &CTreeWindow::SlotShadePruning},
};
// Catches a missing or extra row but not a wrong order: two swapped rows would still compile, and
// each ERibbonButton value would then reach the other's button.
static_assert(std::size(kaRibbonButtons) == CTreeWindow::RB_COUNT);

// Qt menus show what follows the tab in m_pText in the shortcut column; the text alone registers
// no key. m_uMask may hold more than one bit.
struct SDrawFlagDef
{
    const char* m_pText;
    std::uint32_t m_uMask;
};

// Indexed by CTreeWindow::EDrawFlagAction.
constexpr SDrawFlagDef kaDrawFlagActions[] = {
    {"Leaves\t1", 0x3},    {"Fronds\t2", 0x8},   {"Branches\t3", 0x4}, {"Zones / Meshes (no wind)\t4", 0x200},
    // 9 toggles the projectors, so the proxies name no key.
    {"Proxies", 0x1000}, {"Targets\t5", 0x400},
};
static_assert(std::size(kaDrawFlagActions) == CTreeWindow::DF_COUNT);

QColor RibbonTint(const char* pTint)
{
    return pTint != nullptr ? QColor(QLatin1String(pTint)) : QColor(Qt::transparent);
}
} // namespace

// Works once: a null frame or a second call returns at once. m_pFrame is set early because
// MeasureRibbonLabels, reached through ApplyToolbarCompression further down, uses it without a
// check.
void CTreeWindow::BuildToolbar(CDisplaySystemGroupWidget* pFrame)
{
    if (pFrame == nullptr || m_pFrame != nullptr)
        return;
    m_pFrame = pFrame;
    if (m_pMessages == nullptr)
        GetMessagesDialog();

    QWidget* pRibbon = pFrame->GetRibbon();
    std::array<QGroupBox*, std::size(kapRibbonGroups)> apGroups{};
    for (std::size_t i = 0; i < apGroups.size(); ++i)
    {
        auto* pGroup = new QGroupBox(tr(kapRibbonGroups[i]), pRibbon);
        auto* pLayout = new QHBoxLayout(pGroup);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(i == 0 ? 0 : 1);
        pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pRibbon->layout()->addWidget(pGroup);
        apGroups[i] = pGroup;
    }
    constexpr const char* kapModeNames[] = {"LeftRibbon", "MiddleRibbon", "RightRibbon"};
    for (int i = 0; i < RB_COUNT; ++i)
    {
        const SRibbonButtonDef& def = kaRibbonButtons[i];
        QGroupBox* pGroup = apGroups[std::size_t(def.m_nGroup)];
        QPushButton* pButton = def.m_bMenu ? new CMenuButton(pGroup) : new QPushButton(pGroup);
        pButton->setFlat(true);
        pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(def.m_pIcon), RibbonTint(def.m_pTint)));
        pButton->setCheckable(def.m_bCheckable);
        pButton->setToolTip(tr(def.m_pToolTip));
        // kapModeNames has three entries and is indexed by button number. That holds because the
        // group 0 rows are exactly the first three of the table; adding or moving a Mode row needs
        // a matching change to the names.
        if (def.m_nGroup == 0)
        {
            pButton->setObjectName(QLatin1String(kapModeNames[i]));
            pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        else
            pButton->setObjectName(QStringLiteral("RibbonButton"));
        connect(pButton, &QPushButton::clicked, this, def.m_pSlot);
        pGroup->layout()->addWidget(pButton);
        m_apRibbonButtons[std::size_t(i)] = pButton;
    }
    m_pCompressButton = new QPushButton(pRibbon);
    m_pCompressButton->setObjectName(QStringLiteral("m_pCompressButton"));
    m_pCompressButton->setFlat(true);
    m_pCompressButton->setToolTip(tr("Collapse or expand the toolbar."));
    connect(m_pCompressButton, &QPushButton::clicked, this, &CTreeWindow::SlotCompress);
    pRibbon->layout()->addWidget(m_pCompressButton);

    QToolBar* pToolBar = pFrame->GetToolBar();
    for (int i = 0; i < DF_COUNT; ++i)
    {
        QAction* pAction = pToolBar->addAction(tr(kaDrawFlagActions[i].m_pText));
        pAction->setCheckable(true);
        // The actions share one slot, so each carries its own mask.
        pAction->setData(QVariant::fromValue(kaDrawFlagActions[i].m_uMask));
        connect(pAction, &QAction::triggered, this, &CTreeWindow::SlotToggleDrawFlag);
        m_apDrawFlagActions[std::size_t(i)] = pAction;
    }
    // The toolbar serves as a holder for the actions. While it is hidden, TriggerDrawFlagAction
    // can still trigger them and UpdateToolbar can still set their check marks.
    pToolBar->hide();

    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        const QVariant stored = pApp->GetStoredSetting(kstrCompressedKey);
        // An invalid variant means there is no stored value, and m_bToolbarCompressed then keeps
        // the one it had.
        if (stored.isValid())
            m_bToolbarCompressed = stored.toBool();
    }
    // Has to follow the button loop, because SetRibbonLabels uses each entry of m_apRibbonButtons
    // without a null check.
    ApplyToolbarCompression();
    UpdateToolbar();
    // Installed last, so that events sent while buttons and layouts are being added do not reach
    // the fitting code with a half-filled ribbon.
    pRibbon->installEventFilter(this);
    m_pWatchedRibbon = pRibbon;
}

// Brings the labels, the compress button's icon and the stored setting in line with
// m_bToolbarCompressed. Compressing drops the labels straight away, while expanding has to measure
// first because they may not fit. Does nothing until BuildToolbar has made the compress button.
void CTreeWindow::ApplyToolbarCompression()
{
    if (m_pCompressButton == nullptr)
        return;
    UpdateResolutionButton();
    if (m_bToolbarCompressed)
        SetRibbonLabels(false);
    else
        MeasureRibbonLabels();
    m_pCompressButton->setIcon(CSVGIconEngine::Icon(m_bToolbarCompressed ? QStringLiteral("arrows-out-simple")
                                                                          : QStringLiteral("arrows-in-simple")));
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SetStoredSetting(kstrCompressedKey, m_bToolbarCompressed);
}

// The early return does more than save work. New labels can resize the ribbon, the resize event
// leads to FitRibbonLabels, and that calls back here; with an unchanged answer the chain ends at
// this test.
void CTreeWindow::SetRibbonLabels(bool bShown)
{
    if (bShown == m_bRibbonLabelsShown)
        return;
    m_bRibbonLabelsShown = bShown;
    for (int i = 0; i < RB_COUNT; ++i)
        m_apRibbonButtons[std::size_t(i)]->setText(bShown ? tr(kaRibbonButtons[i].m_pLabel) : QString());
    // The groups change width and the ribbon its height: have the frame lay them out again.
    if (m_pFrame != nullptr)
    {
        QWidget* pRibbon = m_pFrame->GetRibbon();
        for (QGroupBox* pGroup : pRibbon->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            pGroup->updateGeometry();
        pRibbon->layout()->invalidate();
        pRibbon->updateGeometry();
    }
}

// Works out how wide the ribbon would be with its labels in a single row, stores that in
// m_nLabelledRibbonWidth and lets FitRibbonLabels decide. Needs m_pFrame to be set.
void CTreeWindow::MeasureRibbonLabels()
{
    QWidget* pRibbon = m_pFrame->GetRibbon();
    // The labels go on before measuring because the buttons' size hints depend on their text.
    // FitRibbonLabels takes them off again if they need too much room.
    SetRibbonLabels(true);
    // Measured once the ribbon is on screen and its style has settled.
    m_nLabelledRibbonWidth = 0;
    // The width stays 0 here, which makes FitRibbonLabels measure again when the Show or a later
    // Resize event arrives.
    if (!pRibbon->testAttribute(Qt::WA_WState_Visible))
        return;
    QLayout* pLayout = pRibbon->layout();
    const auto* pFlow = dynamic_cast<const CFlowLayout*>(pLayout);
    const int nSpacing = pFlow != nullptr ? std::max(pFlow->GetHorizontalSpacing(), 0) : 0;
    const QMargins margins = pLayout->contentsMargins();
    // Starts one spacing short because the loop adds a spacing after each item. Three items of 100
    // with a spacing of 4 and no margins give -4 + 3 * 104 = 308.
    int nWidth = margins.left() + margins.right() - nSpacing;
    // Summed from the buttons' own hints: the layouts' cached hints may still hold the icon-only sizes,
    // and they leave out buttons not shown yet.
    for (int i = 0; i < pLayout->count(); ++i)
    {
        QWidget* pWidget = pLayout->itemAt(i)->widget();
        if (pWidget == nullptr)
            continue;
        int nItemWidth = 0;
        if (QLayout* pInner = pWidget->layout())
        {
            const QMargins frame = pWidget->contentsMargins() + pInner->contentsMargins();
            // The same trick inside a group: one spacing is taken off in advance, so n buttons end
            // up with n - 1 gaps.
            nItemWidth = frame.left() + frame.right() - pInner->spacing();
            for (int j = 0; j < pInner->count(); ++j)
                if (QWidget* pButton = pInner->itemAt(j)->widget())
                    nItemWidth += pButton->sizeHint().expandedTo(pButton->minimumSizeHint()).width() + pInner->spacing();
            // A group box may need more than its buttons do, since its title takes width as well.
            nItemWidth = std::max(nItemWidth, pWidget->minimumSizeHint().width());
        }
        else
            nItemWidth = pWidget->sizeHint().width();
        nWidth += nItemWidth + nSpacing;
    }
    m_nLabelledRibbonWidth = nWidth;
    FitRibbonLabels();
}

// Compares the stored labelled width, not the present one, with the ribbon, so the answer does not
// depend on what is shown now and the labels do not flicker on and off. With a labelled width of
// 1600, a ribbon of 800 keeps its labels and one of 799 drops to icons.
void CTreeWindow::FitRibbonLabels()
{
    QWidget* pRibbon = m_pFrame != nullptr ? m_pFrame->GetRibbon() : nullptr;
    // A hidden ribbon has no width to go by.
    if (m_bToolbarCompressed || pRibbon == nullptr || !pRibbon->testAttribute(Qt::WA_WState_Visible))
        return;
    // MeasureRibbonLabels calls back here once it has stored a width, so the comparison below
    // still takes place.
    if (m_nLabelledRibbonWidth == 0)
    {
        MeasureRibbonLabels();
        return;
    }
    // The flow layout wraps the labelled groups; past about two rows the ribbon would take the view's
    // height in a small tree window, so there the labels drop to icons.
    SetRibbonLabels(m_nLabelledRibbonWidth <= knLabelledRibbonRows * pRibbon->width());
}

// Only observes the ribbon. The base class result is returned in the end, so the ribbon still
// handles its events itself.
bool CTreeWindow::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Compared by address only: the frame may be half torn down when Qt sends its last events.
    if (pWatched != nullptr && pWatched == m_pWatchedRibbon && m_pFrame != nullptr)
    {
        switch (pEvent->type())
        {
        case QEvent::Resize:
        case QEvent::Show:
            FitRibbonLabels();
            break;
        // A new font or style changes the button hints and makes the stored width stale, so
        // fitting alone would compare against an old value.
        case QEvent::FontChange:
        case QEvent::StyleChange:
            if (!m_bToolbarCompressed)
                MeasureRibbonLabels();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void CTreeWindow::SlotCompress()
{
    m_bToolbarCompressed = !m_bToolbarCompressed;
    ApplyToolbarCompression();
}

// The comparison with the table is exact: 0.333f in the model shows res-med, while 0.334f leaves
// the icon as it was. Returns early while the LOD button does not exist, so the resolution methods
// can run without a ribbon.
void CTreeWindow::UpdateResolutionButton()
{
    QPushButton* pButton = m_apRibbonButtons[RB_LOD];
    if (pButton == nullptr)
        return;
    struct SStep
    {
        float m_fValue;
        const char* m_pIcon;
    };
    // Exact steps only: a stored value between them keeps whatever the button showed.
    constexpr SStep kaSteps[] = {{0.0f, "res-high"}, {0.333f, "res-med"}, {0.667f, "res-low"}, {1.0f, "res-draft"}};
    const float fResolution = GetModel().GetResolution();
    for (const SStep& step : kaSteps)
    {
        if (fResolution == step.m_fValue)
        {
            pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(step.m_pIcon), QColor(QStringLiteral("#b796ea"))));
            pButton->setProperty("ResolutionIcon", QLatin1String(step.m_pIcon));
            break;
        }
    }
}

// Copies the manipulator's mode and the model's draw flags into the check marks. While
// m_bToggleGuard is set, ToggleKindVisibility returns at once. In Qt setChecked sends neither
// clicked nor triggered, so the slots connected in BuildToolbar do not run from here.
// m_pManipulator must exist once the frame is set.
void CTreeWindow::UpdateToolbar()
{
    if (m_pFrame == nullptr)
        return;
    m_bToggleGuard = true;
    m_bEditModeGuard = true;
    const int nMode = m_pManipulator->GetMode();
    m_apRibbonButtons[RB_GENERATOR]->setChecked(nMode == CNodeManipulator::knModeNone);
    m_apRibbonButtons[RB_NODE]->setChecked(nMode == 1);
    m_apRibbonButtons[RB_FREEHAND]->setChecked(nMode == 2);
    m_bEditModeGuard = false;
    const std::uint32_t uFlags = GetModel().GetDrawFlags();
    // A mask with several bits counts as on when at least one is set: flags of 0x2 tick Leaves,
    // whose mask is 0x3.
    for (int i = 0; i < DF_COUNT; ++i)
        m_apDrawFlagActions[std::size_t(i)]->setChecked((uFlags & kaDrawFlagActions[i].m_uMask) != 0);
    m_bToggleGuard = false;
}

// Triggering the action flips its check mark and runs its slot as a click would. Without an
// action, as before BuildToolbar, the flags are toggled directly. nAction indexes both arrays
// unchecked and must lie between 0 and DF_COUNT - 1.
void CTreeWindow::TriggerDrawFlagAction(int nAction)
{
    if (QAction* pAction = m_apDrawFlagActions[std::size_t(nAction)])
        pAction->trigger();
    else
        ToggleDrawFlags(kaDrawFlagActions[nAction].m_uMask);
}

// Made on first use and then kept, so later calls get the same selector back.
CResolutionSelector* CTreeWindow::GetResolutionSelector()
{
    if (m_pResolutionSelector == nullptr)
        m_pResolutionSelector = new CResolutionSelector(this, nullptr);
    return m_pResolutionSelector;
}

CSeasonSelector* CTreeWindow::GetSeasonSelector()
{
    if (m_pSeasonSelector == nullptr)
        m_pSeasonSelector = new CSeasonSelector(nullptr);
    return m_pSeasonSelector;
}

void CTreeWindow::SlotSeason()
{
    CSeasonSelector* pSelector = GetSeasonSelector();
    QPushButton* pButton = m_apRibbonButtons[RB_SEASON];
    // Opens at the button's lower left corner, or at the mouse pointer if there is no ribbon
    // button. SlotResolutionMenu places its selector the same way.
    const QPoint point = pButton != nullptr ? pButton->mapToGlobal(pButton->rect().bottomLeft()) : QCursor::pos();
    pSelector->ShowAt(point, QString());
}

void CTreeWindow::SlotResolutionMenu()
{
    CResolutionSelector* pSelector = GetResolutionSelector();
    QPushButton* pButton = m_apRibbonButtons[RB_LOD];
    const QPoint point = pButton != nullptr ? pButton->mapToGlobal(pButton->rect().bottomLeft()) : QCursor::pos();
    pSelector->ShowAt(point);
}

// The model's value grows as detail falls: a finer step is a smaller value.
void CTreeWindow::RaiseResolution()
{
    // Raising the detail therefore decreases the value, for instance from 0.333 (res-med) towards
    // 0 (res-high). The button is refreshed after the step because its icon is read from the new
    // value.
    GetModel().DecreaseResolution();
    UpdateResolutionButton();
    RequestRedraw();
}

void CTreeWindow::LowerResolution()
{
    GetModel().IncreaseResolution();
    UpdateResolutionButton();
    RequestRedraw();
}
