/*
 * Checks where a node's anchor point lands in the different placement modes, and which nodes get
 * the smart-save mark. The tests share a chain of five nodes with simple positions and lengths, so
 * results can be worked out by hand. In the modes that walk, GetParentAnchorPoint climbs the
 * parents and then goes along a node by position, scale and length. A scale of 0 removes that
 * offset and leaves the start of the node reached, which shows where the walk ended. The last test
 * calls MarkUnedited on the root and reads the flag on each node.
 */
#include "nodes/CNode.h"

#include "framework/SMatrix3x3.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeFreehandData.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ComputeTestNode.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
constexpr float kfPlacementTolerance = 1e-4f;

// Five nodes, each on the one before: the tree root (its generator the root generator, level 0),
// then nodes on generator levels 1 to 4. Node i starts at (i, 0, 0) and is i + 1 long.
struct SAnchorChain
{
    SAnchorChain()
    {
        // Set before the loop hands this template to the first generator.
        rootTemplate.m_bTreeRoot = true;
        for (int i = 0; i < knNodes; ++i)
        {
            generators[size_t(i)] = std::make_unique<CGenerator>(nullptr, i == 0 ? &rootTemplate : &nodeTemplate);
            generators[size_t(i)]->SetLevel(i);
            nodes[size_t(i)] = std::make_unique<CComputeTestNode>();
            CComputeTestNode& node = *nodes[size_t(i)];
            node.SetGenerator(generators[size_t(i)].get());
            node.m_vecStartPosition = SVector3(float(i), 0.0f, 0.0f);
            node.m_fLength = float(i + 1);
            // The loop runs from the root outwards, so the parent already exists. AddChild gets a
            // plain pointer, while the array keeps ownership of the node.
            if (i > 0)
                nodes[size_t(i - 1)]->AddChild(&node, true);
        }
    }
    ~SAnchorChain()
    {
        // Goes from the last node back to the root, so no node is destroyed while its child still
        // lives.
        for (int i = knNodes - 1; i >= 0; --i)
            nodes[size_t(i)].reset();
    }
    CComputeTestNode& Node(int i) { return *nodes[size_t(i)]; }

    static constexpr int knNodes = 5;
    // The order of these members matters, as they are destroyed in reverse: the generators outlive
    // the nodes that were given plain pointers to them, the templates outlive the generators, and
    // the app goes last.
    CCaptureConsoleApp app;
    CComputeTestNode rootTemplate;
    CComputeTestNode nodeTemplate;
    std::array<std::unique_ptr<CGenerator>, knNodes> generators;
    std::array<std::unique_ptr<CComputeTestNode>, knNodes> nodes;
};
} // namespace

TEST(CNodePlacementQueries, ModeFourHasNoAnchorPoint)
{
    SAnchorChain chain;
    // The sevens are a marker: when the call returns false, it must leave the output as it was.
    SVector3 vecOut(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(chain.Node(4).GetParentAnchorPoint(4, vecOut, 0.5f, 1.0f, false, false));
    EXPECT_EQ(vecOut, SVector3(7.0f, 7.0f, 7.0f));
}

TEST(CNodePlacementQueries, TrunkModeAimsUpTheLevelOneNode)
{
    SAnchorChain chain;
    SVector3 vecOut;
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(5, vecOut, 0.5f, 2.0f, false, false));
    // Node 1 stands on level 1: its start plus its length 2 times 0.5 times 2 upwards.
    ExpectVectorNear(vecOut, SVector3(1.0f, 0.0f, 2.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, TrunkModeWithoutALevelOneAncestorAimsAtTheOrigin)
{
    SAnchorChain chain;
    // The ancestor is found by its generator's level, not by its place in the chain. Node 1 is
    // still there, but at level 7 it no longer counts.
    chain.generators[1]->SetLevel(7);
    SVector3 vecOut;
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(5, vecOut, 0.5f, 2.0f, false, false));
    ExpectVectorNear(vecOut, SVector3(0.0f, 0.0f, 10.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, WorldAxisModesAimFarAlongTheParentFrame)
{
    SAnchorChain chain;
    CComputeTestNode& node = chain.Node(2);
    SMatrix3x3 matFrame;
    matFrame.SetRow(0, SVector3(0.0f, 1.0f, 0.0f));
    // This row has length 2, yet mode 7 is expected to give the unit direction (0, 0, 1), so the
    // row's length must not affect the distance.
    matFrame.SetRow(1, SVector3(0.0f, 0.0f, 2.0f));
    matFrame.SetRow(2, SVector3(1.0f, 0.0f, 0.0f));
    node.m_matParentFrame = matFrame;
    struct SCase
    {
        int m_nMode;
        SVector3 m_vecDirection;
    };
    const SCase aCases[] = {{6, {0, 1, 0}}, {7, {0, 0, 1}}, {8, {1, 0, 0}}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        SVector3 vecOut;
        EXPECT_TRUE(node.GetParentAnchorPoint(c.m_nMode, vecOut, 0.5f, 1.0f, false, false));
        // Mode 8, for example, gives x = 2 - 3000000 = -2999998. Floats of that size are 0.25
        // apart, so on that axis the tolerance accepts only the exact value.
        ExpectVectorNear(vecOut, SVector3(2.0f, 0.0f, 0.0f) - c.m_vecDirection * 3000000.0f, kfPlacementTolerance);
    }
}

TEST(CNodePlacementQueries, NodeWithoutParentAimsAtItself)
{
    SAnchorChain chain;
    // Starting from sevens shows that the output really is written, here with node 0's own start.
    SVector3 vecOut(7.0f, 7.0f, 7.0f);
    EXPECT_TRUE(chain.Node(0).GetParentAnchorPoint(1, vecOut, 0.5f, 1.0f, false, false));
    ExpectVectorNear(vecOut, SVector3(0.0f, 0.0f, 0.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, ScaleZeroAimsAtTheNodeTheWalkReached)
{
    SAnchorChain chain;
    SVector3 vecOut;
    // Four ancestors: the default mode walks two steps up from the parent, node 3, to node 1.
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(0, vecOut, 0.5f, 0.0f, false, false));
    // Node i starts at x = i, so the x of the result names the node reached.
    ExpectVectorNear(vecOut, SVector3(1.0f, 0.0f, 0.0f), kfPlacementTolerance);
    // From the node itself the walk ends on node 2.
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(0, vecOut, 0.5f, 0.0f, false, true));
    ExpectVectorNear(vecOut, SVector3(2.0f, 0.0f, 0.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, NodeOnTheRootAimsAlongTheLevelOneNode)
{
    SAnchorChain chain;
    SVector3 vecOut;
    // The walk reaches node 1, which stands on the root: the line runs along node 1 from 0.
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(0, vecOut, 0.25f, 2.0f, false, false));
    // The position is 0.25 x 2 = 0.5 of node 1, whose length of 2 puts the point 1 above its
    // start.
    EXPECT_FLOAT_EQ(chain.Node(1).m_fLastAttachPosition, 0.5f);
    EXPECT_EQ(chain.Node(1).m_nLastAttachAnchor, -1);
    EXPECT_FLOAT_EQ(chain.Node(1).m_fLastAttachAngle, 0.0f);
    ExpectVectorNear(vecOut, SVector3(1.0f, 0.0f, 1.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, LowModeAimsAlongTheParentOfTheReachedNode)
{
    SAnchorChain chain;
    chain.Node(3).m_fAbsoluteStartPercent = 0.5f;
    SVector3 vecOut;
    // Mode 3 with four ancestors walks no step: node 3 is reached, node 2 gives the line around
    // node 3's place on it.
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(3, vecOut, 0.7f, 2.0f, false, false));
    // The scale works outwards from node 3's place at 0.5: 0.5 + (0.7 - 0.5) x 2 = 0.9. Node 2 is
    // 3 long, so the point lies 2.7 above its start.
    EXPECT_FLOAT_EQ(chain.Node(2).m_fLastAttachPosition, 0.9f);
    ExpectVectorNear(vecOut, SVector3(2.0f, 0.0f, 2.7f), kfPlacementTolerance);

    // When node 2 gives no attachment, the call still succeeds and falls back to the start of node
    // 3, the node reached.
    chain.Node(2).m_bAttachment = false;
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(3, vecOut, 0.7f, 2.0f, false, false));
    ExpectVectorNear(vecOut, SVector3(3.0f, 0.0f, 0.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, DeepModeWalksFurther)
{
    SAnchorChain chain;
    SVector3 vecOut;
    // Mode 1 with four ancestors: trunc(2 x 0.8 + 0.5) = 2 steps, and 2 when deep too.
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(1, vecOut, 0.5f, 0.0f, false, false));
    // The count is cut off, not rounded: 2.1 gives two steps from node 3 to node 1, and 1.2 in
    // mode 2 gives one step to node 2.
    ExpectVectorNear(vecOut, SVector3(1.0f, 0.0f, 0.0f), kfPlacementTolerance);
    // Mode 2: trunc(2 x 0.4 + 0.4) = 1 step.
    EXPECT_TRUE(chain.Node(4).GetParentAnchorPoint(2, vecOut, 0.5f, 0.0f, false, false));
    ExpectVectorNear(vecOut, SVector3(2.0f, 0.0f, 0.0f), kfPlacementTolerance);
}

TEST(CNodePlacementQueries, SmartSaveMarksCleanSubtreesBelowTheRoot)
{
    struct SCase
    {
        const char* m_szName;
        int m_nNode; // which of nodes 1 to 4 is changed
        int m_nChange;
        // Holds the expected mark of each node, root first. Its length has to match
        // SAnchorChain::knNodes, because the loop below reads that many.
        bool m_abMarks[5];
    };
    enum
    {
        NONE,
        EDIT,
        DELETED,
        FREEHAND,
        CONVERSION
    };
    // A change clears the mark of the node itself and of its ancestors, while nodes further out
    // keep theirs. Deleting node 2, for example, clears 0, 1 and 2 but leaves 3 and 4 marked. The
    // root stays unmarked even in the clean case.
    const SCase aCases[] = {
        {"clean", 4, NONE, {false, true, true, true, true}},
        {"edited leaf", 4, EDIT, {false, false, false, false, false}},
        {"deleted middle", 2, DELETED, {false, false, false, true, true}},
        {"freehand data", 3, FREEHAND, {false, false, false, false, true}},
        {"conversion node", 1, CONVERSION, {false, false, true, true, true}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        // Each case gets a new chain, since edits and states would otherwise carry over into the
        // next one.
        SAnchorChain chain;
        CComputeTestNode& node = chain.Node(c.m_nNode);
        // The edit value must not be 0, as a zero edit changes nothing. The freehand data is left
        // empty, so its mere presence counts as a change.
        if (c.m_nChange == EDIT)
            node.SetCommonEdit(CNode::CE_X, 1.0f);
        else if (c.m_nChange == DELETED)
            node.SetState(CNode::NS_DELETED, true);
        else if (c.m_nChange == FREEHAND)
            node.m_pFreehand = std::make_unique<SNodeFreehandData>();
        else if (c.m_nChange == CONVERSION)
            node.m_bConversionOrStitch = true;
        // Has to run before the loop, which reads the flags this call sets. In these cases the
        // return value equals the root's own mark.
        EXPECT_EQ(chain.Node(0).MarkUnedited(), c.m_abMarks[0]);
        for (int i = 0; i < SAnchorChain::knNodes; ++i)
            EXPECT_EQ(chain.Node(i).TestState(CNode::NS_SMART_SAVE), c.m_abMarks[i]) << i;
    }
}
