/*
 * Checks the OpenGL viewport widget from outside by sending it synthetic Qt events and reading
 * back its frames. In the first two tests a recording display system appends each call it receives
 * to a log the test owns, and Take empties that log between steps, so each expectation covers only
 * the events since the last one. The first test is one long sequence on a single widget: the held
 * buttons and last mouse position of one step are the starting state of the next, so steps cannot
 * be reordered freely. The last test puts a real model behind the widget and judges pixels.
 */
#include "gui/kit/CDisplaySystemWidget.h"

#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/ZelConsoleApp.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMouseState.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CFlowLayout.h"
#include "gui/kit/CQtGuiLayer.h"
#include "model/CTreeModel.h"
#include "render/CModelRenderer.h"
#include "render/COffscreenModelView.h"
#include "tests/support/SampleTree.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One call the display system received, in its own conventions.
struct SCall
{
    std::string m_strName;
    int m_nButton = -1;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    // Holds whatever integers the call carried: width and height for SetWindowSize, the deltas for
    // MouseMove, the wheel delta or the key code in m_nA alone.
    int m_nA = 0;
    int m_nB = 0;
    bool m_abDown[3] = {false, false, false};
};

// A display system and GUI layer that only records; the widget owns it, the test keeps the log.
class CRecordingDisplaySystem : public ZelDisplaySystem, public CQtGuiLayer
{
public:
    // Keeps a reference, so the log has to outlive the widget that owns this object. The tests
    // declare the vector before the widget, which makes it the later of the two to be destroyed.
    explicit CRecordingDisplaySystem(std::vector<SCall>& aCalls) : m_aCalls(aCalls) {}

    void InitializeGL() override { Note("InitializeGL"); }
    void LoadResources() override { Note("LoadResources"); }
    void SetWindowSize(int nWidth, int nHeight) override { Note("SetWindowSize", nullptr, nWidth, nHeight); }
    void MouseDown(ZelMouseState& mouse) override { Note("MouseDown", &mouse); }
    void MouseUp(ZelMouseState& mouse) override { Note("MouseUp", &mouse); }
    void MouseDoubleClick(ZelMouseState& mouse) override { Note("MouseDoubleClick", &mouse); }
    void MouseWheel(ZelMouseState& mouse, int nDelta) override { Note("MouseWheel", &mouse, nDelta); }
    // Leaves bReanchor as the caller set it and answers true; the first test expects exactly one
    // redraw request after a move answered this way.
    bool MouseMove(ZelMouseState& mouse, int nDeltaX, int nDeltaY, bool& bReanchor) override
    {
        Note("MouseMove", &mouse, nDeltaX, nDeltaY);
        return true;
    }
    // Opaque green, clearly different from the warm-up grey. It is not logged, so name lists in
    // the tests never contain it.
    void GetClearColor(float afColor[4]) const override
    {
        afColor[0] = 0.0f;
        afColor[1] = 1.0f;
        afColor[2] = 0.0f;
        afColor[3] = 1.0f;
    }
    // Paints nothing, so after a logged Draw the frame still shows the clear colour.
    void Draw() override { Note("Draw"); }

    void KeyPressEvent(QKeyEvent* pEvent) override { Note("KeyPress", nullptr, pEvent->key()); }
    void KeyReleaseEvent(QKeyEvent* pEvent) override { Note("KeyRelease", nullptr, pEvent->key()); }
    void DragMoveEvent(QDragMoveEvent* pEvent) override { Note("DragMove"); }
    void DropEvent(QDropEvent* pEvent) override { Note("Drop"); }
    void LeaveEvent(QEvent* pEvent) override { Note("Leave"); }
    void FocusInEvent(QFocusEvent* pEvent) override { Note("FocusIn"); }
    void FocusOutEvent(QFocusEvent* pEvent) override { Note("FocusOut"); }

private:
    // Calls without a mouse state keep button -1 and position 0, which sets them apart from button
    // 0, the left one. The mouse state is copied at the time of the call, so later changes to it
    // do not alter the entry. Being const does not stop it appending, because the log is a
    // reference.
    void Note(const char* pName, const ZelMouseState* pMouse = nullptr, int nA = 0, int nB = 0) const
    {
        SCall call;
        call.m_strName = pName;
        call.m_nA = nA;
        call.m_nB = nB;
        if (pMouse != nullptr)
        {
            call.m_nButton = pMouse->GetButton();
            pMouse->GetPosition(call.m_fX, call.m_fY);
            for (int i = 0; i < 3; ++i)
                call.m_abDown[i] = pMouse->IsButtonDown(i);
        }
        m_aCalls.push_back(call);
    }

    std::vector<SCall>& m_aCalls;
};

// A screen of device pixel ratio 1.5, counting the redraws the viewport asks for.
class CHiDpiApp : public ZelConsoleApp
{
public:
    // With bApply false the ratio is 1, so a caller that asks for unscaled sizes gets widget
    // pixels. At 1.5 an odd width gives a half pixel, which makes the rounding visible.
    float GetDevicePixelRatio(bool bApply) override { return bApply ? 1.5f : 1.0f; }
    void RequestRedraw() override { ++m_nRedraws; }
    void RequestGenerationEditorRefresh(bool bFull, bool bLayoutNow) override { ++m_nEditorRefreshes; }

    int m_nRedraws = 0;
    // Counted apart from the redraws so that the test can show that a move in a tree window does
    // not refresh the editor.
    int m_nEditorRefreshes = 0;
};

QSurfaceFormat CompatibilityFormat()
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    return format;
}

// eButton is the button that changed and eHeld the set still down after the event, as Qt reports
// them; a release therefore leaves its own button out of eHeld. sendEvent delivers before it
// returns, so the log is complete when this function ends.
void SendMouse(QWidget* pWidget, QEvent::Type eType, QPoint point, Qt::MouseButton eButton, Qt::MouseButtons eHeld)
{
    QMouseEvent event(eType, QPointF(point), QPointF(pWidget->mapToGlobal(point)), eButton, eHeld, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &event);
}

// The calls logged since the last take.
std::vector<SCall> Take(std::vector<SCall>& aCalls)
{
    std::vector<SCall> aTaken;
    // Swapping empties the same vector object the display system refers to, so recording goes on
    // into it.
    aTaken.swap(aCalls);
    return aTaken;
}

std::vector<std::string> Names(const std::vector<SCall>& aCalls)
{
    std::vector<std::string> astrNames;
    for (const SCall& call : aCalls)
        astrNames.push_back(call.m_strName);
    return astrNames;
}

QRgb CentrePixel(CDisplaySystemWidget* pWidget)
{
    // Grabbing paints a fresh frame first, so each call here counts as a paint and can add entries
    // to the log. The centre is taken from the image, whose size may differ from the widget's.
    const QImage image = pWidget->grabFramebuffer();
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(CDisplaySystemWidget, HandsInputToTheDisplaySystemInItsConventions)
{
    GLWidgetTestApp();
    // Never handed to the widget, yet its ratio shows in the sizes below; it has to exist before
    // the widget paints.
    CHiDpiApp app;
    std::vector<SCall> aCalls;
    CDisplaySystemGroupWidget group(new CRecordingDisplaySystem(aCalls), nullptr, CompatibilityFormat(),
                                    CDisplaySystemWidget::EKind::TreeWindow);
    CDisplaySystemWidget* pView = group.GetDisplayWidget();
    group.resize(300, 400);
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    // Xvfb runs no window manager to activate the window; moves count only in the active one.
    QApplication::setActiveWindow(&group);
    ASSERT_TRUE(group.isActiveWindow());
    // The context exists once the widget was shown; the first paint brings the sizes.
    pView->grabFramebuffer();

    {
        const std::vector<std::string> astrStart = Names(Take(aCalls));
        // Only the first three calls are fixed. How many paints follow depends on the window
        // system, so the total is left open; the assertion also guards the indexing below.
        ASSERT_GE(astrStart.size(), 3u);
        EXPECT_EQ(astrStart[0], "InitializeGL");
        EXPECT_EQ(astrStart[1], "LoadResources");
        EXPECT_EQ(astrStart[2], "SetWindowSize");
    }
    // Sizes in device pixels, rounded to the nearest.
    pView->resize(101, 60);
    // The new size reaches the display system with a paint, so one is forced before the log is
    // read.
    pView->grabFramebuffer();
    {
        const std::vector<SCall> aResize = Take(aCalls);
        // Searches from the end because the resize may be reported more than once; the last report
        // is the one that counts. 101 * 1.5 = 151.5 rounds to 152, and 60 * 1.5 = 90.
        const auto pSize = std::find_if(aResize.rbegin(), aResize.rend(),
                                        [](const SCall& call) { return call.m_strName == "SetWindowSize"; });
        ASSERT_NE(pSize, aResize.rend());
        EXPECT_EQ(pSize->m_nA, 152);
        EXPECT_EQ(pSize->m_nB, 90);
        EXPECT_EQ(pView->GetDrawingWidth(), 152);
    }

    // Left held, then right pressed: one MouseDown for the right button; both let go in one event.
    SendMouse(pView, QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton, Qt::LeftButton);
    SendMouse(pView, QEvent::MouseButtonPress, QPoint(10, 20), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    // The event names only the left button, but its held set is empty. The widget has to compare
    // held sets to notice that the right button went up as well.
    SendMouse(pView, QEvent::MouseButtonRelease, QPoint(10, 20), Qt::LeftButton, Qt::NoButton);
    {
        const std::vector<SCall> aButtons = Take(aCalls);
        ASSERT_EQ(Names(aButtons), (std::vector<std::string>{"MouseDown", "MouseDown", "MouseUp", "MouseUp"}));
        // The display system numbers buttons 0 left, 1 middle, 2 right. Buttons that change in one
        // event are reported in that order.
        const int anButtons[] = {0, 2, 0, 2};
        for (std::size_t i = 0; i < aButtons.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(aButtons[i].m_nButton, anButtons[i]);
            // y from the bottom, in device pixels, without rounding.
            EXPECT_FLOAT_EQ(aButtons[i].m_fX, 15.0f);
            // The widget is 60 high, so y = 20 from the top becomes (60 - 20) * 1.5 = 60, and x =
            // 10 becomes 15.
            EXPECT_FLOAT_EQ(aButtons[i].m_fY, 60.0f);
        }
        // The state handed over with a press already includes that press: left from before and
        // right just now. With the last release no button is left down.
        EXPECT_TRUE(aButtons[1].m_abDown[0] && aButtons[1].m_abDown[2] && !aButtons[1].m_abDown[1]);
        EXPECT_FALSE(aButtons[3].m_abDown[0] || aButtons[3].m_abDown[2]);
    }

    // A move hands over the difference and asks for a scheduled redraw; a move to the same place
    // does neither.
    SendMouse(pView, QEvent::MouseMove, QPoint(14, 16), Qt::NoButton, Qt::MiddleButton);
    SendMouse(pView, QEvent::MouseMove, QPoint(14, 16), Qt::NoButton, Qt::MiddleButton);
    {
        const std::vector<SCall> aMove = Take(aCalls);
        // The middle button was never pressed by an event of its own; the widget learns of it from
        // the held set of the move. The move is handed over first, then the press, and the
        // repeated move adds nothing.
        ASSERT_EQ(Names(aMove), (std::vector<std::string>{"MouseMove", "MouseDown"}));
        // From (10, 20) to (14, 16) is 4 right and 4 up, times 1.5 gives 6 and 6. Upwards is
        // positive because y counts from the bottom: (60 - 16) * 1.5 = 66, against 60 before.
        EXPECT_EQ(aMove[0].m_nA, 6);
        EXPECT_EQ(aMove[0].m_nB, 6);
        EXPECT_FLOAT_EQ(aMove[0].m_fX, 21.0f);
        EXPECT_FLOAT_EQ(aMove[0].m_fY, 66.0f);
        EXPECT_EQ(aMove[1].m_nButton, 1);
        EXPECT_EQ(app.m_nRedraws, 1);
        EXPECT_EQ(app.m_nEditorRefreshes, 0);
    }

    QWheelEvent wheel(QPointF(14, 16), QPointF(pView->mapToGlobal(QPoint(14, 16))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pView, &wheel);
    {
        const std::vector<SCall> aWheel = Take(aCalls);
        ASSERT_EQ(Names(aWheel), std::vector<std::string>{"MouseWheel"});
        // The wheel has no button of its own; the state still names the middle one, the last that
        // changed. The delta arrives unscaled and with its sign.
        EXPECT_EQ(aWheel[0].m_nButton, 1);
        EXPECT_EQ(aWheel[0].m_nA, -120);
    }

    // Keys reach the layer, except Alt+Return, which belongs to the windows around the viewport.
    QKeyEvent keyA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QKeyEvent keyReturn(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
    QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QEvent leave(QEvent::Leave);
    for (QEvent* pEvent : std::initializer_list<QEvent*>{&keyA, &keyReturn, &keyUp, &leave})
        QCoreApplication::sendEvent(pView, pEvent);
    {
        const std::vector<SCall> aKeys = Take(aCalls);
        // Four events were sent and three are logged: Alt+Return is the one left out.
        ASSERT_EQ(Names(aKeys), (std::vector<std::string>{"KeyPress", "KeyRelease", "Leave"}));
        EXPECT_EQ(aKeys[0].m_nA, Qt::Key_A);
    }

    // Drags from the asset panes are taken, a file from outside is not; moves and drops reach the layer.
    QMimeData material;
    // The format name decides whether the drag is taken; the payload is not looked at by any
    // expectation here.
    material.setData(QStringLiteral("AV_Material"), QByteArray("bark"));
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/bark.png"))});
    QDragEnterEvent enterMaterial(QPoint(5, 5), Qt::CopyAction, &material, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enterFile(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pView, &enterMaterial);
    QCoreApplication::sendEvent(pView, &enterFile);
    // The recorder has no handler for drag enters, so the accepted flags are the only evidence of
    // what the widget decided.
    EXPECT_TRUE(enterMaterial.isAccepted());
    EXPECT_FALSE(enterFile.isAccepted());
    QDragMoveEvent dragMove(QPoint(6, 6), Qt::CopyAction, &material, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &material, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pView, &dragMove);
    QCoreApplication::sendEvent(pView, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(Names(Take(aCalls)), (std::vector<std::string>{"DragMove", "Drop"}));

    // The group widget stays open when asked to close; its owner removes it.
    QCloseEvent close;
    // A close event starts out accepted, so the group has to refuse it explicitly for the next
    // check to hold.
    QCoreApplication::sendEvent(&group, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(group.objectName(), QStringLiteral("DisplaySystem"));
    EXPECT_NE(dynamic_cast<CFlowLayout*>(group.GetRibbon()->layout()), nullptr);
    EXPECT_EQ(group.GetToolBar()->iconSize(), QSize(19, 19));
}

TEST(CDisplaySystemWidget, PaintsGreyWhileWarmingUpThenDrawsTheDisplaySystem)
{
    GLWidgetTestApp();
    CHiDpiApp app;
    std::vector<SCall> aCalls;
    CDisplaySystemWidget view(nullptr, CompatibilityFormat());
    // Set before the widget is shown, so that it is already there when the context comes up. The
    // widget takes it over, as the group does in the first test.
    view.SetDisplaySystem(new CRecordingDisplaySystem(aCalls));
    view.resize(64, 48);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Widget pixels for the generation editor.
    view.grabFramebuffer();
    EXPECT_EQ(view.GetDrawingWidth(), 64);
    EXPECT_EQ(view.GetDrawingHeight(), 48);

    // Every paint grabs anew; the ones the widget scheduled itself also count down.
    int nDraws = 0;
    int nGrey = 0;
    // Stops at the first paint that draws. The bound of 8 keeps a widget that never leaves the
    // warm-up from looping forever; nDraws then stays 0 and the check after the loop fails.
    for (int i = 0; i < 8 && nDraws == 0; ++i)
    {
        // The pixel is read before the log is taken, so a Draw found in the log belongs to this
        // frame or an earlier one. Had a paint before the loop already drawn, nGrey would stay 0
        // and the last check would fail.
        const QRgb pixel = CentrePixel(&view);
        for (const SCall& call : Take(aCalls))
            nDraws += call.m_strName == "Draw" ? 1 : 0;
        if (nDraws == 0)
        {
            ++nGrey;
            // Grey 0.4 in eight bits: 0.4 * 255 = 102.
            EXPECT_EQ(qRed(pixel), 102);
            EXPECT_EQ(qGreen(pixel), 102);
        }
        else
        {
            EXPECT_EQ(qRed(pixel), 0);
            EXPECT_EQ(qGreen(pixel), 255);
        }
    }
    EXPECT_EQ(nDraws, 1);
    // A range and not a number, because paints the widget made on its own before or between the
    // grabs use up part of the warm-up.
    EXPECT_LE(nGrey, 4);
    EXPECT_GE(nGrey, 1);
}

namespace
{

// A view of one sample tree from the front, drawn by the model's renderer in the widget's context.
class CSampleTreeView : public ZelDisplaySystem
{
public:
    explicit CSampleTreeView(CTreeModel& model) : m_model(model) {}

    // Made here and not in the constructor because the widget's context exists only from this call
    // on. Draw does not name the renderer; the member keeps it alive as long as the view.
    void InitializeGL() override { m_pRenderer = std::make_unique<CModelRenderer>(m_model); }
    void LoadResources() override { m_bLoaded = m_model.LoadShaders(); }
    // Frames the tree anew for each size, so the model has to be computed before the first paint
    // or the bounding box has nothing to enclose.
    void SetWindowSize(int nWidth, int nHeight) override
    {
        SBox box;
        m_model.GetBoundingBox(box);
        m_view = COffscreenModelView::FrameFront(box, nWidth, nHeight);
    }
    // Leaves the background to Draw, which passes its own blue. That blue is what the test looks
    // for in the corners.
    bool SkipsClear() const override { return true; }
    void Draw() override
    {
        const float afBackground[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        COffscreenModelView::Draw(m_model, m_view, afBackground);
    }

    // Public so that the test can project world points with the very camera that drew the frame.
    SCameraView m_view;
    bool m_bLoaded = false;

private:
    CTreeModel& m_model;
    std::unique_ptr<CModelRenderer> m_pRenderer;
};

} // namespace

TEST(CDisplaySystemWidget, DrawsASampleTreeThroughItsDisplaySystem)
{
    GLWidgetTestApp();
    // Declared before the group, so the model outlives the view and the renderer that refer to it.
    SSampleTree tree;
    tree.m_app.SetOpenGLAllowed(true);
    ASSERT_TRUE(tree.Load("Games/Linden.avp"));
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    SBox box;
    tree.Model().GetBoundingBox(box);
    ASSERT_TRUE(box.IsValid());

    // The group takes ownership; the raw pointer stays usable while the group lives.
    auto* pView = new CSampleTreeView(tree.Model());
    CDisplaySystemGroupWidget group(pView, nullptr, CompatibilityFormat(), CDisplaySystemWidget::EKind::GenerationEditor);
    CDisplaySystemWidget* pWidget = group.GetDisplayWidget();
    group.resize(240, 320);
    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    // The warm-up test allows at most four grey paints, so the fifth grab is the first that is
    // sure to show the tree.
    QImage image;
    // Past the grey warm-up paints.
    for (int i = 0; i < 5; ++i)
        image = pWidget->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(pView->m_bLoaded);
    ASSERT_EQ(image.width(), pView->m_view.m_nViewWidth);

    // The trunk's foot in bark colours, the corners in the background's blue.
    float fX = 0.0f;
    float fY = 0.0f;
    float fDepth = 0.0f;
    // A point on the axis x = y = 0 at 8 % of the tree's height, low enough to meet bare trunk:
    // with z from 0 to 50 it would be z = 4.
    ASSERT_TRUE(pView->m_view.Project(SVector3(0.0f, 0.0f, box.m_vecMin.z + 0.08f * (box.m_vecMax.z - box.m_vecMin.z)),
                                      fX, fY, fDepth));
    // Project counts y from the bottom and QImage from the top, hence the flip: in an image 300
    // high, fY = 20 is row 279.
    const QRgb trunk = image.pixel(int(fX), image.height() - 1 - int(fY));
    EXPECT_TRUE(qRed(trunk) > qBlue(trunk) && qRed(trunk) >= qGreen(trunk))
        << qRed(trunk) << " " << qGreen(trunk) << " " << qBlue(trunk);
    for (const QPoint& corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_EQ(image.pixel(corner), qRgb(0, 0, 255)) << corner.x() << ", " << corner.y();
    int nLeaves = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            // Green has to beat both other channels strictly, so neither the blue background nor
            // the bark colour accepted above is counted.
            nLeaves += qGreen(pixel) > qRed(pixel) && qGreen(pixel) > qBlue(pixel) ? 1 : 0;
        }
    // More than one pixel in fifty: an image of 240 by 300 has 72000 pixels and needs over 1440.
    EXPECT_GT(nLeaves, image.width() * image.height() / 50);
}
