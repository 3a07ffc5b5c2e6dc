/*
 * Tests how a child branch bends its base rings onto the surface of its parent. A stub parent
 * answers the shaping queries and skin rays with fixed geometry, and a helper fills the child's
 * level-zero record with rings of radius 1. The conform call then moves vertices in that record in
 * place, and the tests read the ring radii back. The child must be attached to the parent before
 * the call, since the call takes no parent argument.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "nodes/branch/SBranchLodGeometry.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// A parent that shapes its children's bases onto a cylinder of radius 2 about Z; rays from centres
// at or above m_fBlindAbove miss it.
class CShapingParent : public CBranchNode
{
public:
    bool ConformsChildren(float& fInset, float& fBandLength, float& fReach) const override
    {
        fInset = m_fInset;
        fBandLength = 1.0f;
        // The reach exceeds the hit distance of 2, so it never rules out a hit.
        fReach = 3.0f;
        return m_bShapes;
    }
    float GetConformWeight(float /*fFraction*/) const override { return 1.0f; }
    // A hit lies 2 units along the ray, which is on the cylinder only for horizontal unit rays
    // starting on the Z axis. A miss leaves the vertex untouched.
    bool IntersectSkinRay(const SVector3& vecOrigin, const SVector3& vecDirection, float /*fMinDistance*/,
                          SMeshVertex& vertex, SMeshVertexExtra& /*extra*/, std::uint32_t /*uiKey*/,
                          float /*fMaxDistance*/, const void* /*pHint*/, std::int32_t& /*nTriangle*/) override
    {
        if (vecOrigin.z >= m_fBlindAbove)
            return false;
        vertex.m_vecPosition = vecOrigin + vecDirection * 2.0f;
        return true;
    }

    bool m_bShapes = true;
    float m_fInset = 0.0f;
    float m_fBlindAbove = 10.0f;
};

// Rings of four vertices at radius 1 about the Z axis, one per height.
void MakeRings(SBranchLodGeometry& record, const std::vector<float>& afHeights)
{
    record.m_vSpinePoints.clear();
    record.m_sMainSkin.ResizeVertices(std::uint32_t(4 * afHeights.size()));
    for (std::size_t i = 0; i < afHeights.size(); ++i)
    {
        SSpinePoint point;
        point.m_vecPosition = SVector3(0, 0, afHeights[i]);
        // The spine rises straight from the origin, so length along it equals height; the test's z
        // check relies on this.
        point.m_fLength = afHeights[i];
        point.m_nFirstVertex = std::int32_t(4 * i);
        point.m_nVertexCount = 4;
        record.m_vSpinePoints.push_back(point);
        const SVector3 aAround[4] = {SVector3(1, 0, 0), SVector3(0, 1, 0), SVector3(-1, 0, 0), SVector3(0, -1, 0)};
        for (int k = 0; k < 4; ++k)
            record.m_sMainSkin.m_pVertices[4 * i + std::size_t(k)].m_vecPosition =
                aAround[k] + SVector3(0, 0, afHeights[i]);
    }
}

// Samples only the ring's first vertex and ignores z, relying on four vertices per ring in spine
// order.
float RingRadius(const SBranchLodGeometry& record, std::size_t nRing)
{
    const SVector3& p = record.m_sMainSkin.m_pVertices[4 * nRing].m_vecPosition;
    return std::sqrt(p.x * p.x + p.y * p.y);
}

} // namespace

TEST(CBranchNodeStitchConform, BaseRingsWithinTheBandTakeTheParentsShape)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bShapes;
        float m_fInset;
        float m_fBlindAbove;
        // An inset of 0.25 keeps three quarters of the hit distance: 2 * 0.75 = 1.5. The ring at
        // 1.5 lies past the band of 1 and keeps radius 1.
        float m_afRadii[3]; // rings at heights 0, 1 (the band's end) and 1.5
    };
    const SCase aCases[] = {
        {"parent does not shape", false, 0.0f, 10.0f, {1.0f, 1.0f, 1.0f}},
        {"onto the surface", true, 0.0f, 10.0f, {2.0f, 2.0f, 1.0f}},
        {"inset", true, 0.25f, 10.0f, {1.5f, 1.5f, 1.0f}},
        // The second ring's rays miss: it takes the first ring's offset about its own centre.
        {"borrowed from an earlier ring", true, 0.0f, 0.5f, {2.0f, 2.0f, 1.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CShapingParent parent;
        parent.m_bShapes = c.m_bShapes;
        parent.m_fInset = c.m_fInset;
        parent.m_fBlindAbove = c.m_fBlindAbove;
        CBranchNode child;
        parent.AddChild(&child, true);
        SBranchLodGeometry& record = child.GetLevelZero();
        MakeRings(record, {0.0f, 1.0f, 1.5f});
        child.ConformBaseToStitchParent(record);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(RingRadius(record, i), c.m_afRadii[i], 1e-5f) << "ring " << i;
            // Shaping may move vertices only sideways, so each ring keeps its height.
            EXPECT_FLOAT_EQ(record.m_sMainSkin.m_pVertices[4 * i].m_vecPosition.z, record.m_vSpinePoints[i].m_fLength);
        }
        // Both nodes are locals of this pass, so they are unlinked before either is destroyed.
        parent.RemoveChild(&child, true);
    }
}

TEST(CBranchNodeStitchConform, WithoutAParentNothingMoves)
{
    CBranchNode node;
    SBranchLodGeometry& record = node.GetLevelZero();
    // Both heights would fall inside the band used above, so only the absent parent explains
    // unmoved rings.
    MakeRings(record, {0.0f, 0.5f});
    node.ConformBaseToStitchParent(record);
    EXPECT_FLOAT_EQ(RingRadius(record, 0), 1.0f);
    EXPECT_FLOAT_EQ(RingRadius(record, 1), 1.0f);
}
