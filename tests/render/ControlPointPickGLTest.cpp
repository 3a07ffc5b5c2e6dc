#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CControlPoint.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/branch/CBranchNode.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/TreeWindowTestApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr int knControlPointPickWidth = 320;
constexpr int knControlPointPickHeight = 320;

// The left button is down while a click picks, as in the running program.
class ControlPointPickApp : public CTreeWindowTestApp
{
public:
    bool GetInteractionState(int nKind) override { return nKind == 0; }
};

// A trunk with hand-drawn limbs in a display system; the first limb is being edited, so its
// control points are listed in the model and drawn over the tree.
class ControlPointPickGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        m_app.SetDocument(&m_document);
        m_app.SetOpenGLAllowed(true);
        CTreeModel& model = m_document.GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        CGenerator* pTrunk =
            AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        m_pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pTrunk, 3, 30).Named("Limbs"));
        ASSERT_NE(m_pLimbs, nullptr);
        for (const auto& [pGenerator, fNumber] : {std::pair{pTrunk, 1.0f}, std::pair{m_pLimbs, 2.0f}})
        {
            ZelProperty* pNumber = pGenerator->FindProperty(u"Generation:Absolute:Number");
            ASSERT_NE(pNumber, nullptr);
            pNumber->SetReal(fNumber);
        }
        m_pRenderer = std::make_unique<CModelRenderer>(model);
        ASSERT_TRUE(model.ComputeHeadless(0));
        model.ToggleHandDrawn(m_pLimbs);
        ASSERT_TRUE(model.ComputeHeadless(0));
        ASSERT_FALSE(m_pLimbs->GetNodes().empty());
        m_pLimb = dynamic_cast<CBranchNode*>(m_pLimbs->GetNodes().front());
        ASSERT_NE(m_pLimb, nullptr);
        m_pLimb->PrepareForEditing(-1);
        for (CControlPoint* pPoint : model.GetControlPoints())
            if (pPoint->GetNode() == m_pLimb)
                m_apPoints.push_back(pPoint);
        ASSERT_GE(m_apPoints.size(), 4u);

        m_display.InitializeGL();
        m_display.AddObject(&model);
        m_display.SetWindowSize(knControlPointPickWidth, knControlPointPickHeight);
        m_display.SetLayout(C3dDisplaySystem::LO_SINGLE);
        // Framed on the edited limb, so that its icons stand apart.
        m_pLimb->SetSelected(true);
        m_display.ZoomSelected(true);
        m_pLimb->SetSelected(false);
        Frame();
    }

    void Frame()
    {
        ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(knControlPointPickWidth, knControlPointPickHeight));
        m_display.Draw();
    }

    ZelDisplayObject* ClickAt(const SVector3& vecWorld)
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        EXPECT_TRUE(m_display.GetActiveView()->Project(vecWorld, x, y, z));
        ZelMouseState mouse;
        mouse.SetPosition(x, y);
        mouse.SetButton(ZelMouseState::kLeft);
        m_display.MouseDown(mouse);
        m_display.RequestPick(C3dDisplaySystem::PICK_CLICK);
        Frame();
        m_display.MouseUp(mouse);
        m_display.RequestPick(C3dDisplaySystem::PICK_NONE);
        return m_display.GetPickedObject();
    }

    ControlPointPickApp m_app;
    CTreeDocument m_document;
    std::unique_ptr<CModelRenderer> m_pRenderer;
    C3dDisplaySystem m_display;
    CGenerator* m_pLimbs = nullptr;
    CBranchNode* m_pLimb = nullptr;
    std::vector<CControlPoint*> m_apPoints;
};

} // namespace

TEST_F(ControlPointPickGLTest, ControlPointsAreDraggedAndClickedOverTheBranchAroundThem)
{
    // A press on the tip's icon and a drag move that point across the view, and the limb's drawn
    // curve with it.
    CControlPoint* pDragged = m_apPoints.back();
    ASSERT_EQ(pDragged->GetKind(), CControlPoint::knControlPoint);
    const SVector3 vecBefore = pDragged->GetPosition();
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    ASSERT_TRUE(m_display.GetActiveView()->Project(vecBefore + pDragged->GetDrawOffset(), x, y, z));
    ZelMouseState mouse;
    mouse.SetPosition(x, y);
    mouse.SetButton(ZelMouseState::kLeft);
    m_display.MouseDown(mouse);
    Frame();
    mouse.SetPosition(x, y + 30.0f);
    bool bRestart = false;
    m_display.MouseMove(mouse, 0.0f, 30.0f, bRestart, 1.0f);
    m_display.MouseUp(mouse);
    m_display.RequestPick(C3dDisplaySystem::PICK_NONE);
    EXPECT_GT((pDragged->GetPosition() - vecBefore).Length(), 0.05f * m_pLimb->GetLength());
    const SHandDrawnRecord* pRecord = m_pLimb->GetHandDrawnRecord();
    ASSERT_NE(pRecord, nullptr);
    ASSERT_EQ(pRecord->m_vControlPointOffsets.size(), m_apPoints.size());
    EXPECT_GT(pRecord->m_vControlPointOffsets.back().Length(), 0.0f);
    Frame();

    // A control point sits on the limb's spine, inside its skin: the icon drawn over the skin is
    // what the user clicks. The last but one stands clear of other icons (they grow apart
    // towards the tip, which is nearer).
    CControlPoint* pPoint = m_apPoints[m_apPoints.size() - 4];
    ASSERT_EQ(pPoint->GetKind(), CControlPoint::knControlPoint);
    EXPECT_EQ(ClickAt(pPoint->GetPosition() + pPoint->GetDrawOffset()), pPoint);
    EXPECT_TRUE(pPoint->IsSelected());
    // Its handles follow it; other control points stay as they were.
    ASSERT_NE(pPoint->GetInHandle(), nullptr);
    EXPECT_TRUE(pPoint->GetInHandle()->IsSelected());
    EXPECT_FALSE(m_apPoints[0]->IsSelected());

    // The pick point is the icon's, not the skin's in front of it.
    ASSERT_TRUE(m_display.HasPickPoint());
    EXPECT_LT((m_display.GetPickPoint() - (pPoint->GetPosition() + pPoint->GetDrawOffset())).Length(),
              0.03f * m_pLimb->GetLength());

    // With the icons hidden, the same click reaches the limb.
    pPoint->SetSelected(false);
    for (CControlPoint* pEach : m_apPoints)
        pEach->SetHidden(true);
    EXPECT_EQ(ClickAt(pPoint->GetPosition() + pPoint->GetDrawOffset()), m_pLimb);
}
