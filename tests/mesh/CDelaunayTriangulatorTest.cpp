#include "mesh/CDelaunayTriangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct SDelaunayCase
{
    std::string m_strName;
    std::vector<double> m_aCoordinates;
    // -1: not checked; -2: the set has no triangulation and the constructor throws.
    int m_nTriangles;
    // Points some triangle must use: all but one of each group of repeats.
    int m_nUsed;
};

std::vector<double> GridPoints(int nColumns, int nRows)
{
    std::vector<double> a;
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
        {
            a.push_back(c * 0.25);
            a.push_back(r * 0.5);
        }
    return a;
}

std::vector<double> RegularPolygon(int n)
{
    std::vector<double> a;
    for (int i = 0; i < n; ++i)
    {
        const double f = 2.0 * std::numbers::pi * i / n;
        a.push_back(std::cos(f));
        a.push_back(std::sin(f));
    }
    return a;
}

// Scattered points from a fixed linear congruence, so the set is the same on every run.
std::vector<double> ScatteredPoints(int n)
{
    std::vector<double> a;
    unsigned uiState = 12345u;
    for (int i = 0; i < 2 * n; ++i)
    {
        uiState = uiState * 1103515245u + 12345u;
        a.push_back(double((uiState >> 8) % 100000u) / 100000.0);
    }
    return a;
}

std::vector<SDelaunayCase> DelaunayCases()
{
    std::vector<SDelaunayCase> aCases;
    aCases.push_back({"triangle", {0, 0, 1, 0, 0, 1}, 1, 3});
    aCases.push_back({"square", {0, 0, 1, 0, 1, 1, 0, 1}, 2, 4});
    // A convex polygon of n points has n - 2 triangles.
    aCases.push_back({"hexagon", RegularPolygon(6), 4, 6});
    aCases.push_back({"square with centre", {0, 0, 2, 0, 2, 2, 0, 2, 1, 1}, 4, 5});
    // Co-circular grid cells: any diagonal will do, but every point and no fold.
    aCases.push_back({"grid 5 x 4", GridPoints(5, 4), 2 * 4 * 3, 20});
    aCases.push_back({"three in a row", {0, 0, 1, 1, 2, 2}, -2, 0});
    aCases.push_back({"collinear", {0, 0, 1, 1, 2, 2, 3, 3}, -2, 0});
    aCases.push_back({"two points", {0, 0, 1, 0}, -2, 0});
    aCases.push_back({"no points", {}, -2, 0});
    aCases.push_back({"all the same point", {1, 1, 1, 1, 1, 1}, -2, 0});
    aCases.push_back({"duplicates", {0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0}, 2, 4});
    // Repeats within rounding, and one far closer to a hull corner than the set's size allows.
    aCases.push_back({"near duplicates",
                      {0.5, 0.5, 0, 0, 1, 0, 1, 1, 0, 1, 1 + std::numeric_limits<double>::epsilon(), 1, 1e-12, 1 + 1e-12},
                      4,
                      5});
    aCases.push_back({"scattered", ScatteredPoints(60), -1, 60});
    aCases.push_back({"scattered many", ScatteredPoints(500), -1, 500});
    // A thin sliver: nearly collinear, still one valid triangle.
    aCases.push_back({"sliver", {0, 0, 1, 0, 0.5, 1e-5}, 1, 3});
    return aCases;
}

class CDelaunayTriangulatorCases : public testing::TestWithParam<SDelaunayCase>
{
};
} // namespace

TEST_P(CDelaunayTriangulatorCases, GivesAClockwiseDelaunayMeshOfEveryDistinctPoint)
{
    const SDelaunayCase& c = GetParam();
    if (c.m_nTriangles == -2)
    {
        try
        {
            const CDelaunayTriangulator triangulator(c.m_aCoordinates);
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "not triangulation");
        }
        return;
    }
    const CDelaunayTriangulator triangulator(c.m_aCoordinates);
    const std::vector<std::size_t>& aTriangles = triangulator.GetTriangles();
    ASSERT_EQ(aTriangles.size() % 3, 0u);
    ASSERT_EQ(triangulator.GetIndexCount(), aTriangles.size());
    if (c.m_nTriangles >= 0)
    {
        EXPECT_EQ(int(aTriangles.size() / 3), c.m_nTriangles);
    }

    const std::vector<double>& p = c.m_aCoordinates;
    const std::size_t nPoints = p.size() / 2;
    std::set<std::size_t> setUsed;
    std::set<std::set<std::size_t>> setSeen;
    for (std::size_t t = 0; t < aTriangles.size(); t += 3)
    {
        const std::size_t a = aTriangles[t];
        const std::size_t b = aTriangles[t + 1];
        const std::size_t d = aTriangles[t + 2];
        ASSERT_LT(a, nPoints);
        ASSERT_LT(b, nPoints);
        ASSERT_LT(d, nPoints);
        EXPECT_TRUE(setSeen.insert({a, b, d}).second) << "triangle repeated";
        setUsed.insert({a, b, d});
        EXPECT_LT(DelaunayOrientation(p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1], p[2 * d], p[2 * d + 1]), 0.0)
            << "triangle " << t / 3 << " is not clockwise";
        // Brute force: no point strictly inside any circumcircle.
        for (std::size_t q = 0; q < nPoints; ++q)
            EXPECT_LE(DelaunayInCircle(p[2 * a], p[2 * a + 1], p[2 * d], p[2 * d + 1], p[2 * b], p[2 * b + 1],
                                       p[2 * q], p[2 * q + 1]),
                      1e-12)
                << "point " << q << " inside the circumcircle of triangle " << t / 3;
    }
    EXPECT_EQ(int(setUsed.size()), c.m_nUsed);

    // Twins: each half-edge's twin runs the other way along the same two points.
    const std::vector<std::size_t>& aTwins = triangulator.GetHalfEdges();
    ASSERT_EQ(aTwins.size(), aTriangles.size());
    std::size_t nHullEdges = 0;
    for (std::size_t e = 0; e < aTwins.size(); ++e)
    {
        const std::size_t f = aTwins[e];
        if (f == CDelaunayTriangulator::None)
        {
            ++nHullEdges;
            continue;
        }
        ASSERT_LT(f, aTwins.size());
        EXPECT_EQ(aTwins[f], e);
        EXPECT_EQ(aTriangles[e], aTriangles[3 * (f / 3) + (f + 1) % 3]);
        EXPECT_EQ(aTriangles[f], aTriangles[3 * (e / 3) + (e + 1) % 3]);
    }
    // Hull: a closed cycle through the start whose length is the count of twinless half-edges,
    // each hull point naming a twinless half-edge that starts at it.
    const std::size_t nStart = triangulator.GetHullStart();
    std::size_t nHull = 0;
    std::size_t h = nStart;
    do
    {
        ASSERT_LT(h, nPoints);
        const std::size_t e = triangulator.GetHullTriangles()[h];
        ASSERT_LT(e, aTwins.size());
        EXPECT_EQ(aTwins[e], CDelaunayTriangulator::None);
        EXPECT_EQ(aTriangles[e], h);
        EXPECT_EQ(triangulator.GetHullPrevious()[triangulator.GetHullNext()[h]], h);
        h = triangulator.GetHullNext()[h];
        ++nHull;
    } while (h != nStart && nHull <= nPoints);
    EXPECT_EQ(nHull, nHullEdges);
}

INSTANTIATE_TEST_SUITE_P(PointSets, CDelaunayTriangulatorCases, testing::ValuesIn(DelaunayCases()),
                         [](const testing::TestParamInfo<SDelaunayCase>& info) {
                             std::string str;
                             for (const char c : info.param.m_strName)
                                 str += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return str;
                         });

TEST(CDelaunayTriangulator, ScatteredPointsCoverTheirConvexHullWithoutOverlap)
{
    // The triangles' areas add up to the hull's area exactly when nothing overlaps or is missing.
    const std::vector<double> p = {0, 0, 4, 0, 4, 3, 0, 3, 1, 1, 3, 1, 2, 2, 1.5, 0.5, 3.5, 2.5};
    const CDelaunayTriangulator triangulator(p);
    double fArea = 0.0;
    const std::vector<std::size_t>& t = triangulator.GetTriangles();
    for (std::size_t i = 0; i < t.size(); i += 3)
        fArea += 0.5 * DelaunayOrientation(p[2 * t[i]], p[2 * t[i] + 1], p[2 * t[i + 1]], p[2 * t[i + 1] + 1],
                                           p[2 * t[i + 2]], p[2 * t[i + 2] + 1]);
    EXPECT_NEAR(fArea, -12.0, 1e-12);
    // n points with h on the hull: 2n - h - 2 triangles.
    EXPECT_EQ(t.size() / 3, 2u * 9u - 4u - 2u);
}

TEST(CDelaunayTriangulator, AUnitSquareHasOneTwinPairAndFourHullEdges)
{
    const std::vector<double> p = {0, 0, 1, 0, 1, 1, 0, 1};
    const CDelaunayTriangulator triangulator(p);
    const std::vector<std::size_t>& aTwins = triangulator.GetHalfEdges();
    ASSERT_EQ(aTwins.size(), 6u);
    EXPECT_EQ(std::count(aTwins.begin(), aTwins.end(), CDelaunayTriangulator::None), 4);
}

TEST(CDelaunayTriangulator, ANonFinitePointThrows)
{
    const std::vector<double> aPoints = {0, 0, 1, 0, std::numeric_limits<double>::quiet_NaN(), 1};
    EXPECT_THROW(CDelaunayTriangulator triangulator(aPoints), std::runtime_error);
}
