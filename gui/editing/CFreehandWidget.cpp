/*
 * Runs a panel of eight freehand tools, with one button and one stacked page for each pane number.
 * Choosing a tool goes from the button to the manipulator through ChangePane; SyncWithTreeWindow
 * goes the other way and picks the pane from the manipulator's tool. UpdateGUI then loads the
 * current page, or disables the stack and shows a message when the tool can't work on the node.
 * Control changes return through SaveGUI or a slot of their own, and m_bUpdating stops a load from
 * being saved back. Commands that edit a node generally record undo first, change it, then refresh
 * or redraw.
 */
#include "gui/editing/CFreehandWidget.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "gui/editing/CFreehandPaintWidget.h"
#include "gui/editing/FreehandTarget.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMenuButton.h"
#include "gui/kit/CSVGIconEngine.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "render/CNodeManipulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

// Pointers to the panel's controls, grouped by page. The Qt parents own the widgets; the arrays
// are indexed by pane, paint layer and trim mode, so those numbers must stay in step with the
// tables that fill them.
struct CFreehandWidget::SForm
{
    // Tool buttons by pane.
    std::array<QToolButton*, PANE_COUNT> m_apTools{};
    QToolButton* m_pHelp = nullptr;
    QLabel* m_pwModeMessage = nullptr;
    QStackedWidget* m_pStack = nullptr;
    std::array<CFreehandPaintWidget*, 3> m_apPaint{};

    // Bend
    QLabel* m_pwBendSizeLabel = nullptr;
    CClickSlider* m_pwBendBrushSize = nullptr;
    QLabel* m_pwBendCurvatureLabel = nullptr;
    CClickSlider* m_pwBendBrushCurvature = nullptr;
    QLabel* m_pwBendRotateLabel = nullptr;
    QCheckBox* m_pwBendGizmo = nullptr;
    QPushButton* m_pwBendIndexLeft = nullptr;
    QPushButton* m_pwBendIndexRight = nullptr;
    QPushButton* m_pwBendClear = nullptr;

    // Hand draw
    QPushButton* m_pwConvertButton = nullptr;
    QPushButton* m_pwConvertGeneratorButton = nullptr;
    QPushButton* m_pwMoreControlPoints = nullptr;
    QPushButton* m_pwFewerControlPoints = nullptr;
    QPushButton* m_pwRedistributeControlPoints = nullptr;

    // Vertex edit
    QGroupBox* m_pwVertexSelectionBrushGroup = nullptr;
    QLabel* m_pwVertexSkinLabel = nullptr;
    QComboBox* m_pwVertexSkin = nullptr;
    QPushButton* m_pwVertexSelectAll = nullptr;
    QPushButton* m_pwVertexSelectByColor = nullptr;
    QPushButton* m_pwVertexClearSelection = nullptr;
    QPushButton* m_pwVertexRemoveEdits = nullptr;
    QGroupBox* m_pwVertexActionGroup = nullptr;
    QSlider* m_pwVertexBrushSize = nullptr;
    QCheckBox* m_pwVertexSoftSelection = nullptr;
    CDoubleSpinBox* m_pwVertexFalloffDistance = nullptr;
    QComboBox* m_pwVertexFalloffCurve = nullptr;
    QCheckBox* m_pwVertexIgnoreBackfaces = nullptr;
    QCheckBox* m_pwVertexFlow = nullptr;
    QGroupBox* m_pwVertexWindRiggingGroup = nullptr;
    QPushButton* m_pwVertexPickSpine = nullptr;
    QPushButton* m_pwVertexForgetSpine = nullptr;
    QPushButton* m_pwVertexSelectForSpine = nullptr;
    QPushButton* m_pwVertexMakeStationary = nullptr;
    QPushButton* m_pwVertexTransferRigging = nullptr;
    QGroupBox* m_pwVertexSelectedGroup = nullptr;
    QTextBrowser* m_pwVertexReport = nullptr;

    // Click placement
    QComboBox* m_pwNextClickID = nullptr;
    QListWidget* m_pwClickList = nullptr;
    QPushButton* m_pwRemoveClick = nullptr;
    CMenuButton* m_pwSelectedClickID = nullptr;
    QPushButton* m_pwClearClicks = nullptr;

    // Trim, radio buttons by trim mode (cut 0, stop 1, shrink 2, prune 3, expand 4, untrim 5)
    std::array<QRadioButton*, 6> m_apTrimModes{};
    QSpinBox* m_pwTrimMinLevel = nullptr;
    QSpinBox* m_pwTrimMaxLevel = nullptr;
    QCheckBox* m_pwTrimShowRange = nullptr;
    QPushButton* m_pwTrimUntrimSelected = nullptr;
    QPushButton* m_pwTrimUntrimSelectedDescendants = nullptr;
    QPushButton* m_pwTrimUntrimAll = nullptr;
};

namespace
{
// What one tool button needs: its object name, caption, icon and the manipulator tool it selects.
// Three panes share knToolPaint, so the tool number alone doesn't identify a pane;
// SyncWithTreeWindow also asks for the paint layer.
struct SFreehandTool
{
    const char* m_pszName;
    const char* m_pszText;
    const char* m_pszIcon;
    int m_nTool;
};

// By pane; the paint panes' layer kind is the pane number.
constexpr SFreehandTool kaFreehandTools[CFreehandWidget::PANE_COUNT] = {
    {"m_pPaintDisplacement", "Displacement", "arrows-out-line-vertical", CNodeManipulator::knToolPaint},
    {"m_pPaintVertices", "Features", "paint-vertices", CNodeManipulator::knToolPaint},
    {"m_pPaintVertexColors", "Colors", "paint-brush", CNodeManipulator::knToolPaint},
    {"m_pBend", "Bend", "arrow-bend-up-right", CNodeManipulator::knToolBend},
    {"m_pHandDraw", "Hand Draw", "pencil", CNodeManipulator::knToolHandDraw},
    {"m_pVertexEdit", "Edit", "polygon", CNodeManipulator::knToolVertexEdit},
    {"m_pClickPlacement", "Click Place", "cursor-click", CNodeManipulator::knToolClickPlacement},
    {"m_pTrimMode", "Trim", "scissors", CNodeManipulator::knToolTrim},
};

// Object names of the stack's pages, indexed by pane like the tool table. BuildForm adds the pages
// in this order, which makes the stack index equal to the pane number.
constexpr const char* kaszFreehandPageNames[CFreehandWidget::PANE_COUNT] = {
    "PaintDisplacement", "PaintVertices", "PaintVertexColors", "Bend",
    "HandDraw",          "VertexEdit",    "ClickPlacement",    "Trim"};

// FindCurveFitProperty looks a property up by this text, so it has to match the property's editor
// name exactly. On a mismatch the lookup gives null and the control point buttons do nothing.
const char* const kpszCurveFitName = "Hand Drawn:Resample:Curve fit scalar";

QPushButton* FreehandButton(QWidget* pParent, const char* pszName, const char* pszText)
{
    auto* pButton = FreehandFormWidget<QPushButton>(pParent, pszName);
    pButton->setText(QString::fromLatin1(pszText));
    return pButton;
}

QLabel* FreehandLabel(QWidget* pParent, const char* pszName, const QString& strText)
{
    auto* pLabel = FreehandFormWidget<QLabel>(pParent, pszName);
    pLabel->setText(strText);
    return pLabel;
}

QGroupBox* FreehandGroup(QWidget* pParent, const char* pszName, const char* pszTitle)
{
    auto* pGroup = FreehandFormWidget<QGroupBox>(pParent, pszName);
    pGroup->setTitle(QString::fromLatin1(pszTitle));
    return pGroup;
}

// The vertex page's buttons each run one manipulator operation; those that change the node take
// their undo step first.
void RunOnFreehandManipulator(void (CNodeManipulator::*pOperation)(), const char* pszUndo = nullptr)
{
    // With no manipulator the call ends before any undo step is recorded.
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // A null text means no undo step. Callers use that for plain selections, and for commands that
    // find no vertex-edit record to change.
    if (pszUndo != nullptr)
        RecordFreehandUndo(pManipulator->GetEditedNode(), pszUndo);
    (pManipulator->*pOperation)();
}

// Undo steps keep each object they name: every node an untrim clears is named, so that one step
// takes them all back. True when one was.
bool RecordUntrimUndo(CNode& node, bool bRecurse)
{
    // Walks the tree before Untrim runs, as the trim style it tests is the very thing that
    // untrimming clears. A node that isn't trimmed adds nothing, but its children are still
    // visited when bRecurse is set.
    bool bRecorded = false;
    const SNodeFreehandData* pFreehand = node.GetFreehandData();
    if (pFreehand != nullptr && pFreehand->m_nTrimStyle != SNodeFreehandData::knTrimNone)
        bRecorded = RecordFreehandUndo(&node, "Untrim");
    if (!bRecurse)
        return bRecorded;
    for (ZelDisplayObject* pChild : node.GetChildList())
    {
        // The recursive call stands on the left of the || on purpose. The other way round, the
        // first recorded node would short-circuit the rest, and later trimmed branches would be
        // left out of the undo step.
        if (pChild != nullptr && pChild->IsNode())
            bRecorded = RecordUntrimUndo(*static_cast<CNode*>(pChild), true) || bRecorded;
    }
    return bRecorded;
}

// The edited node's vertex-edit record in the manipulator's skin and level: vertex commands
// change nothing without one.
CNode* FreehandVertexEditedNode()
{
    // Serves as a yes or no test for the vertex commands below: null means that no record exists,
    // and they then pass no undo text.
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    return pManipulator != nullptr && pManipulator->GetCurrentVertexEdits() != nullptr
               ? pManipulator->GetEditedNode()
               : nullptr;
}

void RequestFreehandRedraw()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// The property the curve-fit buttons edit: the node's own edit when it has one, else its generator's.
ZelProperty* FindCurveFitProperty(CNode& node)
{
    // The node's own property wins. When the generator's is returned instead, an edit made through
    // it lands on the generator's property and not on one of the node.
    const QString strName = QString::fromLatin1(kpszCurveFitName);
    if (ZelProperty* pOwn = node.FindPropertyByEditorName(strName))
        return pOwn;
    CGenerator* pGenerator = node.GetGenerator();
    return pGenerator != nullptr ? pGenerator->FindPropertyByEditorName(strName) : nullptr;
}

CTreeModel* FreehandModel(CNodeManipulator& manipulator)
{
    return manipulator.GetTreeModel();
}
} // namespace

// Builds the form, sets the starting pane and only then connects the signals, so the setup itself
// isn't saved. The manipulator's current tool is not read here; that is left to
// SyncWithTreeWindow.
CFreehandWidget::CFreehandWidget(QWidget* pParent) : QWidget(pParent), m_pForm(std::make_unique<SForm>())
{
    BuildForm();
    SForm& f = *m_pForm;
    for (int nLayer = 0; nLayer < 3; ++nLayer)
    {
        // The three paint widgets are of one class and differ only by these two settings: layer 2,
        // vertex colours, shows colour buttons, the other two show number boxes.
        f.m_apPaint[size_t(nLayer)]->SetColorMode(nLayer == 2);
        f.m_apPaint[size_t(nLayer)]->SetPaintLayer(nLayer);
    }
    f.m_apTools[PANE_PAINT_DISPLACEMENT]->setChecked(true);
    f.m_pStack->setCurrentIndex(PANE_PAINT_DISPLACEMENT);
    // Connected to clicked, which Qt sends for a user's click but not for setChecked. ShowPane can
    // therefore change the buttons without calling ChangePane again.
    for (QToolButton* pTool : f.m_apTools)
        connect(pTool, &QToolButton::clicked, this, &CFreehandWidget::ChangePane);
    connect(f.m_pHelp, &QToolButton::clicked, this, &CFreehandWidget::ShowHelp);

    connect(f.m_pwBendBrushSize, &QSlider::valueChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwBendBrushCurvature, &QSlider::valueChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    // The gizmo box has its own slot and is not part of SaveGUI. As toggled also fires when
    // RefreshBendPane sets the box, the slot has to test m_bUpdating.
    connect(f.m_pwBendGizmo, &QCheckBox::toggled, this, &CFreehandWidget::BendGizmo);
    connect(f.m_pwBendIndexLeft, &QPushButton::clicked, this, &CFreehandWidget::BendIndexLeft);
    connect(f.m_pwBendIndexRight, &QPushButton::clicked, this, &CFreehandWidget::BendIndexRight);
    connect(f.m_pwBendClear, &QPushButton::clicked, this, &CFreehandWidget::BendClear);

    connect(f.m_pwConvertButton, &QPushButton::clicked, this, &CFreehandWidget::ConvertToHandDrawn);
    connect(f.m_pwConvertGeneratorButton, &QPushButton::clicked, this, &CFreehandWidget::ConvertGeneratorToHandDrawn);
    connect(f.m_pwMoreControlPoints, &QPushButton::clicked, this, &CFreehandWidget::MoreControlPoints);
    connect(f.m_pwFewerControlPoints, &QPushButton::clicked, this, &CFreehandWidget::FewerControlPoints);
    connect(f.m_pwRedistributeControlPoints, &QPushButton::clicked, this, &CFreehandWidget::RedistributeControlPoints);

    // A combo box reports index changes made by code too, including those from clearing and
    // refilling it, so this connection depends on the m_bUpdating test in SaveGUI.
    connect(f.m_pwVertexSkin, &QComboBox::currentIndexChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwVertexSelectAll, &QPushButton::clicked, this, &CFreehandWidget::VertexSelectAll);
    connect(f.m_pwVertexSelectByColor, &QPushButton::clicked, this, &CFreehandWidget::VertexSelectByColor);
    connect(f.m_pwVertexClearSelection, &QPushButton::clicked, this, &CFreehandWidget::VertexClearSelection);
    connect(f.m_pwVertexRemoveEdits, &QPushButton::clicked, this, &CFreehandWidget::VertexRemoveEditsForSelected);
    connect(f.m_pwVertexBrushSize, &QSlider::valueChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    // The signal carries a checked state, but the slot without parameters is chosen; Qt allows a
    // slot to take fewer arguments than its signal sends.
    connect(f.m_pwVertexSoftSelection, &QCheckBox::clicked, this, qOverload<>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwVertexFalloffDistance, &QDoubleSpinBox::valueChanged, this, qOverload<>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwVertexFalloffCurve, &QComboBox::currentIndexChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwVertexIgnoreBackfaces, &QCheckBox::clicked, this, qOverload<>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwVertexFlow, &QCheckBox::clicked, this, qOverload<>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwVertexPickSpine, &QPushButton::clicked, this, &CFreehandWidget::VertexPickSpine);
    connect(f.m_pwVertexForgetSpine, &QPushButton::clicked, this, &CFreehandWidget::VertexForgetSpine);
    connect(f.m_pwVertexSelectForSpine, &QPushButton::clicked, this, &CFreehandWidget::VertexSelectForSpine);
    connect(f.m_pwVertexMakeStationary, &QPushButton::clicked, this, &CFreehandWidget::VertexMakeStationary);
    connect(f.m_pwVertexTransferRigging, &QPushButton::clicked, this, &CFreehandWidget::VertexTransferRigging);

    // The next ID goes straight to the manipulator through its own slot, because SaveGUI doesn't
    // cover the click placement page.
    connect(f.m_pwNextClickID, &QComboBox::currentIndexChanged, this, &CFreehandWidget::ChangeNextClick);
    connect(f.m_pwClickList, &QListWidget::itemSelectionChanged, this, &CFreehandWidget::UpdateClickListOptions);
    connect(f.m_pwRemoveClick, &QPushButton::clicked, this, &CFreehandWidget::RemoveClick);
    connect(f.m_pwSelectedClickID, &QPushButton::clicked, this, &CFreehandWidget::ChangeClick);
    connect(f.m_pwClearClicks, &QPushButton::clicked, this, &CFreehandWidget::ClearClicks);

    for (QRadioButton* pMode : f.m_apTrimModes)
        connect(pMode, &QRadioButton::clicked, this, qOverload<>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwTrimMinLevel, &QSpinBox::valueChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwTrimMaxLevel, &QSpinBox::valueChanged, this, qOverload<int>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwTrimShowRange, &QCheckBox::clicked, this, qOverload<>(&CFreehandWidget::SaveGUI));
    connect(f.m_pwTrimUntrimSelected, &QPushButton::clicked, this, &CFreehandWidget::UntrimSelected);
    connect(f.m_pwTrimUntrimSelectedDescendants, &QPushButton::clicked, this,
            &CFreehandWidget::UntrimSelectedDescendants);
    connect(f.m_pwTrimUntrimAll, &QPushButton::clicked, this, &CFreehandWidget::UntrimAll);
}

// Stands in the source file because the unique_ptr needs the complete SForm to delete it.
CFreehandWidget::~CFreehandWidget() = default;

// ---- Form ----

void CFreehandWidget::BuildForm()
{
    // Lays out the tool buttons on the left and the message above the page stack on the right. The
    // pages are all created first, and the page builders then fill them by pane number.
    SForm& f = *m_pForm;
    setObjectName(QStringLiteral("CFreehandWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(479, 809);
    setMinimumSize(0, 0);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 4, 0, 0);

    auto* pLeft = new QVBoxLayout();
    pLeft->setContentsMargins(0, 0, 0, 0);
    struct SToolGroup
    {
        const char* m_pszName;
        const char* m_pszTitle;
        std::array<int, 3> m_anPanes;
        int m_nCount;
    };
    // Decides where a tool's button appears, independently of its pane number. The count ends a
    // shorter row: the 0 in the Create group is only padding, and without the count of 2 it would
    // be taken for pane 0.
    const SToolGroup aGroups[] = {
        {"groupBox_4", "Edit", {PANE_BEND, PANE_PAINT_DISPLACEMENT, PANE_TRIM}, 3},
        {"groupBox_5", "Create", {PANE_HAND_DRAW, PANE_CLICK_PLACEMENT, 0}, 2},
        {"groupBox_6", "Vertex", {PANE_VERTEX_EDIT, PANE_PAINT_VERTICES, PANE_PAINT_VERTEX_COLORS}, 3},
    };
    const QColor toolTint(QStringLiteral("#72bbff"));
    for (const SToolGroup& group : aGroups)
    {
        QGroupBox* pGroup = FreehandGroup(this, group.m_pszName, group.m_pszTitle);
        auto* pGrid = new QGridLayout(pGroup);
        pGrid->setContentsMargins(2, 2, 2, 2);
        for (int nRow = 0; nRow < group.m_nCount; ++nRow)
        {
            const int nPane = group.m_anPanes[size_t(nRow)];
            const SFreehandTool& tool = kaFreehandTools[nPane];
            // Caption, icon and object name come from the tool table by pane, and the button is
            // stored under the same pane, whatever its place in the groups.
            auto* pButton = FreehandFormWidget<QToolButton>(pGroup, tool.m_pszName);
            pButton->setText(QString::fromLatin1(tool.m_pszText));
            pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            pButton->setCheckable(true);
            // Only the trim button is auto-exclusive, and no other button in its group is, so Qt
            // clears none of the others for it. The single checked tool comes from ShowPane.
            pButton->setAutoExclusive(nPane == PANE_TRIM);
            pButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            pButton->setIcon(CSVGIconEngine::Icon(QString::fromLatin1(tool.m_pszIcon), toolTint));
            pGrid->addWidget(pButton, nRow, 0);
            f.m_apTools[size_t(nPane)] = pButton;
        }
        pLeft->addWidget(pGroup);
    }
    auto* pHelpGroup = FreehandFormWidget<QGroupBox>(this, "m_pHelpGroup");
    auto* pHelpLayout = new QVBoxLayout(pHelpGroup);
    pHelpLayout->setContentsMargins(2, 2, 2, 2);
    f.m_pHelp = FreehandFormWidget<QToolButton>(pHelpGroup, "m_pHelp");
    f.m_pHelp->setText(QStringLiteral("Help"));
    f.m_pHelp->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    f.m_pHelp->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    f.m_pHelp->setIcon(CSVGIconEngine::Icon(QStringLiteral("lifebuoy")));
    pHelpLayout->addWidget(f.m_pHelp);
    pLeft->addWidget(pHelpGroup);
    pLeft->addStretch(1);
    pLayout->addLayout(pLeft);

    auto* pRight = new QVBoxLayout();
    f.m_pwModeMessage = FreehandLabel(this, "m_pwModeMessage", QStringLiteral("Mode Message"));
    f.m_pwModeMessage->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    f.m_pwModeMessage->setWordWrap(true);
    f.m_pwModeMessage->setMargin(0);
    pRight->addWidget(f.m_pwModeMessage);
    f.m_pStack = FreehandFormWidget<QStackedWidget>(this, "m_pStack");
    pRight->addWidget(f.m_pStack, 1);
    pLayout->addLayout(pRight, 1);

    const char* const apszPaintNames[] = {"m_pPaintWidget", "m_pPaintWidget_2", "m_pPaintWidget_3"};
    // The pages must be added in ascending pane order, as ShowPane passes the pane number to the
    // stack as an index.
    for (int nPane = 0; nPane < PANE_COUNT; ++nPane)
    {
        auto* pPage = FreehandFormWidget<QWidget>(f.m_pStack, kaszFreehandPageNames[nPane]);
        f.m_pStack->addWidget(pPage);
        // The first three panes are the paint layers, so the pane number also indexes the names
        // and the array of paint widgets. Their pages are finished here; the other five are filled
        // by the calls after the loop.
        if (nPane <= PANE_PAINT_VERTEX_COLORS)
        {
            auto* pPageLayout = new QVBoxLayout(pPage);
            pPageLayout->setContentsMargins(0, 0, 0, 0);
            auto* pPaint = FreehandFormWidget<CFreehandPaintWidget>(pPage, apszPaintNames[nPane]);
            pPageLayout->addWidget(pPaint);
            if (nPane == PANE_PAINT_VERTEX_COLORS)
                pPageLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
            f.m_apPaint[size_t(nPane)] = pPaint;
        }
    }
    // The page builders look their page up in the stack, so they can't run before the loop above
    // has added it.
    BuildBendPage(f.m_pStack->widget(PANE_BEND));
    BuildHandDrawPage(f.m_pStack->widget(PANE_HAND_DRAW));
    BuildVertexEditPage(f.m_pStack->widget(PANE_VERTEX_EDIT));
    BuildClickPlacementPage(f.m_pStack->widget(PANE_CLICK_PLACEMENT));
    BuildTrimPage(f.m_pStack->widget(PANE_TRIM));
}

void CFreehandWidget::BuildBendPage(QWidget* pPage)
{
    SForm& f = *m_pForm;
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pGroup = FreehandGroup(pPage, "groupBox_8", "Bend");
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->setContentsMargins(4, 4, 4, 4);
    auto* pForm = new QFormLayout();
    // Makes both bend sliders alike. Their range of 0 to 999 is finer than the paint sliders' 0 to
    // 99; RefreshBendPane passes the slider's maximum along, so the two scales don't get mixed up.
    const auto slider = [pGroup](const char* pszName) {
        auto* pSlider = FreehandFormWidget<CClickSlider>(pGroup, pszName);
        pSlider->setOrientation(Qt::Horizontal);
        pSlider->setRange(0, 999);
        pSlider->setPageStep(100);
        return pSlider;
    };
    f.m_pwBendSizeLabel = FreehandLabel(pGroup, "m_pwBendSizeLabel", QStringLiteral("Size"));
    f.m_pwBendBrushSize = slider("m_pwBendBrushSize");
    f.m_pwBendCurvatureLabel = FreehandLabel(pGroup, "m_pwBendCurvatureLabel", QStringLiteral("Curvature"));
    f.m_pwBendBrushCurvature = slider("m_pwBendBrushCurvature");
    f.m_pwBendRotateLabel = FreehandLabel(pGroup, "m_pwBendRotateLabel", QStringLiteral("Rotate gizmo"));
    f.m_pwBendGizmo = FreehandFormWidget<QCheckBox>(pGroup, "m_pwBendGizmo");
    for (QLabel* pLabel : {f.m_pwBendSizeLabel, f.m_pwBendCurvatureLabel, f.m_pwBendRotateLabel})
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->addRow(f.m_pwBendSizeLabel, f.m_pwBendBrushSize);
    pForm->addRow(f.m_pwBendCurvatureLabel, f.m_pwBendBrushCurvature);
    pForm->addRow(f.m_pwBendRotateLabel, f.m_pwBendGizmo);
    pGroupLayout->addLayout(pForm);
    auto* pRow = new QHBoxLayout();
    f.m_pwBendIndexLeft = FreehandButton(pGroup, "m_pwBendIndexLeft", "Undo last bend");
    // Without this, Enter in a dialog could press the button and step the bend back.
    f.m_pwBendIndexLeft->setAutoDefault(false);
    f.m_pwBendIndexRight = FreehandButton(pGroup, "m_pwBendIndexRight", "Redo");
    f.m_pwBendClear = FreehandButton(pGroup, "m_pwBendClear", "  Clear  ");
    pRow->addWidget(f.m_pwBendIndexLeft);
    pRow->addWidget(f.m_pwBendIndexRight);
    pRow->addStretch(1);
    pRow->addWidget(f.m_pwBendClear);
    pGroupLayout->addLayout(pRow);
    pPageLayout->addWidget(pGroup);
    pPageLayout->addStretch(1);
}

void CFreehandWidget::BuildHandDrawPage(QWidget* pPage)
{
    SForm& f = *m_pForm;
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pNew = FreehandGroup(pPage, "groupBox", "New branches");
    auto* pNewLayout = new QVBoxLayout(pNew);
    // The pair constructor turns both string literals into plain pointers, so the two entries have
    // the same type although their texts differ in length. Each entry gives a label's object name
    // and its text.
    for (const auto& [pszName, pszText] :
         {std::pair{"label", "Step 1: Hold \"Space\" and click in the scene to start a new branch"},
          std::pair{"label_2",
                    "Step 2: Hold \"Space\" then click+drag the diamond at the end to trace out the branch's shape."}})
    {
        QLabel* pLabel = FreehandLabel(pNew, pszName, QString::fromLatin1(pszText));
        pLabel->setWordWrap(true);
        pNewLayout->addWidget(pLabel);
    }
    pPageLayout->addWidget(pNew);

    QGroupBox* pConversion = FreehandGroup(pPage, "groupBox_2", "Conversion");
    auto* pConversionLayout = new QVBoxLayout(pConversion);
    pConversionLayout->setContentsMargins(4, 5, 5, 5);
    // The two conversions differ in scope: the first button passes the edited node to the model,
    // the second that node's generator. RefreshHandDrawPane enables them by separate rules.
    f.m_pwConvertButton = FreehandButton(pConversion, "m_pwConvertButton", "Convert to hand drawn");
    f.m_pwConvertGeneratorButton =
        FreehandButton(pConversion, "m_pwConvertGeneratorButton", "Convert generator to hand drawn");
    pConversionLayout->addWidget(f.m_pwConvertButton);
    pConversionLayout->addWidget(f.m_pwConvertGeneratorButton);
    pPageLayout->addWidget(pConversion);

    QGroupBox* pPoints = FreehandGroup(pPage, "groupBox_3", "Control points");
    auto* pPointsLayout = new QHBoxLayout(pPoints);
    pPointsLayout->setContentsMargins(4, 5, 5, 5);
    f.m_pwMoreControlPoints = FreehandButton(pPoints, "m_pwMoreControlPoints", "More");
    f.m_pwFewerControlPoints = FreehandButton(pPoints, "m_pwFewerControlPoints", "Fewer");
    f.m_pwRedistributeControlPoints = FreehandButton(pPoints, "m_pwRedistributeControlPoints", "Redistribute");
    pPointsLayout->addWidget(f.m_pwMoreControlPoints);
    pPointsLayout->addWidget(f.m_pwFewerControlPoints);
    pPointsLayout->addWidget(f.m_pwRedistributeControlPoints);
    pPageLayout->addWidget(pPoints);
    pPageLayout->addStretch(1);
}

void CFreehandWidget::BuildVertexEditPage(QWidget* pPage)
{
    SForm& f = *m_pForm;
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);

    f.m_pwVertexSelectionBrushGroup = FreehandGroup(pPage, "m_pwVertexSelectionBrushGroup", "Vertex Edit");
    QGroupBox* pEdit = f.m_pwVertexSelectionBrushGroup;
    auto* pEditForm = new QFormLayout(pEdit);
    f.m_pwVertexSkinLabel = FreehandLabel(pEdit, "m_pwVertexSkinLabel", QStringLiteral("Skin"));
    // Left empty here. RefreshVertexEditPane fills it with the manipulator's skins on each
    // refresh, since they depend on what is being edited.
    f.m_pwVertexSkin = FreehandFormWidget<QComboBox>(pEdit, "m_pwVertexSkin");
    pEditForm->addRow(f.m_pwVertexSkinLabel, f.m_pwVertexSkin);
    auto* pSelectRow = new QHBoxLayout();
    f.m_pwVertexSelectAll = FreehandButton(pEdit, "m_pwVertexSelectAll", "All");
    f.m_pwVertexSelectByColor = FreehandButton(pEdit, "m_pwVertexSelectByColor", "Matching color");
    f.m_pwVertexClearSelection = FreehandButton(pEdit, "m_pwVertexClearSelection", "Clear");
    pSelectRow->addWidget(f.m_pwVertexSelectAll);
    pSelectRow->addWidget(f.m_pwVertexSelectByColor);
    pSelectRow->addWidget(f.m_pwVertexClearSelection);
    pEditForm->addRow(FreehandLabel(pEdit, "label_11", QStringLiteral("Select")), pSelectRow);
    f.m_pwVertexRemoveEdits = FreehandButton(pEdit, "m_pwVertexRemoveEdits", "Clear edits on selection");
    pEditForm->addRow(QString(), f.m_pwVertexRemoveEdits);
    pPageLayout->addWidget(pEdit);

    f.m_pwVertexActionGroup = FreehandGroup(pPage, "m_pwVertexActionGroup", "Brush");
    QGroupBox* pBrush = f.m_pwVertexActionGroup;
    auto* pBrushForm = new QFormLayout(pBrush);
    f.m_pwVertexBrushSize = FreehandFormWidget<QSlider>(pBrush, "m_pwVertexBrushSize");
    f.m_pwVertexBrushSize->setOrientation(Qt::Horizontal);
    f.m_pwVertexBrushSize->setRange(0, 100);
    // A starting position for the time before the first refresh, which replaces it with the
    // manipulator's own brush radius.
    f.m_pwVertexBrushSize->setValue(33);
    f.m_pwVertexBrushSize->setToolTip(QStringLiteral(
        "<html><head/><body><p>Hold space to brush select:<br/>LMB = set selection<br/>Ctrl+LMB or Shift+LMB = add "
        "to selection<br/>Alt+LMB or RMB = remove from selection<br/><br/></p></body></html>"));
    pBrushForm->addRow(FreehandLabel(pBrush, "label_5", QStringLiteral("Size")), f.m_pwVertexBrushSize);
    auto* pSoftRow = new QHBoxLayout();
    f.m_pwVertexSoftSelection = FreehandFormWidget<QCheckBox>(pBrush, "m_pwVertexSoftSelection");
    f.m_pwVertexFalloffDistance = FreehandFormWidget<CDoubleSpinBox>(pBrush, "m_pwVertexFalloffDistance");
    f.m_pwVertexFalloffDistance->setDecimals(4);
    // The lower limit of 0 keeps a negative falloff distance from reaching the manipulator through
    // SaveGUI.
    f.m_pwVertexFalloffDistance->setRange(0.0, 100000.0);
    f.m_pwVertexFalloffDistance->setSingleStep(0.01);
    f.m_pwVertexFalloffDistance->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    f.m_pwVertexFalloffCurve = FreehandFormWidget<QComboBox>(pBrush, "m_pwVertexFalloffCurve");
    // The position in this list is the falloff style number that is saved and loaded: 0 for
    // S-Curve up to 4 for Constant. Adding an entry anywhere but at the end would shift the styles
    // after it.
    f.m_pwVertexFalloffCurve->addItems({QStringLiteral("S-Curve"), QStringLiteral("Linear"), QStringLiteral("Sharp"),
                                        QStringLiteral("Round"), QStringLiteral("Constant")});
    pSoftRow->addWidget(f.m_pwVertexSoftSelection);
    pSoftRow->addWidget(f.m_pwVertexFalloffDistance, 1);
    pSoftRow->addWidget(f.m_pwVertexFalloffCurve);
    pBrushForm->addRow(FreehandLabel(pBrush, "label_10", QStringLiteral("Soft-selection")), pSoftRow);
    f.m_pwVertexIgnoreBackfaces = FreehandFormWidget<QCheckBox>(pBrush, "m_pwVertexIgnoreBackfaces");
    f.m_pwVertexIgnoreBackfaces->setToolTip(
        QStringLiteral("<html><head/><body><p>Do not select vertices with normals pointing away from the "
                       "camera</p></body></html>"));
    pBrushForm->addRow(FreehandLabel(pBrush, "label_7", QStringLiteral("Ignore backfaces")),
                       f.m_pwVertexIgnoreBackfaces);
    f.m_pwVertexFlow = FreehandFormWidget<QCheckBox>(pBrush, "m_pwVertexFlow");
    f.m_pwVertexFlow->setToolTip(QStringLiteral("<html><head/><body><p>Only select vertices near the previous "
                                                "selection (resets on next swipe)</p></body></html>"));
    pBrushForm->addRow(FreehandLabel(pBrush, "label_8", QStringLiteral("Flow")), f.m_pwVertexFlow);
    pPageLayout->addWidget(pBrush);

    f.m_pwVertexWindRiggingGroup = FreehandGroup(pPage, "m_pwVertexWindRiggingGroup", "Wind Rigging");
    QGroupBox* pRigging = f.m_pwVertexWindRiggingGroup;
    auto* pRiggingLayout = new QVBoxLayout(pRigging);
    auto* pSpineRow = new QHBoxLayout();
    pSpineRow->addWidget(FreehandLabel(pRigging, "label_12", QStringLiteral("Spine")));
    f.m_pwVertexPickSpine = FreehandButton(pRigging, "m_pwVertexPickSpine", "Pick...");
    f.m_pwVertexForgetSpine = FreehandButton(pRigging, "m_pwVertexForgetSpine", "Forget");
    f.m_pwVertexSelectForSpine = FreehandButton(pRigging, "m_pwVertexSelectForSpine", "Select verts");
    pSpineRow->addWidget(f.m_pwVertexPickSpine);
    pSpineRow->addWidget(f.m_pwVertexForgetSpine);
    pSpineRow->addWidget(f.m_pwVertexSelectForSpine);
    pRiggingLayout->addLayout(pSpineRow);
    f.m_pwVertexMakeStationary = FreehandButton(pRigging, "m_pwVertexMakeStationary", "Make stationary");
    f.m_pwVertexTransferRigging = FreehandButton(pRigging, "m_pwVertexTransferRigging", "Update lower LODs");
    pRiggingLayout->addWidget(f.m_pwVertexMakeStationary);
    pRiggingLayout->addWidget(f.m_pwVertexTransferRigging);
    pPageLayout->addWidget(pRigging);

    f.m_pwVertexSelectedGroup = FreehandGroup(pPage, "m_pwVertexSelectedGroup", "Debug");
    auto* pDebugLayout = new QVBoxLayout(f.m_pwVertexSelectedGroup);
    f.m_pwVertexReport = FreehandFormWidget<QTextBrowser>(f.m_pwVertexSelectedGroup, "m_pwVertexReport");
    pDebugLayout->addWidget(f.m_pwVertexReport);
    pPageLayout->addWidget(f.m_pwVertexSelectedGroup);
    pPageLayout->addStretch(1);
}

void CFreehandWidget::BuildClickPlacementPage(QWidget* pPage)
{
    SForm& f = *m_pForm;
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pNext = FreehandFormWidget<QGroupBox>(pPage, "groupBox_9");
    auto* pNextLayout = new QHBoxLayout(pNext);
    QLabel* pLabel = FreehandLabel(
        pNext, "label_3", QStringLiteral("Hold \"Space\" and click on an object to manually place a child with ID"));
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLabel->setWordWrap(true);
    pNextLayout->addWidget(pLabel, 1);
    f.m_pwNextClickID = FreehandFormWidget<QComboBox>(pNext, "m_pwNextClickID");
    // Auto takes index 0, so the entries 1 to 10 sit at the index equal to their ID.
    // ChangeNextClick and RefreshClickPlacementPane pass the index as the ID and depend on this.
    f.m_pwNextClickID->addItem(QStringLiteral("Auto"));
    for (int nId = 1; nId <= 10; ++nId)
        f.m_pwNextClickID->addItem(QString::number(nId));
    pNextLayout->addWidget(f.m_pwNextClickID);
    pPageLayout->addWidget(pNext);

    QGroupBox* pList = FreehandGroup(pPage, "groupBox_10", "Click placements");
    auto* pListLayout = new QVBoxLayout(pList);
    f.m_pwClickList = FreehandFormWidget<QListWidget>(pList, "m_pwClickList");
    // Several rows can be selected, which is why removing and changing IDs go through the whole
    // list.
    f.m_pwClickList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pListLayout->addWidget(f.m_pwClickList);
    auto* pButtons = new QHBoxLayout();
    f.m_pwRemoveClick = FreehandButton(pList, "m_pwRemoveClick", "Remove");
    pButtons->addWidget(f.m_pwRemoveClick);
    pButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.m_pwSelectedClickID = FreehandFormWidget<CMenuButton>(pList, "m_pwSelectedClickID");
    f.m_pwSelectedClickID->setText(QStringLiteral("Change ID"));
    pButtons->addWidget(f.m_pwSelectedClickID);
    f.m_pwClearClicks = FreehandButton(pList, "m_pwClearClicks", "Clear all");
    pButtons->addWidget(f.m_pwClearClicks);
    pListLayout->addLayout(pButtons);
    pPageLayout->addWidget(pList);
    pPageLayout->addStretch(1);
}

void CFreehandWidget::BuildTrimPage(QWidget* pPage)
{
    SForm& f = *m_pForm;
    auto* pPageLayout = new QVBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pModes = FreehandGroup(pPage, "groupBox_TrimMode", "Trim Mode");
    auto* pGrid = new QGridLayout(pModes);
    struct STrimRadio
    {
        const char* m_pszName;
        const char* m_pszText;
        int m_nMode;
        int m_nRow;
        int m_nColumn;
    };
    // The third number is the mode and picks the slot in m_apTrimModes; the last two are only the
    // row and column on the page. Prune, for example, is mode 3 but stands in the first row,
    // second column.
    const STrimRadio aRadios[] = {
        {"m_pwTrimCut", "Cut", 0, 0, 0},          {"m_pwTrimPrune", "Prune", 3, 0, 1},
        {"m_pwTrimStop", "Stop", 1, 1, 0},        {"m_pwTrimUntrim", "Untrim", 5, 1, 1},
        {"m_pwTrimShapeReduce", "Shrink", 2, 2, 0}, {"m_pwTrimShapeEnlarge", "Expand", 4, 2, 1},
    };
    for (const STrimRadio& radio : aRadios)
    {
        auto* pRadio = FreehandFormWidget<QRadioButton>(pModes, radio.m_pszName);
        pRadio->setText(QString::fromLatin1(radio.m_pszText));
        pGrid->addWidget(pRadio, radio.m_nRow, radio.m_nColumn);
        f.m_apTrimModes[size_t(radio.m_nMode)] = pRadio;
    }
    // One button is checked from the start, and exclusive radio buttons then keep exactly one
    // checked, so SaveGUI finds a mode to store.
    f.m_apTrimModes[0]->setChecked(true);
    // Shape trims are set from elsewhere; the panel offers only the four plain modes.
    f.m_apTrimModes[2]->hide();
    // The hidden buttons still belong to the exclusive set. When the manipulator is in mode 2 or
    // 4, RefreshTrimPane checks the hidden button, and a later save writes the same mode back
    // instead of falling to a visible one.
    f.m_apTrimModes[4]->hide();
    pPageLayout->addWidget(pModes);

    QGroupBox* pLevels = FreehandGroup(pPage, "groupBox_7", "Hierarchy Level Range");
    auto* pLevelsLayout = new QVBoxLayout(pLevels);
    auto* pRange = new QHBoxLayout();
    f.m_pwTrimMinLevel = FreehandFormWidget<QSpinBox>(pLevels, "m_pwTrimMinLevel");
    f.m_pwTrimMinLevel->setRange(0, 99);
    QLabel* pTo = FreehandLabel(pLevels, "label_9", QStringLiteral("to"));
    pTo->setAlignment(Qt::AlignCenter);
    pTo->setMaximumWidth(25);
    f.m_pwTrimMaxLevel = FreehandFormWidget<QSpinBox>(pLevels, "m_pwTrimMaxLevel");
    // Only the starting range: SaveGUI raises or lowers the floor of this box to follow the
    // minimum level.
    f.m_pwTrimMaxLevel->setRange(0, 99);
    pRange->addWidget(f.m_pwTrimMinLevel);
    pRange->addWidget(pTo);
    pRange->addWidget(f.m_pwTrimMaxLevel);
    pLevelsLayout->addLayout(pRange);
    f.m_pwTrimShowRange = FreehandFormWidget<QCheckBox>(pLevels, "m_pwTrimShowRange");
    f.m_pwTrimShowRange->setText(QStringLiteral("Show range"));
    pLevelsLayout->addWidget(f.m_pwTrimShowRange);
    pPageLayout->addWidget(pLevels);

    pPageLayout->addItem(new QSpacerItem(8, 8, QSizePolicy::Fixed, QSizePolicy::Fixed));
    f.m_pwTrimUntrimSelected = FreehandButton(pPage, "m_pwTrimUntrimSelected", "Clear selected");
    f.m_pwTrimUntrimSelectedDescendants =
        FreehandButton(pPage, "m_pwTrimUntrimSelectedDescendants", "Clear selected + descendants");
    f.m_pwTrimUntrimAll = FreehandButton(pPage, "m_pwTrimUntrimAll", "Clear all");
    pPageLayout->addWidget(f.m_pwTrimUntrimSelected);
    pPageLayout->addWidget(f.m_pwTrimUntrimSelectedDescendants);
    pPageLayout->addWidget(f.m_pwTrimUntrimAll);
    pPageLayout->addStretch(1);
}

QAbstractButton* CFreehandWidget::ToolButton(int nPane) const
{
    // A number outside the panes gives null rather than a bad index. ShowPane counts on that when
    // it is called with -1.
    return nPane >= 0 && nPane < PANE_COUNT ? m_pForm->m_apTools[size_t(nPane)] : nullptr;
}

// Gives the paint widget for layers 0 to 2 and null for any other number, so callers have to test
// the result.
CFreehandPaintWidget* CFreehandWidget::GetPaintWidget(int nLayer) const
{
    return nLayer >= 0 && nLayer < 3 ? m_pForm->m_apPaint[size_t(nLayer)] : nullptr;
}

int CFreehandWidget::GetCurrentPane() const
{
    // The buttons themselves hold the current pane; it isn't stored anywhere else. With none
    // checked the answer is the displacement pane, and with several checked the one with the
    // highest number.
    int nPane = PANE_PAINT_DISPLACEMENT;
    for (int i = 0; i < PANE_COUNT; ++i)
        if (m_pForm->m_apTools[size_t(i)]->isChecked())
            nPane = i;
    return nPane;
}

// Changes only the panel, not the manipulator. Every button is cleared first, because the tools
// sit in three separate groups and Qt wouldn't uncheck one for another. A pane of -1 leaves them
// all unchecked and the stack on the page it had.
void CFreehandWidget::ShowPane(int nPane)
{
    SForm& f = *m_pForm;
    // The trim button is auto-exclusive; switching that off lets it be unchecked like the others.
    for (QToolButton* pTool : f.m_apTools)
    {
        // The old setting is put back after the change, so the trim button remains exclusive for
        // later clicks.
        const bool bExclusive = pTool->autoExclusive();
        pTool->setAutoExclusive(false);
        pTool->setChecked(false);
        pTool->setAutoExclusive(bExclusive);
    }
    if (QAbstractButton* pTool = ToolButton(nPane))
    {
        // Checking the button again also covers a click on the tool already in use: that click has
        // just unchecked it, and this restores it.
        pTool->setChecked(true);
        f.m_pStack->setCurrentIndex(nPane);
    }
}

// ---- Pane switch and synchronisation ----

void CFreehandWidget::ChangePane()
{
    if (m_bUpdating)
        return;
    // The clicked button is found through sender(), which works only while a signal is being
    // handled. A direct call would match no button and choose the displacement pane.
    int nPane = PANE_PAINT_DISPLACEMENT;
    for (int i = 0; i < PANE_COUNT; ++i)
        if (sender() == m_pForm->m_apTools[size_t(i)])
            nPane = i;
    // The panel switches even when there is no manipulator to take the tool.
    ShowPane(nPane);
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // The tool and layer are set before UpdateGUI runs, since the refresh reads its values and
    // hints from the manipulator.
    pManipulator->SetTool(kaFreehandTools[nPane].m_nTool);
    // The three paint panes select the same tool, so the layer has to be sent as well, or the
    // brush would go on working on the previous layer.
    if (nPane <= PANE_PAINT_VERTEX_COLORS)
        pManipulator->SetPaintLayer(nPane);
    UpdateGUI();
    RequestFreehandRedraw();
}

// Takes the pane from the manipulator and then loads that page. Unlike ChangePane it doesn't call
// SetTool or SetPaintLayer, so the manipulator keeps the tool it had.
void CFreehandWidget::SyncWithTreeWindow()
{
    m_bUpdating = true;
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
    {
        // Nothing to load from; the controls stay usable for the next window.
        m_bUpdating = false;
        return;
    }
    // Stays -1 for a tool without a page here or a paint layer outside 0 to 2; ShowPane then
    // leaves no button checked.
    int nPane = -1;
    switch (pManipulator->GetTool())
    {
    case CNodeManipulator::knToolBend: nPane = PANE_BEND; break;
    case CNodeManipulator::knToolPaint:
        // The layer number is used directly as the pane number, which holds because the paint
        // panes come first and in layer order.
        if (pManipulator->GetPaintLayer() >= 0 && pManipulator->GetPaintLayer() <= 2)
            nPane = pManipulator->GetPaintLayer();
        break;
    case CNodeManipulator::knToolVertexEdit: nPane = PANE_VERTEX_EDIT; break;
    case CNodeManipulator::knToolHandDraw: nPane = PANE_HAND_DRAW; break;
    case CNodeManipulator::knToolClickPlacement: nPane = PANE_CLICK_PLACEMENT; break;
    case CNodeManipulator::knToolTrim: nPane = PANE_TRIM; break;
    default: break;
    }
    ShowPane(nPane);
    // UpdateGUI sets and clears the flag itself, so it is released here first.
    m_bUpdating = false;
    UpdateGUI();
}

// ---- Refresh ----

void CFreehandWidget::UpdateGUI()
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
    {
        // A refresh without a window changes nothing, and leaves no load half-done behind.
        m_bUpdating = false;
        return;
    }
    SForm& f = *m_pForm;
    // Undoes what an earlier refresh with a message did, so the page recovers by itself once a
    // suitable node is selected.
    f.m_pStack->setEnabled(true);
    f.m_pwModeMessage->hide();
    f.m_pwModeMessage->clear();
    const int nPane = GetCurrentPane();
    CNode* pNode = pManipulator->GetEditedNode();
    CTreeModel* pModel = FreehandModel(*pManipulator);
    const bool bGrowth = pModel != nullptr && pModel->GetTimelineData().m_bGrowth;
    QString strMessage;
    if (bGrowth)
        strMessage = QStringLiteral("Disable growth to use freehand editing");
    // Hand drawing, click placement and trimming can work without a selected node, so their
    // refresh functions must accept a null one. The others may use the node without a test.
    const bool bNeedsNode = nPane != PANE_HAND_DRAW && nPane != PANE_CLICK_PLACEMENT && nPane != PANE_TRIM;
    // Covers the page loading below. Without it, each control set by the refresh would save the
    // page while the rest still shows old values.
    m_bUpdating = true;
    // With growth on and no node, this text replaces the growth message set above. With growth on
    // and a node selected, neither branch runs, so the growth message remains and the page isn't
    // loaded.
    if (pNode == nullptr && (bNeedsNode || bGrowth))
    {
        strMessage = QStringLiteral("Please select a node");
    }
    else if (!bGrowth)
    {
        // Reached only without growth, and with a node for each pane that needs one. The paint
        // cases can therefore call the node directly.
        switch (nPane)
        {
        case PANE_PAINT_DISPLACEMENT:
            if (!pNode->CanPaintDisplacement())
                strMessage = QStringLiteral("The current node cannot be displaced");
            break;
        case PANE_PAINT_VERTICES:
            if (!pNode->CanPaintFeatureVertices())
                strMessage = QStringLiteral("The current node cannot contain feature vertices");
            break;
        case PANE_PAINT_VERTEX_COLORS:
            strMessage = pNode->CanPaintColors() ? pManipulator->GetVertexColorHint()
                                                 : QStringLiteral("The current node cannot be painted");
            break;
        case PANE_BEND: strMessage = RefreshBendPane(*pManipulator, pNode); break;
        case PANE_HAND_DRAW: RefreshHandDrawPane(*pManipulator, pNode); break;
        case PANE_VERTEX_EDIT: strMessage = RefreshVertexEditPane(*pManipulator); break;
        case PANE_CLICK_PLACEMENT: RefreshClickPlacementPane(*pManipulator); break;
        case PANE_TRIM: RefreshTrimPane(*pManipulator, pNode); break;
        default: break;
        }
    }
    // The paint widgets are refreshed whichever pane is open, each with its own updating flag, so
    // they are current when the user switches to them.
    for (CFreehandPaintWidget* pPaint : f.m_apPaint)
        pPaint->UpdateGUI();
    if (!strMessage.isEmpty())
    {
        f.m_pwModeMessage->setText(strMessage);
        // Only the stack is disabled. The tool buttons stay usable, so the user can move to a tool
        // that does work.
        f.m_pwModeMessage->show();
        f.m_pStack->setEnabled(false);
    }
    m_bUpdating = false;
}

// Needs a node, which UpdateGUI has checked. Returns an empty text when the node can be bent, and
// the message for the panel otherwise.
QString CFreehandWidget::RefreshBendPane(CNodeManipulator& manipulator, CNode* pNode)
{
    SForm& f = *m_pForm;
    f.m_pwBendBrushSize->setValue(
        FreehandSliderPosition(f.m_pwBendBrushSize->maximum(), manipulator.GetBendBrushSize()));
    f.m_pwBendBrushCurvature->setValue(
        FreehandSliderPosition(f.m_pwBendBrushCurvature->maximum(), manipulator.GetBendBrushCurvature()));
    f.m_pwBendGizmo->setChecked(CNodeManipulator::IsRotateGizmoOn());
    // Only branches whose own settings allow the freehand tools take bends.
    const bool bBends = pNode->SupportsBends() && pNode->CanPaintDisplacement();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{
             f.m_pwBendSizeLabel, f.m_pwBendCurvatureLabel, f.m_pwBendRotateLabel, f.m_pwBendBrushSize,
             f.m_pwBendBrushCurvature, f.m_pwBendGizmo, f.m_pwBendIndexLeft, f.m_pwBendIndexRight, f.m_pwBendClear})
        pWidget->setEnabled(bBends);
    return bBends ? QString() : QStringLiteral("The selected node cannot be bent with this tool");
}

// The node may be null, and then all five buttons are disabled. This page never sends a message,
// since new branches can be drawn without a selection.
void CFreehandWidget::RefreshHandDrawPane(CNodeManipulator&, CNode* pNode)
{
    SForm& f = *m_pForm;
    const bool bCan = pNode != nullptr && pNode->CanBeHandDrawn();
    const bool bHasRecord = pNode != nullptr && pNode->GetHandDrawnRecord() != nullptr;
    CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    // A node that already has a hand-drawn record can't be converted again, but its control points
    // can then be edited. The two sets of buttons are therefore never enabled together for one
    // node's own record.
    f.m_pwConvertButton->setEnabled(bCan && !bHasRecord);
    // The generator is judged by its own state, so this button can stay enabled after the node
    // alone has been converted.
    f.m_pwConvertGeneratorButton->setEnabled(bCan && pGenerator != nullptr && !pGenerator->IsHandDrawn());
    f.m_pwMoreControlPoints->setEnabled(bHasRecord);
    f.m_pwFewerControlPoints->setEnabled(bHasRecord);
    f.m_pwRedistributeControlPoints->setEnabled(bHasRecord);
}

QString CFreehandWidget::RefreshVertexEditPane(CNodeManipulator& manipulator)
{
    SForm& f = *m_pForm;
    // The node keeps a record slot per skin and level of detail once the vertex tool looks at it.
    manipulator.EnsureVertexEditData();
    // Read after the record slots were made, as asking earlier could miss the record for the
    // current skin and level. The pointer decides below which controls are enabled.
    const SNodeVertexEdits* pEdits = manipulator.GetCurrentVertexEdits();
    f.m_pwVertexFalloffDistance->setValue(double(manipulator.GetFalloffDistance()));
    f.m_pwVertexFalloffCurve->setCurrentIndex(manipulator.GetFalloffStyle());
    f.m_pwVertexSoftSelection->setChecked(manipulator.GetSoftSelection());
    f.m_pwVertexIgnoreBackfaces->setChecked(manipulator.GetIgnoreBackfaces());
    f.m_pwVertexFlow->setChecked(manipulator.GetFlow());
    f.m_pwVertexSelectedGroup->setTitle(QStringLiteral("Debug: ") + manipulator.GetSelectionSummary());
    f.m_pwVertexReport->setText(manipulator.GetInspectorText());
    // Clearing and refilling the list emits index changes, the first of them to -1. Only
    // m_bUpdating keeps those from being saved as the skin index before the real one is set again.
    f.m_pwVertexSkin->clear();
    for (int i = 0; i < manipulator.GetSkinCount(); ++i)
        f.m_pwVertexSkin->addItem(manipulator.GetSkinName(i));
    f.m_pwVertexSkin->setCurrentIndex(manipulator.GetSkinIndex());
    f.m_pwVertexBrushSize->setValue(
        FreehandSliderPosition(f.m_pwVertexBrushSize->maximum(), manipulator.GetSelectBrushRadius()));
    const bool bEditable = pEdits != nullptr;
    // The record pointer is tested first, so the count is read only when there is a record. Having
    // a record enables the page; a selection is needed on top of that for the buttons that act on
    // the selected vertices.
    const bool bSelected = bEditable && pEdits->m_nSelectedCount > 0;
    for (QWidget* pWidget : std::initializer_list<QWidget*>{
             f.m_pwVertexSelectionBrushGroup, f.m_pwVertexActionGroup, f.m_pwVertexWindRiggingGroup,
             f.m_pwVertexSelectedGroup, f.m_pwVertexSkin, f.m_pwVertexSkinLabel, f.m_pwVertexSelectForSpine,
             f.m_pwVertexTransferRigging})
        pWidget->setEnabled(bEditable);
    // These buttons lie inside the groups enabled above. Qt keeps a child disabled while its
    // parent is, so they can be used only when both conditions hold.
    for (QWidget* pWidget : std::initializer_list<QWidget*>{f.m_pwVertexRemoveEdits, f.m_pwVertexClearSelection,
                                                            f.m_pwVertexPickSpine, f.m_pwVertexForgetSpine,
                                                            f.m_pwVertexMakeStationary})
        pWidget->setEnabled(bSelected);
    f.m_pwVertexSelectedGroup->hide();
    return bEditable ? QString() : QStringLiteral("Vertex editing is not available for the selected node");
}

void CFreehandWidget::RefreshClickPlacementPane(CNodeManipulator& manipulator)
{
    RebuildClickList();
    // Index and ID are the same number in this list, with 0 for Auto. The updating flag keeps the
    // change from being sent back through ChangeNextClick.
    m_pForm->m_pwNextClickID->setCurrentIndex(manipulator.GetClickPlacementId(nullptr));
    m_pForm->m_apPaint[2]->setEnabled(manipulator.ComputesVertexColors());
    UpdateClickListOptions();
}

void CFreehandWidget::RefreshTrimPane(CNodeManipulator& manipulator, CNode* pNode)
{
    SForm& f = *m_pForm;
    const int nMode = manipulator.GetTrimMode();
    // A mode outside the array leaves the checked button as it was. Checking one button is enough,
    // because the exclusive set unchecks the previous one.
    if (nMode >= 0 && nMode < int(f.m_apTrimModes.size()))
        f.m_apTrimModes[size_t(nMode)]->setChecked(true);
    f.m_pwTrimMinLevel->setValue(manipulator.GetTrimMinimumLevel());
    f.m_pwTrimMaxLevel->setValue(manipulator.GetTrimMaximumLevel());
    const SNodeFreehandData* pFreehand = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    // Clearing only the selected node makes sense only if it is trimmed. The button for its
    // descendants asks just for a node, since a branch further down may be trimmed when the node
    // isn't.
    f.m_pwTrimUntrimSelected->setEnabled(pFreehand != nullptr &&
                                         pFreehand->m_nTrimStyle != SNodeFreehandData::knTrimNone);
    f.m_pwTrimUntrimSelectedDescendants->setEnabled(pNode != nullptr);
    f.m_pwTrimShowRange->setChecked(manipulator.GetShowLevelRange());
}

// ---- Saving ----

void CFreehandWidget::SaveGUI(int)
{
    SaveGUI();
}

// Writes the bend, vertex and trim settings together, whichever control changed. The rotate gizmo
// and the next click ID aren't included, as they have slots of their own.
void CFreehandWidget::SaveGUI()
{
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    SForm& f = *m_pForm;
    pManipulator->SetBendSize(FreehandSliderValue(f.m_pwBendBrushSize));
    pManipulator->SetBendCurvature(FreehandSliderValue(f.m_pwBendBrushCurvature));

    pManipulator->SetVertexFalloffDistance(float(f.m_pwVertexFalloffDistance->value()));
    pManipulator->SetVertexFalloffStyle(f.m_pwVertexFalloffCurve->currentIndex());
    pManipulator->SetVertexSoftSelection(f.m_pwVertexSoftSelection->isChecked());
    pManipulator->SetVertexIgnoreBackfaces(f.m_pwVertexIgnoreBackfaces->isChecked());
    pManipulator->SetVertexFlow(f.m_pwVertexFlow->isChecked());
    pManipulator->SetSkinIndex(f.m_pwVertexSkin->currentIndex());
    pManipulator->SetSelectBrushRadius(FreehandSliderValue(f.m_pwVertexBrushSize));

    // The first checked mode in the order the modes were once listed.
    for (const int nMode : {0, 1, 3, 2, 4, 5})
    {
        // Exclusive buttons leave one match at most, and the loop stops there. If none were
        // checked, the manipulator would keep its mode.
        if (f.m_apTrimModes[size_t(nMode)]->isChecked())
        {
            pManipulator->SetTrimMode(nMode);
            break;
        }
    }
    // The maximum may not lie below the minimum. With a range of 0 to 3, entering 5 as the minimum
    // lifts the floor of the maximum box to 5 and its value with it, and 5 to 5 is stored.
    const int nMinimum = f.m_pwTrimMinLevel->value();
    // Raising the maximum box's floor may move its value, which saves again: nothing new by then.
    m_bUpdating = true;
    f.m_pwTrimMaxLevel->setMinimum(nMinimum);
    m_bUpdating = false;
    // The maximum is read only now, after the new floor may have moved it; read earlier, the
    // stored range could be upside down.
    pManipulator->SetTrimLevels(nMinimum, f.m_pwTrimMaxLevel->value());
    pManipulator->SetShowLevelRange(f.m_pwTrimShowRange->isChecked());
    RefreshFreehandHover();
}

// ---- Bend ----

void CFreehandWidget::BendClear()
{
    CNode* pNode = FindFreehandNode();
    // The count is tested first so that a node without bends doesn't get an undo step that changes
    // nothing.
    if (pNode != nullptr && pNode->GetBendCount() > 0)
        RunOnFreehandManipulator(&CNodeManipulator::ClearBends, "Clear bends");
    UpdateGUI();
}

void CFreehandWidget::BendIndexLeft()
{
    // Moves the manipulator's current bend one step back and takes no undo step here.
    // BendIndexRight is the same with +1, so the two buttons lead back and forth through the
    // bends.
    if (CNodeManipulator* pManipulator = FindFreehandManipulator())
        pManipulator->StepCurrentBend(-1);
    UpdateGUI();
}

void CFreehandWidget::BendIndexRight()
{
    if (CNodeManipulator* pManipulator = FindFreehandManipulator())
        pManipulator->StepCurrentBend(1);
    UpdateGUI();
}

void CFreehandWidget::BendGizmo(bool bChecked)
{
    // RefreshBendPane sets the box from the manipulator, and without this test the value would be
    // sent straight back.
    if (m_bUpdating)
        return;
    if (CNodeManipulator* pManipulator = FindFreehandManipulator())
        pManipulator->SetBendGizmoRings(bChecked);
}

// ---- Vertex edit ----

void CFreehandWidget::VertexRemoveEditsForSelected()
{
    RunOnFreehandManipulator(&CNodeManipulator::RemoveEditsForSelected);
}

void CFreehandWidget::VertexRemoveEditsForAll()
{
    // The operation is called in any case, but the undo text is passed only when a vertex-edit
    // record exists. That avoids an undo step for a command that has nothing to change.
    RunOnFreehandManipulator(&CNodeManipulator::RemoveEditsForAll,
                             FreehandVertexEditedNode() != nullptr ? "Remove all vertex edits" : nullptr);
}

void CFreehandWidget::VertexPickSpine()
{
    // The manipulator arms the window's node pick; the node clicked next takes the rigging.
    if (CNodeManipulator* pManipulator = FindFreehandManipulator())
        pManipulator->PickSpine();
}

void CFreehandWidget::VertexForgetSpine()
{
    // The undo text is worked out before the call, while the record is still in the state that the
    // step should restore.
    RunOnFreehandManipulator(&CNodeManipulator::ForgetSpine,
                             FreehandVertexEditedNode() != nullptr ? "Forget spine" : nullptr);
}

void CFreehandWidget::VertexMakeStationary()
{
    RunOnFreehandManipulator(&CNodeManipulator::MakeStationary,
                             FreehandVertexEditedNode() != nullptr ? "Make stationary" : nullptr);
}

void CFreehandWidget::VertexClearSelection()
{
    // No undo text is passed: this changes only which vertices are selected.
    RunOnFreehandManipulator(&CNodeManipulator::ClearVertexSelection);
}

void CFreehandWidget::VertexSelectAll()
{
    RunOnFreehandManipulator(&CNodeManipulator::SelectAllVertices);
}

void CFreehandWidget::VertexSelectForSpine()
{
    // The manipulator arms the window's node pick; the vertices rigged to the node clicked next
    // are selected.
    if (CNodeManipulator* pManipulator = FindFreehandManipulator())
        pManipulator->SelectForSpine();
}

void CFreehandWidget::VertexSelectByColor()
{
    RunOnFreehandManipulator(&CNodeManipulator::SelectByColor);
}

void CFreehandWidget::VertexTransferRigging()
{
    // Like the other rigging commands, it names an undo step only if the current skin and level
    // have a record to work from.
    RunOnFreehandManipulator(&CNodeManipulator::TransferRigging,
                             FreehandVertexEditedNode() != nullptr ? "Update lower LODs" : nullptr);
}

// ---- Click placements ----

void CFreehandWidget::RebuildClickList()
{
    // Writes one row for each click spot, in the order of m_aSpots. ChangeClick and RemoveClick
    // use the row number as the index of the spot, so the list must not be sorted or filtered.
    QListWidget* pList = m_pForm->m_pwClickList;
    pList->clear();
    CNode* pNode = FindFreehandNode();
    const SNodeFreehandData* pFreehand = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    if (pFreehand != nullptr)
    {
        for (const SClickSpot& spot : pFreehand->m_aSpots)
        {
            const int nId = int(spot.m_uClickPlace);
            // A spot with an override shows the index it is anchored to; any other shows its
            // position and angle with two decimals. ID 3 at position 0.5 and angle 90 reads "ID:
            // 3", a tab, then "(p: 0.50, r: 90.00)".
            pList->addItem(spot.m_uOverride != 0
                               ? QString::asprintf("ID: %d\t(tri: %d)", nId, spot.m_nAnchorIndex)
                               : QString::asprintf("ID: %d\t(p: %4.2f, r: %4.2f)", nId, double(spot.m_fPosition),
                                                   double(spot.m_fAngle)));
        }
    }
    // The new rows start unselected, so the two buttons that need a selection are switched off
    // again.
    UpdateClickListOptions();
}

void CFreehandWidget::UpdateClickListOptions()
{
    // Also runs on each selection change in the list, so the buttons follow the user's clicks
    // without a full refresh.
    const bool bSelected = !m_pForm->m_pwClickList->selectedItems().isEmpty();
    m_pForm->m_pwRemoveClick->setEnabled(bSelected);
    m_pForm->m_pwSelectedClickID->setEnabled(bSelected);
}

void CFreehandWidget::ChangeNextClick(int nValue)
{
    // Filling or setting the combo box emits the same signal as a user's choice; only the latter
    // may reach the manipulator.
    if (m_bUpdating)
        return;
    if (CNodeManipulator* pManipulator = FindFreehandManipulator())
        pManipulator->SetNextClickId(nValue);
}

void CFreehandWidget::ChangeClick()
{
    if (m_bUpdating)
        return;
    QMenu menu(this);
    // Each action carries its ID as data, so the choice doesn't depend on reading the text back.
    // Auto isn't offered, as a placed spot has a definite ID here.
    for (int nId = 1; nId <= 10; ++nId)
        menu.addAction(QString::number(nId))->setData(nId);
    CMenuButton* pButton = m_pForm->m_pwSelectedClickID;
    // Blocks in an event loop of its own until the menu closes, and gives null when it is
    // dismissed. The node and the selection are fetched after it, because they could change while
    // the menu is open.
    const QAction* pChosen = menu.exec(pButton->mapToGlobal(pButton->rect().bottomLeft()));
    if (pChosen == nullptr)
        return;
    CNode* pNode = FindFreehandNode();
    SNodeFreehandData* pFreehand = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    if (pFreehand == nullptr || m_pForm->m_pwClickList->selectedItems().isEmpty())
        return;
    // Recorded once for all selected rows, so one undo takes the whole change back, and only after
    // the tests that could still end the slot.
    RecordFreehandUndo(pNode, "Change click ID");
    const QListWidget* pList = m_pForm->m_pwClickList;
    for (int nRow = 0; nRow < pList->count(); ++nRow)
    {
        // Rows past the node's spots stand for spots removed elsewhere since the last refresh.
        if (pList->item(nRow)->isSelected() && nRow < int(pFreehand->m_aSpots.size()))
            pFreehand->m_aSpots[size_t(nRow)].m_uClickPlace = std::uint32_t(pChosen->data().toInt());
    }
    // Rebuilt to show the new IDs, which also drops the selection. The node is then invalidated
    // because its spots were written directly.
    RebuildClickList();
    pNode->Invalidate();
    RequestFreehandRedraw();
}

void CFreehandWidget::RemoveClick()
{
    CNode* pNode = FindFreehandNode();
    SNodeFreehandData* pFreehand = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    if (pFreehand == nullptr || m_pForm->m_pwClickList->selectedItems().isEmpty())
        return;
    RecordFreehandUndo(pNode, "Remove click");
    const QListWidget* pList = m_pForm->m_pwClickList;
    // Counts the spots already erased. The list widget isn't changed during the loop, so its rows
    // keep their old numbers while the spots behind each erased one move up.
    int nRemoved = 0;
    for (int nRow = 0; nRow < pList->count(); ++nRow)
    {
        if (!pList->item(nRow)->isSelected())
            continue;
        // With rows 1 and 3 selected out of five, row 1 erases index 1, and row 3 becomes 3 - 1 =
        // 2, where the old spot 3 now stands.
        const int nIndex = nRow - nRemoved;
        if (nIndex < int(pFreehand->m_aSpots.size()))
        {
            pFreehand->m_aSpots.erase(pFreehand->m_aSpots.begin() + nIndex);
            // Counted only when something was erased; a row without a spot behind it must not
            // shift the rows that follow.
            ++nRemoved;
        }
    }
    RebuildClickList();
    pNode->Invalidate();
    RequestFreehandRedraw();
}

void CFreehandWidget::ClearClicks()
{
    CNode* pNode = FindFreehandNode();
    if (pNode == nullptr)
        return;
    // Only a node that has spots gets an undo step. ClearClicks itself runs in either case.
    if (pNode->GetFreehandData() != nullptr && !pNode->GetFreehandData()->m_aSpots.empty())
        RecordFreehandUndo(pNode, "Clear clicks");
    pNode->ClearClicks();
    m_pForm->m_pwClickList->clear();
    UpdateClickListOptions();
}

// ---- Hand drawing ----

void CFreehandWidget::ConvertToHandDrawn()
{
    // The node and model both come from one manipulator, so they belong together. Any of them
    // missing ends the slot without a change.
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    CNode* pNode = pManipulator != nullptr ? pManipulator->GetEditedNode() : nullptr;
    CTreeModel* pModel = pManipulator != nullptr ? FreehandModel(*pManipulator) : nullptr;
    if (pNode == nullptr || pModel == nullptr)
        return;
    pModel->ConvertToHandDrawn(pNode, false, false, false);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->RequestPropertyBarRefresh(true, true);
    }
}

void CFreehandWidget::ConvertGeneratorToHandDrawn()
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    CNode* pNode = pManipulator != nullptr ? pManipulator->GetEditedNode() : nullptr;
    CTreeModel* pModel = pManipulator != nullptr ? FreehandModel(*pManipulator) : nullptr;
    // Checks that a generator exists but not whether it is already hand drawn. That is left to
    // RefreshHandDrawPane, which enables the button only for a generator that isn't.
    if (pNode == nullptr || pModel == nullptr || pNode->GetGenerator() == nullptr)
        return;
    pModel->ToggleHandDrawn(pNode->GetGenerator());
}

// Multiplies the node's evaluated curve fit by the factor, though only the stored value can be
// set. The difference between the two is kept as it is, and the factor applies to the evaluated
// value. The old control points are removed first and made again from the new fit at the end.
void CFreehandWidget::ScaleCurveFit(float fFactor, const char* pszUndo)
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    CNode* pNode = pManipulator != nullptr ? pManipulator->GetEditedNode() : nullptr;
    ZelProperty* pProperty = pNode != nullptr ? FindCurveFitProperty(*pNode) : nullptr;
    // A property that was found implies a node, and a node implies a manipulator, so this one test
    // is enough for all the uses below.
    if (pProperty == nullptr)
        return;
    RecordFreehandUndo(pNode, pszUndo);
    if (CTreeModel* pModel = FreehandModel(*pManipulator))
        pModel->RemoveControlPoints(pNode, true);
    // Read before the property is changed, as both branches need the old evaluated value.
    const double dEvaluated = double(pNode->GetResampleCurveFitScalar());
    if (pProperty->IsSplineProperty())
    {
        // A spline keeps its value apart from the plain one; setting it commits the edit, which
        // clamps it to the range and has the node react.
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        // Say the evaluated value is 2.0, the stored one 1.5 and the factor 1.5: the new stored
        // value is 3.0 - 0.5 = 2.5. If the difference of 0.5 stays, the node then evaluates to
        // 3.0, which is 1.5 times as much.
        const double dStored = double(pSpline->GetBaseValue());
        pSpline->SetValue(float(double(fFactor) * dEvaluated - (dEvaluated - dStored)));
    }
    else
    {
        // The same sum as for a spline, but read and written through the plain real value.
        const double dStored = pProperty->GetReal();
        pProperty->SetReal(double(fFactor) * dEvaluated - (dEvaluated - dStored));
    }
    // The node takes the edit now, as after a row of the property bar, and computes it.
    pProperty->Update();
    // The handles went with the old fit; the edited node shows them again at once.
    pNode->CreateControlPoints();
    RequestFreehandRedraw();
}

void CFreehandWidget::MoreControlPoints()
{
    // Not the exact reverse of FewerControlPoints: an evaluated fit of 2.0 goes to 3.0 here and
    // then to 1.5 there, unless a limit steps in. Going back exactly is what the undo step is for.
    ScaleCurveFit(1.5f, "More control points");
}

void CFreehandWidget::FewerControlPoints()
{
    ScaleCurveFit(0.5f, "Fewer control points");
}

void CFreehandWidget::RedistributeControlPoints()
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    CNode* pNode = pManipulator != nullptr ? pManipulator->GetEditedNode() : nullptr;
    // The property only tells whether the node has a curve fit at all. Its value is neither read
    // nor changed by this slot.
    if (pNode == nullptr || FindCurveFitProperty(*pNode) == nullptr)
        return;
    RecordFreehandUndo(pNode, "Redistribute control points");
    if (CTreeModel* pModel = FreehandModel(*pManipulator))
        pModel->RemoveControlPoints(pNode, true);
    // The order matters: the old control points go first, the curve is fitted again, and new
    // points are then made from the result.
    pNode->RefitHandDrawn();
    pNode->CreateControlPoints();
    RequestFreehandRedraw();
}

// ---- Trim removal ----

void CFreehandWidget::UntrimAll()
{
    CNodeManipulator* pManipulator = FindFreehandManipulator();
    CTreeModel* pModel = pManipulator != nullptr ? FreehandModel(*pManipulator) : nullptr;
    // The whole tree hangs from the start node, so a model without one has nothing to untrim.
    if (pModel == nullptr || pModel->GetStartNode() == nullptr)
        return;
    // Has to run before Untrim, which removes the trim styles that the recording looks for. Both
    // calls take the same recurse setting, so they cover the same nodes.
    RecordUntrimUndo(*pModel->GetStartNode(), true);
    pModel->GetStartNode()->Untrim(true);
    RequestFreehandRedraw();
}

void CFreehandWidget::UntrimSelected()
{
    CNode* pNode = FindFreehandNode();
    const SNodeFreehandData* pFreehand = pNode != nullptr ? pNode->GetFreehandData() : nullptr;
    // A node that isn't trimmed ends the slot here, so neither an undo step nor a redraw follows.
    if (pFreehand == nullptr || pFreehand->m_nTrimStyle == SNodeFreehandData::knTrimNone)
        return;
    RecordUntrimUndo(*pNode, false);
    pNode->Untrim(false);
    RequestFreehandRedraw();
}

void CFreehandWidget::UntrimSelectedDescendants()
{
    CNode* pNode = FindFreehandNode();
    if (pNode == nullptr)
        return;
    // The node's own trim style isn't tested, since only its descendants may be trimmed. If none
    // of them is either, nothing is recorded and no empty undo step appears.
    RecordUntrimUndo(*pNode, true);
    pNode->Untrim(true);
    RequestFreehandRedraw();
}

// ---- Help ----

void CFreehandWidget::ShowHelp()
{
    // Without an application object the button does nothing.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->ShowHelpPage(QStringLiteral("freehand.html"));
}
