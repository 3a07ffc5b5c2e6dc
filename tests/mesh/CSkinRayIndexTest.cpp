#include "mesh/CSkinRayIndex.h"

#include "SkinMeshTestMeshes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace
{
// A bark-like tube along +Y, wound so that its outside faces out, with rings a little uneven; the
// last rows are written twice, so that equally near triangles meet, and a few corners collapse
// into degenerate triangles.
void FillTube(SSkinMesh& cMesh)
{
    constexpr int knAround = 24;
    constexpr int knAlong = 40;
    std::vector<SVector3> aPositions;
    std::vector<std::array<float, 2>> aTexCoords;
    std::vector<std::uint32_t> aIndices;
    for (int j = 0; j <= knAlong; ++j)
        for (int i = 0; i <= knAround; ++i)
        {
            const float fAngle = float(i % knAround) / float(knAround) * 6.2831853f;
            const float fRadius = 0.5f - 0.008f * float(j) + 0.02f * std::sin(5.0f * fAngle + float(j));
            aPositions.push_back({fRadius * std::cos(fAngle), 0.1f * float(j), fRadius * std::sin(fAngle)});
            aTexCoords.push_back({float(i) / float(knAround), float(j) * 0.1f});
        }
    const auto at = [](int i, int j) { return std::uint32_t(j * (knAround + 1) + i); };
    for (int j = 0; j < knAlong; ++j)
        for (int i = 0; i < knAround; ++i)
            aIndices.insert(aIndices.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1),
                                             at(i + 1, j + 1)});
    const std::size_t uRow = std::size_t(6 * knAround);
    const std::vector<std::uint32_t> aTwice(aIndices.end() - std::ptrdiff_t(3 * uRow), aIndices.end());
    aIndices.insert(aIndices.end(), aTwice.begin(), aTwice.end());
    for (std::size_t k = 0; k < 5; ++k)
        aIndices.insert(aIndices.end(), {at(int(k), 3), at(int(k), 3), at(int(k) + 1, 4)});
    FillSkinMesh(cMesh, aPositions, aIndices, aTexCoords);
}

struct SCastCase
{
    const char* m_pszName;
    // Draws the next ray from the generator.
    void (*m_pDraw)(std::mt19937& random, SVector3& vOrigin, SVector3& vDirection, const SSkinMesh& cMesh);
};

float Uniform(std::mt19937& random, float fLow, float fHigh)
{
    return std::uniform_real_distribution<float>(fLow, fHigh)(random);
}

const SCastCase kaCastCases[] = {
    // As a knot samples its parent: from outside the bark, back toward the axis.
    {"toward the axis",
     [](std::mt19937& random, SVector3& o, SVector3& d, const SSkinMesh&) {
         const float fAngle = Uniform(random, 0.0f, 6.2831853f);
         const float fHeight = Uniform(random, -0.2f, 4.2f);
         o = {1.5f * std::cos(fAngle), fHeight, 1.5f * std::sin(fAngle)};
         d = SVector3(-std::cos(fAngle) + Uniform(random, -0.3f, 0.3f), Uniform(random, -0.3f, 0.3f),
                      -std::sin(fAngle) + Uniform(random, -0.3f, 0.3f)) *
             Uniform(random, 0.2f, 3.0f);
     }},
    // From anywhere, any way, some along an axis (zero direction parts), some from inside.
    {"any way",
     [](std::mt19937& random, SVector3& o, SVector3& d, const SSkinMesh&) {
         o = {Uniform(random, -1.0f, 1.0f), Uniform(random, -0.5f, 4.5f), Uniform(random, -1.0f, 1.0f)};
         d = {Uniform(random, -1.0f, 1.0f), Uniform(random, -1.0f, 1.0f), Uniform(random, -1.0f, 1.0f)};
         const int nAxis = int(random() % 5);
         if (nAxis < 3)
             d[nAxis] = 0.0f;
     }},
    // Straight at a corner or an edge's middle, where neighbouring triangles are hit at one t.
    {"at corners and edges",
     [](std::mt19937& random, SVector3& o, SVector3& d, const SSkinMesh& cMesh) {
         const std::uint32_t uTriangle = std::uint32_t(random() % (cMesh.m_uiNumIndices / 3));
         const SVector3 a = cMesh.m_pVertices[cMesh.m_pIndices[3 * uTriangle]].m_vecPosition;
         const SVector3 b = cMesh.m_pVertices[cMesh.m_pIndices[3 * uTriangle + 1]].m_vecPosition;
         const SVector3 vTarget = random() % 2 == 0 ? a : (a + b) * 0.5f;
         o = SVector3(vTarget.x * 3.0f, vTarget.y + Uniform(random, -0.1f, 0.1f), vTarget.z * 3.0f);
         d = vTarget - o;
     }},
};
} // namespace

// The index answers every ray exactly as trying each triangle in turn does: the same hit or
// none, the same t to the bit, the same interpolated vertex; also on a skin with corners that are
// not numbers, as a crafted file may give.
TEST(CSkinRayIndex, FindsTheHitThatTryingEveryTriangleFinds)
{
    SSkinMesh cTube;
    FillTube(cTube);
    SSkinMesh cBroken;
    FillTube(cBroken);
    for (const std::uint32_t uVertex : {7u, 300u, 301u, 640u})
        cBroken.m_pVertices[uVertex].m_vecPosition.y = std::nanf("");
    for (const auto& [pszMesh, pMesh] : {std::pair{"tube", &cTube}, std::pair{"with corners not numbers", &cBroken}})
    {
        SCOPED_TRACE(pszMesh);
        const SSkinMesh& cMesh = *pMesh;
        const CSkinRayIndex index(cMesh);
        ASSERT_EQ(index.GetTriangleCount(), std::size_t(cMesh.m_uiNumIndices / 3));
        for (const SCastCase& sCase : kaCastCases)
        {
            SCOPED_TRACE(sCase.m_pszName);
            std::mt19937 random(7);
            int nHits = 0;
            for (int nRay = 0; nRay < 3000; ++nRay)
            {
                SVector3 o;
                SVector3 d;
                sCase.m_pDraw(random, o, d, cMesh);
                SMeshVertex sExpected;
                SMeshVertexExtra sExpectedExtra;
                float fExpected = 0.0f;
                const bool bExpected =
                    cMesh.IntersectRay(o, d, sExpected, sExpectedExtra, fExpected, FLT_MAX, 0, false, false, 1.0f);
                std::uint32_t uiFirst = 0;
                float t = 0.0f;
                float u = 0.0f;
                float v = 0.0f;
                const bool bFound = index.FindNearest(o, d, uiFirst, t, u, v);
                ASSERT_EQ(bFound, bExpected) << "ray " << nRay;
                if (!bFound)
                    continue;
                ++nHits;
                SMeshVertex sFound;
                SMeshVertexExtra sFoundExtra;
                cMesh.InterpolateRayHit(uiFirst, u, v, false, sFound, sFoundExtra);
                ASSERT_EQ(std::memcmp(&t, &fExpected, sizeof(float)), 0) << "ray " << nRay;
                for (int a = 0; a < 3; ++a)
                    ASSERT_EQ(std::memcmp(&sFound.m_vecPosition[a], &sExpected.m_vecPosition[a], sizeof(float)), 0)
                        << "ray " << nRay;
                ASSERT_EQ(std::memcmp(sFound.m_afTexCoords, sExpected.m_afTexCoords, sizeof(sFound.m_afTexCoords)), 0)
                    << "ray " << nRay;
            }
            // A good share of each kind meets the tube (from inside it, only back faces are seen).
            EXPECT_GT(nHits, 250);
        }
    }
}

TEST(CSkinRayIndex, AnswersNothingForAMeshWithoutTrianglesOrARayThatMisses)
{
    SSkinMesh cEmpty;
    const CSkinRayIndex emptyIndex(cEmpty);
    std::uint32_t uiFirst = 0;
    float t = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    EXPECT_EQ(emptyIndex.GetTriangleCount(), 0u);
    EXPECT_FALSE(emptyIndex.FindNearest({0, 0, 1}, {0, 0, -1}, uiFirst, t, u, v));

    SSkinMesh cTriangle;
    FillUnitTriangle(cTriangle);
    const CSkinRayIndex index(cTriangle);
    EXPECT_TRUE(index.FindNearest({0.25f, 0.25f, 1}, {0, 0, -1}, uiFirst, t, u, v));
    EXPECT_EQ(uiFirst, 0u);
    // Behind the origin, seen from the back, beside it, and along a direction that is not a number.
    EXPECT_FALSE(index.FindNearest({0.25f, 0.25f, 1}, {0, 0, 1}, uiFirst, t, u, v));
    EXPECT_FALSE(index.FindNearest({0.25f, 0.25f, -1}, {0, 0, 1}, uiFirst, t, u, v));
    EXPECT_FALSE(index.FindNearest({2, 2, 1}, {0, 0, -1}, uiFirst, t, u, v));
    EXPECT_FALSE(index.FindNearest({0.25f, 0.25f, 1}, {0, 0, std::nanf("")}, uiFirst, t, u, v));
}

// On a triangle so small that the ray test's tolerance is near its determinant, the test accepts
// points well past the triangle's edges; the index must look that far too.
TEST(CSkinRayIndex, FindsTheHitsTheToleranceAcceptsPastATinyTrianglesEdges)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}, {1e-3f, 0, 0}, {0, 1e-3f, 0}}, {0, 1, 2});
    const CSkinRayIndex index(cMesh);
    const SVector3 vDown(0, 0, -1.2f);
    for (const SVector3& vOrigin : {SVector3(0.8e-3f, 0.8e-3f, 1), SVector3(1.7e-3f, 0.05e-3f, 1)})
    {
        SMeshVertex sHit;
        SMeshVertexExtra sExtra;
        float fExpected = 0.0f;
        ASSERT_TRUE(cMesh.IntersectRay(vOrigin, vDown, sHit, sExtra, fExpected, FLT_MAX, 0, false, false, 1.0f));
        std::uint32_t uiFirst = 1;
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        ASSERT_TRUE(index.FindNearest(vOrigin, vDown, uiFirst, t, u, v));
        EXPECT_EQ(uiFirst, 0u);
        EXPECT_EQ(t, fExpected);
    }
}
