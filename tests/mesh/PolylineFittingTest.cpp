/*
 * Pins down two steps that turn a drawn polyline into a Bezier control polygon. ResamplePolyline
 * spreads points evenly along the path and returns the path's length, whatever count is asked for.
 * FitControlPointsToPolyline picks samples as control points, returns their indices and fills a
 * polygon in which each control point sits at a multiple of three with its handles beside it, so n
 * control points give 3n - 2 entries. The helper inputs are evenly spaced, so a sample's index
 * also tells its distance along the path.
 */
#include "mesh/PolylineFitting.h"

#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The length is (nPoints - 1) * fStep: three points one unit apart measure 2.
std::vector<SVector3> StraightLine(int nPoints, float fStep)
{
    std::vector<SVector3> aPoints;
    for (int i = 0; i < nPoints; ++i)
        aPoints.emplace_back(float(i) * fStep, 0.0f, 0.0f);
    return aPoints;
}

// Evenly spaced along +X, then turning sharply up +Y at sample nCorner.
std::vector<SVector3> SharpBend(int nPoints, int nCorner)
{
    std::vector<SVector3> aPoints;
    for (int i = 0; i < nPoints; ++i)
    {
        // The corner sample itself ends the first leg, and the next one lies one unit above it, so
        // the spacing stays 1 through the turn. SharpBend(41, 20) runs from the origin over (20,
        // 0, 0) to (20, 20, 0).
        if (i <= nCorner)
            aPoints.emplace_back(float(i), 0.0f, 0.0f);
        else
            aPoints.emplace_back(float(nCorner), float(i - nCorner), 0.0f);
    }
    return aPoints;
}

} // namespace

TEST(ResamplePolyline, KeepsCountAndSpacesPointsEvenly)
{
    const std::vector<SVector3> aInput = {{0, 0, 0}, {0.5f, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 6, 0}};
    // The leftover point shows that old output is replaced, not added to.
    std::vector<SVector3> aOutput = {{9, 9, 9}};
    // A count of -1 keeps the number of input points. The segments measure 0.5, 2.5, 1 and 5,
    // which gives the length of 9.
    const float fLength = ResamplePolyline(aInput, aOutput, -1);

    EXPECT_FLOAT_EQ(fLength, 9.0f);
    ASSERT_EQ(aOutput.size(), aInput.size());
    EXPECT_EQ(aOutput.front(), aInput.front());
    EXPECT_EQ(aOutput.back(), aInput.back());
    // 9 units in four equal steps of 2.25 along the path.
    ExpectVectorNear(aOutput[1], {2.25f, 0, 0}, 1e-5f);
    // The second step ends 4.5 along the path: 3 units along X, then 1.5 up. The third ends at
    // 6.75, so 3.75 up.
    ExpectVectorNear(aOutput[2], {3, 1.5f, 0}, 1e-5f);
    ExpectVectorNear(aOutput[3], {3, 3.75f, 0}, 1e-5f);
}

// A single point leaves no gap to divide the length by, so this count is a case of its own and
// yields the end of the path. The returned length stays that of the input, 1 + 5.
TEST(ResamplePolyline, CountOneGivesLastPointAndTwoGivesEnds)
{
    const std::vector<SVector3> aInput = {{1, 0, 0}, {2, 0, 0}, {2, 5, 0}};
    std::vector<SVector3> aOutput;
    EXPECT_FLOAT_EQ(ResamplePolyline(aInput, aOutput, 1), 6.0f);
    ASSERT_EQ(aOutput.size(), 1u);
    EXPECT_EQ(aOutput[0], aInput.back());

    ResamplePolyline(aInput, aOutput, 2);
    ASSERT_EQ(aOutput.size(), 2u);
    EXPECT_EQ(aOutput[0], aInput.front());
    EXPECT_EQ(aOutput[1], aInput.back());
}

// A repeated point makes a segment of length zero, and interpolating inside it would divide by
// zero. The repeats add nothing to the length of 4, so five points still land one unit apart.
TEST(ResamplePolyline, SkipsZeroLengthSegments)
{
    const std::vector<SVector3> aInput = {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    std::vector<SVector3> aOutput;
    EXPECT_FLOAT_EQ(ResamplePolyline(aInput, aOutput, 5), 4.0f);
    ASSERT_EQ(aOutput.size(), 5u);
    for (int i = 0; i < 5; ++i)
        ExpectVectorNear(aOutput[i], {float(i), 0, 0}, 1e-6f);
}

// The output is emptied even on this early way out, and a request for ten points does not stretch
// a single input point.
TEST(ResamplePolyline, FewerThanTwoPointsGiveNothing)
{
    std::vector<SVector3> aOutput = {{1, 2, 3}};
    EXPECT_EQ(ResamplePolyline({}, aOutput, -1), 0.0f);
    EXPECT_TRUE(aOutput.empty());
    EXPECT_EQ(ResamplePolyline({{1, 1, 1}}, aOutput, 10), 0.0f);
    EXPECT_TRUE(aOutput.empty());
}

// With a total length of zero there is no step to walk, yet the requested count still holds: three
// equal points in, six copies out.
TEST(ResamplePolyline, PolylineWithoutLengthGivesItsPoint)
{
    const std::vector<SVector3> aInput(3, SVector3(1, 2, 3));
    std::vector<SVector3> aOutput;
    EXPECT_EQ(ResamplePolyline(aInput, aOutput, 6), 0.0f);
    ASSERT_EQ(aOutput.size(), 6u);
    for (const SVector3& vecPoint : aOutput)
        EXPECT_EQ(vecPoint, SVector3(1, 2, 3));
}

// The length is measured and returned even when no point is asked for.
TEST(ResamplePolyline, CountBelowOneGivesNoPoints)
{
    std::vector<SVector3> aOutput;
    EXPECT_FLOAT_EQ(ResamplePolyline(StraightLine(3, 1.0f), aOutput, 0), 2.0f);
    EXPECT_TRUE(aOutput.empty());
}

TEST(FitControlPointsToPolyline, TwoPointsGiveOneSegmentWithThirdHandles)
{
    const std::vector<SVector3> aInput = {{0, 0, 0}, {3, 0, 0}};
    // With two control points there is no inner one, and the styles tested here agree on the end
    // handles.
    for (int nStyle : {0, 1, 2})
    {
        SCOPED_TRACE(nStyle);
        std::vector<SVector3> aPolygon;
        const std::vector<int> aIndices = FitControlPointsToPolyline(aPolygon, aInput, 1.0f, nStyle, false);
        EXPECT_EQ(aIndices, (std::vector<int>{0, 1}));
        ASSERT_EQ(aPolygon.size(), 4u);
        EXPECT_EQ(aPolygon[0], aInput[0]);
        // The factor is 0.33333 and not an exact third, so the handles sit at 0.99999 and 2.00001.
        // The float comparison is tight enough to notice the difference.
        EXPECT_FLOAT_EQ(aPolygon[1].x, 3.0f * 0.33333f);
        EXPECT_FLOAT_EQ(aPolygon[2].x, 3.0f - 3.0f * 0.33333f);
        EXPECT_EQ(aPolygon[3], aInput[1]);
    }
}

// Nothing deviates on a straight line, so the inner control points come from filling long
// stretches alone.
TEST(FitControlPointsToPolyline, StraightLineIsFilledEveryTwoGaps)
{
    struct SCase
    {
        int nPoints;
        float fScalar;
        std::vector<int> aExpected;
    };
    std::vector<int> aFine;
    // Here the spacing is 114 samples. The last stretch, from 912 to 999, is the 87 that remain,
    // and the final sample is always added.
    for (int i = 0; i <= 912; i += 114)
        aFine.push_back(i);
    aFine.push_back(999);
    // For 100 points the spacing is 16. Sample 96 is left out, as it would stand only 3 before the
    // end, so the last stretch grows to 19.
    const SCase aCases[] = {
        {100, 1.0f, {0, 16, 32, 48, 64, 80, 99}},
        {1000, 0.02f, aFine},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.nPoints);
        std::vector<SVector3> aPolygon;
        const std::vector<int> aIndices =
            FitControlPointsToPolyline(aPolygon, StraightLine(sCase.nPoints, 0.1f), sCase.fScalar, 2, false);
        EXPECT_EQ(aIndices, sCase.aExpected);
        // Seven control points give 19 polygon entries and ten give 28.
        EXPECT_EQ(aPolygon.size(), 3 * sCase.aExpected.size() - 2);
    }
}

TEST(FitControlPointsToPolyline, ControlPointsAreTheChosenSamples)
{
    const std::vector<SVector3> aInput = StraightLine(100, 0.5f);
    std::vector<SVector3> aPolygon;
    const std::vector<int> aIndices = FitControlPointsToPolyline(aPolygon, aInput, 1.0f, 0, false);
    ASSERT_EQ(aPolygon.size(), 3 * aIndices.size() - 2);
    for (size_t j = 0; j < aIndices.size(); ++j)
        ExpectVectorNear(aPolygon[3 * j], aInput[aIndices[j]], 1e-4f);
    // Corner handles point back and forward along the line, a third of the neighbour distance.
    ExpectVectorNear(aPolygon[4], {(16.0f + 16.0f * 0.33333f) * 0.5f, 0, 0}, 1e-4f);
    // Entries 2 and 4 are the handles on either side of control point 1 at sample 16. The samples
    // are 0.5 apart, hence the factor: the point is at x = 8 and its handles are near 5.333 and
    // 10.667.
    ExpectVectorNear(aPolygon[2], {(16.0f - 16.0f * 0.33333f) * 0.5f, 0, 0}, 1e-4f);
}

TEST(FitControlPointsToPolyline, SmoothInnerHandlesUseTheShorterNeighbourDistance)
{
    // The last stretch (80 to 99) is shorter than the one before (64 to 80).
    const std::vector<SVector3> aInput = StraightLine(100, 1.0f);
    // Styles 2 and 7 must agree on these handles.
    for (int nStyle : {2, 7})
    {
        SCOPED_TRACE(nStyle);
        std::vector<SVector3> aPolygon;
        FitControlPointsToPolyline(aPolygon, aInput, 1.0f, nStyle, false);
        // The 19 entries belong to control points at samples 0, 16, 32, 48, 64, 80 and 99, so
        // control point 5 is entry 15, with its handles at 14 and 16.
        ASSERT_EQ(aPolygon.size(), 19u);
        // Control point 5 sits at sample 80 with neighbours 16 before and 19 after.
        EXPECT_NEAR(aPolygon[14].x, 80.0f - 16.0f * 0.33333f, 1e-3f);
        // The shorter distance of 16 also sets the handle on the longer side: x is about 85.333,
        // where the 19 to the next control point would give 86.333.
        EXPECT_NEAR(aPolygon[16].x, 80.0f + 16.0f * 0.33333f, 1e-3f);
        // The last in-handle uses its own distance.
        EXPECT_NEAR(aPolygon[17].x, 99.0f - 19.0f * 0.33333f, 1e-3f);
    }
}

TEST(FitControlPointsToPolyline, SharpBendMergesCandidatesAroundTheCorner)
{
    std::vector<SVector3> aPolygon;
    const std::vector<int> aIndices = FitControlPointsToPolyline(aPolygon, SharpBend(41, 20), 1.0f, 0, false);
    // Samples 14 to 26 deviate. Towards the corner each merge keeps the larger deviation; past it
    // the 90 degree turn stops merging once the gap (5) lowers the angle limit to 90 degrees, and
    // sample 25 then absorbs 26.
    EXPECT_EQ(aIndices, (std::vector<int>{0, 20, 25, 40}));
    // Four control points; the corner is entry 3, with entries 2 and 4 as its handles.
    ASSERT_EQ(aPolygon.size(), 10u);
    // Corner handles follow the incoming and outgoing directions, a third of each neighbour distance.
    ExpectVectorNear(aPolygon[2], {20.0f - 20.0f * 0.33333f, 0, 0}, 1e-4f);
    ExpectVectorNear(aPolygon[3], {20.0f, 0, 0}, 1e-4f);
    // The next control point is sample 25, five units up, so this handle is only about 1.667 long
    // while the incoming one is about 6.667.
    ExpectVectorNear(aPolygon[4], {20.0f, 5.0f * 0.33333f, 0}, 1e-4f);
}

TEST(FitControlPointsToPolyline, LinearHandlesFollowTheAveragedDirection)
{
    std::vector<SVector3> aPolygon;
    FitControlPointsToPolyline(aPolygon, SharpBend(41, 20), 1.0f, 1, false);
    ASSERT_EQ(aPolygon.size(), 10u);
    // The incoming direction (1, 0) and the outgoing (0, 1) average to the diagonal, whose parts
    // are each 1 / sqrt(2). Per unit of neighbour distance, a handle therefore moves about 0.2357
    // along each axis.
    const float fDiagonal = 0.33333f / std::sqrt(2.0f);
    // Both handles lie on one line through the corner but keep their own lengths: 20 units back
    // gives about (15.286, -4.714), 5 units forward about (21.179, 1.179).
    ExpectVectorNear(aPolygon[2], {20.0f - 20.0f * fDiagonal, -20.0f * fDiagonal, 0}, 1e-4f);
    ExpectVectorNear(aPolygon[4], {20.0f + 5.0f * fDiagonal, 5.0f * fDiagonal, 0}, 1e-4f);
}

TEST(FitControlPointsToPolyline, MergeDropsTheLaterOfTwoEqualCandidates)
{
    // A unit-step square bump, mirror-symmetric about sample 16: samples 15 and 17 deviate
    // equally. 33 samples over length 32 resample onto themselves exactly.
    std::vector<SVector3> aInput;
    for (int i = 0; i <= 13; ++i)
        aInput.emplace_back(float(i), 0.0f, 0.0f);
    // Samples 14 to 18 form the raised part. Its first point is straight above sample 13, so the
    // rise is one unit long like the other steps.
    for (int i = 0; i <= 4; ++i)
        aInput.emplace_back(13.0f + float(i), 1.0f, 0.0f);
    // The size ends this loop, not i: 14 samples from x = 17 to 30 complete the 33. The length is
    // 13 + 1 + 4 + 1 + 13 = 32, one unit per gap.
    for (int i = 0; aInput.size() < 33; ++i)
        aInput.emplace_back(17.0f + float(i), 0.0f, 0.0f);
    ASSERT_EQ(aInput.back(), SVector3(30, 0, 0));

    std::vector<SVector3> aPolygon;
    // Of the equal pair only 15 is left, so a tie is settled by order and the symmetric shape gets
    // an asymmetric fit.
    EXPECT_EQ(FitControlPointsToPolyline(aPolygon, aInput, 1.0f, 0, false), (std::vector<int>{0, 15, 32}));
}

TEST(FitControlPointsToPolyline, UpStartTurnsTheFirstHandleUpKeepingItsLength)
{
    std::vector<SVector3> aPolygon;
    FitControlPointsToPolyline(aPolygon, StraightLine(100, 1.0f), 1.0f, 0, true);
    ASSERT_GE(aPolygon.size(), 2u);
    // Up is +Z here. The handle would otherwise lie along X with the same length of about 5.333, a
    // third of the 16 to the next control point.
    ExpectVectorNear(aPolygon[1], {0, 0, 16.0f * 0.33333f}, 1e-4f);
}

TEST(FitControlPointsToPolyline, FewerThanTwoPointsGiveNothing)
{
    std::vector<SVector3> aPolygon = {{1, 2, 3}};
    // One point cannot make a segment, so no indices come back and the old polygon content is
    // cleared as well.
    EXPECT_TRUE(FitControlPointsToPolyline(aPolygon, {{1, 1, 1}}, 1.0f, 0, false).empty());
    EXPECT_TRUE(aPolygon.empty());
}
