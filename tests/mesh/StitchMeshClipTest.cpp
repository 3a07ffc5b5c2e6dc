#include "mesh/StitchMesh.h"

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SMeshVertex.h"
#include "framework/SPlane.h"
#include "mesh/SSkinMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) with opacity 1 everywhere.
std::vector<SMeshVertex> StitchClipTriangle()
{
    std::vector<SMeshVertex> aVertices(3);
    aVertices[1].m_vecPosition = SVector3(1, 0, 0);
    aVertices[2].m_vecPosition = SVector3(0, 1, 0);
    for (SMeshVertex& vertex : aVertices)
        vertex.m_afLodData[3] = 1.0f;
    return aVertices;
}

// Twice the signed area of a triangle as seen from +Z.
float StitchClipWinding(const std::vector<SMeshVertex>& aVertices, const std::int32_t* pnCorners)
{
    const SVector3 a = aVertices[std::size_t(pnCorners[0])].m_vecPosition;
    const SVector3 b = aVertices[std::size_t(pnCorners[1])].m_vecPosition;
    const SVector3 c = aVertices[std::size_t(pnCorners[2])].m_vecPosition;
    return (b - a).Cross(c - a).z;
}
} // namespace

TEST(ClipTriangleByPlane, SplitsDropsAndMarksByTheSideOfEachCorner)
{
    struct SCase
    {
        const char* m_szName;
        SPlane m_plane;
        bool m_bRemoveAbove;
        std::size_t m_nVertices;  // after the clip
        std::size_t m_nTriangles; // after dropping the -1 entries
    };
    const SCase aCases[] = {
        {"all below", SPlane(SVector3(0, 0, 1), -1.0f), true, 3, 1},
        {"on the plane counts as below", SPlane(SVector3(0, 0, 1), 0.0f), true, 3, 1},
        {"all above, kept", SPlane(SVector3(0, 0, 1), 1.0f), false, 3, 1},
        {"all above, dropped", SPlane(SVector3(0, 0, 1), 1.0f), true, 3, 0},
        {"one corner above, split", SPlane(SVector3(1, 0, 0), -0.5f), false, 5, 3},
        {"one corner above, dropped", SPlane(SVector3(1, 0, 0), -0.5f), true, 5, 2},
        {"two corners above, dropped", SPlane(SVector3(-1, 0, 0), 0.5f), true, 5, 1},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        std::vector<SMeshVertex> aVertices = StitchClipTriangle();
        std::vector<std::int32_t> anIndices = {0, 1, 2};
        std::vector<SVector3> aCut;
        std::vector<std::int32_t> anCut;
        ClipTriangleByPlane(test.m_plane, aVertices, anIndices, 0, 1, 2, 9, test.m_bRemoveAbove, true, &aCut,
                            &anCut);
        anIndices.erase(std::remove(anIndices.begin(), anIndices.end(), -1), anIndices.end());
        EXPECT_EQ(aVertices.size(), test.m_nVertices);
        ASSERT_EQ(anIndices.size(), 3 * test.m_nTriangles);
        for (std::size_t t = 0; t < anIndices.size(); t += 3)
        {
            // Every part keeps the winding, and no part lies above a dropping plane.
            EXPECT_GT(StitchClipWinding(aVertices, &anIndices[t]), 0.0f);
            for (std::size_t k = 0; k < 3 && test.m_bRemoveAbove; ++k)
            {
                const SVector3& p = aVertices[std::size_t(anIndices[t + k])].m_vecPosition;
                EXPECT_LE(test.m_plane.m_vecNormal.Dot(p) + test.m_plane.m_fDistance, 1e-6f);
            }
        }
        const bool bCut = test.m_nVertices == 5;
        EXPECT_EQ(aCut.size(), bCut ? 2u : 0u);
        EXPECT_EQ(anCut, bCut ? (std::vector<std::int32_t>{3, 4}) : std::vector<std::int32_t>());
        for (std::size_t i = 0; i < aVertices.size(); ++i)
        {
            const SVector3& p = aVertices[i].m_vecPosition;
            const bool bAbove = test.m_plane.m_vecNormal.Dot(p) + test.m_plane.m_fDistance > 1e-6f;
            // New vertices sit on the cut; corners on or below it are marked.
            const float fMark = i >= 3 ? -2.0f : (bAbove ? 1.0f : -1.0f);
            EXPECT_FLOAT_EQ(aVertices[i].m_afLodData[3], fMark) << i;
            if (i >= 3)
            {
                EXPECT_NEAR(test.m_plane.m_vecNormal.Dot(p) + test.m_plane.m_fDistance, 0.0f, 1e-6f);
            }
        }
    }
}

TEST(SSkinMesh, PlaceholderBoxStandsOnItsPositionAndFacesOutward)
{
    SSkinMesh box;
    SMatrix3x3 frame;
    frame.RotateZ(30.0f);
    const SVector3 vecBase(1.0f, 2.0f, 3.0f);
    SBox bounds;
    box.BuildPlaceholderBox(2.0f, vecBase, frame, bounds);
    ASSERT_EQ(box.m_uiNumVertices, 24u);
    ASSERT_EQ(box.m_uiNumIndices, 36u);
    // The top face's first corner is (s/2, s/2, s) and the bottom's (s/2, s/2, 0), in the frame.
    const SVector3 vecTop = frame.Transform(SVector3(1, 1, 2)) + vecBase;
    const SVector3 vecBottom = frame.Transform(SVector3(1, 1, 0)) + vecBase;
    EXPECT_NEAR((box.m_pVertices[0].m_vecPosition - vecTop).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((box.m_pVertices[4].m_vecPosition - vecBottom).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_vecMin.z, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_vecMax.z, 5.0f, 1e-5f);
    const SVector3 vecCentre = frame.Transform(SVector3(0, 0, 1)) + vecBase;
    for (std::uint32_t t = 0; t < 36; t += 3)
    {
        const SVector3& a = box.m_pVertices[box.m_pIndices[t]].m_vecPosition;
        const SVector3& b = box.m_pVertices[box.m_pIndices[t + 1]].m_vecPosition;
        const SVector3& c = box.m_pVertices[box.m_pIndices[t + 2]].m_vecPosition;
        const SVector3 vecFace = (b - a).Cross(c - a);
        EXPECT_GT(vecFace.Dot(a - vecCentre), 0.0f) << t;
        EXPECT_GT(vecFace.Dot(box.m_pVertices[box.m_pIndices[t]].m_vecNormal), 0.0f) << t;
    }
}
