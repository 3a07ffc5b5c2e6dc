/*
 * Tests the helpers that clean up and fill stitched meshes, mostly by comparing a fast routine
 * with a plain all-pairs search. WeldStitchVertices is checked against WeldFixtureReference on a
 * cloud of clusters, chains and seams, and then on inputs it has to turn down.
 * HalfMinimumVertexGap and CToleranceGrid get expected results computed inside their tests, while
 * FillSkinMesh is checked field by field. The clouds come from WeldFixtureNoise, which depends on
 * its index alone, so each run sees the same points.
 */
#include "mesh/StitchMesh.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/CToleranceGrid.h"
#include "mesh/SSkinMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
SMeshVertex WeldFixtureVertex(float x, float y, float z, float u = 0.0f, float v = 0.0f)
{
    SMeshVertex vertex;
    vertex.m_vecPosition = SVector3(x, y, z);
    vertex.m_afTexCoords[0] = u;
    vertex.m_afTexCoords[1] = v;
    return vertex;
}

// A fixed pseudo-random value in [-1, 1) per index.
float WeldFixtureNoise(std::uint32_t i)
{
    // Unsigned arithmetic wraps, which gives the same bits on each platform. The low 24 bits fit a
    // float exactly; divided by 2^23 they give 0 up to just below 2, and the subtraction moves
    // that to -1 up to just below 1.
    std::uint32_t h = i * 2654435761u + 0x9E3779B9u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return float(h & 0xFFFFFF) / float(0x800000) - 1.0f;
}

// Clusters of near-coincident vertices, chains whose links are each within the tolerance while
// their ends are not, and seam pairs that share a position but not their texture coordinates.
std::vector<SMeshVertex> WeldFixtureCloud(float fTolerance)
{
    std::vector<SMeshVertex> aVertices;
    std::uint32_t n = 0;
    for (int c = 0; c < 40; ++c)
    {
        const float x = float(c % 5) * 10.0f * fTolerance;
        const float y = float(c / 5) * 10.0f * fTolerance;
        // Noise of 0.6 tolerance either way puts two members up to 1.2 apart on an axis, so some
        // pairs merge and others do not. Clusters stand 10 tolerances apart and cannot touch.
        for (int k = 0; k < 4; ++k, n += 3)
            aVertices.push_back(WeldFixtureVertex(x + 0.6f * fTolerance * WeldFixtureNoise(n),
                                                  y + 0.6f * fTolerance * WeldFixtureNoise(n + 1),
                                                  0.6f * fTolerance * WeldFixtureNoise(n + 2)));
    }
    for (int k = 0; k < 24; ++k)
    {
        // Diagonal links of 0.7 tolerance per axis, shuffled so that chain order and input order differ.
        const int nAt = (k * 7) % 24;
        const float f = 0.7f * fTolerance * float(nAt);
        aVertices.push_back(WeldFixtureVertex(100.0f * fTolerance + f, f, -f));
    }
    for (int k = 0; k < 6; ++k)
    {
        aVertices.push_back(WeldFixtureVertex(0.0f, -50.0f * fTolerance, float(k) * 5.0f * fTolerance, 0.0f, 0.5f));
        // Same place as the vertex before but u = 1 instead of 0, so the texture tolerance alone
        // has to keep the two apart.
        aVertices.push_back(WeldFixtureVertex(0.0f, -50.0f * fTolerance, float(k) * 5.0f * fTolerance, 1.0f, 0.5f));
    }
    return aVertices;
}

// The tolerance holds for each axis by itself, not for the distance, and a difference equal to it
// still counts as the same.
bool WeldFixtureSame(const SMeshVertex& a, const SMeshVertex& b, float fPosition, float fUv)
{
    const float afA[5] = {a.m_afTexCoords[0], a.m_afTexCoords[1], a.m_vecPosition.x, a.m_vecPosition.y,
                          a.m_vecPosition.z};
    const float afB[5] = {b.m_afTexCoords[0], b.m_afTexCoords[1], b.m_vecPosition.x, b.m_vecPosition.y,
                          b.m_vecPosition.z};
    for (int k = 0; k < 5; ++k)
    {
        if (std::fabs(afA[k] - afB[k]) > (k < 2 ? fUv : fPosition))
            return false;
    }
    return true;
}

// Each vertex joins the earliest kept vertex within both tolerances, by comparing all pairs.
std::vector<std::int32_t> WeldFixtureReference(const std::vector<SMeshVertex>& aVertices, float fPosition, float fUv)
{
    std::vector<std::int32_t> anNew(aVertices.size());
    std::vector<std::size_t> anKept;
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        // Starts as the number a newly kept vertex would get. If it is unchanged after the search,
        // nothing matched and the vertex is kept.
        anNew[i] = std::int32_t(anKept.size());
        for (std::size_t k = 0; k < anKept.size(); ++k)
        {
            if (WeldFixtureSame(aVertices[i], aVertices[anKept[k]], fPosition, fUv))
            {
                anNew[i] = std::int32_t(k);
                break;
            }
        }
        if (anNew[i] == std::int32_t(anKept.size()))
            anKept.push_back(i);
    }
    return anNew;
}
} // namespace

TEST(WeldStitchVertices, EachVertexJoinsTheEarliestKeptVertexWithinTolerance)
{
    for (const float fTolerance : {1e-4f, 0.01f, 3.0f})
    {
        SCOPED_TRACE(fTolerance);
        const float fUv = 1e-6f;
        const std::vector<SMeshVertex> aInput = WeldFixtureCloud(fTolerance);
        const std::vector<std::int32_t> anExpected = WeldFixtureReference(aInput, fTolerance, fUv);
        std::vector<SMeshVertex> aVertices = aInput;
        // Every vertex in a triangle; the last triangle names its first corner twice.
        std::vector<std::int32_t> anIndices;
        for (std::size_t i = 0; i < aInput.size(); ++i)
            anIndices.push_back(std::int32_t(i));
        // The cloud has 196 vertices, so this 0 and a single 1 bring the list to 198 entries, and
        // the last triangle is 195, 0, 1.
        anIndices.push_back(0);
        while (anIndices.size() % 3 != 0)
            anIndices.push_back(1);
        const std::vector<std::int32_t> anBefore = anIndices;
        // Covers one cluster and part of the chain, with 162 twice in a row and 9999 beyond the
        // 196 vertices.
        std::vector<std::int32_t> anLoop = {0, 1, 2, 3, 160, 161, 162, 162, 9999};

        ASSERT_TRUE(WeldStitchVertices(aVertices, anIndices, fTolerance, fUv, &anLoop));
        for (std::size_t k = 0; k < anIndices.size(); ++k)
            ASSERT_EQ(anIndices[k], anExpected[std::size_t(anBefore[k])]) << k;
        // New numbers are given out without holes, so the highest one plus one is the count of
        // vertices left.
        ASSERT_EQ(aVertices.size(), std::size_t(*std::max_element(anExpected.begin(), anExpected.end()) + 1));
        for (std::size_t i = 0; i < aInput.size(); ++i)
            EXPECT_TRUE(WeldFixtureSame(aInput[i], aVertices[std::size_t(anExpected[i])], fTolerance, fUv)) << i;
        // The loop follows, repeats collapse and an index naming no vertex is skipped.
        std::vector<std::int32_t> anLoopExpected;
        for (const std::int32_t nOld : {0, 1, 2, 3, 160, 161, 162, 162})
        {
            // Only neighbours in the loop collapse; a number that comes back later is listed
            // again.
            if (anLoopExpected.empty() || anLoopExpected.back() != anExpected[std::size_t(nOld)])
                anLoopExpected.push_back(anExpected[std::size_t(nOld)]);
        }
        EXPECT_EQ(anLoop, anLoopExpected);
    }
}

// A false result comes in two forms. A bad tolerance or a NaN leaves all five vertices and the
// indices as they were. A bad index still lets the weld go ahead to three vertices, but the
// triangle naming it is set to 0, 0, 0.
TEST(WeldStitchVertices, RefusesWithoutChangingAndDropsTrianglesNamingNoVertex)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* m_szName;
        float m_fTolerance;
        SMeshVertex m_extra;
        // -1 cannot stand for none, because it is itself one of the cases: the value the clipper
        // leaves in a removed corner.
        std::int32_t m_nBadIndex; // replaces the second triangle's last corner; -2 for none
        bool m_bResult;
        std::size_t m_nVertices;
    };
    const SCase aCases[] = {
        {"zero tolerance", 0.0f, WeldFixtureVertex(5, 5, 5), -2, false, 5},
        {"negative tolerance", -1.0f, WeldFixtureVertex(5, 5, 5), -2, false, 5},
        {"NaN position", 0.1f, WeldFixtureVertex(5, fNaN, 5), -2, false, 5},
        {"NaN texture coordinate", 0.1f, WeldFixtureVertex(5, 5, 5, 0.0f, fNaN), -2, false, 5},
        {"index past the end", 0.1f, WeldFixtureVertex(5, 5, 5), 17, false, 3},
        {"removed corner", 0.1f, WeldFixtureVertex(5, 5, 5), -1, false, 3},
        {"plain weld", 0.1f, WeldFixtureVertex(5, 5, 5), -2, true, 3},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        // With a tolerance of 0.1, vertex 2 joins 0 and vertex 3 joins 1, each 0.05 away, and the
        // extra one becomes number 2. The indices 0, 1, 4, 2, 3, 4 therefore turn into 0, 1, 2, 0,
        // 1, 2.
        std::vector<SMeshVertex> aVertices = {WeldFixtureVertex(0, 0, 0), WeldFixtureVertex(1, 0, 0),
                                              WeldFixtureVertex(0.05f, 0, 0), WeldFixtureVertex(1, 0, 0.05f),
                                              test.m_extra};
        std::vector<std::int32_t> anIndices = {0, 1, 4, 2, 3, 4};
        if (test.m_nBadIndex != -2)
            anIndices[5] = test.m_nBadIndex;
        const std::vector<std::int32_t> anBefore = anIndices;
        EXPECT_EQ(WeldStitchVertices(aVertices, anIndices, test.m_fTolerance, 1e-6f, nullptr), test.m_bResult);
        EXPECT_EQ(aVertices.size(), test.m_nVertices);
        // Five vertices left means that nothing was touched; otherwise the result tells a full
        // weld from one with a dropped triangle.
        const std::vector<std::int32_t> anExpected = test.m_nVertices == 5 ? anBefore
                                                     : test.m_bResult      ? std::vector<std::int32_t>{0, 1, 2, 0, 1, 2}
                                                                           : std::vector<std::int32_t>{0, 1, 2, 0, 0, 0};
        EXPECT_EQ(anIndices, anExpected);
    }
}

// Gaps of 1e-5 or less do not count, so coincident points never bring the result to zero. When no
// gap counts, it is half of FLT_MAX.
TEST(HalfMinimumVertexGap, FindsTheSmallestGapThatCountsInEveryLayout)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<SMeshVertex> m_aVertices;
    };
    std::vector<SCase> aCases = {
        {"empty", {}},
        {"one point", {WeldFixtureVertex(1, 2, 3)}},
        {"coincident", {WeldFixtureVertex(1, 2, 3), WeldFixtureVertex(1, 2, 3)}},
        {"1e-5 apart", {WeldFixtureVertex(0, 0, 0), WeldFixtureVertex(1e-5f, 0, 0)}},
        {"unit apart", {WeldFixtureVertex(0, 0, 0), WeldFixtureVertex(0, 1, 0)}},
        {"NaN ignored", {WeldFixtureVertex(0, 0, 0), WeldFixtureVertex(std::nanf(""), 0, 0), WeldFixtureVertex(0, 0, 2)}},
    };
    SCase repeated{"one position repeated", std::vector<SMeshVertex>(2000, WeldFixtureVertex(1, 1, 1))};
    // The only gap that counts is the 3 between this point and the 2000 copies, so the result has
    // to be 1.5.
    repeated.m_aVertices.push_back(WeldFixtureVertex(1, 1, 4));
    aCases.push_back(repeated);
    // Spread along a line, over a plane, through a volume, with duplicates and a far outlier.
    for (int nLayout = 0; nLayout < 4; ++nLayout)
    {
        SCase test{"layout", {}};
        // Layout 0 varies x alone, layout 1 adds y and layouts 2 and 3 add z.
        for (std::uint32_t i = 0; i < 600; ++i)
        {
            const float a = WeldFixtureNoise(3 * i);
            const float b = nLayout >= 1 ? WeldFixtureNoise(3 * i + 1) : 0.0f;
            const float c = nLayout >= 2 ? WeldFixtureNoise(3 * i + 2) : 0.0f;
            test.m_aVertices.push_back(WeldFixtureVertex(a, b, c));
            if (nLayout == 3 && i % 5 == 0)
                test.m_aVertices.push_back(WeldFixtureVertex(a, b, c + 5e-6f));
        }
        if (nLayout == 3)
            test.m_aVertices.push_back(WeldFixtureVertex(1e6f, 0, 0));
        aCases.push_back(test);
    }
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        float fExpected = FLT_MAX;
        // The all-pairs search is skipped from 1000 vertices on. The layouts have at most 721, so
        // this concerns just the repeated position, whose gap is filled in by hand below.
        for (std::size_t i = 0; i < test.m_aVertices.size() && test.m_aVertices.size() < 1000; ++i)
        {
            for (std::size_t j = i + 1; j < test.m_aVertices.size(); ++j)
            {
                const float fGap = (test.m_aVertices[i].m_vecPosition - test.m_aVertices[j].m_vecPosition).Length();
                // A NaN distance fails this comparison, so a vertex with a NaN position takes no
                // part.
                if (fGap > 1e-5f && fGap < fExpected)
                    fExpected = fGap;
            }
        }
        if (test.m_aVertices.size() >= 1000)
            fExpected = 3.0f;
        // Exact equality is asked for, so the routine has to arrive at the very same float
        // distance as the search above.
        EXPECT_EQ(HalfMinimumVertexGap(test.m_aVertices), fExpected * 0.5f);
    }
    EXPECT_EQ(HalfMinimumVertexGap({}), 1.7014117e38f);
}

TEST(FillSkinMesh, CopiesVerticesWithUnitWAndTheirExtraRecords)
{
    SSkinMesh mesh;
    std::vector<SMeshVertex> aVertices = {WeldFixtureVertex(0, 0, 0), WeldFixtureVertex(1, 0, 0),
                                          WeldFixtureVertex(0, 1, 0)};
    // The mesh must come out with W = 1 whatever the source vertex holds.
    aVertices[1].m_fPositionW = 7.0f;
    // Without vertices the indices would name nothing, so both counts have to be zero although
    // three indices are passed.
    FillSkinMesh(mesh, {}, {0, 1, 2}, nullptr);
    EXPECT_EQ(mesh.m_uiNumVertices, 0u);
    EXPECT_EQ(mesh.m_uiNumIndices, 0u);

    std::vector<SMeshVertexExtra> aExtras(3);
    aExtras[2].m_afValues0[0] = 0.25f;
    for (const bool bExtras : {false, true})
    {
        // The same mesh is filled again on each pass, so earlier contents have to be replaced.
        // Without extra records each vertex gets one as Init leaves it.
        FillSkinMesh(mesh, aVertices, {0, 1, 2, 2, 1, 0}, bExtras ? &aExtras : nullptr);
        ASSERT_EQ(mesh.m_uiNumVertices, 3u);
        ASSERT_EQ(mesh.m_uiNumIndices, 6u);
        EXPECT_EQ(mesh.m_pIndices[3], 2u);
        EXPECT_EQ(mesh.m_pVertices[1].m_vecPosition.x, 1.0f);
        EXPECT_EQ(mesh.m_pVertices[1].m_fPositionW, 1.0f);
        SMeshVertexExtra initialised;
        initialised.Init();
        EXPECT_EQ(mesh.m_pVertexExtras[2].m_afValues0[0], bExtras ? 0.25f : initialised.m_afValues0[0]);
        EXPECT_EQ(mesh.m_pVertexExtras[0].m_vAmbientOcclusion[0],
                  bExtras ? aExtras[0].m_vAmbientOcclusion[0] : initialised.m_vAmbientOcclusion[0]);
    }
}

TEST(CToleranceGrid, FindsEveryPointWithinReachFromInsideAndOutsideTheSet)
{
    // A span of far more cells than a key holds, so the outer points share clamped cells, and
    // points at infinity and NaN.
    std::vector<SVector3> aPoints;
    for (std::uint32_t i = 0; i < 300; ++i)
        aPoints.emplace_back(WeldFixtureNoise(3 * i) * 2.0f, WeldFixtureNoise(3 * i + 1) * 2.0f,
                             WeldFixtureNoise(3 * i + 2) * 2.0f);
    // The two far points lie 0.05 apart, so they must find each other at a reach of 0.3 and not at
    // 0.
    aPoints.emplace_back(1e6f, 0.0f, 0.0f);
    aPoints.emplace_back(1e6f, 0.05f, 0.0f);
    aPoints.emplace_back(-std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    aPoints.emplace_back(std::nanf(""), 0.0f, 0.0f);
    // The queries begin with the points themselves in the same order, so query q below
    // aPoints.size() is also stored point q.
    std::vector<SVector3> aQueries = aPoints;
    aQueries.emplace_back(1.2e6f, 0.0f, 0.0f);
    // Floats near a million are 0.0625 apart, so this lands at 1000000.125, within 0.3 of both far
    // points.
    aQueries.emplace_back(1e6f + 0.1f, 0.0f, 0.0f);
    aQueries.emplace_back(-3.0f, -3.0f, -3.0f);
    // A reach of 0 still has to work: a finite point then finds itself and exact copies.
    for (const float fReach : {0.3f, 0.0f})
    {
        SCOPED_TRACE(fReach);
        CToleranceGrid grid;
        grid.Build(aPoints, fReach);
        for (std::size_t q = 0; q < aQueries.size(); ++q)
        {
            const SVector3& p = aQueries[q];
            std::vector<std::uint32_t> auExpected;
            for (std::uint32_t j = 0; j < aPoints.size(); ++j)
            {
                const SVector3 d = aPoints[j] - p;
                // For the points at infinity and NaN the difference to themselves is NaN, which
                // fails these tests, so they are not expected to find even themselves.
                if (std::fabs(d.x) <= fReach && std::fabs(d.y) <= fReach && std::fabs(d.z) <= fReach)
                    auExpected.push_back(j);
            }
            std::vector<std::uint32_t> auFound;
            const auto Collect = [&](std::uint32_t j) {
                const SVector3 d = aPoints[j] - p;
                // The grid may offer points beyond the reach, so the exact test is repeated here.
                // What may not happen is a point within reach being left out or offered twice, as
                // either would change the list.
                if (std::fabs(d.x) <= fReach && std::fabs(d.y) <= fReach && std::fabs(d.z) <= fReach)
                    auFound.push_back(j);
                return true;
            };
            grid.ForEachNearPosition(p, Collect);
            // The order of visits is left open; the expected list is already ascending.
            std::sort(auFound.begin(), auFound.end());
            EXPECT_EQ(auFound, auExpected) << q;
            if (q < aPoints.size())
            {
                // Collect appends, so the results of the search by position have to go before the
                // search by index.
                auFound.clear();
                grid.ForEachNear(std::uint32_t(q), Collect);
                std::sort(auFound.begin(), auFound.end());
                EXPECT_EQ(auFound, auExpected) << q;
            }
        }
    }
}
