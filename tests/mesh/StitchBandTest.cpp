#include "mesh/StitchBand.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchMesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// A band of rings given by their U values; ring r lies at height r.
void BandFixture(SSkinMesh& band, std::vector<SSpinePoint>& aSpine, const std::vector<std::vector<float>>& aafRings)
{
    std::vector<SMeshVertex> aVertices;
    aSpine.clear();
    for (std::size_t r = 0; r < aafRings.size(); ++r)
    {
        SSpinePoint point;
        point.m_nFirstVertex = std::int32_t(aVertices.size());
        point.m_nVertexCount = std::int32_t(aafRings[r].size());
        aSpine.push_back(point);
        for (const float fU : aafRings[r])
        {
            SMeshVertex vertex;
            vertex.m_vecPosition = SVector3(fU, 0.0f, float(r));
            vertex.m_afTexCoords[0] = fU;
            vertex.m_afTexCoords[1] = float(r);
            aVertices.push_back(vertex);
        }
    }
    FillSkinMesh(band, aVertices, {}, nullptr);
}
} // namespace

TEST(TriangulateBand, ZipsRingsAlongTheirUnwrappedProgress)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::vector<float>> m_aafRings;
        std::vector<std::uint32_t> m_auIndices;
        std::vector<std::int32_t> m_anFirstIndex;
    };
    const SCase aCases[] = {
        {"five over three, ties to the upper ring",
         {{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0.5f, 1}},
         {5, 0, 1, 5, 1, 6, 6, 1, 2, 6, 2, 3, 6, 3, 7, 7, 3, 4},
         {0}},
        {"three rings, the last wrapping past the seam",
         {{0, 0.25f, 0.5f, 0.75f, 1}, {0, 0.5f, 1}, {0.9f, 0.95f, 0.02f, 0.1f}},
         {5, 0, 1, 5, 1, 6, 6, 1, 2, 6, 2, 3, 6, 3, 7, 7, 3, 4, 8, 5, 9, 9, 5, 10, 10, 5, 11, 11, 5, 6, 11, 6, 7},
         {0, 18}},
        {"one ring", {{0, 0.5f, 1}}, {}, {}},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SSkinMesh band;
        std::vector<SSpinePoint> aSpine;
        BandFixture(band, aSpine, test.m_aafRings);
        band.ResizeIndices(6);
        TriangulateBand(band, aSpine);
        EXPECT_EQ(std::vector<std::uint32_t>(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices), test.m_auIndices);
        for (std::size_t i = 0; i < test.m_anFirstIndex.size(); ++i)
            EXPECT_EQ(aSpine[i].m_nFirstIndex, test.m_anFirstIndex[i]) << i;
    }
}

TEST(SplitBandSeam, CopiesSeamTrianglesOntoTheFarSideOfTheSeam)
{
    SSkinMesh band;
    std::vector<SSpinePoint> aSpine;
    BandFixture(band, aSpine, {{0.9f, 0.1f, 0.5f, 0.5f, 0.6f, 0.2f, 0.2f, 0.95f, -0.5f}});
    band.ResizeIndices(9);
    for (std::uint32_t k = 0; k < 9; ++k)
        band.m_pIndices[k] = k;
    band.m_pVertexExtras[4].m_afValues0[0] = 3.0f;
    SplitBandSeam(band);
    ASSERT_EQ(band.m_uiNumVertices, 15u);
    EXPECT_EQ(std::vector<std::uint32_t>(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices),
              (std::vector<std::uint32_t>{0, 0, 0, 3, 4, 5, 0, 0, 0, 9, 10, 11, 12, 13, 14}));
    const float afU[] = {0.9f, 1.1f, 1.5f, 1.2f, 0.95f, 1.5f};
    SMeshVertexExtra initialised;
    initialised.Init();
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(band.m_pVertices[9 + i].m_afTexCoords[0], afU[i]) << i;
        EXPECT_EQ(band.m_pVertexExtras[9 + i].m_vSavedPosition.x, initialised.m_vSavedPosition.x) << i;
    }
    EXPECT_EQ(band.m_pVertexExtras[4].m_afValues0[0], 3.0f);
}

TEST(SampleLoopAtFraction, InterpolatesAlongTheLoopsLength)
{
    std::vector<SMeshVertex> aLoop(4);
    aLoop[1].m_vecPosition = SVector3(1, 0, 0);
    aLoop[2].m_vecPosition = SVector3(1, 0, 0);
    aLoop[3].m_vecPosition = SVector3(1, 2, 0);
    std::vector<float> afLengths;
    float fTotal = 0.0f;
    ComputeLoopLengths(aLoop, afLengths, fTotal);
    EXPECT_EQ(afLengths, (std::vector<float>{0, 1, 1, 3}));
    EXPECT_EQ(fTotal, 3.0f);
    const struct
    {
        float m_fFraction;
        SVector3 m_vecExpected;
    } aCases[] = {{0.0f, {0, 0, 0}}, {0.2f, {0.6f, 0, 0}}, {0.5f, {1, 0.5f, 0}}, {1.0f, {1, 2, 0}}, {1.5f, {1, 2, 0}}};
    for (const auto& test : aCases)
    {
        SCOPED_TRACE(test.m_fFraction);
        SVector3 vecPoint(9, 9, 9);
        SampleLoopAtFraction(vecPoint, aLoop, afLengths, fTotal, test.m_fFraction);
        EXPECT_NEAR((vecPoint - test.m_vecExpected).Length(), 0.0f, 1e-6f);
    }
    SVector3 vecPoint(9, 9, 9);
    SampleLoopAtFraction(vecPoint, {}, {}, 0.0f, 0.5f);
    EXPECT_EQ(vecPoint, SVector3(9, 9, 9));
    SampleLoopAtFraction(vecPoint, {aLoop[3]}, {0.0f}, 0.0f, 0.5f);
    EXPECT_EQ(vecPoint, SVector3(1, 2, 0));
}
