#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "scene/helpers/ZelLight.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A tree made new from a template and given its occlusion shows it in the occlusion view: the
// branches and leaves shade darker where they hide each other, not one flat white.
TEST(MainWindowNewTreeOcclusion, ANewTreesOcclusionViewShowsShading)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // What File > New makes of the template the user picks.
    const QString strTemplate = QDir(ZelFindDataFolder(QStringLiteral("tree_templates"))).filePath("VFX/Broadleaf.avp");
    ASSERT_TRUE(window.NewTreeFrom(strTemplate));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    const auto settle = [&] { return WaitTreeDrawnAndSettled(tree, *pView); };
    ASSERT_TRUE(settle());
    tree.SetRenderMode(QStringLiteral("___AO.fx"));
    window.ComputeAmbientOcclusion();
    ASSERT_TRUE(settle());
    const QImage frame = pView->grabFramebuffer();
    // Neutral greys are the tree in the occlusion view (the sky and the ground are tinted).
    int nGrey = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
        {
            const QRgb rgb = frame.pixel(x, y);
            if (qRed(rgb) == qGreen(rgb) && qGreen(rgb) == qBlue(rgb) && qRed(rgb) > 20 && qRed(rgb) < 200)
                ++nGrey;
        }
    EXPECT_GT(nGrey, 200);
}

namespace
{

// How many pixels of a are darker than the same pixels of b, and how many differ at all, above
// the status line (it shows the last frame's time).
std::pair<int, int> CountDarkerAndDifferent(const QImage& a, const QImage& b)
{
    int nDarker = 0;
    int nDifferent = 0;
    for (int y = 0; y < a.height() - 40; ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            nDarker += qRed(p) + qGreen(p) + qBlue(p) + 6 < qRed(q) + qGreen(q) + qBlue(q) ? 1 : 0;
            nDifferent += p != q ? 1 : 0;
        }
    return {nDarker, nDifferent};
}

} // namespace

// The lit view shades with the occlusion the AO command renders, under the light's settings: the
// occluded tree is darker than the cleared one, and a minimum and maximum of 1 take the shading away.
TEST(MainWindowNewTreeOcclusion, TheLitViewShadesWithTheOcclusionAndTheLightsSettings)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Learning/Hazel.avp", QSize(1000, 760));
    ASSERT_NE(pSubWindow, nullptr);
    MainWindow& window = *pWindow;
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    const auto frame = [&] {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        return pView->grabFramebuffer();
    };
    window.ComputeAmbientOcclusion();
    const QImage occluded = frame();
    window.ClearAmbientOcclusion();
    const QImage cleared = frame();
    const auto [nDarker, nDifferent] = CountDarkerAndDifferent(occluded, cleared);
    EXPECT_GT(nDarker, 2000) << nDifferent;

    window.ComputeAmbientOcclusion();
    ZelLight* pLight = tree.GetModel().GetLight();
    ASSERT_NE(pLight, nullptr);
    for (const char* szKey : {"Ambient Occlusion:Max", "Ambient Occlusion:Min"})
    {
        ZelProperty* pProperty = pLight->FindProperty(QString::fromLatin1(szKey));
        ASSERT_NE(pProperty, nullptr);
        pProperty->SetReal(1.0);
    }
    tree.RequestRedraw();
    const QImage flat = frame();
    EXPECT_EQ(CountDarkerAndDifferent(flat, cleared).second, 0);
}
