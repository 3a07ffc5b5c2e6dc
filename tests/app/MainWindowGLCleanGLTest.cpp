#include "app/CConsoleDock.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/ExportDialogSession.h"
#include "tests/support/FileMenuAction.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"
#include "tests/support/WindowMenuAction.h"

#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct SPicture
{
    int m_nTree = 0;  // pixels unlike the background
    int m_nBlack = 0; // of those, near black
};

// What the viewport shows: pixels unlike the background's corner, and how many of them are black.
SPicture LookAt(CTreeSubWindow& window)
{
    CDisplaySystemWidget* pWidget = window.GetFrame()->GetDisplayWidget();
    QImage image;
    for (int i = 0; i < 6; ++i)
        image = pWidget->grabFramebuffer();
    image = image.convertToFormat(QImage::Format_RGB32);
    SPicture picture;
    if (image.isNull())
        return picture;
    const QRgb background = image.pixel(2, 2);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                    std::abs(qBlue(c) - qBlue(background)) < 24)
                continue;
            ++picture.m_nTree;
            if (qRed(c) + qGreen(c) + qBlue(c) < 24)
                ++picture.m_nBlack;
        }
    return picture;
}


// Every view draws its tree and no OpenGL error reached the console so far.
void ExpectClean(MainWindow& window, const char* pWhen)
{
    const QString strConsole = window.GetConsole()->PlainText();
    EXPECT_FALSE(strConsole.contains(QStringLiteral("OpenGL error"))) << pWhen << ":\n" << qPrintable(strConsole);
    for (CTreeSubWindow* pWindow : window.TreeWindows())
    {
        const SPicture picture = LookAt(*pWindow);
        EXPECT_GT(picture.m_nTree, 500) << pWhen << ": " << qPrintable(pWindow->Title()) << " draws nothing";
        EXPECT_LT(picture.m_nBlack, picture.m_nTree / 4)
            << pWhen << ": " << qPrintable(pWindow->Title()) << " draws black (" << picture.m_nBlack << " of "
            << picture.m_nTree << ")";
    }
}
} // namespace

// A user's loop in the running window: open a tree, export it, close it, open it again, then two
// trees side by side. No OpenGL error reaches the console and every view keeps drawing its tree.
TEST(MainWindowGLClean, ExportCloseReopenAndTileStayClean)
{
    GLWidgetTestApp();
    ClearTestSettings();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const char* apSamples[] = {"Games/Linden.avp", "VFX/Oak.avp"};
    for (const char* pSample : apSamples)
    {
        const QString strPath = InstalledSamplePath(pSample);
        ASSERT_TRUE(window.OpenTree(strPath)) << pSample;
        ASSERT_TRUE(WaitTreeSettled(window.GetActiveTreeWindow()->GetTreeWindow())) << pSample;
        ExpectClean(window, "opened");

        SExportSession session;
        const QString strFile = folder.filePath(QFileInfo(strPath).completeBaseName() + ".obj");
        session.Run(window, strFile, false);
        EXPECT_TRUE(session.m_astrMessageBoxes.isEmpty()) << qPrintable(session.m_astrMessageBoxes.join('\n'));
        EXPECT_TRUE(QFileInfo::exists(strFile)) << qPrintable(strFile);
        ExpectClean(window, "exported");

        const qsizetype nOpen = window.TreeWindows().size();
        FileMenuAction(window, QStringLiteral("&Close"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.TreeWindows().size() == nOpen - 1; }, 5000));
        ASSERT_TRUE(window.OpenTree(strPath)) << pSample;
        ASSERT_TRUE(WaitTreeSettled(window.GetActiveTreeWindow()->GetTreeWindow())) << pSample;
        ExpectClean(window, "reopened");
    }

    // Both stay open, side by side.
    ASSERT_EQ(window.TreeWindows().size(), 2);
    QAction* pTile = WindowMenuAction(window, QStringLiteral("Tile"));
    ASSERT_NE(pTile, nullptr);
    pTile->trigger();
    for (CTreeSubWindow* pWindow : window.TreeWindows())
        ASSERT_TRUE(WaitTreeSettled(pWindow->GetTreeWindow()));
    ExpectClean(window, "tiled");
}
