#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "framework/SCameraView.h"
#include "framework/SSpinePoint.h"
#include "gui/editing/CFreehandWidget.h"
#include "gui/properties/CPropertyBar.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/CNode.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/CBranchNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/CNodeManipulator.h"
#include "tests/support/EditingMainWindow.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/MainMenuAction.h"
#include "tests/support/OutlineYellowPixels.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TestPicturePath.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The running main window with one computed trunk framed in its view.
struct SEditingWindow : SEditingMainWindow
{
    SEditingWindow() : SEditingMainWindow(900, 700)
    {
        Frame();
        m_pTrunkNode = m_pTrunk->GetNodes().empty() ? nullptr : dynamic_cast<CBranchNode*>(m_pTrunk->GetNodes().front());
        m_pTree->GetDisplaySystem().ZoomAll(true);
        Frame();
    }

    // The widget pixel of a point of the trunk's spine.
    QPoint TrunkPixel(float fParameter)
    {
        const std::vector<SSpinePoint>& aSpine = m_pTrunkNode->GetSpine();
        const SSpinePoint& point = aSpine[std::size_t(float(aSpine.size() - 1) * fParameter + 0.5f)];
        float afWindow[3] = {};
        EXPECT_TRUE(m_pTree->GetDisplaySystem().GetActiveView()->Project(point.m_vecPosition, afWindow[0], afWindow[1],
                                                                          afWindow[2]));
        return WidgetPixel(afWindow[0], afWindow[1]);
    }

    // Space held, a press at the point, a drag through the others, the release.
    void SpaceStroke(const std::vector<QPoint>& aPoints)
    {
        // The viewport follows the pointer only in the active window: a drag needs it.
        if (aPoints.size() > 1)
        {
            m_window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        }
        QTest::keyPress(m_pWidget, Qt::Key_Space);
        Drag(aPoints);
        QTest::keyRelease(m_pWidget, Qt::Key_Space);
        QCoreApplication::processEvents();
    }

    // A copy of the bare learning sample in place of the one-trunk tree, framed.
    void OpenBareTree()
    {
        const QString strCopy = m_folder.filePath("Bare_tree.avp");
        ASSERT_TRUE(QFile::copy(InstalledSamplePath("Learning/Bare_tree.avp"), strCopy));
        ASSERT_TRUE(m_window.OpenTree(strCopy));
        Attach();
        m_pTree->GetDisplaySystem().ZoomAll(true);
        Frame();
        FindSampleTrunk();
    }

    // The branch node of the lowest branch level; nodes are made anew by a compute.
    void FindSampleTrunk()
    {
        m_pTrunkNode = nullptr;
        int nTrunkLevel = 0;
        for (CGenerator* pGenerator : m_pTree->GetModel().GetGenerators())
            for (CNode* pNode : pGenerator->GetNodes())
                if (auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
                    pBranch != nullptr && (m_pTrunkNode == nullptr || pGenerator->GetLevel() < nTrunkLevel))
                {
                    m_pTrunkNode = pBranch;
                    nTrunkLevel = pGenerator->GetLevel();
                }
    }

    // The property bar's freehand panel for the window's edited node, in freehand mode.
    CFreehandWidget* FreehandPanel(CNode* pNode)
    {
        m_pTree->GetModel().SetEditedNode(pNode);
        m_pTree->GetNodeManipulator()->EnterFreehandMode();
        m_window.RebuildPropertyBar();
        return qobject_cast<CFreehandWidget*>(m_window.GetPropertyBar()->GetFreehandPanel());
    }

    // The first node of the tree's hand-drawn generator; null without one.
    CNode* FirstHandDrawnNode()
    {
        for (CGenerator* pGenerator : m_pTree->GetModel().GetGenerators())
            if (pGenerator->IsHandDrawn() && !pGenerator->GetNodes().empty())
                return pGenerator->GetNodes().front();
        return nullptr;
    }

    // The trunk edited with the vertex tool of freehand mode, its vertex record made.
    CNodeManipulator* EditTrunkVertices()
    {
        m_pTree->GetModel().SetEditedNode(m_pTrunkNode);
        CNodeManipulator* pManipulator = m_pTree->GetNodeManipulator();
        pManipulator->EnterFreehandMode();
        pManipulator->SetTool(CNodeManipulator::knToolVertexEdit);
        pManipulator->EnsureVertexEditData();
        return pManipulator;
    }

    CBranchNode* m_pTrunkNode = nullptr;
};

void ClickPanelButton(QWidget* pPanel, const char* pszName)
{
    auto* pButton = pPanel->findChild<QAbstractButton*>(QString::fromLatin1(pszName));
    ASSERT_NE(pButton, nullptr) << pszName;
    pButton->click();
}

// The control-point objects the model lists for the node.
std::size_t ListedControlPoints(CTreeModel& model, const CNode* pNode)
{
    return std::size_t(std::count_if(model.GetControlPoints().begin(), model.GetControlPoints().end(),
                                     [pNode](const CControlPoint* pPoint) { return pPoint->GetNode() == pNode; }));
}
} // namespace

TEST(CTreeWindowEditingGL, SpaceStrokeOnABranchDrawsAHandDrawnChildThatOneUndoTakesBack)
{
    SEditingWindow w;
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CTreeModel& model = w.m_pTree->GetModel();
    CNodeManipulator* pManipulator = w.m_pTree->GetNodeManipulator();
    pManipulator->EnterFreehandMode();
    pManipulator->SetTool(CNodeManipulator::knToolHandDraw);
    const std::size_t nGenerators = model.GetGenerators().size();
    const std::size_t nSteps = w.m_pSubWindow->GetDocument().GetUndoSteps().size();

    const QPoint start = w.TrunkPixel(0.5f);
    std::vector<QPoint> aStroke{start};
    for (int i = 1; i <= 6; ++i)
        aStroke.push_back(start + QPoint(12 * i, -8 * i));
    w.SpaceStroke(aStroke);

    // A hand-drawn generator below the trunk holds one node, grown on the trunk node and drawn
    // along the stroke.
    ASSERT_GT(model.GetGenerators().size(), nGenerators);
    CGenerator* pDrawn = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->IsHandDrawn())
            pDrawn = pGenerator;
    ASSERT_NE(pDrawn, nullptr);
    ASSERT_EQ(pDrawn->GetNodes().size(), 1u);
    CNode* pNode = pDrawn->GetNodes().front();
    ASSERT_NE(pNode->GetParentNode(), nullptr);
    EXPECT_EQ(pNode->GetParentNode()->GetGenerator(), w.m_pTrunk);
    std::vector<SVector3> aPoints;
    pNode->CopyHandDrawnPoints(aPoints);
    EXPECT_GE(aPoints.size(), 2u);
    EXPECT_EQ(pManipulator->GetMode(), CNodeManipulator::knModeFreehand);

    // The whole drawing is one step of the Edit menu's undo.
    w.Frame();
    CTreeDocument& document = w.m_pSubWindow->GetDocument();
    document.FinalizeUndoStep();
    ASSERT_EQ(document.GetUndoSteps().size(), nSteps + 1);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("hand drawn node"));
    ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
    EXPECT_EQ(document.GetModel().GetGenerators().size(), nGenerators);
}

TEST(CTreeWindowEditingGL, SpaceClickOnABranchDrawsAStraightChildThatShowsAndSaves)
{
    SEditingWindow w;
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CTreeModel& model = w.m_pTree->GetModel();
    CNodeManipulator* pManipulator = w.m_pTree->GetNodeManipulator();
    pManipulator->EnterFreehandMode();
    pManipulator->SetTool(CNodeManipulator::knToolHandDraw);
    CGenerator* pTrunk = w.m_pTrunkNode->GetGenerator();

    // A press and a release on one spot, a few frames apart as a click takes, nothing dragged.
    const QPoint click = w.TrunkPixel(0.5f);
    w.Hover(click);
    QTest::keyPress(w.m_pWidget, Qt::Key_Space);
    QTest::mousePress(w.m_pWidget, Qt::LeftButton, Qt::NoModifier, click);
    for (int i = 0; i < 3; ++i)
        w.m_pWidget->grabFramebuffer();
    QTest::mouseRelease(w.m_pWidget, Qt::LeftButton, Qt::NoModifier, click);
    QTest::keyRelease(w.m_pWidget, Qt::Key_Space);
    w.Frame();

    // The new node follows a default straight stroke that starts on the trunk and grows a spine.
    CNode* pNode = w.FirstHandDrawnNode();
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pNode->GetParentNode(), nullptr);
    EXPECT_EQ(pNode->GetParentNode()->GetGenerator(), pTrunk);
    std::vector<SVector3> aStroke;
    pNode->CopyHandDrawnPoints(aStroke);
    ASSERT_EQ(aStroke.size(), 20u);
    EXPECT_GT((aStroke.back() - aStroke.front()).Length(), 0.0f);
    EXPECT_GE(pNode->GetHandDrawnPointCount(), 3);
    std::vector<SVector3> aSpine;
    pNode->GetSpinePolyline(aSpine);
    ASSERT_GE(aSpine.size(), 2u);
    EXPECT_NEAR((aSpine.back() - aSpine.front()).Length(), (aStroke.back() - aStroke.front()).Length(),
                0.05f * (aStroke.back() - aStroke.front()).Length());

    // The file keeps the stroke: the saved tree opened again holds the same drawn node.
    const QString strSaved = w.m_folder.filePath("Clicked.avp");
    ASSERT_TRUE(w.m_pSubWindow->GetDocument().SaveModel(strSaved, nullptr));
    CTreeDocument reopened;
    ASSERT_TRUE(reopened.LoadModel(strSaved, false));
    std::size_t nDrawnPoints = 0;
    for (CGenerator* pGenerator : reopened.GetModel().GetGenerators())
        if (pGenerator->IsHandDrawn() && !pGenerator->GetNodes().empty())
        {
            std::vector<SVector3> aReopened;
            pGenerator->GetNodes().front()->CopyHandDrawnPoints(aReopened);
            nDrawnPoints = aReopened.size();
        }
    EXPECT_EQ(nDrawnPoints, 20u);
    EXPECT_EQ(model.GetGenerators().size(), reopened.GetModel().GetGenerators().size());
}

TEST(CTreeWindowEditingGL, MoreFewerAndRedistributeRefitTheSampleTrunksControlPointsAndShowThem)
{
    SEditingWindow w;
    w.OpenBareTree();
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CTreeModel& model = w.m_pTree->GetModel();
    CFreehandWidget* pPanel = w.FreehandPanel(w.m_pTrunkNode);
    ASSERT_NE(pPanel, nullptr);
    w.m_pTree->GetNodeManipulator()->SetTool(CNodeManipulator::knToolHandDraw);
    ClickPanelButton(pPanel, "m_pwConvertButton");
    w.Frame();
    CNode* pNode = model.GetEditedNode();
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pNode->GetHandDrawnRecord(), nullptr);
    const std::vector<SVector3> aFirstFit = pNode->GetHandDrawnRecord()->m_vTransformedControlPoints;
    const float fScalar = pNode->GetResampleCurveFitScalar();
    ASSERT_GT(fScalar, 0.0f);

    // "More" makes the node's own value half as large again; its handles come back at once.
    ClickPanelButton(pPanel, "m_pwMoreControlPoints");
    EXPECT_EQ(ListedControlPoints(model, pNode), aFirstFit.size());
    w.Frame();
    EXPECT_NEAR(pNode->GetResampleCurveFitScalar(), 1.5f * fScalar, 1e-5f);
    EXPECT_EQ(ListedControlPoints(model, pNode), aFirstFit.size());

    // "Redistribute" fits the stroke again with the new scalar, and shows every new point.
    ClickPanelButton(pPanel, "m_pwRedistributeControlPoints");
    const std::vector<SVector3> aRefit = pNode->GetHandDrawnRecord()->m_vTransformedControlPoints;
    EXPECT_NE(aRefit, aFirstFit);
    EXPECT_EQ(ListedControlPoints(model, pNode), aRefit.size());
    w.Frame();
    EXPECT_EQ(ListedControlPoints(model, pNode), aRefit.size());

    // "Fewer" halves the value it finds.
    ClickPanelButton(pPanel, "m_pwFewerControlPoints");
    w.Frame();
    EXPECT_NEAR(pNode->GetResampleCurveFitScalar(), 0.75f * fScalar, 1e-5f);
    EXPECT_EQ(ListedControlPoints(model, pNode), aRefit.size());
}

TEST(CTreeWindowEditingGL, ClickPlacementWithoutAnEditedNodeTakesTheGeneratorsLastClickId)
{
    SEditingWindow w;
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CTreeModel& model = w.m_pTree->GetModel();
    CNodeManipulator* pManipulator = w.m_pTree->GetNodeManipulator();
    pManipulator->EnterFreehandMode();
    pManipulator->SetTool(CNodeManipulator::knToolClickPlacement);
    pManipulator->SetNextClickId(0);
    model.SetEditedNode(nullptr);
    EXPECT_EQ(w.m_pTrunk->GetLastClickId(), 1);

    w.SpaceStroke({w.TrunkPixel(0.5f)});

    // The spot takes ID 1, and a click-placed generator with that ID grows from the trunk.
    const SNodeFreehandData* pFreehand = w.m_pTrunkNode->GetFreehandData();
    ASSERT_NE(pFreehand, nullptr);
    ASSERT_EQ(pFreehand->m_aSpots.size(), 1u);
    EXPECT_EQ(pFreehand->m_aSpots.front().m_uClickPlace, 1u);
    std::vector<CGenerator*> apChildren;
    model.GetChildGenerators(w.m_pTrunk, apChildren);
    EXPECT_TRUE(std::any_of(apChildren.begin(), apChildren.end(),
                            [](CGenerator* pChild) { return pChild->GetClickPlace() == 1; }));
    EXPECT_EQ(w.m_pTrunk->GetLastClickId(), 1);
}

TEST(CTreeWindowEditingGL, TrimStrokeAcrossTheSampleTrunkCutsItWhereItCrosses)
{
    SEditingWindow w;
    w.OpenBareTree();
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    const float fSampled = w.m_pTrunkNode->GetLevelZero().m_fSampledLength;
    ASSERT_GT(fSampled, 0.0f);

    CNodeManipulator* pManipulator = w.m_pTree->GetNodeManipulator();
    pManipulator->EnterFreehandMode();
    pManipulator->SetTool(CNodeManipulator::knToolTrim);
    pManipulator->SetTrimMode(0);
    const QPoint middle = w.TrunkPixel(0.5f);
    w.SpaceStroke({middle + QPoint(-60, 0), middle + QPoint(-20, 0), middle + QPoint(20, 0), middle + QPoint(60, 0)});

    // The cut is stored where the stroke crossed, and the recomputed skin ends there.
    const SNodeFreehandData* pFreehand = w.m_pTrunkNode->GetFreehandData();
    ASSERT_NE(pFreehand, nullptr);
    EXPECT_EQ(pFreehand->m_nTrimStyle, 0);
    const float fTrim = pFreehand->m_fTrimDistance;
    EXPECT_GT(fTrim, 0.2f * fSampled);
    EXPECT_LT(fTrim, 0.8f * fSampled);
    w.Frame();
    w.FindSampleTrunk();
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    EXPECT_TRUE(w.m_pTrunkNode->IsTrimmed());
    EXPECT_NEAR(w.m_pTrunkNode->GetLevelZero().m_fSampledLength, fTrim, 1e-3f * fSampled);
}

TEST(CTreeWindowEditingGL, SelectAllInVertexEditShowsTheSampleTrunksVerticesInTheViewport)
{
    SEditingWindow w;
    w.OpenBareTree();
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CNodeManipulator* pManipulator = w.EditTrunkVertices();
    w.Frame();
    const int nBefore = CountOutlineYellowPixels(SettledFrame(w.m_pWidget));

    pManipulator->SelectAllVertices();
    ASSERT_GT(pManipulator->GetSelectedVertexCount(), 0);
    const QImage picture = SettledFrame(w.m_pWidget);
    picture.save(TestPicturePath(QStringLiteral("tree_window_vertex_selection.png")));
    // The selected vertices' dots and edges are yellow.
    EXPECT_GT(CountOutlineYellowPixels(picture), nBefore + 2000);
}

// Space+click with the vertex tool adds a point where the trunk was clicked; an export in between,
// which writes its lightmap coordinates beside the trunk's vertices, does not move it.
TEST(CTreeWindowEditingGL, VertexSpaceClickAddsThePointClickedAlsoAfterAnExport)
{
    SEditingWindow w;
    w.OpenBareTree();
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CTreeModel& model = w.m_pTree->GetModel();
    CNodeManipulator* pManipulator = w.EditTrunkVertices();
    w.Frame();
    // Space down with the press would start a brush selection: it comes down before the release,
    // and the click's pick in the next frame sees it held.
    const auto spaceClick = [&](float fAlong) -> std::array<float, 2> {
        const QPoint click = w.TrunkPixel(fAlong);
        w.Hover(click);
        QTest::mousePress(w.m_pWidget, Qt::LeftButton, Qt::NoModifier, click);
        QTest::keyPress(w.m_pWidget, Qt::Key_Space);
        QTest::mouseRelease(w.m_pWidget, Qt::LeftButton, Qt::NoModifier, click);
        w.Frame();
        const SNodeVertexEdits* pEdits = pManipulator->GetCurrentVertexEdits();
        std::array<float, 2> afPoint = {-1.0f, -1.0f};
        if (pEdits != nullptr && !pEdits->CustomVerts.empty())
            afPoint = pEdits->CustomVerts.back();
        QTest::keyRelease(w.m_pWidget, Qt::Key_Space);
        // The new point re-meshes the skin around it; its gizmo would take the next press there.
        pManipulator->ClearVertexSelection();
        w.Frame();
        return afPoint;
    };
    // The first point turns the trunk's rings into a skin meshed around its points.
    spaceClick(0.3f);
    const std::array<float, 2> afBefore = spaceClick(0.6f);
    // Around the trunk and 60 % up its length.
    EXPECT_GE(afBefore[0], 0.0f);
    EXPECT_LE(afBefore[0], 1.0f);
    EXPECT_NEAR(afBefore[1], 0.6f, 0.1f);

    SExportSession session;
    session.m_fnConfigure = [](CCombinedExportDialog& dialog) { ChooseFileType(dialog, true, "xml"); };
    session.Run(w.m_window, w.m_folder.filePath("Bare_tree.xml"), false);
    ASSERT_TRUE(QFile::exists(w.m_folder.filePath("Bare_tree.xml")));
    ASSERT_EQ(model.GetEditedNode(), w.m_pTrunkNode);
    const std::array<float, 2> afAfter = spaceClick(0.6f);
    EXPECT_NEAR(afAfter[0], afBefore[0], 0.02f);
    EXPECT_NEAR(afAfter[1], afBefore[1], 0.02f);
}

// Edit > Delete with vertices selected deletes those vertices alone, even while the generation
// editor's selection holds the node's generator, whose deletion goes another way.
TEST(CTreeWindowEditingGL, EditDeleteTakesTheSelectedVerticesAloneBeforeASelectedGenerator)
{
    SEditingWindow w;
    w.OpenBareTree();
    ASSERT_NE(w.m_pTrunkNode, nullptr);
    CTreeModel& model = w.m_pTree->GetModel();
    CGenerator* pGenerator = w.m_pTrunkNode->GetGenerator();
    ASSERT_NE(pGenerator, nullptr);
    const std::size_t uGenerators = model.GetGenerators().size();
    CNodeManipulator* pManipulator = w.EditTrunkVertices();
    pManipulator->SelectAllVertices();
    ASSERT_GT(pManipulator->GetSelectedVertexCount(), 0);
    pGenerator->SetSelected(true);
    CTreeDocument& document = w.m_pSubWindow->GetDocument();
    document.FinalizeUndoStep();
    const std::size_t uSteps = document.GetUndoSteps().size();

    QAction* pDelete = MainMenuAction(w.m_window, QStringLiteral("&Edit"), QStringLiteral("&Delete"));
    ASSERT_NE(pDelete, nullptr);
    pDelete->trigger();
    EXPECT_EQ(model.GetGenerators().size(), uGenerators);
    EXPECT_EQ(pManipulator->GetSelectedVertexCount(), 0);
    document.FinalizeUndoStep();
    ASSERT_EQ(document.GetUndoSteps().size(), uSteps + 1);
    EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("delete vertex"));
}
