#include "model/CTreeModel.h"

#include "framework/SVector3.h"
#include "model/STimelineData.h"
#include "nodes/SBoneList.h"
#include "nodes/SBoneRecord.h"
#include "nodes/CNode.h"
#include "tests/support/SampleTree.h"
#include "tests/support/ThreadCountRuns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// What a bone says about the tree, without the node storage it sits in.
struct SBoneFacts
{
    std::uint32_t m_uiID;
    std::int32_t m_nParentID;
    SVector3 m_vecStart;
    SVector3 m_vecEnd;
    float m_fRadius;
    float m_fMassWithChildren;
    std::int32_t m_nDepth;
    std::int32_t m_nNumChildren;
    float m_fMass;
    bool m_bBreakable;

    bool operator==(const SBoneFacts&) const = default;
};

void GatherBones(const SBoneRecord& bone, std::vector<SBoneFacts>& aFacts)
{
    aFacts.push_back({bone.m_uiID, bone.m_nParentID, bone.m_vecStart, bone.m_vecEnd, bone.m_fRadius,
                      bone.m_fMassWithChildren, bone.m_nDepth, bone.m_nNumChildren, bone.m_fMass,
                      bone.m_bBreakable});
    for (const SBoneRecord* pChild : bone.m_apChildren)
        GatherBones(*pChild, aFacts);
}

std::vector<SBoneFacts> TreeBones(const CTreeModel& model)
{
    std::vector<SBoneFacts> aFacts;
    GatherBones(model.GetBones().m_aBones.front(), aFacts);
    return aFacts;
}
} // namespace

// The bones a headless compute leaves are those of the tree it computed, also when a growth
// pass changed the nodes after the generators finished.
TEST(CTreeModelExport, ComputeHeadlessLeavesTheBonesOfTheComputedTree)
{
    struct SCase
    {
        const char* m_szSample;
        bool m_bGrowth;
    };
    const SCase aCases[] = {
        {"Learning/Hazel.avp", false},
        {"Learning/Hazel.avp", true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_szSample) + (c.m_bGrowth ? " growing" : ""));
        SSampleTree tree;
        ASSERT_TRUE(tree.Load(c.m_szSample));
        CTreeModel& model = tree.Model();
        if (c.m_bGrowth)
        {
            STimelineData timeline = model.GetTimelineData();
            timeline.m_bGrowth = true;
            timeline.m_uiCurrentFrame = timeline.m_uiEndFrame / 2;
            model.SetTimelineData(timeline);
        }
        ASSERT_TRUE(model.ComputeHeadless(0));
        const std::vector<SBoneFacts> aLeft = TreeBones(model);
        EXPECT_GT(aLeft.size(), 10u);

        model.BuildBones();
        EXPECT_TRUE(aLeft == TreeBones(model));
    }
}

// The tree's bone pass makes every node's bones side by side before it numbers and links them in
// its order: the bones are those each node makes in the pass itself, on any number of threads.
TEST(CTreeModelExport, BonesMadeSideBySideAreThoseOfTheNodesOwnPass)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("VFX/Oak.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const auto [one, eight] = BuildOnOneAndEightThreads([&] {
        model.BuildBones();
        return TreeBones(model);
    });
    // Enough branches with bones that they are made side by side.
    EXPECT_GT(one.size(), 1000u);
    EXPECT_TRUE(one == eight);

    // The start node's own pass, into a root of its own, with nothing made ahead.
    SBoneRecord root;
    std::uint32_t uiNextId = 1;
    ASSERT_NE(model.GetStartNode(), nullptr);
    model.GetStartNode()->BuildBones(root, uiNextId, 0.0f, false);
    root.AccumulateMass();
    root.CountChildren();
    root.SetDepth(0);
    std::vector<SBoneFacts> aOwn;
    GatherBones(root, aOwn);
    EXPECT_TRUE(aOwn == eight);
}
