#include "assets/CAssets.h"
#include "framework/ZelDisplaySystem.h"
#include "gui/assets/CAssetMaterialPane.h"
#include "gui/assets/CUVMeshDialog.h"
#include "gui/assets/CUVMeshWidget.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/TestPicturePath.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace
{
struct SUvEditor
{
    SUvEditor()
    {
        app.OpenNewTree(QStringLiteral("Uv.avp"));
        auto* pPane = app.m_window.findChild<CAssetMaterialPane*>();
        EXPECT_NE(pPane, nullptr);
        pane = pPane;
        auto* pDock = qobject_cast<QDockWidget*>(pane->parentWidget());
        pDock->setFloating(true);
        pDock->show();
        EXPECT_TRUE(pane->AddFiles({app.WriteImage(QStringLiteral("leaf.png"), 64, 200)}));
        pane->findChild<QPushButton*>(QStringLiteral("m_pAddUVButton"))->click();
        app.EndAction();
        QCoreApplication::processEvents();
    }
    CAssets::SUvArea& Area() { return app.Assets().GetMaterials()[std::size_t(pane->CurrentIndex())].UVAreas[0]; }
    CUVMeshDialog* Open()
    {
        auto* pEdit = pane->findChild<QPushButton*>(QStringLiteral("m_pEditUVButton"));
        EXPECT_NE(pEdit, nullptr);
        EXPECT_TRUE(pEdit->isEnabled());
        pEdit->click();
        auto* pDialog = app.m_window.findChild<CUVMeshDialog*>(QStringLiteral("UVEditor"));
        EXPECT_NE(pDialog, nullptr);
        if (pDialog != nullptr)
        {
            pDialog->resize(700, 420);
            QCoreApplication::processEvents();
            // The canvas's view comes from its first paint.
            pDialog->GetCanvas()->grabFramebuffer();
        }
        return pDialog;
    }
    // Sends a pointer event at a UV position of the canvas.
    void Pointer(CUVMeshWidget& canvas, QEvent::Type eType, UvAreaDrag::SPoint q, Qt::MouseButtons buttons)
    {
        const UvAreaDrag::SPoint p = canvas.GetView().ToPixels(q);
        const float r = float(canvas.devicePixelRatioF());
        const QPointF at(p.u / r, float(canvas.height()) - p.v / r);
        const Qt::MouseButton button = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(eType, at, canvas.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
    }
    void DragCorner(CUVMeshWidget& canvas, UvAreaDrag::SPoint from, UvAreaDrag::SPoint to)
    {
        Pointer(canvas, QEvent::MouseMove, from, Qt::NoButton);
        Pointer(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Pointer(canvas, QEvent::MouseMove, to, Qt::LeftButton);
        Pointer(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    SAssetPaneWindow app;
    CAssetMaterialPane* pane = nullptr;
};

void ExpectArea(const CAssets::SUvArea& a, std::array<float, 8> afExpected, const char* szCase)
{
    const std::array<float, 8> afActual = {a.Corner0X, a.Corner0Y, a.Corner1X, a.Corner1Y,
                                           a.Corner2X, a.Corner2Y, a.Corner3X, a.Corner3Y};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(afActual[i], afExpected[i], 0.02f) << szCase << " coordinate " << i;
}
} // namespace

// The edit button of a UV area opens its editor; fields and drags in each mode write the area at
// once, and one opening makes one undo step.
TEST(CUVMeshDialog, FieldsAndDragsEditTheAreaWithOneUndoStep)
{
    SUvEditor editor;
    CAssets::SUvArea& start = editor.Area();
    start.Corner0X = 0, start.Corner0Y = 0, start.Corner1X = 1, start.Corner1Y = 0;
    start.Corner2X = 1, start.Corner2Y = 1, start.Corner3X = 0, start.Corner3Y = 1;
    const std::size_t nSteps = editor.app.Document().GetUndoSteps().size();
    CUVMeshDialog* pDialog = editor.Open();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->windowTitle(), "Edit UV Area");
    EXPECT_TRUE(pDialog->m_pClamp->isChecked());
    CUVMeshWidget& canvas = *pDialog->GetCanvas();

    pDialog->m_pMode->setCurrentIndex(CUVMeshWidget::Vertical);
    editor.DragCorner(canvas, {1.0f, 0.0f}, {0.8f, 0.2f});
    ExpectArea(editor.Area(), {0, 0.2f, 0.8f, 0.2f, 0.8f, 1, 0, 1}, "vertical");
    EXPECT_NEAR(pDialog->m_apX[1]->value(), 0.8, 0.02);

    // The whole area moved right stops at the edge.
    editor.DragCorner(canvas, {0.4f, 0.6f}, {0.9f, 0.6f});
    ExpectArea(editor.Area(), {0.2f, 0.2f, 1, 0.2f, 1, 1, 0.2f, 1}, "moved");

    pDialog->m_pMode->setCurrentIndex(CUVMeshWidget::Free);
    editor.DragCorner(canvas, {0.2f, 1.0f}, {0.1f, 0.7f});
    ExpectArea(editor.Area(), {0.2f, 0.2f, 1, 0.2f, 1, 1, 0.1f, 0.7f}, "free");

    pDialog->m_pMode->setCurrentIndex(CUVMeshWidget::Box);
    EXPECT_FALSE(pDialog->m_pClamp->isEnabled());
    pDialog->m_apX[3]->setValue(0.0);
    pDialog->m_apY[3]->setValue(1.0);
    pDialog->m_apX[0]->setValue(0.0);
    pDialog->m_apY[0]->setValue(0.0);
    pDialog->m_apY[1]->setValue(0.0);
    editor.DragCorner(canvas, {1.0f, 1.0f}, {0.5f, 0.5f});
    ExpectArea(editor.Area(), {0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f}, "box");

    pDialog->m_pName->setText("Tip");
    emit pDialog->m_pName->editingFinished();
    EXPECT_EQ(editor.Area().Name, "Tip");

    // The area shows over the map (lighter than the checkerboard): the canvas reads back tinted
    // inside the area.
    const QImage image = canvas.grabFramebuffer();
    const UvAreaDrag::SPoint inside = canvas.GetView().ToPixels({0.25f, 0.25f});
    const UvAreaDrag::SPoint outside = canvas.GetView().ToPixels({0.75f, 0.75f});
    const float r = float(canvas.devicePixelRatioF());
    const QColor colorInside = image.pixelColor(int(inside.u / r), int(float(canvas.height()) - inside.v / r));
    const QColor colorOutside = image.pixelColor(int(outside.u / r), int(float(canvas.height()) - outside.v / r));
    EXPECT_GT(colorInside.green(), colorInside.red() + 20) << colorInside.name().toStdString();
    EXPECT_NEAR(colorOutside.red(), colorOutside.green(), 10) << colorOutside.name().toStdString();
    EXPECT_GT(colorOutside.red(), 120) << colorOutside.name().toStdString();
    image.save(TestPicturePath(QStringLiteral("uv_mesh_dialog.png")));

    // Clicking away sends the pending notice at once: one undo step for the whole opening.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(pDialog, &deactivate);
    editor.app.EndAction();
    EXPECT_EQ(editor.app.Document().GetUndoSteps().size(), nSteps + 1);
}

// An area outside 0..1 opens unclamped; an area deleted while its editor is open is never written.
TEST(CUVMeshDialog, OpensUnclampedOutsideTheSquareAndStopsWhenTheAreaGoes)
{
    SUvEditor editor;
    editor.Area().Corner1X = 1.2f;
    CUVMeshDialog* pDialog = editor.Open();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_FALSE(pDialog->m_pClamp->isChecked());
    EXPECT_NEAR(pDialog->m_apX[1]->value(), 1.2, 1e-4);

    editor.app.Assets().GetMaterials()[std::size_t(editor.pane->CurrentIndex())].UVAreas.clear();
    pDialog->m_apX[0]->setValue(0.3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_TRUE(editor.app.Assets().GetMaterials()[std::size_t(editor.pane->CurrentIndex())].UVAreas.empty());
}

// The middle button pans and, with the left one, zooms; the Reverse panning and Reverse zooming
// preferences turn each the other way.
TEST(CUVMeshDialog, MiddleButtonPansAndZoomsAsThePreferencesSay)
{
    SUvEditor editor;
    struct SCase
    {
        bool m_bReversePan;
        bool m_bReverseZoom;
        float m_fPanSign;
        float m_fZoom;
    };
    const SCase aCases[] = {{false, false, 1.0f, 1.5f}, {true, true, -1.0f, 2.5f}};
    for (const SCase& c : aCases)
    {
        SetAppOptionFlags(c.m_bReversePan, false, c.m_bReverseZoom);
        CUVMeshDialog* pDialog = editor.Open();
        ASSERT_NE(pDialog, nullptr);
        CUVMeshWidget& canvas = *pDialog->GetCanvas();
        const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
        const auto send = [&](QEvent::Type eType, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(eType, at, canvas.mapToGlobal(at), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas, &event);
            canvas.grabFramebuffer();
        };
        // Zoomed in by the wheel first: at zoom 1 the view has no room to pan.
        QWheelEvent wheel(centre, canvas.mapToGlobal(centre), QPoint(), QPoint(0, -1000), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &wheel);
        canvas.grabFramebuffer();
        ASSERT_FLOAT_EQ(canvas.GetView().m_fZoom, 2.0f);

        const float fPanY = canvas.GetView().m_fPanY;
        send(QEvent::MouseButtonPress, centre, Qt::MiddleButton, Qt::MiddleButton);
        // Up the screen by 20 pixels.
        send(QEvent::MouseMove, centre - QPointF(0.0, 20.0), Qt::NoButton, Qt::MiddleButton);
        send(QEvent::MouseButtonRelease, centre - QPointF(0.0, 20.0), Qt::MiddleButton, Qt::NoButton);
        const float r = float(canvas.devicePixelRatioF());
        EXPECT_NEAR(canvas.GetView().m_fPanY - fPanY, c.m_fPanSign * 20.0f * r / canvas.GetView().m_fHeight, 1e-4f)
            << "reverse panning " << c.m_bReversePan;

        // Left and middle held, up by 50 / r device pixels: half a step of zoom.
        send(QEvent::MouseButtonPress, centre, Qt::MiddleButton, Qt::MiddleButton | Qt::LeftButton);
        send(QEvent::MouseMove, centre - QPointF(0.0, 50.0 / r), Qt::NoButton, Qt::MiddleButton | Qt::LeftButton);
        send(QEvent::MouseButtonRelease, centre - QPointF(0.0, 50.0 / r), Qt::MiddleButton, Qt::NoButton);
        EXPECT_NEAR(canvas.GetView().m_fZoom, c.m_fZoom, 1e-3f) << "reverse zooming " << c.m_bReverseZoom;
        pDialog->close();
    }
    SetAppOptionFlags(false, false, false);
}

// The canvas shows the map as the material pane adjusts it: the Color slot's adjustments, or
// the opacity when "Show opacity" is chosen.
TEST(CUVMeshDialog, CanvasShowsTheMapWithItsAdjustments)
{
    SUvEditor editor;
    CAssets::SUvArea& area = editor.Area();
    area.Corner0X = 0, area.Corner0Y = 0, area.Corner1X = 0.2f, area.Corner1Y = 0;
    area.Corner2X = 0.2f, area.Corner2Y = 0.2f, area.Corner3X = 0, area.Corner3Y = 0.2f;
    CUVMeshDialog* pDialog = editor.Open();
    ASSERT_NE(pDialog, nullptr);
    CUVMeshWidget& canvas = *pDialog->GetCanvas();
    // Away from the area, which tints what lies under it.
    const auto greyAt = [&canvas]() {
        const QImage image = canvas.grabFramebuffer();
        const UvAreaDrag::SPoint p = canvas.GetView().ToPixels({0.7f, 0.7f});
        const float r = float(canvas.devicePixelRatioF());
        return image.pixelColor(int(p.u / r), int(float(canvas.height()) - p.v / r));
    };
    // A colour map reads as sRGB to linear by default: 200 shows about 149.
    const QColor linear = greyAt();
    EXPECT_NEAR(linear.red(), 149, 12) << linear.name().toStdString();

    CAssets::SMaterial& material = editor.app.Assets().GetMaterials()[std::size_t(editor.pane->CurrentIndex())];
    material.Maps[CAssets::SLOT_COLOR].TexToLinear = false;
    const QColor plain = greyAt();
    EXPECT_NEAR(plain.red(), 200, 12) << plain.name().toStdString();
    material.Maps[CAssets::SLOT_COLOR].TexInvert = true;
    const QColor inverted = greyAt();
    EXPECT_NEAR(inverted.red(), 55, 12) << inverted.name().toStdString();
    EXPECT_NEAR(inverted.green(), inverted.red(), 4);

    // The map has no opacity of its own: fully opaque shows white.
    pDialog->m_pShowOpacity->click();
    const QColor opacity = greyAt();
    EXPECT_GT(opacity.red(), 240) << opacity.name().toStdString();
}
