#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "mesh/SSkinMesh.h"
#include "tests/nodes/SpineTestBranch.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using SpineTests::CSpineBranch;

namespace
{
// A parent that answers a child branch as a stitch does: a ring of m_nRing points of radius 2
// around the child's base, a surface m_fSurface from any ray origin, full blending up to
// m_fBlendLength along the child, and optional shaping of the child's first rings.
class CTestStitchParent : public CSpineBranch
{
public:
    bool IsStitch() const override { return true; }
    bool HasStitchRing() const override { return m_nRing > 0; }
    bool ShapesChildStart() const override { return m_bShapes; }
    void GetStitchRing(int /*nLevel*/, std::vector<SMeshVertex>& aRing) const override
    {
        aRing.assign(std::size_t(m_nRing), SMeshVertex());
        for (int k = 0; k < m_nRing; ++k)
        {
            const float a = 2.0f * std::numbers::pi_v<float> * float(k) / float(m_nRing);
            aRing[std::size_t(k)].m_vecPosition = SVector3(2.0f * std::cos(a), 2.0f * std::sin(a), 0.0f);
            aRing[std::size_t(k)].m_vecNormal = SVector3(std::cos(a), std::sin(a), 0.0f);
        }
    }
    float GetStitchRingAngle(int /*nLevel*/, int /*k*/, float fFraction, int /*n*/) const override
    {
        return 2.0f * std::numbers::pi_v<float> * fFraction;
    }
    void PrepareStitchRays() override { ++m_nPrepared; }
    float CastStitchRay(const SVector3& vecOrigin, const SVector3& vecDirection, const SVector3& /*vecSecond*/,
                        SMeshVertex& hit) override
    {
        hit.m_vecPosition = vecOrigin + vecDirection * m_fSurface;
        hit.m_vecNormal = vecDirection;
        return m_fSurface;
    }
    float GetStitchBlend(float fDistance) const override { return fDistance <= m_fBlendLength ? 1.0f : 0.0f; }
    bool GetChildBlendSettings(float& fInset, float& fLength, float& fReach) const override
    {
        fInset = m_fInset;
        fLength = m_fShapeLength;
        fReach = m_fReach;
        return m_bShapes;
    }
    float GetChildShapingValue(float /*fPosition*/) const override { return 1.0f; }

    int m_nRing = 0;
    bool m_bShapes = false;
    float m_fSurface = 2.0f;
    float m_fBlendLength = -1.0f;
    float m_fInset = 0.0f;
    float m_fShapeLength = 2.0f;
    float m_fReach = 10.0f;
    int m_nPrepared = 0;
};

// A child 5 long up Z with radius 0.5, six spine points one unit apart, on the stitch.
void MakeStitchChild(CTestStitchParent& parent, CSpineBranch& child)
{
    parent.AddChild(&child, true);
    PrepareSkinnedBranch(child, StraightSpine(6, 5.0f, 0.5f, 0.5f), 8, 0.5f);
    child.GetLevelZero().m_fSampledLength = 5.0f;
    child.SetState(CNode::NS_VALID_POSITION, true);
}
} // namespace

TEST(CBranchNodeStitch, ShapingPullsTheFirstRingsOntoTheStitch)
{
    struct SCase
    {
        const char* m_pName;
        float m_fInset;
        float m_fReach;
        float m_fShapedRadius;
    };
    const SCase aCases[] = {
        {"onto the surface", 0.0f, 10.0f, 2.0f},
        {"half way in", 0.5f, 10.0f, 1.0f},
        // A surface beyond the reach is no surface: the rings keep their radius.
        {"out of reach", 0.0f, 1.5f, 0.5f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CTestStitchParent parent;
        parent.m_bShapes = true;
        parent.m_fInset = sCase.m_fInset;
        parent.m_fReach = sCase.m_fReach;
        CSpineBranch child;
        MakeStitchChild(parent, child);
        child.BuildSkinGeometry(child.GetLevelZero(), 0.0f, 0);
        const SBranchLodGeometry& record = child.GetLevelZero();
        ASSERT_FALSE(HasNaN(record.m_sMainSkin));
        for (const SSpinePoint& point : record.m_vSpinePoints)
        {
            // A ring exactly at the band's length is still shaped.
            const float fExpected = point.m_fLength <= 2.0f ? sCase.m_fShapedRadius : 0.5f;
            for (int k = 0; k < point.m_nVertexCount; ++k)
            {
                const SVector3& p = record.m_sMainSkin.m_pVertices[point.m_nFirstVertex + k].m_vecPosition;
                EXPECT_NEAR(DistanceFromZAxis(p), fExpected, 1e-4f) << point.m_fLength << " " << k;
            }
        }
    }
}

TEST(CBranchNodeStitch, AChildStartsOnTheStitchRingAndBlendsOntoItsSurface)
{
    CTestStitchParent parent;
    parent.m_nRing = 6;
    parent.m_fBlendLength = 100.0f;
    parent.m_fSurface = 1.5f;
    CSpineBranch child;
    MakeStitchChild(parent, child);
    child.BuildSkinGeometry(child.GetLevelZero(), 0.0f, 0);
    const SBranchLodGeometry& record = child.GetLevelZero();
    const SSkinMesh& skin = record.m_sMainSkin;
    ASSERT_FALSE(HasNaN(skin));
    EXPECT_EQ(parent.m_nPrepared, 1);
    // Rings are one vertex larger than the stitch ring: the seam repeats its first point.
    for (const SSpinePoint& point : record.m_vSpinePoints)
        EXPECT_EQ(point.m_nVertexCount, 7);
    ASSERT_NE(record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices, 0);
    ASSERT_GT(skin.m_uiNumVertices, 7u);
    std::vector<SMeshVertex> aRing;
    parent.GetStitchRing(0, aRing);
    for (std::uint32_t j = 0; j <= 6; ++j)
    {
        const SVector3 vecExpected = aRing[j == 6 ? 0 : j].m_vecPosition;
        EXPECT_LT((skin.m_pVertices[j].m_vecPosition - vecExpected).Length(), 1e-4f) << j;
    }
    // Above the ring every vertex found the stitch's surface from its own centre.
    for (std::uint32_t j = 7; j < skin.m_uiNumVertices; ++j)
    {
        const SVector3& vecCentre = skin.m_pVertexExtras[j].m_vLodSource;
        EXPECT_NEAR((skin.m_pVertices[j].m_vecPosition - vecCentre).Length(), 1.5f, 1e-3f) << j;
    }
}

TEST(CBranchNodeStitch, ChildrenOfAStitchAreNotDroppedFromALevelTheStitchHas)
{
    CTestStitchParent parent;
    parent.SetLodCount(2);
    CSpineBranch child;
    MakeStitchChild(parent, child);
    child.GetSpine() = child.GetLevelZero().m_vSpinePoints;
    child.SetLodCount(2);
    child.BuildLodGeometry(1, 1.0f, true, true);
    const SBranchLodGeometry* pLevel = child.GetLevel(1);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_FALSE(pLevel->m_vSpinePoints.empty());
    EXPECT_FALSE(pLevel->HasNoSkin());
}
