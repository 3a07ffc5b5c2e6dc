#include "gui/generation/CSketchPad.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/generation/CSketch.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "framework/SBox.h"
#include "nodes/CNode.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/TestPicturePath.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{

// The widget pixel over a world point of the canvas's current view.
QPointF SketchGLPixel(const CSketch& sketch, float fX, float fY)
{
    const ZelGrid::SRect& view = sketch.GetGrid().GetView();
    return {(fX - view.m_fLeft) / view.Width() * float(sketch.width()),
            (1.0f - (fY - view.m_fBottom) / view.Height()) * float(sketch.height())};
}

void SketchGLMouse(CSketch& sketch, QEvent::Type eType, const QPointF& pixel, Qt::MouseButton eButton,
                   Qt::MouseButtons buttons)
{
    QMouseEvent event(eType, pixel, sketch.mapToGlobal(pixel), eButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&sketch, &event);
}

// A left drag through the world points, as the pointer draws it.
void SketchGLStroke(CSketch& sketch, const std::vector<std::array<float, 2>>& aPoints)
{
    const QPointF start = SketchGLPixel(sketch, aPoints.front()[0], aPoints.front()[1]);
    SketchGLMouse(sketch, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    SketchGLMouse(sketch, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (const std::array<float, 2>& point : aPoints)
    {
        const QPointF pixel = SketchGLPixel(sketch, point[0], point[1]);
        SketchGLMouse(sketch, QEvent::MouseMove, pixel, Qt::NoButton, Qt::LeftButton);
    }
    const QPointF end = SketchGLPixel(sketch, aPoints.back()[0], aPoints.back()[1]);
    SketchGLMouse(sketch, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

// Pixels of the image within a few pixels of a point that pass the test.
int SketchGLCount(const QImage& image, const QPointF& centre, int nReach, const std::function<bool(QRgb)>& test)
{
    int nCount = 0;
    for (int y = int(centre.y()) - nReach; y <= int(centre.y()) + nReach; ++y)
    {
        for (int x = int(centre.x()) - nReach; x <= int(centre.x()) + nReach; ++x)
            nCount += image.rect().contains(x, y) && test(image.pixel(x, y)) ? 1 : 0;
    }
    return nCount;
}

bool SketchGLGraphite(QRgb pixel)
{
    return std::abs(qRed(pixel) - 51) < 12 && std::abs(qGreen(pixel) - 51) < 12 && std::abs(qBlue(pixel) - 51) < 12;
}

// Draws a trunk and two branches on the open pad, checks what the canvas shows and confirms it.
void SketchGLDrawOnPad(CSketchPad& pad)
{
    CSketch& sketch = *pad.GetSketch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sketch));
    std::vector<std::array<float, 2>> aTrunk;
    for (int i = 0; i <= 25; ++i)
        aTrunk.push_back({0.0f, 2.0f * float(i)});
    SketchGLStroke(sketch, aTrunk);
    for (const float fSide : {1.0f, -1.0f})
    {
        std::vector<std::array<float, 2>> aBranch;
        const float fStart = fSide > 0.0f ? 20.0f : 32.0f;
        for (int i = 0; i <= 12; ++i)
            aBranch.push_back({fSide * 2.0f * float(i), fStart + 2.0f * float(i) - 0.15f * float(i * i)});
        SketchGLStroke(sketch, aBranch);
    }
    ASSERT_EQ(sketch.GetStrokes().GetRoot().m_apChildren.size(), 1u);
    EXPECT_EQ(sketch.GetStrokes().GetRoot().m_apChildren.front()->m_apChildren.size(), 2u);
    // Hovering next to the first branch shows where a stroke would start.
    SketchGLMouse(sketch, QEvent::MouseMove, SketchGLPixel(sketch, 8.0f, 25.2f), Qt::NoButton, Qt::NoButton);
    ASSERT_NE(sketch.GetStrokes().GetHoverTarget(), nullptr);

    const QImage image = sketch.grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    // The trunk is a graphite band with the red smoothed line in it; the paper stays warm white.
    const QPointF trunk = SketchGLPixel(sketch, 0.0f, 25.0f);
    EXPECT_GT(SketchGLCount(image, trunk, 3, SketchGLGraphite), 2);
    const auto red = [](QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80; };
    EXPECT_GT(SketchGLCount(image, trunk, 3, red), 0);
    const QPointF branch = SketchGLPixel(sketch, 12.0f, 20.0f + 12.0f - 5.4f);
    EXPECT_GT(SketchGLCount(image, branch, 3, SketchGLGraphite), 2);
    const QRgb paper = image.pixel(SketchGLPixel(sketch, -15.0f, 60.0f).toPoint());
    EXPECT_GT(qRed(paper), 200);
    EXPECT_GT(qRed(paper), qBlue(paper) + 5);
    const CSketchTree::Point& hover = sketch.GetStrokes().GetHoverPoint();
    const QPointF ring = SketchGLPixel(sketch, hover[0], hover[1]);
    EXPECT_GT(SketchGLCount(image, ring, 20,
                            [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 90 && qGreen(p) < 170 && qBlue(p) < 70; }),
              10);

    const QString strShot = TestPicturePath(QStringLiteral("sketch_pad.png"));
    EXPECT_TRUE(pad.grab().save(strShot, "PNG"));
    std::printf("Sketch pad screenshot: %s\n", qPrintable(strShot));
}

} // namespace

TEST(CSketchPadGL, StrokesDrawnOnThePadFromTheFileMenuBecomeATreeThatComputes)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction* pNewFromSketch = nullptr;
    for (QAction* pMenu : window.menuBar()->actions())
    {
        for (QAction* pAction : pMenu->menu() != nullptr ? pMenu->menu()->actions() : QList<QAction*>())
            pNewFromSketch = pAction->text() == QLatin1String("New from Sketch...") ? pAction : pNewFromSketch;
    }
    ASSERT_NE(pNewFromSketch, nullptr);

    bool bPadSeen = false;
    QTimer::singleShot(0, [&bPadSeen, &window] {
        auto* pPad = qobject_cast<CSketchPad*>(QApplication::activeModalWidget());
        if (pPad == nullptr)
            return;
        bPadSeen = true;
        // Behind the pad the empty new tree draws and computes, as it does while the user sketches.
        if (CTreeSubWindow* pNew = window.GetActiveTreeWindow())
        {
            for (int i = 0; i < 4; ++i)
                pNew->GetFrame()->GetDisplayWidget()->grabFramebuffer();
        }
        SketchGLDrawOnPad(*pPad);
        // OK converts the drawing; a failure above still closes the pad so that the test goes on.
        if (::testing::Test::HasFatalFailure())
            pPad->reject();
        else
            pPad->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    pNewFromSketch->trigger();
    ASSERT_TRUE(bPadSeen);

    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    ASSERT_NE(pSubWindow, nullptr);
    CTreeModel& model = pSubWindow->GetTreeWindow().GetModel();
    EXPECT_EQ(model.GetForces().size(), 3u);
    CGenerator* pTrunk = nullptr;
    CGenerator* pBranches = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        pTrunk = pGenerator->GetName() == QLatin1String("Trunk") ? pGenerator : pTrunk;
        pBranches = pGenerator->GetName() == QLatin1String("Branches") ? pGenerator : pBranches;
    }
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pBranches, nullptr);
    EXPECT_TRUE(pSubWindow->GetTreeWindow().IsChanged());
    // The new tree's window draws it: past the view's warm-up paints the model computes a trunk with
    // branches on it.
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    for (int i = 0; i < 6 && pBranches->GetNodes().empty(); ++i)
        pView->grabFramebuffer();
    ASSERT_EQ(pTrunk->GetNodes().size(), 1u);
    EXPECT_GE(pBranches->GetNodes().size(), 2u);
    // The trunk stands on the ground at the size it was drawn (50 units), not hanging below it.
    CNode* pTrunkNode = pTrunk->GetNodes().front();
    const SVector3 vecStart = pTrunkNode->GetStartPosition();
    EXPECT_NEAR(vecStart.z, 0.0f, 0.5f);
    EXPECT_GT(pTrunkNode->GetLength(), 25.0f);
    SBox box;
    model.GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());
    // Only the trunk's radius reaches below the ground.
    EXPECT_GT(box.m_vecMin.z, -1.0f);
    EXPECT_GT(box.m_vecMax.z, 25.0f);
    // The views frame the new tree: the camera stands a few tree sizes away, not where it looked at
    // the empty tree's single point.
    pView->grabFramebuffer();
    const QString strStatus = pSubWindow->GetTreeWindow().BuildStatusLine();
    const qsizetype nAt = strStatus.lastIndexOf(QStringLiteral("distance "));
    ASSERT_GE(nAt, 0) << qPrintable(strStatus);
    const float fDistance = strStatus.mid(nAt + 9).toFloat();
    const SVector3 vecDiagonal = box.m_vecMax - box.m_vecMin;
    EXPECT_LT(fDistance, 4.0f * std::sqrt(vecDiagonal.Dot(vecDiagonal))) << qPrintable(strStatus);
}
