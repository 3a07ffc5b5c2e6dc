/*
 * Checks how displacement moves skin vertices away from a perfectly round tube. Some tests build a
 * whole skin and measure its rings with MeasureRing, which separates movement across the spine
 * from movement along it. Others gather the settings into a plain struct and call the vertex or
 * flare step on its own with chosen inputs. The gathered struct is a snapshot, so it has to be
 * gathered again after a property changes.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "nodes/branch/SDisplacementSettings.h"
#include "nodes/branch/SFlareSettings.h"
#include "nodes/branch/SUvTileState.h"
#include "nodes/branch/SVertexDisplacementInput.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Distance of a vertex from its ring centre, and its offset along the spine.
struct SDisplacedRing
{
    // The minimum starts far above any real radius so that the first vertex replaces it; a ring
    // without vertices would keep 1e30 and count as displaced.
    float m_fMinRadius = 1e30f;
    float m_fMaxRadius = 0.0f;
    float m_fMaxAlong = 0.0f;
};

// Splits each vertex's offset from the ring centre using row 2 of the point's frame as the spine
// direction. With that row along Z, an offset of (0.8, 0, 0.6) counts as 0.6 along the spine and
// 0.8 as radius. The largest absolute value is kept for the first, so movement either way shows.
SDisplacedRing MeasureRing(const SBranchLodGeometry& record, std::size_t uiPoint)
{
    SDisplacedRing ring;
    const SSpinePoint& point = record.m_vSpinePoints[uiPoint];
    for (int k = 0; k < point.m_nVertexCount; ++k)
    {
        const SVector3 d = record.m_sMainSkin.m_pVertices[point.m_nFirstVertex + k].m_vecPosition - point.m_vecPosition;
        const float fAlong = d.Dot(point.m_mFrame.GetRow(2));
        const float fRadius = (d - point.m_mFrame.GetRow(2) * fAlong).Length();
        ring.m_fMinRadius = std::min(ring.m_fMinRadius, fRadius);
        ring.m_fMaxRadius = std::max(ring.m_fMaxRadius, fRadius);
        ring.m_fMaxAlong = std::max(ring.m_fMaxAlong, std::fabs(fAlong));
    }
    return ring;
}
} // namespace

TEST(CBranchNodeDisplacement, NoiseMovesVerticesRadiallyAndAlongTheSpineByItsAmounts)
{
    struct SCase
    {
        const char* m_szName;
        float m_fAmount;
        float m_fLengthAmount;
        float m_fFineAmount;
        bool m_bRadial;
        bool m_bAlong;
    };
    // Each case states both directions, so a displacement that leaks into the wrong one fails as
    // well as one that is missing. The undisplaced radius is 1, and changes up to 0.001 count as
    // none.
    const SCase aCases[] = {
        {"no amounts leave the tube round", 0.0f, 0.0f, 0.0f, false, false},
        {"amount pushes in and out", 0.5f, 0.0f, 0.0f, true, false},
        {"length amount alone moves along the spine", 0.0f, 0.5f, 0.0f, false, true},
        {"fine detail alone", 0.0f, 0.0f, 0.4f, true, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareSkinnedBranch(node, StraightSpine(6, 10.0f, 1.0f, 1.0f), 15, 1.0f);
        SetSetting(node, CBranchNode::R_DISPLACEMENT_AMOUNT, c.m_fAmount);
        SetSetting(node, CBranchNode::R_DISPLACEMENT_LENGTH_AMOUNT, c.m_fLengthAmount);
        SetSetting(node, CBranchNode::R_DISPLACEMENT_FINE_AMOUNT, c.m_fFineAmount);
        SetSetting(node, CBranchNode::R_DISPLACEMENT_FINE_SCALE, 3.0f);
        SetSetting(node, CBranchNode::R_DISPLACEMENT_U_SCALE, 2.0f);
        SetSetting(node, CBranchNode::R_DISPLACEMENT_V_SCALE, 1.0f);
        SetIntSetting(node, CBranchNode::R_DISPLACEMENT_SOURCE, SDisplacementSettings::knProceduralSource);
        SetIntSetting(node, CBranchNode::R_DISPLACEMENT_SEED, 7);
        node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
        const SBranchLodGeometry& record = node.GetLevelZero();
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        bool bRadial = false;
        bool bAlong = false;
        for (std::size_t i = 0; i < record.m_vSpinePoints.size(); ++i)
        {
            const SDisplacedRing ring = MeasureRing(record, i);
            bRadial |= std::fabs(ring.m_fMaxRadius - 1.0f) > 1e-3f || std::fabs(ring.m_fMinRadius - 1.0f) > 1e-3f;
            bAlong |= ring.m_fMaxAlong > 1e-3f;
        }
        EXPECT_EQ(bRadial, c.m_bRadial);
        EXPECT_EQ(bAlong, c.m_bAlong);
        // The seam vertex follows the first one wherever it moved.
        const SSpinePoint& point = record.m_vSpinePoints[2];
        // The tolerance is 0 because first and last vertex share one place on the ring; even a
        // tiny difference between them would open a crack along the seam.
        ExpectVectorNear(record.m_sMainSkin.m_pVertices[point.m_nFirstVertex].m_vecPosition,
                         record.m_sMainSkin.m_pVertices[point.m_nFirstVertex + point.m_nVertexCount - 1].m_vecPosition,
                         0.0f);
    }
}

TEST(CBranchNodeDisplacement, AVertexOnItsCentreStaysAndTheWeldFadesTheAmount)
{
    CBranchNode node;
    node.SetRadius(1.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_AMOUNT, 1.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_U_SCALE, 1.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_V_SCALE, 1.0f);
    SetIntSetting(node, CBranchNode::R_DISPLACEMENT_SOURCE, SDisplacementSettings::knProceduralSource);
    SDisplacementSettings settings;
    node.GatherDisplacementSettings(settings, false, 0);

    SVertexDisplacementInput input;
    input.m_vecCentre = SVector3(1, 2, 3);
    input.m_fDistance = 0.3f;
    input.m_fAngle = 0.25f;
    input.m_vecDirection = SVector3(0, 0, 1);
    SMeshVertex vertex;
    // A vertex on its centre has a zero offset and hence no outward direction to be pushed in. It
    // must come back exactly unchanged even at full amount.
    vertex.m_vecPosition = input.m_vecCentre;
    node.ApplyVertexDisplacement(vertex, settings, input, nullptr, nullptr, nullptr, false, -1);
    ExpectVectorNear(vertex.m_vecPosition, input.m_vecCentre, 0.0f);

    // At the start of a weld the displacement fades to nothing.
    input.m_ucInWeld = 1;
    input.m_fWeldFraction = 0.0f;
    // The vertex now stands 1 away from the centre, so it does have a direction to move in; only
    // the weld fraction of 0 can hold it in place.
    vertex.m_vecPosition = input.m_vecCentre + SVector3(0, 1, 0);
    node.ApplyVertexDisplacement(vertex, settings, input, nullptr, nullptr, nullptr, false, -1);
    ExpectVectorNear(vertex.m_vecPosition, input.m_vecCentre + SVector3(0, 1, 0), 1e-6f);
}

TEST(CBranchNodeDisplacement, FlaresApplyInFullAtTheBaseAndNotFromTheirHeightOn)
{
    CBranchNode node;
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_RADIUS, 1.0f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_HEIGHT, 0.4f);
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_NOISE_SCALE, 2.0f);
    SFlareSettings flares;
    node.GatherFlareSettings(flares);
    // The height of 0.4 is itself outside the flare, so the first value tests the boundary.
    for (float a : {0.4f, 0.7f, 1.0f})
    {
        float fRadius = 2.0f;
        node.ComputeFlareOffset(flares, a, 0.3f, fRadius);
        EXPECT_FLOAT_EQ(fRadius, 2.0f) << a;
    }
    float fBase = 2.0f;
    node.ComputeFlareOffset(flares, 0.0f, 0.3f, fBase);
    // A flare radius of 1 can add at most the branch's own radius, so 2 grows to no more than 2 +
    // 2 x 1 = 4. Only this range is checked, not an exact value.
    EXPECT_GT(fBase, 2.0f);
    EXPECT_LE(fBase, 4.0f);

    // Without a height there is no flare at all.
    SetSetting(node, CBranchNode::R_DISPLACEMENT_FLARES_HEIGHT, 0.0f);
    // The radius property is still 1, and the struct still holds the values of the first
    // gathering. A height of 0 must therefore make the gathering write a radius of 0, which leaves
    // even the base unchanged.
    node.GatherFlareSettings(flares);
    EXPECT_EQ(flares.m_fRadius, 0.0f);
    float fRadius = 2.0f;
    node.ComputeFlareOffset(flares, 0.0f, 0.3f, fRadius);
    EXPECT_EQ(fRadius, 2.0f);
}

TEST(CBranchNodeDisplacement, AMapOnTexturedTilesWaitsForTheTilesMaterials)
{
    CBranchNode node;
    PrepareSkinnedBranch(node, StraightSpine(4, 6.0f, 1.0f, 1.0f), 7, 1.0f);
    node.SetState(CNode::NS_VALID_POSITION, true);
    SetSetting(node, CBranchNode::R_SKIN_VISIBILITY, 1.0f);
    SetSetting(node, CBranchNode::R_UV_MAPPING_V_SCALE, 1.0f);
    SetIntSetting(node, CBranchNode::R_UV_MAPPING_TILING_STYLE, 1);
    // An amount of 0.5 would visibly deform the rings if displacement ran in this pass. Rings that
    // stay at radius 1 while the deferred flag is set show that it was postponed and not merely
    // without effect.
    SetSetting(node, CBranchNode::R_DISPLACEMENT_AMOUNT, 0.5f);
    SetIntSetting(node, CBranchNode::R_DISPLACEMENT_SOURCE, 3);
    SetIntSetting(node, CBranchNode::R_DISPLACEMENT_MAPPING, 0);
    node.ComputeFullGeometry();

    // Has to stop the test on failure, since the tile state is dereferenced at the end.
    ASSERT_NE(node.GetUvTileState(), nullptr);
    EXPECT_NE(node.GetBranchFlags2() & CBranchNode::kuDisplacementDeferred, 0);
    const SBranchLodGeometry& record = node.GetLevelZero();
    for (std::size_t i = 0; i < record.m_vSpinePoints.size(); ++i)
    {
        const SDisplacedRing ring = MeasureRing(record, i);
        EXPECT_NEAR(ring.m_fMinRadius, 1.0f, 1e-4f);
        EXPECT_NEAR(ring.m_fMaxRadius, 1.0f, 1e-4f);
    }
    EXPECT_FALSE(node.GetUvTileState()->m_aLevels.front().m_apMainTiles.empty());
}
