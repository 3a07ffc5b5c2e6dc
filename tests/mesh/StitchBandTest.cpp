/*
 * Exercises the band building, triangulating, seam splitting, loop sampling and blend layer
 * functions on shapes simple enough to work out expected values by hand. Ray casts go through
 * callbacks in the settings, so two fixtures replace real mesh intersection with analytic
 * cylinders, and flags on them force misses. When a ray misses, the code under test retries from
 * origins shifted by the shared random table; BandRetryOrigin repeats that arithmetic so that
 * tests can predict the exact origin. The order of the table entries and the number of tries are
 * therefore part of what is checked.
 */
#include "mesh/StitchBand.h"

#include "framework/RandomTable.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "mesh/SBandRingSettings.h"
#include "mesh/SBlendTextureSettings.h"
#include "mesh/SSkinMesh.h"
#include "mesh/StitchMesh.h"

#include <gtest/gtest.h>

#include <cmath>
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
        // Taken before the ring's vertices are added, so it is the index of the ring's first
        // vertex in the shared array. The rings lie back to back, and TriangulateBand needs these
        // ranges to tell them apart.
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

// A stitch along Z from (0, 0, 0) to (0, 0, 2): the parent region stands for a cylinder of radius
// 1 and the child's cut base for one of radius 0.5, both hit exactly; the child's base gives its
// angle / 360 and half its height as the hit's extra values. A ray from the axis itself misses the
// child's base, so every vertex takes the first random offset.
struct SBandRingFixture
{
    // Both meshes stay empty. Cast uses only their addresses, to choose which cylinder to
    // intersect.
    SSkinMesh m_childCut;
    SSkinMesh m_parentRegion;
    std::vector<SMeshVertex> m_aParentLoop;
    std::vector<SMeshVertex> m_aChildLoop;
    std::vector<SSpinePoint> m_aSpine;
    SBandRingSettings m_settings;
    bool m_bChildMisses = false;
    bool m_bParentMisses = false;

    SBandRingFixture()
    {
        // Five vertices at quarter turns: the fifth comes back to the first one's position, so the
        // loop is closed by a repeated vertex and has four edges.
        for (int j = 0; j < 5; ++j)
        {
            const float fAngle = 1.5707964f * float(j);
            SMeshVertex vertex;
            vertex.m_vecPosition = SVector3(std::cos(fAngle), std::sin(fAngle), 0.0f);
            m_aParentLoop.push_back(vertex);
            vertex.m_vecPosition = SVector3(0.5f * std::cos(fAngle), 0.5f * std::sin(fAngle), 2.0f);
            m_aChildLoop.push_back(vertex);
        }
        for (int i = 0; i < 3; ++i)
        {
            SSpinePoint point;
            point.m_vecPosition = SVector3(0, 0, float(i));
            // Fractions 0, 0.5 and 1 put the middle ring halfway along the stitch.
            point.m_fPositionFraction = 0.5f * float(i);
            point.m_nVertexCount = 5;
            m_aSpine.push_back(point);
        }
        m_settings.m_vecChildPoint = SVector3(0, 0, 2);
        m_settings.m_vecAxisX = SVector3(1, 0, 0);
        m_settings.m_vecAxisZ = SVector3(0, 0, 1);
        // The two pinch values differ so that a test can tell which end each one shifts: the first
        // ring's V rises by 0.1 and the last ring's falls by 0.2.
        m_settings.m_fPinchLow = 0.1f;
        m_settings.m_fPinchHigh = 0.2f;
        // The identity keeps the middle ring's fraction of 0.5 as its blend weight, which is why
        // that ring is expected at the midpoint of the parent and child hits.
        m_settings.m_fnOverlap = [](float t) { return t; };
        // The callback holds this fixture's address, so the fixture must stay alive and in place
        // while the settings are used; a copy's callback would still read the original's flags.
        m_settings.m_fnCastRay = [this](const SSkinMesh& mesh, const SVector3& o, const SVector3& d, SMeshVertex& hit,
                                        SMeshVertexExtra& extra) { return Cast(mesh, o, d, hit, extra); };
    }

    bool Cast(const SSkinMesh& mesh, const SVector3& o, const SVector3& d, SMeshVertex& hit,
              SMeshVertexExtra& extra) const
    {
        const bool bChild = &mesh == &m_childCut;
        // The exact comparison with zero is intended: an unshifted origin on the axis has x and y
        // of exactly 0, while a retry origin does not. Only the child misses this way, so the
        // parent can be hit from the axis itself.
        if ((bChild && (m_bChildMisses || (o.x == 0.0f && o.y == 0.0f))) || (!bChild && m_bParentMisses))
            return false;
        const float r = bChild ? 0.5f : 1.0f;
        // Solves |o + d * s| = r in the XY plane as a quadratic in s. The direction needs an X or
        // Y part, or a would be 0.
        const float a = d.x * d.x + d.y * d.y;
        const float b = 2.0f * (o.x * d.x + o.y * d.y);
        const float c = o.x * o.x + o.y * o.y - r * r;
        // The larger root is the hit ahead of an origin inside the cylinder. From the axis along
        // +X with r = 0.5: a = 1, b = 0, c = -0.25, so s = 0.5.
        const float s = (-b + std::sqrt(b * b - 4.0f * a * c)) / (2.0f * a);
        hit = SMeshVertex();
        hit.m_vecPosition = o + d * s;
        hit.m_vecNormal = SVector3(hit.m_vecPosition.x, hit.m_vecPosition.y, 0.0f).Normalized();
        float fAngle = std::atan2(hit.m_vecPosition.y, hit.m_vecPosition.x) / 6.2831853f;
        // atan2 gives -0.5 to 0.5 of a turn; negative values move up by one so that U runs from 0
        // to 1. A hit at -Y gives -0.25 and becomes 0.75.
        extra.m_afValues0[0] = fAngle < 0.0f ? fAngle + 1.0f : fAngle;
        extra.m_afValues0[1] = 0.5f * hit.m_vecPosition.z;
        return true;
    }
};

// A band of radius 1 round Z from z = 0 to z = 2.5 whose texture U is the hit's angle / 360
// (or, with bUFromHeight, ten times its height above 1) and V half its height.
struct SBlendFixture
{
    SSkinMesh m_band;
    SBlendTextureSettings m_settings;
    bool m_bMissing = false;
    bool m_bUFromHeight = false;

    SBlendFixture()
    {
        m_settings.m_vecChildPoint = SVector3(0, 0, 2);
        m_settings.m_vecAxisX = SVector3(1, 0, 0);
        m_settings.m_vecAxisZ = SVector3(0, 0, 1);
        m_settings.m_parentCutPlane = SPlane(SVector3(0, 0, 1), 0.0f);
        m_settings.m_fHeight = 1.0f;
        m_settings.m_fnHeightProfile = [](float) { return 1.0f; };
        m_settings.m_nRepeat = 2;
        m_settings.m_fShift = 0.25f;
        // Like the ring fixture's callback, this one captures the fixture's address and reads the
        // flags at each cast, so a test can set them after construction.
        m_settings.m_fnCastRay = [this](const SSkinMesh&, const SVector3& o, const SVector3& d, SMeshVertex& hit,
                                        SMeshVertexExtra&) {
            // Origins above the band's end miss, which makes a vertex at height 3 fall back to
            // another origin.
            if (m_bMissing || o.z > 2.5f)
                return false;
            hit = SMeshVertex();
            // Lands on radius 1 when the origin is on the axis, or the ray runs straight outward
            // from it, with a direction of unit length.
            hit.m_vecPosition = o + d * (1.0f - std::sqrt(o.x * o.x + o.y * o.y));
            const float fAngle = std::atan2(hit.m_vecPosition.y, hit.m_vecPosition.x) / 6.2831853f;
            // Taking U from the origin's height lets a test choose any U, even above 1, which an
            // angle could not give: a cast from height 1.12 yields 1.2.
            hit.m_afTexCoords[0] = m_bUFromHeight ? (o.z - 1.0f) * 10.0f : fAngle < 0.0f ? fAngle + 1.0f : fAngle;
            hit.m_afTexCoords[1] = 0.5f * hit.m_vecPosition.z;
            return true;
        };
    }
};

// The origin of the k-th random retry (from 1) of a vertex cast from vecOrigin.
SVector3 BandRetryOrigin(const SVector3& vecOrigin, int k)
{
    // Each retry uses the next three table entries: k = 1 reads 445 to 447 and k = 2 reads 448 to
    // 450. With k = 0 it would read the three before the first retry's. The scale keeps each shift
    // to a thousandth of the table's value.
    const std::uint32_t n = 444 + 3 * std::uint32_t(k);
    return vecOrigin + SVector3(g_afRandomTable[n - 2], g_afRandomTable[n - 1], g_afRandomTable[n]) * 0.001f;
}
} // namespace

TEST(BuildBandRings, CastsEachRingBetweenParentAndChildAndMapsItsTexture)
{
    SBandRingFixture fixture;
    SSkinMesh band;
    std::vector<SVector3> aProblems;
    float fMaxV = 0.0f;
    ASSERT_EQ(BuildBandRings(fixture.m_settings, fixture.m_aParentLoop, fixture.m_aChildLoop, fixture.m_childCut,
                             fixture.m_parentRegion, fixture.m_aSpine, band, aProblems, fMaxV),
              EBandRingResult::Built);
    ASSERT_EQ(band.m_uiNumVertices, 15u);
    EXPECT_TRUE(aProblems.empty());
    for (int i = 0; i < 3; ++i)
    {
        // The spine arrives without first vertices; the build fills them in, and TriangulateBand
        // reads them later.
        EXPECT_EQ(fixture.m_aSpine[std::size_t(i)].m_nFirstVertex, 5 * i);
        for (int j = 0; j < 5; ++j)
        {
            SCOPED_TRACE(testing::Message() << "ring " << i << " vertex " << j);
            const SMeshVertex& vertex = band.m_pVertices[5 * i + j];
            const float fAngle = 1.5707964f * float(j);
            const SVector3 vecDirection(std::cos(fAngle), std::sin(fAngle), 0.0f);
            // Each vertex comes from the first retry: the ray from the axis missed.
            const SVector3 vecNudge(0, 0, i == 0 ? 1e-4f : i == 2 ? -1e-4f : 0.0f);
            // The end rings cast from 0.0001 inside the stitch's ends, and the random offset is
            // added on top of that nudge. The middle ring has no nudge.
            const SVector3 vecOrigin = BandRetryOrigin(SVector3(0, 0, float(i)) + vecNudge, 1);
            SMeshVertex parentHit;
            SMeshVertex childHit;
            SMeshVertexExtra childExtra;
            SMeshVertexExtra parentExtra;
            ASSERT_TRUE(fixture.Cast(fixture.m_parentRegion, vecOrigin, vecDirection, parentHit, parentExtra));
            ASSERT_TRUE(fixture.Cast(fixture.m_childCut, vecOrigin, vecDirection, childHit, childExtra));
            // The end rings take their positions from the loops, so that the band meets both
            // meshes exactly. Their rays still matter, because the texture coordinates below come
            // from the child hit.
            const SVector3 vecExpected = i == 0 ? fixture.m_aParentLoop[std::size_t(j)].m_vecPosition
                                         : i == 2 ? fixture.m_aChildLoop[std::size_t(j)].m_vecPosition
                                                  : (parentHit.m_vecPosition + childHit.m_vecPosition) * 0.5f;
            EXPECT_NEAR((vertex.m_vecPosition - vecExpected).Length(), 0.0f, 1e-5f);
            EXPECT_FLOAT_EQ(vertex.m_afTexCoords[0], childExtra.m_afValues0[0]);
            // Only the end rings are pinched: V gains the low value at the parent and loses the
            // high value at the child.
            EXPECT_FLOAT_EQ(vertex.m_afTexCoords[1], childExtra.m_afValues0[1] + (i == 0 ? 0.1f : i == 2 ? -0.2f : 0.0f));
            // The frame turns round the axis; the band is opaque and unmarked.
            EXPECT_NEAR((vertex.m_vecTangent - SVector3(-vecDirection.y, vecDirection.x, 0.0f)).Length(), 0.0f, 1e-2f);
            EXPECT_NEAR(vertex.m_vecBinormal.z, 1.0f, 1e-4f);
            EXPECT_EQ(vertex.m_afLodData[3], 1.0f);
        }
    }
    TriangulateBand(band, fixture.m_aSpine);
    // Each triangle uses one edge of one ring. Two rings with four edges each give 8 triangles, so
    // the two gaps give 16, with three indices each.
    EXPECT_EQ(band.m_uiNumIndices, 3u * 16u);

    // Self-mapped: U round the axis, V along it over 2 pi / aspect.
    fixture.m_settings.m_bSelfMapped = true;
    // An aspect of 2 makes the divisor 2 pi / 2 = pi, so V is height * 2 / pi with the scale of 2.
    fixture.m_settings.m_fTextureAspect = 2.0f;
    fixture.m_settings.m_fVScale = 2.0f;
    fixture.m_settings.m_fUShift = 0.5f;
    fMaxV = 0.0f;
    // Builds into the band that is already filled. Vertex 6 must show the new mapping, so the
    // rings have to replace the old ones and not follow them.
    ASSERT_EQ(BuildBandRings(fixture.m_settings, fixture.m_aParentLoop, fixture.m_aChildLoop, fixture.m_childCut,
                             fixture.m_parentRegion, fixture.m_aSpine, band, aProblems, fMaxV),
              EBandRingResult::Built);
    // Vertex 6 is the second vertex of the middle ring: a quarter turn plus the shift of 0.5 gives
    // U 0.75, and height 1 gives V 2 / pi. The largest V belongs to the last ring at height 2. The
    // tolerances leave room for the nudges and random offsets.
    EXPECT_NEAR(band.m_pVertices[6].m_afTexCoords[0], 0.75f, 1e-3f);
    EXPECT_NEAR(band.m_pVertices[6].m_afTexCoords[1], 2.0f / 3.1415927f, 2e-3f);
    EXPECT_NEAR(fMaxV, 4.0f / 3.1415927f, 2e-3f);
}

TEST(BuildBandRings, AMissEmptiesTheBandAndLeavesTheRaysSegment)
{
    for (const bool bChild : {true, false})
    {
        SCOPED_TRACE(bChild ? "child base missed" : "parent region missed");
        SBandRingFixture fixture;
        fixture.m_bChildMisses = bChild;
        fixture.m_bParentMisses = !bChild;
        SSkinMesh band;
        std::vector<SVector3> aProblems;
        float fMaxV = 0.0f;
        EXPECT_EQ(BuildBandRings(fixture.m_settings, fixture.m_aParentLoop, fixture.m_aChildLoop, fixture.m_childCut,
                                 fixture.m_parentRegion, fixture.m_aSpine, band, aProblems, fMaxV),
                  bChild ? EBandRingResult::ChildMissed : EBandRingResult::ParentMissed);
        // A failed build must not leave the rings finished so far behind.
        EXPECT_EQ(band.m_uiNumVertices, 0u);
        ASSERT_EQ(aProblems.size(), 2u);
        // Ten tries at the child base: the plain ray and nine offsets; the parent is cast after one.
        const SVector3 vecStart = BandRetryOrigin(SVector3(0, 0, 1e-4f), bChild ? 9 : 1);
        EXPECT_NEAR((aProblems[0] - vecStart).Length(), 0.0f, 1e-6f);
        // The second point lies 5 units along the ray; the first vertex of the first ring is cast
        // along +X.
        EXPECT_NEAR((aProblems[1] - aProblems[0] - SVector3(5, 0, 0)).Length(), 0.0f, 1e-5f);
    }
    SBandRingFixture fixture;
    // A single spine point leaves no second ring to join to, so the build must refuse it with its
    // own result.
    fixture.m_aSpine.resize(1);
    SSkinMesh band;
    std::vector<SVector3> aProblems;
    float fMaxV = 0.0f;
    EXPECT_EQ(BuildBandRings(fixture.m_settings, fixture.m_aParentLoop, fixture.m_aChildLoop, fixture.m_childCut,
                             fixture.m_parentRegion, fixture.m_aSpine, band, aProblems, fMaxV),
              EBandRingResult::SpineTooShort);
}

TEST(BuildBandRingsInPlace, KeepsTheParentsSurfaceAndMapsEachRingOnceRound)
{
    SBandRingFixture fixture;
    fixture.m_settings.m_fTextureAspect = 2.0f;
    fixture.m_settings.m_fUShift = 0.25f;
    SSkinMesh band;
    std::vector<SVector3> aProblems;
    float fMaxV = 0.0f;
    ASSERT_EQ(BuildBandRingsInPlace(fixture.m_settings, fixture.m_aParentLoop, fixture.m_aChildLoop,
                                    fixture.m_parentRegion, fixture.m_aSpine, band, aProblems, fMaxV),
              EBandRingResult::Built);
    ASSERT_EQ(band.m_uiNumVertices, 15u);
    // V over the parent loop's length (four chords of a quarter turn) / aspect.
    const float fDenominator = 4.0f * std::sqrt(2.0f) / 2.0f;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 5; ++j)
        {
            SCOPED_TRACE(testing::Message() << "ring " << i << " vertex " << j);
            const SMeshVertex& vertex = band.m_pVertices[5 * i + j];
            const float fAngle = 1.5707964f * float(j);
            // The parent is hit straight from the axis, so no random offset applies. The first
            // ring takes the parent loop's height, but the last keeps its nudged hit at radius 1
            // and does not move onto the child's loop.
            const float fHeight = i == 0 ? 0.0f : i == 2 ? 2.0f - 1e-4f : 1.0f;
            EXPECT_NEAR((vertex.m_vecPosition - SVector3(std::cos(fAngle), std::sin(fAngle), fHeight)).Length(), 0.0f,
                        1e-5f);
            // The first and last vertices share a position, yet their U must differ by exactly one
            // turn, or the texture would run backwards over the ring's last edge.
            if (j == 0 || j == 4)
            {
                EXPECT_FLOAT_EQ(vertex.m_afTexCoords[0], j == 0 ? 0.25f : 1.25f);
            }
            else
            {
                EXPECT_NEAR(vertex.m_afTexCoords[0], 0.25f * float(j) + 0.25f, 1e-5f);
            }
            // Unlike the cast band, only the first ring is pinched here; the last ring's V stays
            // as its height gives it.
            EXPECT_NEAR(vertex.m_afTexCoords[1], fHeight / fDenominator + (i == 0 ? 0.1f : 0.0f), 1e-5f);
        }
    }
    EXPECT_NEAR(fMaxV, (2.0f - 1e-4f) / fDenominator, 1e-5f);
    // This is the middle point's fraction of the largest V, 0.35354, and not its ring's own V of
    // 0.35355; the tolerance is tight enough to tell them apart.
    EXPECT_NEAR(fixture.m_aSpine[1].m_fTexVStart, 0.5f * fMaxV, 1e-6f);
}

TEST(TriangulateBand, ZipsRingsAlongTheirUnwrappedProgress)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::vector<float>> m_aafRings;
        // The rings are numbered one after the other, so in the first case the lower ring is 0 to
        // 4 and the upper one 5 to 7.
        std::vector<std::uint32_t> m_auIndices;
        std::vector<std::int32_t> m_anFirstIndex;
    };
    // The ring whose next vertex has made less progress moves on. In the first case 0.25 is below
    // 0.5, so the lower ring moves (5, 0, 1); then 0.5 meets 0.5 and the tie moves the upper ring
    // (5, 1, 6). In the second case the last ring unwraps to 0.9, 0.95, 1.02, 1.1, a progress of 0
    // to 0.2, so it uses up its three edges before the ring below moves at all.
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
        // Leaves old indices in the band, which must be gone afterwards; the single ring, which
        // yields no triangles, shows this best.
        band.ResizeIndices(6);
        TriangulateBand(band, aSpine);
        EXPECT_EQ(std::vector<std::uint32_t>(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices), test.m_auIndices);
        // The last ring starts no strip, so its first index is not checked.
        for (std::size_t i = 0; i < test.m_anFirstIndex.size(); ++i)
            EXPECT_EQ(aSpine[i].m_nFirstIndex, test.m_anFirstIndex[i]) << i;
    }
}

TEST(SplitBandSeam, CopiesSeamTrianglesOntoTheFarSideOfTheSeam)
{
    SSkinMesh band;
    std::vector<SSpinePoint> aSpine;
    // Three loose triangles: U spans 0.8 in the first and 1.45 in the third, which makes both
    // cross the seam, while the middle one spans only 0.4.
    BandFixture(band, aSpine, {{0.9f, 0.1f, 0.5f, 0.5f, 0.6f, 0.2f, 0.2f, 0.95f, -0.5f}});
    band.ResizeIndices(9);
    for (std::uint32_t k = 0; k < 9; ++k)
        band.m_pIndices[k] = k;
    // Marks a vertex of the untouched triangle, to show that existing extras survive when the
    // vertex array grows.
    band.m_pVertexExtras[4].m_afValues0[0] = 3.0f;
    SplitBandSeam(band);
    ASSERT_EQ(band.m_uiNumVertices, 15u);
    // The crossing triangles collapse to index 0 in their old slots, so the other triangles keep
    // their places, and their copies follow at the end with vertices of their own.
    EXPECT_EQ(std::vector<std::uint32_t>(band.m_pIndices, band.m_pIndices + band.m_uiNumIndices),
              (std::vector<std::uint32_t>{0, 0, 0, 3, 4, 5, 0, 0, 0, 9, 10, 11, 12, 13, 14}));
    // Low corners move up beside the high one: 0.1 becomes 1.1 and 0.5 becomes 1.5, while 0.9 and
    // 0.95 stay. The corner at -0.5 rises by two turns to 1.5.
    const float afU[] = {0.9f, 1.1f, 1.5f, 1.2f, 0.95f, 1.5f};
    SMeshVertexExtra initialised;
    initialised.Init();
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(band.m_pVertices[9 + i].m_afTexCoords[0], afU[i]) << i;
        // The copies' extras must be in their initial state, not left unset by the growth.
        EXPECT_EQ(band.m_pVertexExtras[9 + i].m_vSavedPosition.x, initialised.m_vSavedPosition.x) << i;
    }
    EXPECT_EQ(band.m_pVertexExtras[4].m_afValues0[0], 3.0f);
}

TEST(SampleLoopAtFraction, InterpolatesAlongTheLoopsLength)
{
    std::vector<SMeshVertex> aLoop(4);
    // Vertices 1 and 2 coincide, so the loop has an edge of length 0 and the running length
    // repeats the value 1.
    aLoop[1].m_vecPosition = SVector3(1, 0, 0);
    aLoop[2].m_vecPosition = SVector3(1, 0, 0);
    aLoop[3].m_vecPosition = SVector3(1, 2, 0);
    std::vector<float> afLengths;
    float fTotal = 0.0f;
    ComputeLoopLengths(aLoop, afLengths, fTotal);
    EXPECT_EQ(afLengths, (std::vector<float>{0, 1, 1, 3}));
    EXPECT_EQ(fTotal, 3.0f);
    // Fraction 0.2 of length 3 is 0.6, on the first edge; 0.5 is 1.5, which lies 0.5 into the last
    // edge of length 2. Fractions above 1 stop at the last vertex.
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
    // An empty loop has no point to give, so the output must keep its earlier value.
    SampleLoopAtFraction(vecPoint, {}, {}, 0.0f, 0.5f);
    EXPECT_EQ(vecPoint, SVector3(9, 9, 9));
    // With one vertex the total length is 0, and the result is that vertex whatever the fraction.
    SampleLoopAtFraction(vecPoint, {aLoop[3]}, {0.0f}, 0.0f, 0.5f);
    EXPECT_EQ(vecPoint, SVector3(1, 2, 0));
}

TEST(PrepareBlendTextureMesh, MapsFadesAndPlacesEachVertexOfTheLayer)
{
    struct SCase
    {
        const char* m_szName;
        SVector3 m_vecVertex;
        float m_fSeal;
        bool m_bOpacity;
        float m_fProfile;
        float m_fU;
        float m_fV;
        float m_fOpacity;
        SVector3 m_vecPlaced;
    };
    // Opacity falls from 1 at the cut to 0 at the profile's height: 1 - 0.5 / 1 = 0.5, and at
    // height 2 it stays at 0. A profile of 0 leaves the layer opaque. Every vertex starts at
    // radius 2 and ends at 1.17, just outside the band of radius 1, with its height unchanged.
    const SCase aCases[] = {
        {"above the cut, on the band", {2, 0, 0.5f}, 0.5f, true, 1.0f, 0.0f, 0.25f, 0.5f, {1.17f, 0, 0.5f}},
        {"twice the profile height", {0, 2, 2}, 0.0f, true, 1.0f, 0.25f, 1.0f, 0.0f, {0, 1.17f, 2}},
        {"opacity off", {2, 0, 0.5f}, 0.0f, false, 1.0f, 0.0f, 0.25f, 1.0f, {1.17f, 0, 0.5f}},
        {"profile of 0", {2, 0, 0.5f}, 0.0f, true, 0.0f, 0.0f, 0.25f, 1.0f, {1.17f, 0, 0.5f}},
        {"on the cut: cast from the axis near the parent", {0, -2, 0}, 0.0f, true, 1.0f, 0.75f, 0.0f, 1.0f,
         {0, -1.17f, 0}},
        {"past the band: cast from near the child", {2, 0, 3}, 0.0f, true, 1.0f, 0.0f, 3.0f, 0.0f, {1.17f, 0, 3}},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SBlendFixture fixture;
        fixture.m_settings.m_fSeal = test.m_fSeal;
        fixture.m_settings.m_bOpacity = test.m_bOpacity;
        const float fProfile = test.m_fProfile;
        fixture.m_settings.m_fnHeightProfile = [fProfile](float) { return fProfile; };
        SSkinMesh blend;
        SMeshVertex vertex;
        vertex.m_vecPosition = test.m_vecVertex;
        FillSkinMesh(blend, {vertex}, {}, nullptr);
        std::vector<SVector3> aProblems;
        EXPECT_EQ(PrepareBlendTextureMesh(fixture.m_settings, fixture.m_band, blend, aProblems), 0);
        ASSERT_EQ(blend.m_uiNumVertices, 1u);
        EXPECT_NEAR(blend.m_pVertexExtras[0].m_afValues0[0], test.m_fU, 1e-5f);
        EXPECT_NEAR(blend.m_pVertexExtras[0].m_afValues0[1], test.m_fV, 1e-5f);
        EXPECT_NEAR(blend.m_pVertices[0].m_afLodData[3], test.m_fOpacity, 1e-5f);
        EXPECT_NEAR((blend.m_pVertices[0].m_vecPosition - test.m_vecPlaced).Length(), 0.0f, 1e-5f);
        // Texture-blend values: repeat 2 and shift 0.25 on U, V capped at 0.95.
        EXPECT_NEAR(blend.m_pVertices[0].m_sAttributes.m_afValues[0], 2.0f * test.m_fU + 0.25f, 1e-5f);
        EXPECT_NEAR(blend.m_pVertices[0].m_sAttributes.m_afValues[1], std::min(test.m_fV, 0.95f), 1e-5f);
    }

    // Missing the band everywhere: ten offsets, then the last ray's segment of length 10.
    SBlendFixture fixture;
    fixture.m_bMissing = true;
    SSkinMesh blend;
    SMeshVertex vertex;
    vertex.m_vecPosition = SVector3(0, -2, 0);
    FillSkinMesh(blend, {vertex}, {}, nullptr);
    std::vector<SVector3> aProblems;
    EXPECT_EQ(PrepareBlendTextureMesh(fixture.m_settings, fixture.m_band, blend, aProblems), 1);
    ASSERT_EQ(aProblems.size(), 2u);
    // This function makes one retry more than the ring builder does for the child. The last origin
    // lies 0.02 above the cut on the axis, where a vertex on the cut is cast from.
    EXPECT_NEAR((aProblems[0] - BandRetryOrigin(SVector3(0, 0, 0.02f), 10)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((aProblems[1] - aProblems[0] - SVector3(0, -10, 0)).Length(), 0.0f, 1e-5f);
}

TEST(PrepareBlendTextureMesh, CopiesTrianglesAcrossTheSeam)
{
    SBlendFixture fixture;
    fixture.m_bUFromHeight = true;
    // Three triangles: one wholly above 1, one crossing the seam, and one wholly between 0 and 1.
    const float afU[9] = {1.2f, 1.3f, 1.1f, 0.9f, 0.05f, 0.95f, 0.2f, 0.3f, 0.1f};
    std::vector<SMeshVertex> aVertices(9);
    for (std::size_t i = 0; i < 9; ++i)
        aVertices[i].m_vecPosition = SVector3(2, 0, 1.0f + afU[i] / 10.0f);
    SSkinMesh blend;
    FillSkinMesh(blend, aVertices, {0, 1, 2, 3, 4, 5, 6, 7, 8}, nullptr);
    std::vector<SVector3> aProblems;
    EXPECT_EQ(PrepareBlendTextureMesh(fixture.m_settings, fixture.m_band, blend, aProblems), 0);
    // The first and last triangles keep their indices, and the crossing one collapses to index 0.
    // Three copied triangles follow, with nine new vertices.
    EXPECT_EQ(std::vector<std::uint32_t>(blend.m_pIndices, blend.m_pIndices + blend.m_uiNumIndices),
              (std::vector<std::uint32_t>{0, 1, 2, 0, 0, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    ASSERT_EQ(blend.m_uiNumVertices, 18u);
    // The triangle above 1 is copied one turn down. The crossing one is copied twice, once on each
    // side: 0.9, 1.05, 0.95 and -0.1, 0.05, -0.05. The last triangle needs no copy.
    const float afCopies[9] = {0.2f, 0.3f, 0.1f, 0.9f, 1.05f, 0.95f, -0.1f, 0.05f, -0.05f};
    for (std::uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(blend.m_pVertexExtras[9 + i].m_afValues0[0], afCopies[i], 1e-4f) << i;
        // The repeat and shift must be applied to the moved U: -0.1 gives 0.05. The repeat of 2
        // also doubles any error in U, hence twice the tolerance.
        EXPECT_NEAR(blend.m_pVertices[9 + i].m_sAttributes.m_afValues[0], 2.0f * afCopies[i] + 0.25f, 2e-4f) << i;
    }
}
