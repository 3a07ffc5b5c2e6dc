#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/SVector3.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "scene/helpers/ZelLight.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Pixels that differ above the status line at the bottom, whose frame figures change every frame.
int CountDifferent(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int nDifferent = 0;
    for (int y = 0; y < a.height() - 24; ++y)
        for (int x = 0; x < a.width(); ++x)
            nDifferent += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return nDifferent;
}

} // namespace

// While the camera is dragged the light's map is kept as drawn; whatever changes what casts draws it
// anew, so a frame while navigating is the frame a still view draws.
TEST(CTreeWindowShadowMapGL, FramesWhileNavigatingShowTheShadowsOfAStillView)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(700, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString strSample =
        QDir::cleanPath(QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/Games/Linden.avp");
    ASSERT_TRUE(window.OpenTree(strSample));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CDisplaySystemWidget* pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    // The full tree while navigating, so that only the shadows could differ.
    CTreeModel::SDegradationSettings sSettings;
    sSettings.m_bLowDetailNavigation = false;
    model.SetDegradationMode(sSettings, false);
    tree.SetShadowsEnabled(true);
    for (int i = 0; i < 2000 && (model.NeedsCompute() || model.IsComputePending()); ++i)
        pWidget->grabFramebuffer();
    ZelLight* pLight = model.GetLight();
    ASSERT_NE(pLight, nullptr);
    CGenerator* pTreeGenerator = model.GetTreeGenerator();
    ASSERT_NE(pTreeGenerator, nullptr);
    CGenerator* pCaster = nullptr;
    for (CGenerator* pGenerator : model.GetComputeOrder())
        if (pGenerator != nullptr && pGenerator != pTreeGenerator)
            pCaster = pGenerator;
    ASSERT_NE(pCaster, nullptr);

    // A change may start a compute or occlusion that outlasts a few frames on a slow build: compare
    // frames of the settled tree.
    const auto stillFrame = [&] {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(tree, *pWidget));
        return SettledFrame(pWidget);
    };
    // A map drawn anew: switching shadows off and on builds the map again.
    const auto freshlyShadowed = [&] {
        tree.SetShadowsEnabled(false);
        tree.SetShadowsEnabled(true);
        return stillFrame();
    };
    model.SetViewNavigating(true);
    const QImage first = freshlyShadowed();
    EXPECT_EQ(CountDifferent(stillFrame(), first), 0) << "the kept map";

    struct SChange
    {
        std::string m_strName;
        std::function<void()> m_change;
    };
    const std::vector<SChange> aChanges = {
        {"the light turned", [&] { pLight->SetRotation(SVector3(1.0f, 0.0f, 0.0f), 30.0f); }},
        {"a generator hidden", [&] { pCaster->SetHidden(true); }},
    };
    QImage before = first;
    for (const SChange& change : aChanges)
    {
        change.m_change();
        const QImage kept = stillFrame();
        const QImage fresh = freshlyShadowed();
        EXPECT_GT(CountDifferent(fresh, before), 0) << change.m_strName << " changes the picture";
        EXPECT_EQ(CountDifferent(kept, fresh), 0) << change.m_strName;
        before = fresh;
    }
    model.SetViewNavigating(false);
    pCaster->SetHidden(false);
}
