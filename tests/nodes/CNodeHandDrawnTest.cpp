/*
 * Checks the life of a node's hand-drawn record: making it from a stroke, fitting control points
 * to it, editing those, refitting, saving and clearing. A stroke is kept in world space, while its
 * fitted polygon is kept in the start frame stored beside it, so many tests use a quarter-turned
 * frame to expose a missed conversion. Polygon, offsets and styles are parallel arrays with 3n - 2
 * entries for n points, and edits have to change them together. Tests with a parent use a stub
 * whose attachment frame is set directly, which keeps the expected positions easy to work out.
 */
#include "nodes/CNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "mesh/PolylineFitting.h"
#include "nodes/SHandDrawnRecord.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/TestNode.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A parent whose attachment frame is fixed by the test.
class CFrameParent : public CTestNode
{
public:
    // The position and angle arguments are ignored, so a test can change a node's start
    // percentages without moving its attachment frame. Attachment and parent frame are the same
    // matrix.
    bool GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                            CGenerator* /*pGenerator*/, bool /*bFlag*/) override
    {
        vecPosition = m_vecPosition;
        matFrame = m_matFrame;
        matParentFrame = m_matFrame;
        fAttachValue = 0.0f;
        fAttachRadius = m_fRadius;
        return true;
    }
    float GetLength() const override { return m_fLength; }
    bool IsBranchMeshNode() const override { return m_bBranchMesh; }

    SVector3 m_vecPosition;
    SMatrix3x3 m_matFrame;
    float m_fRadius = 0.0f;
    float m_fLength = 0.0f;
    bool m_bBranchMesh = false;
};

// A hand-drawn node with its own resample settings.
class CDrawnNode : public CTestNode
{
public:
    // These two values stand for the node's current settings. The tests change them to tell a
    // refit, which reads them again, from a polygon left as it was.
    float GetResampleCurveFitScalar() const override { return m_fResampleScalar; }
    int GetResampleControlPointStyle() const override { return m_nResampleStyle; }

    float m_fResampleScalar = 1.0f;
    int m_nResampleStyle = 1;
};

// Rows (0, 1, 0), (-1, 0, 0), (0, 0, 1): a quarter turn about Z.
SMatrix3x3 QuarterTurn()
{
    SMatrix3x3 mat;
    mat.SetRow(0, SVector3(0.0f, 1.0f, 0.0f));
    mat.SetRow(1, SVector3(-1.0f, 0.0f, 0.0f));
    mat.SetRow(2, SVector3(0.0f, 0.0f, 1.0f));
    return mat;
}

// Needs at least two points, since the parameter runs from 0 to 1 in nPoints - 1 steps. The curve
// bends in all three axes, so a fit in the wrong frame gives different numbers.
std::vector<SVector3> Arc(int nPoints)
{
    std::vector<SVector3> aPoints;
    for (int i = 0; i < nPoints; ++i)
    {
        const float t = float(i) / float(nPoints - 1);
        aPoints.push_back(SVector3(std::sin(t * 2.0f), 0.5f * t, std::cos(t * 3.0f)));
    }
    return aPoints;
}

// Two control points: P0, out0, in1, P1.
std::vector<SVector3> TwoPointPolygon()
{
    return {SVector3(0, 0, 0), SVector3(0, 0, 1), SVector3(1, 0, 2), SVector3(2, 0, 2)};
}

// The x of an entry is its original index, so after a deletion the x values tell which entries are
// left.
std::vector<SVector3> Entries(int nCount)
{
    std::vector<SVector3> a;
    for (int i = 0; i < nCount; ++i)
        a.push_back(SVector3(float(i), 0.0f, 0.0f));
    return a;
}
} // namespace

TEST(CNodeHandDrawn, SetHandDrawnCreatesTheRecordOnceAndOffClearsIt)
{
    CFrameParent parent;
    parent.SetLocalSizeScalar(2.5f);
    CTestNode node;
    parent.AddChild(&node, true);

    node.SetHandDrawn(true, SVector3(1, 2, 3), QuarterTurn(), 0.6f, true);
    ASSERT_NE(node.m_pHandDrawn, nullptr);
    EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(1, 2, 3));
    EXPECT_EQ(node.m_pHandDrawn->m_matStart, QuarterTurn());
    // The expected inverse comes from the same Invert call, which is why an exact comparison is
    // possible.
    SMatrix3x3 matInverse = QuarterTurn();
    matInverse.Invert();
    EXPECT_EQ(node.m_pHandDrawn->m_matStartInverse, matInverse);
    EXPECT_EQ(node.m_pHandDrawn->m_fControlPointScalar, 0.6f);
    // The size scalar is taken from the parent at the moment of drawing, not from the arguments.
    EXPECT_EQ(node.m_pHandDrawn->m_fStartSizeScalar, 2.5f);
    EXPECT_TRUE(node.m_pHandDrawn->m_vHandDrawnPoints.empty());

    // Switching on a second time must not touch the existing record, so the position (9, 9, 9) is
    // dropped.
    node.SetHandDrawn(true, SVector3(9, 9, 9), SMatrix3x3(), 0.1f, true);
    EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(1, 2, 3));

    node.SetHandDrawn(false, SVector3(), SMatrix3x3(), 0.0f, true);
    EXPECT_EQ(node.m_pHandDrawn, nullptr);
    EXPECT_FALSE(node.ClearHandDrawn());
    // The node is declared after its parent and so is destroyed first. It is detached here while
    // both still exist.
    parent.RemoveChild(&node, true);
}

// The given scalar is divided by the node's resample scalar before it is stored: 0.75 / 2 = 0.375.
// That replaces the 1.0 from SetHandDrawn and is also the value the fit uses. The stroke itself is
// stored unchanged in world space.
TEST(CNodeHandDrawn, DrawnPointsAreFittedInTheStartFrameWithTheNewCurveFit)
{
    CDrawnNode node;
    node.m_fResampleScalar = 2.0f;
    node.SetHandDrawn(true, SVector3(1, 0, 0), QuarterTurn(), 1.0f, true);
    const std::vector<SVector3> aStroke = Arc(40);
    node.SetHandDrawnPoints(aStroke, 0.75f, 2);

    const SHandDrawnRecord& record = *node.m_pHandDrawn;
    EXPECT_EQ(record.m_fControlPointScalar, 0.375f);
    EXPECT_EQ(record.m_vHandDrawnPoints, aStroke);
    std::vector<SVector3> aLocal;
    for (const SVector3& p : aStroke)
        aLocal.push_back(record.m_matStartInverse.Transform(p - SVector3(1, 0, 0)));
    std::vector<SVector3> aExpected;
    FitControlPointsToPolyline(aExpected, aLocal, 0.375f, 2, false);
    EXPECT_EQ(record.m_vTransformedControlPoints, aExpected);
    // The style is written for each entry of the polygon, handles included, so the array has the
    // polygon's length and not the number of points.
    EXPECT_EQ(record.m_vControlPointStyles, std::vector<std::int32_t>(aExpected.size(), 2));
    EXPECT_EQ(record.m_vTransformedControlPoints.size() % 3, 1u);
}

// A refit multiplies the stored scalar by the node's resample scalar again, 0.375 x 2 = 0.75, and
// leaves the stored value alone, so repeated refits do not drift. The start frame is the identity
// at the origin, so the stroke can be fitted here without conversion.
TEST(CNodeHandDrawn, RefitNeedsABuiltRecordWithAStroke)
{
    CDrawnNode node;
    node.m_fResampleScalar = 2.0f;
    node.m_nResampleStyle = 0;
    node.SetHandDrawn(true, SVector3(), SMatrix3x3(), 1.0f, true);
    node.SetHandDrawnPoints(Arc(60), 0.75f, 2);
    const std::vector<SVector3> aFitted = node.m_pHandDrawn->m_vTransformedControlPoints;

    // Never built: no refit.
    node.RefitHandDrawn();
    // The node now asks for style 0, so styles still at 2 prove that the refit did not run.
    EXPECT_EQ(node.m_pHandDrawn->m_vControlPointStyles, std::vector<std::int32_t>(aFitted.size(), 2));

    node.m_pHandDrawn->m_bBuilt = true;
    node.RefitHandDrawn();
    std::vector<SVector3> aExpected;
    FitControlPointsToPolyline(aExpected, Arc(60), 0.75f, 0, false);
    EXPECT_EQ(node.m_pHandDrawn->m_vTransformedControlPoints, aExpected);
    EXPECT_EQ(node.m_pHandDrawn->m_vControlPointStyles, std::vector<std::int32_t>(aExpected.size(), 0));
    EXPECT_EQ(node.m_pHandDrawn->m_fControlPointScalar, 0.375f);

    // Built, but the stroke is empty.
    node.m_pHandDrawn->m_vHandDrawnPoints.clear();
    // A polygon that does not come from the stroke is put in, so any refit from the empty stroke
    // would show.
    node.m_pHandDrawn->m_vTransformedControlPoints = TwoPointPolygon();
    node.RefitHandDrawn();
    EXPECT_EQ(node.m_pHandDrawn->m_vTransformedControlPoints, TwoPointPolygon());
}

// Once control points have been dragged, the old stroke no longer describes the curve, and
// refitting from it would lose the edit. The polygon with its offsets is therefore sampled into a
// new stroke first, and that stroke is fitted.
TEST(CNodeHandDrawn, RefitOfAnEditedRecordBakesTheDraggedPolygonIntoTheStroke)
{
    CDrawnNode node;
    node.SetHandDrawn(true, SVector3(5, 5, 5), QuarterTurn(), 1.0f, true);
    SHandDrawnRecord& record = *node.m_pHandDrawn;
    record.m_vHandDrawnPoints = Arc(30);
    record.m_vTransformedControlPoints = TwoPointPolygon();
    record.m_vControlPointOffsets = {SVector3(), SVector3(1, 0, 0), SVector3(), SVector3(0, 0, 1)};
    record.m_bBuilt = true;
    record.m_bControlPointsEdited = 1;
    node.RefitHandDrawn();

    // No parent: the polygon with its offsets is the world polygon, and the start frame is reset.
    std::vector<SVector3> aWorld = {SVector3(0, 0, 0), SVector3(1, 0, 1), SVector3(1, 0, 2), SVector3(2, 0, 3)};
    SHandDrawnRecord expected;
    // The new stroke has as many points as the old one, 30, and not a number derived from the
    // polygon.
    ResampleBezierPoints(aWorld, 30, expected);
    EXPECT_EQ(record.m_vHandDrawnPoints, expected.m_vHandDrawnPoints);
    EXPECT_EQ(record.m_vecStartPos, SVector3());
    EXPECT_EQ(record.m_matStart, SMatrix3x3());
    // The offsets are now part of the stroke. Flag and offsets have to go together, or the next
    // refit would add the same drag again.
    EXPECT_EQ(record.m_bControlPointsEdited, 0);
    EXPECT_TRUE(record.m_vControlPointOffsets.empty());
    std::vector<SVector3> aFit;
    FitControlPointsToPolyline(aFit, expected.m_vHandDrawnPoints, 1.0f, 1, false);
    EXPECT_EQ(record.m_vTransformedControlPoints, aFit);

    // An edited record whose polygon is too short keeps its flag and its stroke.
    record.m_bControlPointsEdited = 1;
    // One entry is a single control point without a segment, so there is nothing to sample. The
    // flag staying at 1 keeps the edit pending.
    record.m_vTransformedControlPoints = {SVector3()};
    const std::vector<SVector3> aStroke = record.m_vHandDrawnPoints;
    node.RefitHandDrawn();
    EXPECT_EQ(record.m_bControlPointsEdited, 1);
    EXPECT_EQ(record.m_vHandDrawnPoints, aStroke);
}

// The stroke starts at the parent's attachment position, and the passed (4, 4, 4) does not enter
// the result here. It rises along z to 3 x 2.0 = 6. Twenty points make 19 steps, so point 0 is at
// height 0 and point 19 at exactly 6.
TEST(CNodeHandDrawn, DefaultStrokeUnderTheRootRisesThreeTreeSizes)
{
    CFrameParent parent;
    parent.SetLocalSizeScalar(2.0f);
    parent.m_vecPosition = SVector3(1, 1, 0);
    CTestNode node;
    parent.AddChild(&node, true);
    node.CreateDefaultHandDrawn(SVector3(4, 4, 4), 0.5f, SVector3(1, 0, 0));

    ASSERT_NE(node.m_pHandDrawn, nullptr);
    const std::vector<SVector3>& aStroke = node.m_pHandDrawn->m_vHandDrawnPoints;
    ASSERT_EQ(aStroke.size(), 20u);
    for (size_t i = 0; i < aStroke.size(); ++i)
        ExpectVectorNear(aStroke[i], SVector3(1.0f, 1.0f, 6.0f * float(i) / 19.0f));
    EXPECT_EQ(node.m_pHandDrawn->m_fStartSizeScalar, 2.0f);
    EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(1, 1, 0));
    EXPECT_FALSE(node.m_pHandDrawn->m_vTransformedControlPoints.empty());
    parent.RemoveChild(&node, true);
}

// The offset is the first point seen from the parent, measured along the rows of its frame. From
// (1, 2, 3) to (2, 2, 3) is (1, 0, 0), which is -1 along the row (-1, 0, 0) and hence (0, -1, 0).
// For the mesh parent the difference from the origin is (2, 2, 3), which becomes (2, -2, 3).
TEST(CNodeHandDrawn, StrokeFromAParentFrameRemembersTheOffsetOfItsFirstPoint)
{
    struct SCase
    {
        bool m_bBranchMesh;
        SVector3 m_vecExpectedOffset;
    };
    // The mesh parent starts at its own start position, the origin; the other at (1, 2, 3).
    const SCase aCases[] = {{false, SVector3(0, -1, 0)}, {true, SVector3(2, -2, 3)}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_bBranchMesh);
        CFrameParent parent;
        parent.m_vecPosition = SVector3(1, 2, 3);
        parent.m_matFrame = QuarterTurn();
        parent.m_bBranchMesh = c.m_bBranchMesh;
        parent.m_matStartFrame = QuarterTurn();
        CTestNode node;
        parent.AddChild(&node, true);

        // A single point has no direction to follow, so no record is made and the node stays as it
        // was. Two failures are told apart by checking this before the real stroke.
        node.CreateHandDrawnFromStroke({SVector3(2, 2, 3)}, 1.0f);
        EXPECT_EQ(node.m_pHandDrawn, nullptr);
        node.CreateHandDrawnFromStroke({SVector3(2, 2, 3), SVector3(2, 2, 4), SVector3(2, 3, 5)}, 1.0f);
        ASSERT_NE(node.m_pHandDrawn, nullptr);
        EXPECT_TRUE(node.m_pHandDrawn->m_bAllowFirstControlPointToMove);
        EXPECT_TRUE(node.GetHandDrawnLock());
        EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(2, 2, 3));
        EXPECT_EQ(node.m_pHandDrawn->m_matStart, QuarterTurn());
        ExpectVectorNear(node.m_pHandDrawn->m_vecOffset, c.m_vecExpectedOffset);
        EXPECT_EQ(node.TestState(CNode::NS_PARENT_GENERATION), c.m_bBranchMesh);

        // Moving the start recomputes the offset against the same parent frame. From (1, 2, 3) to
        // (1, 3, 3) is (0, 1, 0), which lies along the first row and gives (1, 0, 0). The stroke
        // keeps its three points.
        node.MoveHandDrawnStart(SVector3(1, 3, 3));
        EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(1, 3, 3));
        ExpectVectorNear(node.m_pHandDrawn->m_vecOffset, c.m_bBranchMesh ? SVector3(3, -1, 3) : SVector3(1, 0, 0));
        EXPECT_EQ(node.m_pHandDrawn->m_vHandDrawnPoints.size(), 3u);
        parent.RemoveChild(&node, true);
    }
}

// The sum of angle and rotation edit is wrapped into 0 to 1: 1.25 becomes 0.25 and -0.25 becomes
// 0.75, while exactly 1 stays 1. The 1e30 case guards against wrapping by repeated subtraction,
// which would never end because 1e30f - 1 is still 1e30f.
TEST(CNodeHandDrawn, UpdateFoldsTheEditsIntoTheStartValuesAndEmptiesTheStroke)
{
    struct SCase
    {
        float m_fAngle;
        float m_fRotationEdit;
        float m_fExpectedAngle;
    };
    const SCase aCases[] = {{0.5f, 0.75f, 0.25f}, {0.25f, -0.5f, 0.75f}, {0.5f, 0.5f, 1.0f}, {0.0f, 1e30f, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fRotationEdit);
        CFrameParent parent;
        parent.m_vecPosition = SVector3(0, 0, 7);
        parent.m_matFrame = QuarterTurn();
        CTestNode node;
        parent.AddChild(&node, true);
        node.SetHandDrawn(true, SVector3(), SMatrix3x3(), 1.0f, true);
        node.SetHandDrawnPoints(Arc(20), 1.0f, 1);
        node.m_fAbsoluteStartPercent = 0.9f;
        node.m_fAngleStartPercent = c.m_fAngle;
        // The start percentage is clamped and not wrapped: 0.9 + 0.3 = 1.2 ends at 1. Both
        // relative percentages have to follow it.
        node.SetCommonEdit(CNode::CE_POSITION, 0.3f);
        node.SetCommonEdit(CNode::CE_ROTATION, c.m_fRotationEdit);

        node.UpdateHandDrawn();
        EXPECT_EQ(node.m_fAbsoluteStartPercent, 1.0f);
        EXPECT_EQ(node.m_fRelativeStartPercent, 1.0f);
        EXPECT_EQ(node.m_fRelativeStartPercentForParentCurve, 1.0f);
        EXPECT_EQ(node.m_fAngleStartPercent, c.m_fExpectedAngle);
        // The start is read anew from the parent's attachment frame. The old stroke and its
        // polygon belonged to the former start, so both are emptied.
        EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(0, 0, 7));
        EXPECT_EQ(node.m_pHandDrawn->m_matStart, QuarterTurn());
        EXPECT_TRUE(node.m_pHandDrawn->m_vHandDrawnPoints.empty());
        EXPECT_TRUE(node.m_pHandDrawn->m_vTransformedControlPoints.empty());
        // Folding reads the rotation edit but does not reset it.
        EXPECT_EQ(node.GetCommonEditValue(CNode::CE_ROTATION), c.m_fRotationEdit);
        parent.RemoveChild(&node, true);
    }
}

// With NS_PARENT_GENERATION set, the start comes from the parent's own start position and frame.
// The stub's attachment frame is left at the origin, so using it by mistake would give (0, 0, 0).
// Both percentages drop from 0.5 to 0, as a place along the parent has no meaning then.
TEST(CNodeHandDrawn, UpdateOnAMeshParentStartsAtTheParentsStart)
{
    CFrameParent parent;
    parent.m_vecStartPosition = SVector3(3, 0, 0);
    parent.m_matStartFrame = QuarterTurn();
    CTestNode node;
    parent.AddChild(&node, true);
    node.SetState(CNode::NS_PARENT_GENERATION, true);
    node.SetHandDrawn(true, SVector3(), SMatrix3x3(), 1.0f, true);
    node.m_fAbsoluteStartPercent = 0.5f;
    node.m_fAngleStartPercent = 0.5f;
    node.UpdateHandDrawn();
    EXPECT_EQ(node.m_fAbsoluteStartPercent, 0.0f);
    EXPECT_EQ(node.m_fAngleStartPercent, 0.0f);
    EXPECT_EQ(node.m_pHandDrawn->m_vecStartPos, SVector3(3, 0, 0));
    EXPECT_EQ(node.m_pHandDrawn->m_matStart, QuarterTurn());
    parent.RemoveChild(&node, true);
}

TEST(CNodeHandDrawn, WorldPointsFollowTheParentsCurrentFrame)
{
    CFrameParent parent;
    CTestNode node;
    parent.AddChild(&node, true);
    node.SetHandDrawn(true, SVector3(1, 0, 0), SMatrix3x3(), 1.0f, true);
    // Seen from the recorded start (1, 0, 0) these are (0, 0, 0), (1, 0, 0) and (0, 0, 3). The
    // parent's present frame turns the second into (0, 1, 0), and its position then adds 10 to
    // each z.
    node.m_pHandDrawn->m_vHandDrawnPoints = {SVector3(1, 0, 0), SVector3(2, 0, 0), SVector3(1, 0, 3)};
    // The parent has since turned a quarter and moved.
    parent.m_vecPosition = SVector3(0, 0, 10);
    parent.m_matFrame = QuarterTurn();
    std::vector<SVector3> aWorld;
    node.GetHandDrawnPointsWorld(aWorld);
    ASSERT_EQ(aWorld.size(), 3u);
    ExpectVectorNear(aWorld[0], SVector3(0, 0, 10));
    ExpectVectorNear(aWorld[1], SVector3(0, 1, 10));
    ExpectVectorNear(aWorld[2], SVector3(0, 0, 13));
    parent.RemoveChild(&node, true);
}

// Control points sit at entries 0, 3, 6 and so on, with their handles on either side. Removing a
// middle point takes entries 2 to 4. An end point also takes the neighbour's handle that faced it,
// so entries 0 to 2 or 4 to 6 go. Three entries leave each time, which keeps the 3n - 2 layout.
TEST(CNodeHandDrawn, DeletingAControlPointTakesItsHandlesAlong)
{
    struct SCase
    {
        int m_nEntries;
        int m_nDeleted;
        std::vector<float> m_afRemaining; // x of each remaining entry
    };
    const SCase aCases[] = {
        {7, 0, {3, 4, 5, 6}},                   // the first point: the old second point leads
        {7, 6, {0, 1, 2, 3}},                   // the last point
        {10, 3, {0, 1, 5, 6, 7, 8, 9}},         // a middle point with both handles
        {7, 9, {0, 1, 2, 3, 4, 5, 6}},          // past the end: nothing
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nDeleted);
        CTestNode node;
        node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        node.m_pHandDrawn->m_vTransformedControlPoints = Entries(c.m_nEntries);
        node.m_pHandDrawn->m_vControlPointOffsets = Entries(c.m_nEntries);
        node.m_pHandDrawn->m_vControlPointStyles.assign(size_t(c.m_nEntries), 2);
        // Deleting takes two calls: the first names the entry and the second carries out the
        // removal. The marks must be empty afterwards, or a later removal would act on entries
        // that have since moved.
        node.DeleteControlPoints(c.m_nDeleted, nullptr);
        node.RemoveSelectedHandDrawnPoints();
        std::vector<SVector3> aExpected;
        for (float x : c.m_afRemaining)
            aExpected.push_back(SVector3(x, 0, 0));
        EXPECT_EQ(node.m_pHandDrawn->m_vTransformedControlPoints, aExpected);
        EXPECT_EQ(node.m_pHandDrawn->m_vControlPointOffsets, aExpected);
        EXPECT_EQ(node.m_pHandDrawn->m_vControlPointStyles.size(), aExpected.size());
        EXPECT_TRUE(node.m_pHandDrawn->m_vDeleteMarks.empty());
    }
}

// Four entries are two points, the least that still forms a segment. Removing one is refused as a
// whole: the polygon stays and the user gets a warning.
TEST(CNodeHandDrawn, TheLastTwoControlPointsCannotBeDeleted)
{
    CCaptureConsoleApp app;
    CTestNode node;
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    node.m_pHandDrawn->m_vTransformedControlPoints = TwoPointPolygon();
    node.DeleteControlPoints(3, nullptr);
    node.RemoveSelectedHandDrawnPoints();
    EXPECT_EQ(node.m_pHandDrawn->m_vTransformedControlPoints, TwoPointPolygon());
    EXPECT_EQ(app.TakeText(), "<warning> The last two control points cannot be deleted (delete the node instead).\n");
}

// Inside a segment the new entries lie at 0.2, 0.5 and 0.8 of the way from one handle to the
// other. At the end they lie at 0.4, 1 and 1.6 times P1 - P0 beyond P1: first P1's new out-handle,
// then the in-handle, then the new end point at (5.2, 0, 5.2). Three entries are added either way,
// so 4 become 7.
TEST(CNodeHandDrawn, InsertingAControlPointSplitsASegmentOrExtendsTheEnd)
{
    struct SCase
    {
        int m_nEntry;
        std::vector<SVector3> m_aExpected;
    };
    const SCase aCases[] = {
        // After the first point: the new point midway between P0's out-handle and P1's in-handle.
        {0,
         {SVector3(0, 0, 0), SVector3(0, 0, 1), SVector3(0.2f, 0, 1.2f), SVector3(0.5f, 0, 1.5f),
          SVector3(0.8f, 0, 1.8f), SVector3(1, 0, 2), SVector3(2, 0, 2)}},
        // After the last point: beyond the end along P1 - P0 = (2, 0, 2).
        {3,
         {SVector3(0, 0, 0), SVector3(0, 0, 1), SVector3(1, 0, 2), SVector3(2, 0, 2), SVector3(2.8f, 0, 2.8f),
          SVector3(4, 0, 4), SVector3(5.2f, 0, 5.2f)}},
        // An entry the polygon no longer has.
        {12, TwoPointPolygon()},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nEntry);
        CTestNode node;
        node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        node.m_pHandDrawn->m_vTransformedControlPoints = TwoPointPolygon();
        node.m_pHandDrawn->m_vControlPointStyles.assign(4, 2);
        node.InsertControlPoint(c.m_nEntry);
        const std::vector<SVector3>& aResult = node.m_pHandDrawn->m_vTransformedControlPoints;
        ASSERT_EQ(aResult.size(), c.m_aExpected.size());
        for (size_t i = 0; i < aResult.size(); ++i)
            ExpectVectorNear(aResult[i], c.m_aExpected[i]);
        EXPECT_EQ(node.m_pHandDrawn->m_vControlPointStyles.size(), aResult.size());
        // A polygon that was never dragged has no offsets, and inserting must not create them.
        EXPECT_TRUE(node.m_pHandDrawn->m_vControlPointOffsets.empty());
    }
}

// The dragged out-handle is (0, 0, 1) + (0, 0, -1) = (0, 0, 0) and the in-handle (1, 0, 2) + (-1,
// 0, 0) = (0, 0, 2). The new entries at 0.2, 0.5 and 0.8 between them are z = 0.4, 1.0 and 1.6.
// Using the undragged handles would put them off the visible curve.
TEST(CNodeHandDrawn, InsertedPointsStartFromTheDraggedHandles)
{
    CTestNode node;
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    node.m_pHandDrawn->m_vTransformedControlPoints = TwoPointPolygon();
    node.m_pHandDrawn->m_vControlPointOffsets = {SVector3(), SVector3(0, 0, -1), SVector3(-1, 0, 0), SVector3()};
    node.m_pHandDrawn->m_vControlPointStyles = {2, 2, 2, 2};
    node.InsertControlPoint(0);
    // A = (0, 0, 0) and Z = (0, 0, 2) with their offsets.
    const std::vector<SVector3>& aResult = node.m_pHandDrawn->m_vTransformedControlPoints;
    ASSERT_EQ(aResult.size(), 7u);
    ExpectVectorNear(aResult[2], SVector3(0, 0, 0.4f));
    ExpectVectorNear(aResult[3], SVector3(0, 0, 1.0f));
    ExpectVectorNear(aResult[4], SVector3(0, 0, 1.6f));
    // The three new entries get zero offsets, because the drag is already in their positions. The
    // old entries keep theirs, moved along to their new indices, and the new styles are 0.
    EXPECT_EQ(node.m_pHandDrawn->m_vControlPointOffsets,
              (std::vector<SVector3>{SVector3(), SVector3(0, 0, -1), SVector3(), SVector3(), SVector3(),
                                     SVector3(-1, 0, 0), SVector3()}));
    EXPECT_EQ(node.m_pHandDrawn->m_vControlPointStyles, (std::vector<std::int32_t>{2, 2, 0, 0, 0, 2, 2}));

    // A node that was never drawn has no polygon to insert into, and the call must not create a
    // record.
    CTestNode plain;
    plain.InsertControlPoint(0);
    EXPECT_EQ(plain.m_pHandDrawn, nullptr);
}

// The floats are compared exactly after passing through text, so the writer has to put out enough
// digits to restore each value. Every array gets values that differ from its defaults, which would
// reveal a field that is skipped.
TEST(CNodeHandDrawn, RecordRoundTripsThroughTheExtraElement)
{
    CTestNode node;
    node.SetHandDrawn(true, SVector3(1, 2, 3), QuarterTurn(), 0.5f, true);
    SHandDrawnRecord& record = *node.m_pHandDrawn;
    record.m_vHandDrawnPoints = Arc(9);
    record.m_vTransformedControlPoints = TwoPointPolygon();
    record.m_vControlPointOffsets = {SVector3(0.5f, 0, 0), SVector3(), SVector3(), SVector3(0, -0.25f, 0)};
    record.m_vControlPointStyles = {0, 1, 2, 1};
    record.m_vecOffset = SVector3(0.1f, 0.2f, 0.3f);
    record.m_fStartSizeScalar = 1.5f;
    record.m_bAllowFirstControlPointToMove = true;
    record.m_bBuilt = true;
    // This value belongs to the node and not to the record, but it travels in the same element.
    node.m_fAngleStartPercent = 0.25f;

    ZelMasterXMLInterface writer;
    writer.NewDocument("Extra", "");
    node.WriteExtraXml(writer);
    const std::string strText = writer.SaveToString();

    // The copy starts without a record, so reading has to create one.
    CTestNode copy;
    ZelMasterXMLInterface reader;
    ASSERT_TRUE(reader.LoadFromString(strText));
    copy.ReadExtraXml(reader);
    ASSERT_NE(copy.m_pHandDrawn, nullptr);
    const SHandDrawnRecord& read = *copy.m_pHandDrawn;
    EXPECT_EQ(read.m_vHandDrawnPoints, record.m_vHandDrawnPoints);
    EXPECT_EQ(read.m_vTransformedControlPoints, record.m_vTransformedControlPoints);
    EXPECT_EQ(read.m_vControlPointOffsets, record.m_vControlPointOffsets);
    EXPECT_EQ(read.m_vControlPointStyles, record.m_vControlPointStyles);
    EXPECT_EQ(read.m_vecStartPos, record.m_vecStartPos);
    EXPECT_EQ(read.m_matStart, record.m_matStart);
    EXPECT_EQ(read.m_matStartInverse, record.m_matStartInverse);
    EXPECT_EQ(read.m_vecOffset, record.m_vecOffset);
    EXPECT_EQ(read.m_fStartSizeScalar, 1.5f);
    EXPECT_EQ(read.m_fControlPointScalar, 0.5f);
    EXPECT_TRUE(read.m_bAllowFirstControlPointToMove);
    // Neither the built flag nor the edit state travels.
    EXPECT_FALSE(read.m_bBuilt);
    EXPECT_EQ(copy.m_fAngleStartPercent, 0.25f);
}

// A valid document is saved once, and then just the stored entry count is changed while the four
// written entries stay. A count of 1 fits the layout and reads the first entry alone; 2 and 3 do
// not fit and are refused.
TEST(CNodeHandDrawn, PolygonOutOfLayoutIsRefused)
{
    struct SCase
    {
        int m_nCount;
        bool m_bAccepted;
    };
    // 3n - 2 entries: 1, 4, 7, ...
    const SCase aCases[] = {{1, true}, {2, false}, {3, false}, {4, true}};
    CTestNode source;
    source.SetHandDrawn(true, SVector3(1, 2, 3), SMatrix3x3(), 0.5f, true);
    source.m_pHandDrawn->m_vTransformedControlPoints = TwoPointPolygon();
    ZelMasterXMLInterface writer;
    writer.NewDocument("Extra", "");
    source.WriteExtraXml(writer);
    const std::string strGood = writer.SaveToString();
    const std::string strOpen = "<NumTransformedControlPoints>";
    const size_t nStart = strGood.find(strOpen);
    ASSERT_NE(nStart, std::string::npos);
    // The digits end at the next tag, so the replacement works whatever their number.
    const size_t nEnd = strGood.find('<', nStart + strOpen.size());

    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nCount);
        std::string strText = strGood;
        strText.replace(nStart + strOpen.size(), nEnd - nStart - strOpen.size(), std::to_string(c.m_nCount));
        CCaptureConsoleApp app;
        CTestNode drawn;
        drawn.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        // A polygon with seven entries differs from anything the document can deliver, so keeping
        // it can be told from reading it.
        drawn.m_pHandDrawn->m_vTransformedControlPoints = Entries(7);
        ZelMasterXMLInterface reader;
        ASSERT_TRUE(reader.LoadFromString(strText));
        drawn.ReadExtraXml(reader);
        ASSERT_NE(drawn.m_pHandDrawn, nullptr);
        const std::vector<SVector3>& aPolygon = drawn.m_pHandDrawn->m_vTransformedControlPoints;
        if (c.m_bAccepted)
        {
            const std::vector<SVector3> aWritten = TwoPointPolygon();
            EXPECT_EQ(aPolygon, std::vector<SVector3>(aWritten.begin(), aWritten.begin() + c.m_nCount));
            EXPECT_EQ(app.TakeText(), "");
        }
        else
        {
            // The record keeps the polygon it had.
            EXPECT_EQ(aPolygon, Entries(7));
            EXPECT_EQ(app.TakeText(), "<error>[TestNode] 'TransformedControlPoints' is damaged or truncated.  It was "
                                      "not read.\n");
        }
        // Refusing the polygon does not stop the reading: the start position is taken from the
        // document in each case.
        EXPECT_EQ(drawn.m_pHandDrawn->m_vecStartPos, SVector3(1, 2, 3));
    }
}

TEST(CNodeHandDrawn, DrawingSwitchesForcesOffAndClearingSwitchesThemOn)
{
    CTestNode node;
    // Without its edit properties the node has no switch to turn.
    node.SetHandDrawnFlag();
    // The switch is a property that exists only after this call. Before it, the first
    // SetHandDrawnFlag had nothing to turn and simply had to return.
    node.CreateCommonEditProperties(node.GetPropertyTemplates());
    ZelProperty* pAllow = node.FindProperty(QStringLiteral("Forces:Allow forces"));
    ASSERT_NE(pAllow, nullptr);
    // Set to true by hand, so the false seen after the next call can come from that call alone.
    pAllow->SetBool(true);
    node.SetHandDrawnFlag();
    EXPECT_FALSE(pAllow->GetBool());

    node.SetHandDrawn(true, SVector3(), SMatrix3x3(), 1.0f, false);
    // The return value is false although a record is dropped here, just as it is when there was
    // none. It does not tell whether a record existed, so the pointer is checked separately.
    EXPECT_FALSE(node.ClearHandDrawn());
    EXPECT_EQ(node.m_pHandDrawn, nullptr);
    EXPECT_TRUE(pAllow->GetBool());
}
