/*
 * Clicks on limbs whose attachment to the trunk failed and expects the display system to pick such
 * a limb. The fixture crowds the trunk until some limbs fail, and the test projects the cage faces
 * of each failed limb into the window, clicks at the nearest face centre and reads the picked
 * object after the next frame. A pick is requested before a frame and answered by drawing it, so
 * every click goes through mouse down, request, frame and mouse up in that order.
 */
#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelMouseState.h"
#include "model/CTreeModel.h"
#include "nodes/SCageFace.h"
#include "nodes/branch/CBranchNode.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenGLContext.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/GLTestApplication.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace
{
constexpr int knFailedCagePickSize = 256;

// Crowded limbs skinned as one subdivision surface with wide holes: some find their quads taken
// by a sibling, and what is left of them is their control faces, which the refined surface lacks.
class FailedCagePickGLTest : public CTrunkAndBranchesTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
        CTrunkAndBranchesTest::SetUp();
        m_app.SetOpenGLAllowed(true);
        CTreeModel& model = m_document.GetModel();
        model.SetSubdivisionGeometryQuads(true);
        for (CGenerator* pGenerator : {m_pTrunks, m_pBranches})
        {
            ZelProperty* pType = pGenerator->FindProperty(u"Skin:Type");
            ASSERT_NE(pType, nullptr);
            pType->SetInt(2);
        }
        // Thirty limbs with wide spreads compete for the trunk's quads. The test needs at least
        // one of them to fail, and asserts so at its end, so lower numbers here can leave it with
        // nothing to click.
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 30.0f));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Skin:Subdivision:Upper spread", 4.0f));
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pBranches, u"Skin:Subdivision:Lower spread", 4.0f));
        m_pRenderer = std::make_unique<CModelRenderer>(model);
        ASSERT_TRUE(model.ComputeHeadless(0));
    }

    std::unique_ptr<CModelRenderer> m_pRenderer;
};

} // namespace

TEST_F(FailedCagePickGLTest, AClickOnTheControlFacesOfALimbThatCouldNotAttachPicksTheLimb)
{
    CTreeModel& model = m_document.GetModel();
    C3dDisplaySystem display;
    display.InitializeGL();
    display.AddObject(&model);
    display.SetWindowSize(knFailedCagePickSize, knFailedCagePickSize);
    display.SetLayout(C3dDisplaySystem::LO_SINGLE);
    display.ZoomAll(true);
    // A fatal assertion inside a lambda leaves only the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto frame = [&display] {
        ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(knFailedCagePickSize, knFailedCagePickSize));
        display.Draw();
    };
    ASSERT_NO_FATAL_FAILURE(frame());
    const SCameraView& view = *display.GetActiveView();

    // A click on each failed limb's face nearest the viewer; a face may lie behind the trunk or
    // another limb.
    int nFailed = 0;
    int nClicks = 0;
    int nPicked = 0;
    for (CNode* pNode : m_pBranches->GetNodes())
    {
        auto* pLimb = dynamic_cast<CBranchNode*>(pNode);
        if (pLimb == nullptr || !pLimb->HasFailedAttachment() || pLimb->GetCageRecords() == nullptr)
            continue;
        ++nFailed;
        float fBestZ = FLT_MAX;
        float fX = 0.0f;
        float fY = 0.0f;
        for (const SCageFace& face : *pLimb->GetCageRecords())
        {
            SVector3 vecCentre(0.0f, 0.0f, 0.0f);
            // A quarter of each corner's position adds up to the centre, which holds for faces of
            // four corners.
            for (const SCageFace::SCorner& corner : face.m_aCorners)
                vecCentre += SVector3(corner.m_afPosition[0], corner.m_afPosition[1], corner.m_afPosition[2]) * 0.25f;
            float x = 0.0f;
            float y = 0.0f;
            float z = 0.0f;
            // The smallest z is the face nearest the viewer. Centres within a pixel of the
            // window's edge are passed over, so the click lands inside the frame.
            if (view.Project(vecCentre, x, y, z) && z < fBestZ && x > 1.0f && y > 1.0f &&
                x < float(knFailedCagePickSize) - 1.0f && y < float(knFailedCagePickSize) - 1.0f)
            {
                fBestZ = z;
                fX = x;
                fY = y;
            }
        }
        // FLT_MAX still standing means that no face centre fell inside the window. After four
        // clicks the loop goes on only to count the failed limbs.
        if (fBestZ == FLT_MAX || nClicks == 4)
            continue;
        ++nClicks;
        m_app.m_input.m_bLeft = true;
        ZelMouseState mouse;
        mouse.SetPosition(fX, fY);
        mouse.SetButton(ZelMouseState::kLeft);
        display.MouseDown(mouse);
        display.RequestPick(C3dDisplaySystem::PICK_CLICK);
        ASSERT_NO_FATAL_FAILURE(frame());
        display.MouseUp(mouse);
        display.RequestPick(C3dDisplaySystem::PICK_NONE);
        m_app.m_input.m_bLeft = false;
        // The failed limbs start where they meet the trunk, so their faces overlap: any of them
        // answers. A click selects what it picks; the next starts from nothing selected.
        auto* pPicked = dynamic_cast<CBranchNode*>(display.GetPickedObject());
        if (pPicked != nullptr && pPicked->GetGenerator() == m_pBranches && pPicked->HasFailedAttachment())
            ++nPicked;
        // Both the generators and their nodes are cleared, as a selection may sit on either.
        for (CGenerator* pGenerator : model.GetGenerators())
        {
            pGenerator->SetSelected(false);
            for (CNode* pEach : pGenerator->GetNodes())
                pEach->SetSelected(false);
        }

    }
    ASSERT_GT(nFailed, 0) << "no limb failed to attach";
    // More than half must answer, in whole numbers: of four clicks at least three, of one click
    // that one. With no clicks at all 0 > 0 fails, so the test cannot pass without having clicked.
    EXPECT_GT(nPicked, nClicks / 2) << nClicks << " clicks";
}
