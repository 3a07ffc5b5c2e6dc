#include "gui/editing/CFreehandWidget.h"

#include "app/CTreeSubWindow.h"
#include "framework/ZelSysApp.h"
#include "gui/editing/CFreehandPaintWidget.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/STimelineData.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "render/C3dDisplaySystem.h"
#include "render/CNodeManipulator.h"
#include "tests/support/PropertyBarTree.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/TestPicturePath.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
template <class T>
T* FreehandChild(QWidget* pParent, const char* pszName)
{
    T* pChild = pParent->findChild<T*>(QString::fromLatin1(pszName));
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The names of the checked tool buttons, in pane order.
QStringList FreehandCheckedTools(QWidget* pPanel)
{
    QStringList astrChecked;
    for (const char* pszName : {"m_pPaintDisplacement", "m_pPaintVertices", "m_pPaintVertexColors", "m_pBend",
                                "m_pHandDraw", "m_pVertexEdit", "m_pClickPlacement", "m_pTrimMode"})
    {
        if (FreehandChild<QAbstractButton>(pPanel, pszName)->isChecked())
            astrChecked.append(QString::fromLatin1(pszName));
    }
    return astrChecked;
}

// A host whose active window can be taken away, recording the help pages asked for.
class CFreehandHostApp : public CPropertySheetTestApp
{
public:
    CNodeManipulator* GetActiveNodeManipulator() override { return m_pManipulator; }
    void ShowHelpPage(const QString& strPage) override { m_astrHelpPages.push_back(strPage); }

    CNodeManipulator* m_pManipulator = nullptr;
    std::vector<QString> m_astrHelpPages;
};

// The tree's trunk node, computed and made the model's edited node; none without one.
CNode* EditTrunkNode(SPropertyBarTree& tree)
{
    CTreeModel& model = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow().GetModel();
    for (int i = 0; i < 100 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        model.ContinueCompute(nullptr);
    if (tree.m_pTrunk->GetNodes().empty())
        return nullptr;
    CNode* pNode = tree.m_pTrunk->GetNodes().front();
    model.SetEditedNode(pNode);
    return pNode;
}
} // namespace

TEST(CFreehandWidget, PropertyBarShowsThePanelWhoseControlsEditTheBranchUnderFreehandEditing)
{
    SPropertyBarTree tree;
    CTreeWindow& window = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
    CNode* pBranch = EditTrunkNode(tree);
    ASSERT_NE(pBranch, nullptr);
    CNodeManipulator& manipulator = *window.GetNodeManipulator();
    manipulator.SetBendBrushSize(0.25f);
    manipulator.EnterFreehandMode();
    tree.m_pWindow->RebuildPropertyBar();

    CPropertyBar* pBar = tree.m_pWindow->GetPropertyBar();
    auto* pPanel = qobject_cast<CFreehandWidget*>(pBar->GetFreehandPanel());
    ASSERT_NE(pPanel, nullptr);
    EXPECT_TRUE(pPanel->isVisible());
    EXPECT_FALSE(pBar->GetToolbox()->isVisible());
    // The manipulator's bend tool: only "Bend" is checked, its pane shows the brush size.
    EXPECT_EQ(FreehandCheckedTools(pPanel), QStringList{QStringLiteral("m_pBend")});
    auto* pStack = FreehandChild<QStackedWidget>(pPanel, "m_pStack");
    EXPECT_EQ(pStack->currentIndex(), int(CFreehandWidget::PANE_BEND));
    EXPECT_TRUE(pStack->isEnabled()) << FreehandChild<QLabel>(pPanel, "m_pwModeMessage")->text().toStdString();
    auto* pBendSize = FreehandChild<QSlider>(pPanel, "m_pwBendBrushSize");
    EXPECT_EQ(pBendSize->value(), 250);
    pBendSize->setValue(999);
    EXPECT_FLOAT_EQ(manipulator.GetBendBrushSize(), 1.0f);

    // "More" moves the branch's own curve-fit edit so that its evaluated value grows by half.
    ZelProperty* pCurveFit = pBranch->FindPropertyByEditorName(QStringLiteral("Hand Drawn:Resample:Curve fit scalar"));
    ASSERT_NE(pCurveFit, nullptr);
    const double dEvaluated = pBranch->GetResampleCurveFitScalar();
    const double dStored = pCurveFit->GetReal();
    pPanel->MoreControlPoints();
    EXPECT_NEAR(pCurveFit->GetReal(), 1.5 * dEvaluated - (dEvaluated - dStored), 1e-6);

    // Tool buttons switch the manipulator's tool; clicking the checked one keeps it checked.
    struct SToolCase
    {
        const char* m_pszButton;
        int m_nTool;
        int m_nLayer;
    };
    const SToolCase aTools[] = {
        {"m_pTrimMode", CNodeManipulator::knToolTrim, 0},
        {"m_pPaintVertices", CNodeManipulator::knToolPaint, 1},
        {"m_pPaintVertices", CNodeManipulator::knToolPaint, 1},
        {"m_pVertexEdit", CNodeManipulator::knToolVertexEdit, 1},
        {"m_pPaintDisplacement", CNodeManipulator::knToolPaint, 0},
    };
    for (const SToolCase& sCase : aTools)
    {
        SCOPED_TRACE(sCase.m_pszButton);
        FreehandChild<QAbstractButton>(pPanel, sCase.m_pszButton)->click();
        EXPECT_EQ(FreehandCheckedTools(pPanel), QStringList{QString::fromLatin1(sCase.m_pszButton)});
        EXPECT_EQ(manipulator.GetTool(), sCase.m_nTool);
        EXPECT_EQ(manipulator.GetPaintLayer(), sCase.m_nLayer);
    }

    // The displacement page's brush: a slider step is the value over the slider's maximum, and
    // typing a set value selects the set action of this layer only.
    CFreehandPaintWidget* pPaint = pPanel->GetPaintWidget(0);
    EXPECT_EQ(FreehandChild<QSlider>(pPaint, "m_pwBrushSize")->value(), 27);
    FreehandChild<QSlider>(pPaint, "m_pwBrushStrength")->setValue(33);
    EXPECT_FLOAT_EQ(manipulator.GetPaintBrushStrength(), 33.0f / 99.0f);
    FreehandChild<QAbstractButton>(pPaint, "m_pwSmoothCheck")->click();
    EXPECT_EQ(manipulator.GetPaintValue(0), 1);
    FreehandChild<QDoubleSpinBox>(pPaint, "m_pwSetValue")->setValue(0.5);
    EXPECT_EQ(manipulator.GetPaintValue(0), 2);
    EXPECT_FLOAT_EQ(manipulator.GetSetValue(), 0.5f);
    EXPECT_EQ(manipulator.GetPaintValue(1), 0);
    // Fill lays the panel's fill value over the edited branch's displacement layer.
    FreehandChild<QDoubleSpinBox>(pPaint, "m_pwFillValue")->setValue(0.25);
    FreehandChild<QAbstractButton>(pPaint, "m_pwFill")->click();
    ASSERT_NE(pBranch->GetFreehandData(), nullptr);
    EXPECT_FLOAT_EQ(pBranch->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].Sample(0.5f, 0.5f),
                    0.25f);
    FreehandChild<QAbstractButton>(pPaint, "m_pwClear")->click();
    EXPECT_FALSE(pBranch->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].HasData());

    // Vertex edit: the branch's skin is editable; selecting every vertex opens the selection's buttons.
    FreehandChild<QAbstractButton>(pPanel, "m_pVertexEdit")->click();
    EXPECT_TRUE(pStack->isEnabled()) << FreehandChild<QLabel>(pPanel, "m_pwModeMessage")->text().toStdString();
    auto* pClear = FreehandChild<QAbstractButton>(pPanel, "m_pwVertexClearSelection");
    EXPECT_FALSE(pClear->isEnabled());
    FreehandChild<QAbstractButton>(pPanel, "m_pwVertexSelectAll")->click();
    tree.m_pWindow->UpdateFreehandPanel();
    EXPECT_TRUE(pClear->isEnabled());
    ASSERT_NE(manipulator.GetCurrentVertexEdits(), nullptr);
    EXPECT_GT(manipulator.GetCurrentVertexEdits()->m_nSelectedCount, 0u);
    // "Pick..." and "Select verts" arm the window's node pick for the manipulator, with its prompt;
    // Escape gives the pick up.
    C3dDisplaySystem& display = window.GetDisplaySystem();
    FreehandChild<QAbstractButton>(pPanel, "m_pwVertexPickSpine")->click();
    EXPECT_EQ(display.GetPickRequester(), &manipulator);
    EXPECT_EQ(manipulator.GetPickMode(), CNodeManipulator::knPickSpine);
    EXPECT_EQ(display.GetPickPrompt().toStdString(), "Pick a branch node to assign wind values");
    // The window reads the modifiers the application saw last: a key of no modifier clears what
    // key events of earlier tests left held.
    QTest::keyClick(pPanel, Qt::Key_F35);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    window.KeyPressEvent(&escape);
    EXPECT_EQ(display.GetPickRequester(), nullptr);
    FreehandChild<QAbstractButton>(pPanel, "m_pwVertexSelectForSpine")->click();
    EXPECT_EQ(display.GetPickRequester(), &manipulator);
    EXPECT_EQ(display.GetPickPrompt().toStdString(), "Pick a branch node to reveal associated vertices");
    display.CancelClickPlacement();
    // The help area under the property bar shows a handle's help text and hides when it is cleared.
    ZelSysApp::Get()->ShowHelpText(QStringLiteral("Spine:Length"));
    EXPECT_TRUE(tree.m_pWindow->GetPropertyHelp()->isVisible());
    EXPECT_EQ(tree.m_pWindow->GetPropertyHelp()->text().toStdString(), "Spine:Length");
    ZelSysApp::Get()->ShowHelpText(QString());
    EXPECT_FALSE(tree.m_pWindow->GetPropertyHelp()->isVisible());

    // Click placements: removing the selected rows 1 and 3 of five keeps the others in order.
    for (int nId = 1; nId <= 5; ++nId)
        pBranch->AddClickSpotAt(0.1f * float(nId), 0.0f, nId);
    FreehandChild<QAbstractButton>(pPanel, "m_pClickPlacement")->click();
    auto* pList = FreehandChild<QListWidget>(pPanel, "m_pwClickList");
    ASSERT_EQ(pList->count(), 5);
    EXPECT_EQ(pList->item(0)->text().toStdString(), "ID: 1\t(p: 0.10, r: 0.00)");
    pList->item(1)->setSelected(true);
    pList->item(3)->setSelected(true);
    FreehandChild<QAbstractButton>(pPanel, "m_pwRemoveClick")->click();
    std::vector<std::uint32_t> auIds;
    for (const SClickSpot& spot : pBranch->GetFreehandData()->m_aSpots)
        auIds.push_back(spot.m_uClickPlace);
    EXPECT_EQ(auIds, (std::vector<std::uint32_t>{1, 3, 5}));
    EXPECT_EQ(pList->count(), 3);
    EXPECT_FALSE(FreehandChild<QAbstractButton>(pPanel, "m_pwRemoveClick")->isEnabled());
    FreehandChild<QComboBox>(pPanel, "m_pwNextClickID")->setCurrentIndex(4);
    EXPECT_EQ(manipulator.GetClickPlacementId(nullptr), 4);

    // Trim: a minimum above the maximum raises the maximum before both are stored.
    FreehandChild<QAbstractButton>(pPanel, "m_pTrimMode")->click();
    FreehandChild<QAbstractButton>(pPanel, "m_pwTrimPrune")->click();
    EXPECT_EQ(manipulator.GetTrimMode(), 3);
    FreehandChild<QSpinBox>(pPanel, "m_pwTrimMaxLevel")->setValue(5);
    FreehandChild<QSpinBox>(pPanel, "m_pwTrimMinLevel")->setValue(10);
    EXPECT_EQ(manipulator.GetTrimMinimumLevel(), 10);
    EXPECT_EQ(manipulator.GetTrimMaximumLevel(), 10);
    EXPECT_EQ(FreehandChild<QSpinBox>(pPanel, "m_pwTrimMaxLevel")->value(), 10);

    // The bend page of the panel as the user sees it, for the developer to look at.
    FreehandChild<QAbstractButton>(pPanel, "m_pBend")->click();
    pBar->resize(420, 720);
    EXPECT_TRUE(pBar->grab().save(TestPicturePath(QStringLiteral("freehand_panel.png"))));

    // Leaving freehand editing brings the rows back.
    manipulator.LeaveEditMode();
    tree.m_pWindow->RebuildPropertyBar();
    EXPECT_FALSE(pPanel->isVisible());
}

// In the running window's bar every pane of the panel can be seen whole: a button past the bar's
// edge, such as the last of the hand-draw pane's row of three, is reached by scrolling sideways.
TEST(CFreehandWidget, EveryPaneShowsWholeInTheBar)
{
    SPropertyBarTree tree;
    CTreeWindow& window = tree.m_pWindow->GetActiveTreeWindow()->GetTreeWindow();
    ASSERT_NE(EditTrunkNode(tree), nullptr);
    window.GetNodeManipulator()->EnterFreehandMode();
    tree.m_pWindow->RebuildPropertyBar();
    CPropertyBar* pBar = tree.m_pWindow->GetPropertyBar();
    auto* pPanel = qobject_cast<CFreehandWidget*>(pBar->GetFreehandPanel());
    ASSERT_NE(pPanel, nullptr);
    auto* pArea = pBar->findChild<QScrollArea*>(QStringLiteral("FreehandArea"));
    ASSERT_NE(pArea, nullptr);
    for (const char* pszTool : {"m_pHandDraw", "m_pBend", "m_pPaintDisplacement", "m_pVertexEdit", "m_pClickPlacement",
                                "m_pTrimMode", "m_pPaintVertexColors"})
    {
        SCOPED_TRACE(pszTool);
        FreehandChild<QAbstractButton>(pPanel, pszTool)->click();
        // Layouts only: this platform cannot paint the window's views.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // What the user can bring into view: the viewport, and past it what its scroll bar reaches.
        const QScrollBar* pSideways = pArea->horizontalScrollBar();
        const int nReach = pArea->viewport()->width() + (pSideways->isVisibleTo(pArea) ? pSideways->maximum() : 0);
        for (QAbstractButton* pButton : pPanel->findChildren<QAbstractButton*>())
        {
            if (!pButton->isVisibleTo(pPanel))
                continue;
            const QPoint right = pButton->mapTo(pPanel, QPoint(pButton->width(), 0));
            EXPECT_LE(right.x(), nReach) << pButton->objectName().toStdString();
        }
    }
}

TEST(CFreehandWidget, PanelWithoutATreeWindowStaysUsableAndHelpOpensItsPage)
{
    WidgetTestApp();
    CFreehandHostApp app;
    CTreeModel model;
    CNodeManipulator manipulator;
    manipulator.SetTreeModel(&model);
    CFreehandWidget panel;

    // No window: synchronising and refreshing change nothing and leave the guard down.
    panel.SyncWithTreeWindow();
    EXPECT_FALSE(panel.IsUpdating());
    panel.UpdateGUI();
    EXPECT_FALSE(panel.IsUpdating());
    FreehandChild<QAbstractButton>(&panel, "m_pHandDraw")->click();
    EXPECT_EQ(manipulator.GetTool(), CNodeManipulator::knToolBend);

    // A window appears: the same panel drives it at once, and says why the bend pane is closed.
    app.m_pManipulator = &manipulator;
    FreehandChild<QAbstractButton>(&panel, "m_pHandDraw")->click();
    EXPECT_EQ(manipulator.GetTool(), CNodeManipulator::knToolHandDraw);
    EXPECT_FALSE(FreehandChild<QAbstractButton>(&panel, "m_pwConvertButton")->isEnabled());
    FreehandChild<QAbstractButton>(&panel, "m_pBend")->click();
    EXPECT_EQ(manipulator.GetTool(), CNodeManipulator::knToolBend);
    EXPECT_EQ(FreehandChild<QLabel>(&panel, "m_pwModeMessage")->text().toStdString(), "Please select a node");
    EXPECT_FALSE(FreehandChild<QStackedWidget>(&panel, "m_pStack")->isEnabled());
    EXPECT_FALSE(panel.IsUpdating());

    FreehandChild<QAbstractButton>(&panel, "m_pHelp")->click();
    EXPECT_EQ(app.m_astrHelpPages, std::vector<QString>{QStringLiteral("freehand.html")});
}
