#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "framework/ZelProperty.h"
#include "framework/SCameraView.h"
#include "framework/SVector3.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "render/C3dDisplaySystem.h"
#include "render/CModelRenderer.h"
#include "render/views/CProjection.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/SampleWindowGLTest.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TreeSettled.h"

#include <QAction>
#include <QImage>
#include <QMenu>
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
        ASSERT_NE(m_pTree->GetModel().GetLight(), nullptr);
        for (CGenerator* pGenerator : m_pTree->GetModel().GetComputeOrder())
            if (pGenerator != nullptr && pGenerator != m_pTree->GetModel().GetTreeGenerator())
                m_pLast = pGenerator;
        ASSERT_NE(m_pLast, nullptr);
    }

    void Apply(const SStillChange& change)
    {
        change.m_change();
        m_pWidget->update();
    }
    // Triggers the entry of the window's show menu (or of its submenus) with the text.
    void TriggerShowMenuEntry(const QString& strText)
    {
        QMenu menu;
        m_pTree->BuildShowMenu(&menu);
        std::vector<QMenu*> apMenus = {&menu};
        QAction* pFound = nullptr;
        while (!apMenus.empty() && pFound == nullptr)
        {
            QMenu* pMenu = apMenus.back();
            apMenus.pop_back();
            for (QAction* pAction : pMenu->actions())
            {
                if (pAction->text() == strText)
                    pFound = pAction;
                else if (pAction->menu() != nullptr)
                    apMenus.push_back(pAction->menu());
            }
        }
        ASSERT_NE(pFound, nullptr) << strText.toStdString();
        pFound->trigger();
    }
    // A view of the four that is not the active one.
    int SettledView() const
    {
        const C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
        return display.GetActiveViewIndex() == C3dDisplaySystem::PT_UPPER_LEFT ? C3dDisplaySystem::PT_LOWER_LEFT
                                                                                : C3dDisplaySystem::PT_UPPER_LEFT;
    }
    // Settled views the next frame shows from their kept pictures.
    std::uint64_t SettledViewsShownByNextFrame()
    {
        const std::uint64_t uBefore = m_pTree->GetDisplaySystem().GetSettledViewsShown();
        m_pWidget->grabFramebuffer();
        return m_pTree->GetDisplaySystem().GetSettledViewsShown() - uBefore;
    }
    void HalveLightIntensity()
    {
        ZelProperty* pIntensity = m_pTree->GetModel().GetLight()->GetLightProperty(ZelLight::LP_DIRECTIONAL_INTENSITY);
        pIntensity->SetReal(pIntensity->GetFloat() * 0.5);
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

    // A frame whose every view draws its main pass: each grab lets the kept passes go first.
    QImage WholeFrame()
    {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pWidget));
        const std::uint64_t uShown = m_pRenderer->GetKeptPassesShown();
        QImage image;
        for (int i = 0; i < 6; ++i)
        {
            m_pWidget->makeCurrent();
            m_pRenderer->ReleaseKeptPass();
            m_pWidget->doneCurrent();
            image = m_pWidget->grabFramebuffer();
        }
        EXPECT_EQ(m_pRenderer->GetKeptPassesShown(), uShown) << "a frame without kept passes";
        return image;
    }
    // The views the last frame drew in a layout of four.
    std::vector<const SCameraView*> FourViews()
    {
        C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
        std::vector<const SCameraView*> apViews;
        for (int i = 0; i < C3dDisplaySystem::knViews; ++i)
            if (const SCameraView* pView = display.GetView(i); pView != nullptr && pView->m_nLayoutViewCount == 4)
                apViews.push_back(pView);
        return apViews;
    }

    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CModelRenderer* m_pRenderer = nullptr;
    // The last generator the tree computes, which the changes hide and select.
    CGenerator* m_pLast = nullptr;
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

    C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
    const std::vector<SStillChange> aChanges = {
        {"the light's intensity", [&] { HalveLightIntensity(); }},
        {"the background colour",
         [&] {
             const float afColor[4] = {0.8f, 0.2f, 0.2f, 1.0f};
             display.SetBackgroundColor(afColor);
         }},
        {"a generator hidden", [&] { m_pLast->SetHidden(true); }},
        {"the camera turned", [&] { display.GetActiveProjection()->MoveBy(6.0f, 0.0f, 0.0f, 0.0f); }},
    };
    QImage before = kept;
    for (const SStillChange& change : aChanges)
    {
        Apply(change);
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
    m_pLast->SetHidden(false);
}

// In four views each view keeps its own pass: settled views copy theirs, an edit that shows in every
// view draws them all anew, while one view turns with low-detail navigation the other three keep
// theirs, and one view drawn over them lets theirs go. Every frame is the one whose passes are all drawn.
TEST_F(CTreeWindowStillPassGL, EachOfFourViewsKeepsItsPassUntilWhatItIsDrawnFromChanges)
{
    C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    m_pWidget->update();
    const QImage drawn = WholeFrame();
    StillFrame();
    const std::uint64_t uShown = m_pRenderer->GetKeptPassesShown();
    const QImage kept = StillFrame();
    const std::vector<const SCameraView*> apViews = FourViews();
    ASSERT_EQ(apViews.size(), 4u);
    EXPECT_GE(m_pRenderer->GetKeptPassesShown(), uShown + 4) << "each view keeps its pass";
    EXPECT_EQ(CountDifferentAboveStatusLine(kept, drawn), 0);

    CTreeModel& model = m_pTree->GetModel();
    const std::vector<SStillChange> aChanges = {
        {"the light's intensity", [&] { HalveLightIntensity(); }},
        {"a generator selected",
         [&] {
             m_pLast->SetSelected(true);
             model.SetSelectionBuffersDirty();
         }},
        {"a generator hidden", [&] { m_pLast->SetHidden(true); }},
        {"low-detail navigation on",
         [&] {
             CTreeModel::SDegradationSettings sSettings;
             sSettings.m_bLowDetailNavigation = true;
             model.SetDegradationMode(sSettings, false);
             m_pLast->SetHidden(false);
             model.SetViewNavigating(true);
         }},
        {"the active view turned", [&] { display.GetActiveProjection()->MoveBy(6.0f, 0.0f, 0.0f, 0.0f); }},
        {"low-detail navigation off", [&] { model.SetViewNavigating(false); }},
    };
    QImage before = kept;
    for (const SStillChange& change : aChanges)
    {
        Apply(change);
        const QImage still = StillFrame();
        const QImage fresh = WholeFrame();
        EXPECT_EQ(CountDifferentAboveStatusLine(still, fresh), 0) << change.m_strName;
        // The turn shows in the active view only; every other change in every view.
        const bool bTurn = change.m_strName == "the active view turned";
        for (const SCameraView* pView : apViews)
            EXPECT_EQ(CountDifferentInViewport(fresh, before, pView->m_anViewport) > 0, !bTurn || pView->m_bActiveView)
                << change.m_strName;
        // The frames after it keep the new passes, but for the active view while it moves.
        EXPECT_EQ(CountDifferentAboveStatusLine(StillFrame(), fresh), 0) << change.m_strName;
        const std::uint64_t uBefore = m_pRenderer->GetKeptPassesShown();
        m_pWidget->grabFramebuffer();
        EXPECT_EQ(m_pRenderer->GetKeptPassesShown() - uBefore, model.IsViewNavigating() ? 3u : 4u)
            << change.m_strName;
        before = fresh;
    }
    // One view drawn over the four views' kept pixels, then the four again: they draw anew.
    display.SetLayout(C3dDisplaySystem::LO_SINGLE);
    m_pWidget->update();
    StillFrame();
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    m_pWidget->update();
    const QImage again = StillFrame();
    EXPECT_EQ(CountDifferentAboveStatusLine(again, WholeFrame()), 0) << "four views after one";
    m_pLast->SetSelected(false);
    display.SetLayout(C3dDisplaySystem::LO_SINGLE);
}

// While one of four views is moved the settled ones are drawn ahead of it: the frame, kept passes
// copied or all drawn anew, is the one the layout's own order draws.
TEST_F(CTreeWindowStillPassGL, FourViewsWhileOneIsMovedAreTheFrameTheLayoutOrderDraws)
{
    C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    display.GetActiveProjection()->MoveBy(6.0f, 0.0f, 0.0f, 0.0f);
    m_pWidget->update();
    const QImage ordered = WholeFrame();
    CTreeModel& model = m_pTree->GetModel();
    model.SetViewNavigating(true);
    m_pWidget->update();
    StillFrame();
    const std::uint64_t uShown = m_pRenderer->GetKeptPassesShown();
    const QImage moving = m_pWidget->grabFramebuffer();
    EXPECT_EQ(m_pRenderer->GetKeptPassesShown() - uShown, 3u) << "the settled views copy their passes";
    EXPECT_EQ(CountDifferentAboveStatusLine(moving, ordered), 0) << "kept passes copied";
    EXPECT_EQ(CountDifferentAboveStatusLine(WholeFrame(), ordered), 0) << "every pass drawn";
    model.SetViewNavigating(false);
    display.SetLayout(C3dDisplaySystem::LO_SINGLE);
}

// While one of four views is moved the three settled ones show their whole pictures as kept, and
// whatever a settled view is drawn from lets its picture go: after each change the frame is the
// one whose views are all drawn anew, and the frames after it keep the new pictures.
TEST_F(CTreeWindowStillPassGL, SettledViewsKeepTheirWholePicturesWhileOneMovesUntilWhatTheyShowChanges)
{
    C3dDisplaySystem& display = m_pTree->GetDisplaySystem();
    CTreeModel& model = m_pTree->GetModel();
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    model.SetViewNavigating(true);
    m_pWidget->update();
    StillFrame();
    EXPECT_EQ(SettledViewsShownByNextFrame(), 3u) << "the settled views show their pictures";
    const QImage kept = m_pWidget->grabFramebuffer();
    QImage before = WholeFrame();
    EXPECT_EQ(CountDifferentAboveStatusLine(kept, before), 0) << "kept pictures";

    ZelLight* pLight = model.GetLight();
    struct SSettledChange
    {
        SStillChange m_change;
        // Whether every settled view shows it.
        bool m_bShows;
    };
    const std::vector<SSettledChange> aChanges = {
        {{"a generator selected",
          [&] {
              m_pLast->SetSelected(true);
              model.SetSelectionBuffersDirty();
          }},
         true},
        {{"a node hovered", [&] { model.SetHoverObject(m_pLast->GetNodes().front()); }}, false},
        {{"the hover gone", [&] { model.SetHoverObject(nullptr); }}, false},
        {{"the light's intensity", [&] { HalveLightIntensity(); }}, true},
        {{"the light moved", [&] { pLight->SetTranslation(pLight->GetTranslation() + SVector3(4.0f, -3.0f, 2.0f)); }},
         false},
        {{"the grid toggled in the menu", [&] { TriggerShowMenuEntry(QStringLiteral("Grid")); }}, true},
        {{"the light overlay toggled in the menu", [&] { TriggerShowMenuEntry(QStringLiteral("Light")); }}, false},
        {{"the window resized", [&] { m_pWindow->resize(960, 740); }}, true},
        {{"the background colour",
          [&] {
              const float afColor[4] = {0.7f, 0.3f, 0.2f, 1.0f};
              display.SetBackgroundColor(afColor);
          }},
         true},
        {{"the light selected", [&] { pLight->SetSelected(true); }}, false},
        {{"a settled view locked", [&] { display.GetProjection(SettledView())->SetLocked(true); }}, false},
        {{"the active view turned", [&] { display.GetActiveProjection()->MoveBy(6.0f, 0.0f, 0.0f, 0.0f); }}, false},
    };
    for (const SSettledChange& entry : aChanges)
    {
        const std::string& strName = entry.m_change.m_strName;
        Apply(entry.m_change);
        const QImage still = StillFrame();
        const QImage fresh = WholeFrame();
        EXPECT_EQ(CountDifferentAboveStatusLine(still, fresh), 0) << strName;
        if (entry.m_bShows)
        {
            for (const SCameraView* pView : FourViews())
            {
                if (!pView->m_bActiveView)
                {
                    EXPECT_GT(CountDifferentInViewport(fresh, before, pView->m_anViewport), 0) << strName;
                }
            }
        }
        // The frame after the one that draws them anew shows the new pictures kept.
        m_pWidget->grabFramebuffer();
        EXPECT_EQ(SettledViewsShownByNextFrame(), 3u) << strName;
        EXPECT_EQ(CountDifferentAboveStatusLine(m_pWidget->grabFramebuffer(), fresh), 0) << strName;
        before = fresh;
    }
    // The wind moves the tree in every frame: no settled view keeps its picture while it blows.
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    pFan->ToggleEnabled();
    m_pWidget->update();
    StillFrame();
    ASSERT_TRUE(model.IsWindEnabled());
    EXPECT_EQ(SettledViewsShownByNextFrame(), 0u) << "wind on";
    pFan->ToggleEnabled();
    m_pWidget->update();
    const QImage calm = StillFrame();
    EXPECT_EQ(CountDifferentAboveStatusLine(calm, WholeFrame()), 0) << "wind off";
    m_pWidget->grabFramebuffer();
    EXPECT_EQ(SettledViewsShownByNextFrame(), 3u) << "wind off";

    model.SetViewNavigating(false);
    m_pLast->SetSelected(false);
    pLight->SetSelected(false);
    display.GetProjection(SettledView())->SetLocked(false);
    display.SetLayout(C3dDisplaySystem::LO_SINGLE);
}
