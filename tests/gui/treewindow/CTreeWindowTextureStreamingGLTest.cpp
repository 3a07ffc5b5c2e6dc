#include "gui/treewindow/CTreeWindow.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "geometry/CAmbientOcclusion.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/library/COpenDialog.h"
#include "gui/library/CTreeImportDialog.h"
#include "model/CTreeModel.h"
#include "tests/support/ImageOtherPixels.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/ModalDialogDriver.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// A textured sample in a shown main window; its viewport widget.
CDisplaySystemWidget* OpenSample(MainWindow& window, const char* pSample = "VFX/Oak.avp")
{
    window.resize(900, 700);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.OpenTree(InstalledSamplePath(pSample)));
    CTreeSubWindow* pSubWindow = window.GetActiveTreeWindow();
    if (pSubWindow == nullptr)
        return nullptr;
    CDisplaySystemWidget* pWidget = pSubWindow->GetFrame()->GetDisplayWidget();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pWidget));
    return pWidget;
}

// Whether every colour texture the views asked for has its real picture rather than the 16 x 16
// stand-in, and at least one did.
bool AllMapsArrived(const CAssets& assets)
{
    int nArrived = 0;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
    {
        const CAssets::STextureSlot& colour = material.Maps[0];
        if (material.IsGroup || material.m_aCombinedTextures[0] == 0 || !colour.TexEnabled ||
            colour.TexFilename.empty() || colour.m_bLoadFailed)
            continue;
        if (material.m_aCombinedTextureSizes[0][0] <= 16.0f)
            return false;
        ++nArrived;
    }
    return nArrived > 0;
}

// Closes the active tree window as File > Close does, and lets it go as the event loop would.
void CloseActiveTree(MainWindow& window)
{
    QAction* pClose = nullptr;
    for (QAction* pAction : window.findChildren<QAction*>())
        if (pAction->shortcut() == QKeySequence(QKeySequence::Close))
            pClose = pAction;
    ASSERT_NE(pClose, nullptr);
    pClose->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.GetActiveTreeWindow(), nullptr);
}

} // namespace

TEST(CTreeWindowTextureStreaming, ATexturedSampleDrawsFirstAndItsMapsArriveFromTheThread)
{
    GLWidgetTestApp();
    MainWindow window;
    CDisplaySystemWidget* pWidget = OpenSample(window);
    ASSERT_NE(pWidget, nullptr);
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    const CAssets& assets = *tree.GetModel().GetAssets();
    // The first frame comes before the maps: they are still on their way (or their stand-ins show).
    ASSERT_FALSE(pWidget->grabFramebuffer().isNull());
    EXPECT_TRUE(assets.IsStreamingTextures() || !AllMapsArrived(assets));

    // Each finished load asks for a redraw, whose update step takes it up.
    for (int nTurns = 0; nTurns < 1200 && (assets.IsStreamingTextures() || !AllMapsArrived(assets)); ++nTurns)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(assets.IsStreamingTextures());
    EXPECT_TRUE(AllMapsArrived(assets));
    float fProgress = 0.0f;
    assets.IsStreamingTextures(&fProgress);
    EXPECT_EQ(fProgress, 1.0f);
    window.close();
}

TEST(CTreeWindowTextureStreaming, ClosingTheWindowWhileItsMapsLoadIsClean)
{
    GLWidgetTestApp();
    MainWindow window;
    CDisplaySystemWidget* pWidget = OpenSample(window);
    ASSERT_NE(pWidget, nullptr);
    // The first frame queues the maps; the window closes before they are all in.
    pWidget->grabFramebuffer();
    CloseActiveTree(window);
    // The program goes on: the same tree opens again and draws.
    pWidget = OpenSample(window);
    ASSERT_NE(pWidget, nullptr);
    EXPECT_FALSE(pWidget->grabFramebuffer().isNull());
    window.close();
}

TEST(CTreeWindowTextureStreaming, AfterAStreamedWindowClosesTheNextDrawsItsTreeAndOcclusion)
{
    GLWidgetTestApp();
    MainWindow window;
    CDisplaySystemWidget* pWidget = OpenSample(window);
    ASSERT_NE(pWidget, nullptr);
    CTreeWindow* pTree = &window.GetActiveTreeWindow()->GetTreeWindow();
    // Its maps stream in while the light's occlusion renders offscreen with the textures so far.
    pWidget->grabFramebuffer();
    window.ComputeAmbientOcclusion();
    // A turn of the loop with nothing to do returns at once: a busy machine needs time, not turns.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !pTree->GetModel().GetAssets()->IsStreamingTextures() &&
                   AllMapsArrived(*pTree->GetModel().GetAssets()) && !pTree->IsOcclusionRunning();
        },
        60000));
    ASSERT_TRUE(AllMapsArrived(*pTree->GetModel().GetAssets()));
    ASSERT_FALSE(pTree->IsOcclusionRunning());
    CloseActiveTree(window);

    // The next window renders its occlusion in the same offscreen context and draws the tree.
    pWidget = OpenSample(window);
    ASSERT_NE(pWidget, nullptr);
    pTree = &window.GetActiveTreeWindow()->GetTreeWindow();
    pWidget->grabFramebuffer();
    window.ComputeAmbientOcclusion();
    // Its steps wait for the scene built on a worker: turns of the loop alone say nothing of when.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pTree->IsOcclusionRunning(); }, 60000));
    const QImage image = SettledFrame(pWidget);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(CountPixelsOtherThan(image, image.pixel(2, 2)), image.width() * image.height() / 100);
    // The offscreen depth renders filled the light's occlusion volume.
    const auto* pOcclusion = dynamic_cast<const CAmbientOcclusion*>(pTree->GetModel().GetAmbientOcclusion());
    ASSERT_NE(pOcclusion, nullptr);
    EXPECT_FALSE(pOcclusion->GetVolume(1).IsEmpty());
    window.close();
}

TEST(CTreeWindowTextureStreaming, TheMapsOfImportedPartsArriveWithoutTheViewBeingTouched)
{
    GLWidgetTestApp();
    MainWindow window;
    CDisplaySystemWidget* pWidget = OpenSample(window, "Games/Linden.avp");
    ASSERT_NE(pWidget, nullptr);
    const CAssets& assets = *window.GetActiveTreeWindow()->GetTreeWindow().GetModel().GetAssets();
    pWidget->grabFramebuffer();
    for (int nTurns = 0; nTurns < 1200 && (assets.IsStreamingTextures() || !AllMapsArrived(assets)); ++nTurns)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(AllMapsArrived(assets));

    // File > Import Tree Parts with another sample: its materials' maps are asked for by the frames
    // that show its parts, and come in while nothing else happens in the window.
    const size_t uMaterials = assets.GetMaterials().size();
    WhenModal<COpenDialog>([](COpenDialog& dialog) {
        WhenModal<CTreeImportDialog>([](CTreeImportDialog& import) { import.accept(); });
        dialog.CurrentClicked(QStringList{InstalledSamplePath("Games/Spruce.avp")});
    });
    window.fileImport();
    ASSERT_GT(assets.GetMaterials().size(), uMaterials);
    // Its bark and needles are drawn, so their colour maps are asked for and must come in.
    const auto importedArrived = [&] {
        for (size_t i = uMaterials; i < assets.GetMaterials().size(); ++i)
        {
            const CAssets::SMaterial& material = assets.GetMaterials()[i];
            if (material.m_aCombinedTextures[0] == 0 || material.m_aCombinedTextureSizes[0][0] <= 16.0f)
                return false;
        }
        return true;
    };
    for (int nTurns = 0; nTurns < 1200 && !importedArrived(); ++nTurns)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(importedArrived()) << "the finished loads are taken up by the frames they asked for";
    ActOnNextModal<QMessageBox>([](QMessageBox* pBox) {
        if (pBox->button(QMessageBox::Discard) != nullptr)
            pBox->button(QMessageBox::Discard)->click();
    });
    window.close();
}
