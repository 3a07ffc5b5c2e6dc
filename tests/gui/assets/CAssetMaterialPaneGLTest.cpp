#include "app/CTreeSubWindow.h"
#include "assets/CAssets.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/assets/CAssetPreview.h"
#include "gui/assets/CAssetMaterialSetPane.h"
#include "gui/assets/CMaterialGroupChildWidget.h"
#include "gui/assets/CMapDialog.h"
#include "gui/kit/COpenGLPreview.h"
#include "gui/kit/COpenGLPushButton.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/FrameDifference.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/SettledFrame.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QDockWidget>
#include <QGroupBox>
#include <QImage>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

CAssetMaterialPane& MaterialPane(MainWindow& window)
{
    auto* pPane = window.findChild<CAssetMaterialPane*>();
    EXPECT_NE(pPane, nullptr);
    return *pPane;
}

// Shows the sample in the window until the tree window has drawn it with every streamed map
// loaded, and raises the material pane: answers the tree window's view, null when any of it failed.
CDisplaySystemWidget* ShowWithLoadedMaps(SAssetPaneWindow& app, const char* szSample)
{
    app.m_window.show();
    if (!app.m_window.OpenTree(InstalledSamplePath(szSample)))
        return nullptr;
    CDisplaySystemWidget* pView = app.m_window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    // Each frame uploads the maps streamed in since the last.
    const auto fnLoaded = [&]() {
        pView->grabFramebuffer();
        return !app.Assets().IsStreamingTextures();
    };
    if (!QTest::qWaitForWindowExposed(pView) || !QTest::qWaitFor(fnLoaded, 60000))
        return nullptr;
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    qobject_cast<QDockWidget*>(pane.parentWidget())->raise();
    QCoreApplication::processEvents();
    return pane.isVisible() ? pView : nullptr;
}

QGroupBox* MapGroup(CAssetMaterialPane& pane, int nChannel)
{
    return pane.findChild<QWidget*>(QStringLiteral("m_pMaps"))->findChildren<QGroupBox*>(QStringLiteral("MapGroup"),
                                                                                           Qt::FindDirectChildrenOnly)[nChannel];
}

// The pane's dock floated and shown, so that its OpenGL previews draw without the window's views.
CAssetMaterialPane& ShowFloatingPane(SAssetPaneWindow& app, const QSize& size)
{
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    auto* pDock = qobject_cast<QDockWidget*>(pane.parentWidget());
    EXPECT_NE(pDock, nullptr);
    pDock->setFloating(true);
    pDock->show();
    pDock->resize(size);
    QCoreApplication::processEvents();
    return pane;
}

// Pixels of a picture that are plainly green, and plainly red.
struct SLeafHues
{
    int m_nGreen = 0;
    int m_nRed = 0;
};

SLeafHues CountLeafHues(const QImage& image)
{
    SLeafHues hues;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor pixel = image.pixelColor(x, y);
            hues.m_nGreen += pixel.green() > pixel.red() + 20 && pixel.green() > pixel.blue() + 20 ? 1 : 0;
            hues.m_nRed += pixel.red() > pixel.green() + 40 && pixel.red() > pixel.blue() + 40 ? 1 : 0;
        }
    return hues;
}

// Opens the map editor from the map's button, drags one of its sliders to the value and lets the
// editor close, as a click beside it does.
void DragMapSlider(CAssetMaterialPane& pane, int nMap, int nSlider, int nValue)
{
    auto* pButton = MapGroup(pane, nMap)->findChild<COpenGLPushButton*>();
    ASSERT_NE(pButton, nullptr);
    pButton->click();
    auto* pDialog = pane.findChild<CMapDialog*>();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->isVisible());
    CClickSlider* pSlider = pDialog->m_apSliders[size_t(nSlider)];
    emit pSlider->sliderPressed();
    pSlider->setValue(nValue);
    QMetaObject::invokeMethod(pDialog, "EmitTimer");
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(pDialog, &deactivate);
    EXPECT_FALSE(pDialog->isVisible());
}

} // namespace

TEST(CAssetMaterialPane, MapTilesKeepNearThreeByFourAndNeverShrinkBelowTheirMinimum)
{
    struct SCase
    {
        int m_nWidth, m_nHeight, m_nColumns, m_nPitch, m_nCellHeight, m_nRows;
    };
    for (const SCase& test : {SCase{400, 300, 5, 80, 100, 3}, SCase{130, 200, 2, 65, 77, 6}, SCase{100, 300, 1, 100, 77, 12},
                              SCase{0, 0, 1, 0, 77, 12}})
    {
        const CAssetMaterialPane::SMapLayout layout = CAssetMaterialPane::MapLayout(test.m_nWidth, test.m_nHeight);
        EXPECT_EQ(layout.m_nColumns, test.m_nColumns) << test.m_nWidth << "x" << test.m_nHeight;
        EXPECT_EQ(layout.m_nPitch, test.m_nPitch) << test.m_nWidth << "x" << test.m_nHeight;
        EXPECT_EQ(layout.m_nCellHeight, test.m_nCellHeight) << test.m_nWidth << "x" << test.m_nHeight;
        EXPECT_EQ(layout.m_nRows, test.m_nRows) << test.m_nWidth << "x" << test.m_nHeight;
    }

    // The window's dock, floated so that it shows without the window's views: the tiles fill the
    // viewport's width edge to edge, row by row.
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Tiles.avp"));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    auto* pDock = qobject_cast<QDockWidget*>(pane.parentWidget());
    ASSERT_NE(pDock, nullptr);
    pDock->setFloating(true);
    pDock->show();
    for (const QSize& size : {QSize(420, 900), QSize(300, 700)})
    {
        pDock->resize(size);
        QCoreApplication::processEvents();
        const QWidget* pViewport = pane.findChild<QScrollArea*>(QStringLiteral("m_pMapsScroll"))->viewport();
        const auto layout = CAssetMaterialPane::MapLayout(pViewport->width(), pViewport->height());
        for (int k = 0; k < CAssetMaterialPane::kMapCount; ++k)
        {
            const QRect rect = MapGroup(pane, k)->geometry();
            EXPECT_EQ(rect.top(), layout.m_nCellHeight * (k / layout.m_nColumns)) << k;
            EXPECT_EQ(rect.height(), layout.m_nCellHeight - 4) << k;
            if (k % layout.m_nColumns == 0)
            {
                EXPECT_EQ(rect.left(), 0) << k;
            }
            if (k % layout.m_nColumns == layout.m_nColumns - 1)
            {
                EXPECT_EQ(rect.right() + 1, pViewport->width()) << k;
            }
        }
        EXPECT_EQ(pane.findChild<QWidget*>(QStringLiteral("m_pMaps"))->minimumHeight(), layout.m_nCellHeight * layout.m_nRows);
        EXPECT_EQ(MapGroup(pane, 6)->title(), layout.m_nPitch < 70 ? QStringLiteral("Subs.") : QStringLiteral("Subsurface"));
    }
}

TEST(CAssetMaterialPane, AMapButtonShowsItsMapTakesImagesAndOpensTheMapEditor)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.OpenNewTree(QStringLiteral("Buttons.avp"));
    CAssetMaterialPane& pane = ShowFloatingPane(app, QSize(420, 900));
    // A red colour map on the first material.
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString strRed = app.m_folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(strRed));
    const QString strGrey = app.WriteImage(QStringLiteral("grey.png"));
    ASSERT_TRUE(DropFilesOn(pane, {strGrey}));
    QCoreApplication::processEvents();
    auto* pButton = MapGroup(pane, 0)->findChild<COpenGLPushButton*>();
    ASSERT_NE(pButton, nullptr);
    ASSERT_TRUE(pButton->isEnabled());

    struct SDrop
    {
        const char* m_pName;
        bool m_bTaken;
    };
    for (const SDrop& drop : {SDrop{"bark.JPG", true}, SDrop{"bark.webp", false}, SDrop{"bark", false},
                              SDrop{"bark.tiff", true}})
    {
        SCOPED_TRACE(drop.m_pName);
        EXPECT_EQ(DropFilesOn(*pButton, {app.m_folder.filePath(QString::fromLatin1(drop.m_pName))}), drop.m_bTaken);
    }
    ASSERT_TRUE(DropFilesOn(*pButton, {strRed}));
    EXPECT_EQ(QString::fromStdString(app.Assets().GetMaterials()[size_t(pane.CurrentIndex())].Maps[0].TexFilename),
              strRed);
    EXPECT_EQ(pButton->toolTip(), strRed);

    // The button's face is the map.
    COpenGLPreview* pPreview = pButton->GetPreview();
    ASSERT_TRUE(pPreview->isVisible());
    EXPECT_EQ(pPreview->GetMode(), COpenGLPreview::MaterialMap);
    const QImage face = pPreview->grabFramebuffer();
    ASSERT_FALSE(face.isNull());
    const QColor centre = face.pixelColor(face.width() / 2, face.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);
    // Fitted to the button: a square map on a face less than three times wider than high is not zoomed.
    const float fWidth = float(pPreview->width());
    const float fHeight = float(pPreview->height());
    const float fRatio = std::max(fWidth, fHeight) / std::min(fWidth, fHeight);
    EXPECT_FLOAT_EQ(pPreview->GetView()[0], fRatio < 3.0f ? 1.0f : fRatio);

    // A click opens the map editor on that map, beside the button.
    pButton->click();
    auto* pDialog = pane.findChild<CMapDialog*>();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Edit Map - Color"));
    EXPECT_EQ(pDialog->m_pFilename->text(), strRed);

    // A slider drag is one undo step, and its last value arrives when the pop-up closes.
    app.EndAction();
    const int nSteps = app.UndoCount();
    CClickSlider* pBrightness = pDialog->m_apSliders[0];
    emit pBrightness->sliderPressed();
    pBrightness->setValue(2000);
    QMetaObject::invokeMethod(pDialog, "EmitTimer");
    pBrightness->setValue(5000);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(pDialog, &deactivate);
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_FLOAT_EQ(app.Assets().GetMaterials()[size_t(pane.CurrentIndex())].Maps[0].TexBrightness, 0.25f);
    app.EndAction();
    EXPECT_EQ(app.UndoCount(), nSteps + 1);
    EXPECT_EQ(app.UndoText(), QStringLiteral("Undo map change"));

    // A new colour file typed in the editor brings the maps beside it, as adding it would.
    const QString strBark = app.WriteImage(QStringLiteral("bark_Color.png"));
    const QString strNormal = app.WriteImage(QStringLiteral("bark_Normal.png"));
    CAppPreferences preferences = app.m_window.GetPreferences();
    preferences.m_eMaterialLoadOtherMaps = 2;
    app.m_window.SetPreferences(preferences);
    pButton->click();
    ASSERT_TRUE(pDialog->isVisible());
    pDialog->m_pFilename->setText(strBark);
    emit pDialog->m_pFilename->editingFinished();
    QCoreApplication::sendEvent(pDialog, &deactivate);
    const CAssets::SMaterial& material = app.Assets().GetMaterials()[size_t(pane.CurrentIndex())];
    EXPECT_EQ(QString::fromStdString(material.Maps[0].TexFilename), strBark);
    EXPECT_EQ(QString::fromStdString(material.Maps[2].TexFilename), strNormal);
}

TEST(CAssetMaterialPane, AnEditRendersTheMaterialsThumbnailWhichANewSetShows)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    CDisplaySystemWidget* pView = ShowWithLoadedMaps(app, "Games/Linden.avp");
    ASSERT_NE(pView, nullptr);
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    ASSERT_GE(pane.CurrentIndex(), 0);
    const CAssets::SMaterial& material = app.Assets().GetMaterials()[size_t(pane.CurrentIndex())];
    ASSERT_EQ(material.Name, "Linden bark");

    // A setting changed in the pane draws the material anew into its thumbnail: the bark on the
    // preview's shape.
    pane.findChild<QCheckBox*>(QStringLiteral("m_pwTwoSided"))->click();
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(material.Preview.data(), int(material.Preview.size()), "PNG"));
    EXPECT_EQ(thumbnail.size(), QSize(50, 50));
    int nBark = 0;
    for (int y = 0; y < thumbnail.height(); ++y)
        for (int x = 0; x < thumbnail.width(); ++x)
        {
            const QColor pixel = thumbnail.pixelColor(x, y);
            nBark += pixel.red() > pixel.blue() + 25 ? 1 : 0;
        }
    EXPECT_GT(nBark, 50 * 50 / 8);

    // A new set of the material shows that thumbnail in its member's row.
    pane.findChild<QPushButton*>(QStringLiteral("m_pMakeNewGroup"))->click();
    auto* pSets = app.m_window.findChild<CAssetMaterialSetPane*>();
    ASSERT_NE(pSets, nullptr);
    ASSERT_EQ(pSets->GetChildren().size(), 1u);
    EXPECT_FALSE(pSets->GetChildren()[0]->m_pPreview->icon().isNull());
}

// The Hazel's bark removed in the dialog leaves its stems plain; Undo draws the tree as before, Redo
// plain again.
TEST(CAssetMaterialPane, UndoingTheBarksRemovalDrawsTheTreeAsBefore)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.m_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.m_window));
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeSubWindow* pWindow = app.m_window.GetActiveTreeWindow();
    CTreeWindow& tree = pWindow->GetTreeWindow();
    CDisplaySystemWidget* pView = pWindow->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pView));
    // Occlusion is computed on request and goes with any recompute: the frames are compared without it.
    const auto frame = [&] {
        EXPECT_TRUE(WaitTreeDrawnAndSettled(tree, *pView));
        app.Model().ClearAmbientOcclusion();
        pView->grabFramebuffer();
        return pView->grabFramebuffer();
    };
    const QImage before = frame();

    RunAddRemoveDialog(MaterialPane(app.m_window), [](CAssetAddRemoveDialog& dialog) {
        auto* pList = dialog.findChild<QListWidget*>(QStringLiteral("m_pwList"));
        const QList<QListWidgetItem*> apBark = pList->findItems(QStringLiteral("Hazel bark"), Qt::MatchExactly);
        ASSERT_EQ(apBark.size(), 1);
        SelectRows(dialog, {pList->row(apBark[0])});
        ClickIn(dialog, "m_pwRemove");
    });
    const QImage plain = frame();
    EXPECT_GT(CountDifferentAboveStatusLine(before, plain), 1000);

    app.Undo();
    EXPECT_EQ(CountDifferentAboveStatusLine(before, frame()), 0);
    app.EditAction(QKeySequence::Redo)->trigger();
    EXPECT_EQ(CountDifferentAboveStatusLine(plain, frame()), 0);
}

TEST(CAssetMaterialPane, TheMapEditorsAdjustmentsReachTheViewAndTheMaterialPreview)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    CDisplaySystemWidget* pView = ShowWithLoadedMaps(app, "Learning/Hazel.avp");
    ASSERT_NE(pView, nullptr);
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    const std::vector<CAssets::SMaterial>& aMaterials = app.Assets().GetMaterials();
    const auto pLeaf = std::find_if(aMaterials.begin(), aMaterials.end(), [](const CAssets::SMaterial& m) {
        return QString::fromStdString(m.Maps[0].TexFilename).endsWith(QStringLiteral("/Leaf.png"));
    });
    ASSERT_NE(pLeaf, aMaterials.end());
    pane.SelectRecord(pane.FindRecord(pLeaf->ID));
    ASSERT_EQ(&app.Assets().GetMaterials()[size_t(pane.CurrentIndex())], &*pLeaf);
    auto* pPreview = pane.findChild<CAssetPreview*>();
    ASSERT_NE(pPreview, nullptr);

    const SLeafHues viewBefore = CountLeafHues(SettledFrame(pView));
    const SLeafHues previewBefore = CountLeafHues(pPreview->grabFramebuffer());
    ASSERT_GT(viewBefore.m_nGreen, 2000);
    ASSERT_GT(previewBefore.m_nGreen, 200);
    EXPECT_LT(viewBefore.m_nRed, viewBefore.m_nGreen / 20);

    // Red at the right end of the Color map turns the green leaves red, on the tree and on the
    // pane's preview of the material.
    DragMapSlider(pane, 0, 3, 10000);
    ASSERT_FLOAT_EQ(pLeaf->Maps[0].TexRed, 1.0f);
    const SLeafHues viewRed = CountLeafHues(SettledFrame(pView));
    const SLeafHues previewRed = CountLeafHues(pPreview->grabFramebuffer());
    EXPECT_GT(viewRed.m_nRed, viewBefore.m_nGreen / 2);
    EXPECT_LT(viewRed.m_nGreen, viewBefore.m_nGreen / 5);
    EXPECT_GT(previewRed.m_nRed, previewBefore.m_nGreen / 2);
    EXPECT_LT(previewRed.m_nGreen, previewBefore.m_nGreen / 5);

    // Maximum at the left end of the Opacity map cuts the whole of every leaf away.
    ASSERT_FALSE(pLeaf->Maps[1].TexFilename.empty());
    DragMapSlider(pane, 1, 7, 0);
    ASSERT_FLOAT_EQ(pLeaf->Maps[1].TexMax, 0.0f);
    EXPECT_LT(CountLeafHues(SettledFrame(pView)).m_nRed, viewRed.m_nRed / 20);
}

// The map editor's own preview applies the adjustments as the view does: Red at the right end
// takes the other channels down by half as much, so the leaf map shows red as the tree does, not
// orange.
TEST(CAssetMaterialPane, TheMapEditorsPreviewShowsTheAdjustedColourAsTheView)
{
    GLWidgetTestApp();
    SAssetPaneWindow app;
    app.m_window.show();
    ASSERT_TRUE(app.m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CDisplaySystemWidget* pView = app.m_window.GetActiveTreeWindow()->GetFrame()->GetDisplayWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pView));
    ASSERT_TRUE(QTest::qWaitFor(
        [&]() {
            pView->grabFramebuffer();
            return !app.Assets().IsStreamingTextures();
        },
        60000));
    CAssetMaterialPane& pane = MaterialPane(app.m_window);
    qobject_cast<QDockWidget*>(pane.parentWidget())->raise();
    QCoreApplication::processEvents();
    const std::vector<CAssets::SMaterial>& aMaterials = app.Assets().GetMaterials();
    const auto pLeaf = std::find_if(aMaterials.begin(), aMaterials.end(), [](const CAssets::SMaterial& m) {
        return QString::fromStdString(m.Maps[0].TexFilename).endsWith(QStringLiteral("/Leaf.png"));
    });
    ASSERT_NE(pLeaf, aMaterials.end());
    pane.SelectRecord(pane.FindRecord(pLeaf->ID));
    const int nViewGreen = CountLeafHues(SettledFrame(pView)).m_nGreen;
    ASSERT_GT(nViewGreen, 2000);

    auto* pButton = MapGroup(pane, 0)->findChild<COpenGLPushButton*>();
    ASSERT_NE(pButton, nullptr);
    pButton->click();
    auto* pDialog = pane.findChild<CMapDialog*>();
    ASSERT_NE(pDialog, nullptr);
    ASSERT_TRUE(pDialog->isVisible());
    CClickSlider* pRed = pDialog->m_apSliders[3];
    emit pRed->sliderPressed();
    pRed->setValue(10000);
    QMetaObject::invokeMethod(pDialog, "EmitTimer");
    ASSERT_FLOAT_EQ(pLeaf->Maps[0].TexRed, 1.0f);

    // Pixels with a hue at all, and those of them that are red with no green or blue in them
    // (orange keeps a fifth of its red as green).
    const auto countRed = [](const QImage& image, int& nHued) {
        int nRed = 0;
        nHued = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
            {
                const QColor c = image.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 20)
                    continue;
                ++nHued;
                nRed += c.red() > 60 && c.green() * 10 < c.red() && c.blue() * 10 < c.red() ? 1 : 0;
            }
        return nRed;
    };
    int nViewHued = 0;
    int nMapHued = 0;
    const int nViewRed = countRed(SettledFrame(pView), nViewHued);
    const int nMapRed = countRed(pDialog->GetPreview()->grabFramebuffer(), nMapHued);
    EXPECT_GT(nViewRed, nViewGreen / 2);
    ASSERT_GT(nMapHued, 1000);
    EXPECT_GT(nMapRed, nMapHued * 9 / 10) << nMapRed << " of " << nMapHued;
}
