/*
 * Checks the passes that reshape a finished branch spine, namely late noise, straightening and
 * jinks, together with the octave noise lookup and the squash of a single vertex. The spine tests
 * put a synthetic straight or arced spine into a new node, write the settings and run one pass.
 * That pass changes the node's spine in place, so the copy kept by the test is the reference for
 * what moved and what stayed. Scoped traces or streamed values name the case when a check fails.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMatrix3x3.h"
#include "mesh/SPerturbationTable.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// nPoints samples on an arc in the XZ plane that turns by fDegrees in all, frames along the arc.
std::vector<SSpinePoint> ArcSpine(int nPoints, float fDegrees, float fLength)
{
    // nPoints has to be at least 2, since both the step length and the angle divide by nPoints -
    // 1.
    std::vector<SSpinePoint> aPoints(static_cast<std::size_t>(nPoints));
    const float fTotal = fDegrees * std::numbers::pi_v<float> / 180.0f;
    SVector3 vecPosition(0.0f, 0.0f, 0.0f);
    const float fStep = fLength / float(nPoints - 1);
    for (int i = 0; i < nPoints; ++i)
    {
        const float a = fTotal * float(i) / float(nPoints - 1);
        const SVector3 vecTangent(std::sin(a), 0.0f, std::cos(a));
        SSpinePoint& point = aPoints[std::size_t(i)];
        // The rows stay a right-handed orthonormal frame at any angle: row 1 is the fixed Y axis
        // and row 0 is row 1 crossed with the tangent.
        point.m_mFrame.SetRow(0, SVector3(std::cos(a), 0.0f, -std::sin(a)));
        point.m_mFrame.SetRow(1, SVector3(0.0f, 1.0f, 0.0f));
        point.m_mFrame.SetRow(2, vecTangent);
        point.m_vecPosition = vecPosition;
        // The position is stored before it advances, so sample 0 sits at the origin and each later
        // sample lies one straight step along its predecessor's tangent. For 9 points over length
        // 4 that step is 0.5.
        vecPosition += vecTangent * fStep;
    }
    return aPoints;
}

// Removes the part of p - a that runs along the line and measures what is left. The line goes on
// past a and b, so a point beyond either end can still give 0. The two points must differ for a
// direction to exist.
float DistanceFromLine(const SVector3& p, const SVector3& a, const SVector3& b)
{
    const SVector3 d = (b - a).Normalized();
    const SVector3 v = p - a;
    return (v - d * v.Dot(d)).Length();
}
} // namespace

TEST(SampleOctaveNoise, InterpolatesEachOctaveAndWraps)
{
    // The expected sums count just the two entries set below, so they rely on a new table holding
    // zeros elsewhere.
    SPerturbationTable table;
    table.m_afOctave1[1] = 1.0f;
    table.m_afOctave4[0] = 0.5f;
    struct SCase
    {
        float m_fX;
        float m_fExpected;
    };
    // The positions fix the table sizes: 0.2 landing on entry 1 means 5 entries in the first
    // octave, and 0.1 landing on entry 4 means 40 in the fourth. At 0.99 the fourth octave is at
    // 39.6, so 0.6 of the way from entry 39 to entry 0 gives 0.3, while the first octave at 4.95
    // lies between two zero entries.
    const SCase aCases[] = {
        {0.2f, 1.0f},            // exactly on entry 1 of the first octave
        {0.1f, 0.5f + 0.0f},     // half way from entry 0 to 1; the fourth octave is at entry 4
        {1.2f, 1.0f},            // only the fraction counts
        {0.9f, 0.0f},            // between the last entry and the first
        {0.0f, 0.5f},            // entry 0 of every octave
        {0.99f, 0.5f * 0.6f},    // the fourth octave wraps toward its entry 0
    };
    for (const SCase& c : aCases)
        EXPECT_NEAR(SampleOctaveNoise(table, c.m_fX), c.m_fExpected, 1e-5f) << c.m_fX;
}

TEST(CBranchNodeSpineShaping, LateNoiseMovesTheSpineRepeatablyUnlessFullySmoothed)
{
    struct SCase
    {
        const char* m_szName;
        float m_fSmooth;
        bool m_bMoves;
    };
    const SCase aCases[] = {{"rough", 0.0f, true}, {"half smooth", 0.5f, true}, {"fully smooth", 1.0f, false}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<SSpinePoint> aSpine = StraightSpine(12, 10.0f, 1.0f, 1.0f);
        std::vector<SVector3> aFirst;
        // Both runs use a new node with the same spine and seed. The first records the positions
        // and the second must reproduce them, so the noise cannot draw on state left behind by an
        // earlier run.
        for (int nRun = 0; nRun < 2; ++nRun)
        {
            CBranchNode node;
            node.GetSpine() = aSpine;
            SetSetting(node, CBranchNode::R_SPINE_NOISE_LATE_TURBULENCE, 0.7f);
            SetSetting(node, CBranchNode::R_SPINE_NOISE_LATE_SMOOTH, c.m_fSmooth);
            SetIntSetting(node, CBranchNode::R_SPINE_NOISE_SEED, 77);
            node.ApplyLateNoise(1.0f);
            bool bMoved = false;
            for (std::size_t i = 0; i < aSpine.size(); ++i)
            {
                const SVector3& p = node.GetSpine()[i].m_vecPosition;
                // One displaced sample is enough to count as moved, while the fully smooth case
                // needs all samples to compare equal.
                bMoved = bMoved || !(p == aSpine[i].m_vecPosition);
                // Noise runs across the spine, never along it.
                EXPECT_FLOAT_EQ(p.z, aSpine[i].m_vecPosition.z);
                if (nRun == 0)
                    aFirst.push_back(p);
                else
                {
                    EXPECT_EQ(p, aFirst[i]);
                }
            }
            EXPECT_EQ(bMoved, c.m_bMoves);
        }
    }
}

TEST(CBranchNodeSpineShaping, LateNoiseBeforeObstaclesStopsAtTheFirstObstacle)
{
    // Obstacle 0 is the edge case with no free sample in front of it, so the whole spine has to
    // stay put. Obstacle 5 leaves samples in front that may move.
    for (const int nObstacle : {0, 5})
    {
        SCOPED_TRACE(nObstacle);
        const std::vector<SSpinePoint> aSpine = StraightSpine(10, 9.0f, 1.0f, 1.0f);
        CBranchNode node;
        node.GetSpine() = aSpine;
        node.GetSpine()[std::size_t(nObstacle)].m_ucFlags |= 0x02;
        SetSetting(node, CBranchNode::R_SPINE_NOISE_LATE_TURBULENCE, 0.7f);
        node.ApplyLateNoiseBeforeObstacles(1.0f, 2);
        // Starts at the marked sample itself, which has to keep its position too.
        for (std::size_t i = std::size_t(nObstacle); i < aSpine.size(); ++i)
            EXPECT_EQ(node.GetSpine()[i].m_vecPosition, aSpine[i].m_vecPosition) << i;
        // Samples well before the obstacle still move.
        if (nObstacle > 1)
        {
            EXPECT_FALSE(node.GetSpine()[1].m_vecPosition == aSpine[1].m_vecPosition);
        }
    }
}

TEST(CBranchNodeSpineShaping, StraighteningPutsTheInnerSamplesOnTheChord)
{
    struct SCase
    {
        const char* m_szName;
        float m_fStraightness;
        float m_fBend;
        bool m_bOnChord;
    };
    // An arc of 30 degrees and length 10 bulges about 0.65 from its chord at the middle, so the
    // tolerance of 1e-4 clearly separates a straightened spine from an untouched one.
    const SCase aCases[] = {
        {"a gentle arc, full straightness", 1.0f, 30.0f, true},
        {"no straightness", 0.0f, 30.0f, false},
        {"a bend beyond the limit", 0.2f, 60.0f, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<SSpinePoint> aSpine = ArcSpine(10, c.m_fBend, 10.0f);
        CBranchNode node;
        node.GetSpine() = aSpine;
        SetSetting(node, CBranchNode::R_SPINE_SHAPE_STRAIGHTNESS, c.m_fStraightness);
        node.StraightenSpine();
        const std::vector<SSpinePoint>& aResult = node.GetSpine();
        // The chord comes from the original ends, so a pass that shifted an end would not drag the
        // reference along.
        const SVector3 a = aSpine.front().m_vecPosition;
        const SVector3 b = aSpine.back().m_vecPosition;
        bool bAllOnChord = true;
        // Checks samples 2 to 7 of 10. Samples 1 and 8 are left out because the neighbours of the
        // ends stay on the arc. Writing the bound as i + 2 avoids unsigned wrap-around on a short
        // spine.
        for (std::size_t i = 2; i + 2 < aResult.size(); ++i)
            bAllOnChord = bAllOnChord && DistanceFromLine(aResult[i].m_vecPosition, a, b) < 1e-4f;
        EXPECT_EQ(bAllOnChord, c.m_bOnChord);
        // The samples next to the run's ends stay where they were.
        EXPECT_EQ(aResult[1].m_vecPosition, aSpine[1].m_vecPosition);
        EXPECT_EQ(aResult.front().m_vecPosition, a);
    }
}

TEST(CBranchNodeSpineShaping, JinksMakeStraightRunsBetweenKnots)
{
    struct SCase
    {
        const char* m_szName;
        float m_fAmount;
        int m_nAbsolute;
        bool m_bChanged;
    };
    // The jink count comes from the absolute setting alone, because the relative part is set to 0
    // below. Absolute 0 then leaves no jink to make, and even the full amount must not change a
    // sample.
    const SCase aCases[] = {
        {"one run over the whole spine", 1.0f, 1, true},
        {"no amount", 0.0f, 1, false},
        {"fewer than one jink", 1.0f, 0, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        const std::vector<SSpinePoint> aSpine = ArcSpine(9, 80.0f, 4.0f);
        CBranchNode node;
        node.GetSpine() = aSpine;
        SetSetting(node, CBranchNode::R_SPINE_JINK_AMOUNT, c.m_fAmount);
        SetIntSetting(node, CBranchNode::R_SPINE_JINK_ABSOLUTE, c.m_nAbsolute);
        SetSetting(node, CBranchNode::R_SPINE_JINK_RELATIVE, 0.0f);
        SetSetting(node, CBranchNode::R_SPINE_JINK_UNIFORMITY, 1.0f);
        node.ApplyJinks();
        const std::vector<SSpinePoint>& aResult = node.GetSpine();
        bool bChanged = false;
        for (std::size_t i = 0; i < aResult.size(); ++i)
            bChanged = bChanged || !(aResult[i].m_vecPosition == aSpine[i].m_vecPosition);
        EXPECT_EQ(bChanged, c.m_bChanged);
        if (c.m_bChanged)
        {
            // One step of a whole spine: the knots are the ends and everything between is on the line.
            for (const SSpinePoint& point : aResult)
                EXPECT_LT(DistanceFromLine(point.m_vecPosition, aSpine.front().m_vecPosition,
                                           aSpine.back().m_vecPosition),
                          1e-4f);
            // The distance from the line cannot reveal a last sample that slid along it, so its
            // place is checked separately.
            EXPECT_LT((aResult.back().m_vecPosition - aSpine.back().m_vecPosition).Length(), 1e-5f);
        }
    }
}

TEST(CBranchNodeSquash, VerticesMoveTowardTheSquashAxis)
{
    struct SCase
    {
        const char* m_szName;
        float m_fAmount;
        float m_fWeight;
        float m_fAngle;
        bool m_bApplied;
        SVector3 m_vecExpected;
    };
    // A vertex at (1, 1, 0) around a ring centred on the origin with an identity frame.
    const SCase aCases[] = {
        {"no amount", 0.0f, 1.0f, 0.0f, false, SVector3(1.0f, 1.0f, 0.0f)},
        {"full squash onto the x axis", 1.0f, 1.0f, 0.0f, true, SVector3(1.0f, 0.0f, 0.0f)},
        {"half squash", 1.0f, 0.5f, 0.0f, true, SVector3(1.0f, 0.5f, 0.0f)},
        {"axis turned a quarter", 1.0f, 1.0f, 90.0f, true, SVector3(0.0f, 1.0f, 0.0f)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        SSpinePoint point;
        // ComputeSquash writes its result back into the vertex, so each case starts from a new
        // one. The part across the axis shrinks by amount times weight: with 1 and 0.5, y goes
        // from 1 to 0.5. At 90 degrees the axis is Y and x shrinks instead. With no amount the
        // call returns false and the vertex keeps its place.
        SVector3 vecVertex(1.0f, 1.0f, 0.0f);
        EXPECT_EQ(node.ComputeSquash(vecVertex, c.m_fAmount, c.m_fAngle, SVector3(0.0f, 0.0f, 0.0f), point, 0.5f,
                                     c.m_fWeight),
                  c.m_bApplied);
        EXPECT_NEAR(vecVertex.x, c.m_vecExpected.x, 1e-5f);
        EXPECT_NEAR(vecVertex.y, c.m_vecExpected.y, 1e-5f);
        EXPECT_NEAR(vecVertex.z, c.m_vecExpected.z, 1e-5f);
    }
}
