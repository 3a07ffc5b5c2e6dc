#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SCameraView.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SManipulatorHandle.h"
#include "render/C3dDisplaySystem.h"
#include "render/CNodeManipulator.h"
#include "tests/support/EditingMainWindow.h"
#include "tests/support/GeneratorSetup.h"

#include <QCoreApplication>
#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The running main window with a trunk and a child of the given node type part of the way up.
struct SMoveHandleWindow : SEditingMainWindow
{
    explicit SMoveHandleWindow(const QString& strChildType) : SEditingMainWindow(1000, 800)
    {
        CTreeModel& model = m_pTree->GetModel();
        m_pChildren = AddTestGenerator(model, SGeneratorSetup(strChildType, m_pTrunk, 3, 30).Named("Children"));
        m_pChildren->SetLevel(m_pTrunk->GetLevel() + 1);
        m_pSubWindow->GetDocument().FinalizeUndoStep();
        Frame();
    }

    CGenerator* Generator(const char* szName) const
    {
        for (CGenerator* pGenerator : m_pTree->GetModel().GetGenerators())
            if (pGenerator->GetName() == QLatin1String(szName))
                return pGenerator;
        return nullptr;
    }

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
        // The pointer comes to rest on the handle, and the frame shows it hovered.
        w.Hover(aDrag.front());
        ASSERT_EQ(manipulator.GetHoveredHandle(), pMove);
        w.Drag(aDrag);
        QCoreApplication::processEvents();
        w.Frame();

        // Moved down the parent, and regrown there.
        pNode = pGenerator->GetNodes()[nIndex];
        EXPECT_LT(pNode->GetCommonEditValue(CNode::CE_POSITION), fEdit);
        const SVector3 vecMoved = pNode->GetStartPosition();
        EXPECT_GT(Distance(vecMoved, vecStart), 1e-3f);
        document.FinalizeUndoStep();
        EXPECT_EQ(document.GetUndoSteps().size(), nSteps + 1);
        if (!document.GetUndoSteps().empty())
        {
            EXPECT_EQ(document.GetUndoSteps().back().m_strDescription, QStringLiteral("node manipulation"));
        }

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
