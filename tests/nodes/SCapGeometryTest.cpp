/*
 * Checks the mesh that closes the end of a spine skin, and what building it does to the skin.
 * Build finds the end ring through m_pEndSample, asks the context for map samples and parameters,
 * fills m_cMesh and then moves the skin's ring onto the cap's outer ring. Cap vertices lie ring by
 * ring from the outside in, with the single tip vertex last. BuildLod follows Build, because it
 * writes targets into vertices that must already exist.
 */
#include "nodes/SCapGeometry.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "framework/ZelMasterXMLInterface.h"
#include "nodes/CCapBuildContext.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace
{

constexpr float kfPi = std::numbers::pi_v<float>;
constexpr std::uint32_t knRing = 8;     // distinct vertices of the spine's end ring
constexpr std::uint32_t knBefore = 2;   // skin vertices before the end ring

// Plays the model that a cap queries during Build: a test sets the answers through the public
// members and reads back the recorded samples. Parameter 57 is the one index that gets an answer;
// other indices give 0. Samples pile up over builds, so a test that counts them has to build once.
class CFakeCapContext : public CCapBuildContext
{
public:
    float SampleAssetMap(int nSource, int nKind, float fU, float fV) const override
    {
        m_nSource = nSource;
        m_nKind = nKind;
        m_aSamples.push_back({fU, fV});
        return m_fnSample(fU, fV);
    }
    bool ScalesByLevel() const override { return m_bScaleByLevel; }
    bool BuildsSubdivisionQuads() const override { return m_bQuads; }
    float GetParameterFloat(int nParameter) const override { return nParameter == 57 ? m_fParameter : 0.0f; }
    float EvaluateParameterCurve(int nParameter, float fX) const override
    {
        return nParameter == 57 ? m_fnCurve(fX) : 0.0f;
    }

    std::function<float(float, float)> m_fnSample = [](float, float) { return 0.5f; };
    std::function<float(float)> m_fnCurve = [](float) { return 1.0f; };
    float m_fParameter = 0.0f;
    bool m_bScaleByLevel = false;
    bool m_bQuads = false;
    mutable std::vector<std::array<float, 2>> m_aSamples;
    mutable int m_nSource = 0;
    mutable int m_nKind = 0;
};

// A spine skin ending in a ring of radius 1 around +Z at z = 0, counter-clockwise seen from +Z,
// with its seam duplicate; base texture v is 1 along the ring.
struct SCapFixture
{
    SSkinMesh cSkin;
    SSpinePoint sEnd;
    // sCap keeps the address of sEnd, so a fixture has to stay where it was constructed.
    SCapGeometry sCap;
    CFakeCapContext context;

    explicit SCapFixture(int nRings)
    {
        std::vector<SMeshVertex> aVertices(knBefore);
        // Runs one step past the ring, writing 9 vertices for 8 directions. The modulo sends l = 8
        // back to angle 0, so the duplicate equals vertex 0 exactly instead of differing by the
        // rounding of cos(2 pi).
        for (std::uint32_t l = 0; l <= knRing; ++l)
        {
            const float fAngle = float(l % knRing) / float(knRing) * 2.0f * kfPi;
            SMeshVertex sVertex;
            sVertex.m_vecPosition = {std::cos(fAngle), std::sin(fAngle), 0.0f};
            sVertex.m_vecNormal = sVertex.m_vecPosition;
            sVertex.m_vecTangent = {0, 0, 1};
            sVertex.m_afTexCoords[1] = 1.0f;
            aVertices.push_back(sVertex);
        }
        cSkin.AppendVertices(aVertices, {});
        sEnd.m_fRadius = 1.0f;
        sEnd.m_nFirstVertex = std::int32_t(knBefore);
        sEnd.m_nVertexCount = std::int32_t(knRing + 1);
        // A marker that is not put into the skin vertices above, so finding 3 in a vertex later
        // shows that its attributes came from the end sample.
        sEnd.m_sAttributes.m_afValues[0] = 3.0f;
        sCap.m_pEndSample = &sEnd;
        sCap.m_nRingCount = nRings;
    }

    // The 4 and -2 are markers for source and kind that must reach SampleAssetMap unchanged. The
    // level factor counts when ScalesByLevel returns true.
    void Build(float fLevelFactor = 1.0f) { sCap.Build(cSkin, context, 4, -2, fLevelFactor); }
    const SMeshVertex& CapVertex(std::uint32_t i) const { return sCap.m_cMesh.m_pVertices[i]; }
    const SMeshVertex& SkinVertex(std::uint32_t k) const { return cSkin.m_pVertices[knBefore + k]; }
};

// Every cap triangle, as seen from outside (+Z for a flat cap), is counter-clockwise.
void ExpectFacesAlongZ(const SSkinMesh& cMesh)
{
    for (std::uint32_t i = 0; i < cMesh.m_uiNumIndices; i += 3)
    {
        const SVector3& a = cMesh.m_pVertices[cMesh.m_pIndices[i]].m_vecPosition;
        const SVector3& b = cMesh.m_pVertices[cMesh.m_pIndices[i + 1]].m_vecPosition;
        const SVector3& c = cMesh.m_pVertices[cMesh.m_pIndices[i + 2]].m_vecPosition;
        // The z part of the cross product is twice the signed area seen from +Z. Asking for more
        // than 0 rejects triangles collapsed to a line as well as those facing the other way.
        EXPECT_GT((b - a).Cross(c - a).z, 0.0f) << "triangle " << i / 3;
    }
}

} // namespace

TEST(SCapGeometry, NewCapHasDefaults)
{
    const SCapGeometry sCap;
    EXPECT_EQ(sCap.m_pOwner, nullptr);
    EXPECT_EQ(sCap.m_pEndSample, nullptr);
    EXPECT_EQ(sCap.m_fUvScale, 1.0f);
    EXPECT_EQ(sCap.m_nProfileParameter, -1);
    EXPECT_EQ(sCap.m_matDisplacement, SMatrix4x4());
    EXPECT_EQ(sCap.m_fDistanceFactor, 1.0f);
    EXPECT_EQ(sCap.m_fAmountScale, 1.0f);
    EXPECT_EQ(sCap.m_nRingCount, 0);
    EXPECT_FALSE(sCap.m_bRelativeDistance);
    EXPECT_EQ(sCap.m_cMesh.m_pVertices, nullptr);
    EXPECT_TRUE(sCap.m_aRings.empty());
}

TEST(SCapGeometry, FewerThanTwoRingsReleaseTheMesh)
{
    SCapFixture f(3);
    f.Build();
    ASSERT_NE(f.sCap.m_cMesh.m_pVertices, nullptr);
    // One ring leaves no band to fill. Arrays and counts must be reset together, or a reader would
    // still walk the mesh of the three-ring build.
    f.sCap.m_nRingCount = 1;
    f.Build();
    EXPECT_EQ(f.sCap.m_cMesh.m_pVertices, nullptr);
    EXPECT_EQ(f.sCap.m_cMesh.m_uiNumVertices, 0u);
    EXPECT_EQ(f.sCap.m_cMesh.m_pIndices, nullptr);
    EXPECT_EQ(f.sCap.m_cMesh.m_uiNumIndices, 0u);
}

TEST(SCapGeometry, TwoRingsGiveAFanAroundTheTip)
{
    SCapFixture f(2);
    f.Build();
    const SSkinMesh& cMesh = f.sCap.m_cMesh;
    ASSERT_EQ(cMesh.m_uiNumVertices, knRing + 1);
    ASSERT_EQ(cMesh.m_uiNumIndices, 3 * knRing);
    // For R rings of c vertices this is (6R - 3)c, here 72 against 24 indices in use, so loops
    // over triangles must stop at m_uiNumIndices.
    EXPECT_EQ(cMesh.m_uiMaxIndices, (6 * 2 - 3) * knRing);
    for (std::uint32_t i = 0; i < cMesh.m_uiNumIndices; i += 3)
    {
        const std::uint32_t* pTriangle = cMesh.m_pIndices + i;
        EXPECT_TRUE(pTriangle[0] == knRing || pTriangle[1] == knRing || pTriangle[2] == knRing);
    }
    ExpectFacesAlongZ(cMesh);
    ExpectVectorNear(f.CapVertex(knRing).m_vecPosition, {0, 0, 0});
    ExpectVectorNear(f.CapVertex(2).m_vecPosition, f.SkinVertex(2).m_vecPosition);
}

TEST(SCapGeometry, RingsShrinkTowardsTheTip)
{
    SCapFixture f(3);
    f.Build();
    const SSkinMesh& cMesh = f.sCap.m_cMesh;
    // Two rings of 8 and the tip give 17. Cap rings have no seam duplicate, so the second ring
    // starts at index 8, not 9.
    ASSERT_EQ(cMesh.m_uiNumVertices, 2 * knRing + 1);
    // Two strips of 2c triangles would be more; the band to the tip has c.
    EXPECT_EQ(cMesh.m_uiNumIndices, 3 * (2 * knRing + knRing));
    ASSERT_EQ(f.sCap.m_aRings.size(), 3u);
    EXPECT_EQ(f.sCap.m_aRings[1].m_uiFirstVertex, knRing);
    EXPECT_EQ(f.sCap.m_aRings[2].m_uiVertexCount, 1u);
    ExpectVectorNear(f.CapVertex(knRing + 2).m_vecPosition, f.SkinVertex(2).m_vecPosition * 0.5f);
    ExpectFacesAlongZ(cMesh);
    // The vertices carry the end sample's attribute block.
    EXPECT_EQ(f.CapVertex(5).m_sAttributes.m_afValues[0], 3.0f);
}

TEST(SCapGeometry, SlopeLiftsOneSideOfTheCap)
{
    // The expected heights are |slope| * L, times the level factor if bScale is set. A negative
    // slope lifts the opposite side through 1 - L: vertex 4 gets 0.5 * (1 - 0) = 0.5. Scaled by 3,
    // vertex 0 gets 0.5 * 1 * 3 = 1.5 and the tip 0.5 * 0.5 * 3 = 0.75.
    struct SCase
    {
        float fSlope;
        bool bScale;
        float fVertex0;
        float fVertex4;
        float fTip;
    };
    // Lobe L = (cos(phi) + 1) / 2: 1 at vertex 0, 0 at vertex 4, 0.5 at the tip.
    const SCase aCases[] = {
        {0.5f, false, 0.5f, 0.0f, 0.25f},
        {-0.5f, false, 0.0f, 0.5f, 0.25f},
        {0.5f, true, 1.5f, 0.0f, 0.75f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fSlope);
        SCOPED_TRACE(sCase.bScale);
        SCapFixture f(2);
        f.sCap.m_fSlope = sCase.fSlope;
        f.context.m_bScaleByLevel = sCase.bScale;
        f.Build(3.0f);
        EXPECT_NEAR(f.CapVertex(0).m_vecPosition.z, sCase.fVertex0, 1e-5f);
        EXPECT_NEAR(f.CapVertex(4).m_vecPosition.z, sCase.fVertex4, 1e-5f);
        EXPECT_NEAR(f.CapVertex(knRing).m_vecPosition.z, sCase.fTip, 1e-5f);
    }
}

TEST(SCapGeometry, SeamFollowsTheCapAndStretchesTheDistance)
{
    // Slope 0.5 displaces ring vertex 0 by 0.5. The absolute form adds displacement * scale *
    // factor to texture v, giving 1 + 0.5 * 2 * 0.075 = 1.075. The relative form multiplies v by
    // (displacement + base) / base, 4.5 / 4 = 1.125, and does not use the distance scale.
    struct SCase
    {
        bool bRelative;
        float fBaseDistance;
        float fExpected;
    };
    const SCase aCases[] = {
        {false, 4.0f, 1.0f + 0.5f * 2.0f * 0.075f},
        {true, 4.0f, (0.5f + 4.0f) * 1.0f / 4.0f},
        // Nothing to scale against: the value stays rather than turning infinite.
        {true, 0.0f, 1.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.bRelative);
        SCOPED_TRACE(sCase.fBaseDistance);
        SCapFixture f(2);
        f.sCap.m_fSlope = 0.5f;
        f.sCap.m_fDistanceScale = 2.0f;
        f.sCap.m_fDistanceFactor = 0.075f;
        f.sCap.m_bRelativeDistance = sCase.bRelative;
        f.sCap.m_fBaseDistance = sCase.fBaseDistance;
        f.Build();
        for (std::uint32_t k = 0; k < knRing; ++k)
        {
            EXPECT_EQ(f.SkinVertex(k).m_vecPosition, f.CapVertex(k).m_vecPosition);
            EXPECT_EQ(f.SkinVertex(k).m_sAttributes.m_afValues[0], 3.0f);
        }
        EXPECT_NEAR(f.SkinVertex(0).m_afTexCoords[1], sCase.fExpected, 1e-6f);
        // Vertex 4 has no displacement.
        EXPECT_NEAR(f.SkinVertex(4).m_afTexCoords[1], 1.0f, 1e-6f);
        // The cap has no vertex of its own for the seam duplicate, so the duplicate follows cap
        // vertex 0. If its position or v lagged behind, the skin would split or its texture jump
        // where the ring closes.
        EXPECT_EQ(f.SkinVertex(knRing).m_vecPosition, f.CapVertex(0).m_vecPosition);
        EXPECT_EQ(f.SkinVertex(knRing).m_afTexCoords[1], f.SkinVertex(0).m_afTexCoords[1]);
    }
}

TEST(SCapGeometry, ProfileAndAmountShapeTheMapHeights)
{
    SCapFixture f(2);
    f.sCap.m_nProfileParameter = 57;
    f.context.m_fParameter = 2.0f;
    // Simple functions keep the heights easy to work out by hand: the sample, normalized to 0..1
    // between the smallest and largest one, times the amount 2, times this curve.
    f.context.m_fnCurve = [](float fX) { return 1.0f + fX; };
    f.context.m_fnSample = [](float fU, float) { return fU; };
    f.Build();

    // Ring 0 samples u = (cos(2 pi l / 7) + 1) / 2: the largest at l = 0, the smallest at l = 3.
    const float fMinimum = (std::cos(2.0f * kfPi * 3.0f / 7.0f) + 1.0f) * 0.5f;
    // Ring 0: a = 1, amount 2, profile at 1 - 0 is 2.
    EXPECT_NEAR(f.CapVertex(0).m_vecPosition.z, 4.0f, 1e-5f);
    // The divisor 7 is knRing - 1, so the last of the 8 outer samples falls on the same spot as
    // the first. Vertex 3 samples about 0.0495, the minimum, which normalizes to 0.
    EXPECT_NEAR(f.CapVertex(3).m_vecPosition.z, 0.0f, 1e-5f);
    // The tip samples (0.5, 0.5); profile at 1 - 1 is 1.
    EXPECT_NEAR(f.CapVertex(knRing).m_vecPosition.z, (0.5f - fMinimum) / (1.0f - fMinimum) * 2.0f, 1e-5f);
    // One sample per cap vertex, with the tip last. Its height works out as 0.4505 / 0.9505 * 2,
    // about 0.948.
    ASSERT_EQ(f.context.m_aSamples.size(), knRing + 1);
    EXPECT_EQ(f.context.m_aSamples.back(), (std::array<float, 2>{0.5f, 0.5f}));
    EXPECT_EQ(f.context.m_nSource, 4);
    EXPECT_EQ(f.context.m_nKind, -2);
}

TEST(SCapGeometry, TextureCoordinatesFormAShrinkingDisc)
{
    SCapFixture f(3);
    f.sCap.m_fUvScale = 0.5f;
    f.Build();
    // The disc is centred on (0.5, 0.5) with a radius of half the UV scale, shrinking with the
    // ring: 0.5 + 0.25 = 0.75 outside and 0.5 + 0.25 * 0.5 = 0.625 on the middle ring.
    EXPECT_NEAR(f.CapVertex(0).m_afTexCoords[0], 0.75f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(0).m_afTexCoords[1], 0.5f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(2).m_afTexCoords[0], 0.5f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(2).m_afTexCoords[1], 0.75f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(knRing).m_afTexCoords[0], 0.625f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(2 * knRing).m_afTexCoords[0], 0.5f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(2 * knRing).m_afTexCoords[1], 0.5f, 1e-6f);

    f.sCap.m_fAngle = 0.5f * kfPi;
    f.Build();
    EXPECT_NEAR(f.CapVertex(0).m_afTexCoords[0], 0.5f, 1e-6f);
    EXPECT_NEAR(f.CapVertex(0).m_afTexCoords[1], 0.75f, 1e-6f);
    EXPECT_EQ(f.sCap.m_fAngleCopy, 0.5f * kfPi);
}

TEST(SCapGeometry, FlatCapFramesFollowTheAxisAndReference)
{
    SCapFixture f(3);
    f.Build();
    ExpectVectorNear(f.sCap.m_vecReferenceDirection, {1, 0, 0});
    for (std::uint32_t i = 0; i < f.sCap.m_cMesh.m_uiNumVertices; ++i)
    {
        SCOPED_TRACE(i);
        // The whole flat cap shares one frame instead of radial ones. The binormal is the
        // reference direction, and binormal x tangent gives the normal (X x Y = Z), so swapping
        // the two would flip the handedness.
        ExpectVectorNear(f.CapVertex(i).m_vecNormal, {0, 0, 1});
        ExpectVectorNear(f.CapVertex(i).m_vecTangent, {0, 1, 0});
        ExpectVectorNear(f.CapVertex(i).m_vecBinormal, {1, 0, 0});
    }

    // The reference turns against the cap angle.
    f.sCap.m_fAngle = 0.5f * kfPi;
    f.Build();
    // A cap angle of +90 degrees takes the reference from +X to -Y, while the texture disc turns
    // the other way, from +u to +v.
    ExpectVectorNear(f.sCap.m_vecReferenceDirection, {0, -1, 0});
}

TEST(SCapGeometry, QuadsOnlyWhenTheModelAsks)
{
    SCapFixture f(3);
    f.context.m_bQuads = true;
    f.Build();
    const SSkinMesh& cMesh = f.sCap.m_cMesh;
    // Eight quads fill the band between the rings and the fan's 8 triangles pair up into 4 more:
    // 12 quads, 48 indices.
    ASSERT_EQ(cMesh.m_uiNumQuadIndices, 4 * (knRing + knRing / 2));
    const std::vector<std::uint32_t> aFirst(cMesh.m_pQuadIndices, cMesh.m_pQuadIndices + 4);
    EXPECT_EQ(aFirst, (std::vector<std::uint32_t>{9, 8, 0, 1}));
    const std::vector<std::uint32_t> aLast(cMesh.m_pQuadIndices + cMesh.m_uiNumQuadIndices - 4,
                                           cMesh.m_pQuadIndices + cMesh.m_uiNumQuadIndices);
    // Fan triangles (14, 15, 16) and (15, 8, 16) joined into one quad. The 8 after 15 is the wrap
    // to the start of the inner ring.
    EXPECT_EQ(aLast, (std::vector<std::uint32_t>{14, 15, 8, 16}));

    f.context.m_bQuads = false;
    f.Build();
    EXPECT_EQ(f.sCap.m_cMesh.m_pQuadIndices, nullptr);
    EXPECT_EQ(f.sCap.m_cMesh.m_uiNumQuadIndices, 0u);
}

TEST(SCapGeometry, RoundingPullsRingsInAndPushesTheCapOut)
{
    struct SCase
    {
        // Pull takes its share off the radius, 1 - 0.25 = 0.75, and push lifts ring and tip along
        // the axis. The expected skin normals fit a blend from radial to axis by push: at 0.5 both
        // parts are equal and normalize to sqrt(0.5) each.
        float fPull;
        float fPush;
        float fRadius;
        float fHeight;
        SVector3 vecSkinNormal;     // of the skin's end-ring vertex 0
    };
    const SCase aCases[] = {
        {0.5f, 0.0f, 0.5f, 0.0f, {1, 0, 0}},
        {0.5f, 1.0f, 0.5f, 1.0f, {0, 0, 1}},
        {0.25f, 0.5f, 0.75f, 0.5f, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fPull);
        SCOPED_TRACE(sCase.fPush);
        SCapFixture f(2);
        f.sCap.m_fPull = sCase.fPull;
        f.sCap.m_fPush = sCase.fPush;
        f.Build();
        ExpectVectorNear(f.CapVertex(0).m_vecPosition, {sCase.fRadius, 0, sCase.fHeight});
        ExpectVectorNear(f.CapVertex(knRing).m_vecPosition, {0, 0, sCase.fHeight});
        ExpectVectorNear(f.SkinVertex(0).m_vecPosition, {sCase.fRadius, 0, sCase.fHeight});
        ExpectVectorNear(f.SkinVertex(knRing).m_vecPosition, {sCase.fRadius, 0, sCase.fHeight});
        ExpectVectorNear(f.SkinVertex(0).m_vecNormal, sCase.vecSkinNormal);
        ExpectVectorNear(f.SkinVertex(knRing).m_vecNormal, sCase.vecSkinNormal);
    }
}

TEST(SCapGeometry, BuildLodSetsTargetsByTheCollapseFlags)
{
    // Collapsing the cap aims its vertices at the end sample's position; collapsing the end does
    // so for the cap and the skin's ring. With neither flag a vertex's target is its own position,
    // so it stays put.
    struct SCase
    {
        bool bCollapseCap;
        bool bCollapseEnd;
        bool bCapAtEnd;
        bool bSkinAtEnd;
    };
    const SCase aCases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, true, true},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.bCollapseCap);
        SCOPED_TRACE(sCase.bCollapseEnd);
        SCapFixture f(2);
        f.sEnd.m_vecPosition = {0, 0, 0};
        f.Build();
        // Moved after Build so that a target z of 7 differs from the vertices' z of 0. BuildLod
        // therefore has to read the sample at the time of its call.
        f.sEnd.m_vecPosition = {0, 0, 7};
        f.cSkin.m_pVertices[0].m_afLodData[0] = 42.0f;
        f.sCap.BuildLod(f.cSkin, sCase.bCollapseCap, sCase.bCollapseEnd);
        const SMeshVertex& sCapVertex = f.CapVertex(1);
        const SMeshVertex& sSkinVertex = f.SkinVertex(1);
        EXPECT_EQ(sCapVertex.m_afLodData[2], sCase.bCapAtEnd ? 7.0f : sCapVertex.m_vecPosition.z);
        EXPECT_EQ(sCapVertex.m_afLodData[0], sCase.bCapAtEnd ? 0.0f : sCapVertex.m_vecPosition.x);
        EXPECT_EQ(sSkinVertex.m_afLodData[2], sCase.bSkinAtEnd ? 7.0f : sSkinVertex.m_vecPosition.z);
        EXPECT_EQ(sSkinVertex.m_afLodData[0], sCase.bSkinAtEnd ? 0.0f : sSkinVertex.m_vecPosition.x);
        // Vertices before the end ring are not the cap's.
        EXPECT_EQ(f.cSkin.m_pVertices[0].m_afLodData[0], 42.0f);
    }
}

TEST(SCapGeometry, DisplacementTransformOffsetsTurnsAndTiles)
{
    // Turning and tiling work around (0.5, 0.5) and the offset is added last, untiled. Second
    // case: u = (0.75 - 0.5) * 2 + 0.5 + 0.1 = 1.1, which is not wrapped into 0..1. Third case:
    // the quarter turn takes (0.25, 0) to (0, 0.25), giving (0.6, 0.95).
    struct SCase
    {
        float fUOffset;
        float fVOffset;
        float fTile;
        float fAngle;
        float fU;
        float fV;
    };
    const SCase aCases[] = {
        {0.0f, 0.0f, 1.0f, 0.0f, 0.75f, 0.5f},
        {0.1f, 0.2f, 2.0f, 0.0f, 1.1f, 0.7f},
        {0.1f, 0.2f, 1.0f, 0.5f * kfPi, 0.6f, 0.95f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.fTile);
        SCOPED_TRACE(sCase.fAngle);
        SCapGeometry sCap;
        sCap.SetDisplacementTransform(sCase.fUOffset, sCase.fVOffset, sCase.fTile, sCase.fAngle);
        CFakeCapContext context;
        // The weight of 10 keeps u and v apart in the result, so a swap would show: (1.1, 0.7)
        // gives 8.1.
        context.m_fnSample = [](float fU, float fV) { return fU + 10.0f * fV; };
        const float fValue = sCap.SampleDisplacement(context, 1, 2, 0.75f, 0.5f);
        ASSERT_EQ(context.m_aSamples.size(), 1u);
        EXPECT_NEAR(context.m_aSamples[0][0], sCase.fU, 1e-6f);
        EXPECT_NEAR(context.m_aSamples[0][1], sCase.fV, 1e-6f);
        EXPECT_NEAR(fValue, sCase.fU + 10.0f * sCase.fV, 1e-5f);
    }
}

TEST(SCapGeometry, EndRingOutsideTheSkinIsReported)
{
    CCaptureConsoleApp app;
    SCapFixture f(2);
    // Nine vertices from index 5 end at 14, but the skin holds 2 + 9 = 11. Build must report this
    // and leave no mesh rather than read past the array.
    f.sEnd.m_nFirstVertex = 5;   // the ring would run past the skin's last vertex
    f.Build();
    EXPECT_NE(app.TakeText().find("<error>[INTERNAL ERROR]"), std::string::npos);
    EXPECT_EQ(f.sCap.m_cMesh.m_pVertices, nullptr);

    f.sCap.m_pEndSample = nullptr;
    f.Build();
    EXPECT_NE(app.TakeText().find("<error>"), std::string::npos);
    EXPECT_EQ(f.sCap.m_cMesh.m_pVertices, nullptr);
}

TEST(SCapGeometry, WritesAndReadsTheCapSkin)
{
    SCapFixture f(2);
    f.Build();

    ZelMasterXMLInterface xml;
    xml.NewDocument("Part", "");
    f.sCap.WriteXml(true, xml, 12);
    ASSERT_TRUE(xml.EnterChild("CapSkin"));
    EXPECT_EQ(xml.GetChildInt("Material", -1), 12);
    EXPECT_EQ(xml.GetChildInt("m_uiNumVertices", -1), int(knRing + 1));
    EXPECT_EQ(xml.CountChildren("WindExtra"), 0);
    // EnterChild moved the position into CapSkin; stepping back to Part lets ReadXml look for that
    // element from its parent.
    xml.ExitChild();

    ZelMasterXMLInterface compact;
    compact.NewDocument("Part", "");
    f.sCap.WriteXml(false, compact, 12);
    ASSERT_TRUE(compact.EnterChild("CapSkin"));
    EXPECT_EQ(compact.CountChildren("Positions"), 0);
    compact.ExitChild();

    // The compact form drops the vertex positions but keeps the occlusion, so both documents must
    // give one value per cap vertex, the tip included.
    for (ZelMasterXMLInterface* pXml : {&xml, &compact})
    {
        SCapGeometry sRead;
        EXPECT_TRUE(sRead.ReadXml(*pXml));
        EXPECT_EQ(sRead.m_cMesh.m_vAmbientOcclusion.size(), knRing + 1);
        // Only the occlusion is read; the geometry comes from the next build.
        EXPECT_EQ(sRead.m_cMesh.m_uiNumVertices, 0u);
    }
}
