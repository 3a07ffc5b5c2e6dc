#include "mesh/CDelaunayTriangulator.h"

#include <gtest/gtest.h>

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
    // -1: not checked.
    int m_nTriangles;
    // Points no triangle may use (exact repeats of earlier points).
    std::set<std::size_t> m_setUnused;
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
    aCases.push_back({"triangle", {0, 0, 1, 0, 0, 1}, 1, {}});
    aCases.push_back({"square", {0, 0, 1, 0, 1, 1, 0, 1}, 2, {}});
    // A convex polygon of n points has n - 2 triangles.
    aCases.push_back({"hexagon", RegularPolygon(6), 4, {}});
    aCases.push_back({"square with centre", {0, 0, 2, 0, 2, 2, 0, 2, 1, 1}, 4, {}});
    // Co-circular grid cells: any diagonal will do, but every point and no fold.
    aCases.push_back({"grid 5 x 4", GridPoints(5, 4), 2 * 4 * 3, {}});
    aCases.push_back({"collinear", {0, 0, 1, 1, 2, 2, 3, 3}, 0, {}});
    aCases.push_back({"two points", {0, 0, 1, 0}, 0, {}});
    aCases.push_back({"all the same point", {1, 1, 1, 1, 1, 1}, 0, {}});
    aCases.push_back({"duplicates", {0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0}, 2, {3, 5}});
    aCases.push_back({"scattered", ScatteredPoints(60), -1, {}});
    // A thin sliver: nearly collinear, still one valid triangle.
    aCases.push_back({"sliver", {0, 0, 1, 0, 0.5, 1e-5}, 1, {}});
    return aCases;
}

class CDelaunayTriangulatorCases : public testing::TestWithParam<SDelaunayCase>
{
};
} // namespace

TEST_P(CDelaunayTriangulatorCases, GivesACounterClockwiseDelaunayMeshOfEveryPoint)
{
    const SDelaunayCase& c = GetParam();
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
        EXPECT_GT(DelaunayOrientation(p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1], p[2 * d], p[2 * d + 1]), 0.0)
            << "triangle " << t / 3 << " is not counter-clockwise";
        for (std::size_t q = 0; q < nPoints; ++q)
            EXPECT_LE(DelaunayInCircle(p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1], p[2 * d], p[2 * d + 1],
                                       p[2 * q], p[2 * q + 1]),
                      1e-12)
                << "point " << q << " inside the circumcircle of triangle " << t / 3;
    }
    for (std::size_t q = 0; q < nPoints && !aTriangles.empty(); ++q)
    {
        EXPECT_EQ(setUsed.count(q), c.m_setUnused.count(q) != 0 ? 0u : 1u) << "point " << q;
    }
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
    EXPECT_NEAR(fArea, 12.0, 1e-12);
    // n points with h on the hull: 2n - h - 2 triangles.
    EXPECT_EQ(t.size() / 3, 2u * 9u - 4u - 2u);
}

TEST(CDelaunayTriangulator, ANonFinitePointThrows)
{
    const std::vector<double> aPoints = {0, 0, 1, 0, std::numeric_limits<double>::quiet_NaN(), 1};
    EXPECT_THROW(CDelaunayTriangulator triangulator(aPoints), std::runtime_error);
}
