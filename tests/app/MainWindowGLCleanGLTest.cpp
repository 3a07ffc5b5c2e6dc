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
#include <QMdiArea>
#include <QMdiSubWindow>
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

// The viewport as drawn once its last requests have settled.
QImage GrabView(CTreeSubWindow& window)
{
    CDisplaySystemWidget* pWidget = window.GetFrame()->GetDisplayWidget();
    QImage image;
    for (int i = 0; i < 6; ++i)
        image = pWidget->grabFramebuffer();
    return image.convertToFormat(QImage::Format_RGB32);
}

// What the viewport shows: pixels unlike the background's corner, and how many of them are black.
SPicture LookAt(CTreeSubWindow& window)
{
    const QImage image = GrabView(window);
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

// Pixels of the ground (warm, in the lower half of the view) that the light's shadow darkens: the
// same view drawn with and without shadows. A view that lost its ground shows the cool sky there.
int ShadowedGroundPixels(CTreeSubWindow& window)
{
    CTreeWindow& tree = window.GetTreeWindow();
    const QImage shadowed = GrabView(window);
    tree.SetShadowsEnabled(false);
    const QImage lit = GrabView(window);
    tree.SetShadowsEnabled(true);
    if (shadowed.isNull() || shadowed.size() != lit.size())
        return 0;
    int nDarker = 0;
    for (int y = shadowed.height() / 2; y < shadowed.height(); ++y)
        for (int x = 0; x < shadowed.width(); ++x)
        {
            const QRgb a = shadowed.pixel(x, y);
            const QRgb b = lit.pixel(x, y);
            if (qRed(b) > qBlue(b) + 8 && qRed(b) + qGreen(b) + qBlue(b) - (qRed(a) + qGreen(a) + qBlue(a)) > 12)
                ++nDarker;
        }
    return nDarker;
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
// A main window of its own for each test, with settings cleared and a folder for its files.
struct SCleanApp
{
    SCleanApp()
    {
        GLWidgetTestApp();
        ClearTestSettings();
    }
};

class MainWindowGLClean : public ::testing::Test
{
protected:
    MainWindowGLClean()
    {
        window.resize(1280, 900);
        window.show();
    }
    SCleanApp app;
    QTemporaryDir folder;
    MainWindow window;
};
} // namespace

// A user's loop in the running window: open a tree, export it, close it, open it again, then two
// trees side by side. No OpenGL error reaches the console and every view keeps drawing its tree.
TEST_F(MainWindowGLClean, ExportCloseReopenAndTileStayClean)
{
    ASSERT_TRUE(folder.isValid());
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

// A second tree window, and a tree opened again after an export and a close, shadow the ground
// under the tree as the first window does; the trees opened are saved copies that keep their own
// views, as a user's files do.
TEST_F(MainWindowGLClean, EveryTreeWindowShadowsItsGround)
{
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Fern.avp")));
    CTreeSubWindow* pFirst = window.GetActiveTreeWindow();
    ASSERT_TRUE(WaitTreeSettled(pFirst->GetTreeWindow()));
    const QString strCopy = folder.filePath(QStringLiteral("fern_copy.avp"));
    ASSERT_TRUE(pFirst->GetDocument().SaveModel(strCopy, nullptr));
    const int nFirst = ShadowedGroundPixels(*pFirst);
    EXPECT_GT(nFirst, 2000) << "the first window";

    ASSERT_TRUE(window.OpenTree(strCopy));
    CTreeSubWindow* pSecond = window.GetActiveTreeWindow();
    ASSERT_NE(pSecond, pFirst);
    ASSERT_TRUE(WaitTreeSettled(pSecond->GetTreeWindow()));
    EXPECT_GT(ShadowedGroundPixels(*pSecond), nFirst / 2) << "the second window";
    window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"))->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pFirst->parentWidget()));
    EXPECT_GT(ShadowedGroundPixels(*pFirst), nFirst / 2) << "the first window again";
    ExpectClean(window, "second tree");

    // Export the copy, close it and open it once more.
    SExportSession session;
    const QString strFile = folder.filePath(QStringLiteral("fern_copy.obj"));
    window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"))->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pSecond->parentWidget()));
    session.Run(window, strFile, false);
    EXPECT_TRUE(QFileInfo::exists(strFile)) << qPrintable(strFile);
    FileMenuAction(window, QStringLiteral("&Close"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.TreeWindows().size() == 1; }, 5000));
    ASSERT_TRUE(window.OpenTree(strCopy));
    CTreeSubWindow* pReopened = window.GetActiveTreeWindow();
    ASSERT_TRUE(WaitTreeSettled(pReopened->GetTreeWindow()));
    EXPECT_GT(ShadowedGroundPixels(*pReopened), nFirst / 2) << "the reopened window";
    ExpectClean(window, "reopened");
}
