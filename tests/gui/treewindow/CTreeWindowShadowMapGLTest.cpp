#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "model/CTreeModel.h"
#include "mesh/CTreeBuffer.h"
#include "model/generators/CGenerator.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The sample's window with shadows on and its tree computed, the full tree drawn while navigating.
CTreeWindow* OpenShadowedSample(MainWindow& window, CDisplaySystemWidget*& pWidget)
{
    window.resize(700, 560);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    const QString strSample =
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp");
    if (!window.OpenTree(strSample))
        return nullptr;
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    if (pSubWindow == nullptr)
        return nullptr;
    pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
    if (!QTest::qWaitForWindowExposed(pWidget))
        return nullptr;
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    CTreeModel::SDegradationSettings sSettings;
    sSettings.m_bLowDetailNavigation = false;
    model.SetDegradationMode(sSettings, false);
    tree.SetShadowsEnabled(true);
    // A recompute clears the occlusion the opening rendered: shaded by none, the pictures show
    // the shadows alone.
    if (ZelLight* pLight = model.GetLight())
        pLight->FindProperty(QStringLiteral("Ambient Occlusion:Min"))->SetReal(1.0);
    for (int i = 0; i < 2000 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        pWidget->grabFramebuffer();
    return &tree;
}

// A change of what casts, by name.
struct SChange
{
    std::string m_strName;
    std::function<void()> m_change;
    // Whether the tree as shown changes; levels of detail made leave the full-detail tree as it was.
    bool m_bShown = true;
};

// The last generator in compute order besides the tree's own, one whose batches cast.
CGenerator* FindCaster(CTreeModel& model)
{
    CGenerator* pCaster = nullptr;
    for (CGenerator* pGenerator : model.GetComputeOrder())
        if (pGenerator != nullptr && pGenerator != model.GetTreeGenerator())
            pCaster = pGenerator;
    return pCaster;
}

} // namespace

// The sample's window with shadows on and its tree computed.
class CTreeWindowShadowMapGL : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLWidgetTestApp();
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        m_pTree = OpenShadowedSample(*m_pWindow, m_pWidget);
        ASSERT_NE(m_pTree, nullptr);
        m_pCaster = FindCaster(m_pTree->GetModel());
        ASSERT_NE(m_pCaster, nullptr);
    }

    // A change may start a compute or occlusion that outlasts a few frames on a slow build: frames
    // of the settled tree.
    QImage StillFrame()
    {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pWidget));
        return SettledFrame(m_pWidget);
    }
    // A map drawn anew: switching shadows off and on builds the map again.
    QImage FreshlyShadowedFrame()
    {
        m_pTree->SetShadowsEnabled(false);
        m_pTree->SetShadowsEnabled(true);
        return StillFrame();
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CGenerator* m_pCaster = nullptr;
};

// While the camera is dragged the light's map is kept as drawn; whatever changes what casts draws it
// anew, so a frame while navigating is the frame a still view draws.
TEST_F(CTreeWindowShadowMapGL, FramesWhileNavigatingShowTheShadowsOfAStillView)
{
    CTreeModel& model = m_pTree->GetModel();
    ZelLight* pLight = model.GetLight();
    ASSERT_NE(pLight, nullptr);
    model.SetViewNavigating(true);
    const QImage first = FreshlyShadowedFrame();
    EXPECT_EQ(CountDifferentAboveStatusLine(StillFrame(), first), 0) << "the kept map";

    const std::vector<SChange> aChanges = {
        {"the light turned", [&] { pLight->SetRotation(SVector3(1.0f, 0.0f, 0.0f), 30.0f); }},
        {"a generator hidden", [&] { m_pCaster->SetHidden(true); }},
    };
    QImage before = first;
    for (const SChange& change : aChanges)
    {
        change.m_change();
        const QImage kept = StillFrame();
        const QImage fresh = FreshlyShadowedFrame();
        if (change.m_bShown)
            EXPECT_GT(CountDifferentAboveStatusLine(fresh, before), 0) << change.m_strName << " changes the picture";
        else
            EXPECT_EQ(CountDifferentAboveStatusLine(fresh, before), 0) << change.m_strName << " keeps the picture";
        EXPECT_EQ(CountDifferentAboveStatusLine(kept, fresh), 0) << change.m_strName;
        before = fresh;
    }
    model.SetViewNavigating(false);
    m_pCaster->SetHidden(false);
}

// A still frame draws the light's map only when something it is drawn from changed: frames after a
// drag keep it, and each change of what casts draws it anew, as a window that never kept it does.
TEST_F(CTreeWindowShadowMapGL, StillFramesDrawTheMapOnlyWhenWhatCastsChanged)
{
    CTreeModel& model = m_pTree->GetModel();
    CAssets* pAssets = model.GetAssets();
    ASSERT_NE(pAssets, nullptr);
    // The cut-out materials the tree is drawn with.
    std::vector<int> anCutouts;
    for (CGenerator* pGenerator : model.GetComputeOrder())
    {
        if (pGenerator == nullptr)
            continue;
        pGenerator->ForEachDrawnBuffer(0, [&](CTreeBuffer*, bool, std::int32_t, std::int32_t nMaterial) {
            const int nIndex = pAssets->FindMaterialIndex(nMaterial);
            if (nIndex >= 0 && !pAssets->GetMaterials()[std::size_t(nIndex)].Maps[CAssets::SLOT_OPACITY].TexFilename.empty())
                anCutouts.push_back(nMaterial);
        });
    }
    ASSERT_FALSE(anCutouts.empty());
    const auto editCutouts = [&](const std::function<void(CAssets::STextureSlot&)>& edit) {
        for (int nId : anCutouts)
            edit(pAssets->GetMaterials()[std::size_t(pAssets->FindMaterialIndex(nId))].Maps[CAssets::SLOT_OPACITY]);
    };

    // A drag, then still frames: the map of the drag's frames is kept.
    model.SetViewNavigating(true);
    StillFrame();
    model.SetViewNavigating(false);
    const std::uint32_t uPasses = m_pTree->GetShadowDepthPassCount();
    const QImage still = StillFrame();
    EXPECT_EQ(m_pTree->GetShadowDepthPassCount(), uPasses) << "still frames after a drag";
    // A selection repaints its outline, not what casts.
    m_pCaster->SetSelected(true);
    StillFrame();
    m_pCaster->SetSelected(false);
    EXPECT_EQ(CountDifferentAboveStatusLine(StillFrame(), still), 0);
    EXPECT_EQ(m_pTree->GetShadowDepthPassCount(), uPasses) << "a selection's repaints";
    QImage before = FreshlyShadowedFrame();
    EXPECT_EQ(CountDifferentAboveStatusLine(still, before), 0) << "the kept map";

    const std::vector<SChange> aChanges = {
        {"the cut-out threshold", [&] { editCutouts([](CAssets::STextureSlot& slot) { slot.ColorX = 0.55f; }); }},
        {"the cut-out texture left out",
         [&] {
             editCutouts([](CAssets::STextureSlot& slot) {
                 slot.TexEnabled = false;
                 slot.m_bReload = true;
                 slot.m_bLoadImmediately = true;
             });
         }},
        {"a generator hidden", [&] { m_pCaster->SetHidden(true); }},
        {"levels of detail made",
         [&] {
             CGenerator* pTreeGenerator = model.GetTreeGenerator();
             pTreeGenerator->FindProperty(u"Level of Detail:Enabled")->SetBool(true);
             pTreeGenerator->FindProperty(u"Level of Detail:Count")->SetInt(3);
             pTreeGenerator->Refresh();
         },
         false},
        {"the LOD row",
         [&] {
             model.SetLodPreviewMode(0);
             model.SetManualLod(1.0f);
         }},
        {"a collision object shown", [&] { ASSERT_NE(m_pTree->AddCollisionObject(false), nullptr); }},
    };
    for (const SChange& change : aChanges)
    {
        const std::uint32_t uBefore = m_pTree->GetShadowDepthPassCount();
        change.m_change();
        const QImage kept = StillFrame();
        EXPECT_GT(m_pTree->GetShadowDepthPassCount(), uBefore) << change.m_strName << " draws a new map";
        const QImage fresh = FreshlyShadowedFrame();
        if (change.m_bShown)
            EXPECT_GT(CountDifferentAboveStatusLine(fresh, before), 0) << change.m_strName << " changes the picture";
        else
            EXPECT_EQ(CountDifferentAboveStatusLine(fresh, before), 0) << change.m_strName << " keeps the picture";
        EXPECT_EQ(CountDifferentAboveStatusLine(kept, fresh), 0) << change.m_strName;
        before = fresh;
    }
}

// A map drawn in wind holds the tree as the wind bent it: the first still frame after the wind is
// switched off draws the map anew, and shows the shadows of the tree at rest.
TEST_F(CTreeWindowShadowMapGL, TheWindSwitchedOffDrawsTheMapOfTheTreeAtRest)
{
    CTreeModel& model = m_pTree->GetModel();
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    const QImage calm = FreshlyShadowedFrame();
    pFan->ToggleEnabled();
    ASSERT_TRUE(model.IsWindEnabled());
    StillFrame();
    // Frames in wind until it has blown for a while.
    const double dStart = model.GetWindTime();
    for (int i = 0; i < 1000 && model.GetWindTime() < dStart + 1.0; ++i)
        m_pWidget->grabFramebuffer();
    EXPECT_GT(CountDifferentAboveStatusLine(m_pWidget->grabFramebuffer(), calm), 0) << "the wind bends the tree";

    const std::uint32_t uPasses = m_pTree->GetShadowDepthPassCount();
    pFan->ToggleEnabled();
    ASSERT_FALSE(model.IsWindEnabled());
    const QImage kept = StillFrame();
    EXPECT_GT(m_pTree->GetShadowDepthPassCount(), uPasses) << "the wind switched off draws a new map";
    EXPECT_EQ(CountDifferentAboveStatusLine(kept, FreshlyShadowedFrame()), 0);
}
