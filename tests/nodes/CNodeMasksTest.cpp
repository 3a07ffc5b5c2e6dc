/*
 * Checks the mask tests of CNode: terrain bands for elevation and slope, texture coordinate bands,
 * image samples, and the combination of several masks by id. Terrain masks need just the node's
 * box and the frame, while the other two kinds first cast a ray at the surface, which the stub
 * nodes here answer with a chosen hit. Fuzziness is checked against NoiseOf, which recomputes the
 * random value from the point, so expected results follow from the position and not from a
 * generator's state.
 */
#include "nodes/CNode.h"

#include "assets/CAssets.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SRayHit.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/nodes/TestNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// A node whose skin answers every ray with one chosen hit, and remembers the ray it was asked.
class CSurfaceTestNode : public CTestNode
{
public:
    float GetRadius() const override { return m_fRadius; }
    bool IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float /*fMinDistance*/,
                          SMeshVertex& vertex, SMeshVertexExtra& /*extra*/, std::uint32_t /*uiKey*/,
                          float fMaxDistance, const void* /*pHint*/, std::int32_t& nTriangle) override
    {
        // The ray is stored before the hit is decided, so it can be inspected after a miss too.
        m_vecOrigin = vecOrigin;
        m_vecDirection = vecDirection;
        m_fMaxDistance = fMaxDistance;
        if (!m_bHit)
            return false;
        vertex.m_afTexCoords[0] = m_fU;
        vertex.m_afTexCoords[1] = m_fV;
        nTriangle = 0;
        return true;
    }

    // Texture coordinates (u, v) of the hit.
    void SetHitTexCoords(float fU, float fV)
    {
        m_bHit = true;
        m_fU = fU;
        m_fV = fV;
    }

    float m_fRadius = 0.0f;
    bool m_bHit = false;
    float m_fU = 0.0f;
    float m_fV = 0.0f;
    SVector3 m_vecOrigin;
    SVector3 m_vecDirection;
    float m_fMaxDistance = 0.0f;
};

// The point's random value as the rule gives it: (x + y) + z in single precision, times 2^31,
// the low 32 bits modulo 9999, the entry after that.
float NoiseOf(const SVector3& vecPoint)
{
    // The order of the additions matters: single precision rounds after each one, and another
    // grouping could select a different table entry.
    const float s = (vecPoint.x + vecPoint.y) + vecPoint.z;
    // The product is formed in double and cut to 32 bits afterwards, so large or negative sums
    // wrap. For (0.25, 0.5, 50) the sum is 50.75, the low 32 bits are 1610612736, the remainder is
    // 3813 and entry 3814 is read. Entry 0 is never used.
    const std::int64_t k = std::int64_t(double(s) * 2147483648.0);
    return g_afRandomTable[(std::uint32_t(k) % 9999u) + 1];
}

// Sets the relative band only; tests of the absolute band turn UseRelative off themselves, and the
// slope bounds keep their defaults.
CAssets::SMask TerrainMask(float fMin, float fMax, float fFuzziness)
{
    CAssets::SMask mask;
    mask.MinElevation = fMin;
    mask.MaxElevation = fMax;
    mask.Fuzziness = fFuzziness;
    return mask;
}

} // namespace

TEST(CNode, RelativeTerrainBandSpansTheNodesBox)
{
    CTestNode node;
    // The box is 4 high from z = 2, so the relative elevation is (z - 2) / 4.
    node.SetBoundingBox(SBox(SVector3(-1.0f, -1.0f, 2.0f), SVector3(1.0f, 1.0f, 6.0f)));
    struct SCase
    {
        const char* m_szName;
        float m_fMin;
        float m_fMax;
        float m_fZ;
        bool m_bPasses;
    };
    // Both ends of a band belong to it, and swapped bounds mean the same band. For 0.2 to 0.8, z =
    // 5 gives 0.75 and passes, z = 5.5 gives 0.875 and fails, z = 2.5 gives 0.125 and fails. A NaN
    // elevation lies in no band.
    const SCase aCases[] = {
        {"bottom", 0.0f, 1.0f, 2.0f, true},
        {"halfway", 0.0f, 1.0f, 4.0f, true},
        {"top", 0.0f, 1.0f, 6.0f, true},
        {"above the top", 0.0f, 1.0f, 6.01f, false},
        {"below the bottom", 0.0f, 1.0f, 1.99f, false},
        {"inside 0.2 to 0.8", 0.2f, 0.8f, 5.0f, true},
        {"above 0.2 to 0.8", 0.2f, 0.8f, 5.5f, false},
        {"inside 0.8 to 0.2", 0.8f, 0.2f, 5.0f, true},
        {"above 0.8 to 0.2", 0.8f, 0.2f, 5.5f, false},
        {"below 0.8 to 0.2", 0.8f, 0.2f, 2.5f, false},
        {"not a number", 0.0f, 1.0f, NAN, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        EXPECT_EQ(node.PassesTerrainMask(SVector3(0.0f, 0.0f, c.m_fZ), SMatrix3x3(), TerrainMask(c.m_fMin, c.m_fMax, 0.0f)),
                  c.m_bPasses);
    }
}

TEST(CNode, EmptyBoxFailsEveryRelativeElevation)
{
    // No box is set, so there is no height to measure against, and neither extreme points nor
    // fuzziness may produce a pass.
    CTestNode node;
    for (float fZ : {-1.0e30f, 0.0f, 1.0e30f})
    {
        EXPECT_FALSE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, fZ), SMatrix3x3(), TerrainMask(0.0f, 1.0f, 0.0f)));
        EXPECT_FALSE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, fZ), SMatrix3x3(), TerrainMask(0.2f, 0.8f, 0.5f)));
    }
}

TEST(CNode, AbsoluteTerrainBandIgnoresTheBox)
{
    CTestNode node;
    // The box starts at z = 100, above every point tested, so a pass shows that it was not
    // consulted.
    node.SetBoundingBox(SBox(SVector3(0.0f, 0.0f, 100.0f), SVector3(1.0f, 1.0f, 200.0f)));
    CAssets::SMask mask;
    mask.UseRelative = false;
    // The points below rely on these two defaults, so they are pinned first.
    EXPECT_EQ(mask.AbsMinElevation, 0.0f);
    EXPECT_EQ(mask.AbsMaxElevation, 50.0f);
    EXPECT_TRUE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, 50.0f), SMatrix3x3(), mask));
    EXPECT_TRUE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, 0.0f), SMatrix3x3(), mask));
    EXPECT_FALSE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, 50.01f), SMatrix3x3(), mask));
    EXPECT_FALSE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, -0.01f), SMatrix3x3(), mask));
    // The bounds are now 50 down to 0 and must still describe the same band.
    std::swap(mask.AbsMinElevation, mask.AbsMaxElevation);
    EXPECT_TRUE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, 50.0f), SMatrix3x3(), mask));
    EXPECT_FALSE(node.PassesTerrainMask(SVector3(0.0f, 0.0f, 50.01f), SMatrix3x3(), mask));

    // The fuzziness moves the elevation by up to the band's width times it.
    const SVector3 vecPoint(0.25f, 0.5f, 50.0f);
    const float f = 0.1f * (2.0f * NoiseOf(vecPoint) - 1.0f);
    mask.Fuzziness = 0.1f;
    // The point sits on the upper bound, so the sign of f decides: f = 0.04 moves it to 52 and
    // out, f = -0.04 to 48 and in. The lower bound is too far away to matter.
    EXPECT_EQ(node.PassesTerrainMask(vecPoint, SMatrix3x3(), mask), 50.0f + 50.0f * f <= 50.0f);
}

TEST(CNode, SlopeBandComparesTheFramesThirdAxis)
{
    CTestNode node;
    node.SetBoundingBox(SBox(SVector3(0.0f, 0.0f, 0.0f), SVector3(1.0f, 1.0f, 1.0f)));
    SMatrix3x3 matFlat;
    matFlat.RotateX(90.0f); // third axis horizontal: slope 0
    SMatrix3x3 matTilted;
    // The slope is the axis's z divided by its length, here 4 / 5. Taking z as it stands would
    // give 4 and fail the band 0.7 to 0.9.
    matTilted.SetRow(2, SVector3(0.0f, 3.0f, 4.0f)); // slope 0.8, not unit length
    SMatrix3x3 matZero;
    // An axis of length zero cannot be normalised; it has to yield slope 0 and not NaN, which
    // would fail the band.
    matZero.SetRow(2, SVector3());

    struct SCase
    {
        const char* m_szName;
        const SMatrix3x3* m_pFrame;
        float m_fMinSlope;
        float m_fMaxSlope;
        bool m_bPasses;
    };
    // A null frame stands for the default matrix, whose third axis is vertical and has slope 1.
    const SCase aCases[] = {
        {"flat passes 0", &matFlat, 0.0f, 1.0f, true},
        {"flat fails 0.1", &matFlat, 0.1f, 1.0f, false},
        {"vertical passes 0 to 1", nullptr, 0.0f, 1.0f, true},
        {"vertical fails up to 0.9", nullptr, 0.0f, 0.9f, false},
        {"tilted inside", &matTilted, 0.7f, 0.9f, true},
        {"tilted below", &matTilted, 0.85f, 1.0f, false},
        {"zero axis counts as flat", &matZero, 0.0f, 0.5f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // The elevation band covers the whole box and the point lies in its middle, so the slope
        // alone decides.
        CAssets::SMask mask = TerrainMask(0.0f, 1.0f, 0.0f);
        mask.MinSlope = c.m_fMinSlope;
        mask.MaxSlope = c.m_fMaxSlope;
        const SMatrix3x3 matFrame = c.m_pFrame != nullptr ? *c.m_pFrame : SMatrix3x3();
        EXPECT_EQ(node.PassesTerrainMask(SVector3(0.5f, 0.5f, 0.5f), matFrame, mask), c.m_bPasses);
    }
}

TEST(CNode, FuzzinessWidensTheSlopeBandFromTheClampedBounds)
{
    CTestNode node;
    // Centred on z = 0, which puts the points at relative elevation 0.5. A fuzziness of 0.5 shifts
    // that by 0.5 at most, so it stays within 0 to 1.
    node.SetBoundingBox(SBox(SVector3(0.0f, 0.0f, -100.0f), SVector3(1.0f, 1.0f, 100.0f)));
    SMatrix3x3 matFlat;
    matFlat.RotateX(90.0f);
    // Points on the plane x + y + z = 0 share r; look for points whose |f| is at least 0.1.
    int nChecked = 0;
    // The flat frame has slope 0 and the band starts at 0.1, so it passes once the band is widened
    // by at least 0.1. With |f| = 0.25 the lower bound becomes -0.15 and passes; with |f| = 0.05
    // it stays at 0.05 and fails.
    for (int i = 0; i < 200 && nChecked < 5; ++i)
    {
        const SVector3 vecPoint(0.001f * float(i), 0.5f, 0.0f);
        const float f = 0.5f * (2.0f * NoiseOf(vecPoint) - 1.0f);
        CAssets::SMask mask = TerrainMask(0.0f, 1.0f, 0.5f);
        mask.MinSlope = 0.1f;
        // The elevation band here is the whole box, so only the slope decides.
        EXPECT_EQ(node.PassesTerrainMask(vecPoint, matFlat, mask), std::fabs(f) >= 0.1f) << i;
        // Slope 0 to 1 passes every frame whatever the fuzziness.
        mask.MinSlope = 0.0f;
        // Slopes 0 and 1 are the two ends of the band. If f shifted the band instead of widening
        // it, one end would drop out: a shift of 0.25 would reject slope 0.
        EXPECT_TRUE(node.PassesTerrainMask(vecPoint, matFlat, mask));
        EXPECT_TRUE(node.PassesTerrainMask(vecPoint, SMatrix3x3(), mask));
        if (std::fabs(f) >= 0.1f)
            ++nChecked;
    }
    // Makes sure that points which pass through the widening really occurred; otherwise the loop
    // could have compared nothing but failures.
    EXPECT_EQ(nChecked, 5);
}

TEST(CNode, PositionNoiseDependsOnTheCoordinateSumAlone)
{
    CTestNode node;
    node.SetBoundingBox(SBox(SVector3(0.0f, 0.0f, 0.0f), SVector3(1.0f, 1.0f, 10.0f)));
    // An absolute band [0, 1] around z = 0.5 with fuzziness 1 shows f = 2r - 1 directly.
    CAssets::SMask mask = TerrainMask(0.0f, 1.0f, 1.0f);
    mask.UseRelative = false;
    mask.AbsMinElevation = 0.0f;
    mask.AbsMaxElevation = 1.0f;
    for (int i = 0; i < 50; ++i)
    {
        const SVector3 a(0.01f * float(i), 0.25f, 0.5f);
        // Has x and y of the first point exchanged, which leaves the sum, and so the noise,
        // exactly the same.
        const SVector3 b(0.25f, 0.01f * float(i), 0.5f);
        const bool bFirst = node.PassesTerrainMask(a, SMatrix3x3(), mask);
        // Asking twice must give the same answer, so no random state may advance between calls.
        EXPECT_EQ(node.PassesTerrainMask(a, SMatrix3x3(), mask), bFirst);
        EXPECT_EQ(node.PassesTerrainMask(b, SMatrix3x3(), mask), bFirst) << i;
        const float f = 2.0f * NoiseOf(a) - 1.0f;
        // The band is 1 wide, so the elevation becomes 0.5 + f. With r = 0.6, f is 0.2 and 0.7
        // passes; with r = 0.9, f is 0.8 and 1.3 fails.
        EXPECT_EQ(bFirst, 0.5f + f >= 0.0f && 0.5f + f <= 1.0f) << i;
    }
}

TEST(CNode, TexcoordBandReadsTheSurfaceUnderThePoint)
{
    CSurfaceTestNode node;
    node.m_fRadius = 2.0f;
    SMatrix3x3 matFrame;
    // Turned so that the frame's second axis differs from the world's y axis, and a ray built from
    // the wrong one would show.
    matFrame.RotateZ(90.0f);
    CAssets::SMask mask;
    mask.Type = 1;
    struct SCase
    {
        const char* m_szName;
        float m_fU;
        float m_fV;
        bool m_bPasses;
    };
    // The default band is 0 to 1 in both directions with its ends included, and both coordinates
    // have to lie inside.
    const SCase aCases[] = {
        {"corner (1, 0)", 1.0f, 0.0f, true},
        {"inside", 0.25f, 0.5f, true},
        {"beyond u", 1.0001f, 0.5f, false},
        {"below v", 0.5f, -0.0001f, false},
    };
    const SVector3 vecPoint(1.0f, 2.0f, 3.0f);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        node.SetHitTexCoords(c.m_fU, c.m_fV);
        EXPECT_EQ(node.PassesTexcoordMask(vecPoint, matFrame, mask), c.m_bPasses);
    }
    // The ray starts ten radii out along the frame's second axis and points back.
    const SVector3 vecSecond = matFrame.GetRow(1);
    EXPECT_NEAR(node.m_vecOrigin.x, vecPoint.x + 20.0f * vecSecond.x, 1e-5f);
    EXPECT_NEAR(node.m_vecOrigin.y, vecPoint.y + 20.0f * vecSecond.y, 1e-5f);
    EXPECT_NEAR(node.m_vecOrigin.z, vecPoint.z + 20.0f * vecSecond.z, 1e-5f);
    EXPECT_EQ(node.m_vecDirection, -vecSecond);
    // The skin lies ten radii along the ray: no distance limit may cut it short.
    EXPECT_LT(node.m_fMaxDistance, 0.0f);

    // Fuzziness widens the band by m = Fuzziness × r.
    mask.Fuzziness = 0.5f;
    // The coordinates sum to 6, whose scaled low 32 bits are zero, so r is table entry 1.
    const float m = 0.5f * NoiseOf(vecPoint);
    // The factors 0.9 and 1.1 keep both probes off the exact edge, where rounding could decide.
    // With m = 0.2 the band is -0.2 to 1.2, so u = 1.18 passes and v = -0.22 fails.
    node.SetHitTexCoords(1.0f + 0.9f * m, 0.0f);
    EXPECT_TRUE(node.PassesTexcoordMask(vecPoint, matFrame, mask));
    node.SetHitTexCoords(0.0f, -1.1f * m);
    EXPECT_FALSE(node.PassesTexcoordMask(vecPoint, matFrame, mask));
}

// A surface without a skin (a stitch band, the ground) answers only its picking ray, with a hit on
// triangle 0 of its unit triangle, whose barycentric weights are its texture coordinates.
class CPickedSurfaceTestNode : public CTestNode
{
public:
    // IntersectSkinRay is not overridden, so the mask test has to take the picking ray's hit and
    // work out the texture coordinates from this mesh.
    CPickedSurfaceTestNode()
    {
        m_bHasMesh = true;
        FillUnitTriangle(m_mesh);
    }

    float GetRadius() const override { return 1.0f; }
    bool IntersectRay(const SVector3& /*vecOrigin*/, const SVector3& /*vecDirection*/, SRayHit& hit) override
    {
        hit.m_nFirstIndex = 0;
        hit.m_fU = 0.25f;
        hit.m_fV = 0.5f;
        return true;
    }
};

TEST(CNode, SurfacesWithoutASkinAnswerTheMasksThroughTheirPickingRay)
{
    CPickedSurfaceTestNode node;
    CAssets::SMask mask;
    mask.Type = 1;
    mask.MinU = 0.2f;
    mask.MaxU = 0.3f;
    mask.MinV = 0.4f;
    mask.MaxV = 0.6f;
    // The hit's weights 0.25 and 0.5 lie inside both bands.
    EXPECT_TRUE(node.PassesTexcoordMask(SVector3(), SMatrix3x3(), mask));
    // Only the u band moves, to 0.3 and up, so u = 0.25 alone causes the rejection.
    mask.MinU = 0.3f;
    mask.MaxU = 1.0f;
    EXPECT_FALSE(node.PassesTexcoordMask(SVector3(), SMatrix3x3(), mask));
}

TEST(CNode, SurfaceMasksFailWhereTheSurfaceIsMissed)
{
    // The node base's surface is never hit.
    CTestNode plain;
    CAssets::SMask mask;
    // Bounds this wide would accept practically any texture coordinate, so the failure has to come
    // from the missed surface.
    mask.MinU = -1.0e30f;
    mask.MaxU = 1.0e30f;
    mask.MinV = -1.0e30f;
    mask.MaxV = 1.0e30f;
    EXPECT_FALSE(plain.PassesTexcoordMask(SVector3(), SMatrix3x3(), mask));
    EXPECT_FALSE(plain.PassesImageMask(SVector3(), SMatrix3x3(), mask));
    EXPECT_EQ(plain.GetRadius(), 0.0f);
}

TEST(CNode, ImageMaskComparesTheSampleWithAHalf)
{
    CSurfaceTestNode node;
    node.SetHitTexCoords(0.25f, 0.25f);
    // All four samples of each image are equal, so filtering yields that value wherever the hit
    // lies, and only the comparison with 0.5 is tested. Exactly 0.5 passes.
    float afHalf[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    float afHigh[4] = {0.75f, 0.75f, 0.75f, 0.75f};
    float afLow[4] = {0.49f, 0.49f, 0.49f, 0.49f};
    CAssets::SMask mask;
    mask.Type = 2;
    mask.m_nWidth = 2;
    mask.m_nHeight = 2;
    mask.m_pSamples = afHalf;
    const SVector3 vecPoint(0.5f, 0.0f, 0.0f);
    EXPECT_TRUE(node.PassesImageMask(vecPoint, SMatrix3x3(), mask));
    mask.m_pSamples = afLow;
    EXPECT_FALSE(node.PassesImageMask(vecPoint, SMatrix3x3(), mask));
    mask.m_pSamples = afHigh;
    EXPECT_TRUE(node.PassesImageMask(vecPoint, SMatrix3x3(), mask));

    // A mask of two values: the verdict follows the bilinear sample at the hit.
    float afSplit[2] = {0.0f, 1.0f};
    mask.m_pSamples = afSplit;
    mask.m_nWidth = 2;
    mask.m_nHeight = 1;
    for (float fU : {0.0f, 0.25f, 0.5f, 0.75f})
    {
        node.SetHitTexCoords(fU, 0.0f);
        // The expected value comes from SampleMask itself, so this checks that the hit's
        // coordinates and the threshold are applied, not the filtering.
        EXPECT_EQ(node.PassesImageMask(vecPoint, SMatrix3x3(), mask), CAssets::SampleMask(mask, fU, 0.0f) >= 0.5f)
            << fU;
    }
}

TEST(CNode, ImageMaskWithoutAnImagePassesOnlyWithLargeFuzziness)
{
    CSurfaceTestNode node;
    node.SetHitTexCoords(0.5f, 0.5f);
    CAssets::SMask mask;
    mask.Type = 2;
    int nPassed = 0;
    for (int i = 0; i < 100; ++i)
    {
        const SVector3 vecPoint(0.013f * float(i), 0.0f, 1.0f);
        mask.Fuzziness = 0.49f;
        EXPECT_FALSE(node.PassesImageMask(vecPoint, SMatrix3x3(), mask));
        mask.Fuzziness = 1.0f;
        const bool bPasses = node.PassesImageMask(vecPoint, SMatrix3x3(), mask);
        // The results match a sample of 0 held against a threshold of 0.5 + f, with f = Fuzziness
        // * (2r - 1). At fuzziness 1, r = 0.2 lowers the threshold to -0.1 and passes, while r =
        // 0.3 leaves 0.1 and fails. At 0.49 it cannot drop below 0.01, so nothing passes.
        EXPECT_EQ(bPasses, NoiseOf(vecPoint) <= 0.25f) << i;
        nPassed += bPasses ? 1 : 0;
    }
    // Both outcomes have to occur, or the comparison in the loop would have covered just one side
    // of the limit.
    EXPECT_GT(nPassed, 0);
    EXPECT_LT(nPassed, 100);
}

TEST(CNode, MasksRejectByTheirBehaviour)
{
    CAssets assets(nullptr);
    CSurfaceTestNode node;
    node.SetBoundingBox(SBox(SVector3(0.0f, 0.0f, 0.0f), SVector3(1.0f, 1.0f, 10.0f)));
    // AddMask returns an index into the mask list, while the cases below refer to masks by the id
    // passed in here.
    auto AddMask = [&](int nId, std::int32_t nType, bool bExclusive, float fMin, float fMax) {
        CAssets::SMask& mask = assets.GetMasks()[assets.AddMask("Mask", nId)];
        mask.Type = nType;
        mask.Exclusive = bExclusive;
        mask.MinElevation = fMin;
        mask.MaxElevation = fMax;
    };
    // The box is 10 high, so z = 2 is elevation 0.2, inside this band, and z = 9 is 0.9, outside
    // it.
    AddMask(501, 0, false, 0.0f, 0.5f);  // inclusive: the lower half
    AddMask(502, 0, true, 0.0f, 0.5f);   // exclusive: not the lower half
    AddMask(503, 3, false, 0.0f, 1.0f);  // unknown kind, inclusive
    AddMask(504, 3, true, 0.0f, 1.0f);   // unknown kind, exclusive
    // SetHitTexCoords is not called in this test, so the surface is missed and the mask counts as
    // not matched, as with an unknown kind: inclusive rejects, exclusive accepts.
    AddMask(505, 1, false, 0.0f, 1.0f);  // texture coordinates, inclusive
    AddMask(506, 1, true, 0.0f, 1.0f);   // texture coordinates, exclusive

    struct SCase
    {
        const char* m_szName;
        std::vector<std::int32_t> m_anIds;
        float m_fZ;
        bool m_bAccepted;
    };
    // A point is accepted when no mask in the list rejects it, so an empty list accepts and an id
    // without a mask has no say. In {502, 501} at z = 9 the exclusive mask accepts, but the
    // inclusive one rejects, and that is enough.
    const SCase aCases[] = {
        {"no masks", {}, 9.0f, true},
        {"unknown id skipped", {999}, 9.0f, true},
        {"inclusive inside", {501}, 2.0f, true},
        {"inclusive outside", {501}, 9.0f, false},
        {"exclusive inside", {502}, 2.0f, false},
        {"exclusive outside", {502}, 9.0f, true},
        {"unknown kind inclusive", {503}, 2.0f, false},
        {"unknown kind exclusive", {504}, 2.0f, true},
        {"surface missed, inclusive", {505}, 2.0f, false},
        {"surface missed, exclusive", {506}, 2.0f, true},
        {"first rejection stops", {502, 501}, 9.0f, false},
        {"both pass", {501, 504}, 2.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        EXPECT_EQ(node.PassesMasks(SVector3(0.0f, 0.0f, c.m_fZ), SMatrix3x3(), c.m_anIds, assets), c.m_bAccepted);
    }
}
