/*
 * Opens a sample tree, makes a force from one of its generators and counts highlight pixels in
 * settled frames at three moments: before the force exists, while it is selected and after
 * everything is deselected. The two zero counts frame the positive one, so the colour has to come
 * and go with the selection.
 */
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Pixels in the highlight colour of a selected Geometry force's source generators.
int PaleYellowPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb rgb = image.pixel(x, y);
            // Blue may lie from 124 to 132 while red and green must reach 250: (255, 255, 128)
            // counts, white with its blue of 255 does not.
            n += qRed(rgb) >= 250 && qGreen(rgb) >= 250 && qAbs(qBlue(rgb) - 128) <= 4 ? 1 : 0;
        }
    return n;
}
} // namespace

// A Geometry force made from the Hazel's stems shows them filled pale yellow while it is
// selected, and only then.
TEST(MainWindowForceDisplay, ASelectedForceMadeFromGeneratorsHighlightsThem)
{
    std::unique_ptr<MainWindow> pWindow;
    CTreeSubWindow* pSubWindow = ShowSampleWindow(pWindow, "Learning/Hazel.avp", QSize(1200, 900));
    ASSERT_NE(pSubWindow, nullptr);
    CTreeWindow& tree = pSubWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pSubWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
    CTreeModel& model = tree.GetModel();
    CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
    ASSERT_NE(pStems, nullptr);
    EXPECT_EQ(PaleYellowPixels(SettledFrame(pView)), 0);

    // AddForceFromGenerators is handed no generator, so the selection is narrowed to Stems before
    // the call.
    model.SetAllSelected(false, true);
    pStems->SetSelected(true);
    pWindow->SelectionChanged(true);
    tree.AddForceFromGenerators(false);
    ASSERT_EQ(model.GetForces().size(), 1u);
    ASSERT_TRUE(model.GetForces().front()->IsSelected());
    ASSERT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
    const int nSelected = PaleYellowPixels(SettledFrame(pView));
    EXPECT_GT(nSelected, 1000);

    // The force stays in the model here; only the selection goes.
    model.SetAllSelected(false, true);
    pWindow->SelectionChanged(true);
    EXPECT_EQ(PaleYellowPixels(SettledFrame(pView)), 0);
}
