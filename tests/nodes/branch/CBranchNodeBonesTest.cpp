/*
 * Cuts small hand-made branches into physics bones and checks the records that result: span,
 * radius, mass, breakability, ID and parent. Each test puts a straight spine and physics settings
 * into a CBranchNode, then calls BuildBones with a root record and a running ID counter. That call
 * fills the level 0 bone vector, links the records through m_apChildren and goes on into child
 * branches with the same counter, so IDs depend on the order of the walk. Settings have to be in
 * place before the call.
 */
#include "nodes/branch/CBranchNode.h"

#include "nodes/SBoneRecord.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
constexpr float kfBonePi = 3.14159265f;

// A placed branch whose level 0 runs straight up Z with the given length and radii.
void PrepareBoneBranch(CBranchNode& node, int nPoints, float fLength, float fRadius, int nBones)
{
    // The spine is written directly, so no geometry pass is needed before BuildBones. Scalars of 1
    // and a break chance of 0 are neutral; a test that varies one must set it after this call,
    // which would otherwise overwrite it.
    node.GetLevelZero().m_vSpinePoints = StraightSpine(nPoints, fLength, fRadius, fRadius);
    node.SetState(CNode::NS_VALID_POSITION, true);
    SetIntSetting(node, CBranchNode::R_PHYSICS_BONES, nBones);
    SetIntSetting(node, CBranchNode::R_PHYSICS_BONE_STYLE, 0);
    SetSetting(node, CBranchNode::R_PHYSICS_LENGTH_SCALAR, 1.0f);
    SetSetting(node, CBranchNode::R_PHYSICS_RADIUS_SCALAR, 1.0f);
    SetSetting(node, CBranchNode::R_PHYSICS_DENSITY, 1.0f);
    SetSetting(node, CBranchNode::R_PHYSICS_BREAKABLE_CHANCE, 0.0f);
}
} // namespace

// The expected spans come from placing a sample at the end of each of n equal parts and ending a
// bone at the last spine point not beyond it. Neighbouring bones share a point, so the chain has
// no gaps, but bones may differ in length and mass.
TEST(CBranchNodeBones, SpineIsCutAtTheSamplePositionsWithoutSplittingSegments)
{
    // Five points 1 apart (fractions 0, 0.25, 0.5, 0.75, 1), radius 0.5: a segment weighs
    // 1 x pi x 0.25.
    const float fSegmentMass = kfBonePi * 0.25f;
    struct SCase
    {
        const char* m_szName;
        int m_nBones;
        float m_fLengthScalar;
        std::vector<std::pair<int, int>> m_aSpans; // first and last spine point of each bone
    };
    // With 3 bones the samples lie at 0.333, 0.667 and 1, so bones end at points 1 (0.25), 2 (0.5)
    // and 4 (1). With 8 bones the sample at 0.125 reaches no new point and adds nothing, the one
    // at 0.25 closes the first bone, and four bones come out. A length scalar of 0.5 moves the
    // single sample to 0.5, which is point 2.
    const SCase aCases[] = {
        {"one bone over the whole branch", 1, 1.0f, {{0, 4}}},
        {"two bones", 2, 1.0f, {{0, 2}, {2, 4}}},
        {"three samples end between points", 3, 1.0f, {{0, 1}, {1, 2}, {2, 4}}},
        {"two samples in one segment make one bone", 8, 1.0f, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {"length scalar shortens the chain", 1, 0.5f, {{0, 2}}},
        {"no bones", 0, 1.0f, {}},
        {"negative counts as none", -3, 1.0f, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareBoneBranch(node, 5, 4.0f, 0.5f, c.m_nBones);
        SetSetting(node, CBranchNode::R_PHYSICS_LENGTH_SCALAR, c.m_fLengthScalar);
        SBoneRecord root;
        std::uint32_t uiNext = 1;
        node.BuildBones(root, uiNext, 0.0f, false);
        const std::vector<SBoneRecord>& aBones = node.GetLevelZero().m_vBones;
        ASSERT_EQ(aBones.size(), c.m_aSpans.size());
        EXPECT_EQ(uiNext, 1u + std::uint32_t(c.m_aSpans.size()));
        ASSERT_EQ(root.m_apChildren.size(), c.m_aSpans.empty() ? 0u : 1u);
        for (std::size_t b = 0; b < aBones.size(); ++b)
        {
            const SBoneRecord& bone = aBones[b];
            const auto [s, e] = c.m_aSpans[b];
            EXPECT_EQ(bone.m_uiID, 1u + std::uint32_t(b));
            EXPECT_EQ(bone.m_nParentID, std::int32_t(b));
            ExpectVectorNear(bone.m_vecStart, SVector3(0, 0, float(s)), 1e-5f);
            ExpectVectorNear(bone.m_vecEnd, SVector3(0, 0, float(e)), 1e-5f);
            EXPECT_FLOAT_EQ(bone.m_fPosition, float(s) / 4.0f);
            EXPECT_FLOAT_EQ(bone.m_fRadius, 0.5f);
            // The last of three bones covers points 2 to 4 and weighs 2 x 0.785 = 1.571, twice its
            // neighbours.
            EXPECT_NEAR(bone.m_fMass, float(e - s) * fSegmentMass, 1e-5f);
            EXPECT_FALSE(bone.m_bBreakable);
            // Each bone hangs from the one before it, the first from the bone it was given.
            const SBoneRecord& parent = b == 0 ? root : aBones[b - 1];
            ASSERT_EQ(parent.m_apChildren.size(), 1u);
            // Addresses are compared, not IDs: the links point at the elements of m_vBones
            // themselves, so growing that vector after linking would leave them dangling.
            EXPECT_EQ(parent.m_apChildren.front(), &bone);
        }
    }
}

TEST(CBranchNodeBones, RadiusAndMassOfAThinBranchAndScalars)
{
    struct SCase
    {
        const char* m_szName;
        float m_fRadius;
        float m_fRadiusScalar;
        float m_fDensity;
        float m_fBoneRadius;
        float m_fMass;
    };
    // The radius scalar acts before squaring: 0.5 x 2 gives radius 1 and mass 4 x pi = 12.57, four
    // times the unscaled 3.14. Density multiplies the mass alone, 3 x 3.14 = 9.42. Without a
    // radius the bone gets 0.05 x 4 = 0.2, yet its mass still comes from the spine's zero radius;
    // a radius of 0.2 would have given 0.50 instead of the floor value.
    const SCase aCases[] = {
        // Radius 0 at both ends: 0.05 of the level's length; the mass never falls below 0.0001.
        {"no radius", 0.0f, 1.0f, 1.0f, 0.2f, 0.0001f},
        {"radius scalar", 0.5f, 2.0f, 1.0f, 1.0f, 4.0f * kfBonePi * 1.0f},
        {"density", 0.5f, 1.0f, 3.0f, 0.5f, 3.0f * 4.0f * kfBonePi * 0.25f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        PrepareBoneBranch(node, 5, 4.0f, c.m_fRadius, 1);
        SetSetting(node, CBranchNode::R_PHYSICS_RADIUS_SCALAR, c.m_fRadiusScalar);
        SetSetting(node, CBranchNode::R_PHYSICS_DENSITY, c.m_fDensity);
        SBoneRecord root;
        std::uint32_t uiNext = 1;
        node.BuildBones(root, uiNext, 0.0f, false);
        ASSERT_EQ(node.GetLevelZero().m_vBones.size(), 1u);
        const SBoneRecord& bone = node.GetLevelZero().m_vBones.front();
        EXPECT_FLOAT_EQ(bone.m_fRadius, c.m_fBoneRadius);
        EXPECT_NEAR(bone.m_fMass, c.m_fMass, 1e-4f);
    }
}

TEST(CBranchNodeBones, BreakableChanceDecidesBreakability)
{
    for (const auto& [fChance, bBreakable] : {std::pair{0.0f, false}, std::pair{1.0f, true}})
    {
        SCOPED_TRACE(fChance);
        CBranchNode node;
        PrepareBoneBranch(node, 5, 4.0f, 0.5f, 4);
        SetSetting(node, CBranchNode::R_PHYSICS_BREAKABLE_CHANCE, fChance);
        SBoneRecord root;
        std::uint32_t uiNext = 1;
        node.BuildBones(root, uiNext, 0.0f, false);
        ASSERT_EQ(node.GetLevelZero().m_vBones.size(), 4u);
        for (const SBoneRecord& bone : node.GetLevelZero().m_vBones)
            EXPECT_EQ(bone.m_bBreakable, bBreakable);
    }

    // A middling chance breaks some bones and not others, the same way every time.
    std::vector<bool> abFirst;
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        CBranchNode node;
        // Each run uses a fresh node with the same seed, so equal results show that the draws do
        // not depend on state left by the run before.
        node.SetSeedId(5);
        // 41 points make 40 segments and each becomes a bone. With that many draws at 0.5, all
        // bones coming out alike is practically impossible.
        PrepareBoneBranch(node, 41, 40.0f, 0.5f, 40);
        SetSetting(node, CBranchNode::R_PHYSICS_BREAKABLE_CHANCE, 0.5f);
        SBoneRecord root;
        std::uint32_t uiNext = 1;
        node.BuildBones(root, uiNext, 0.0f, false);
        std::vector<bool> abBreakable;
        for (const SBoneRecord& bone : node.GetLevelZero().m_vBones)
            abBreakable.push_back(bone.m_bBreakable);
        ASSERT_EQ(abBreakable.size(), 40u);
        if (nRun == 0)
        {
            abFirst = abBreakable;
            EXPECT_NE(std::count(abBreakable.begin(), abBreakable.end(), true), 0);
            EXPECT_NE(std::count(abBreakable.begin(), abBreakable.end(), false), 0);
        }
        else
        {
            EXPECT_EQ(abBreakable, abFirst);
        }
    }
}

// The expected parent is the last bone starting at or before the child's start percent. The
// trunk's bones start at 0 and 0.5, so 0 picks bone 1 while 0.75 and 0.9 both pick bone 2.
TEST(CBranchNodeBones, ChildrenHangFromTheBoneTheySitOnAndIdsFollowTheRecursion)
{
    CBranchNode trunk;
    PrepareBoneBranch(trunk, 5, 4.0f, 0.5f, 2);
    CBranchNode early;
    CBranchNode late;
    CBranchNode bare;
    for (CBranchNode* pChild : {&early, &late, &bare})
    {
        // The bare branch asks for 0 bones: it uses up no ID, and the twig on it must find its
        // parent further up.
        PrepareBoneBranch(*pChild, 3, 1.0f, 0.1f, pChild == &bare ? 0 : 1);
        trunk.AddChild(pChild, true);
    }
    early.SetAbsoluteStartPercent(0.0f);
    late.SetAbsoluteStartPercent(0.75f);
    bare.SetAbsoluteStartPercent(0.9f);
    CBranchNode twig;
    PrepareBoneBranch(twig, 3, 0.5f, 0.05f, 1);
    bare.AddChild(&twig, true);
    twig.SetAbsoluteStartPercent(0.5f);

    SBoneRecord root;
    std::uint32_t uiNext = 1;
    trunk.BuildBones(root, uiNext, 0.0f, false);
    const std::vector<SBoneRecord>& aTrunk = trunk.GetLevelZero().m_vBones;
    ASSERT_EQ(aTrunk.size(), 2u);
    // The trunk's bones first, then each child's in child order.
    EXPECT_EQ(aTrunk[0].m_uiID, 1u);
    EXPECT_EQ(aTrunk[1].m_uiID, 2u);
    ASSERT_EQ(early.GetLevelZero().m_vBones.size(), 1u);
    ASSERT_EQ(late.GetLevelZero().m_vBones.size(), 1u);
    EXPECT_TRUE(bare.GetLevelZero().m_vBones.empty());
    ASSERT_EQ(twig.GetLevelZero().m_vBones.size(), 1u);
    EXPECT_EQ(early.GetLevelZero().m_vBones[0].m_uiID, 3u);
    EXPECT_EQ(late.GetLevelZero().m_vBones[0].m_uiID, 4u);
    EXPECT_EQ(twig.GetLevelZero().m_vBones[0].m_uiID, 5u);
    EXPECT_EQ(uiNext, 6u);
    // The first bone starts at 0, so a child at the very start hangs from it.
    EXPECT_EQ(early.GetLevelZero().m_vBones[0].m_nParentID, 1);
    EXPECT_EQ(late.GetLevelZero().m_vBones[0].m_nParentID, 2);
    // A branch without bones passes on the bone it hangs from.
    EXPECT_EQ(twig.GetLevelZero().m_vBones[0].m_nParentID, 2);
    // The trunk's second bone carries the late branch and, through the bare one, the twig.
    EXPECT_EQ(aTrunk[1].m_apChildren.size(), 2u);
}

// The shell asks for 5 bones of its own but must end with the trunk's 2, IDs included. The counter
// stopping at 3 shows that the copies consumed no IDs.
TEST(CBranchNodeBones, DecoratorCopiesItsBranchsBones)
{
    CBranchNode trunk;
    PrepareBoneBranch(trunk, 5, 4.0f, 0.5f, 2);
    CBranchNode shell;
    PrepareBoneBranch(shell, 5, 4.0f, 0.6f, 5);
    SetIntSetting(shell, CBranchNode::R_DECORATOR_ENABLED, 1);
    trunk.AddChild(&shell, true);
    SBoneRecord root;
    std::uint32_t uiNext = 1;
    trunk.BuildBones(root, uiNext, 0.0f, false);
    ASSERT_EQ(shell.GetLevelZero().m_vBones.size(), 2u);
    EXPECT_EQ(shell.GetLevelZero().m_vBones[1].m_uiID, trunk.GetLevelZero().m_vBones[1].m_uiID);
    EXPECT_EQ(uiNext, 3u);
}
