/*
 * Drives a probe node through click-spot placement, trimming, bend selection and size scaling, and
 * checks the numbers left behind. ApplyFreehandBends turns the spots kept in the freehand data
 * into placements, picking them by click place and rescaling their position to the range passed
 * in. Trim and Untrim work on that same freehand data, which holds a style with a distance or a
 * fraction, and a trim can hand part of its cut to the parent. A new node starts out dirty, so
 * tests that look for invalidation clear the dirty flags first.
 */
#include "nodes/CNode.h"

#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/SNodeFreehandData.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ProbeNode.h"

#include <QStringList>

#include <gtest/gtest.h>

using NodeBaseTests::CProbeNode;

namespace
{
// Keeps the labels of the undo steps it is asked to record.
class CUndoRecordingApp : public CCaptureConsoleApp
{
public:
    // Keeps the label alone and drops the object and the created flag, so a test can compare the
    // recorded steps as a plain list of strings.
    void AddUndo(ZelBase* /*pObject*/, const QString& strLabel, bool /*bCreated*/) override
    {
        m_astrLabels.append(strLabel);
    }
    QStringList m_astrLabels;
};

SClickSpot MakeSpot(float fPosition, float fAngle, std::uint32_t uClickPlace, std::int32_t nAnchor,
                    std::uint8_t uOverride)
{
    SClickSpot spot;
    spot.m_fPosition = fPosition;
    spot.m_fAngle = fAngle;
    spot.m_uClickPlace = uClickPlace;
    spot.m_nAnchorIndex = nAnchor;
    spot.m_fFirstValue = 0.2f;
    spot.m_fSecondValue = 0.7f;
    spot.m_uOverride = uOverride;
    return spot;
}

// Brings the node to a clean state, so that a dirty flag seen afterwards must come from the call
// under test.
void ClearDirty(CNode& node)
{
    node.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    node.SetState(CNode::NS_GEOMETRY_DIRTY, false);
    node.SetState(CNode::NS_CHILDREN_DIRTY, false);
}
} // namespace

// ---- Click spots ----

TEST(CNode, ApplyFreehandBendsPlacesTheSpotsOfTheClickPlaceValue)
{
    CProbeNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CProbeNode node;
    CNode::PlacementList aPlacements;
    // A node without freehand data has no spots, so the list stays empty even though -1 accepts
    // both click places used below.
    node.ApplyFreehandBends(aPlacements, &generator, 0.0f, 1.0f, -1);
    EXPECT_TRUE(aPlacements.empty());

    node.CreateFreehandData();
    node.GetFreehandData()->m_aSpots = {MakeSpot(0.6f, 0.25f, 3, 11, 1), MakeSpot(0.4f, 0.5f, 2, 12, 0)};
    struct SCase
    {
        const char* pszName;
        // Selects spots by their click place: -1 takes both spots, while -2 matches neither.
        int nClickPlace;
        std::vector<std::int32_t> anAnchors;
    };
    const SCase aCases[] = {
        {"group 3", 3, {11}},
        {"group 2", 2, {12}},
        {"any", -1, {11, 12}},
        {"none", -2, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        aPlacements.clear();
        node.ApplyFreehandBends(aPlacements, &generator, 0.2f, 0.7f, c.nClickPlace);
        // The sizes must agree before the loop runs, because it uses the placement number to index
        // the expected anchors.
        ASSERT_EQ(aPlacements.size(), c.anAnchors.size());
        for (size_t i = 0; i < aPlacements.size(); ++i)
            EXPECT_EQ(aPlacements[i].m_nOverrideAnchorIndex, c.anAnchors[i]);
    }

    aPlacements.clear();
    node.ApplyFreehandBends(aPlacements, &generator, 0.2f, 0.7f, 3);
    // front() needs at least one placement; the same call for group 3 has already been asserted to
    // give exactly one. The reference is last used before the list is cleared again.
    const SChildPlacement& placement = aPlacements.front();
    EXPECT_FLOAT_EQ(placement.m_fPosition, 0.6f);
    // The position is rescaled to the range passed in: (0.6 - 0.2) / (0.7 - 0.2) = 0.8.
    EXPECT_FLOAT_EQ(placement.m_fCurveCoordinate, 0.8f);
    EXPECT_FLOAT_EQ(placement.m_fRoll, 0.25f);
    EXPECT_FLOAT_EQ(placement.m_fOverridePosition, 0.2f);
    EXPECT_FLOAT_EQ(placement.m_fOverrideCurveCoordinate, 0.7f);
    EXPECT_TRUE(placement.HasFlag(SChildPlacement::kuFlagOverride));
    EXPECT_EQ(placement.m_pGenerator, &generator);
    EXPECT_FLOAT_EQ(placement.m_fSizeScalar, 1.0f);
    EXPECT_FLOAT_EQ(placement.m_fSink, 0.0f);
    EXPECT_FLOAT_EQ(placement.m_fPriority, 0.5f);
    // The spot's anchor 11 goes into the override anchor index, so the ordinary anchor index keeps
    // -1.
    EXPECT_EQ(placement.m_nAnchorIndex, -1);
    EXPECT_EQ(placement.m_nHitIndex, -1);
    EXPECT_EQ(placement.m_nAttachmentLevel, 2);
    EXPECT_EQ(placement.m_anReserved[0], 0);
    EXPECT_EQ(placement.m_anReserved[1], 0);
    EXPECT_EQ(placement.m_nSlot, 0);

    // An empty range maps every spot to the start of the curves.
    aPlacements.clear();
    // The spot lies at 0.4 and the range is 0.5 - 0.5 = 0 wide, so the rescaling has no width to
    // divide by and 0 is expected instead.
    node.ApplyFreehandBends(aPlacements, &generator, 0.5f, 0.5f, 2);
    ASSERT_EQ(aPlacements.size(), 1u);
    EXPECT_FLOAT_EQ(aPlacements.front().m_fCurveCoordinate, 0.0f);
    EXPECT_FALSE(aPlacements.front().HasFlag(SChildPlacement::kuFlagOverride));
}

// ---- Trim ----

TEST(CNode, TrimStylesSetTheTrimState)
{
    // Nothing passes the app to the node, yet its list receives the label, so it has to exist
    // before the first Trim.
    CUndoRecordingApp app;
    CProbeNode node;

    // The arguments are distance, style, fraction and lowest level to cut. A fraction of -1 means
    // that none is given. Trim creates the freehand data when the node has none.
    node.Trim(3.5f, 1, -1.0f, 0);
    ASSERT_NE(node.GetFreehandData(), nullptr);
    // The reference is read after each later Trim, so this test relies on the node keeping the
    // same freehand object throughout.
    SNodeFreehandData& freehand = *node.GetFreehandData();
    EXPECT_FLOAT_EQ(freehand.m_fTrimDistance, 3.5f);
    EXPECT_EQ(freehand.m_nTrimStyle, 1);
    EXPECT_EQ(app.m_astrLabels, QStringList{QStringLiteral("trim")});

    node.Trim(0.0f, 3, -1.0f, 0);
    EXPECT_EQ(freehand.m_nTrimStyle, 3);

    node.Trim(0.0f, 2, 0.8f, 0);
    EXPECT_FLOAT_EQ(freehand.m_fTrimFraction, 0.8f);
    EXPECT_EQ(freehand.m_nTrimStyle, 2);
    // A second fraction is averaged with the stored one: (0.8 + 0.6) / 2 = 0.7.
    node.Trim(0.0f, 2, 0.6f, 0);
    EXPECT_FLOAT_EQ(freehand.m_fTrimFraction, 0.7f);

    freehand.m_fTrimLengthScale = 0.5f;
    ClearDirty(node);
    // Style 5 is the untrimmed state. It ignores the distance 9, puts the distance back to -1 and
    // the length scale to 1, and dirties the node.
    node.Trim(9.0f, 5, -1.0f, 0);
    EXPECT_EQ(freehand.m_nTrimStyle, 5);
    EXPECT_FLOAT_EQ(freehand.m_fTrimLengthScale, 1.0f);
    EXPECT_FLOAT_EQ(freehand.m_fTrimDistance, -1.0f);
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));

    // Nothing left to untrim.
    ClearDirty(node);
    node.Untrim(false);
    EXPECT_FALSE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
}

// Trims a twig by length and checks that the parent branch takes a share of the cut. The node's
// own share is weighted by 0.4 and the parent's by 1, and both results are stored as fractions of
// the old length.
TEST(CNode, TrimSharesTheCutOverTheBranchLikeChain)
{
    struct SCase
    {
        const char* pszName;
        int nStyle;
        float fNodeFraction;
        float fParentFraction;
    };
    const SCase aCases[] = {
        // cut = (4 - 2) x 0.75 = 1.5 over lengths 4 and 6: (4 - 0.4 x 1.5) / 4, (6 - 1.5) / 6
        {"shorten", 2, 0.85f, 0.75f},
        // cut = (4 - 2) x 0.5 = 1: (0.4 x 1 + 4) / 4, (1 + 6) / 6
        {"lengthen", 4, 1.1f, 7.0f / 6.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CProbeNode templateNode;
        CGenerator trunks(nullptr, &templateNode);
        CGenerator branches(nullptr, &templateNode);
        CGenerator twigs(nullptr, &templateNode);
        // The levels run 1, 2, 3 from trunk to twig. With a lowest level of 2 in the Trim call,
        // the branch is still cut and the trunk is not.
        trunks.SetLevel(1);
        branches.SetLevel(2);
        twigs.SetLevel(3);
        CProbeNode trunk;
        CProbeNode branch;
        CProbeNode twig;
        trunk.SetGenerator(&trunks);
        branch.SetGenerator(&branches);
        twig.SetGenerator(&twigs);
        trunk.AddChild(&branch, true);
        branch.AddChild(&twig, true);
        trunk.m_fLength = 10.0f;
        branch.m_fLength = 6.0f;
        twig.m_fLength = 4.0f;
        // The trunk is marked branch-like too, so its level is the reason it stays untouched.
        for (CProbeNode* pNode : {&trunk, &branch, &twig})
            pNode->m_bBranchLike = true;

        twig.Trim(2.0f, c.nStyle, -1.0f, 2);
        ASSERT_NE(twig.GetFreehandData(), nullptr);
        ASSERT_NE(branch.GetFreehandData(), nullptr);
        EXPECT_FLOAT_EQ(twig.GetFreehandData()->m_fTrimFraction, c.fNodeFraction);
        EXPECT_FLOAT_EQ(branch.GetFreehandData()->m_fTrimFraction, c.fParentFraction);
        // Both cases end in style 2, even the one that asked for style 4: lengthening is stored as
        // a fraction above 1.
        EXPECT_EQ(twig.GetFreehandData()->m_nTrimStyle, 2);
        EXPECT_EQ(branch.GetFreehandData()->m_nTrimStyle, 2);
        // Below the minimum level the chain stops.
        EXPECT_EQ(trunk.GetFreehandData(), nullptr);
        // The nodes are stack objects, so they are unlinked from the bottom up before they go out
        // of scope.
        branch.RemoveChild(&twig, true);
        trunk.RemoveChild(&branch, true);
    }
}

// The cut starts from length minus distance, here 1 - 3 = -2. A negative cut leaves the fraction
// at -1 and the style at 5, although the freehand data has been created by then.
TEST(CNode, TrimDoesNothingMoreWhenTheCutIsNegative)
{
    CProbeNode node;
    node.m_bBranchLike = true;
    node.m_fLength = 1.0f;
    node.Trim(3.0f, 2, -1.0f, 0);
    ASSERT_NE(node.GetFreehandData(), nullptr);
    EXPECT_FLOAT_EQ(node.GetFreehandData()->m_fTrimFraction, -1.0f);
    EXPECT_EQ(node.GetFreehandData()->m_nTrimStyle, 5);
}

// Untrim(false) resets the node alone, and Untrim(true) goes on into its children.
TEST(CNode, UntrimRecursesIntoTheSubtree)
{
    CProbeNode parent;
    CProbeNode child;
    parent.AddChild(&child, true);
    parent.Trim(1.0f, 1, -1.0f, 0);
    child.Trim(1.0f, 1, -1.0f, 0);
    parent.Untrim(false);
    EXPECT_EQ(parent.GetFreehandData()->m_nTrimStyle, 5);
    EXPECT_EQ(child.GetFreehandData()->m_nTrimStyle, 1);
    // Trims the parent again so that the recursive call starts with both nodes trimmed.
    parent.Trim(1.0f, 1, -1.0f, 0);
    parent.Untrim(true);
    EXPECT_EQ(parent.GetFreehandData()->m_nTrimStyle, 5);
    EXPECT_EQ(child.GetFreehandData()->m_nTrimStyle, 5);
    EXPECT_FLOAT_EQ(child.GetFreehandData()->m_fTrimDistance, -1.0f);
    parent.RemoveChild(&child, true);
}

// ---- Bends and size scalars ----

TEST(CNode, SetCurrentBendIndexStopsAtTheLastBend)
{
    CProbeNode node;
    node.SetCurrentBendIndex(2);
    EXPECT_EQ(node.GetCurrentBendIndex(), 0);
    node.CreateFreehandData();
    node.GetFreehandData()->m_aBends.resize(3);
    ClearDirty(node);
    // The index counts from 1, with 0 for no bend. With three bends, 7 is cut back to 3, which
    // selects element 2 of the array.
    node.SetCurrentBendIndex(7);
    EXPECT_EQ(node.GetCurrentBendIndex(), 3);
    EXPECT_EQ(node.GetCurrentBend(), &node.GetFreehandData()->m_aBends[2]);
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
    node.SetCurrentBendIndex(0);
    EXPECT_EQ(node.GetCurrentBend(), nullptr);
}

TEST(CNode, SizeScalarRunsDownTheSubtree)
{
    CProbeNode parent;
    CProbeNode child;
    CProbeNode grandchild;
    parent.AddChild(&child, true);
    child.AddChild(&grandchild, true);
    child.SetCommonEdit(CNode::CE_SIZE_SCALAR, 0.5f);
    // Only the grandchild is cleaned, since it is two levels below the call and shows that the
    // invalidation goes all the way down.
    ClearDirty(grandchild);
    parent.SetLocalSizeScalar(2.0f);
    EXPECT_FLOAT_EQ(parent.GetSizeScalar(), 2.0f);
    // inherited 2 x (local 1 + edit 0.5)
    EXPECT_FLOAT_EQ(child.GetSizeScalar(), 3.0f);
    // The grandchild inherits the child's full scalar, edit included: 3 x its own local 1 = 3.
    EXPECT_FLOAT_EQ(grandchild.GetSizeScalar(), 3.0f);
    EXPECT_TRUE(grandchild.TestState(CNode::NS_STRUCTURE_DIRTY));
    child.RemoveChild(&grandchild, true);
    parent.RemoveChild(&child, true);
}
