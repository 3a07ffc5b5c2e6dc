/*
 * Checks how DetectCutLoop joins the cut points of a clipped mesh into one closed ring, and how
 * OrderBakeLoop reorders a ring and measures the angle along it. The fixture builders fill an
 * SCutLoopFixture with a mesh, its cut points and a centre, either by running ClipTriangleByPlane
 * or from hand-made marked edges. DetectCutLoop gets these together with a reference direction and
 * an axis, and hands back a flag, a tolerance and a loop. The mark in m_afLodData[3] ties the
 * steps together, since -2 there stands for a vertex on the cut. OrderBakeLoop is tested apart
 * from that, on a ring of four points.
 */
#include "mesh/StitchCutLoop.h"

#include "framework/SMeshVertex.h"
#include "framework/SPlane.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr float kfCutLoopTestPi = 3.14159265f;

struct SCutLoopFixture
{
    SSkinMesh m_mesh;
    std::vector<SVector3> m_aCutPoints;
    SVector3 m_vecCentre;
};

// fMark goes into the slot where the clipper's marking mode leaves 1 on a corner above the plane,
// -1 on one that is not above and -2 on a new cut vertex.
SMeshVertex CutLoopFixtureVertex(const SVector3& p, float fMark)
{
    SMeshVertex vertex;
    vertex.m_vecPosition = p;
    vertex.m_afLodData[3] = fMark;
    return vertex;
}

// A tube of twelve sides from z = 0 to z = 2 around the Z axis, cut at z = 1 by the clipper in
// marking mode, optionally without the quad of one side.
void CutLoopTubeFixture(SCutLoopFixture& fixture, int nMissingSide)
{
    constexpr int knSides = 12;
    std::vector<SMeshVertex> aVertices;
    for (int r = 0; r < 2; ++r)
    {
        for (int s = 0; s < knSides; ++s)
        {
            const float fAngle = 2.0f * kfCutLoopTestPi * float(s) / float(knSides);
            aVertices.push_back(
                CutLoopFixtureVertex(SVector3(std::cos(fAngle), std::sin(fAngle), 2.0f * float(r)), 1.0f));
        }
    }
    std::vector<std::int32_t> anIndices;
    for (int s = 0; s < knSides; ++s)
    {
        // Leaving out one quad takes away two triangles and their four cut points, so the ring
        // stays open at that side.
        if (s == nMissingSide)
            continue;
        const std::int32_t a = s;
        const std::int32_t b = (s + 1) % knSides;
        // The corners run counter-clockwise as seen from outside. The diagonal from a to b +
        // knSides crosses z = 1 half way along the side, which gives the cut a second point per
        // side.
        anIndices.insert(anIndices.end(), {a, b, b + knSides, a, b + knSides, a + knSides});
    }
    const SPlane plane(SVector3(0, 0, 1), -1.0f);
    fixture.m_aCutPoints.clear();
    // The count is taken before the loop because the clip can append triangles to anIndices, and
    // those new parts must not be clipped again.
    const std::size_t nCount = anIndices.size();
    for (std::size_t k = 0; k < nCount; k += 3)
        ClipTriangleByPlane(plane, aVertices, anIndices, k, k + 1, k + 2, 0, true, true, &fixture.m_aCutPoints,
                            nullptr);
    // Removed triangles stay in the list as -1 entries, which have to go before the mesh takes the
    // list as vertex numbers.
    anIndices.erase(std::remove(anIndices.begin(), anIndices.end(), -1), anIndices.end());
    FillSkinMesh(fixture.m_mesh, aVertices, anIndices, nullptr);
    fixture.m_vecCentre = SVector3(0, 0, 1);
}

// One triangle per edge (the edge's ends marked, a third corner not), each with its own vertices.
void CutLoopAddEdges(std::vector<SMeshVertex>& aVertices, std::vector<std::int32_t>& anIndices,
                     const std::vector<std::pair<SVector3, SVector3>>& aEdges)
{
    for (const auto& edge : aEdges)
    {
        // Numbering from the present size lets edges be added behind vertices already there. No
        // two triangles share a vertex, so a ring can be joined only by comparing positions.
        const auto n = std::int32_t(aVertices.size());
        aVertices.push_back(CutLoopFixtureVertex(edge.first, -2.0f));
        aVertices.push_back(CutLoopFixtureVertex(edge.second, -2.0f));
        aVertices.push_back(CutLoopFixtureVertex(SVector3(0, 0, -1), 1.0f));
        anIndices.insert(anIndices.end(), {n, n + 1, n + 2});
    }
}

// Eight edges round the unit circle whose ends miss the next edge's start by fGapRatio times a
// hundredth of the edge length (along Z).
void CutLoopGapFixture(SCutLoopFixture& fixture, float fGapRatio)
{
    // The chord of an eighth of the circle, about 0.765. The first tolerance is about a hundredth
    // of it, so fGapRatio reads as a multiple of that tolerance: a ratio of 1.6 leaves a gap that
    // the factor 1.25 misses and the factor 2 bridges.
    const float fChord = 2.0f * std::sin(kfCutLoopTestPi / 8.0f);
    const float fGap = 0.01f * fGapRatio * fChord;
    std::vector<std::pair<SVector3, SVector3>> aEdges;
    fixture.m_aCutPoints.clear();
    for (int i = 0; i < 8; ++i)
    {
        const float a = 2.0f * kfCutLoopTestPi * float(i) / 8.0f;
        const float b = 2.0f * kfCutLoopTestPi * float(i + 1) / 8.0f;
        // Each edge climbs from z = 0 to z = fGap and the next one starts at z = 0 again, so the
        // same miss occurs at all eight joints.
        aEdges.emplace_back(SVector3(std::cos(a), std::sin(a), 0.0f), SVector3(std::cos(b), std::sin(b), fGap));
        fixture.m_aCutPoints.push_back(aEdges.back().first);
        fixture.m_aCutPoints.push_back(aEdges.back().second);
    }
    std::vector<SMeshVertex> aVertices;
    std::vector<std::int32_t> anIndices;
    CutLoopAddEdges(aVertices, anIndices, aEdges);
    FillSkinMesh(fixture.m_mesh, aVertices, anIndices, nullptr);
    fixture.m_vecCentre = SVector3(0, 0, 0);
}

// A small triangle loop of side fSide, and far away a marked edge of length 100 that sets the
// tolerances (1 at the first attempt) but lies near no cut point.
void CutLoopSmallFixture(SCutLoopFixture& fixture, float fSide)
{
    const SVector3 a(0, 0, 0);
    const SVector3 b(fSide, 0, 0);
    const SVector3 c(0, fSide, 0);
    std::vector<SMeshVertex> aVertices;
    std::vector<std::int32_t> anIndices;
    CutLoopAddEdges(aVertices, anIndices, {{a, b}, {b, c}, {c, a}, {SVector3(1000, 0, 0), SVector3(1100, 0, 0)}});
    FillSkinMesh(fixture.m_mesh, aVertices, anIndices, nullptr);
    // Each corner is listed twice, as it ends one edge and starts another.
    fixture.m_aCutPoints = {a, b, c, b, c, a};
    fixture.m_vecCentre = SVector3(fSide / 3.0f, fSide / 3.0f, 0.0f);
}

// Degrees in the XY plane from -180 to 180, so the difference of two such angles can be off by a
// full turn.
float CutLoopAngleOf(const SVector3& p, const SVector3& vecCentre)
{
    return std::atan2(p.y - vecCentre.y, p.x - vecCentre.x) * 180.0f / kfCutLoopTestPi;
}
} // namespace

TEST(DetectCutLoop, ClosedTubeCutGivesARingFromTheReferenceAxisTurningAboutZ)
{
    SCutLoopFixture fixture;
    CutLoopTubeFixture(fixture, -1);
    // Neighbouring cut triangles list every cut point twice.
    ASSERT_EQ(fixture.m_aCutPoints.size(), 48u);
    // 33 degrees lies between the ring points at 30 and 45 and is nearer to 30, so the loop has to
    // begin there.
    const float fReference = 33.0f * kfCutLoopTestPi / 180.0f;
    const SVector3 vecReference(std::cos(fReference), std::sin(fReference), 0.0f);
    for (const float fTurn : {1.0f, -1.0f})
    {
        SCOPED_TRACE(fTurn);
        bool bValid = true;
        float fTolerance = -1.0f;
        std::vector<SMeshVertex> aLoop;
        // The axis has length 2 here, so the result must follow its direction without relying on
        // unit length.
        ASSERT_TRUE(DetectCutLoop(fixture.m_aCutPoints, fixture.m_mesh, vecReference, fixture.m_vecCentre,
                                  SVector3(0, 0, 2.0f * fTurn), bValid, fTolerance, aLoop));
        EXPECT_TRUE(bValid);
        // The first attempt: a hundredth of the longest marked edge, half the chord of 30 degrees.
        EXPECT_NEAR(fTolerance, 0.01f * std::sin(kfCutLoopTestPi / 12.0f), 1e-6f);
        // Twelve points on the circle and twelve where the quads' diagonals cross, then the first again.
        ASSERT_EQ(aLoop.size(), 25u);
        EXPECT_EQ(aLoop.front().m_vecPosition, aLoop.back().m_vecPosition);
        EXPECT_NEAR(CutLoopAngleOf(aLoop[0].m_vecPosition, fixture.m_vecCentre), 30.0f, 1e-3f);
        for (std::size_t i = 0; i + 1 < aLoop.size(); ++i)
        {
            EXPECT_NEAR(aLoop[i].m_vecPosition.z, 1.0f, 1e-6f);
            // Only the cut mark of -2 passes this bound; -1 belongs to corners that were already
            // there and lie not above the plane.
            EXPECT_LT(aLoop[i].m_afLodData[3], -1.5f);
            float fStep = CutLoopAngleOf(aLoop[i + 1].m_vecPosition, fixture.m_vecCentre) -
                          CutLoopAngleOf(aLoop[i].m_vecPosition, fixture.m_vecCentre);
            // The step across the half turn comes out wrong by 360: from 180 to -165 it is -345,
            // which remainder folds back to 15.
            fStep = std::remainder(fStep, 360.0f);
            EXPECT_NEAR(fStep, 15.0f * fTurn, 1e-3f) << i;
        }
    }
}

TEST(DetectCutLoop, EveryToleranceAttemptAndEveryRefusal)
{
    struct SCase
    {
        const char* m_szName;
        int m_nFixture;   // 0 tube (with a missing side when m_fParameter >= 0), 1 gaps, 2 small loop
        float m_fParameter;
        bool m_bValidBefore;
        bool m_bResult;
        float m_fFactor;  // of the first attempt's tolerance, when found
        bool m_bValidAfter;
        // Points of a found loop with the first repeated at the end: 8 + 1 for the gap ring, 3 + 1
        // for the small triangle.
        std::size_t m_nLoop;
    };
    // For the small loop the first tolerance is 1 and the longest side is the parameter times the
    // square root of two. With 0.3 that side is 0.42, still within the tolerance of 0.5 but not
    // within 0.1, so the loop is found at a tenth. With 0.005 it is 0.007, within even the 0.01 of
    // the finest attempt, so nothing is found and the flag is cleared. Gaps and an open ring also
    // fail but leave the flag set.
    const SCase aCases[] = {
        {"closed at the first tolerance", 1, 0.0f, true, true, 1.0f, true, 9},
        {"coarse tolerance merges the edges: half", 2, 0.7f, true, true, 0.5f, true, 4},
        {"coarse tolerance merges the edges: a tenth", 2, 0.3f, true, true, 0.1f, true, 4},
        {"coarse tolerance merges the edges: a hundredth", 2, 0.05f, true, true, 0.01f, true, 4},
        {"gaps bridged at 1.25", 1, 1.1f, true, true, 1.25f, true, 9},
        {"gaps bridged at 2", 1, 1.6f, true, true, 2.0f, true, 9},
        {"gaps never bridged", 1, 3.0f, true, false, 0.0f, true, 0},
        {"tiny loop merged at every tolerance", 2, 0.005f, true, false, 0.0f, false, 0},
        {"open ring", 0, 5.0f, true, false, 0.0f, true, 0},
        {"node not valid", 1, 0.0f, false, false, 0.0f, false, 1},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SCutLoopFixture fixture;
        if (test.m_nFixture == 0)
            CutLoopTubeFixture(fixture, int(test.m_fParameter));
        else if (test.m_nFixture == 1)
            CutLoopGapFixture(fixture, test.m_fParameter);
        else
            CutLoopSmallFixture(fixture, test.m_fParameter);
        // The first attempt's tolerance: a hundredth of the longest marked edge.
        float fLongest = 0.0f;
        // Only the first two corners are measured, because CutLoopAddEdges puts the marked edge
        // there. The tube is laid out differently, but its one row is a refusal and never uses
        // fLongest.
        for (std::uint32_t t = 0; t < fixture.m_mesh.m_uiNumIndices; t += 3)
        {
            const SVector3& a = fixture.m_mesh.m_pVertices[fixture.m_mesh.m_pIndices[t]].m_vecPosition;
            const SVector3& b = fixture.m_mesh.m_pVertices[fixture.m_mesh.m_pIndices[t + 1]].m_vecPosition;
            fLongest = std::max(fLongest, (b - a).Length());
        }
        bool bValid = test.m_bValidBefore;
        float fTolerance = -1.0f;
        // One element to begin with, so that a node refused at entry can be seen to leave the loop
        // alone.
        std::vector<SMeshVertex> aLoop(1);
        EXPECT_EQ(DetectCutLoop(fixture.m_aCutPoints, fixture.m_mesh, SVector3(1, 0, 0), fixture.m_vecCentre,
                                SVector3(0, 0, 1), bValid, fTolerance, aLoop),
                  test.m_bResult);
        EXPECT_EQ(bValid, test.m_bValidAfter);
        if (test.m_bResult)
        {
            EXPECT_NEAR(fTolerance, 0.01f * fLongest * test.m_fFactor, 1e-6f * fLongest);
            EXPECT_EQ(aLoop.size(), test.m_nLoop);
        }
        else
        {
            // A refusal must not write the tolerance; the -1 set before the call is still there.
            EXPECT_EQ(fTolerance, -1.0f);
        }
        if (!test.m_bValidBefore)
        {
            EXPECT_EQ(aLoop.size(), 1u);
        }
    }

    // Without a marked vertex every attempt compares exactly, finds nothing and clears the flag.
    SSkinMesh unmarked;
    // The -1 on the first vertex is the clipper's value for a corner not above the plane, and it
    // must not count as a cut mark.
    FillSkinMesh(unmarked, {CutLoopFixtureVertex(SVector3(0, 0, 0), -1.0f), CutLoopFixtureVertex(SVector3(1, 0, 0), 1.0f),
                            CutLoopFixtureVertex(SVector3(0, 1, 0), 1.0f)},
                 {0, 1, 2}, nullptr);
    bool bValid = true;
    float fTolerance = -1.0f;
    std::vector<SMeshVertex> aLoop;
    EXPECT_FALSE(DetectCutLoop({SVector3(0, 0, 0)}, unmarked, SVector3(1, 0, 0), SVector3(), SVector3(0, 0, 1), bValid,
                               fTolerance, aLoop));
    EXPECT_FALSE(bValid);
}

// A negative rotation moves the start forward along the ring and a positive one moves it back,
// both modulo the count, so -5 on four vertices equals -1. Loops of two vertices or none keep
// their order whatever is asked.
TEST(OrderBakeLoop, ReversesRotatesAndMeasuresTheRunningAngle)
{
    // A, B, C, D a quarter turn apart, counter-clockwise about +Z.
    const std::vector<SVector3> aRing = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    struct SCase
    {
        const char* m_szName;
        std::size_t m_nCount;
        bool m_bReverse;
        int m_nRotate;
        std::vector<int> m_anOrder;
        // The value returned. The reversed ring takes three steps against the axis, its angles
        // running 0, -90, -180 and -270 degrees, and gives 3.
        int m_nProblems;
    };
    const SCase aCases[] = {
        {"as it is", 4, false, 0, {0, 1, 2, 3}, 0},
        {"rotate -1", 4, false, -1, {1, 2, 3, 0}, 0},
        {"rotate +1", 4, false, 1, {3, 0, 1, 2}, 0},
        {"rotate -5", 4, false, -5, {1, 2, 3, 0}, 0},
        {"reversed", 4, true, 0, {3, 2, 1, 0}, 3},
        {"two vertices stay", 2, true, 1, {0, 1}, 0},
        {"empty", 0, false, 1, {}, 0},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        std::vector<SMeshVertex> aLoop;
        for (std::size_t i = 0; i < test.m_nCount; ++i)
            aLoop.push_back(CutLoopFixtureVertex(aRing[i], 1.0f));
        // Stale contents that have to be replaced rather than appended to; even an empty loop
        // leaves one entry, the closing full turn.
        std::vector<float> afAngles = {7.0f, 7.0f};
        EXPECT_EQ(OrderBakeLoop(aLoop, afAngles, test.m_bReverse, test.m_nRotate, SVector3(0, 0, 0), SVector3(0, 0, 1)),
                  test.m_nProblems);
        ASSERT_EQ(aLoop.size(), test.m_anOrder.size());
        for (std::size_t i = 0; i < aLoop.size(); ++i)
            EXPECT_EQ(aLoop[i].m_vecPosition, aRing[std::size_t(test.m_anOrder[i])]) << i;
        ASSERT_EQ(afAngles.size(), test.m_nCount + 1);
        // The closing entry is a positive full turn for the reversed ring as well, although its
        // other angles run negative.
        EXPECT_FLOAT_EQ(afAngles.back(), 6.2831855f);
        // With two vertices the reversal is not applied, so the angle still steps forward.
        const float fStep = test.m_bReverse && test.m_nCount > 2 ? -kfCutLoopTestPi / 2.0f : kfCutLoopTestPi / 2.0f;
        for (std::size_t i = 0; i < test.m_nCount; ++i)
            EXPECT_NEAR(afAngles[i], fStep * float(i), 1e-5f) << i;
    }
}
