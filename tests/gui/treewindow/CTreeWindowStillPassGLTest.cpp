#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "render/CModelRenderer.h"
#include "render/views/CProjection.h"
#include "scene/helpers/ZelLight.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/SampleWindowGLTest.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TreeSettled.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct SStillChange
{
    std::string m_strName;
    std::function<void()> m_change;
};

} // namespace

// The sample's window with its tree computed and settled, the full tree drawn while navigating.
class CTreeWindowStillPassGL : public SampleWindowGLTest
{
protected:
    void SetUp() override
    {
        SampleWindowGLTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pTree = &Tree();
        m_pWidget = m_pWindow->GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWidget));
        CTreeModel::SDegradationSettings sSettings;
        sSettings.m_bLowDetailNavigation = false;
        m_pTree->GetModel().SetDegradationMode(sSettings, false);
        m_pRenderer = dynamic_cast<CModelRenderer*>(m_pTree->GetModel().GetRenderer());
        ASSERT_NE(m_pRenderer, nullptr);
    }

    QImage StillFrame()
    {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pWidget));
        return SettledFrame(m_pWidget);
    }
    // A frame that draws its main pass whatever it kept: frames while the view is navigated do.
    QImage DrawnFrame()
    {
        CTreeModel& model = m_pTree->GetModel();
        model.SetViewNavigating(true);
        const std::uint64_t uShown = m_pRenderer->GetKeptPassesShown();
        const QImage image = StillFrame();
        EXPECT_EQ(m_pRenderer->GetKeptPassesShown(), uShown) << "a frame while navigating";
        model.SetViewNavigating(false);
        return image;
    }

    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CModelRenderer* m_pRenderer = nullptr;
};

// Still frames show the tree's main pass as the last one drew it, and whatever the pass or the view
// before it is drawn from draws it anew: each kept frame is the frame a drawn pass gives.
TEST_F(CTreeWindowStillPassGL, StillFramesKeepTheMainPassUntilWhatItIsDrawnFromChanges)
{
    const QImage drawn = DrawnFrame();
    StillFrame();
    const std::uint64_t uShown = m_pRenderer->GetKeptPassesShown();
    const QImage kept = StillFrame();
    EXPECT_GT(m_pRenderer->GetKeptPassesShown(), uShown) << "still frames keep the pass";
    EXPECT_EQ(CountDifferentAboveStatusLine(kept, drawn), 0);

    CTreeModel& model = m_pTree->GetModel();
    ZelLight* pLight = model.GetLight();
    ASSERT_NE(pLight, nullptr);
    CGenerator* pLast = nullptr;
    for (CGenerator* pGenerator : model.GetComputeOrder())
        if (pGenerator != nullptr && pGenerator != model.GetTreeGenerator())
            pLast = pGenerator;
    ASSERT_NE(pLast, nullptr);
    C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
    const std::vector<SStillChange> aChanges = {
        {"the light's intensity",
         [&] {
             ZelProperty* pIntensity = pLight->GetLightProperty(ZelLight::LP_DIRECTIONAL_INTENSITY);
             pIntensity->SetReal(pIntensity->GetFloat() * 0.5);
         }},
        {"the background colour",
         [&] {
             const float afColor[4] = {0.8f, 0.2f, 0.2f, 1.0f};
             display.SetBackgroundColor(afColor);
         }},
        {"a generator hidden", [&] { pLast->SetHidden(true); }},
        {"the camera turned", [&] { display.GetActiveProjection()->MoveBy(6.0f, 0.0f, 0.0f, 0.0f); }},
    };
    QImage before = kept;
    for (const SStillChange& change : aChanges)
    {
        change.m_change();
        m_pWidget->update();
        const QImage still = StillFrame();
        const QImage fresh = DrawnFrame();
        EXPECT_GT(CountDifferentAboveStatusLine(fresh, before), 0) << change.m_strName << " changes the picture";
        EXPECT_EQ(CountDifferentAboveStatusLine(still, fresh), 0) << change.m_strName;
        // And the frames after it keep the new pass.
        const std::uint64_t uBefore = m_pRenderer->GetKeptPassesShown();
        EXPECT_EQ(CountDifferentAboveStatusLine(StillFrame(), fresh), 0) << change.m_strName;
        EXPECT_GT(m_pRenderer->GetKeptPassesShown(), uBefore) << change.m_strName;
        before = fresh;
    }
    pLast->SetHidden(false);
}
