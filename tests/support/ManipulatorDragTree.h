/*
 * Grows a small tree with fixed seeds and sets the bend tool on one of its branches, so that a
 * test can drag spine points by their screen position. The fixture's constructor does this in
 * order: generators, levels and numbers, the compute, the edited branch, the camera, the
 * manipulator. When a step yields nothing it returns early with pBranch still null, so a test
 * checks pBranch before it asks for a screen position.
 */
#pragma once

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/branch/CBranchNode.h"
#include "render/CNodeManipulator.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/TreeWindowTestApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The tree window's application with the undo steps it was asked for and the left button held.
class CManipDragApp : public CTreeWindowTestApp
{
public:
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override
    {
        m_astrUndo.push_back(strLabel.toStdString());
        CTreeWindowTestApp::AddUndo(pObject, strLabel, bCreated);
    }
    bool GetInteractionState(int nKind) override { return nKind == 0; }
    bool IsGizmoSpaceToggled() override { return m_bGizmoSpaceToggled; }
    // Kept in the list only, whereas AddUndo also passes its call on to the base class.
    void ShowHelpText(const QString& strText) override { m_astrHelp.push_back(strText.toStdString()); }
    std::vector<std::string> m_astrUndo;
    std::vector<std::string> m_astrHelp;
    bool m_bGizmoSpaceToggled = false;
};

// A missing property fails the test but returns from this helper alone, so the caller goes on with
// the property unset.
inline void ManipDragSet(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr);
    pProperty->SetReal(fValue);
}

// A trunk with three branches computed by the model; the first branch is edited in the bend tool
// and a front view frames it.
struct SManipDragTree
{
    SManipDragTree()
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        // The tree generator comes with the model, so it is seeded directly; the two added below
        // count up from 20 and 30 through their setups.
        SetFixedSeeds(pRoot, 10);
        pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pBranches = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pTrunk, 3, 30).Named("Limbs"));
        if (pTrunk == nullptr || pBranches == nullptr)
            return;
        // Parent first, since each level is read from the one above: a root at level 0 gives 1 for
        // the trunk and 2 for the limbs.
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        pBranches->SetLevel(pTrunk->GetLevel() + 1);
        ManipDragSet(pTrunk, u"Generation:Absolute:Number", 1.0f);
        ManipDragSet(pBranches, u"Generation:Absolute:Number", 3.0f);
        if (!model.ComputeHeadless(0) || pBranches->GetNodes().empty())
            return;
        pBranch = dynamic_cast<CBranchNode*>(pBranches->GetNodes().front());
        if (pBranch == nullptr)
            return;
        model.SetEditedNode(pBranch);
        SBox box;
        for (const SSpinePoint& point : pBranch->GetSpine())
        {
            box.m_vecMin = SVector3(std::min(box.m_vecMin.x, point.m_vecPosition.x),
                                    std::min(box.m_vecMin.y, point.m_vecPosition.y),
                                    std::min(box.m_vecMin.z, point.m_vecPosition.z));
            box.m_vecMax = SVector3(std::max(box.m_vecMax.x, point.m_vecPosition.x),
                                    std::max(box.m_vecMax.y, point.m_vecPosition.y),
                                    std::max(box.m_vecMax.z, point.m_vecPosition.z));
        }
        view = COffscreenModelView::FrameFront(box, 800, 600);
        view.m_bActiveView = true;
        manipulator.SetTreeModel(&model);
        manipulator.EnterFreehandMode();
        manipulator.SetTool(CNodeManipulator::knToolBend);
    }
    // The spine point at a parameter, on the screen.
    SVector3 ScreenAt(float fParameter) const
    {
        const std::vector<SSpinePoint>& aSpine = pBranch->GetSpine();
        // Rounds to the nearest point: with 11 points, 0.26 gives 10 * 0.26 + 0.5 = 3.1, so index
        // 3, and 1 gives the last, index 10. The parameter must lie between 0 and 1 and the spine
        // must not be empty.
        const SSpinePoint& point = aSpine[std::size_t(float(aSpine.size() - 1) * fParameter + 0.5f)];
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        view.Project(point.m_vecPosition, x, y, z);
        return SVector3(x, y, 0.0f);
    }

    // Declared before the document, so it is constructed first and destroyed after it.
    CManipDragApp app;
    CTreeDocument document;
    CGenerator* pTrunk = nullptr;
    CGenerator* pBranches = nullptr;
    CBranchNode* pBranch = nullptr;
    SCameraView view;
    CNodeManipulator manipulator;
};
