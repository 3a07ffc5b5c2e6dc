#include "mesh/SSkinMesh.h"

#include "framework/SMeshVertex.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{

// Triangle L (vertices 0-2) in the XY plane and triangle R (vertices 3-5) tilted, sharing the
// positions of vertices 1 and 3 and of 2 and 5, as on both sides of a texture seam.
void FillSeam(SSkinMesh& cMesh)
{
    FillSkinMesh(cMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5},
                 {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {0, 1}, {1, 1}});
}

const SVector3 kvLeftNormal(0, 0, 1);
const SVector3 kvRightNormal = SVector3(-1, -1, 1).Normalized();
const SVector3 kvSeamNormal = SVector3(-1, -1, 2).Normalized();

// Frames that differ from the recomputed ones, so that the blend has work to do.
void TiltFrames(SSkinMesh& cMesh)
{
    for (std::uint32_t i = 0; i < cMesh.m_uiNumVertices; ++i)
    {
        const float f = float(i % 17) * 0.1f;
        cMesh.m_pVertices[i].m_vecNormal = SVector3(f, 1.0f - f, 0.5f);
        cMesh.m_pVertices[i].m_vecTangent = SVector3(1.0f, f, -f);
    }
}

} // namespace

TEST(SSkinMesh, SmoothingGivesATriangleItsFrame)
{
    for (const bool bFlip : {false, true})
    {
        SCOPED_TRACE(bFlip);
        SSkinMesh cMesh;
        FillUnitTriangle(cMesh);
        for (std::uint32_t i = 0; i < 3; ++i)
            cMesh.m_pVertices[i].m_vecNormal = SVector3(1, 0, 0);
        cMesh.SmoothVertices(1.0f, bFlip);
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(cMesh.m_pVertices[i].m_vecNormal, SVector3(0, 0, 1));
            EXPECT_EQ(cMesh.m_pVertices[i].m_vecBinormal, SVector3(0, 1, 0));
            EXPECT_EQ(cMesh.m_pVertices[i].m_vecTangent, SVector3(bFlip ? -1.0f : 1.0f, 0, 0));
        }
    }
}

TEST(SSkinMesh, SmoothingAmountIsClampedAndNaNMeansFull)
{
    struct SCase
    {
        float fAmount;
        SVector3 vNormal;
    };
    const SCase aCases[] = {
        {1.0f, {0, 0, 1}},
        {2.0f, {0, 0, 1}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0, 1}},
        {0.0f, {1, 0, 0}},
        {-1.0f, {1, 0, 0}},
        {0.5f, SVector3(0.5f, 0, 0.5f).Normalized()},
    };
    using TSmooth = std::function<void(SSkinMesh&, float)>;
    const TSmooth afSmooth[] = {
        [](SSkinMesh& cMesh, float a) { cMesh.SmoothVertices(a, false); },
        [](SSkinMesh& cMesh, float a) { cMesh.SmoothGroups(a, false); },
        [](SSkinMesh& cMesh, float a) { SmoothSkinMeshes({&cMesh}, a, false); },
    };
    for (size_t nForm = 0; nForm < std::size(afSmooth); ++nForm)
        for (const SCase& sCase : aCases)
        {
            SCOPED_TRACE(testing::Message() << "form " << nForm << ", amount " << sCase.fAmount);
            SSkinMesh cMesh;
            FillUnitTriangle(cMesh);
            cMesh.m_pVertices[0].m_vecNormal = SVector3(1, 0, 0);
            afSmooth[nForm](cMesh, sCase.fAmount);
            EXPECT_EQ(cMesh.m_pVertices[0].m_vecNormal, sCase.vNormal);
        }
}

TEST(SSkinMesh, SmoothingWithoutAmountOnlyRenormalises)
{
    SSkinMesh cMesh;
    FillUnitTriangle(cMesh);
    cMesh.m_pVertices[0].m_vecNormal = SVector3(0, 3, 0);
    cMesh.m_pVertices[0].m_vecTangent = SVector3(0, 0, 2);
    cMesh.SmoothVertices(0.0f, true);
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecNormal, SVector3(0, 1, 0));
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecTangent, SVector3(0, 0, -1));
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecBinormal, SVector3(0, 1, 0));
}

TEST(SSkinMesh, SmoothVerticesKeepsSeamVerticesApart)
{
    SSkinMesh cMesh;
    FillSeam(cMesh);
    cMesh.SmoothVertices(1.0f, false);
    ExpectVectorNear(cMesh.m_pVertices[1].m_vecNormal, kvLeftNormal, 1e-6f);
    ExpectVectorNear(cMesh.m_pVertices[3].m_vecNormal, kvRightNormal, 1e-6f);
}

TEST(SSkinMesh, SmoothGroupsSharesNormalsAcrossTheSeamButNotTangents)
{
    SSkinMesh cMesh;
    FillSeam(cMesh);
    cMesh.SmoothGroups(1.0f, false);
    for (const std::uint32_t i : {1u, 2u, 3u, 5u})
    {
        SCOPED_TRACE(i);
        ExpectVectorNear(cMesh.m_pVertices[i].m_vecNormal, kvSeamNormal, 1e-6f);
    }
    ExpectVectorNear(cMesh.m_pVertices[0].m_vecNormal, kvLeftNormal, 1e-6f);
    EXPECT_EQ(cMesh.m_pVertices[1].m_vecTangent, SVector3(1, 0, 0));
    EXPECT_NE(cMesh.m_pVertices[3].m_vecTangent, SVector3(1, 0, 0));
}

TEST(SSkinMesh, SmoothSkinMeshesJoinsPositionsWithinTheTolerance)
{
    struct SCase
    {
        float fOffset;
        bool bJoined;
    };
    const SCase aCases[] = {{0.0f, true}, {5e-6f, true}, {2e-5f, false}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fOffset);
        SSkinMesh cLeft;
        FillUnitTriangle(cLeft);
        SSkinMesh cRight;
        FillSkinMesh(cRight, {{1 + sCase.fOffset, 0, 0}, {1, 1, 1}, {-1, 1, 0}}, {0, 1, 2});
        SmoothSkinMeshes({&cLeft, &cRight}, 1.0f, false);
        const SVector3 vRightNormal = SVector3(-1, -2, 2).Normalized();
        const SVector3 vJoined = (SVector3(0, 0, 1) + SVector3(-1, -2, 2)).Normalized();
        ExpectVectorNear(cLeft.m_pVertices[1].m_vecNormal, sCase.bJoined ? vJoined : kvLeftNormal, 2e-5f);
        ExpectVectorNear(cRight.m_pVertices[0].m_vecNormal, sCase.bJoined ? vJoined : vRightNormal, 2e-5f);
    }
}

TEST(SSkinMesh, SmoothingOfDegenerateTriangles)
{
    // Equal texture coordinates along v: the binormal and tangent are added unscaled.
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 0}, {1, 0}, {2, 0}});
    cMesh.SmoothVertices(1.0f, false);
    ExpectVectorNear(cMesh.m_pVertices[0].m_vecBinormal, SVector3(-2, 1, 0).Normalized(), 1e-6f);
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecTangent, SVector3());
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecNormal, SVector3(0, 0, 1));

    // All corners at one point add nothing to the normals.
    FillSkinMesh(cMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 0, 0});
    cMesh.SmoothGroups(1.0f, false);
    EXPECT_EQ(cMesh.m_pVertices[0].m_vecNormal, SVector3(0, 0, 1));
}

TEST(SSkinMesh, SmoothingWithoutTrianglesBlendsTowardsZero)
{
    for (const std::uint32_t nIndices : {0u, 1u, 2u})
    {
        SCOPED_TRACE(nIndices);
        SSkinMesh cMesh;
        FillUnitTriangle(cMesh);
        cMesh.SetIndexCount(nIndices);
        cMesh.SmoothVertices(1.0f, false);
        EXPECT_EQ(cMesh.m_pVertices[1].m_vecNormal, SVector3());
        EXPECT_EQ(cMesh.m_pVertices[1].m_vecBinormal, SVector3());
        EXPECT_EQ(cMesh.m_pVertices[1].m_vecTangent, SVector3());
    }
}

TEST(SSkinMesh, SmoothingKeepsTheDirectionOfUnusedVerticesBelowFullAmount)
{
    SSkinMesh cMesh;
    FillSkinMesh(cMesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2});
    cMesh.m_pVertices[3].m_vecNormal = SVector3(0, 2, 0);
    cMesh.SmoothVertices(0.5f, false);
    EXPECT_EQ(cMesh.m_pVertices[3].m_vecNormal, SVector3(0, 1, 0));
    cMesh.SmoothVertices(1.0f, false);
    EXPECT_EQ(cMesh.m_pVertices[3].m_vecNormal, SVector3());
}

TEST(SSkinMesh, SmoothingIsTheSameForAnyThreadCount)
{
    const int nThreads = omp_get_max_threads();
    using TSmooth = std::function<void(std::vector<SSkinMesh>&)>;
    const std::pair<const char*, TSmooth> aForms[] = {
        {"vertices", [](std::vector<SSkinMesh>& aMeshes) { aMeshes[0].SmoothVertices(0.7f, true); }},
        {"groups", [](std::vector<SSkinMesh>& aMeshes) { aMeshes[0].SmoothGroups(0.7f, false); }},
        {"meshes",
         [](std::vector<SSkinMesh>& aMeshes) {
             SmoothSkinMeshes({&aMeshes[0], &aMeshes[1], &aMeshes[2]}, 0.7f, false);
         }},
    };
    for (const auto& [pName, fnSmooth] : aForms)
    {
        SCOPED_TRACE(pName);
        std::vector<std::vector<char>> aSerial;
        for (const int nCount : {1, 2, 4, 7})
        {
            SCOPED_TRACE(nCount);
            std::vector<SSkinMesh> aMeshes(3);
            FillBumpyGrid(aMeshes[0], 90, 70);
            FillBumpyGrid(aMeshes[1], 90, 70);
            FillBumpyGrid(aMeshes[2], 40, 30);
            aMeshes[2].Translate({-3.0f, 0, 0});
            for (SSkinMesh& cMesh : aMeshes)
                TiltFrames(cMesh);

            omp_set_num_threads(nCount);
            fnSmooth(aMeshes);
            omp_set_num_threads(nThreads);

            for (size_t i = 0; i < aMeshes.size(); ++i)
            {
                if (nCount == 1)
                    aSerial.push_back(Bytes(aMeshes[i]));
                else
                {
                    EXPECT_TRUE(Bytes(aMeshes[i]) == aSerial[i]) << "mesh " << i;
                }
            }
        }
    }
}

TEST(SSkinMesh, ResetStripStartsANewStrip)
{
    SSkinMesh cMesh;
    cMesh.m_iStripLast = 4;
    cMesh.m_iStripPrevious = 3;
    cMesh.m_bStripParity = false;
    cMesh.ResetStrip();
    EXPECT_EQ(cMesh.m_iStripLast, -1);
    EXPECT_EQ(cMesh.m_iStripPrevious, -1);
    EXPECT_TRUE(cMesh.m_bStripParity);
}
