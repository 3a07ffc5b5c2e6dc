/*
 * Checks the basic contract of a node: its construction values, state bits, seed key, size
 * scalars, edits, freehand and hand-drawn data, bounds, queries and generation messages. Nodes are
 * linked into small trees, because many operations run through the hierarchy: size scalars and
 * invalidation go down, while the hierarchy key, bend scales and cage search go up. Changes are
 * often observed through the dirty flags, so tests clean the node first and then look for all
 * three flags together. Links, edits and generators are set directly on test nodes, without
 * running a full generation.
 */
#include "nodes/CNode.h"

#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/SVertexAttributes.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeParameter.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/framework/WindModeApp.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/nodes/TestNode.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Links child below parent in the scene graph, as child placement does.
void Attach(CNode& parent, CNode& child)
{
    parent.AddChild(&child, true);
}

// New nodes have dirty flags set, so a test that expects a call to invalidate must clear them
// first or it would pass without the call doing anything.
void ClearDirtyBits(CNode& node)
{
    node.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    node.SetState(CNode::NS_GEOMETRY_DIRTY, false);
    node.SetState(CNode::NS_CHILDREN_DIRTY, false);
}

// Full invalidation sets all three flags; one that is missing makes this false, which tells it
// apart from a partial one such as children only.
bool IsFullyDirty(const CNode& node)
{
    return node.TestState(CNode::NS_STRUCTURE_DIRTY) && node.TestState(CNode::NS_GEOMETRY_DIRTY) &&
           node.TestState(CNode::NS_CHILDREN_DIRTY);
}
} // namespace

TEST(CNode, ConstructionSetsTheMembersOfANewNode)
{
    CTestNode node;
    // The bytes hold two set bits each in byte 0 and byte 1, which match the four flags tested
    // right below.
    EXPECT_EQ(node.GetStateByte(0), 0x0c);
    EXPECT_EQ(node.GetStateByte(1), 0xc0);
    EXPECT_EQ(node.GetStateByte(2), 0x00);
    EXPECT_EQ(node.GetStateByte(3), 0x00);
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_TRUE(node.TestState(CNode::NS_GEOMETRY_DIRTY));
    EXPECT_TRUE(node.TestState(CNode::NS_VISIBLE));
    EXPECT_TRUE(node.TestState(CNode::NS_ALLOW_FORCES));
    EXPECT_EQ(node.m_matStartFrame, SMatrix3x3());
    EXPECT_EQ(node.m_matParentFrame, SMatrix3x3());
    EXPECT_EQ(node.m_matForceRotation, SMatrix3x3());
    EXPECT_EQ(node.m_vecStartPosition, SVector3());
    EXPECT_EQ(node.m_nRandomCursor, 0u);
    EXPECT_EQ(node.m_nForceRandomCursor, 0u);
    EXPECT_EQ(node.GetGenerator(), nullptr);
    EXPECT_EQ(node.m_pParameters, nullptr);
    EXPECT_EQ(node.GetSeedId(), 0u);
    EXPECT_EQ(node.m_fAbsoluteStartPercent, 0.0f);
    EXPECT_EQ(node.m_fRelativeStartPercent, -1.0f);
    EXPECT_EQ(node.m_fRelativeStartPercentForParentCurve, -1.0f);
    EXPECT_EQ(node.m_fAngleStartPercent, 0.0f);
    EXPECT_EQ(node.m_fLocalSizeScalar, 1.0f);
    EXPECT_EQ(node.m_fInheritedSizeScalar, 1.0f);
    EXPECT_EQ(node.m_fSink, 0.0f);
    EXPECT_EQ(node.m_fAttachRadius, -1.0f);
    EXPECT_EQ(node.m_fAttachRadiusCopy, -1.0f);
    EXPECT_EQ(node.m_nManipulatorHandles, -1);
    EXPECT_EQ(node.m_nComputeMarker, 5000000);
    EXPECT_EQ(node.m_nPlacementCode, 2u);
    EXPECT_EQ(node.m_nSplitSlot, 0);
    EXPECT_EQ(node.m_nPlacementId, 0u);
    EXPECT_EQ(node.m_nAnchorIndex, -1);
    EXPECT_EQ(node.m_nHitIndex, -1);
    // An index of -1 means that the common edit is not present, which goes with the empty edit
    // list checked next.
    for (std::int16_t nIndex : node.m_anCommonEditIndex)
        EXPECT_EQ(nIndex, -1);
    EXPECT_TRUE(node.m_vecEdits.empty());
    EXPECT_EQ(node.m_pHandDrawn, nullptr);
    EXPECT_EQ(node.m_pFreehand, nullptr);
    // The bucket is a table value scaled by 1024 and cut to an integer, so 0 to 1023 is the full
    // range.
    EXPECT_GE(node.m_nRandomBucket, 0);
    EXPECT_LE(node.m_nRandomBucket, 1023);
}

TEST(CNode, RandomBucketsFollowTheSharedTableAcrossItsEnd)
{
    // 10,001 nodes in a row pass the table's end once: the cursor steps by one per node and wraps
    // from 9999 to 0, so the buckets repeat the table's entries in order.
    constexpr int knNodes = 10001;
    std::vector<std::int32_t> anBuckets;
    anBuckets.reserve(knNodes);
    for (int i = 0; i < knNodes; ++i)
    {
        // Constructing the node is what moves the shared cursor; the node can go at once, after
        // its bucket has been read.
        CTestNode node;
        anBuckets.push_back(node.m_nRandomBucket);
    }
    // Repeats the node's calculation for a table position: a value of 0.5 would give bucket 512.
    // The modulo lets the caller run past the end of the table.
    auto BucketAt = [](int nCursor) { return std::int32_t(g_afRandomTable[nCursor % 10000] * 1024.0f); };
    // Nodes built by earlier tests have already moved the cursor, so its starting point is
    // searched for and not assumed.
    int nStart = -1;
    for (int c = 0; c < 10000 && nStart < 0; ++c)
    {
        bool bMatch = true;
        // One equal bucket proves little, since 10000 entries share 1024 buckets. A run of 64 pins
        // the position down.
        for (int k = 0; k < 64 && bMatch; ++k)
            bMatch = BucketAt(c + k) == anBuckets[size_t(k)];
        if (bMatch)
            nStart = c;
    }
    ASSERT_GE(nStart, 0);
    for (int k = 0; k < knNodes; ++k)
        ASSERT_EQ(anBuckets[size_t(k)], BucketAt(nStart + k)) << "node " << k;
    // Ten thousand nodes later the cursor stands where it stood.
    EXPECT_EQ(anBuckets.front(), anBuckets.back());
}

// The key sums (seed + 1) x weight, starting at the node with 100000 and dividing the weight by 3
// for each step up. For seeds 0 and 2 that is 3 x 100000 + 1 x 33333 = 333333.
TEST(CNode, HierarchyKeyWeighsTheNodeAndItsAncestors)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::uint32_t> m_auSeedIds; // root first
        std::uint32_t m_uiKey;
    };
    // Weights use whole-number division and stop at 1, so the twelfth level still adds 1 and gives
    // 149996. The arithmetic is unsigned 32-bit: 50001 x 100000 and 200001 x 33333 both wrap, and
    // 0xFFFFFFFF + 1 becomes 0.
    const SCase aCases[] = {
        {"root with seed 0", {0}, 100000u},
        {"root with seed 4", {4}, 500000u},
        {"child 2 of root 0", {0, 2}, 333333u},
        {"grandchild", {1, 0, 5}, 600000u + 33333u + 11111u * 2u},
        {"twelve levels, deepest weights 1", std::vector<std::uint32_t>(12, 0u), 149996u},
        {"large seed ids wrap", {200000u, 50000u}, 3076798741u},
        {"seed id 0xFFFFFFFF adds nothing", {0xFFFFFFFFu}, 0u},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        std::vector<std::unique_ptr<CTestNode>> apChain;
        for (std::uint32_t uiSeedId : c.m_auSeedIds)
        {
            apChain.push_back(std::make_unique<CTestNode>());
            apChain.back()->SetSeedId(uiSeedId);
            if (apChain.size() > 1)
                Attach(*apChain[apChain.size() - 2], *apChain.back());
        }
        // The deepest node is asked, since the key is built from the node upward.
        EXPECT_EQ(apChain.back()->GetHierarchyKey(), c.m_uiKey);
        // Nodes are destroyed from the deepest up, so a child is gone before its parent. Leaving
        // it to the vector would not promise that order.
        while (!apChain.empty())
            apChain.pop_back();
    }
}

TEST(CNode, ParentNodeIsOnlyANodeParent)
{
    CTestDisplayObject scene("scene");
    CTestNode root;
    CTestNode child;
    // The root gets a parent that is a display object but no node, so GetParentNode has to tell
    // the two apart.
    scene.AddChild(&root, true);
    Attach(root, child);
    root.SetSeedId(3);
    EXPECT_EQ(root.GetParentNode(), nullptr);
    EXPECT_EQ(child.GetParentNode(), &root);
    // A node under a display object that is not a node counts as a root.
    EXPECT_EQ(root.GetHierarchyKey(), 400000u);
    // The child is unlinked first, then the root, so that no links are left when the stack objects
    // are destroyed.
    child.LinkTo(nullptr, true);
    root.LinkTo(nullptr, true);
}

TEST(CNode, NameIsTheGeneratorNameAndTheStartPosition)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CTestNode node;
    // Without a generator the name falls back to the type name and carries no position.
    EXPECT_EQ(node.GetName(), QStringLiteral("TestNode"));
    node.SetGenerator(&generator);
    EXPECT_EQ(node.GetName(), QStringLiteral("Test node_node_(X:0, Y:0, Z:0)"));
    node.m_vecStartPosition = SVector3(0.5f, 1.0f, -2.25f);
    EXPECT_EQ(node.GetName(), QStringLiteral("Test node_node_(X:0.5, Y:1, Z:-2.25)"));
    node.SetGenerator(nullptr);
}

TEST(CNode, FormatPointTextUsesSixSignificantDigits)
{
    struct SCase
    {
        SVector3 m_vecPoint;
        const char* m_szText;
    };
    // The second point needs rounding: 1/3 stops after six digits, and 1234567 has seven digits,
    // so it switches to exponent form.
    const SCase aCases[] = {
        {{0.0f, 0.0f, 0.0f}, "(X:0, Y:0, Z:0)"},
        {{1.0f / 3.0f, 1234567.0f, -0.5f}, "(X:0.333333, Y:1.23457e+06, Z:-0.5)"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szText);
        EXPECT_EQ(FormatPointText(c.m_vecPoint), QString::fromLatin1(c.m_szText));
    }
}

TEST(CNode, InactiveWhenRemovedDeletedOrCulled)
{
    struct SCase
    {
        CNode::ENodeState m_eState;
        bool m_bInactive;
    };
    const SCase aCases[] = {
        {CNode::NS_REMOVED, true},   {CNode::NS_DELETED, true}, {CNode::NS_CULLED, true},
        {CNode::NS_STOPPED, false},  {CNode::NS_EXTENSION, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(int(c.m_eState));
        // A new node for each case keeps the flags of earlier cases from deciding the answer.
        CTestNode node;
        EXPECT_FALSE(node.IsInactive());
        node.SetState(c.m_eState, true);
        EXPECT_EQ(node.IsInactive(), c.m_bInactive);
    }
}

TEST(CNode, StateBitsAreSetAndClearedOneByOne)
{
    CTestNode node;
    node.SetRemoved(true);
    EXPECT_TRUE(node.IsRemoved());
    // Removed is the lowest bit of byte 1, so the constructed 0xc0 becomes 0xc1 and the other bits
    // stay as they were.
    EXPECT_EQ(node.GetStateByte(1), 0xc1);
    node.MarkCollided();
    EXPECT_TRUE(node.TestState(CNode::NS_COLLIDED));
    EXPECT_EQ(node.GetStateByte(2), 0x10);
    node.SetState(CNode::NS_BATCHES_SUBMITTED, true);
    EXPECT_EQ(node.GetStateByte(3), 0x02);
    node.SetRemoved(false);
    // Clearing the flag brings back exactly the constructed value, so the neighbouring bits
    // survive both steps.
    EXPECT_EQ(node.GetStateByte(1), 0xc0);
}

TEST(CNode, IsNotAnActionPropertyWithoutCommonEditProperties)
{
    CTestNode node;
    EXPECT_FALSE(node.IsActionProperty(nullptr));
}

TEST(CNode, DrawingANodeDirectlyReportsAnError)
{
    CCaptureConsoleApp app;
    CTestNode node;
    alignas(16) unsigned char auView[256] = {};
    // The call goes through the display-object base, so it is the node's override that has to
    // answer with the error.
    ZelDisplayObject& object = node;
    object.Draw(0, false, reinterpret_cast<const SCameraView&>(auView), false);
    EXPECT_EQ(app.TakeText(), "<error> INTERNAL ERROR: Node 'TestNode' rendered directly\n");
}

TEST(CNode, SizeScalarRunsDownTheHierarchy)
{
    CTestNode parent;
    CTestNode child;
    CTestNode grandchild;
    Attach(parent, child);
    Attach(child, grandchild);
    parent.SetLocalSizeScalar(2.0f);
    EXPECT_FLOAT_EQ(parent.GetSizeScalar(), 2.0f);
    EXPECT_FLOAT_EQ(child.m_fInheritedSizeScalar, 2.0f);
    EXPECT_FLOAT_EQ(grandchild.m_fInheritedSizeScalar, 2.0f);
    child.SetLocalSizeScalar(0.25f);
    // Inherited 2 x local 0.25 = 0.5, and this product is what the grandchild inherits.
    EXPECT_FLOAT_EQ(child.GetSizeScalar(), 0.5f);
    EXPECT_FLOAT_EQ(grandchild.m_fInheritedSizeScalar, 0.5f);
    // The size-scalar edit adds to the local value before the inherited factor.
    child.SetCommonEdit(CNode::CE_SIZE_SCALAR, 0.75f);
    // With the edit it becomes 2 x (0.25 + 0.75) = 2. Adding the edit after the multiplication
    // would give 1.25.
    EXPECT_FLOAT_EQ(child.GetSizeScalar(), 2.0f);
    EXPECT_TRUE(IsFullyDirty(grandchild));
}

TEST(CNode, UnchangedInheritedSizeScalarChangesNothing)
{
    CTestNode node;
    ClearDirtyBits(node);
    // A new node already inherits 1, so setting 1 again must not trigger a recompute.
    node.SetInheritedSizeScalar(1.0f);
    EXPECT_FALSE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
    node.SetInheritedSizeScalar(3.0f);
    EXPECT_TRUE(IsFullyDirty(node));
    EXPECT_FLOAT_EQ(node.GetSizeScalar(), 3.0f);
}

TEST(CNode, PositionAlongAddsThePositionEditAndClamps)
{
    struct SCase
    {
        float m_fAbsolute;
        bool m_bEdit;
        float m_fEdit;
        float m_fExpected;
    };
    // The sum is clamped to 0 to 1: 0.9 + 0.3 = 1.2 gives 1 and 0.2 - 0.5 = -0.3 gives 0, while
    // 0.25 + 0.5 passes through as 0.75.
    const SCase aCases[] = {
        {0.4f, false, 0.0f, 0.4f},
        {0.9f, true, 0.3f, 1.0f},
        {0.2f, true, -0.5f, 0.0f},
        {0.25f, true, 0.5f, 0.75f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fAbsolute);
        CTestNode node;
        node.m_fAbsoluteStartPercent = c.m_fAbsolute;
        if (c.m_bEdit)
            node.SetCommonEdit(CNode::CE_POSITION, c.m_fEdit);
        EXPECT_FLOAT_EQ(node.GetPositionAlong(), c.m_fExpected);
    }
}

TEST(CNode, AngleAlongAndSinkAddTheirEdits)
{
    CTestNode node;
    node.m_fAngleStartPercent = 1.25f;
    node.SetCommonEdit(CNode::CE_ROTATION, 0.5f);
    // Unlike the position, the angle is not clamped: 1.25 + 0.5 stays 1.75.
    EXPECT_FLOAT_EQ(node.GetAngleAlong(), 1.75f);
    node.m_fSink = 0.5f;
    node.SetCommonEdit(CNode::CE_SINK, 0.25f);
    node.SetLocalSizeScalar(2.0f);
    // The sink grows with the size scalar, (0.5 + 0.25) x 2 = 1.5, while the stored sink is
    // returned without edit or scale.
    EXPECT_FLOAT_EQ(node.GetSink(), 1.5f);
    EXPECT_FLOAT_EQ(node.GetStoredSink(), 0.5f);
}

TEST(CNode, CommonEditCoordinatesAreZeroWithoutEdits)
{
    CTestNode node;
    EXPECT_EQ(node.GetCommonEditX(), 0.0f);
    EXPECT_EQ(node.GetCommonEditY(), 0.0f);
    EXPECT_EQ(node.GetCommonEditZ(), 0.0f);
    EXPECT_FALSE(node.HasEdits());
    node.SetCommonEdit(CNode::CE_X, 1.5f);
    node.SetCommonEdit(CNode::CE_Z, -2.0f);
    EXPECT_EQ(node.GetCommonEditX(), 1.5f);
    // An edit that was not set reads as zero even when its neighbours are, so X and Z do not bring
    // a Y into being.
    EXPECT_EQ(node.GetCommonEditY(), 0.0f);
    EXPECT_EQ(node.GetCommonEditZ(), -2.0f);
    EXPECT_TRUE(node.HasEdits());
}

TEST(CNode, FreehandDataAloneCountsAsAnEdit)
{
    CTestNode node;
    ClearDirtyBits(node);
    node.CreateFreehandData();
    EXPECT_NE(node.GetFreehandData(), nullptr);
    // No common edit is set here; the existence of the freehand object is enough, and removing it
    // takes the answer back to false.
    EXPECT_TRUE(node.HasEdits());
    EXPECT_TRUE(IsFullyDirty(node));
    ClearDirtyBits(node);
    node.ClearFreehandData();
    EXPECT_EQ(node.GetFreehandData(), nullptr);
    EXPECT_FALSE(node.HasEdits());
    EXPECT_TRUE(IsFullyDirty(node));
}

TEST(CNode, CurrentBendIndexStaysWithinTheBends)
{
    CTestNode node;
    EXPECT_EQ(node.GetCurrentBendIndex(), 0);
    EXPECT_EQ(node.GetBendCount(), 0);
    EXPECT_EQ(node.GetCurrentBend(), nullptr);
    node.CreateFreehandData();
    node.m_pFreehand->m_aBends.resize(3);
    struct SCase
    {
        int m_nIndex;
        int m_nStored;
    };
    // Indices outside 0 to 3 are clamped at both ends. The -4 case follows a stored 0 and leaves
    // it unchanged, yet the node is still expected to become dirty.
    const SCase aCases[] = {{7, 3}, {2, 2}, {0, 0}, {-4, 0}, {1, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nIndex);
        ClearDirtyBits(node);
        node.SetCurrentBendIndex(c.m_nIndex);
        EXPECT_EQ(node.GetCurrentBendIndex(), c.m_nStored);
        EXPECT_TRUE(IsFullyDirty(node));
        if (c.m_nStored == 0)
        {
            EXPECT_EQ(node.GetCurrentBend(), nullptr);
        }
        else
        {
            // The stored index counts from 1, so index 3 refers to element 2; 0 stands for no bend
            // and gives null.
            EXPECT_EQ(node.GetCurrentBend(), &node.m_pFreehand->m_aBends[size_t(c.m_nStored - 1)]);
        }
    }
    EXPECT_EQ(node.GetBendCount(), 3);
    node.ClearFreehandBends();
    EXPECT_EQ(node.GetBendCount(), 0);
    // The index was 1 before the bends were cleared, so clearing them must also leave no current
    // bend.
    EXPECT_EQ(node.GetCurrentBend(), nullptr);
}

// Starts at the leaf and walks up the parents, applying the pending factor to nodes whose level is
// not below the given one. With limit 1, leaf (2) and middle (1) are handled and the root (0)
// keeps its values.
TEST(CNode, PendingBendScalesApplyUpwardWhileTheLevelAllows)
{
    CTestNode templateNode;
    CGenerator rootGenerator(nullptr, &templateNode);
    CGenerator middleGenerator(nullptr, &templateNode);
    CGenerator leafGenerator(nullptr, &templateNode);
    rootGenerator.SetLevel(0);
    middleGenerator.SetLevel(1);
    leafGenerator.SetLevel(2);
    CTestNode root;
    CTestNode middle;
    CTestNode leaf;
    Attach(root, middle);
    Attach(middle, leaf);
    CTestNode* apNodes[] = {&root, &middle, &leaf};
    CGenerator* apGenerators[] = {&rootGenerator, &middleGenerator, &leafGenerator};
    for (int i = 0; i < 3; ++i)
    {
        apNodes[i]->SetGenerator(apGenerators[i]);
        // The root supports bends and has pending values like the others, so its level is what
        // holds the walk back.
        apNodes[i]->m_bSupportsBends = true;
        apNodes[i]->CreateFreehandData();
        apNodes[i]->m_pFreehand->m_fTrimLengthScale = 2.0f;
        apNodes[i]->m_pFreehand->m_fTrimFraction = 0.5f;
    }
    leaf.ApplyPendingBendScales(1);
    EXPECT_FLOAT_EQ(leaf.m_pFreehand->m_fTrimLengthScale, 1.0f);
    EXPECT_FLOAT_EQ(middle.m_pFreehand->m_fTrimLengthScale, 1.0f);
    EXPECT_FLOAT_EQ(root.m_pFreehand->m_fTrimLengthScale, 2.0f);
    // Applying the factor also resets the trim fraction to -1, its value for no fraction, so
    // neither is left to be applied again.
    EXPECT_EQ(leaf.m_pFreehand->m_fTrimFraction, -1.0f);
    EXPECT_EQ(middle.m_pFreehand->m_fTrimFraction, -1.0f);
    EXPECT_EQ(root.m_pFreehand->m_fTrimFraction, 0.5f);
    // Applied once: a second call finds no pending factor.
    leaf.ApplyPendingBendScales(1);
    EXPECT_FLOAT_EQ(leaf.m_pFreehand->m_fTrimLengthScale, 1.0f);
    for (CTestNode* pNode : apNodes)
        pNode->SetGenerator(nullptr);
}

TEST(CNode, ClickSpotsRecordWhereTheyWereClicked)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CTestNode node;
    node.SetGenerator(&generator);
    ClearDirtyBits(node);
    // The arguments are anchor, position, angle and click place. The spot is stored with its
    // override flag set, unlike one added without an anchor.
    node.AddClickSpot(12, 0.25f, 0.5f, 3);
    node.AddClickSpotAt(0.75f, 0.125f, 2);
    ASSERT_NE(node.GetFreehandData(), nullptr);
    const std::vector<SClickSpot>& aSpots = node.GetFreehandData()->m_aSpots;
    ASSERT_EQ(aSpots.size(), 2u);
    EXPECT_EQ(aSpots[0].m_fPosition, 0.25f);
    EXPECT_EQ(aSpots[0].m_fAngle, 0.5f);
    EXPECT_EQ(aSpots[0].m_uClickPlace, 3u);
    EXPECT_EQ(aSpots[0].m_nAnchorIndex, 12);
    EXPECT_EQ(aSpots[0].m_uOverride, 1);
    EXPECT_EQ(aSpots[1].m_fPosition, 0.75f);
    EXPECT_EQ(aSpots[1].m_fAngle, 0.125f);
    EXPECT_EQ(aSpots[1].m_uClickPlace, 2u);
    // AddClickSpotAt takes no anchor; it fills both extra values with 0.3 and leaves the override
    // flag off.
    EXPECT_EQ(aSpots[1].m_fFirstValue, 0.3f);
    EXPECT_EQ(aSpots[1].m_fSecondValue, 0.3f);
    EXPECT_EQ(aSpots[1].m_uOverride, 0);
    EXPECT_TRUE(IsFullyDirty(node));
    ClearDirtyBits(node);
    node.ClearClicks();
    // Clearing the clicks empties the list but keeps the freehand object, which is why it can
    // still be dereferenced here.
    EXPECT_TRUE(node.GetFreehandData()->m_aSpots.empty());
    EXPECT_TRUE(IsFullyDirty(node));
    node.SetGenerator(nullptr);
}

TEST(CNode, VertexEditsExistOnlyInsideTheTable)
{
    CTestNode node;
    EXPECT_EQ(node.GetVertexEdits(0, 0, true), nullptr);
    node.CreateFreehandData();
    // Asking for creation adds an entry inside the table but does not size the table itself, so an
    // empty one still gives null.
    EXPECT_EQ(node.GetVertexEdits(0, 0, true), nullptr);
    node.m_pFreehand->m_aVertexEdits.resize(2);
    for (auto& aRow : node.m_pFreehand->m_aVertexEdits)
        aRow.resize(3);
    struct SCase
    {
        int m_nSkin;
        int m_nLod;
    };
    // The table has 2 skins with 3 levels each, so these pairs step one past each of the four
    // limits.
    const SCase aOutside[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}};
    for (const SCase& c : aOutside)
    {
        SCOPED_TRACE(c.m_nSkin * 10 + c.m_nLod);
        EXPECT_EQ(node.GetVertexEdits(c.m_nSkin, c.m_nLod, true), nullptr);
    }
    // A valid place that holds no edits yet gives null unless creation is asked for.
    EXPECT_EQ(node.GetVertexEdits(1, 2, false), nullptr);
    SNodeVertexEdits* pEdits = node.GetVertexEdits(1, 2, true);
    ASSERT_NE(pEdits, nullptr);
    EXPECT_EQ(pEdits->m_nSkin, 1);
    EXPECT_EQ(pEdits->m_nLod, 2);
    EXPECT_FALSE(pEdits->m_bModified);
    // Once created, the entry is found without the create flag, and it is the same object.
    EXPECT_EQ(node.GetVertexEdits(1, 2, false), pEdits);
}

TEST(CNode, HandDrawnPointCountIsTheLastPolygonEntry)
{
    CTestNode node;
    EXPECT_EQ(node.GetHandDrawnPointCount(), -1);
    EXPECT_FALSE(node.GetHandDrawnLock());
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    // An empty point list gives 0 - 1 = -1, the same answer as having no record at all.
    EXPECT_EQ(node.GetHandDrawnPointCount(), -1);
    node.m_pHandDrawn->m_vTransformedControlPoints.resize(7);
    // The result is the index of the last point, so seven points give 6.
    EXPECT_EQ(node.GetHandDrawnPointCount(), 6);
    node.m_pHandDrawn->m_bAllowFirstControlPointToMove = true;
    EXPECT_TRUE(node.GetHandDrawnLock());
}

TEST(CNode, MovingAControlPointScalesByTheDrawnSize)
{
    struct SCase
    {
        float m_fStartSizeScalar;
        float m_fNodeSizeScalar;
        float m_fFactor;
    };
    // The factor is drawn size over current size: 2 / 1 = 2 and 1 / 4 = 0.25. A drawn size of 0
    // counts as 1, giving 1 / 2 = 0.5.
    const SCase aCases[] = {
        {2.0f, 1.0f, 2.0f},  // the node shrank to half its drawn size
        {1.0f, 4.0f, 0.25f}, // it grew four times
        {0.0f, 2.0f, 0.5f},  // no drawn size: the node's own size
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fStartSizeScalar);
        CTestNode node;
        node.SetLocalSizeScalar(c.m_fNodeSizeScalar);
        node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
        node.m_pHandDrawn->m_fStartSizeScalar = c.m_fStartSizeScalar;
        node.m_pHandDrawn->m_vControlPointOffsets.resize(4);
        node.m_pHandDrawn->m_vControlPointStyles.resize(4, 2);
        const SVector3 vecMove(1.0f, -2.0f, 0.5f);
        node.MoveHandDrawnControlPoint(2, vecMove);
        // Point 0 moves the offset of the whole record and not an entry of the list. Two moves add
        // up, hence the factor 2 in the check below.
        node.MoveHandDrawnControlPoint(0, vecMove);
        node.MoveHandDrawnControlPoint(0, vecMove);
        // Index 9 lies past the four control points and must be ignored.
        node.MoveHandDrawnControlPoint(9, vecMove);
        EXPECT_EQ(node.m_pHandDrawn->m_vControlPointOffsets[2], vecMove * c.m_fFactor);
        EXPECT_EQ(node.m_pHandDrawn->m_vecOffset, vecMove * (2.0f * c.m_fFactor));
        node.SetHandDrawnControlPointStyle(3, 0);
        // Index 4 is one past the end, so only the style of point 3 changes.
        node.SetHandDrawnControlPointStyle(4, 0);
        EXPECT_EQ(node.m_pHandDrawn->m_vControlPointStyles, (std::vector<std::int32_t>{2, 2, 2, 0}));
    }
}

TEST(CNode, StartHintAndLockNeedAHandDrawnRecord)
{
    CTestNode node;
    node.SetHandDrawnStartHint(SVector3(1, 2, 3), 0.5f, SVector3(0, 1, 0));
    node.LockHandDrawn();
    // Neither call creates a record; without one they leave the node as it was.
    EXPECT_EQ(node.m_pHandDrawn, nullptr);
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    node.m_pHandDrawn->m_vHandDrawnPoints = {SVector3(1, 0, 0), SVector3(2, 0, 0)};
    node.SetHandDrawnStartHint(SVector3(1, 2, 3), 0.5f, SVector3(0, 1, 0));
    node.LockHandDrawn();
    EXPECT_TRUE(node.m_pHandDrawn->m_bStartHintSet);
    EXPECT_EQ(node.m_pHandDrawn->m_vecStartHintPos, SVector3(1, 2, 3));
    EXPECT_EQ(node.m_pHandDrawn->m_fStartHintValue, 0.5f);
    EXPECT_EQ(node.m_pHandDrawn->m_vecStartHintDir, SVector3(0, 1, 0));
    EXPECT_NE(node.m_pHandDrawn->m_bControlPointsEdited, 0);
    std::vector<SVector3> aCopy;
    node.CopyHandDrawnPoints(aCopy);
    EXPECT_EQ(aCopy, node.m_pHandDrawn->m_vHandDrawnPoints);
}

TEST(CNode, ResampleBezierPointsSamplesTheChainEvenlyInItsParameter)
{
    // Control points spaced evenly along a line make the curve's parameter proportional to x.
    std::vector<SVector3> aLine;
    // Seven control points make two cubic segments that share point 3.
    for (int i = 0; i <= 6; ++i)
        aLine.push_back(SVector3(float(i), 0.0f, 0.0f));
    // The first four points form exactly one cubic segment.
    const std::vector<SVector3> aOneSegment(aLine.begin(), aLine.begin() + 4);
    struct SCase
    {
        const char* m_szName;
        const std::vector<SVector3>* m_paPoints;
        int m_nCount;
        std::vector<float> m_afX;
    };
    const SCase aCases[] = {
        {"count 2 gives the ends", &aLine, 2, {0.0f, 6.0f}},
        {"one segment", &aOneSegment, 4, {0.0f, 1.0f, 2.0f, 3.0f}},
        {"two segments", &aLine, 3, {0.0f, 3.0f, 6.0f}},
        {"two segments, fine", &aLine, 7, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
        {"a single sample is the first point", &aLine, 1, {0.0f}},
        {"no samples", &aLine, 0, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SHandDrawnRecord record;
        // The old point must be gone afterwards, even when no samples are asked for.
        record.m_vHandDrawnPoints = {SVector3(9, 9, 9)};
        // Samples are spread over the segments as one parameter: 3 samples on 2 segments step by 2
        // / 2 = 1 and land on x = 0, 3 and 6. A single sample has no step to compute and takes the
        // first point.
        ResampleBezierPoints(*c.m_paPoints, c.m_nCount, record);
        ASSERT_EQ(record.m_vHandDrawnPoints.size(), c.m_afX.size());
        for (size_t i = 0; i < c.m_afX.size(); ++i)
        {
            EXPECT_NEAR(record.m_vHandDrawnPoints[i].x, c.m_afX[i], 1e-5f);
            EXPECT_EQ(record.m_vHandDrawnPoints[i].y, 0.0f);
        }
    }
}

TEST(CNode, ResampleBezierPointsFollowsTheCurve)
{
    const std::vector<SVector3> aArc = {SVector3(0, 0, 0), SVector3(0, 1, 0), SVector3(1, 1, 0), SVector3(1, 0, 0)};
    SHandDrawnRecord record;
    ResampleBezierPoints(aArc, 3, record);
    ASSERT_EQ(record.m_vHandDrawnPoints.size(), 3u);
    // The ends are compared exactly, because the curve has to start and stop on its control
    // points.
    EXPECT_EQ(record.m_vHandDrawnPoints[0], aArc[0]);
    // At t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_NEAR(record.m_vHandDrawnPoints[1].x, 0.5f, 1e-6f);
    EXPECT_NEAR(record.m_vHandDrawnPoints[1].y, 0.75f, 1e-6f);
    EXPECT_EQ(record.m_vHandDrawnPoints[2], aArc[3]);
}

TEST(CNode, ExpandBoundsTakesTheValidBoxesOfTheSubtree)
{
    CTestNode parent;
    CTestNode child;
    CTestNode grandchild;
    Attach(parent, child);
    Attach(child, grandchild);
    SBox box;
    parent.ExpandBounds(box);
    // No node has a valid box yet, so the box passed in must come back unchanged.
    EXPECT_EQ(box, SBox());
    child.SetBoundingBox(SBox(SVector3(1, 1, 1), SVector3(2, 2, 2)));
    grandchild.SetBoundingBox(SBox(SVector3(-1, 0, 0), SVector3(0, 3, 1)));
    // A box whose minimum lies above its maximum is not valid.
    parent.SetBoundingBox(SBox(SVector3(5, 5, 5), SVector3(4, 6, 6)));
    parent.ExpandBounds(box);
    // The union takes the smallest and largest value per axis from child and grandchild. Had the
    // parent's box counted, the maximum would reach 6.
    EXPECT_EQ(box, SBox(SVector3(-1, 0, 0), SVector3(2, 3, 2)));
}

TEST(CNode, DefaultVertexAttributesFollowTheWindMode)
{
    struct SCase
    {
        int m_nLayout;
        std::array<float, 12> m_afValues;
    };
    const float u = 50.5099f;
    const float z = 0.0001f;
    const SCase aCases[] = {
        {7, {z, u, 0, z, u, 0, z, u, 0, z, u, 0}},
        {6, {0, 0, 0, 0, 0, 0, 0, 0, u, u, 0, 0}},
        {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nLayout);
        CWindModeApp app(c.m_nLayout);
        CTestNode node;
        SVertexAttributes attributes;
        // Filling with 7 shows that all twelve fields are written, including those that end up as
        // zero.
        std::fill(std::begin(attributes.m_afValues), std::end(attributes.m_afValues), 7.0f);
        node.GetDefaultVertexAttributes(attributes);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(attributes.m_afValues[i], c.m_afValues[size_t(i)]) << "field " << i;
        // Without a parent to ask, the attributes at any place are the default block.
        SVertexAttributes atPlace;
        // Starts at 5 so that the check for 0 proves the call sets the count.
        int nCount = 5;
        node.GetVertexAttributesAt(atPlace, 0.5f, 2, 3u, nCount, false);
        EXPECT_EQ(atPlace, attributes);
        EXPECT_EQ(nCount, 0);
    }
}

TEST(CNode, ClosestSurfacePointSearchesTheFirstGeometryPart)
{
    CCaptureConsoleApp app;
    CTestNode node;
    SVector3 vecClosest(9, 9, 9);
    float fDistance = -1.0f;
    int nTriangle = -1;
    EXPECT_FALSE(node.GetClosestSurfacePoint(SVector3(0.25f, 0.25f, 1.0f), vecClosest, fDistance, nTriangle));
    // A failed search leaves the outputs alone, so the distance keeps its starting value.
    EXPECT_EQ(fDistance, -1.0f);
    node.m_bHasMesh = true;
    FillUnitTriangle(node.m_mesh);
    // The point sits one unit above the triangle's plane z = 0 and inside its outline, so the
    // nearest point is straight below at distance 1.
    ASSERT_TRUE(node.GetClosestSurfacePoint(SVector3(0.25f, 0.25f, 1.0f), vecClosest, fDistance, nTriangle));
    EXPECT_NEAR(vecClosest.x, 0.25f, 1e-6f);
    EXPECT_NEAR(vecClosest.y, 0.25f, 1e-6f);
    EXPECT_NEAR(vecClosest.z, 0.0f, 1e-6f);
    EXPECT_NEAR(fDistance, 1.0f, 1e-6f);
    EXPECT_EQ(nTriangle, 0);
}

TEST(CNode, FindDisplayObjectByGuidSearchesDepthFirst)
{
    CCaptureConsoleApp app;
    CTestNode root;
    CTestNode first;
    CTestNode second;
    CTestNode deep;
    Attach(root, first);
    Attach(root, second);
    Attach(second, deep);
    const SGUID guidDeep = deep.GetGUID();
    EXPECT_EQ(FindDisplayObjectByGuid(&root, guidDeep), &deep);
    EXPECT_EQ(FindDisplayObjectByGuid(&root, root.GetGUID()), &root);
    // The search covers the given object and what lies below it, so a node under a sibling is not
    // found.
    EXPECT_EQ(FindDisplayObjectByGuid(&first, guidDeep), nullptr);
    EXPECT_EQ(FindDisplayObjectByGuid(nullptr, guidDeep), nullptr);
}

TEST(CNode, ForwardingOperationsReachTheWholeSubtree)
{
    CTestNode root;
    CTestNode a;
    CTestNode b;
    CTestNode c;
    CTestDisplayObject other("not a node");
    Attach(root, a);
    Attach(root, b);
    Attach(b, c);
    root.AddChild(&other, true);
    int nCount = 0;
    root.CountNodes(nCount);
    // Counts root, a, b and c. The plain display object hangs under the root too but is not a node
    // and is left out.
    EXPECT_EQ(nCount, 4);
    other.LinkTo(nullptr, true);
}

TEST(CNode, OwningCageIsTheNearestCageAncestor)
{
    CTestNode cage;
    CTestNode limb;
    CTestNode twig;
    cage.m_bOwnsCage = true;
    Attach(cage, limb);
    Attach(limb, twig);
    EXPECT_EQ(twig.FindOwningCage(), &cage);
    // The search begins at the parent, so a cage does not report itself.
    EXPECT_EQ(cage.FindOwningCage(), nullptr);
    // A participant that changes makes its cage recompute.
    twig.m_bSubdivision = true;
    ClearDirtyBits(cage);
    ClearDirtyBits(twig);
    twig.InvalidateSubdivision();
    // The participant gets only the children flag, while the cage above it is fully invalidated
    // because it has to recompute.
    EXPECT_TRUE(twig.TestState(CNode::NS_CHILDREN_DIRTY));
    EXPECT_FALSE(twig.TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_TRUE(IsFullyDirty(cage));
}

TEST(CNode, ReferenceAndExtensionQueriesAnswerTheNodeItself)
{
    CTestNode parent;
    CTestNode node;
    Attach(parent, node);
    EXPECT_EQ(node.FindReferenceNode(), &node);
    EXPECT_EQ(node.SkipExtensions(), &node);
    EXPECT_EQ(node.FindOwningBranch(), nullptr);
    node.SetState(CNode::NS_EXTENSION, true);
    // An extension is skipped in favour of its parent.
    EXPECT_EQ(node.SkipExtensions(), &parent);
    parent.SetState(CNode::NS_CULLED, true);
    // A culled parent cannot stand in for the extension, so the node answers with itself.
    EXPECT_EQ(node.SkipExtensions(), &node);
}

TEST(CNode, SetParameterCopiesBaseValuesIntoTheNodesArray)
{
    CTestNode node;
    SNodeParameter aParameters[2];
    // Without a parameter array the call does nothing.
    node.SetParameterValue(0, 1.0f);
    node.m_pParameters = aParameters;
    node.SetParameterValue(1, 2.5f);
    SNodeParameter source;
    source.m_base.SetInt(42);
    source.m_nEditIndex = 3;
    node.SetParameter(0, source);
    // Index 2 is past the two parameters and -1 on the next line lies before them; both are
    // ignored.
    node.SetParameter(2, source);
    node.SetParameterValue(-1, 9.0f);
    EXPECT_EQ(aParameters[1].m_base.GetFloat(), 2.5f);
    EXPECT_EQ(aParameters[0].m_base.GetInt(), 42);
    // Only the base value is copied: the edit link belongs to the node.
    EXPECT_EQ(aParameters[0].m_nEditIndex, -1);
    // The array is declared after the node and so is destroyed before it. Clearing the pointer
    // keeps the node from holding a dangling address.
    node.m_pParameters = nullptr;
}

TEST(CNode, HidingInvalidatesTheNode)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CTestNode node;
    node.SetGenerator(&generator);
    ClearDirtyBits(node);
    node.SetHidden(true);
    EXPECT_TRUE(node.IsHidden());
    EXPECT_TRUE(IsFullyDirty(node));
    // Hiding also reaches the generator, whose render buffers have to be rebuilt without the node.
    EXPECT_TRUE(generator.AreRenderBuffersDirty());
    ClearDirtyBits(node);
    node.ToggleHidden();
    EXPECT_FALSE(node.IsHidden());
    EXPECT_TRUE(IsFullyDirty(node));
    node.SetGenerator(nullptr);
}

TEST(CNode, DestroyingANodeWithdrawsItsMessages)
{
    CTestNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    // Held by pointer so that the node can be destroyed while the queue still has its message.
    auto pNode = std::make_unique<CTestNode>();
    pNode->SetGenerator(&generator);
    auto pOther = std::make_unique<CTestNode>();
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    PostGenerationMessage(queue, 5, pNode.get());
    PostGenerationMessage(queue, 5, pOther.get());
    // The node goes before the merge, so its message has to be withdrawn from what is still
    // waiting to be merged.
    pNode.reset();
    queue.Merge();
    int nObjects = 0;
    EXPECT_EQ(queue.m_merged.GetFirst(nObjects), 5);
    // The message kind survives with one object left, the node that still exists.
    EXPECT_EQ(nObjects, 1);
    EXPECT_EQ(*queue.m_merged.m_aEntries.front().m_setObjects.begin(), pOther.get());
}

TEST(CNode, EveryTypeAnswersTheManipulatorKindOfItsFamily)
{
    // Branches, decals, proxies, zones, fins, knots, fronds and caps take property handles in node
    // editing as kind 0, spines and legacy leaves as kind 2; every other type keeps the node base's 3.
    const std::map<QString, int> mapKinds = {
        {QStringLiteral("CBranchNode"), 0}, {QStringLiteral("CDecalNode"), 0}, {QStringLiteral("CProxyNode"), 0},
        {QStringLiteral("CZoneNode"), 0},   {QStringLiteral("CFinNode"), 0},   {QStringLiteral("CKnotNode"), 0},
        {QStringLiteral("CFrondNode"), 0},  {QStringLiteral("CCapNode"), 0},   {QStringLiteral("CSpineNode"), 2},
        {QStringLiteral("CLeafNode"), 2},
    };
    const QStringList astrTypes = GetRegisteredNodeTypes();
    // Names from the map must be registered; otherwise a misspelt or dropped type would go
    // unnoticed in the loop below.
    for (const auto& [strType, nKind] : mapKinds)
        EXPECT_TRUE(astrTypes.contains(strType)) << strType.toStdString();
    // Guards the loop below, which would pass without checking anything if the registry were
    // empty.
    EXPECT_GT(astrTypes.size(), 20);
    for (const QString& strType : astrTypes)
    {
        SCOPED_TRACE(strType.toStdString());
        const std::unique_ptr<CNode> pNode(CreateNodeOfType(strType));
        ASSERT_NE(pNode, nullptr);
        const auto it = mapKinds.find(strType);
        // Types that are not in the map are expected to answer 3, so a new type with another kind
        // needs an entry there.
        EXPECT_EQ(pNode->GetManipulatorKind(), it != mapKinds.end() ? it->second : 3);
    }
}
