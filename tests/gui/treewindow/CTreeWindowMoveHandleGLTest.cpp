#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SCameraView.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SManipulatorHandle.h"
#include "render/C3dDisplaySystem.h"
#include "render/CNodeManipulator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The running main window with an installed sample open and computed.
struct SMoveHandleWindow
{
    // A trunk with a child of the given node type part of the way up.
    explicit SMoveHandleWindow(const QString& strChildType)
    {
        m_window.resize(1000, 800);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        {
            CTreeDocument empty;
            EXPECT_TRUE(empty.SaveModel(m_folder.filePath("Tree.avp"), nullptr));
        }
        EXPECT_TRUE(m_window.OpenTree(m_folder.filePath("Tree.avp")));
        Attach();
        CTreeModel& model = m_pTree->GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        CGenerator* pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        pTrunk->FindProperty(u"Generation:Absolute:Number")->SetReal(1.0);
        m_pChildren = AddTestGenerator(model, SGeneratorSetup(strChildType, pTrunk, 3, 30).Named("Children"));
        m_pChildren->SetLevel(pTrunk->GetLevel() + 1);
        m_pSubWindow->GetDocument().FinalizeUndoStep();
        Frame();
    }

    void Attach()
    {
        m_pSubWindow = m_window.GetActiveTreeWindow();
        ASSERT_NE(m_pSubWindow, nullptr);
        m_pTree = &m_pSubWindow->GetTreeWindow();
        m_pWidget = m_pSubWindow->GetFrame()->GetDisplayWidget();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pWidget));
        m_pSubWindow->GetFrame()->GetRibbon()->hide();
        Frame();
    }

    // Paints until the sliced compute has finished.
    void Frame()
    {
        CTreeModel& model = m_pTree->GetModel();
        for (int i = 0; i < 200; ++i)
        {
            m_pWidget->grabFramebuffer();
            QCoreApplication::processEvents();
            if (!model.NeedsCompute() && !model.IsComputing() && !model.IsComputePending() && i >= 2)
                break;
        }
    }

    CGenerator* Generator(const char* szName) const
    {
        for (CGenerator* pGenerator : m_pTree->GetModel().GetGenerators())
            if (pGenerator->GetName() == QLatin1String(szName))
                return pGenerator;
        return nullptr;
    }

    // The widget pixel of a window point of the active view (origin bottom-left).
    QPoint WidgetPixel(float fX, float fY) const
    {
        return QPoint(int(fX + 0.5f), m_pWidget->height() - int(fY + 0.5f));
    }

    void Hover(const QPoint& point)
    {
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        QTest::mouseMove(m_pWidget, point);
        m_pWidget->grabFramebuffer();
    }

    // The left button pressed at the first point, dragged through the others and let go, through
    // the window system as the user does it; each step is drawn before the next.
    void Drag(const std::vector<QPoint>& aPoints)
    {
        // The pointer comes to rest on the first point, and the frame shows what it hovers.
        Hover(aPoints.front() + QPoint(3, 3));
        Hover(aPoints.front());
        QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::NoModifier, aPoints.front());
        m_pWidget->grabFramebuffer();
        for (std::size_t i = 1; i < aPoints.size(); ++i)
        {
            QTest::mouseMove(m_pWidget, aPoints[i]);
            m_pWidget->grabFramebuffer();
        }
        QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, aPoints.back());
        QCoreApplication::processEvents();
    }

    struct SApp
    {
        SApp()
        {
            GLWidgetTestApp();
            ClearTestSettings();
        }
    } m_app;
    QTemporaryDir m_folder;
    MainWindow m_window;
    CTreeSubWindow* m_pSubWindow = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CGenerator* m_pChildren = nullptr;
};

float Distance(const SVector3& a, const SVector3& b)
{
    return (a - b).Length();
}
} // namespace

// The move handle of the node editor and of the bend tool moves nodes of every type along their
// parent: the node grows elsewhere, the drag is one undo step and the move is kept in the file.
TEST(CTreeWindowMoveHandleGL, DraggingTheMoveHandleMovesNodesOfEveryTypeAlongTheirParent)
{
    struct SCase
    {
        const char* m_pszType;
        int m_nMode;
    };
    constexpr int knNode = CNodeManipulator::knModeNode;
    constexpr int knBend = CNodeManipulator::knModeFreehand;
    const SCase aCases[] = {{"Leaf Mesh", knNode}, {"Card", knNode},      {"Fin", knNode},  {"Knot", knNode},
                            {"Branch", knNode},    {"Leaf Mesh", knBend}, {"Card", knBend}, {"Knot", knBend}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(std::string(sCase.m_pszType) + (sCase.m_nMode == knNode ? " node editing" : " bend tool"));
        SMoveHandleWindow w(QString::fromLatin1(sCase.m_pszType));
        ASSERT_NE(w.m_pChildren, nullptr);
        CGenerator* pGenerator = w.m_pChildren;
        ASSERT_FALSE(pGenerator->GetNodes().empty());
        const std::size_t nIndex = 0;
        CNode* pNode = pGenerator->GetNodes()[nIndex];
        ASSERT_NE(pNode->GetParentNode(), nullptr);

        CTreeModel& model = w.m_pTree->GetModel();
        CNodeManipulator& manipulator = *w.m_pTree->GetNodeManipulator();
        model.SetEditedNode(pNode);
        if (sCase.m_nMode == knNode)
        {
            manipulator.EnterNodeEditMode(true);
        }
        else
        {
            manipulator.EnterFreehandMode();
            manipulator.SetTool(CNodeManipulator::knToolBend);
        }
        w.m_pTree->GetDisplaySystem().ZoomAll(true);
        w.Frame();
        // The pointer near the node lays its handles out, as it does before any press.
        float afNode[3] = {};
        ASSERT_TRUE(w.m_pTree->GetDisplaySystem().GetActiveView()->Project(pNode->GetStartPosition(), afNode[0],
                                                                             afNode[1], afNode[2]));
        w.Hover(w.WidgetPixel(afNode[0] + 4.0f, afNode[1] + 4.0f));
        const SVector3 vecStart = pNode->GetStartPosition();
        const float fEdit = pNode->GetCommonEditValue(CNode::CE_POSITION);

        // The handle as drawn in the last frame, and the way down the parent on the screen.
        const SManipulatorHandle* pMove = manipulator.GetBuiltInHandle(CNodeManipulator::knBitMoveRotate);
        ASSERT_NE(pMove, nullptr);
        ASSERT_TRUE(manipulator.IsHandleVisible(*pMove));
        const SHandleScreenRecord& record = manipulator.GetScreenRecord(*pMove);
        float afCentre[3] = {};
        ASSERT_TRUE(w.m_pTree->GetDisplaySystem().GetActiveView()->Project(pMove->m_vecPosition, afCentre[0],
                                                                             afCentre[1], afCentre[2]));
        float fDownX = record.m_avecReference[1].x - record.m_avecReference[0].x;
        float fDownY = record.m_avecReference[1].y - record.m_avecReference[0].y;
        const float fLength = std::hypot(fDownX, fDownY);
        ASSERT_GT(fLength, 0.0f);
        fDownX /= fLength;
        fDownY /= fLength;
        std::vector<QPoint> aDrag;
        for (int i = 0; i <= 4; ++i)
            aDrag.push_back(w.WidgetPixel(afCentre[0] + 1.0f + fDownX * 3.0f * float(i),
                                          afCentre[1] + 1.0f + fDownY * 3.0f * float(i)));
        CTreeDocument& document = w.m_pSubWindow->GetDocument();
        document.FinalizeUndoStep();
        const std::size_t nSteps = document.GetUndoSteps().size();
        w.Drag(aDrag);
        w.Frame();

        // Moved down the parent, and regrown there.
        pNode = pGenerator->GetNodes()[nIndex];
        EXPECT_LT(pNode->GetCommonEditValue(CNode::CE_POSITION), fEdit);
        const SVector3 vecMoved = pNode->GetStartPosition();
        EXPECT_GT(Distance(vecMoved, vecStart), 1e-3f);
        document.FinalizeUndoStep();
        EXPECT_EQ(document.GetUndoSteps().size(), nSteps + 1);
        if (!document.GetUndoSteps().empty())
            EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("node manipulation"));

        // Saved and opened again, the node grows where it was moved to.
        const QString strPath = w.m_folder.filePath("Moved.avp");
        ASSERT_TRUE(document.SaveModel(strPath, nullptr));
        ASSERT_TRUE(w.m_window.OpenTree(strPath));
        w.Attach();
        CGenerator* pReloaded = w.Generator("Children");
        ASSERT_NE(pReloaded, nullptr);
        ASSERT_LT(nIndex, pReloaded->GetNodes().size());
        EXPECT_LT(Distance(pReloaded->GetNodes()[nIndex]->GetStartPosition(), vecMoved), 1e-3f);
    }
}
