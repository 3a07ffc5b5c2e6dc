/*
 * Runs ClipTriangleByPlane over all 27 ways in which three corners can lie above, below or on a
 * plane, each with removal and marking switched on and off, and checks the resulting vertices,
 * indices, marks and cut points. The results of the splitting mode are kept and serve as the
 * expected output of the removing mode. A second test builds a placeholder box and checks its
 * position, bounds and outward faces. The area sign from StitchClipWinding shows whether a
 * triangle still faces the way the input did.
 */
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
    // Corner 0 is given no position, so it relies on a new SMeshVertex starting at the origin.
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
    // Positive for counter-clockwise corners and 1 for the uncut triangle. Only x and y enter this
    // component, so heights given to the corners do not change it.
    return (b - a).Cross(c - a).z;
}
} // namespace

TEST(ClipTriangleByPlane, EveryCornerAboveBelowOrOnThePlaneInEveryMode)
{
    // Corner k sits at height afHeight[(nCase / 3^k) % 3] over the plane z = 0; its x is also its u.
    const float afHeight[3] = {1.0f, -1.0f, 0.0f};
    const SPlane plane(SVector3(0, 0, 1), 0.0f);
    for (int nCase = 0; nCase < 27; ++nCase)
    {
        std::vector<SMeshVertex> aCorners = StitchClipTriangle();
        int nAbove = 0;
        int nLone = -1;
        // Reads nCase as three base-3 digits, lowest first. Case 5 gives the digits 2, 1, 0, so
        // the corners lie at heights 0, -1 and 1; one is above and nLone becomes 2.
        for (int k = 0, nDigits = nCase; k < 3; ++k, nDigits /= 3)
        {
            SMeshVertex& corner = aCorners[std::size_t(k)];
            corner.m_vecPosition.z = afHeight[nDigits % 3];
            corner.m_afTexCoords[0] = corner.m_vecPosition.x;
            corner.m_nPickIndex = 10 + k;
            nAbove += corner.m_vecPosition.z > 0.0f ? 1 : 0;
        }
        for (int k = 0; k < 3; ++k)
        {
            const bool bAbove = aCorners[std::size_t(k)].m_vecPosition.z > 0.0f;
            // The lone corner is the one on its own side of the plane. A corner exactly on the
            // plane counts as not above.
            if ((nAbove == 1 && bAbove) || (nAbove == 2 && !bAbove))
                nLone = k;
        }
        const bool bCrossing = nAbove == 1 || nAbove == 2;
        std::vector<std::int32_t> anKept; // the parts without a corner above, when the clip only splits
        // Splitting has to run before removing, because it fills anKept for the comparison in the
        // second pass.
        for (const bool bRemoveAbove : {false, true})
        {
            for (const bool bMarkCut : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "case " << nCase << " remove " << bRemoveAbove << " mark " << bMarkCut);
                std::vector<SMeshVertex> aVertices = aCorners;
                std::vector<std::int32_t> anIndices = {0, 1, 2};
                std::vector<SVector3> aCut;
                std::vector<std::int32_t> anCut;
                ClipTriangleByPlane(plane, aVertices, anIndices, 0, 1, 2, 9, bRemoveAbove, bMarkCut, &aCut, &anCut);
                if (!bCrossing)
                {
                    // Without a crossing the list keeps its length: a wholly removed triangle is
                    // overwritten with -1, and in the other cases it stays as it was.
                    EXPECT_EQ(anIndices, (bRemoveAbove && nAbove == 3 ? std::vector<std::int32_t>{-1, -1, -1}
                                                                      : std::vector<std::int32_t>{0, 1, 2}));
                }
                anIndices.erase(std::remove(anIndices.begin(), anIndices.end(), -1), anIndices.end());

                ASSERT_EQ(aVertices.size(), bCrossing ? 5u : 3u);
                // A crossing splits the triangle into one at the lone corner and two for the
                // four-sided rest. Removal therefore leaves two when the lone corner is above and
                // one when it is below.
                const std::size_t nTriangles = !bCrossing ? (bRemoveAbove && nAbove == 3 ? 0 : 1)
                                               : !bRemoveAbove ? 3
                                                               : (nAbove == 1 ? 2 : 1);
                ASSERT_EQ(anIndices.size(), 3 * nTriangles);
                EXPECT_EQ(aCut.size(), bCrossing ? 2u : 0u);
                // The two new vertices go behind the three corners, so their numbers are 3 and 4.
                EXPECT_EQ(anCut, bCrossing ? (std::vector<std::int32_t>{3, 4}) : std::vector<std::int32_t>());
                for (std::size_t i = 0; i < aVertices.size(); ++i)
                {
                    const SMeshVertex& vertex = aVertices[i];
                    // Marking reaches the old corners even when nothing is cut: 1 above the plane
                    // and -1 below or on it. New vertices get -2.
                    const float fMark = !bMarkCut ? 1.0f : i >= 3 ? -2.0f : vertex.m_vecPosition.z > 0.0f ? 1.0f : -1.0f;
                    EXPECT_FLOAT_EQ(vertex.m_afLodData[3], fMark) << i;
                }
                if (bCrossing)
                {
                    // J on the edge from the corner after the lone one, K from the one after that;
                    // both on the plane, interpolated, keeping their first corner's id.
                    for (int n = 0; n < 2; ++n)
                    {
                        const SMeshVertex& vertex = aVertices[std::size_t(3 + n)];
                        EXPECT_NEAR(vertex.m_vecPosition.z, 0.0f, 1e-6f);
                        // u was set equal to x at the corners, so a linear blend along the edge
                        // has to keep them equal.
                        EXPECT_FLOAT_EQ(vertex.m_afTexCoords[0], vertex.m_vecPosition.x);
                        // With nLone = 2 the new vertices carry the ids 10 and 11, those of
                        // corners 0 and 1.
                        EXPECT_EQ(vertex.m_nPickIndex, 10 + (nLone + 1 + n) % 3);
                        EXPECT_EQ(aCut[std::size_t(n)], vertex.m_vecPosition);
                    }
                }
                float fArea = 0.0f;
                std::vector<std::int32_t> anBelow;
                for (std::size_t t = 0; t < anIndices.size(); t += 3)
                {
                    const float fWinding = StitchClipWinding(aVertices, &anIndices[t]);
                    // Zero is allowed, since a corner on the plane can coincide with a new vertex
                    // and leave a triangle without area.
                    EXPECT_GE(fWinding, -1e-6f);
                    fArea += fWinding;
                    bool bBelow = true;
                    // The small margin admits new vertices whose height is off zero by rounding.
                    for (std::size_t k = 0; k < 3; ++k)
                        bBelow = bBelow && aVertices[std::size_t(anIndices[t + k])].m_vecPosition.z <= 1e-6f;
                    if (bBelow)
                        anBelow.insert(anBelow.end(), anIndices.begin() + std::ptrdiff_t(t),
                                       anIndices.begin() + std::ptrdiff_t(t + 3));
                }
                // Splitting keeps the whole triangle; removing keeps exactly the parts not above.
                if (!bRemoveAbove)
                {
                    EXPECT_NEAR(fArea, 1.0f, 1e-5f);
                    anKept = anBelow;
                }
                else
                {
                    // The lists are compared entry by entry, so removal must also keep the order
                    // and first corner of each remaining triangle.
                    EXPECT_EQ(anIndices, anKept);
                }
            }
        }
    }
}

// The position given is the centre of the bottom face, not of the box. The turn is about Z, so
// heights stay as they are.
TEST(SSkinMesh, PlaceholderBoxStandsOnItsPositionAndFacesOutward)
{
    SSkinMesh box;
    SMatrix3x3 frame;
    frame.RotateZ(30.0f);
    const SVector3 vecBase(1.0f, 2.0f, 3.0f);
    SBox bounds;
    box.BuildPlaceholderBox(2.0f, vecBase, frame, bounds);
    // Six faces with four corners of their own, so each face can have its own normal, and two
    // triangles per face.
    ASSERT_EQ(box.m_uiNumVertices, 24u);
    ASSERT_EQ(box.m_uiNumIndices, 36u);
    // The top face's first corner is (s/2, s/2, s) and the bottom's (s/2, s/2, 0), in the frame.
    const SVector3 vecTop = frame.Transform(SVector3(1, 1, 2)) + vecBase;
    const SVector3 vecBottom = frame.Transform(SVector3(1, 1, 0)) + vecBase;
    EXPECT_NEAR((box.m_pVertices[0].m_vecPosition - vecTop).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((box.m_pVertices[4].m_vecPosition - vecBottom).Length(), 0.0f, 1e-5f);
    // The base lies at z = 3 and the size is 2, hence a top at 5.
    EXPECT_NEAR(bounds.m_vecMin.z, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_vecMax.z, 5.0f, 1e-5f);
    const SVector3 vecCentre = frame.Transform(SVector3(0, 0, 1)) + vecBase;
    for (std::uint32_t t = 0; t < 36; t += 3)
    {
        const SVector3& a = box.m_pVertices[box.m_pIndices[t]].m_vecPosition;
        const SVector3& b = box.m_pVertices[box.m_pIndices[t + 1]].m_vecPosition;
        const SVector3& c = box.m_pVertices[box.m_pIndices[t + 2]].m_vecPosition;
        const SVector3 vecFace = (b - a).Cross(c - a);
        // a - vecCentre points from the middle of the box to the face, so a positive product means
        // that the corner order faces outward. The next check ties the stored normal to the same
        // side.
        EXPECT_GT(vecFace.Dot(a - vecCentre), 0.0f) << t;
        EXPECT_GT(vecFace.Dot(box.m_pVertices[box.m_pIndices[t]].m_vecNormal), 0.0f) << t;
    }
}
