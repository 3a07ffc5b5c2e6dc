/*
 * Drives the node manipulator by code, with pointer positions and key flags in place of a window,
 * and checks the branch, the manipulator's state and the undo labels. Most tests build a fresh
 * tree that holds the application, document, view, branch and manipulator, so nothing carries over
 * between them. A drag runs from a hovered handle through MousePress and HandleGizmoMouse to
 * EndDrag, while strokes finish with MouseRelease. Keys are flags on the application and have to
 * be set before the call that reads them. Changes to geometry show up only after the model is
 * computed again.
 */
#include "render/CNodeManipulator.h"

#include "framework/CSplineProperty.h"
#include "framework/GeometryQueries.h"
#include "framework/SBox.h"
#include "framework/SCameraView.h"
#include "framework/SMeshVertex.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SFreehandBend.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/CBranchNode.h"
#include "render/COffscreenModelView.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/ManipulatorDragTree.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>


// Checks the line and ray helpers by themselves, then the fallback values they return when the
// view gives no usable ray.
TEST(CNodeManipulator, LineAndRayGeometry)
{
    // Collects the log text that TakeText hands back further down.
    CManipDragApp app;
    using SLine = CNodeManipulator::SLine;
    // Each line is given by two points on it; the last two vectors are the expected nearest
    // points.
    struct SCase
    {
        const char* m_pName;
        SLine m_a;
        SLine m_b;
        SVector3 m_vecOnA;
        SVector3 m_vecOnB;
    };
    // Parallel lines have no single nearest pair, so the first point of each line is expected as
    // it stands, even when the two are not opposite each other. The skew case shows that lines do
    // not end at their points: the second runs from z = 1 to z = 3, yet its nearest point is at z
    // = 0.
    const SCase aCases[] = {
        {"same direction, far apart", {{0, 0, 0}, {1, 0, 0}}, {{5, 40, 3}, {9, 40, 3}}, {0, 0, 0}, {5, 40, 3}},
        {"opposite directions", {{0, 0, 0}, {0, 0, 2}}, {{1, 1, 5}, {1, 1, 4}}, {0, 0, 0}, {1, 1, 5}},
        {"skew", {{-1, 0, 0}, {1, 0, 0}}, {{0, 1, 1}, {0, 1, 3}}, {0, 0, 0}, {0, 1, 0}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        SVector3 vecOnA;
        SVector3 vecOnB;
        CNodeManipulator::ClosestPointsBetweenLines(sCase.m_a, sCase.m_b, vecOnA, vecOnB);
        EXPECT_NEAR((vecOnA - sCase.m_vecOnA).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR((vecOnB - sCase.m_vecOnB).Length(), 0.0f, 1e-5f);
    }
    // Directions that differ in the last bits are not parallel.
    SVector3 vecOnA;
    SVector3 vecOnB;
    // The second line drops by about a millionth per unit, so it comes nearest to the first
    // roughly a million units away. Had the pair been taken for parallel, the answer would be the
    // starting point (0, 1, 1) and the distance 0.
    CNodeManipulator::ClosestPointsBetweenLines({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 1}, {1, 1, 1.000001f}}, vecOnA, vecOnB);
    EXPECT_GT((vecOnB - SVector3(0, 1, 1)).Length(), 1.0f);

    SVector3 vecClosest;
    // A segment of no length counts as a point, which avoids dividing by its zero length: the
    // distance from (3, 4, 0) to the origin is 5.
    EXPECT_FLOAT_EQ(DistancePointToSegment({3, 4, 0}, {0, 0, 0}, {0, 0, 0}, vecClosest), 5.0f);
    EXPECT_EQ(vecClosest, SVector3(0, 0, 0));

    // A view record that cannot unproject: the fixed press line, the origin and one warning.
    CNodeManipulator manipulator;
    const SCameraView empty;
    const SLine press = manipulator.GetPressRay(empty);
    EXPECT_EQ(press.m_vecFirst, SVector3(0, -10, 0));
    EXPECT_EQ(press.m_vecSecond, SVector3(0, 10, 0));
    EXPECT_EQ(CNodeManipulator::ComputeHandleDragPoint(empty, press, 5.0f, 5.0f), SVector3());
    // The text is compared whole, after both calls, so a second warning from either of them would
    // fail here.
    EXPECT_EQ(app.TakeText(), "<warning> Failed to compute property manipulation data 0 0\n");

    // Looking along the ground, every pointer ray runs parallel to the default drag plane.
    SCameraView side = COffscreenModelView::FrameFront(SBox({-1, -1, -1}, {1, 1, 1}), 800, 600);
    // FrameFront supplies the projection and the window size, and only the view matrix is
    // replaced. UpdateFromMatrices has to follow, because the record's derived values would
    // otherwise still belong to the old matrix.
    side.m_matView.SetIdentity();
    side.m_matView.LookAt(SVector3(0, -10, 0), SVector3(0, 0, 0), SVector3(0, 0, 1));
    side.UpdateFromMatrices();
    EXPECT_EQ(manipulator.IntersectDragPlane(manipulator.GetDragPlane(), side), SVector3());
    // Before any pointer move the press ray starts under pixel (0, 0).
    SVector3 vecOrigin;
    SVector3 vecDirection;
    ASSERT_TRUE(CNodeManipulator::GetMouseRay(side, 0.0f, 0.0f, vecOrigin, vecDirection));
    // The press ray is given as two points and the mouse ray as origin and direction, so the first
    // point is compared with the origin. The direction must have length 1.
    EXPECT_NEAR((manipulator.GetPressRay(side).m_vecFirst - vecOrigin).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(vecDirection.Length(), 1.0f, 1e-5f);
}

// Writes the outlines into the screen records by hand, so the hit test runs on known points
// without a camera or a layout pass.
TEST(CNodeManipulator, HandleShapesHitByStripAndFan)
{
    CManipDragApp app;
    CNodeManipulator manipulator;
    // The start and end are the edge that a hit reports; they are left empty where no hit is
    // expected.
    struct SCase
    {
        int m_nKind;
        SVector3 m_vecMouse;
        bool m_bHit;
        SVector3 m_vecStart;
        SVector3 m_vecEnd;
    };
    // A strip over the square 0..20 (its first point is skipped), a fan around (10, 10).
    const std::vector<SVector3> aStrip = {{99, 99, 0}, {0, 0, 0}, {0, 20, 0}, {20, 0, 0}, {20, 20, 0}};
    // The first point is the centre and the others are the rim. The first rim point is repeated at
    // the end, which closes the diamond.
    const std::vector<SVector3> aFan = {{10, 10, 0}, {20, 10, 0}, {10, 20, 0}, {0, 10, 0}, {10, 0, 0}, {20, 10, 0}};
    // In each hit the start stands two places before the end in the outline. At (5, 5) the strip
    // triangle (0, 0), (0, 20), (20, 0) is hit and gives its first and third point. At (8, 4) the
    // fan triangle ends at (10, 0), and two places earlier is (10, 20), not the centre. Kind 0
    // misses although the pointer lies inside the strip.
    const SCase aCases[] = {
        {4, {5, 5, 0}, true, {0, 0, 0}, {20, 0, 0}},   {5, {15, 15, 0}, true, {0, 20, 0}, {20, 20, 0}},
        {4, {30, 5, 0}, false, {}, {}},                {6, {12, 12, 0}, true, {10, 10, 0}, {10, 20, 0}},
        {6, {8, 4, 0}, true, {10, 20, 0}, {10, 0, 0}}, {0, {5, 5, 0}, false, {}, {}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_nKind);
        SManipulatorHandle handle;
        handle.m_nKind = sCase.m_nKind;
        manipulator.GetScreenRecord(handle).m_aScreenOutline = sCase.m_nKind == 6 ? aFan : aStrip;
        SVector3 vecEnd;
        SVector3 vecStart;
        // The end comes before the start in this argument list, the reverse of their order in
        // SCase. Swapping them would still compile, as both are vectors.
        EXPECT_EQ(manipulator.HitTestHandleShape(sCase.m_vecMouse, SCameraView(), handle, vecEnd, vecStart),
                  sCase.m_bHit);
        // Start and end are compared only after a hit, so nothing is asked of their values after a
        // miss.
        if (sCase.m_bHit)
        {
            EXPECT_EQ(vecStart, sCase.m_vecStart);
            EXPECT_EQ(vecEnd, sCase.m_vecEnd);
        }
    }
}

TEST(CNodeManipulator, SlideBrushHoversNearTheSpineUnlessCtrlHides_it)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    const SVector3 vecMiddle = tree.ScreenAt(0.5f);
    // Three pixels beside the spine still counts as hovering over it.
    manipulator.HitTest(int(vecMiddle.x), int(vecMiddle.y) + 3, tree.view);
    EXPECT_EQ(manipulator.GetHoveredHandle(), manipulator.GetBuiltInHandle(CNodeManipulator::knBitSlide));
    EXPECT_FLOAT_EQ(manipulator.GetSlideRangeEnd() - manipulator.GetSlideRangeStart(), 0.25f);

    manipulator.HitTest(int(vecMiddle.x) + 200, int(vecMiddle.y) + 250, tree.view);
    EXPECT_EQ(manipulator.GetHoveredHandle(), nullptr);

    // The same pointer position as in the first hit test, so the key is the only difference. The
    // next check asks for a handle other than the slide brush rather than for none, which leaves
    // room for another one under the pointer.
    tree.app.m_bControl = true;
    manipulator.HitTest(int(vecMiddle.x), int(vecMiddle.y) + 3, tree.view);
    EXPECT_NE(manipulator.GetHoveredHandle(), manipulator.GetBuiltInHandle(CNodeManipulator::knBitSlide));
    // The pointer moved the range's end to the spine under it.
    EXPECT_NEAR(manipulator.GetSlideRangeEnd(), 0.5f, 0.1f);
}

// Each case gets its own tree, presses at 0.6 along the spine, makes one move and ends the drag.
// Bend, twist and move change the branch and record a step; slide and size change only the tool's
// settings and record nothing.
TEST(CNodeManipulator, DragsChangeTheBranchAndRecordTheirUndoSteps)
{
    // An empty undo label means that no step may be recorded.
    struct SCase
    {
        const char* m_pName;
        int m_nBit;
        bool m_bSpace;
        float m_fToParameter; // pointer goes to the spine at this parameter
        float m_fPixelsUp;    // and this far up
        const char* m_pUndo;
    };
    const SCase aCases[] = {
        {"bend", CNodeManipulator::knBitBend, false, 0.6f, 60.0f, "Bend"},
        {"twist", CNodeManipulator::knBitTwist, false, 0.6f, 60.0f, "Bend"},
        {"slide past the start", CNodeManipulator::knBitSlide, false, 0.0f, 0.0f, ""},
        {"slide past the end", CNodeManipulator::knBitSlide, false, 1.0f, 0.0f, ""},
        {"size", CNodeManipulator::knBitBrush, false, 0.9f, 0.0f, ""},
        {"move", CNodeManipulator::knBitMoveRotate, false, 0.6f, 60.0f, "node manipulation"},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        SManipDragTree tree;
        ASSERT_NE(tree.pBranch, nullptr);
        CNodeManipulator& manipulator = tree.manipulator;
        const SVector3 vecPress = tree.ScreenAt(0.6f);
        // The hit test puts the slide range under the pointer but also picks its own hovered
        // handle. The wanted handle is therefore set afterwards; in the other order it would be
        // replaced.
        manipulator.HitTest(int(vecPress.x), int(vecPress.y), tree.view);
        manipulator.SetHoveredHandle(manipulator.GetBuiltInHandle(sCase.m_nBit));
        // Kept from before the press: a bend must take its pivot and grab from this range, and a
        // slide must preserve its length.
        const float fStart = manipulator.GetSlideRangeStart();
        const float fEnd = manipulator.GetSlideRangeEnd();
        ASSERT_TRUE(manipulator.MousePress(tree.view, int(vecPress.x), int(vecPress.y)));
        EXPECT_TRUE(manipulator.IsDragging());
        tree.app.m_bSpaceDown = sCase.m_bSpace;
        // Screen y grows upwards here, so adding the pixels moves the pointer up. The last two
        // arguments of the call below are the distance travelled since the press.
        const SVector3 vecTo = tree.ScreenAt(sCase.m_fToParameter) + SVector3(0.0f, sCase.m_fPixelsUp, 0.0f);
        manipulator.HandleGizmoMouse(tree.view, int(vecTo.x), int(vecTo.y), vecTo.x - vecPress.x,
                                     vecTo.y - vecPress.y);
        tree.app.m_bSpaceDown = false;
        EXPECT_TRUE(manipulator.EndDrag());
        EXPECT_FALSE(manipulator.IsDragging());
        // All of the low eight bits are set once the drag is over, so no gizmo stays hidden.
        EXPECT_EQ(manipulator.GetVisibleGizmoMask(), 255);
        const std::vector<std::string>& astrUndo = tree.app.m_astrUndo;
        if (*sCase.m_pUndo != 0)
        {
            // The whole list is compared, so a label recorded twice would fail as well as a wrong
            // one.
            EXPECT_EQ(astrUndo, std::vector<std::string>{sCase.m_pUndo});
        }
        else
        {
            EXPECT_TRUE(astrUndo.empty());
        }

        const SFreehandBend* pBend = tree.pBranch->GetCurrentBend();
        const float fLength = fEnd - fStart;
        switch (sCase.m_nBit)
        {
        case CNodeManipulator::knBitBend:
        case CNodeManipulator::knBitTwist:
            ASSERT_NE(pBend, nullptr);
            // The bend turns about the start of the range and is held at its end, both as they
            // were when the press came.
            EXPECT_FLOAT_EQ(pBend->m_fPivot, fStart);
            EXPECT_FLOAT_EQ(pBend->m_fGrab, fEnd);
            EXPECT_EQ(pBend->m_bTwist, sCase.m_nBit == CNodeManipulator::knBitTwist);
            break;
        case CNodeManipulator::knBitSlide:
            // At the ends of the spine the range stops without shrinking: one of length 0.25 comes
            // to rest at 0 to 0.25 or at 0.75 to 1.
            EXPECT_NEAR(manipulator.GetSlideRangeEnd() - manipulator.GetSlideRangeStart(), fLength, 1e-5f);
            EXPECT_GE(manipulator.GetSlideRangeStart(), 0.0f);
            EXPECT_LE(manipulator.GetSlideRangeEnd(), 1.0f);
            // Exact comparison on purpose: the range has to be held at the limit itself, not close
            // to it.
            EXPECT_TRUE(sCase.m_fToParameter == 0.0f ? manipulator.GetSlideRangeStart() == 0.0f
                                                     : manipulator.GetSlideRangeEnd() == 1.0f);
            break;
        case CNodeManipulator::knBitBrush:
            // Dragging from 0.6 to 0.9 enlarges the brush beyond 0.25 and carries the end of the
            // range along with the pointer.
            EXPECT_GT(manipulator.GetBendBrushSize(), 0.25f);
            EXPECT_NEAR(manipulator.GetSlideRangeEnd(), 0.9f, 0.1f);
            EXPECT_FLOAT_EQ(manipulator.GetBendBrushCurvature(), 0.25f);
            break;
        default:
            break;
        }
        // Ties the current bend to the count: one bend after bend or twist, and none where no
        // current bend is reported.
        EXPECT_EQ(tree.pBranch->GetBendCount(), pBend != nullptr ? 1 : 0);
    }
}

// Removes the node in the middle of a drag and checks that no handle, drag or hover still refers
// to it.
TEST(CNodeManipulator, NodeLeavingDuringADragEndsItCleanly)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    manipulator.EnterNodeEditMode(true);
    ASSERT_FALSE(manipulator.GetNodeHandles().empty());
    // The hovered handle is a pointer into the list of node handles. Anything that empties the
    // list has to clear this pointer too, or it would dangle.
    manipulator.SetHoveredHandle(&manipulator.GetNodeHandles().front());
    // The pixel need not lie on the handle: the hovered handle decides what the press takes hold
    // of.
    ASSERT_TRUE(manipulator.MousePress(tree.view, 10, 10));
    // One step for the node, however many handles it lists.
    EXPECT_GT(manipulator.GetNodeHandles().size(), 1u);
    EXPECT_EQ(tree.app.m_astrUndo, std::vector<std::string>{"node manipulation"});

    // With the drag gone, later mouse events must be harmless: the move and the end of the drag
    // both return false below.
    manipulator.ForgetNode(tree.pBranch);
    EXPECT_FALSE(manipulator.IsDragging());
    EXPECT_EQ(manipulator.GetHoveredHandle(), nullptr);
    EXPECT_TRUE(manipulator.GetNodeHandles().empty());
    EXPECT_FALSE(manipulator.HandleGizmoMouse(tree.view, 20, 20, 10.0f, 10.0f));
    EXPECT_FALSE(manipulator.EndDrag());
}

TEST(CNodeManipulator, VertexCommandsClampAndRefuseAnEmptySelection)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    manipulator.SetTool(CNodeManipulator::knToolVertexEdit);
    manipulator.EnsureVertexEditData();
    // Nothing selected: nothing recorded, and the window's Delete goes on to the objects.
    EXPECT_FALSE(manipulator.DeleteSelectedVertices());
    EXPECT_TRUE(tree.app.m_astrUndo.empty());

    // A long turn downwards still leaves the distance above zero. It has to, because a step
    // multiplies: 120 units upwards give 1.12 times the value, and zero could not grow again.
    // Turning the wheel also leaves soft selection switched on.
    manipulator.Wheel(-1000, false);
    const float fLow = manipulator.GetFalloffDistance();
    EXPECT_GT(fLow, 0.0f);
    manipulator.Wheel(120, false);
    EXPECT_NEAR(manipulator.GetFalloffDistance(), fLow * 1.12f, 1e-6f);
    EXPECT_TRUE(manipulator.GetSoftSelection());

    // A huge step stops at the upper limit of 1.0, and 120 units down from there take off 0.06.
    manipulator.AdjustSelectBrushRadius(2000 * 5);
    EXPECT_FLOAT_EQ(manipulator.GetSelectBrushRadius(), 1.0f);
    manipulator.AdjustSelectBrushRadius(-120);
    EXPECT_FLOAT_EQ(manipulator.GetSelectBrushRadius(), 0.94f);
    // A size set directly is held to the same upper limit of 1.0.
    manipulator.SetBendBrushSize(3.0f);
    EXPECT_FLOAT_EQ(manipulator.GetBendBrushSize(), 1.0f);
}

// Draws three strokes over one branch: a cut, an untrim with Shift held, and a plain click that
// must do nothing.
TEST(CNodeManipulator, TrimStrokeCutsWhereItCrossesAndShiftOnlyUntrims)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    manipulator.SetTool(CNodeManipulator::knToolTrim);
    manipulator.SetTrimMode(0);
    // Across the spine near its middle, with one point too close to keep.
    const SVector3 vecMiddle = tree.ScreenAt(0.5f);
    // The stroke runs diagonally from 40 pixels before the middle of the spine to 40 pixels beyond
    // it, so it passes through the branch at about half its length.
    manipulator.StartStroke(int(vecMiddle.x) - 40, int(vecMiddle.y) - 40);
    // Only 2 pixels across and 1 up from the start, about 2.2 in all, so the point is dropped and
    // the count stays at 1.
    manipulator.HandleGizmoMouse(tree.view, int(vecMiddle.x) - 38, int(vecMiddle.y) - 39, 2.0f, 1.0f);
    EXPECT_EQ(manipulator.GetStrokePoints().size(), 1u);
    manipulator.HandleGizmoMouse(tree.view, int(vecMiddle.x) + 40, int(vecMiddle.y) + 40, 80.0f, 80.0f);
    EXPECT_EQ(manipulator.GetStrokePoints().size(), 2u);
    // The trim is carried out on release; until then the stroke is just a list of points.
    manipulator.MouseRelease(tree.view);
    EXPECT_FALSE(manipulator.IsStrokeActive());
    // Each crossed branch records its own step.
    ASSERT_FALSE(tree.app.m_astrUndo.empty());
    for (const std::string& strLabel : tree.app.m_astrUndo)
        EXPECT_EQ(strLabel, "trim");
    const SNodeFreehandData* pFreehand = tree.pBranch->GetFreehandData();
    ASSERT_NE(pFreehand, nullptr);
    EXPECT_EQ(pFreehand->m_nTrimStyle, 0);
    // The cut is where the stroke crossed, as a distance along the skin's spine, and the next
    // compute ends the skin there.
    const float fSampled = tree.pBranch->GetLevelZero().m_fSampledLength;
    // Read before the compute below, which shortens the sampled length to the cut. For a length of
    // 10 the cut may lie between 3.5 and 6.5.
    ASSERT_GT(fSampled, 0.0f);
    EXPECT_NEAR(pFreehand->m_fTrimDistance, 0.5f * fSampled, 0.15f * fSampled);
    const float fTrim = pFreehand->m_fTrimDistance;
    // The stroke stores a distance and leaves the skin as it was; this compute makes the cut real,
    // so the checks on the spine points have to come after it.
    ASSERT_TRUE(tree.document.GetModel().ComputeHeadless(0));
    EXPECT_TRUE(tree.pBranch->IsTrimmed());
    ASSERT_FALSE(tree.pBranch->GetLevelZero().m_vSpinePoints.empty());
    EXPECT_NEAR(tree.pBranch->GetLevelZero().m_vSpinePoints.back().m_fLength, fTrim, 1e-3f * fSampled);
    EXPECT_NEAR(tree.pBranch->GetLevelZero().m_fSampledLength, fTrim, 1e-3f * fSampled);

    tree.app.m_bShift = true;
    // At a quarter of the spine the stroke crosses the part that the first cut left standing.
    // Without Shift it would be an ordinary cutting stroke.
    const SVector3 vecLower = tree.ScreenAt(0.25f);
    manipulator.StartStroke(int(vecLower.x) - 40, int(vecLower.y) - 40);
    manipulator.HandleGizmoMouse(tree.view, int(vecLower.x) + 40, int(vecLower.y) + 40, 80.0f, 80.0f);
    manipulator.MouseRelease(tree.view);
    EXPECT_EQ(tree.pBranch->GetFreehandData()->m_nTrimStyle, SNodeFreehandData::knTrimNone);

    // A click is no stroke.
    tree.app.m_astrUndo.clear();
    // Press and release without a move leave a single point and so no segment that could cross a
    // branch.
    manipulator.StartStroke(int(vecMiddle.x), int(vecMiddle.y));
    manipulator.MouseRelease(tree.view);
    EXPECT_TRUE(tree.app.m_astrUndo.empty());
}

// The IDs 1, 2 and 4 are given to other generators on the same trunk, which leaves 3 as the
// smallest gap.
TEST(CNodeManipulator, ClickPlacementTakesTheSmallestFreeId)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CTreeModel& model = tree.document.GetModel();
    for (int nId : {1, 2, 4})
    {
        CGenerator* pOther = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), tree.pTrunk));
        ASSERT_NE(pOther, nullptr);
        pOther->SetClickPlace(nId);
    }
    // 0 means that no ID has been given yet, so the generator is open to an automatic one.
    tree.pBranches->SetClickPlace(0);
    CNode* pTrunkNode = tree.pTrunk->GetNodes().front();
    // Asking for the ID also assigns it: the generator itself holds 3 afterwards.
    EXPECT_EQ(tree.manipulator.GetClickPlacementId(pTrunkNode), 3);
    EXPECT_EQ(tree.pBranches->GetClickPlace(), 3);
    // A chosen ID wins over the automatic one.
    tree.manipulator.SetNextClickId(7);
    EXPECT_EQ(tree.manipulator.GetClickPlacementId(pTrunkNode), 7);
}

// Transfers rigging from the top level to the lower ones, once with equal vertex counts and once
// with fewer vertices below, and traces which source vertex each target vertex got its values
// from.
TEST(CNodeManipulator, RiggingReachesEveryLevelAtEqualAndUnequalVertexCounts)
{
    for (const bool bFewerSegments : {false, true})
    {
        SCOPED_TRACE(bFewerSegments);
        SManipDragTree tree;
        ASSERT_NE(tree.pBranch, nullptr);
        CTreeModel& model = tree.document.GetModel();
        model.SetLodSettings(true, 3, std::array<ZelBezierSpline, 5>(), 1.0f, 0, 0.0f);
        if (bFewerSegments)
        {
            // Lower levels keep a fifth of the length segments.
            auto* pCurve = dynamic_cast<CSplineProperty*>(tree.pBranches->FindProperty(u"Dynamic LOD:Length segments"));
            ASSERT_NE(pCurve, nullptr);
            // The curve is made first because the next statement writes through the pointer to it.
            // The change then has to be announced and computed before the level meshes are built.
            pCurve->EnsureProfileCurve();
            *pCurve->GetProfileCurve() = ZelBezierSpline(1.0f, 0.3f, 0.2f, 0.3f);
            pCurve->ValueChanged();
            ASSERT_TRUE(model.ComputeHeadless(0));
        }
        // Builds the meshes of the lower levels; the transfer needs them as its targets.
        model.BuildLodGeometry(true);
        CNodeManipulator& manipulator = tree.manipulator;
        manipulator.SetTool(CNodeManipulator::knToolVertexEdit);
        manipulator.EnsureVertexEditData();
        SNodeVertexEdits* pSource = tree.pBranch->GetVertexEdits(0, 0, true);
        ASSERT_NE(pSource, nullptr);
        ASSERT_NE(pSource->m_pMesh, nullptr);
        ASSERT_EQ(pSource->RigRecs.size(), pSource->m_pMesh->m_uiNumVertices);
        // Marks every source vertex with its own number plus one, so the value found on a target
        // names its origin. Vertex 7 carries 8, and a strength of 0 is left to mean no source.
        for (std::size_t i = 0; i < pSource->RigRecs.size(); ++i)
            pSource->RigRecs[i].Strength = float(i + 1);

        manipulator.TransferRigging();
        // Index 2 is the last of the three levels set above.
        SNodeVertexEdits* pLowest = tree.pBranch->GetVertexEdits(0, 2, false);
        ASSERT_NE(pLowest, nullptr);
        ASSERT_NE(pLowest->m_pMesh, nullptr);
        const SSkinMesh& source = *pSource->m_pMesh;
        const SSkinMesh& target = *pLowest->m_pMesh;
        // Makes sure that the two runs really differ: the counts must be equal in the first and
        // unequal in the second.
        EXPECT_EQ(target.m_uiNumVertices == source.m_uiNumVertices, !bFewerSegments);
        ASSERT_EQ(pLowest->RigRecs.size(), target.m_uiNumVertices);
        // The straight distance between the spine's ends, used as the scale for the tolerance
        // below.
        const float fLength = (tree.pBranch->GetSpine().back().m_vecPosition -
                               tree.pBranch->GetSpine().front().m_vecPosition).Length();
        for (std::uint32_t v = 0; v < target.m_uiNumVertices; ++v)
        {
            // Reverses the marking: 8 means source vertex 7. A strength of 0 gives -1 and fails
            // the next check.
            const int nSource = int(pLowest->RigRecs[v].Strength) - 1;
            ASSERT_GE(nSource, 0) << v;
            ASSERT_LT(nSource, int(source.m_uiNumVertices));
            // With equal counts the vertices match one to one. Otherwise the numbers say nothing,
            // so the source has to be near in space: within 1 unit on a branch 5 units long.
            if (!bFewerSegments)
            {
                EXPECT_EQ(nSource, int(v));
            }
            else
            {
                EXPECT_LT((source.m_pVertices[nSource].m_vecPosition - target.m_pVertices[v].m_vecPosition).Length(),
                          0.2f * fLength)
                    << v;
            }
        }
    }
}

// Takes the selection through brush, Alt brush, click and select all, then deletes, with the undo
// list checked once at the end.
TEST(CNodeManipulator, VerticesAreSelectedByBrushAndClickThenDeleted)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    manipulator.SetTool(CNodeManipulator::knToolVertexEdit);
    manipulator.EnsureVertexEditData();
    // An index beyond the skins that exist falls back to 0 instead of being kept.
    manipulator.SetSkinIndex(99);
    EXPECT_EQ(manipulator.GetSkinIndex(), 0);
    const SVector3 vecMiddle = tree.ScreenAt(0.5f);

    tree.app.m_bSpaceDown = true;
    // The brush selects as soon as it begins; no movement is needed before the count rises.
    manipulator.BeginBrushSelect(tree.view, int(vecMiddle.x), int(vecMiddle.y));
    const int nBrushed = manipulator.GetSelectedVertexCount();
    EXPECT_GT(nBrushed, 0);
    // Alt takes vertices away again.
    tree.app.m_bAlt = true;
    EXPECT_TRUE(manipulator.IsBrushDeselect());
    // Same position and no movement, so Alt alone turns the brush from adding to removing. It is
    // still the same stroke, which is why the undo list has a single entry for it.
    manipulator.HandleGizmoMouse(tree.view, int(vecMiddle.x), int(vecMiddle.y), 0.0f, 0.0f);
    EXPECT_LT(manipulator.GetSelectedVertexCount(), nBrushed);
    tree.app.m_bAlt = false;
    tree.app.m_bSpaceDown = false;

    EXPECT_TRUE(manipulator.ClickPickVertices(int(vecMiddle.x), int(vecMiddle.y), tree.view));
    // Selecting everything records no step of its own: the list below goes straight from the click
    // to the deletion.
    manipulator.SelectAllVertices();
    EXPECT_GT(manipulator.GetSelectedVertexCount(), nBrushed);
    EXPECT_TRUE(manipulator.DeleteSelectedVertices());
    EXPECT_EQ(tree.app.m_astrUndo,
              (std::vector<std::string>{"Brush select", "Vertex select", "delete vertex"}));
}

TEST(CNodeManipulator, PaintStrokesRecordTheirLayerAndFillCoversTheNode)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    manipulator.SetTool(CNodeManipulator::knToolPaint);
    // Choosing the layer before the stroke decides which of the node's layers the paint and the
    // later fill go to.
    manipulator.SetPaintLayer(2);
    ASSERT_TRUE(tree.pBranch->CanPaintColors());
    manipulator.BeginPaintStroke();
    EXPECT_TRUE(manipulator.IsPaintStrokeActive());
    const SVector3 vecMiddle = tree.ScreenAt(0.5f);
    // A move of zero distance is enough for the brush to find the surface under the pointer.
    EXPECT_TRUE(manipulator.HandleGizmoMouse(tree.view, int(vecMiddle.x), int(vecMiddle.y), 0.0f, 0.0f));
    EXPECT_TRUE(manipulator.IsBrushHitValid());
    manipulator.MouseRelease(tree.view);
    EXPECT_FALSE(manipulator.IsPaintStrokeActive());
    EXPECT_EQ(tree.app.m_astrUndo, std::vector<std::string>{"Paint vertex colors"});

    const float afColor[3] = {0.25f, 0.5f, 0.75f};
    // The layers are then sampled at two unlike places, which shows that the fill is even. Green
    // has to be 0.5, the second value of the colour, and the alpha layer is full. The red layer
    // stays empty because it is not part of the chosen paint layer.
    manipulator.FillPaintLayer(afColor, 0.0f);
    const SNodeFreehandData* pData = tree.pBranch->GetFreehandData();
    ASSERT_NE(pData, nullptr);
    EXPECT_FLOAT_EQ(pData->m_aLayers[SNodeFreehandData::LAYER_PAINT_ALPHA].Sample(0.3f, 0.7f), 1.0f);
    EXPECT_FLOAT_EQ(pData->m_aLayers[SNodeFreehandData::LAYER_GREEN_PAINT].Sample(0.9f, 0.1f), 0.5f);
    EXPECT_FALSE(pData->m_aLayers[SNodeFreehandData::LAYER_RED].HasData());
    manipulator.ClearPaintLayer();
    EXPECT_FALSE(pData->m_aLayers[SNodeFreehandData::LAYER_PAINT_ALPHA].HasData());
}

// Compares the ring frames before and after the switch of axes, then looks at the help text shown
// for two kinds of handle.
TEST(CNodeManipulator, BendRingsTakeTheSpinesAxesInTheToggledSpaceAndPressesShowTheHandlesHelp)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    const SVector3 vecPress = tree.ScreenAt(0.6f);
    manipulator.HitTest(int(vecPress.x), int(vecPress.y), tree.view);
    // The pointer is kept across the layout update below, so the same handle is read with its old
    // frame first and its new one later.
    const SManipulatorHandle* pRing = manipulator.GetBuiltInHandle(CNodeManipulator::knBitBendZ);
    ASSERT_NE(pRing, nullptr);
    // The world's axes by default.
    EXPECT_NEAR(pRing->m_matFrame.GetRow(2).z, 1.0f, 1e-6f);

    // Q toggled: z runs along the spine from the ring centre, x across it.
    tree.app.m_bGizmoSpaceToggled = true;
    // The flag reaches the frames through this layout pass, so it has to run before they are read
    // again.
    manipulator.UpdateGizmoLayout(tree.view, false);
    const std::vector<SSpinePoint>& aSpine = tree.pBranch->GetSpine();
    // Finds the spine point nearest to the ring centre by rounding: with 11 points and a start of
    // 0.36, 3.6 + 0.5 is cut to 4. The following point must exist too, because the direction is
    // taken between the two.
    const std::size_t nStart = std::size_t(float(aSpine.size() - 1) * manipulator.GetSlideRangeStart() + 0.5f);
    ASSERT_LT(nStart + 1, aSpine.size());
    const SVector3 vecAlong = (aSpine[nStart + 1].m_vecPosition - aSpine[nStart].m_vecPosition).Normalized();
    const SMatrix3x3& matRing = pRing->m_matFrame;
    EXPECT_NEAR(matRing.GetRow(2).Dot(vecAlong), 1.0f, 1e-4f);
    EXPECT_NEAR(matRing.GetRow(0).Dot(vecAlong), 0.0f, 1e-4f);
    // In a right-handed frame x cross z is minus y, so a value of -1 shows that the three rows are
    // at right angles and not mirrored.
    EXPECT_NEAR(matRing.GetRow(1).Dot(matRing.GetRow(0).Cross(matRing.GetRow(2))), -1.0f, 1e-4f);
    // The other two rings use the same frame, with the spine's direction in row 2, rather than one
    // turned to suit their own axis.
    for (int nBit : {CNodeManipulator::knBitBendX, CNodeManipulator::knBitBendY})
        EXPECT_NEAR(manipulator.GetBuiltInHandle(nBit)->m_matFrame.GetRow(2).Dot(vecAlong), 1.0f, 1e-4f);

    // A press shows the help of the property behind the handle: the bend ring has none, a node
    // edit's handle names its property.
    manipulator.SetHoveredHandle(pRing);
    ASSERT_TRUE(manipulator.MousePress(tree.view, int(vecPress.x), int(vecPress.y)));
    manipulator.EndDrag();
    // One empty entry: help was asked for once and came back without text, which is different from
    // not being asked for at all.
    EXPECT_EQ(tree.app.m_astrHelp, std::vector<std::string>{""});
    manipulator.EnterNodeEditMode(false);
    // Filled in by hand with just a node and a property, so the help can be requested directly
    // without a press.
    SManipulatorHandle edit;
    edit.m_pNode = tree.pBranch;
    edit.m_pProperty = tree.pBranches->FindProperty(u"Generation:Absolute:Number");
    ASSERT_NE(edit.m_pProperty, nullptr);
    manipulator.ShowHandleHelp(edit);
    EXPECT_EQ(tree.app.m_astrHelp.back(), edit.m_pProperty->GetEditorName().toStdString());
}

TEST(CNodeManipulator, OnlyNodesOfKindsZeroAndTwoGetPropertyHandlesInNodeEditing)
{
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    CTreeModel& model = tree.document.GetModel();
    CNode* pStart = model.GetStartNode();
    ASSERT_NE(pStart, nullptr);
    // The rest rests on these two kinds, so they are confirmed first: 0 for the branch and 3 for
    // the start node.
    ASSERT_EQ(tree.pBranch->GetManipulatorKind(), 0);
    ASSERT_EQ(pStart->GetManipulatorKind(), 3);

    // A branch in node editing lists its property handles, and a press on one starts a drag.
    manipulator.EnterNodeEditMode(true);
    ASSERT_FALSE(manipulator.GetNodeHandles().empty());
    manipulator.SetHoveredHandle(&manipulator.GetNodeHandles().front());
    ASSERT_TRUE(manipulator.MousePress(tree.view, 10, 10));
    ASSERT_TRUE(manipulator.IsDragging());

    // The tree's start node, kind 3, ends that drag and lists nothing while node editing...
    model.SetEditedNode(pStart);
    // With an empty object list the edited node is what gets attached. The result is false because
    // no handles come of it, and the running drag and the hovered handle are dropped along with
    // the old list.
    EXPECT_FALSE(manipulator.Attach({}, 10, 10, tree.view));
    EXPECT_FALSE(manipulator.IsDragging());
    EXPECT_EQ(manipulator.GetHoveredHandle(), nullptr);
    EXPECT_TRUE(manipulator.GetNodeHandles().empty());
    // ...even when it is named in the object list.
    EXPECT_FALSE(manipulator.Attach({pStart}, 10, 10, tree.view));
    EXPECT_TRUE(manipulator.GetNodeHandles().empty());

    // Outside the edit modes the edited node shows its handles whatever its kind: the start
    // node's "Radius", "Roll" and "Sink".
    manipulator.LeaveEditMode();
    model.SetEditedNode(pStart);
    EXPECT_TRUE(manipulator.Attach({}, 10, 10, tree.view));
    std::vector<std::string> astrNames;
    // Collects the names in list order, so the comparison covers the order and the number of
    // handles as well as their names.
    for (const SManipulatorHandle& handle : manipulator.GetNodeHandles())
        astrNames.push_back(handle.m_strName.toStdString());
    EXPECT_EQ(astrNames, (std::vector<std::string>{"Radius", "Roll", "Sink"}));

    // Back on the branch, node editing lists its handles again.
    model.SetEditedNode(tree.pBranch);
    // Going back to the branch shows that the refusal depended on the node's kind and left node
    // editing usable.
    manipulator.EnterNodeEditMode(true);
    EXPECT_FALSE(manipulator.GetNodeHandles().empty());
}
