#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/wind/CFan.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QOpenGLWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{

// The pixel of the editor's frame (origin top left) over a layout point.
QPoint BadgePixel(const CGenerationEditor& editor, const QImage& image, const std::array<float, 2>& afLayout)
{
    const std::array<float, 2> afWorld = CGenerationEditor::LayoutToWorld(afLayout[0], afLayout[1]);
    const ZelGrid::SRect& view = editor.GetView().GetView();
    const float fX = (afWorld[0] - view.m_fLeft) / view.Width();
    const float fY = (afWorld[1] - view.m_fBottom) / view.Height();
    return {int(fX * float(image.width())), int((1.0f - fY) * float(image.height()))};
}

// Mean red, green and blue over a ring of layout radii around a layout point.
std::array<double, 3> RingMean(const CGenerationEditor& editor, const QImage& image, const std::array<float, 2>& afCentre,
                               float fInner, float fOuter)
{
    std::array<double, 3> adSum = {0.0, 0.0, 0.0};
    int nCount = 0;
    for (int nAngle = 0; nAngle < 360; nAngle += 10)
    {
        for (float fRadius = fInner; fRadius <= fOuter; fRadius += 0.05f)
        {
            const float fA = float(nAngle) * 3.14159265f / 180.0f;
            const QPoint at = BadgePixel(editor, image, {afCentre[0] + fRadius * std::cos(fA), afCentre[1] + fRadius * std::sin(fA)});
            if (!image.rect().contains(at))
                continue;
            const QRgb rgb = image.pixel(at);
            adSum[0] += qRed(rgb);
            adSum[1] += qGreen(rgb);
            adSum[2] += qBlue(rgb);
            ++nCount;
        }
    }
    for (double& dValue : adSum)
        dValue /= std::max(1, nCount);
    return adSum;
}

// The editor's frame once its layout has stopped gliding.
QImage SettledEditorFrame(CGenerationEditor& editor)
{
    auto* pView = static_cast<QOpenGLWidget*>(editor.GetWidget());
    QImage image;
    for (int i = 0; i < 12; ++i)
    {
        QCoreApplication::processEvents();
        image = pView->grabFramebuffer();
    }
    return image;
}

} // namespace

// With the wind on, the generation editor numbers the icons of branch generators by the wind level
// their branches take, dims those icons under the number, and glows along the chain of them; with
// the wind off the same icons show plain.
TEST(MainWindowGenerationBadges, WindLevelsShowAsNumberedDimmedIconsWithAGlowAlongTheirChain)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    const auto settle = [&] { return WaitTreeDrawnAndSettled(tree, *pView); };
    ASSERT_TRUE(settle());
    CGenerationEditor* pEditor = window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    window.GetGenerationDock()->show();
    ASSERT_NE(pEditor->GetWidget(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pEditor->GetWidget()));

    // The branches take part in the visual-effects wind, one level per generator down the tree.
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String("Branch"))
        {
            ASSERT_TRUE(model.SetGeneratorProperty(pGenerator->GetName(), QStringLiteral("Wind:VFX:Apply"), QStringLiteral("true")));
        }
    }
    model.RequestFullRecompute();
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    const auto pressWind = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier);
        tree.KeyPressEvent(&key);
    };
    if (pFan->IsEnabled())
        pressWind();
    ASSERT_FALSE(pFan->IsEnabled());
    ASSERT_TRUE(settle());
    const QImage still = SettledEditorFrame(*pEditor);

    pressWind();
    ASSERT_TRUE(pFan->IsEnabled());
    ASSERT_TRUE(settle());
    const QImage windy = SettledEditorFrame(*pEditor);
    ASSERT_EQ(still.size(), windy.size());

    int nNumbered = 0;
    int nChained = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const int nLevel = pGenerator->GetBadgeNumber();
        const bool bBranch = pGenerator->GetTemplateNode() != nullptr &&
                             pGenerator->GetTemplateNode()->GetTypeKey() == QLatin1String("Branch");
        if (pGenerator->IsHiddenByCollapse() || nLevel < 1 || nLevel > 4)
            continue;
        const std::array<float, 2> p = pGenerator->GetEditorTarget();
        // The icon darkens under its number: black disc, number in white.
        const std::array<double, 3> adStillIcon = RingMean(*pEditor, still, p, 0.2f, 0.8f);
        const std::array<double, 3> adWindyIcon = RingMean(*pEditor, windy, p, 0.2f, 0.8f);
        EXPECT_LT(adWindyIcon[0] + adWindyIcon[1] + adWindyIcon[2], 0.7 * (adStillIcon[0] + adStillIcon[1] + adStillIcon[2]))
            << pGenerator->GetName().toStdString();
        bool bDigit = false;
        const QPoint centre = BadgePixel(*pEditor, windy, p);
        for (int dy = -12; dy <= 12 && !bDigit; ++dy)
            for (int dx = -12; dx <= 12 && !bDigit; ++dx)
                bDigit = windy.rect().contains(centre + QPoint(dx, dy)) && qGreen(windy.pixel(centre + QPoint(dx, dy))) > 200;
        EXPECT_TRUE(bDigit) << pGenerator->GetName().toStdString();
        ++nNumbered;
        if (!bBranch)
            continue;
        // Just outside the rim the chain colour (a steel blue) glows over the grey background.
        const std::array<double, 3> adStillGlow = RingMean(*pEditor, still, p, 1.15f, 1.35f);
        const std::array<double, 3> adWindyGlow = RingMean(*pEditor, windy, p, 1.15f, 1.35f);
        EXPECT_GT(adWindyGlow[2] - adWindyGlow[0], adStillGlow[2] - adStillGlow[0] + 8.0)
            << pGenerator->GetName().toStdString();
        ++nChained;
    }
    EXPECT_GE(nNumbered, 2);
    EXPECT_GE(nChained, 2);
}
