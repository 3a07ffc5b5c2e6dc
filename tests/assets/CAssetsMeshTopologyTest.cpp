/*
 * Checks what CAssets derives from a mesh level: quads paired from triangles, whichever index list
 * is absent, vertex distances from the origin, and a flag for overlapping UVs. Each test builds a
 * level with MakeLod, hands it to a static CAssets function that changes it in place, and compares
 * the result. Index lists are mostly compared element by element, so the order of quads and the
 * corner each starts at are part of the contract.
 */
#include "assets/CAssets.h"

#include "assets/SMeshLod.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

CAssets::SMeshLod MakeLod(const std::vector<SVector3>& avPositions, const std::vector<std::int32_t>& anIndices,
                          const std::vector<std::int32_t>& anQuads = {})
{
    CAssets::SMeshLod lod;
    for (const SVector3& v : avPositions)
    {
        SMeshLodVertex sVertex;
        sVertex.Position = v;
        lod.Vertices.push_back(sVertex);
    }
    lod.Indices = anIndices;
    lod.QuadIndices = anQuads;
    return lod;
}

const std::vector<SVector3> kavSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

} // namespace

TEST(CAssets, BuildQuadsFromTrianglesPairsTwoTrianglesOfASquare)
{
    CAssets::SMeshLod lod = MakeLod(kavSquare, {0, 1, 2, 0, 2, 3});
    CAssets::BuildQuadsFromTriangles(lod);
    // Either diagonal cuts the square into equal halves, so neither cut is better and the quad
    // keeps the order starting at vertex 0.
    EXPECT_EQ(lod.QuadIndices, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(CAssets, BuildQuadsFromTrianglesPairsAThinRhombusWhenNothingIsBetter)
{
    CAssets::SMeshLod lod = MakeLod({{0, 0, 0}, {1, 0.1f, 0}, {2, 0, 0}, {1, -0.1f, 0}}, {0, 1, 2, 0, 2, 3});
    CAssets::BuildQuadsFromTriangles(lod);
    // Two unpaired triangles would give eight indices. The next check rules out a single triangle
    // stored as a quad, which repeats its last index.
    ASSERT_EQ(lod.QuadIndices.size(), 4u);
    EXPECT_NE(lod.QuadIndices[2], lod.QuadIndices[3]);
}

TEST(CAssets, BuildQuadsFromTrianglesCutsAlongTheDiagonalOfSmallerSquaredAreas)
{
    // An uneven quad: the cut of smaller squared areas ends up on the second-fourth diagonal.
    CAssets::SMeshLod lod = MakeLod({{0, 0, 0}, {1, 0, 0.3f}, {0.7f, 0.9f, 0}, {0, 1, 0.8f}}, {0, 1, 2, 0, 2, 3});
    // Cutting along 1-3 gives 1.73 + 1.125 = 2.855, cutting along 0-2 gives 0.927 + 1.322 = 2.249.
    // The quad is therefore rotated by one corner, to {1, 2, 3, 0}, which makes 2-0 its
    // second-fourth diagonal.
    CAssets::BuildQuadsFromTriangles(lod);
    ASSERT_EQ(lod.QuadIndices.size(), 4u);
    // Cuts the quad along b-d. A squared cross product is four times the squared triangle area, a
    // factor common to both sums that cannot change the comparison.
    const auto SquaredAreas = [&](int a, int b, int c, int d) {
        const SVector3& pa = lod.Vertices[a].Position;
        const SVector3& pb = lod.Vertices[b].Position;
        const SVector3& pc = lod.Vertices[c].Position;
        const SVector3& pd = lod.Vertices[d].Position;
        return (pb - pa).Cross(pd - pa).LengthSquared() + (pc - pb).Cross(pd - pb).LengthSquared();
    };
    const std::vector<std::int32_t>& q = lod.QuadIndices;
    // Cut along q1-q3 versus the other diagonal.
    EXPECT_LE(SquaredAreas(q[0], q[1], q[2], q[3]), SquaredAreas(q[1], q[2], q[3], q[0]));
    EXPECT_EQ(q, (std::vector<std::int32_t>{1, 2, 3, 0}));
}

TEST(CAssets, BuildQuadsFromTrianglesLeavesASingleTriangleDegenerate)
{
    CAssets::SMeshLod lod = MakeLod(kavSquare, {0, 1, 2});
    CAssets::BuildQuadsFromTriangles(lod);
    EXPECT_EQ(lod.QuadIndices, (std::vector<std::int32_t>{0, 1, 2, 2}));

    // And cut again it is the one triangle.
    lod.Indices.clear();
    // The flag asks to keep the lists, yet an empty one is still filled. The repeated index yields
    // one triangle, without a second, flat one.
    CAssets::BuildQuadAndTriangleLists(lod, true);
    EXPECT_EQ(lod.Indices, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST(CAssets, BuildQuadsFromTrianglesOffersAnEdgeToItsFirstFiveTrianglesOnly)
{
    // Seven triangles share the edge 0-1; each pair of them is a candidate, but only the first
    // five meet on the edge, so the last two stay single.
    std::vector<SVector3> avPositions = {{0, 0, 0}, {1, 0, 0}};
    std::vector<std::int32_t> anIndices;
    for (int t = 0; t < 7; ++t)
    {
        const float fAngle = float(t) * 0.5f;
        avPositions.push_back({0.5f, std::cos(fAngle), std::sin(fAngle)});
        anIndices.insert(anIndices.end(), {0, 1, std::int32_t(2 + t)});
    }
    CAssets::SMeshLod lod = MakeLod(avPositions, anIndices);
    CAssets::BuildQuadsFromTriangles(lod);
    const std::vector<std::int32_t>& q = lod.QuadIndices;
    // Two pairs and three singles make five entries. Without the limit, three pairs and one single
    // would be possible, which is four.
    ASSERT_EQ(q.size(), 5u * 4u);
    // Two pairs from the first five, then the three single triangles in order: one of the first
    // five and triangles 5 and 6.
    EXPECT_EQ(std::vector<std::int32_t>(q.end() - 8, q.end()), (std::vector<std::int32_t>{0, 1, 7, 7, 0, 1, 8, 8}));
}

TEST(CAssets, BuildQuadsFromTrianglesDoesNotDependOnTheThreadCount)
{
    // A grid of 40 x 40 squares cut into triangles, enough for the parallel loops.
    std::vector<SVector3> avPositions;
    std::vector<std::int32_t> anIndices;
    const int n = 41;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            avPositions.push_back({float(x), float(y), float((x * 7 + y * 3) % 5) * 0.1f});
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x)
        {
            const int i = y * n + x;
            anIndices.insert(anIndices.end(), {i, i + 1, i + n + 1, i, i + n + 1, i + n});
        }
    CAssets::SMeshLod lodSerial = MakeLod(avPositions, anIndices);
    CAssets::SMeshLod lodParallel = lodSerial;
    // The thread count would stay in force for later tests, so it is saved here and restored
    // before the checks.
    const int nThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    CAssets::BuildQuadsFromTriangles(lodSerial);
    omp_set_num_threads(std::max(nThreads, 4));
    CAssets::BuildQuadsFromTriangles(lodParallel);
    omp_set_num_threads(nThreads);
    // 9600 / 6 * 4 = 6400 indices are 1600 quads. A quad takes at most two triangles, so all 3200
    // must have found a partner.
    EXPECT_EQ(lodSerial.QuadIndices.size(), anIndices.size() / 6 * 4);
    EXPECT_EQ(lodSerial.QuadIndices, lodParallel.QuadIndices);
}

TEST(CAssets, BuildQuadAndTriangleListsCompletesTheMissingList)
{
    struct SCase
    {
        const char* m_pName;
        // Matters when both lists arrive filled: false rebuilds each from the two together, true
        // leaves them as they are.
        bool m_bKeep;
        std::vector<std::int32_t> m_anIndices;
        std::vector<std::int32_t> m_anQuads;
        std::vector<std::int32_t> m_anExpectedIndices;
        std::vector<std::int32_t> m_anExpectedQuads;
    };
    // {0, 1, 2, 3} becomes {0, 1, 3} and {1, 2, 3}: the cut joins the second and fourth corner,
    // the diagonal that BuildQuadsFromTriangles selects by its corner order.
    const SCase aCases[] = {
        {"quads only", false, {}, {0, 1, 2, 3}, {0, 1, 3, 1, 2, 3}, {0, 1, 2, 3}},
        {"degenerate quad", false, {}, {0, 1, 2, 2}, {0, 1, 2}, {0, 1, 2, 2}},
        {"triangles only", false, {0, 1, 2, 0, 2, 3}, {}, {0, 1, 2, 0, 2, 3}, {0, 1, 2, 3}},
        // From files, both lists: the triangles' quads, then the own quads, and triangles cut
        // from all of them.
        {"both from file", false, {0, 1, 2}, {0, 2, 3, 3}, {0, 1, 2, 0, 2, 3}, {0, 1, 2, 2, 0, 2, 3, 3}},
        {"both kept", true, {0, 1, 2}, {0, 2, 3, 3}, {0, 1, 2}, {0, 2, 3, 3}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CAssets::SMeshLod lod = MakeLod(kavSquare, sCase.m_anIndices, sCase.m_anQuads);
        CAssets::BuildQuadAndTriangleLists(lod, sCase.m_bKeep);
        EXPECT_EQ(lod.Indices, sCase.m_anExpectedIndices);
        EXPECT_EQ(lod.QuadIndices, sCase.m_anExpectedQuads);
    }
}

TEST(CAssets, ComputeVertexDistancesDividesByTheLargest)
{
    // The lengths are 5, 1, 0, 0 and 2, each divided by 5. Vertices 2 and 3 are equally near the
    // origin, and the first of them wins.
    CAssets::SMeshLod lod = MakeLod({{0, 3, 4}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}}, {});
    CAssets::ComputeVertexDistances(lod);
    EXPECT_EQ(lod.m_vVertexDistances, (std::vector<float>{1.0f, 0.2f, 0.0f, 0.0f, 0.4f}));
    EXPECT_EQ(lod.m_nNearestVertex, 2);

    // Here the largest distance is 0, and the result has to be zeros, not the NaN of 0 / 0.
    CAssets::SMeshLod lodAtOrigin = MakeLod({{0, 0, 0}, {0, 0, 0}}, {});
    CAssets::ComputeVertexDistances(lodAtOrigin);
    EXPECT_EQ(lodAtOrigin.m_vVertexDistances, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(lodAtOrigin.m_nNearestVertex, 0);

    CAssets::SMeshLod lodEmpty;
    lodEmpty.m_nNearestVertex = 5;
    CAssets::ComputeVertexDistances(lodEmpty);
    EXPECT_TRUE(lodEmpty.m_vVertexDistances.empty());
    EXPECT_EQ(lodEmpty.m_nNearestVertex, 5);
}

TEST(CAssets, CheckUVOverlapFindsPointsInsideForeignTriangles)
{
    struct SCase
    {
        const char* m_pName;
        std::array<std::array<float, 2>, 3> m_aCorners;
        std::array<float, 2> m_afPoint;
        bool m_bOverlap;
    };
    // D is the cross product of the triangle's UV edges: (-0.5, 1) x (-1, 0) = 1 for the first
    // corner order, -1 for the reversed one. Both windings are listed because corners depend on
    // it: the point (0.5, 1) counts as overlapping with D = 1 but not with D = -1.
    const SCase aCases[] = {
        {"inside, D = 1", {{{1, 0}, {0.5f, 1}, {0, 0}}}, {0.5f, 0.25f}, true},
        {"first corner, D = 1", {{{1, 0}, {0.5f, 1}, {0, 0}}}, {1, 0}, false},
        {"third corner, D = 1", {{{1, 0}, {0.5f, 1}, {0, 0}}}, {0, 0}, false},
        {"second corner, D = 1", {{{1, 0}, {0.5f, 1}, {0, 0}}}, {0.5f, 1}, true},
        {"inside, D = -1", {{{0, 0}, {0.5f, 1}, {1, 0}}}, {0.5f, 0.25f}, true},
        {"first corner, D = -1", {{{0, 0}, {0.5f, 1}, {1, 0}}}, {0, 0}, false},
        {"second corner, D = -1", {{{0, 0}, {0.5f, 1}, {1, 0}}}, {0.5f, 1}, false},
        {"third corner, D = -1", {{{0, 0}, {0.5f, 1}, {1, 0}}}, {1, 0}, false},
        {"outside", {{{1, 0}, {0.5f, 1}, {0, 0}}}, {2, 2}, false},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CAssets::SMeshLod lod = MakeLod(kavSquare, {0, 1, 2});
        for (int i = 0; i < 3; ++i)
            lod.Vertices[i].TexCoord = sCase.m_aCorners[i];
        lod.Vertices[3].TexCoord = sCase.m_afPoint;
        SMeshInfo mesh;
        CAssets::CheckUVOverlap(mesh, lod);
        EXPECT_EQ(mesh.m_bNoOverlappingUVs, !sCase.m_bOverlap);
        // The check also records the coordinates as loaded, even for a vertex that no triangle
        // uses.
        EXPECT_EQ(lod.Vertices[3].LoadedTexCoord, sCase.m_afPoint);
    }
}

TEST(CAssets, CheckUVOverlapKeepsAnEarlierOverlap)
{
    CAssets::SMeshLod lod = MakeLod(kavSquare, {0, 1, 2, 0, 2, 3});
    lod.Vertices[1].TexCoord = {1, 0};
    lod.Vertices[2].TexCoord = {1, 1};
    lod.Vertices[3].TexCoord = {0, 1};
    SMeshInfo mesh;
    CAssets::CheckUVOverlap(mesh, lod);
    EXPECT_TRUE(mesh.m_bNoOverlappingUVs);
    // The check can lower the flag but not raise it: the layout that passed above leaves false
    // standing. A caller who wants a fresh answer has to set it to true first.
    mesh.m_bNoOverlappingUVs = false;
    CAssets::CheckUVOverlap(mesh, lod);
    EXPECT_FALSE(mesh.m_bNoOverlappingUVs);
}
