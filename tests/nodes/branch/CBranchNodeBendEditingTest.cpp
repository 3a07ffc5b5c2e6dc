/*
 * Exercises the freehand bend and twist editing of a branch, along with the spine queries and the
 * XML storage that go with it. Most cases build a branch on a straight spine, send it edits, then
 * read the stored records and the index that counts how many of them are in effect. An edit with
 * the press flag set opens a new record, while a later one without it can update the last. The
 * closing case writes the records to XML text and loads them into a second branch for comparison.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "nodes/SFreehandBend.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Lifts two inherited members to public so that tests can set them directly, and gives each branch
// a known spine. With the defaults the points lie at Z 0, 1, 2, 3 and 4, so a fraction times 4 is
// a height.
class CBendBranch : public CBranchNode
{
public:
    using CNode::m_pHandDrawn;
    using CNode::m_vecStartPosition;

    // The first-pass spine up Z, nPoints points over fLength.
    explicit CBendBranch(int nPoints = 5, float fLength = 4.0f) { GetSpine() = StraightSpine(nPoints, fLength, 1, 1); }
    // Dereferences the freehand data unchecked, so it must exist before the call.
    const std::vector<SFreehandBend>& Bends() const { return GetFreehandData()->m_aBends; }
};

// Floats are compared exactly, with no tolerance. A field added to the record needs a line here
// too, or the twist and round-trip cases will not notice a difference in it.
void ExpectSameBend(const SFreehandBend& a, const SFreehandBend& b)
{
    EXPECT_EQ(a.m_fPivot, b.m_fPivot);
    EXPECT_EQ(a.m_fGrab, b.m_fGrab);
    EXPECT_EQ(a.m_fCurvature, b.m_fCurvature);
    EXPECT_EQ(a.m_fTwist, b.m_fTwist);
    EXPECT_EQ(a.m_bTwist, b.m_bTwist);
    EXPECT_EQ(a.m_bShift, b.m_bShift);
    EXPECT_EQ(a.m_matStartWhenApplied, b.m_matStartWhenApplied);
    EXPECT_EQ(a.m_matInverseWhenApplied, b.m_matInverseWhenApplied);
    EXPECT_EQ(a.m_vecStartPos, b.m_vecStartPos);
    EXPECT_EQ(a.m_vecGrabAtBend, b.m_vecGrabAtBend);
    EXPECT_EQ(a.m_vecBendPos, b.m_vecBendPos);
    EXPECT_EQ(a.m_matPivotWhenApplied, b.m_matPivotWhenApplied);
    EXPECT_EQ(a.m_matPivotInverseWhenApplied, b.m_matPivotInverseWhenApplied);
    EXPECT_EQ(a.m_vecPivotPosWhenApplied, b.m_vecPivotPosWhenApplied);
}
} // namespace

TEST(CBranchNodeBendEditing, ADragUpdatesOneRecordAndAPressStartsAnother)
{
    CBendBranch node;
    const SVector3 vecGrab(0, 0, 3);
    node.ApplyBend(0.25f, 0.75f, vecGrab, SVector3(1, 0, 3), true, 0.5f, false);
    node.ApplyBend(0.25f, 0.75f, vecGrab, SVector3(2, 0, 3), false, 0.5f, false);
    ASSERT_EQ(node.Bends().size(), 1u);
    EXPECT_EQ(node.GetFreehandData()->m_nCurrentBendIndex, 1);
    // Refers into the vector, so it may only be read until the next edit, which can grow the
    // vector and move its elements.
    const SFreehandBend& bend = node.Bends().front();
    EXPECT_EQ(bend.m_vecBendPos, SVector3(2, 0, 3));
    EXPECT_EQ(bend.m_vecGrabAtBend, vecGrab);
    EXPECT_FALSE(bend.m_bTwist);
    // The pivot frame runs along the spine at point trunc(4 x 0.25 + 0.5) = 1.
    ExpectVectorNear(bend.m_vecPivotPosWhenApplied, SVector3(0, 0, 1), 1e-6f);
    ExpectVectorNear(bend.m_matPivotWhenApplied.GetRow(2), SVector3(0, 0, 1), 1e-6f);

    // Same grab point as before, so the press flag alone makes this a second record.
    node.ApplyBend(0.25f, 0.75f, vecGrab, SVector3(3, 0, 3), true, 0.5f, false);
    EXPECT_EQ(node.Bends().size(), 2u);
    // Another grab point is another drag even without a press.
    node.ApplyBend(0.25f, 0.75f, SVector3(0, 0, 2), SVector3(3, 0, 3), false, 0.5f, false);
    EXPECT_EQ(node.Bends().size(), 3u);
    EXPECT_EQ(node.GetFreehandData()->m_nCurrentBendIndex, 3);
}

TEST(CBranchNodeBendEditing, ANewEditDropsUndoneRecords)
{
    CBendBranch node;
    node.ApplyBend(0.25f, 0.75f, SVector3(), SVector3(1, 0, 0), true, 0.5f, false);
    node.ApplyBend(0.5f, 1.0f, SVector3(), SVector3(2, 0, 0), true, 0.5f, false);
    // Stands for one undo: the second bend stays in the vector but is no longer in effect. The
    // twist must replace it, leaving two records; merely appending would give three.
    node.GetFreehandData()->m_nCurrentBendIndex = 1;
    node.ApplyTwist(0.0f, 0.5f, 30.0f, true, 1.0f);
    ASSERT_EQ(node.Bends().size(), 2u);
    EXPECT_EQ(node.GetFreehandData()->m_nCurrentBendIndex, 2);
    EXPECT_TRUE(node.Bends()[1].m_bTwist);
}

TEST(CBranchNodeBendEditing, ATwistKeepsTheBendFieldsFresh)
{
    CBendBranch node;
    // A non-zero start position would show up in the comparison below if a twist copied it into
    // its record.
    node.m_vecStartPosition = SVector3(1, 2, 3);
    node.ApplyTwist(0.0f, 0.5f, 10.0f, true, 2.0f);
    // Without a press the angle replaces the earlier one: 45 is expected, not 10 + 45 = 55.
    node.ApplyTwist(0.0f, 0.5f, 45.0f, false, 2.0f);
    ASSERT_EQ(node.Bends().size(), 1u);
    SFreehandBend expected;
    expected.m_fPivot = 0.0f;
    expected.m_fGrab = 0.5f;
    expected.m_fCurvature = 2.0f;
    expected.m_fTwist = 45.0f;
    expected.m_bTwist = true;
    ExpectSameBend(node.Bends().front(), expected);
}

TEST(CBranchNodeBendEditing, NoRecordForAPivotAtTheTipOrAShortSpine)
{
    // For five points, pivot 0.9 gives trunc(4 x 0.9 + 0.5) = 4, the last point, just as 1.0 does.
    // No spine is left above it to bend, and a single point has no segment at all.
    for (const auto& [nPoints, fPivot] : {std::pair{5, 1.0f}, std::pair{5, 0.9f}, std::pair{1, 0.0f}})
    {
        SCOPED_TRACE(nPoints);
        CBendBranch node(nPoints, 4.0f);
        node.ApplyBend(fPivot, 1.0f, SVector3(), SVector3(1, 0, 0), true, 0.5f, false);
        node.ApplyTwist(fPivot, 1.0f, 10.0f, true, 0.5f);
        EXPECT_TRUE(node.Bends().empty());
        EXPECT_EQ(node.GetFreehandData()->m_nCurrentBendIndex, 0);
    }
}

TEST(CBranchNodeBendEditing, SpineQueriesOfTheBendTool)
{
    CBendBranch node(3, 2.0f);
    struct SCase
    {
        SVector3 m_vecA;
        SVector3 m_vecB;
        float m_fExpected;
    };
    // Rays along X crossing the spine at a height; the fraction counts points, the last segment
    // answers 1.
    const SCase aCases[] = {
        {{-5, 0, 0.0f}, {5, 0, 0.0f}, 0.0f},
        {{-5, 1, 0.5f}, {5, 1, 0.5f}, 0.25f},
        {{-5, 0, 1.5f}, {5, 0, 1.5f}, 1.0f},
    };
    // With three points over 2 units, height 0.5 is half a segment out of two, hence 0.25, even
    // though that ray passes 1 unit beside the spine. Height 1.5 would be 0.75 by proportion but
    // lies in the last segment.
    for (const SCase& c : aCases)
        EXPECT_NEAR(node.NearestSpineFractionToRay(c.m_vecA, c.m_vecB), c.m_fExpected, 1e-5f);

    CBendBranch five(5, 4.0f);
    std::vector<SVector3> aSegments;
    five.GetSpineSectionSegments(0.25f, 0.75f, aSegments);
    // Fractions 0.25 and 0.75 select points 1 and 3. Each segment contributes its own start and
    // end, so the shared point 2 appears twice.
    ASSERT_EQ(aSegments.size(), 4u);
    EXPECT_EQ(aSegments[0], SVector3(0, 0, 1));
    EXPECT_EQ(aSegments[1], SVector3(0, 0, 2));
    EXPECT_EQ(aSegments[2], SVector3(0, 0, 2));
    EXPECT_EQ(aSegments[3], SVector3(0, 0, 3));
    aSegments.clear();
    // 4 x 0.1 = 0.4 does not reach point 1, so both ends fall on point 0 and there is no segment.
    five.GetSpineSectionSegments(0.0f, 0.1f, aSegments);
    EXPECT_TRUE(aSegments.empty());
}

TEST(CBranchNodeBendEditing, SkinDirectionFromTheSpine)
{
    CBendBranch node;
    // This spine tapers from 1 to 0.5, while the one set by the constructor stays at 1, so the
    // result shows which of the two is read.
    node.GetLevelZero().m_vSpinePoints = StraightSpine(5, 4.0f, 1.0f, 0.5f);
    SVector3 vecDirection(9, 9, 9);
    // 1 - 0.375 x 0.5 = 0.8125. The spine is at height 1.5 there, so the offset to the position is
    // (2, 0, 0), which normalises to X.
    EXPECT_FLOAT_EQ(node.GetSkinDirectionAt(0.375f, SVector3(2, 0, 1.5f), vecDirection), 0.8125f);
    ExpectVectorNear(vecDirection, SVector3(1, 0, 0), 1e-6f);
    vecDirection = SVector3(9, 9, 9);
    // A fraction beyond 1 returns 0 and leaves the output vector as it was, which the refilled 9s
    // reveal.
    EXPECT_EQ(node.GetSkinDirectionAt(1.5f, SVector3(2, 0, 1.5f), vecDirection), 0.0f);
    EXPECT_EQ(vecDirection, SVector3(9, 9, 9));
}

TEST(CBranchNodeBendEditing, BendAndHandDrawnRecordsRoundTripThroughTheFile)
{
    CBendBranch node;
    node.m_vecStartPosition = SVector3(0.5f, -1.0f, 2.0f);
    // Values such as 0.1 and 0.2 have no exact binary form, so the text must carry enough digits
    // to restore the very same floats.
    node.ApplyBend(0.25f, 0.75f, SVector3(0.1f, 0.2f, 3.0f), SVector3(1.5f, 0.25f, 3.0f), true, 0.5f, true);
    node.ApplyTwist(0.5f, 1.0f, 33.0f, true, 1.5f);
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    // Two control points with their handles between them.
    node.m_pHandDrawn->m_vTransformedControlPoints = {{0, 0, 0}, {0.25f, 0, 1}, {0, 0.5f, 2}, {0, 0, 3}};
    node.m_pHandDrawn->m_vControlPointStyles = {0, 2};
    node.m_pHandDrawn->m_vHandDrawnPoints = {{0, 0, 0}, {0.5f, 0, 1}};

    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    node.WriteExtraXml(xml);
    const std::string strText = xml.SaveToString();
    ZelMasterXMLInterface read;
    ASSERT_TRUE(read.LoadFromString(strText));
    CBendBranch copy;
    copy.ReadExtraXml(read);

    // Has to come before Bends(), which dereferences this pointer.
    ASSERT_NE(copy.GetFreehandData(), nullptr);
    ASSERT_EQ(copy.Bends().size(), 2u);
    EXPECT_EQ(copy.GetFreehandData()->m_nCurrentBendIndex, 2);
    for (std::size_t i = 0; i < 2; ++i)
        ExpectSameBend(copy.Bends()[i], node.Bends()[i]);
    ASSERT_NE(copy.GetHandDrawnRecord(), nullptr);
    EXPECT_EQ(copy.GetHandDrawnRecord()->m_vTransformedControlPoints, node.m_pHandDrawn->m_vTransformedControlPoints);
    EXPECT_EQ(copy.GetHandDrawnRecord()->m_vControlPointStyles, node.m_pHandDrawn->m_vControlPointStyles);
    EXPECT_EQ(copy.GetHandDrawnRecord()->m_vHandDrawnPoints, node.m_pHandDrawn->m_vHandDrawnPoints);
}
