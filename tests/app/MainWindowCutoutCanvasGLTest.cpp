/*
 * Drives the cutout mesh editor's canvas with synthetic mouse, wheel and key events and checks the
 * canvas state, the rendered pixels and the mesh slots that saving fills. The tests open a leaf
 * card tree in a fixture window and hand a lambda to EditCutoutFromMeshPane, which runs it on the
 * open dialog. Canvas positions pass through ToWidget before they become events or pixel probes.
 * Zooming is deferred: input sets a pending zoom and the next paint applies it, so tests call
 * grabFramebuffer between the two states they compare.
 */
#include "app/MainWindow.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "gui/cutout/COptimalMeshDialog.h"
#include "gui/cutout/COptimalMeshWidget.h"
#include "gui/kit/CThumbWheel.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/CutoutLeafCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Looks the mesh up by id on every call, so a test need not hold a reference across a save or an
// undo. The id must exist, because the index found is used unchecked.
CAssets::SMesh& MeshOf(SAssetPaneWindow& app, int nMeshId)
{
    return app.Assets().GetMeshes()[std::size_t(app.Assets().FindMeshIndex(nMeshId))];
}

// Reads one pixel of a fresh rendering, so it shows the canvas state at the time of the call.
QColor PixelAt(COptimalMeshWidget& canvas, const SVector3& p)
{
    const QImage image = canvas.grabFramebuffer();
    // ToWidget answers in logical pixels, the image is in device pixels. With a ratio of 2, widget
    // position (100, 50) is read at image pixel (200, 100).
    return QColor(image.pixel((canvas.ToWidget(p) * image.devicePixelRatio()).toPoint()));
}

// eButtons are the buttons held once the event has happened, eButton the one that caused it. A
// release of the last button therefore passes Qt::NoButton as eButtons.
void SendMouse(QWidget& widget, QEvent::Type eType, const QPointF& position, Qt::MouseButtons eButtons,
               Qt::MouseButton eButton = Qt::LeftButton)
{
    QMouseEvent event(eType, position, widget.mapToGlobal(position), eButton, eButtons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget has handled the event when this returns and
    // callers can check the result at once.
    QApplication::sendEvent(&widget, &event);
}

// A left drag in the canvas from one canvas position to another, in a few moves.
void Drag(COptimalMeshWidget& canvas, const SVector3& from, const SVector3& to)
{
    // Both ends are mapped before the press, so nothing the drag changes in the view can shift its
    // target.
    const QPointF a = canvas.ToWidget(from);
    const QPointF b = canvas.ToWidget(to);
    SendMouse(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton);
    // The divisor 4.0 keeps the fraction from being cut to 0: the moves go to 0.25, 0.5, 0.75 and
    // 1.0 of the way. The last one already reaches b, so the release adds no movement.
    for (int i = 1; i <= 4; ++i)
        SendMouse(canvas, QEvent::MouseMove, a + (b - a) * (i / 4.0), Qt::LeftButton);
    SendMouse(canvas, QEvent::MouseButtonRelease, b, Qt::NoButton);
}

// One flat colour makes the probed value independent of where the map is sampled. The file name is
// fixed, so a second call with the same folder overwrites the first image.
QString WriteGreyImage(const QTemporaryDir& folder, int nGrey)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(nGrey, nGrey, nGrey));
    const QString strPath = folder.filePath(QStringLiteral("height.png"));
    EXPECT_TRUE(image.save(strPath, "PNG"));
    return strPath;
}
} // namespace

TEST(MainWindowCutoutCanvas, EachSaveWhileTheEditorStaysOpenIsItsOwnUndoStep)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    app.EndAction();
    // The baseline for the later count, since opening the tree may have left undo steps of its
    // own.
    const int nSteps = app.UndoCount();
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveHigh"))->click();
        // Changes the geometry between the saves, so that Med does not simply repeat High.
        dialog.findChild<QSlider*>(QStringLiteral("m_pTessellation"))->setValue(3000);
        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveMed"))->click();
    });
    EXPECT_EQ(app.UndoCount(), nSteps + 2);
    // Slot 0 is High and slot 1 is Med. Without this check the emptiness expected after the first
    // undo would also hold if Med had never been filled.
    ASSERT_FALSE(MeshOf(app, nMeshId).m_vLods[1].Vertices.empty());
    // The first undo takes back the Med save only, the second the High one.
    app.Undo();
    EXPECT_TRUE(MeshOf(app, nMeshId).m_vLods[1].Vertices.empty());
    EXPECT_FALSE(MeshOf(app, nMeshId).m_vLods[0].Vertices.empty());
    app.Undo();
    EXPECT_TRUE(MeshOf(app, nMeshId).m_vLods[0].Vertices.empty());
}

TEST(MainWindowCutoutCanvas, TheShowChoicesDrawTheirMapWithItsAdjustments)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    CAssets::STextureSlot& height =
        app.Assets().GetMaterials()[std::size_t(app.Assets().FindMaterialIndex(MeshOf(app, nMeshId).MaterialID))]
            .Maps[CAssets::SLOT_HEIGHT];
    // The height map is set before the editor opens, so the dialog starts with it. Inverting grey
    // 200 gives 255 - 200 = 55, the value expected below.
    height.TexFilename = WriteGreyImage(app.m_folder, 200).toStdString();
    height.TexInvert = true;

    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget& canvas = *dialog.GetCanvas();
        // No outline: nothing is drawn over the texture where it is probed.
        canvas.ResetPoints();
        auto* pColor = dialog.findChild<QCheckBox*>(QStringLiteral("m_pShowColor"));
        auto* pOpacity = dialog.findChild<QCheckBox*>(QStringLiteral("m_pShowOpacity"));
        auto* pHeight = dialog.findChild<QCheckBox*>(QStringLiteral("m_pShowHeight"));
        ASSERT_TRUE(pColor != nullptr && pOpacity != nullptr && pHeight != nullptr);
        const SVector3 leaf(0.42f, 0.6f, 0.0f);
        const SVector3 corner(0.03f, 0.97f, 0.0f);
        // One click, then the check states and the two probed colours expected after it.
        struct SCase
        {
            QCheckBox* m_pClick;
            bool m_bColor, m_bOpacity, m_bHeight;
            QColor m_leaf, m_corner;
        };
        // The leaf is (40, 140, 40) on transparent black; the height map 200 grey, inverted.
        const QColor checker = PixelAt(canvas, corner);
        // The order matters, as each click starts from the state the previous one left. Colour and
        // opacity start checked. Unchecking opacity shows the transparent corner's black; height
        // switches the other two off; colour then brings opacity back with it and drops height; a
        // second click on colour leaves opacity alone, drawn white where opaque and black where
        // transparent.
        const SCase aCases[] = {
            {pOpacity, true, false, false, QColor(40, 140, 40), QColor(0, 0, 0)},
            {pHeight, false, false, true, QColor(55, 55, 55), QColor(55, 55, 55)},
            {pColor, true, true, false, QColor(40, 140, 40), checker},
            {pColor, false, true, false, QColor(255, 255, 255), QColor(0, 0, 0)},
        };
        // The checker colour is sampled, not fixed, so this makes sure that the reference itself
        // is not leaf green.
        EXPECT_LT(checker.green(), 140);
        for (const SCase& c : aCases)
        {
            c.m_pClick->click();
            EXPECT_EQ(pColor->isChecked(), c.m_bColor);
            EXPECT_EQ(pOpacity->isChecked(), c.m_bOpacity);
            EXPECT_EQ(pHeight->isChecked(), c.m_bHeight);
            for (const auto& [p, expected] : {std::pair(leaf, c.m_leaf), std::pair(corner, c.m_corner)})
            {
                const QColor seen = PixelAt(canvas, p);
                EXPECT_NEAR(seen.red(), expected.red(), 4) << c.m_pClick->text().toStdString();
                EXPECT_NEAR(seen.green(), expected.green(), 4) << c.m_pClick->text().toStdString();
                EXPECT_NEAR(seen.blue(), expected.blue(), 4) << c.m_pClick->text().toStdString();
            }
        }
    });
}

TEST(MainWindowCutoutCanvas, ARectangleSelectsPointsThatMoveTogetherAndZFramesThem)
{
    SAssetPaneWindow app;
    OpenCutoutLeafCardTree(app);
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget& canvas = *dialog.GetCanvas();
        // The pivot stays in front as point 0, so these five outline points become points 1 to 5.
        canvas.SetOutlinePoints({{0.3f, 0.3f, 0.0f}, {0.4f, 0.3f, 0.0f}, {0.4f, 0.4f, 0.0f}, {0.3f, 0.4f, 0.0f},
                                 {0.8f, 0.8f, 0.0f}});
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool1"))->click();
        QApplication::processEvents();
        canvas.grabFramebuffer();

        // From empty canvas: a rectangle round the square's four points, not the pivot or the fifth.
        Drag(canvas, SVector3(0.25f, 0.45f, 0.0f), SVector3(0.45f, 0.26f, 0.0f));
        const std::vector<bool> abExpected = {false, true, true, true, true, false};
        EXPECT_EQ(canvas.GetPointSelection(), abExpected);

        // From a selected point: the selection moves as one, the rest stays.
        const SVector3 vecPivot = canvas.GetPoints().front();
        Drag(canvas, SVector3(0.3f, 0.3f, 0.0f), SVector3(0.35f, 0.35f, 0.0f));
        const std::vector<SVector3>& aPoints = canvas.GetPoints();
        // Element 0 only fills the pivot's place, so that the arrays share their index with
        // aPoints.
        const std::array<float, 5> afX = {0.0f, 0.3f, 0.4f, 0.4f, 0.3f};
        const std::array<float, 5> afY = {0.0f, 0.3f, 0.3f, 0.4f, 0.4f};
        for (std::size_t i = 1; i <= 4; ++i)
        {
            EXPECT_NEAR(aPoints[i].x - afX[i], 0.05f, 0.01f);
            EXPECT_NEAR(aPoints[i].y - afY[i], 0.05f, 0.01f);
        }
        EXPECT_FLOAT_EQ(aPoints[5].x, 0.8f);
        EXPECT_EQ(aPoints[0], vecPivot);

        // Z puts the box in the middle at once and zooms at the next paint until it fills 90 %.
        canvas.setFocus();
        QTest::keyClick(&canvas, Qt::Key_Z);
        // The key press alone leaves the zoom at 1; only the pending value has changed so far.
        EXPECT_FLOAT_EQ(canvas.GetZoom(), 1.0f);
        EXPECT_GT(canvas.GetPendingZoom(), 1.0f);
        // Points 1 and 3 are opposite corners. After the move they lie near (0.35, 0.35) and
        // (0.45, 0.45), which puts the centre near (0.4, 0.4).
        const SVector3 centre(0.5f * (aPoints[1].x + aPoints[3].x), 0.5f * (aPoints[1].y + aPoints[3].y), 0.0f);
        const QPointF middle(canvas.width() / 2.0, canvas.height() / 2.0);
        EXPECT_NEAR(canvas.ToWidget(centre).x(), middle.x(), 1.0);
        EXPECT_NEAR(canvas.ToWidget(centre).y(), middle.y(), 1.0);
        // This paint uses up the pending zoom, which must then read 0 while the centre stays in
        // the middle.
        canvas.grabFramebuffer();
        EXPECT_FLOAT_EQ(canvas.GetPendingZoom(), 0.0f);
        EXPECT_NEAR(canvas.ToWidget(centre).x(), middle.x(), 1.0);
        EXPECT_NEAR(canvas.ToWidget(centre).y(), middle.y(), 1.0);
        const QPointF a = canvas.ToWidget(aPoints[1]);
        const QPointF b = canvas.ToWidget(aPoints[3]);
        // The canvas need not be square, so the larger of the two fractions is the one that
        // reaches 0.9.
        EXPECT_NEAR(std::max(std::abs(b.x() - a.x()) / canvas.width(), std::abs(b.y() - a.y()) / canvas.height()), 0.9,
                    0.01);

        // An empty rectangle selects nothing, and Z then shows the whole square.
        Drag(canvas, SVector3(0.36f, 0.36f, 0.0f), SVector3(0.37f, 0.37f, 0.0f));
        // The square is about 0.1 wide and fills 0.9 of the canvas, so a start 0.01 inside its
        // corner is about 0.09 of the canvas away from that point. The press thus begins a
        // rectangle instead of a point drag.
        EXPECT_EQ(std::count(canvas.GetPointSelection().begin(), canvas.GetPointSelection().end(), true), 0);
        QTest::keyClick(&canvas, Qt::Key_Z);
        // Unlike framing a selection, showing the whole square takes effect without a paint: zoom
        // 1, nothing pending, no pan.
        EXPECT_FLOAT_EQ(canvas.GetZoom(), 1.0f);
        EXPECT_FLOAT_EQ(canvas.GetPendingZoom(), 0.0f);
        EXPECT_EQ(canvas.GetPan(), QPointF());
    });
}

TEST(MainWindowCutoutCanvas, TheMiddleButtonPansAndWithTheLeftButtonZooms)
{
    SAssetPaneWindow app;
    OpenCutoutLeafCardTree(app);
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        COptimalMeshWidget& canvas = *dialog.GetCanvas();
        const QPointF middle(canvas.width() / 2.0, canvas.height() / 2.0);
        // A tenth of the width to the right and a tenth of the height up.
        const QPointF moved = middle + QPointF(canvas.width() / 10.0, -canvas.height() / 10.0);
        SendMouse(canvas, QEvent::MouseButtonPress, middle, Qt::MiddleButton, Qt::MiddleButton);
        // A move has no causing button, hence Qt::NoButton; the held middle button is what makes
        // it a pan.
        SendMouse(canvas, QEvent::MouseMove, moved, Qt::MiddleButton, Qt::NoButton);
        EXPECT_EQ(canvas.cursor().shape(), Qt::SizeAllCursor);
        // 20 view pixels down with both buttons: 0.2 more zoom at the next paint.
        SendMouse(canvas, QEvent::MouseMove, moved + QPointF(0.0, 20.0 / canvas.devicePixelRatioF()),
                  Qt::MiddleButton | Qt::LeftButton, Qt::NoButton);
        SendMouse(canvas, QEvent::MouseButtonRelease, moved, Qt::NoButton, Qt::MiddleButton);
        // Pan counts in fractions of the canvas with y upwards, while widget y grows downwards, so
        // the move by minus a tenth of the height reads +0.1. The two-button move and the release
        // leave it unchanged.
        EXPECT_NEAR(canvas.GetPan().x(), 0.1, 1e-3);
        EXPECT_NEAR(canvas.GetPan().y(), 0.1, 1e-3);
        EXPECT_NEAR(canvas.GetPendingZoom(), 0.2f, 1e-4f);
        // The paint adds the pending 0.2 to the zoom of 1.0 and clears it, so the wheel below
        // starts again from 0.
        canvas.grabFramebuffer();
        EXPECT_NEAR(canvas.GetZoom(), 1.2f, 1e-4f);
        // A wheel notch away from the user zooms out by 0.12.
        QWheelEvent wheel(middle, canvas.mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &wheel);
        EXPECT_NEAR(canvas.GetPendingZoom(), -0.12f, 1e-4f);
    });
}

TEST(MainWindowCutoutCanvas, TheAngleWheelTurnsTheSavedCardAndItsResetStraightensIt)
{
    SAssetPaneWindow app;
    const int nMeshId = OpenCutoutLeafCardTree(app);
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        auto* pWheel = dialog.findChild<CThumbWheel*>(QStringLiteral("m_pwThumbWheel"));
        ASSERT_NE(pWheel, nullptr);
        // 21 pixels to the right are ten notches of 2 pixels: 0.05 radians back.
        SendMouse(*pWheel, QEvent::MouseButtonPress, QPointF(10, 5), Qt::LeftButton);
        SendMouse(*pWheel, QEvent::MouseMove, QPointF(31, 5), Qt::LeftButton);
        SendMouse(*pWheel, QEvent::MouseButtonRelease, QPointF(31, 5), Qt::NoButton);
        // Ten notches for 0.05 radians make 0.005 each; the odd 21st pixel is not enough for
        // another notch.
        EXPECT_NEAR(dialog.GetCanvas()->GetAngle(), -0.05f, 1e-6f);
        EXPECT_TRUE(dialog.IsChanged());
        dialog.findChild<QPushButton*>(QStringLiteral("m_pSaveHigh"))->click();
        // The slot is read before the reset, which is only checked on the canvas.
        EXPECT_NEAR(MeshOf(app, nMeshId).m_vLods[0].Angle, -0.05f, 1e-6f);
        dialog.findChild<QToolButton*>(QStringLiteral("m_pResetRotate"))->click();
        EXPECT_FLOAT_EQ(dialog.GetCanvas()->GetAngle(), 0.0f);
        // The reset keeps the fine notch.
        EXPECT_EQ(pWheel->m_nStepSize, 2);
    });
}

TEST(MainWindowCutoutCanvas, TheCollapseButtonShowsTheToolbarLabelsAndIsRemembered)
{
    SAssetPaneWindow app;
    OpenCutoutLeafCardTree(app);
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        auto* pAdd = dialog.findChild<QToolButton*>(QStringLiteral("m_pTool2"));
        ASSERT_NE(pAdd, nullptr);
        // Without the setting, icons only.
        EXPECT_FALSE(dialog.HasToolbarLabels());
        EXPECT_TRUE(pAdd->text().isEmpty());
        EXPECT_FALSE(pAdd->icon().isNull());
        EXPECT_EQ(pAdd->toolTip(), QStringLiteral("Add/Edit points"));
        dialog.findChild<QToolButton*>(QStringLiteral("m_pCompressButton"))->click();
        EXPECT_EQ(pAdd->text(), QStringLiteral("Add"));
        EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("m_pTool0"))->text(), QStringLiteral("Edit"));
        // The points group's reset clears the outline and goes back to adding points.
        dialog.findChild<QAbstractButton*>(QStringLiteral("m_pTool1"))->click();
        // The select tool was chosen first, so the return to the points tool is a real change.
        dialog.findChild<QToolButton*>(QStringLiteral("m_pResetPoints"))->click();
        EXPECT_TRUE(dialog.GetCanvas()->GetOutlinePoints().empty());
        EXPECT_EQ(dialog.GetCanvas()->GetTool(), int(COptimalMeshWidget::ToolPoints));
        EXPECT_TRUE(pAdd->isChecked());
        EXPECT_TRUE(dialog.IsChanged());
    });
    // A true value stands for labels shown, despite the key's name. The second opening below must
    // pick it up without a click.
    EXPECT_TRUE(QSettings().value(QStringLiteral("preferences/m_bCompressedCutoutToolbar")).toBool());
    EditCutoutFromMeshPane(app, [&](COptimalMeshDialog& dialog) {
        EXPECT_TRUE(dialog.HasToolbarLabels());
        EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("m_pTool9"))->text(), QStringLiteral("Section"));
    });
}
