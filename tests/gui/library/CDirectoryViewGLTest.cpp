#include "gui/library/CDirectoryView.h"

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "model/document/CTreeDocument.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// A cube from -1 to 1 with a normal per face, two triangles a face.
QByteArray CubeObj()
{
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += QByteArray("v ") + ((i & 1) ? "1" : "-1") + " " + ((i & 2) ? "1" : "-1") + " " + ((i & 4) ? "1" : "-1") + "\n";
    text += "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n";
    const int aanFaces[6][4] = {{1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 3, 4, 2}, {5, 6, 8, 7}};
    for (int f = 0; f < 6; ++f)
    {
        const QByteArray n = QByteArray::number(f + 1);
        auto Corner = [&](int k) { return QByteArray::number(aanFaces[f][k]) + "//" + n; };
        text += "f " + Corner(0) + " " + Corner(1) + " " + Corner(2) + "\n";
        text += "f " + Corner(0) + " " + Corner(2) + " " + Corner(3) + "\n";
    }
    return text;
}

QColor BitmapPixel(FIBITMAP* pBitmap, int x, int nRow)
{
    const BYTE* p = FreeImage_GetScanLine(pBitmap, nRow) + 4 * x;
    return QColor(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]);
}

bool Near(const QColor& a, const QColor& b, int nTolerance)
{
    return std::abs(a.red() - b.red()) <= nTolerance && std::abs(a.green() - b.green()) <= nTolerance &&
           std::abs(a.blue() - b.blue()) <= nTolerance;
}

const SDirectoryItem* FindItem(const CDirectoryView& view, const QString& strPath)
{
    for (const SDirectoryItem* pItem : view.GetShownItems())
        if (pItem->m_strPath == strPath)
            return pItem;
    return nullptr;
}

} // namespace

// A folder of the installed samples with a mesh beside them: every model shows its side image and
// the mesh a shaded, wire-framed preview on the preview background.
TEST(CDirectoryViewGL, SamplesShowTheirPicturesAndAMeshItsPreview)
{
    GLWidgetTestApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir games(QFileInfo(InstalledSamplePath("Games/Linden.avp")).absolutePath());
    for (const QString& strName : games.entryList({"*.avp", "Thumb_*.jpg"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(games.filePath(strName), folder.filePath(strName)));
    {
        QFile cube(folder.filePath("cube.obj"));
        ASSERT_TRUE(cube.open(QIODevice::WriteOnly));
        cube.write(CubeObj());
    }
    CDirectoryView view;
    view.SetViewMode(CDirectoryView::Icons);
    view.SetIconSize(160);
    view.resize(640, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.SetDirectory(folder.path(), "Models (*.avp);;Meshes (*.obj)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.GetShownItems().size() == 4; }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const SDirectoryItem* pItem : view.GetShownItems())
            if (pItem->m_eType != SDirectoryItem::ThumbnailPresent)
                return false;
        return true;
    }));

    const SDirectoryItem* pCube = FindItem(view, folder.filePath("cube.obj"));
    ASSERT_NE(pCube, nullptr);
    ASSERT_EQ(FreeImage_GetWidth(pCube->m_pThumbnail), 512u);
    const QColor clear(51, 76, 102);
    EXPECT_TRUE(Near(BitmapPixel(pCube->m_pThumbnail, 4, 4), clear, 3)) << qPrintable(BitmapPixel(pCube->m_pThumbnail, 4, 4).name());
    // The cube's top face, seen from above and away from its diagonal: lit grey.
    const QColor face = BitmapPixel(pCube->m_pThumbnail, 256 + 80, 256);
    EXPECT_FALSE(Near(face, clear, 20)) << qPrintable(face.name());
    EXPECT_TRUE(Near(face, QColor(face.red(), face.red(), face.red()), 3)) << qPrintable(face.name());
    EXPECT_GT(face.red(), 100);

    // On screen: the preview's colours where the mesh's cell is, the picture of each model in its own.
    const QImage shot = view.grab().toImage();
    const QRect cell = pCube->m_rect;
    const QColor shownCorner = shot.pixelColor(cell.left() + 3, cell.top() + 3);
    EXPECT_TRUE(Near(shownCorner, clear, 8)) << qPrintable(shownCorner.name());
    const SDirectoryItem* pLinden = FindItem(view, folder.filePath("Linden.avp"));
    ASSERT_NE(pLinden, nullptr);
    // The side images are painted on a pale background.
    const QColor shownLinden = shot.pixelColor(pLinden->m_rect.left() + 3, pLinden->m_rect.top() + 3);
    EXPECT_GT(shownLinden.lightness(), 200) << qPrintable(shownLinden.name());
}

// The running program's library: Window > Library shows the installed samples with their pictures,
// and one click on a sample opens it as a tree.
TEST(CDirectoryViewGL, LibraryDockOpensASampleWithOneClick)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pDock = window.findChild<QDockWidget*>("LibraryDock");
    auto* pView = window.findChild<CDirectoryView*>("LibraryView");
    ASSERT_NE(pDock, nullptr);
    ASSERT_NE(pView, nullptr);
    EXPECT_FALSE(pDock->isVisible());
    pDock->toggleViewAction()->trigger();
    ASSERT_TRUE(pDock->isVisible());
    // It comes to the front with the side's whole height, not squeezed below the properties.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GE(pDock->height(), window.height() / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->GetShownItems().size() >= 3; }));
    EXPECT_NE(FindItem(*pView, InstalledSamplePath("Games/Linden.avp")), nullptr);
    for (const SDirectoryItem* pItem : pView->GetShownItems())
        EXPECT_TRUE(pItem->m_strPath.endsWith(".avp")) << qPrintable(pItem->m_strPath);
    // The first model is in view, so its picture is asked for; the items are rebuilt while the
    // scan goes on, so each look finds it again.
    QString strFirst;
    QPoint clickAt;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::vector<const SDirectoryItem*> apItems = pView->GetShownItems();
        if (apItems.empty() || apItems.front()->m_eType != SDirectoryItem::ThumbnailPresent)
            return false;
        strFirst = apItems.front()->m_strPath;
        clickAt = apItems.front()->m_rect.center();
        return true;
    }));
    QTest::mouseClick(pView, Qt::LeftButton, Qt::NoModifier, clickAt);
    ASSERT_EQ(window.TreeWindows().size(), 1);
    EXPECT_EQ(window.GetActiveTreeWindow()->GetDocument().GetFileName(), strFirst);
}
