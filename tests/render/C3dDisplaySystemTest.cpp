#include "render/C3dDisplaySystem.h"

#include "framework/SCameraView.h"
#include "framework/ZelDisplayObject.h"
#include "framework/ZelGrid.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "render/INodeManipulator.h"
#include "render/ITransformManipulator.h"
#include "render/views/CProjection.h"
#include "tests/support/NavigationApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

ZelMouseState Mouse(float fX, float fY, int nButton)
{
    ZelMouseState mouse;
    mouse.SetPosition(fX, fY);
    mouse.SetButton(nButton);
    return mouse;
}

// Editing tools that record what reached them and consume what the test says.
struct SFakeNodeTools : INodeManipulator
{
    bool MousePress(const SCameraView&, int, int) override
    {
        m_astrCalls.push_back("node press");
        return m_bConsumePress;
    }
    std::vector<std::string> m_astrCalls;
    bool m_bConsumePress = false;
};

struct SFakeGizmo : ITransformManipulator
{
    bool MousePress(const SCameraView&, const ZelMouseState&, int, int) override
    {
        m_astrCalls.push_back("gizmo press");
        return m_bConsumePress;
    }
    std::vector<std::string> m_astrCalls;
    bool m_bConsumePress = false;
};

// A scene object with its own box.
struct SBoxObject : ZelDisplayObject
{
    explicit SBoxObject(const SBox& box) { SetBoundingBox(box); }
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("BoxObject"); }
};

class C3dDisplaySystemTest : public ::testing::Test
{
protected:
    CNavigationApp m_app;
};

TEST_F(C3dDisplaySystemTest, LayoutsPlaceTheViewsAndSplittersAtEverySize)
{
    C3dDisplaySystem display;
    // A fresh display system shows the perspective upper-right view alone, active.
    EXPECT_EQ(display.GetLayout(), C3dDisplaySystem::LO_SINGLE);
    EXPECT_EQ(display.GetActiveViewIndex(), C3dDisplaySystem::PT_UPPER_RIGHT);
    EXPECT_EQ(display.GetProjection(2)->GetType(), CProjection::kPerspective);

    using R = C3dDisplaySystem::SViewRect;
    const struct
    {
        int m_nWidth, m_nHeight, m_nLayout, m_nView;
        R m_rect;
    } aCases[] = {
        {800, 600, C3dDisplaySystem::LO_TWO_VERTICAL, 0, {0, 0, 397, 600, 1, 2}},
        {800, 600, C3dDisplaySystem::LO_TWO_VERTICAL, 2, {403, 0, 397, 600, 0, 2}},
        {800, 600, C3dDisplaySystem::LO_TWO_HORIZONTAL, 2, {0, 303, 800, 297, 0, 2}},
        {800, 600, C3dDisplaySystem::LO_TWO_HORIZONTAL, 3, {0, 0, 800, 297, 1, 2}},
        {401, 301, C3dDisplaySystem::LO_FOUR, 2, {203, 153, 198, 148, 0, 4}},
        {401, 301, C3dDisplaySystem::LO_FOUR, 0, {0, 153, 197, 148, 1, 4}},
        {401, 301, C3dDisplaySystem::LO_FOUR, 1, {0, 0, 197, 147, 2, 4}},
        {401, 301, C3dDisplaySystem::LO_FOUR, 3, {203, 0, 198, 147, 3, 4}},
        {640, 480, C3dDisplaySystem::LO_SINGLE, 2, {0, 0, 640, 480, 0, 1}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_nWidth) + "x" + std::to_string(c.m_nHeight) + " layout " +
                     std::to_string(c.m_nLayout) + " view " + std::to_string(c.m_nView));
        display.SetWindowSize(c.m_nWidth, c.m_nHeight);
        if (display.GetLayout() != c.m_nLayout)
            display.SetLayout(c.m_nLayout);
        R rect;
        ASSERT_TRUE(display.GetViewRect(c.m_nView, rect));
        EXPECT_EQ(rect.m_nX, c.m_rect.m_nX);
        EXPECT_EQ(rect.m_nY, c.m_rect.m_nY);
        EXPECT_EQ(rect.m_nWidth, c.m_rect.m_nWidth);
        EXPECT_EQ(rect.m_nHeight, c.m_rect.m_nHeight);
        EXPECT_EQ(rect.m_nOrder, c.m_rect.m_nOrder);
        EXPECT_EQ(rect.m_nCount, c.m_rect.m_nCount);
    }

    // Splitter hit areas of the four-view layout at 400 x 400: the bars are 2g + 1 wide.
    display.SetWindowSize(400, 400);
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    const struct
    {
        float x, y;
        bool m_bHit;
        int m_eDrag;
    } aHits[] = {
        {200, 200, true, C3dDisplaySystem::SD_CROSSING}, {198, 50, true, C3dDisplaySystem::SD_VERTICAL},
        {202, 50, true, C3dDisplaySystem::SD_VERTICAL},  {203, 50, false, C3dDisplaySystem::SD_AWAY},
        {50, 202, true, C3dDisplaySystem::SD_HORIZONTAL}, {50, 198, false, C3dDisplaySystem::SD_AWAY},
    };
    for (const auto& h : aHits)
    {
        SCOPED_TRACE(std::to_string(h.x) + ", " + std::to_string(h.y));
        EXPECT_EQ(display.UpdateSplitterCursor(Mouse(h.x, h.y, 0), false), h.m_bHit);
        EXPECT_EQ(display.GetSplitterDrag(), h.m_eDrag);
    }
    EXPECT_EQ(display.DetermineProjection(Mouse(200, 200, 0)), 2);
    EXPECT_EQ(display.DetermineProjection(Mouse(199, 199, 0)), 1);

    // Four views asked for again: view 2 active, and a single view is what the toggle returns to.
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    EXPECT_EQ(display.GetActiveViewIndex(), 2);
    EXPECT_EQ(display.GetPreviousLayout(), C3dDisplaySystem::LO_SINGLE);
    // A middle double click maximises the view under the pointer and a second one brings four back.
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    ZelMouseState middle = Mouse(50, 50, ZelMouseState::kMiddle);
    display.MouseDoubleClick(middle);
    EXPECT_EQ(display.GetLayout(), C3dDisplaySystem::LO_SINGLE);
    EXPECT_EQ(display.GetSingleView(), 1);
    display.MouseDoubleClick(middle);
    EXPECT_EQ(display.GetLayout(), C3dDisplaySystem::LO_FOUR);
    EXPECT_EQ(display.GetActiveViewIndex(), 2);

    // An unknown projection kind is reported and leaves the view as it was.
    display.SetViewProjection(1, 7);
    EXPECT_EQ(display.GetProjection(1)->GetType(), CProjection::kXZPlane);
    EXPECT_NE(m_app.TakeText().find("<error>Invalid projection type (projection unchanged)."), std::string::npos);
}

// Windows narrower than the splitters: every view keeps a rectangle of no negative size, the views
// that have no pixel say so, and the pointer still finds a view to go to.
TEST_F(C3dDisplaySystemTest, TinyWindowsLeaveViewsWithoutPixelsNeverNegative)
{
    C3dDisplaySystem display;
    display.SetLayout(C3dDisplaySystem::LO_FOUR);
    const struct
    {
        int m_nWidth, m_nHeight;
        bool m_bDragToCorner;
        bool m_abPixels[4];
    } aCases[] = {
        {0, 0, false, {false, false, false, false}},
        {5, 5, false, {false, false, false, false}},
        {6, 40, false, {false, false, false, false}},
        {7, 40, false, {false, false, true, true}},
        {40, 7, false, {true, false, true, false}},
        // The splitters dragged to nine tenths of a 20-pixel window leave only the lower left any.
        {20, 20, true, {false, true, false, false}},
        {400, 400, false, {true, true, true, true}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_nWidth) + "x" + std::to_string(c.m_nHeight));
        display.SetWindowSize(c.m_nWidth, c.m_nHeight);
        display.CenterSplitters();
        if (c.m_bDragToCorner)
        {
            ZelMouseState mouse = Mouse(10, 10, ZelMouseState::kLeft);
            m_app.m_input = Held(true, false, false);
            display.MouseDown(mouse);
            bool bRestart = false;
            display.MouseMove(mouse, 20.0f, 20.0f, bRestart, 1.0f);
            m_app.m_input = Held(false, false, false);
            display.MouseUp(mouse);
            ASSERT_FLOAT_EQ(display.GetSplitX(), 0.9f);
        }
        for (int nView = 0; nView < 4; ++nView)
        {
            SCOPED_TRACE("view " + std::to_string(nView));
            C3dDisplaySystem::SViewRect rect;
            ASSERT_TRUE(display.GetViewRect(nView, rect));
            EXPECT_GE(rect.m_nWidth, 0);
            EXPECT_GE(rect.m_nHeight, 0);
            EXPECT_EQ(rect.HasPixels(), c.m_abPixels[nView]);
            EXPECT_EQ(rect.Contains(rect.m_nX, rect.m_nY), c.m_abPixels[nView]);
        }
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.m_nWidth - 1, c.m_nHeight - 1}, std::pair{2, 3}})
        {
            const int nView = display.DetermineProjection(Mouse(float(x), float(y), 0));
            EXPECT_GE(nView, 0);
            EXPECT_LT(nView, 4);
        }
    }
}

TEST_F(C3dDisplaySystemTest, InputGoesToSplittersThenToolsThenGizmoThenTheView)
{
    C3dDisplaySystem display;
    SFakeNodeTools tools;
    SFakeGizmo gizmo;
    display.SetNodeManipulator(&tools);
    display.SetTransformManipulator(&gizmo);
    display.SetWindowSize(400, 400);
    display.SetLayout(C3dDisplaySystem::LO_FOUR);

    // A press on the crossing belongs to the splitters: no tool hears of it, and a drag moves both
    // fractions, never past 0.9.
    ZelMouseState mouse = Mouse(200, 200, ZelMouseState::kLeft);
    m_app.m_input = Held(true, false, false);
    display.MouseDown(mouse);
    EXPECT_TRUE(tools.m_astrCalls.empty());
    bool bRestart = false;
    mouse.SetPosition(300, 300);
    display.MouseMove(mouse, 200.0f, 200.0f, bRestart, 1.0f);
    EXPECT_FLOAT_EQ(display.GetSplitX(), 0.9f);
    EXPECT_FLOAT_EQ(display.GetSplitY(), 0.9f);
    m_app.m_input = Held(false, false, false);
    display.MouseUp(mouse);
    EXPECT_EQ(display.GetSplitterDrag(), C3dDisplaySystem::SD_IDLE);
    display.SetLayout(C3dDisplaySystem::LO_SINGLE);

    // The node tools come first and a consumed press stops there.
    tools.m_bConsumePress = true;
    mouse = Mouse(100, 100, ZelMouseState::kLeft);
    m_app.m_input = Held(true, false, false);
    display.MouseDown(mouse);
    EXPECT_EQ(tools.m_astrCalls, std::vector<std::string>{"node press"});
    EXPECT_TRUE(gizmo.m_astrCalls.empty());
    EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_NONE);

    // Then the gizmo.
    tools.m_bConsumePress = false;
    gizmo.m_bConsumePress = true;
    display.MouseDown(mouse);
    EXPECT_EQ(gizmo.m_astrCalls, std::vector<std::string>{"gizmo press"});
    EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_NONE);

    // Nobody consumes: the view asks for a press pick, and a release without a move for a click.
    gizmo.m_bConsumePress = false;
    display.MouseDown(mouse);
    EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_PRESS);
    EXPECT_TRUE(display.IsClickPending());
    m_app.m_input = Held(false, false, false);
    display.MouseUp(mouse);
    EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_CLICK);

    // A move between press and release cancels the click.
    display.RequestPick(C3dDisplaySystem::PICK_NONE);
    m_app.m_input = Held(true, false, false);
    display.MouseDown(mouse);
    display.MouseMove(mouse, 5.0f, 0.0f, bRestart, 1.0f);
    display.MouseUp(mouse);
    EXPECT_NE(display.GetPickRequest(), C3dDisplaySystem::PICK_CLICK);

    // A jump of more than 300 pixels is dropped and the caller restarts its delta.
    bRestart = false;
    EXPECT_FALSE(display.MouseMove(mouse, 301.0f, 0.0f, bRestart, 1.0f));
    EXPECT_TRUE(bRestart);

    // Without tools attached nothing is consumed and the view still gets the press.
    display.SetNodeManipulator(nullptr);
    display.SetTransformManipulator(nullptr);
    display.RequestPick(C3dDisplaySystem::PICK_NONE);
    display.MouseDown(mouse);
    EXPECT_EQ(display.GetPickRequest(), C3dDisplaySystem::PICK_PRESS);
}

TEST_F(C3dDisplaySystemTest, SettingsRoundTripThroughADocument)
{
    std::string strDocument;
    {
        C3dDisplaySystem display;
        display.SetViewProjection(0, CProjection::kYZPlane);
        display.SetViewProjection(3, CProjection::kXYPlane);
        display.SetGridAllViews(false);
        display.SetScaleSnapUnits(0.5f);
        display.SetGridSpacing(7);
        display.SetLayout(C3dDisplaySystem::LO_FOUR);
        ZelMouseState mouse = Mouse(10, 10, ZelMouseState::kMiddle);
        display.SetWindowSize(400, 400);
        display.MouseDown(mouse); // the lower-left view becomes active
        ZelMasterXMLInterface xml;
        xml.NewDocument("TreeWindow", "");
        ASSERT_TRUE(display.SaveSettings(xml));
        strDocument = xml.SaveToString();
    }
    C3dDisplaySystem display;
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.LoadFromString(strDocument));
    EXPECT_EQ(display.LoadSettings(xml), 1);
    EXPECT_EQ(display.GetActiveViewIndex(), 1);
    EXPECT_EQ(display.GetSingleView(), 1);
    const int anTypes[4] = {CProjection::kYZPlane, CProjection::kXZPlane, CProjection::kPerspective,
                            CProjection::kXYPlane};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(display.GetProjection(i)->GetType(), anTypes[i]) << i;
    bool bOn = true;
    float fUnits = 0.0f;
    // The grid setters changed only the view active then, the upper right.
    display.GetGrid(2)->GetScaleSnap(bOn, fUnits);
    EXPECT_FLOAT_EQ(fUnits, 0.5f);
    EXPECT_EQ(display.GetGrid(2)->GetSpacing(), 7);
    display.GetGrid(1)->GetScaleSnap(bOn, fUnits);
    EXPECT_FLOAT_EQ(fUnits, 0.1f);
    EXPECT_EQ(m_app.TakeText().find("<error>"), std::string::npos);

    // A damaged document: unknown kinds and a view past the four are reported and replaced.
    ZelMasterXMLInterface damaged;
    ASSERT_TRUE(damaged.LoadFromString("<TreeWindow><Projection_Types><PT_UPPER_LEFT>9</PT_UPPER_LEFT>"
                                       "</Projection_Types><Current_Projection>7</Current_Projection></TreeWindow>"));
    EXPECT_EQ(display.LoadSettings(damaged), 2);
    EXPECT_EQ(display.GetActiveViewIndex(), 2);
    EXPECT_EQ(display.GetProjection(0)->GetType(), CProjection::kXYPlane);
    const std::string strText = m_app.TakeText();
    EXPECT_NE(strText.find("Unknown projection type 9"), std::string::npos) << strText;
    EXPECT_NE(strText.find("Current_Projection 7"), std::string::npos) << strText;
    EXPECT_NE(strText.find("Failed to locate node 'Grid_Upper_Left'"), std::string::npos) << strText;
}

TEST_F(C3dDisplaySystemTest, SceneBoxClipPlanesAndFraming)
{
    C3dDisplaySystem display;
    const SBox boxDefault(SVector3(-20, -20, -5), SVector3(20, 20, 50));
    EXPECT_EQ(display.ComputeSceneBox(), boxDefault);

    // A flat square gets a box 0.2 thick; a diagonal of 10 gives clip planes 0.01 and 120.
    SBoxObject square(SBox(SVector3(-1, -1, 0), SVector3(1, 1, 0)));
    display.AddObject(&square);
    display.AddObject(&square);
    EXPECT_EQ(display.GetSceneObjects().size(), 1u);
    const SBox boxFlat = display.ComputeSceneBox();
    EXPECT_FLOAT_EQ(boxFlat.m_vecMin.z, -0.1f);
    EXPECT_FLOAT_EQ(boxFlat.m_vecMax.z, 0.1f);
    display.RemoveObject(&square);

    SBoxObject first(SBox(SVector3(0, 0, 0), SVector3(6, 8, 0.0f)));
    SBoxObject second(SBox(SVector3(-10, 20, 1), SVector3(-8, 22, 2)));
    display.AddObject(&first);
    display.UpdateClipPlanes();
    // 6 x 8 x 0.2 after widening: a diagonal just over 10.
    EXPECT_NEAR(display.GetNearClip(), 0.01f, 1e-4f);
    EXPECT_NEAR(display.GetFarClip(), 120.0f, 0.05f);

    // Framing the selection: one object, then two, fill the top view's rectangle.
    display.AddObject(&second);
    for (const auto& aSelected : {std::vector<SBoxObject*>{&first}, std::vector<SBoxObject*>{&first, &second}})
    {
        SBox boxSelection;
        for (SBoxObject* pObject : {&first, &second})
            pObject->SetSelected(false);
        for (SBoxObject* pObject : aSelected)
        {
            pObject->SetSelected(true);
            SBox box;
            pObject->GetBoundingBox(box);
            boxSelection.AddPoint(box.m_vecMin);
            boxSelection.AddPoint(box.m_vecMax);
        }
        display.ZoomSelected(true);
        const ZelGrid::SRect& rect = display.GetGrid(C3dDisplaySystem::PT_UPPER_LEFT)->GetView();
        EXPECT_LE(rect.m_fLeft, boxSelection.m_vecMin.x);
        EXPECT_GE(rect.m_fRight, boxSelection.m_vecMax.x);
        EXPECT_LE(rect.m_fBottom, boxSelection.m_vecMin.y);
        EXPECT_GE(rect.m_fTop, boxSelection.m_vecMax.y);
        // Tight: the rectangle is not much wider than the selection.
        EXPECT_LT(rect.Width(), 3.0f * (boxSelection.m_vecMax.x - boxSelection.m_vecMin.x) + 20.0f);
    }
    // Nothing selected: framing the selection changes nothing.
    first.SetSelected(false);
    second.SetSelected(false);
    const ZelGrid::SRect before = display.GetGrid(0)->GetView();
    display.ZoomSelected(true);
    EXPECT_EQ(display.GetGrid(0)->GetView(), before);

    // A removed object is forgotten at once by every pick target.
    display.RemoveObject(&first);
    display.RemoveObject(&second);
    EXPECT_TRUE(display.GetSceneObjects().empty());
    EXPECT_EQ(display.GetPickedObject(), nullptr);
}

TEST(C3dDisplaySystemDepthFade, NeverDividesByZero)
{
    const struct
    {
        float m_fStart, m_fFar, m_fScale;
    } aCases[] = {{0.5f, 101.0f, 1.0f / 50.0f}, {1.0f, 101.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    for (const auto& c : aCases)
    {
        float afFade[3] = {};
        C3dDisplaySystem::ComputeDepthFade(c.m_fStart, c.m_fFar, 0.7f, afFade);
        EXPECT_TRUE(std::isfinite(afFade[1]));
        EXPECT_FLOAT_EQ(afFade[1], c.m_fScale) << c.m_fStart << " " << c.m_fFar;
        EXPECT_FLOAT_EQ(afFade[2], 0.7f);
    }
}

TEST(C3dDisplaySystemPlane, PlaneFromPoints)
{
    float afPlane[4] = {9, 9, 9, 9};
    C3dDisplaySystem::PlaneFromPoints(afPlane, SVector3(0, 0, 0), SVector3(1, 0, 0), SVector3(0, 1, 0));
    EXPECT_FLOAT_EQ(afPlane[2], 1.0f);
    EXPECT_FLOAT_EQ(afPlane[3], 0.0f);
    C3dDisplaySystem::PlaneFromPoints(afPlane, SVector3(0, 0, 0), SVector3(1, 1, 1), SVector3(2, 2, 2));
    for (float f : afPlane)
        EXPECT_EQ(f, 0.0f);
}

} // namespace

TEST_F(C3dDisplaySystemTest, BeforeItsFirstFrameTheDisplayUnprojectsNoPoint)
{
    // A click or a stroke that arrives before the views were ever drawn: their matrices are all
    // zero and cannot be inverted.
    C3dDisplaySystem display;
    display.SetWindowSize(400, 300);
    ZelMouseState mouse = Mouse(200.0f, 150.0f, ZelMouseState::kLeft);
    bool bReanchor = false;
    display.MouseMove(mouse, 0, 0, bReanchor);
    m_app.TakeText();

    // The click position falls back to a vertical ray through the origin, with a warning.
    float afRay[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    display.ComputeClickPosition(afRay);
    const float afFallback[6] = {0.0f, -10.0f, 0.0f, 0.0f, 10.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(afRay[i], afFallback[i]) << i;
    EXPECT_EQ(m_app.TakeText(), "<warning> Failed to compute automatic force location\n");

    // The pick point and the stroke stay as they were, silently.
    display.ComputePickPoint();
    display.AddStrokePoint(200, 150);
    EXPECT_FALSE(display.HasPickPoint());
    EXPECT_TRUE(display.GetStrokePoints().empty());
    EXPECT_EQ(m_app.TakeText(), "");
}
