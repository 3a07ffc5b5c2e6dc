/*
 * Exercises ZelBezierSpline from its control points to the positions sampled from it. Control
 * points give Bezier points; these give either a simple shape answered directly or a table of 1000
 * entries, and the table gives the area that the density functions divide up. Such results are
 * computed on demand in const methods and kept, so several tests change a curve after using it and
 * check that nothing old is handed out. The polyline fitter used on leaving hand-drawn mode is
 * shared by all curves, so a test that installs one has to put nullptr back.
 */
#include "framework/ZelBezierSpline.h"

#include "framework/RandomTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

ZelBezierSpline Preset(int nPreset)
{
    ZelBezierSpline curve;
    curve.SetPreset(nPreset);
    return curve;
}

} // namespace

TEST(ZelBezierSpline, PresetNamesFollowTheirNumbers)
{
    const char* const aszNames[] = {"Custom",
                                    "Max",
                                    "Min",
                                    "Half",
                                    "Linear growth",
                                    "Linear decay",
                                    "Exp growth",
                                    "Exp decay",
                                    "Rise",
                                    "Droop",
                                    "Round",
                                    "Bell",
                                    "S-Curve",
                                    "Conical",
                                    "Fade in/out",
                                    "Season - blossom",
                                    "Season - spring",
                                    "Season - summer",
                                    "Season - transition to autumn",
                                    "Season - autumn",
                                    "Season - dead",
                                    "Resolution - standard",
                                    "Resolution - aggressive",
                                    "Resolution - draft knockout"};
    for (int n = 0; n < 24; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetCurvePresetName(n), aszNames[n]);
    }
    EXPECT_EQ(GetCurvePresetName(-1), "");
    EXPECT_EQ(GetCurvePresetName(24), "");
}

TEST(ZelBezierSpline, PresetsBuildTheirControlPoints)
{
    // Entry 0 is a filler, since the loop starts at 1: Custom has no points of its own.
    const size_t anCounts[] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 2, 3, 4, 4, 4, 6, 5, 6, 3, 4, 4, 4};
    for (int n = 1; n < 24; ++n)
    {
        SCOPED_TRACE(n);
        const ZelBezierSpline curve = Preset(n);
        ASSERT_EQ(curve.GetControlPoints().size(), anCounts[n]);
        // Each point brings itself and each segment two handles: n + 2(n - 1) = 3n - 2, so 2
        // points give 4 and 6 give 16.
        EXPECT_EQ(curve.GetBezierPoints().size(), 3 * anCounts[n] - 2);
        EXPECT_EQ(curve.GetControlPoints().front().m_fX, 0.0f);
        EXPECT_EQ(curve.GetControlPoints().back().m_fX, 1.0f);
    }

    // Tangents are stored normalised; handles sit length x tangent from their point.
    const ZelBezierSpline exp = Preset(6);
    const ZelBezierSpline::SControlPoint& end = exp.GetControlPoints()[1];
    // The end tangent is (0.25, 1) before normalising, of length about 1.031. Its handle lies 0.75
    // back along the unit tangent, near (0.818, 0.272), while the first point's handle lies 0.5
    // forward along x.
    const float fNorm = std::sqrt(0.25f * 0.25f + 1.0f);
    EXPECT_FLOAT_EQ(end.m_fTangentX, 0.25f / fNorm);
    EXPECT_FLOAT_EQ(end.m_fTangentY, 1.0f / fNorm);
    EXPECT_FLOAT_EQ(end.m_fLength, 0.75f);
    EXPECT_FLOAT_EQ(exp.GetBezierPoints()[1].m_fX, 0.5f);
    EXPECT_FLOAT_EQ(exp.GetBezierPoints()[2].m_fX, 1.0f - 0.75f * 0.25f / fNorm);
    EXPECT_FLOAT_EQ(exp.GetBezierPoints()[2].m_fY, 1.0f - 0.75f / fNorm);

    // 0.333 and 0.667 are those decimals, not thirds.
    const ZelBezierSpline standard = Preset(21);
    EXPECT_EQ(standard.GetControlPoints()[1].m_fX, 0.333f);
    EXPECT_EQ(standard.GetControlPoints()[1].m_fY, 0.75f);
    EXPECT_EQ(standard.GetControlPoints()[2].m_fX, 0.667f);
}

TEST(ZelBezierSpline, SimpleShapesEvaluateWithoutATable)
{
    struct SCase
    {
        int nPreset;
        int nKind;
        float fX;
        float fExpected;
    };
    // The pairs at -2 and 7 show that x is clamped to 0..1, so linear growth stays within 0 and 1
    // instead of running on.
    const SCase aCases[] = {
        {1, ZelBezierSpline::KIND_CONSTANT_ONE, 0.37f, 1.0f},
        {2, ZelBezierSpline::KIND_CONSTANT_ZERO, 0.37f, 0.0f},
        {4, ZelBezierSpline::KIND_LINEAR_GROWTH, 0.3f, 0.3f},
        {5, ZelBezierSpline::KIND_LINEAR_DECAY, 0.3f, 1.0f - 0.3f},
        {4, ZelBezierSpline::KIND_LINEAR_GROWTH, -2.0f, 0.0f},
        {4, ZelBezierSpline::KIND_LINEAR_GROWTH, 7.0f, 1.0f},
        {5, ZelBezierSpline::KIND_LINEAR_DECAY, -2.0f, 1.0f},
        {5, ZelBezierSpline::KIND_LINEAR_DECAY, 7.0f, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "preset " << c.nPreset << " at " << c.fX);
        const ZelBezierSpline curve = Preset(c.nPreset);
        EXPECT_EQ(curve.Evaluate(c.fX), c.fExpected);
        EXPECT_EQ(curve.GetKind(), c.nKind);
        // An empty table is a finished state for these shapes, not a stale one: the kind alone
        // answers.
        EXPECT_TRUE(curve.GetTable().empty());
        EXPECT_FALSE(curve.IsTableStale());
    }
}

TEST(ZelBezierSpline, OtherShapesAreTabled)
{
    struct SCase
    {
        int nPreset;
        float fX;
        float fExpected;
        float fTolerance;
    };
    // The table is read as 1000 values 1/999 apart although sampled 1/1000 apart: Rise gives
    // 0.24975 at 0.5, not 0.25, and the steep middle of the S-curve lies a little low.
    const SCase aCases[] = {
        {3, 0.42f, 0.5f, 0.0f},     {8, 0.5f, 0.24975f, 1e-6f}, {12, 0.0f, 0.0f, 0.0f},
        {12, 1.0f, 1.0f, 0.0f},     {12, 0.5f, 0.499f, 1e-3f},  {11, 0.5f, 1.0f, 1e-4f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "preset " << c.nPreset << " at " << c.fX);
        const ZelBezierSpline curve = Preset(c.nPreset);
        // At x = 0.5 the reading falls at 0.5 * 999 = 499.5, halfway between samples taken at
        // 0.499 and 0.500. Rise, with slope one half, gives 0.4995 / 2 = 0.24975.
        EXPECT_NEAR(curve.Evaluate(c.fX), c.fExpected, c.fTolerance);
        // Half is constant too, but only the levels 0 and 1 have a constant kind, so it needs a
        // table like the rest.
        EXPECT_EQ(curve.GetKind(), ZelBezierSpline::KIND_GENERAL);
        EXPECT_EQ(curve.GetTable().size(), 1000u);
    }

    // Straight from 0 to 1 but with tangent handles: not the linear shape.
    const ZelBezierSpline sCurve = Preset(12);
    EXPECT_LT(sCurve.Evaluate(0.2f), 0.2f);
    EXPECT_GT(sCurve.Evaluate(0.8f), 0.8f);
    EXPECT_FLOAT_EQ(sCurve.GetMinimum(), 0.0f);
    EXPECT_FLOAT_EQ(sCurve.GetMaximum(), 1.0f);
}

TEST(ZelBezierSpline, TableIsResampledAtEvenX)
{
    const ZelBezierSpline curve = Preset(4);
    curve.RebuildTable(false);
    const std::vector<ZelBezierSpline::SPoint>& aTable = curve.GetTable();
    ASSERT_EQ(aTable.size(), 1000u);
    EXPECT_EQ(aTable[0].m_fX, 0.0f);
    // The last entry is pinned to x = 1, not 0.999, so the final gap is 0.002 where the others are
    // 0.001.
    EXPECT_EQ(aTable[999].m_fX, 1.0f);
    EXPECT_EQ(aTable[999].m_fY, 1.0f);
    for (int i = 1; i < 999; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aTable[size_t(i)].m_fX, float(i) / 1000.0f);
        EXPECT_NEAR(aTable[size_t(i)].m_fY, float(i) / 1000.0f, 1e-5f);
    }
}

TEST(ZelBezierSpline, MaxGetsARealTableForItsArea)
{
    const ZelBezierSpline curve = Preset(1);
    EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
    EXPECT_TRUE(curve.GetTable().empty());

    // The area is summed from table entries, so asking for it builds the table and turns the kind
    // to general. It is a plain sum, not scaled by the spacing: 1000 entries of 1 give 1000.
    curve.UpdateArea();
    EXPECT_EQ(curve.GetTable().size(), 1000u);
    EXPECT_EQ(curve.GetKind(), ZelBezierSpline::KIND_GENERAL);
    EXPECT_FLOAT_EQ(curve.GetArea(), 1000.0f);
    EXPECT_FALSE(curve.IsAreaStale());
    EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
}

TEST(ZelBezierSpline, SetPresetFallsBackToMax)
{
    // Preset 0 keeps whatever points the curve has, here three; with none to keep it falls back to
    // Max. Numbers outside the list replace an existing shape with Max.
    ZelBezierSpline threePoints = Preset(11);
    threePoints.SetPreset(0);
    EXPECT_EQ(threePoints.GetControlPoints().size(), 3u);

    ZelBezierSpline empty;
    empty.SetPreset(0);
    EXPECT_TRUE(empty.IsConstantOne());

    for (int n : {30, -1, 24})
    {
        SCOPED_TRACE(n);
        ZelBezierSpline curve = Preset(5);
        curve.SetPreset(n);
        EXPECT_TRUE(curve.IsConstantOne());
    }
}

TEST(ZelBezierSpline, ConstantShapesIgnoreLengths)
{
    EXPECT_TRUE(Preset(1).IsConstantOne());
    EXPECT_FALSE(Preset(1).IsConstantZero());
    EXPECT_TRUE(Preset(2).IsConstantZero());
    EXPECT_FALSE(Preset(3).IsConstantOne());
    EXPECT_TRUE(ZelBezierSpline(1.0f, 0.3f, 1.0f, 0.5f).IsConstantOne());
    EXPECT_FALSE(ZelBezierSpline().IsConstantOne());
}

TEST(ZelBezierSpline, FourValueConstructorBuildsTwoPoints)
{
    // The arguments are start height, start handle length, end height and end handle length; x is
    // fixed at 0 and 1.
    const ZelBezierSpline curve(0.0f, 0.2f, 1.0f, 0.0f);
    ASSERT_EQ(curve.GetControlPoints().size(), 2u);
    const ZelBezierSpline::SControlPoint& a = curve.GetControlPoints()[0];
    const ZelBezierSpline::SControlPoint& b = curve.GetControlPoints()[1];
    EXPECT_EQ(a.m_fX, 0.0f);
    EXPECT_EQ(a.m_fY, 0.0f);
    EXPECT_EQ(a.m_fLength, 0.2f);
    EXPECT_EQ(b.m_fX, 1.0f);
    EXPECT_EQ(b.m_fY, 1.0f);
    EXPECT_EQ(b.m_fTangentX, 1.0f);
    EXPECT_EQ(b.m_fTangentY, 0.0f);
}

// One point makes no segment, so a copy does not carry it over but becomes Max, through the
// constructor and through assignment. Starting the assigned curve as preset 5 shows that its old
// shape goes too.
TEST(ZelBezierSpline, CopyOfTooFewPointsIsMax)
{
    ZelBezierSpline single;
    single.AddControlPoint({0.0f, 0.3f}, {1.0f, 0.0f}, 0.0f);

    const ZelBezierSpline copy(single);
    EXPECT_TRUE(copy.IsConstantOne());

    ZelBezierSpline assigned = Preset(5);
    assigned = single;
    EXPECT_TRUE(assigned.IsConstantOne());

    ZelBezierSpline full = Preset(11);
    const ZelBezierSpline copyOfFull(full);
    EXPECT_EQ(copyOfFull.GetControlPoints().size(), 3u);
    EXPECT_TRUE(copyOfFull == full);
}

TEST(ZelBezierSpline, EqualityAllowsASmallTotalDifference)
{
    struct SCase
    {
        float fShift; // moves the last point, and so its in-handle too
        int nEqual;
    };
    // Differences add up over point and handle: a shift of 0.00045 totals 0.0009 and passes, one
    // of 0.001 totals 0.002 and does not.
    const SCase aCases[] = {{0.0f, 1}, {0.00045f, 1}, {0.001f, 0}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.fShift);
        const ZelBezierSpline a(0.0f, 0.0f, 0.5f, 0.0f);
        const ZelBezierSpline b(0.0f, 0.0f, 0.5f + c.fShift, 0.0f);
        EXPECT_EQ(a == b, c.nEqual);
    }
    EXPECT_EQ(Preset(4) == Preset(11), 0); // different lengths
}

// The parameter is not x. It is divided evenly over the segments, so for the three points of
// preset 11 a value of 0.5 lands on the middle one. Within a segment without handles the cubic
// gives 3t^2 - 2t^3, which at t = 0.25 is 0.15625 on both axes. A value below 0 is clamped, and a
// curve without points answers the origin.
TEST(ZelBezierSpline, PointAtParameterRunsAlongTheSegments)
{
    struct SCase
    {
        int nPreset;
        float fU;
        float fX;
        float fY;
    };
    const SCase aCases[] = {
        {4, 0.5f, 0.5f, 0.5f}, {4, 1.0f, 1.0f, 1.0f}, {4, -3.0f, 0.0f, 0.0f},
        {11, 0.5f, 0.5f, 1.0f}, {11, 1.0f, 1.0f, 0.0f}, {4, 0.25f, 0.15625f, 0.15625f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "preset " << c.nPreset << " at " << c.fU);
        const ZelBezierSpline::SPoint point = Preset(c.nPreset).PointAtParameter(c.fU);
        EXPECT_FLOAT_EQ(point.m_fX, c.fX);
        EXPECT_FLOAT_EQ(point.m_fY, c.fY);
    }
    const ZelBezierSpline::SPoint none = ZelBezierSpline().PointAtParameter(0.5f);
    EXPECT_EQ(none.m_fX, 0.0f);
    EXPECT_EQ(none.m_fY, 0.0f);
}

TEST(ZelBezierSpline, EvaluateAddsTheSecondCurve)
{
    const ZelBezierSpline half = Preset(3);
    const ZelBezierSpline growth = Preset(4);
    // The sum itself is not limited to 1: 0.5 + 0.3 = 0.8, and at 9, where both are read at x = 1,
    // 0.5 + 1 = 1.5.
    EXPECT_FLOAT_EQ(half.Evaluate(0.3f, &growth), 0.8f);
    EXPECT_FLOAT_EQ(half.Evaluate(9.0f, &growth), 1.5f);
}

TEST(ZelBezierSpline, ContinuedCurveAddsItsRiseForEveryWholePeriod)
{
    const ZelBezierSpline half = Preset(3);
    const ZelBezierSpline growth = Preset(4);
    const ZelBezierSpline sCurve = Preset(12);
    // Whole periods are rounded down and the rest is evaluated as usual: 2.25 is 2 periods and
    // 0.25, giving 2 * 1 + 0.25. For decay, -1.5 is -2 periods and 0.5, and with a rise of -1 that
    // makes 2 + 0.5.
    EXPECT_FLOAT_EQ(growth.EvaluateContinued(2.25f), 2.25f);
    EXPECT_FLOAT_EQ(Preset(5).EvaluateContinued(-1.5f), 2.5f);
    EXPECT_FLOAT_EQ(half.EvaluateContinued(7.3f), 0.5f);
    EXPECT_NEAR(sCurve.EvaluateContinued(1.5f), sCurve.Evaluate(0.5f) + 1.0f, 1e-6f);
    EXPECT_NEAR(sCurve.EvaluateContinued(-0.5f), sCurve.Evaluate(0.5f) - 1.0f, 1e-6f);
    // The second curve's rise counts in the period too.
    EXPECT_NEAR(half.EvaluateContinued(2.25f, &sCurve), 0.5f + sCurve.Evaluate(0.25f) + 2.0f, 1e-6f);
}

TEST(ZelBezierSpline, SolveFindsWhereTheCurveFirstExceedsAValue)
{
    // Callers have to tell an answer from a miss themselves, since an unreached value is returned
    // unchanged and 2 is no position on the curve. A value below the start gives 0, and so does
    // 0.2 on the constant 0.5.
    const ZelBezierSpline growth = Preset(4);
    EXPECT_NEAR(growth.Solve(0.25f), 0.25f, 1e-5f);
    EXPECT_EQ(growth.Solve(-1.0f), 0.0f);
    // Never exceeded: the value itself comes back.
    EXPECT_EQ(growth.Solve(2.0f), 2.0f);
    EXPECT_EQ(Preset(3).Solve(0.2f), 0.0f);
    const ZelBezierSpline half = Preset(3);
    // With the second curve added the search is on x + 0.5, which passes 1 at x = 0.5.
    EXPECT_NEAR(growth.Solve(1.0f, &half), 0.5f, 1e-5f);
}

TEST(ZelBezierSpline, DumpListsControlPoints)
{
    EXPECT_EQ(Preset(2).Dump(), "Curve = {}\n"
                                "\tCurve[1] = { 0.00, 0.00, 0.00, 0.00 }\n"
                                "\tCurve[2] = { 1.00, 0.00, 0.00, 0.00 }\n");
    EXPECT_EQ(Preset(6).Dump().substr(11, 38), "\tCurve[1] = { 0.00, 0.00, 0.50, 0.00 }");
}

TEST(ZelBezierSpline, BlendOfMatchingCurvesBlendsTheirPoints)
{
    ZelBezierSpline curve = Preset(1);
    // Curve, first and second input all have two points, so these are blended pairwise: heights
    // 0.5 and 0 give 0.25, and 0.5 and 1 give 0.75.
    EXPECT_TRUE(curve.Blend(Preset(3), Preset(4), 0.5f));
    ASSERT_EQ(curve.GetControlPoints().size(), 2u);
    EXPECT_FLOAT_EQ(curve.GetControlPoints()[0].m_fX, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetControlPoints()[0].m_fY, 0.25f);
    EXPECT_FLOAT_EQ(curve.GetControlPoints()[1].m_fX, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetControlPoints()[1].m_fY, 0.75f);
}

TEST(ZelBezierSpline, BlendOfOtherCurvesSamplesTwentyPoints)
{
    // The inputs are the same as in the matching case; the three points of the target itself force
    // the sampled path. At step i, x is i / 19 and the height 0.25 + 0.5x.
    ZelBezierSpline curve = Preset(11);
    curve.Blend(Preset(3), Preset(4), 0.5f);
    ASSERT_EQ(curve.GetControlPoints().size(), 20u);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        const float fX = float(i) / 19.0f;
        EXPECT_FLOAT_EQ(curve.GetControlPoints()[size_t(i)].m_fX, fX);
        EXPECT_NEAR(curve.GetControlPoints()[size_t(i)].m_fY, 0.25f + 0.5f * fX, 1e-5f);
    }
}

TEST(ZelBezierSpline, BlendKeepsASharedSimpleShape)
{
    ZelBezierSpline curve = Preset(1);
    const ZelBezierSpline a = Preset(1);
    const ZelBezierSpline b(1.0f, 0.5f, 1.0f, 0.5f);
    // Evaluating settles the kind of all three curves. With one simple shape shared by all, the
    // blend leaves the target's points alone: its handle length stays 0 where a pairwise blend
    // would give 0.25.
    curve.Evaluate(0.0f);
    a.Evaluate(0.0f);
    b.Evaluate(0.0f);
    curve.Blend(a, b, 0.5f);
    EXPECT_EQ(curve.GetControlPoints()[0].m_fLength, 0.0f);
}

TEST(ZelBezierSpline, BlendWithItselfAsInput)
{
    ZelBezierSpline curve = Preset(3);
    // Target and first input are one object, so input points have to be read before they are
    // overwritten. The heights match those of a separate target.
    curve.Blend(curve, Preset(4), 0.5f);
    ASSERT_EQ(curve.GetControlPoints().size(), 2u);
    EXPECT_FLOAT_EQ(curve.GetControlPoints()[0].m_fY, 0.25f);
    EXPECT_FLOAT_EQ(curve.GetControlPoints()[1].m_fY, 0.75f);
}

TEST(ZelBezierSpline, DistributePositionsPlacesEqualAreas)
{
    std::vector<float> afPositions;
    Preset(4).DistributePositions(4, afPositions);
    // Under linear growth the area up to x is x squared, so quarters end near 0.5, 0.707 and
    // 0.866. Four parts need five borders, ends included.
    const float afExpected[] = {0.001f, 0.501f, 0.708f, 0.867f, 1.0f};
    ASSERT_EQ(afPositions.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(afPositions[i], afExpected[i], 1e-3f);
    }
}

TEST(ZelBezierSpline, EmptyAreaGivesTheEnds)
{
    // A curve at 0 has no area to divide, so the requested 5 parts are dropped and just the two
    // ends come back; the random draw returns false.
    const ZelBezierSpline zero = Preset(2);
    std::vector<float> afPositions;
    zero.SamplePositions(5, afPositions);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 1.0f}));
    zero.DistributePositions(5, afPositions);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(zero.SampleByDensity(0.5f), 0.0f);
    uint32_t uIndex = 0;
    ZelBezierSpline::SPoint point;
    EXPECT_FALSE(zero.SampleRandomByDensity(uIndex, point));
}

// A count of 4 means four steps and five positions. The density is uniform in the first three
// cases, by Max itself, by 1 - 0 for an inverted Min and by 0 + 1 for the sum, so the steps are
// equal. One step leaves only the ends.
TEST(ZelBezierSpline, SamplePositionsWalksTheDensity)
{
    std::vector<float> afPositions;
    Preset(1).SamplePositions(4, afPositions);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

    // Inverted, Min becomes uniform.
    Preset(2).SamplePositions(4, afPositions, nullptr, true);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

    // A second curve adds its density: Min plus Max is uniform.
    const ZelBezierSpline max = Preset(1);
    Preset(2).SamplePositions(4, afPositions, &max);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

    Preset(1).SamplePositions(1, afPositions);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 1.0f}));
}

TEST(ZelBezierSpline, CachedPositionsFollowShapeChanges)
{
    ZelBezierSpline curve = Preset(1);
    std::vector<float> afFirst, afAgain;
    curve.SamplePositions(4, afFirst);
    curve.SamplePositions(4, afAgain);
    EXPECT_EQ(afFirst, afAgain);

    curve.SetPreset(4);
    std::vector<float> afGrowth;
    curve.SamplePositions(4, afGrowth);
    EXPECT_NE(afGrowth, afFirst);

    // Assigning a curve whose area is already known must not hand out the old shape's positions.
    const ZelBezierSpline decay = Preset(5);
    decay.UpdateArea();
    curve = decay;
    std::vector<float> afAssigned, afDecay;
    curve.SamplePositions(4, afAssigned);
    decay.SamplePositions(4, afDecay);
    EXPECT_EQ(afAssigned, afDecay);
    EXPECT_NE(afAssigned, afGrowth);
}

TEST(ZelBezierSpline, SampleByDensityInvertsTheArea)
{
    // The argument is a share of the total area, clamped at 0 from below; with uniform density the
    // share is the position itself. Min alone has no area, but adding Max makes it uniform.
    const ZelBezierSpline max = Preset(1);
    EXPECT_EQ(max.SampleByDensity(0.5f), 0.5f);
    EXPECT_EQ(max.SampleByDensity(0.0f), 0.0f);
    EXPECT_EQ(max.SampleByDensity(-1.0f), 0.0f);
    EXPECT_EQ(max.SampleByDensity(1.0f), 1.0f);
    const ZelBezierSpline zero = Preset(2);
    EXPECT_EQ(zero.SampleByDensity(0.5f, &max), 0.5f);
    // Linear growth: half the area lies beyond x = sqrt(0.5).
    EXPECT_NEAR(Preset(4).SampleByDensity(0.5f), std::sqrt(0.5f), 2e-3f);
}

TEST(ZelBezierSpline, SampleRandomByDensityDrawsFromTheSharedTable)
{
    struct SCase
    {
        uint32_t uIndex;
        uint32_t uIndexAfter;
        float fX;
        float fRemainder;
    };
    // Max has area 1000: the draw times 1000 counts whole entries.
    const SCase aCases[] = {
        {0, 1, 0.592f, 1000.0f * g_afRandomTable[1] - 592.0f},
        {9999, 0, 0.548f, 1000.0f * g_afRandomTable[0] - 548.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.uIndex);
        // The cursor is advanced first and then read: 0 becomes 1 and uses entry 1, and 9999 wraps
        // to 0 and uses entry 0. The whole part of the scaled draw gives x, 592 becoming 0.592,
        // and the point's y carries the fraction left over.
        uint32_t uIndex = c.uIndex;
        ZelBezierSpline::SPoint point;
        ASSERT_TRUE(Preset(1).SampleRandomByDensity(uIndex, point));
        EXPECT_EQ(uIndex, c.uIndexAfter);
        EXPECT_FLOAT_EQ(point.m_fX, c.fX);
        EXPECT_NEAR(point.m_fY, c.fRemainder, 1e-3f);
    }
}

TEST(ZelBezierSpline, SampleRandomByDensityRepeatsAndFollowsEdits)
{
    // Every cursor is drawn twice on one curve, then again after each kind of change to its table;
    // each draw must match the same draw on a curve made fresh in that state.
    const auto DrawAll = [](const ZelBezierSpline& curve)
    {
        std::vector<std::array<float, 3>> aDraws;
        for (uint32_t uCursor = 0; uCursor < kuiRandomTableSize; ++uCursor)
        {
            // The call advances its argument, so a copy goes in and the loop counter stays under
            // the loop's control.
            uint32_t uIndex = uCursor;
            ZelBezierSpline::SPoint point;
            const bool bFound = curve.SampleRandomByDensity(uIndex, point);
            aDraws.push_back({bFound ? 1.0f : 0.0f, point.m_fX, point.m_fY});
        }
        return aDraws;
    };
    std::vector<float> afPositions;
    ZelBezierSpline curve = Preset(4);
    const auto aGrowth = DrawAll(curve);
    EXPECT_EQ(DrawAll(curve), aGrowth);

    curve.SetPreset(5);
    EXPECT_EQ(DrawAll(curve), DrawAll(Preset(5)));

    curve = Preset(6);
    EXPECT_EQ(DrawAll(curve), DrawAll(Preset(6)));

    ZelBezierSpline raised = Preset(6);
    // Raises the table in place, so the curve now draws differently from a plain preset 6; the
    // last comparison of this step makes sure the change shows.
    curve.BuildDistribution(4, afPositions, 2.0f);
    raised.BuildDistribution(4, afPositions, 2.0f);
    EXPECT_EQ(DrawAll(curve), DrawAll(raised));
    EXPECT_NE(DrawAll(curve), DrawAll(Preset(6)));

    curve.SetDrawMode(true);
    // One entry set to 0 is enough to shift the running area, so it must count as a change of
    // table.
    curve.SetDrawnEntry(500, curve.GetTable()[500].m_fX, 0.0f);
    ZelBezierSpline drawn = raised;
    drawn.SetDrawMode(true);
    drawn.SetDrawnEntry(500, drawn.GetTable()[500].m_fX, 0.0f);
    EXPECT_EQ(DrawAll(curve), DrawAll(drawn));
}

TEST(ZelBezierSpline, BuildDistributionRaisesTheTable)
{
    std::vector<float> afPositions;
    ZelBezierSpline max = Preset(1);
    max.BuildDistribution(4, afPositions, 2.0f);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

    ZelBezierSpline growth = Preset(4);
    growth.BuildDistribution(4, afPositions, 2.0f);
    // The power applies to each entry: 0.5 squared is 0.25. Max is untouched by it, as 1 squared
    // is 1.
    EXPECT_NEAR(growth.GetTable()[500].m_fY, 0.25f, 1e-5f);
    ASSERT_EQ(afPositions.size(), 5u);
    // With density x squared the first quarter of the area ends at the cube root of 1/4.
    EXPECT_NEAR(afPositions[1], std::cbrt(0.25f), 3e-3f);
}

TEST(ZelBezierSpline, DrawModeKeepsTheDrawnTable)
{
    ZelBezierSpline curve = Preset(1);
    // Entering the mode fills the table from the present shape, so drawing starts at Max and
    // unedited entries keep a value.
    curve.SetDrawMode(true);
    EXPECT_TRUE(curve.IsDrawMode());
    ASSERT_EQ(curve.GetTable().size(), 1000u);
    EXPECT_EQ(curve.Evaluate(0.3f), 1.0f);

    for (int k = 0; k < 1000; ++k)
        curve.SetDrawnEntry(k, float(k) / 1000.0f, 0.2f + 0.6f * float(k) / 1000.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.2f + 0.6f * 0.5f, 1e-3f);
    EXPECT_NEAR(curve.GetMinimum(), 0.2f, 1e-6f);
    // A rebuild from the control points would bring back Max's value of 1; in this mode it must
    // leave the drawn 0.5.
    curve.RebuildTable(false);
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-3f);

    // Leaving the mode fits control points to the drawn table, starting at the first drawn height
    // of 0.2. From then on the curve is read from those points, which is why the last check allows
    // 0.03.
    curve.SetDrawMode(false);
    EXPECT_FALSE(curve.IsDrawMode());
    const std::vector<ZelBezierSpline::SControlPoint>& aPoints = curve.GetControlPoints();
    ASSERT_GE(aPoints.size(), 2u);
    EXPECT_FLOAT_EQ(aPoints.front().m_fY, 0.2f);
    EXPECT_EQ(aPoints.front().m_fLength, 0.0f);
    EXPECT_EQ(aPoints.back().m_fTangentX, 1.0f);
    for (float fX : {0.1f, 0.5f, 0.9f})
    {
        SCOPED_TRACE(fX);
        EXPECT_NEAR(curve.Evaluate(fX), 0.2f + 0.6f * fX, 0.03f);
    }
}

TEST(ZelBezierSpline, LeavingDrawModeFitsTheDrawnShape)
{
    // The built-in straight fitting; the program installs the node code's smooth one at start-up.
    ZelBezierSpline::SetPolylineFitter(nullptr);
    ZelBezierSpline curve = Preset(1);
    curve.SetDrawMode(true);
    // A tent: up to 1 at the middle and back down.
    for (int k = 0; k < 1000; ++k)
    {
        const float fX = float(k) / 1000.0f;
        curve.SetDrawnEntry(k, fX, 1.0f - std::fabs(2.0f * fX - 1.0f));
    }
    curve.SetDrawMode(false);
    EXPECT_EQ(curve.GetControlPoints().size(), 3u);
    EXPECT_NEAR(curve.Evaluate(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f, 0.01f);
    // The last drawn entry is k = 999 at x = 0.999, where the tent is 1 - 0.998 = 0.002, and that
    // height becomes the end of the curve.
    EXPECT_NEAR(curve.Evaluate(1.0f), 0.002f, 1e-3f);
}

namespace
{

struct SFitterCall
{
    size_t nPoints = 0;
    float fTolerance = 0.0f;
    int nArgument1 = -1;
    int nArgument2 = -1;
    float fLastZ = -1.0f;
};
SFitterCall g_sFitterCall;

// Curve points at 0, 3, 6, 9 and 12; the handle after (0.6, 0.7) points straight up once biased.
void FakeFitter(std::vector<std::array<float, 3>>& aOut, const std::vector<std::array<float, 3>>& aPolyline,
                float fTolerance, int nArgument1, int nArgument2)
{
    g_sFitterCall = {aPolyline.size(), fTolerance, nArgument1, nArgument2, aPolyline.back()[2]};
    aOut = {{0.0f, 0.2f, 0.0f},   {0.1f, 0.2f, 0.0f},   {0.2f, 0.3f, 0.0f}, {0.3f, 0.4f, 0.0f}, {0.4f, 0.45f, 0.0f},
            {0.5f, 0.6f, 0.0f},   {0.6f, 0.7f, 0.0f},   {0.59f, 1.7f, 0.0f}, {0.8f, 0.8f, 0.0f}, {0.9f, 0.9f, 0.0f},
            {0.95f, 0.9f, 0.0f},  {0.97f, 0.95f, 0.0f}, {1.0f, 1.0f, 0.0f}};
}

} // namespace

TEST(ZelBezierSpline, LeavingDrawModeTurnsTheFitIntoControlPoints)
{
    ZelBezierSpline::SetPolylineFitter(&FakeFitter);
    ZelBezierSpline curve = Preset(4);
    curve.SetDrawMode(true);
    curve.SetDrawMode(false);
    // Put back before the checks, as a failed ASSERT leaves the test at once and the fake would
    // stay for later curves.
    ZelBezierSpline::SetPolylineFitter(nullptr);

    EXPECT_EQ(g_sFitterCall.nPoints, 1000u);
    EXPECT_EQ(g_sFitterCall.fTolerance, 0.02f);
    EXPECT_EQ(g_sFitterCall.nArgument1, 2);
    EXPECT_EQ(g_sFitterCall.nArgument2, 0);
    EXPECT_EQ(g_sFitterCall.fLastZ, 0.0f);

    struct SExpected
    {
        float fX, fY, fDX, fDY; // direction before normalising, with the bias of 0.01 in x
        bool bStraight;
    };
    // (0.6, 0.7) is skipped: its handle points straight up.
    const SExpected aExpected[] = {
        {0.0f, 0.2f, 1.0f, 0.0f, true},
        {0.3f, 0.4f, 0.1f + 0.01f, 0.05f, false},
        {0.9f, 0.9f, 0.05f + 0.01f, 0.0f, false},
        {1.0f, 1.0f, 1.0f, 0.0f, true},
    };
    const std::vector<ZelBezierSpline::SControlPoint>& aPoints = curve.GetControlPoints();
    ASSERT_EQ(aPoints.size(), 4u);
    for (size_t i = 0; i < aPoints.size(); ++i)
    {
        SCOPED_TRACE(i);
        const SExpected& e = aExpected[i];
        // For (0.3, 0.4) the next handle is (0.4, 0.45), so the biased direction is (0.11, 0.05)
        // with length about 0.121, and the stored length is half of that, about 0.060. The ends
        // have a flat tangent and length 0 instead.
        const float fLength = std::sqrt(e.fDX * e.fDX + e.fDY * e.fDY);
        EXPECT_FLOAT_EQ(aPoints[i].m_fX, e.fX);
        EXPECT_FLOAT_EQ(aPoints[i].m_fY, e.fY);
        EXPECT_NEAR(aPoints[i].m_fTangentX, e.fDX / fLength, 1e-5f);
        EXPECT_NEAR(aPoints[i].m_fTangentY, e.fDY / fLength, 1e-5f);
        EXPECT_NEAR(aPoints[i].m_fLength, e.bStraight ? 0.0f : fLength * 0.5f, 1e-5f);
    }
}

TEST(ZelBezierSpline, PresetLeavesDrawMode)
{
    ZelBezierSpline curve = Preset(1);
    curve.SetDrawMode(true);
    curve.SetPreset(3);
    EXPECT_FALSE(curve.IsDrawMode());
    EXPECT_EQ(curve.Evaluate(0.7f), 0.5f);

    // Drawn entries are refused outside hand-drawn mode.
    curve.SetDrawnEntry(700, 0.7f, 0.9f);
    EXPECT_EQ(curve.Evaluate(0.7f), 0.5f);
}

TEST(ZelBezierSpline, CurveWithoutPointsEvaluatesToZero)
{
    const ZelBezierSpline empty;
    // Without points there is no segment to evaluate; 0 also means no area, so three requested
    // parts shrink to the two ends.
    EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);
    std::vector<float> afPositions;
    empty.DistributePositions(3, afPositions);
    EXPECT_EQ(afPositions, (std::vector<float>{0.0f, 1.0f}));
}

TEST(ZelBezierSpline, ParallelEvaluationBuildsOneTable)
{
    // The shared curve is first evaluated inside the loop, so threads may reach the first build of
    // its table and positions together. The reference is used by one thread and gives the exact
    // values to match.
    const ZelBezierSpline shared = Preset(12);
    const ZelBezierSpline reference = Preset(12);
    const int nSamples = 4000;
    std::vector<float> afValues(nSamples);
    std::vector<std::vector<float>> aafPositions(nSamples);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nSamples; ++i)
    {
        afValues[size_t(i)] = shared.Evaluate(float(i % 1000) / 999.0f);
        shared.DistributePositions(unsigned(2 + i % 7), aafPositions[size_t(i)]);
    }
    // The comparisons wait until the loop is over, where a failing ASSERT may return from the
    // test.
    for (int i = 0; i < nSamples; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(afValues[size_t(i)], reference.Evaluate(float(i % 1000) / 999.0f));
        std::vector<float> afExpected;
        reference.DistributePositions(unsigned(2 + i % 7), afExpected);
        ASSERT_EQ(aafPositions[size_t(i)], afExpected);
    }
}

// Copies share their points: editing one, by points, preset, blend or drawing, leaves every
// other copy, and the preset itself, as it was.
TEST(ZelBezierSpline, EditingACopyLeavesTheOthersAlone)
{
    const ZelBezierSpline original = Preset(12);
    // Copied by value, since a reference would follow any change to the points and hide it.
    const std::vector<ZelBezierSpline::SControlPoint> aPoints = original.GetControlPoints();
    const float fMiddle = original.Evaluate(0.5f);
    const std::vector<std::function<void(ZelBezierSpline&)>> afnEdits = {
        [](ZelBezierSpline& c) { c.AddControlPoint({1.0f, 0.0f}, {1.0f, 0.0f}, 0.0f); },
        [](ZelBezierSpline& c) { c.Reset(); },
        [](ZelBezierSpline& c) { c.SetPreset(5); },
        [](ZelBezierSpline& c) { c.Blend(Preset(1), Preset(2), 0.5f); },
        [](ZelBezierSpline& c) {
            c.SetDrawMode(true);
            for (int i = 0; i < ZelBezierSpline::c_nTableSize; ++i)
                c.SetDrawnEntry(i, float(i) / 999.0f, 0.25f);
            c.SetDrawMode(false);
        },
    };
    for (std::size_t i = 0; i < afnEdits.size(); ++i)
    {
        SCOPED_TRACE(i);
        ZelBezierSpline copy = original;
        ZelBezierSpline assigned;
        assigned = original;
        afnEdits[i](copy);
        afnEdits[i](assigned);
        EXPECT_EQ(original.GetControlPoints().size(), aPoints.size());
        EXPECT_EQ(original.GetControlPoints()[1].m_fX, aPoints[1].m_fX);
        EXPECT_FLOAT_EQ(original.Evaluate(0.5f), fMiddle);
        // A newly made preset still equals the original, so neither was altered through a copy.
        EXPECT_TRUE(Preset(12) == original);
    }
}
