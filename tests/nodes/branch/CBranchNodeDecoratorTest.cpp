/*
 * Builds decorator shells, widened copies of a parent branch's skin, and compares them with the
 * parent ring by ring. The shell has no spine of its own: BuildDecoratorGeometry takes spine
 * points and vertices from the parent level, cuts them at the position setting and scales each
 * ring about its centre. The parent must therefore be skinned and the shell attached to it before
 * the shell is built. The tests also cover parents that yield no shell, the full geometry pass,
 * and split parents whose rings have a separate centre for each lobe.
 */
#include "nodes/branch/CBranchNode.h"

#include "nodes/branch/SUvMappingSettings.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A skinned branch up Z, 4 long, 5 rings of 7 vertices at radius 0.5, with a decorator on it.
struct SDecoratedBranch
{
    SDecoratedBranch()
    {
        // The parent is skinned before any shell is built, because the shell is made from the
        // parent's finished rings. Six radial segments give 7 vertices, the last repeating the
        // first at the seam.
        PrepareSkinnedBranch(parent, StraightSpine(5, 4.0f, 0.5f, 0.5f), 6, 0.5f);
        parent.SetState(CNode::NS_VALID_POSITION, true);
        parent.BuildSkinGeometry(parent.GetLevelZero(), 0.0f, 0);
        parent.AddChild(&shell, true);
        SetIntSetting(shell, CBranchNode::R_DECORATOR_ENABLED, 1);
        SetIntSetting(shell, CBranchNode::R_DECORATOR_EXTENSION_STYLE, 1);
    }
    void Build(float fPosition, float fScale)
    {
        SetSetting(shell, CBranchNode::R_DECORATOR_POSITION, fPosition);
        SetSetting(shell, CBranchNode::R_DECORATOR_SCALE, fScale);
        shell.BuildDecoratorGeometry(shell.GetLevelZero(), 0);
    }

    CBranchNode parent;
    CBranchNode shell;
};

// Samples only the first vertex of the ring, and gives its radius only because these branches run
// along the Z axis.
float DecoratorRingRadius(const SSkinMesh& skin, const SSpinePoint& point)
{
    return DistanceFromZAxis(skin.m_pVertices[point.m_nFirstVertex].m_vecPosition);
}
} // namespace

TEST(CBranchNodeDecorator, ShellCopiesTheParentUpToItsPositionAndWidensIt)
{
    struct SCase
    {
        const char* m_szName;
        float m_fPosition;
        float m_fScale;
        std::vector<float> m_afLengths; // empty: no shell
        float m_fRingRadius;
    };
    // The cut lies at position x 4. For 0.6 that is 2.4: the points at 0, 1 and 2 are covered, and
    // the one at 3 is kept but moved back to 2.4. For 0.5 the cut falls on the ring at 2, so the
    // pulled-back point repeats that length. Ring radius is 0.5 x scale, with the scale held to at
    // least 1.
    const SCase aCases[] = {
        {"the whole branch", 1.0f, 2.0f, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, 1.0f},
        // The point after the last covered one is kept and pulled back to the position.
        {"up to a ring", 0.5f, 1.5f, {0.0f, 1.0f, 2.0f, 2.0f}, 0.75f},
        {"between rings", 0.6f, 1.0f, {0.0f, 1.0f, 2.0f, 2.4f}, 0.5f},
        // A scale below 1 acts as 1: the shell lies on the parent's skin.
        {"scale below one", 1.0f, 0.5f, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, 0.5f},
        {"position 0 leaves nothing", 0.0f, 2.0f, {}, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SDecoratedBranch branches;
        branches.Build(c.m_fPosition, c.m_fScale);
        const SBranchLodGeometry& record = branches.shell.GetLevelZero();
        const std::vector<SSpinePoint>& aPoints = record.m_vSpinePoints;
        ASSERT_EQ(aPoints.size(), c.m_afLengths.size());
        EXPECT_EQ(branches.shell.TestState(CNode::NS_HAS_SKIN), !c.m_afLengths.empty());
        // Without a shell the length must drop to 0 and the skin state must be off. The loop has
        // to move on here, since back() on an empty vector is undefined.
        if (c.m_afLengths.empty())
        {
            EXPECT_EQ(branches.shell.GetLength(), 0.0f);
            continue;
        }
        const float L = c.m_afLengths.back();
        EXPECT_FLOAT_EQ(branches.shell.GetLength(), L);
        // The node keeps the parent's radius of 0.5; the scale widens the vertices only.
        EXPECT_FLOAT_EQ(branches.shell.GetRadius(), 0.5f);
        EXPECT_EQ(record.m_sMainSkin.m_uiNumVertices, 7u * std::uint32_t(aPoints.size()));
        EXPECT_GT(record.m_sMainSkin.m_uiNumIndices, 0u);
        EXPECT_FALSE(HasNaN(record.m_sMainSkin));
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(aPoints[i].m_fLength, c.m_afLengths[i], 1e-5f);
            // Fractions are measured against the shell's own length, not the parent's: cut at 2.4,
            // the point at length 1 has 1 / 2.4 = 0.417, and the last point always has 1.
            EXPECT_NEAR(aPoints[i].m_fPositionFraction, c.m_afLengths[i] / L, 1e-5f);
            EXPECT_NEAR(DecoratorRingRadius(record.m_sMainSkin, aPoints[i]), c.m_fRingRadius, 1e-4f);
            // The tip ring sits where the shell ends.
            EXPECT_NEAR(record.m_sMainSkin.m_pVertices[aPoints[i].m_nFirstVertex].m_vecPosition.z,
                        c.m_afLengths[i], 1e-4f);
        }
    }
}

TEST(CBranchNodeDecorator, ExtensionParentWithStyleNoneAndParentWithoutSpine)
{
    {
        SDecoratedBranch branches;
        // Both halves are needed for this outcome: the parent is marked as an extension and the
        // shell's extension style is 2 instead of the fixture's 1.
        branches.parent.SetState(CNode::NS_EXTENSION, true);
        SetIntSetting(branches.shell, CBranchNode::R_DECORATOR_EXTENSION_STYLE, 2);
        branches.Build(1.0f, 2.0f);
        EXPECT_TRUE(branches.shell.GetLevelZero().m_vSpinePoints.empty());
        EXPECT_FALSE(branches.shell.TestState(CNode::NS_HAS_SKIN));
    }
    {
        SDecoratedBranch branches;
        // Only the spine is emptied; the parent's skin is still there, so the missing spine alone
        // has to prevent the shell.
        branches.parent.GetLevelZero().m_vSpinePoints.clear();
        branches.Build(1.0f, 2.0f);
        EXPECT_TRUE(branches.shell.GetLevelZero().m_vSpinePoints.empty());
        EXPECT_FALSE(branches.shell.TestState(CNode::NS_HAS_SKIN));
    }
    {
        CBranchNode orphan;
        SetIntSetting(orphan, CBranchNode::R_DECORATOR_ENABLED, 1);
        orphan.BuildDecoratorGeometry(orphan.GetLevelZero(), 0);
        EXPECT_TRUE(orphan.GetLevelZero().m_vSpinePoints.empty());
    }
}

// Nothing here calls BuildDecoratorGeometry directly. Five points on a shell that was given no
// spine show that ComputeFullGeometry took the decorator path and copied the parent.
TEST(CBranchNodeDecorator, FullDetailPassBuildsTheShell)
{
    SDecoratedBranch branches;
    SetSetting(branches.shell, CBranchNode::R_DECORATOR_POSITION, 1.0f);
    SetSetting(branches.shell, CBranchNode::R_DECORATOR_SCALE, 1.0f);
    branches.shell.ComputeFullGeometry();
    EXPECT_EQ(branches.shell.GetLevelZero().m_vSpinePoints.size(), 5u);
    EXPECT_TRUE(branches.shell.TestState(CNode::NS_HAS_SKIN));
}

TEST(CBranchNodeDecorator, SplitParentCentresComeFromTheLevelsOwnLobeSpines)
{
    SDecoratedBranch branches;
    CBranchNode& parent = branches.parent;
    // A split parent whose lobe spines are shorter than the level's spine: two points each, the
    // first lobe off to +x, with different offsets at level 0 and level 1.
    SetSetting(parent, CBranchNode::R_SKIN_SPLITS_CHANCE, 1.0f);
    SUvMappingSettings tiles;
    tiles.m_fUTileCount = 3.0f;
    parent.DecideSplits(tiles);
    ASSERT_EQ(parent.GetSplitParts(), 2);
    // Builds two lobe spines with points at z 0 and 1, matching the first two of the parent's five
    // rings. The shell must not read a lobe point for rings 2 to 4.
    const auto lobes = [](float fOffset) {
        auto pLobes = std::make_unique<std::vector<std::vector<SSpinePoint>>>(2);
        for (int nPart = 0; nPart < 2; ++nPart)
        {
            std::vector<SSpinePoint>& aLobe = (*pLobes)[std::size_t(nPart)];
            aLobe = StraightSpine(2, 1.0f, 0.5f, 0.5f);
            for (SSpinePoint& point : aLobe)
            {
                point.m_vecPosition.x = nPart == 0 ? fOffset : -fOffset;
                point.m_nVertexCount = 7;
            }
        }
        return pLobes;
    };
    parent.GetLevelZero().m_pSplitSpines = lobes(0.5f);
    parent.SetLodCount(2);
    SBranchLodGeometry& parentLevel = *parent.GetLevel(1);
    // Level 1 repeats level 0's spine and skin, so the lobe offset is the only difference. Centres
    // taken from the wrong level would show up as a shifted ring.
    parentLevel.m_vSpinePoints = parent.GetLevelZero().m_vSpinePoints;
    parentLevel.m_sMainSkin.CopyFrom(parent.GetLevelZero().m_sMainSkin);
    parentLevel.m_pSplitSpines = lobes(0.25f);

    branches.shell.SetLodCount(2);
    SetSetting(branches.shell, CBranchNode::R_DECORATOR_POSITION, 1.0f);
    SetSetting(branches.shell, CBranchNode::R_DECORATOR_SCALE, 2.0f);
    for (int nLevel = 0; nLevel < 2; ++nLevel)
    {
        SCOPED_TRACE(nLevel);
        const SBranchLodGeometry& source = *parent.GetLevel(nLevel);
        SBranchLodGeometry& record = *branches.shell.GetLevel(nLevel);
        branches.shell.BuildDecoratorGeometry(record, nLevel);
        ASSERT_EQ(record.m_vSpinePoints.size(), 5u);
        const float fOffset = nLevel == 0 ? 0.5f : 0.25f;
        for (std::size_t j = 0; j < record.m_vSpinePoints.size(); ++j)
        {
            SCOPED_TRACE(j);
            // The same index is used in both skins, which relies on the shell keeping the parent's
            // vertex numbering.
            const int i = record.m_vSpinePoints[j].m_nFirstVertex;
            const SVector3 v = source.m_sMainSkin.m_pVertices[i].m_vecPosition;
            // Points the lobe spines reach widen about the lobe; the rest about the shared spine.
            const SVector3 c = j < 2 ? SVector3(fOffset, 0, v.z) : SVector3(0, 0, v.z);
            // Scaling by 2 about c gives 2v - c. At level 0 the x of rings 0 and 1 becomes 2x -
            // 0.5, at level 1 it is 2x - 0.25, and the later rings get plain 2x.
            ExpectVectorNear(record.m_sMainSkin.m_pVertices[i].m_vecPosition, c + (v - c) * 2.0f, 1e-4f);
        }
    }
}
