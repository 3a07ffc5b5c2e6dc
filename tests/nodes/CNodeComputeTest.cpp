/*
 * Checks when CNode::Compute runs its spine and geometry passes, which state bits gate computing,
 * drawing and activity, and how changed properties turn into edits. Most tests build an
 * SComputeScene, set bits or properties, make a call and read back the pass counters, the bits or
 * the edit list. The property tests depend on order: create the properties, settle them so that
 * creation does not count as an edit, change a value, then call Refresh. Edits sit in m_vecEdits,
 * and the common, parameter and force entries refer to them by index, so the tests look up an
 * index before they read a value.
 */
#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/ComputeTestNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace
{
// Keys of the block of common edit properties, by position.
const char* const kaszCommonKeys[CNode::knCommonEditPropertyCount] = {
    "Common:Position",        "Common:Rotation",      "Common:Size scalar",   "Common:Number of children",
    "Common:Clear node edits", "Common:X",            "Common:Y",             "Common:Z",
    "Common:Sink",            "Forces:Allow forces",  "Common:Anchor:X",      "Common:Anchor:Y",
    "Common:Anchor:Z",        "Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z",
    "Common:Anchor:Angle"};

// Positions are those of kaszCommonKeys: 3 is the number of children, 4 and 9 are the two
// switches, and the rest are reals. If the key table is reordered, these numbers must follow, or a
// property is created with the wrong type.
int CommonKeyType(int nPosition)
{
    if (nPosition == 3)
        return PT_INTEGER;
    if (nPosition == 4 || nPosition == 9)
        return PT_BOOLEAN;
    return PT_REAL;
}

// A generator of compute test nodes and one node of it, clean or dirty as the test sets it.
struct SComputeScene
{
    // The generator keeps no model here, so a test that needs one builds its own objects instead
    // of using this scene.
    SComputeScene() : generator(nullptr, &templateNode) { node.SetGenerator(&generator); }

    // The node's block of common edit properties, as selecting it makes it, without changes.
    void MakeCommonBlock()
    {
        using Block = std::array<ZelProperty*, CNode::knCommonEditPropertyCount>;
        // The array has to exist before the loop stores into it. Common() dereferences the same
        // pointer without a check, so a test calls this method first.
        node.m_apCommonEditProperties = std::make_unique<Block>();
        for (int i = 0; i < CNode::knCommonEditPropertyCount; ++i)
            (*node.m_apCommonEditProperties)[size_t(i)] =
                node.CreateProperty(QString::fromLatin1(kaszCommonKeys[i]), CommonKeyType(i), 0);
        // Creation may leave properties marked as changed, and the next Refresh in a test must see
        // just the change that test makes.
        Settle();
    }
    // Clears the changed bits without the node taking them for edits.
    void Settle()
    {
        // With the suspend bit on, Refresh makes no edits, as SuspendedNodeIgnoresItsEdits shows.
        // The bit must go off again afterwards, or the changes a test makes later would be ignored
        // too.
        node.SetState(CNode::NS_SUSPEND_UPDATE, true);
        node.Refresh();
        node.SetState(CNode::NS_SUSPEND_UPDATE, false);
    }
    // Takes a position in kaszCommonKeys, not an ECommonEdit slot: position 5 is "Common:X", which
    // the edits store under CE_X.
    ZelProperty* Common(int nPosition) { return (*node.m_apCommonEditProperties)[size_t(nPosition)]; }

    // Members are built in this order and destroyed in reverse. The template node has to precede
    // the generator that takes its address, and the node comes last so that it goes while its
    // generator still exists.
    CCaptureConsoleApp app;
    CComputeTestNode templateNode;
    CGenerator generator;
    CComputeTestNode node;
};

// Writes both bits as given, so false clears a bit that a new node starts with. A test that
// depends on NS_CHILDREN_DIRTY sets that bit itself.
void SetDirtyBits(CNode& node, bool bStructure, bool bGeometry)
{
    node.SetState(CNode::NS_STRUCTURE_DIRTY, bStructure);
    node.SetState(CNode::NS_GEOMETRY_DIRTY, bGeometry);
}
} // namespace

// The pass number picks the kind of node: -1 runs cage nodes, -2 runs both kinds, and 0 or 3 runs
// the ordinary ones. Owning a cage or taking part in one makes a cage node, so a participant is
// skipped in pass 3 and runs in pass -1.
TEST(CNodeCompute, PassSelectsCageNodesOrTheOthers)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bOwnsCage;
        bool m_bParticipant;
        int m_nPass;
        bool m_bRuns;
    };
    const SCase aCases[] = {
        {"ordinary node, cage pass", false, false, -1, false},
        {"ordinary node, node pass", false, false, 0, true},
        {"ordinary node, every pass", false, false, -2, true},
        {"cage owner, node pass", true, false, 0, false},
        {"cage owner, cage pass", true, false, -1, true},
        {"cage owner, every pass", true, false, -2, true},
        {"cage participant, node pass", false, true, 3, false},
        {"cage participant, cage pass", false, true, -1, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SComputeScene scene;
        scene.node.m_bOwnsCage = c.m_bOwnsCage;
        scene.node.m_bParticipant = c.m_bParticipant;
        EXPECT_EQ(scene.node.Compute(c.m_nPass), c.m_bRuns);
        // No dirty bit is set by the test: a new node already has dirty structure, so a selected
        // node runs both passes once. A skipped node must not touch either counter.
        EXPECT_EQ(scene.node.m_nSpinePasses, c.m_bRuns ? 1 : 0);
        EXPECT_EQ(scene.node.m_nGeometryPasses, c.m_bRuns ? 1 : 0);
        EXPECT_EQ(scene.node.TestState(CNode::NS_COMPUTED), c.m_bRuns);
    }
}

// Dirty structure brings the geometry pass with it, while dirty geometry alone skips the spine.
// The case {true, false} therefore expects one pass of each, and {false, true} expects 0 and 1.
TEST(CNodeCompute, DirtyBitsDecideWhichPassesRun)
{
    struct SCase
    {
        bool m_bStructure;
        bool m_bGeometry;
        int m_nSpine;
        int m_nGeometry;
        bool m_bRan;
    };
    const SCase aCases[] = {
        {false, false, 0, 0, false},
        {false, true, 0, 1, true},
        {true, false, 1, 1, true},
        {true, true, 1, 1, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_bStructure << c.m_bGeometry);
        SComputeScene scene;
        SetDirtyBits(scene.node, c.m_bStructure, c.m_bGeometry);
        // Cleared by hand so that the value checked after Compute can come from Compute alone.
        scene.node.SetState(CNode::NS_CHILDREN_DIRTY, false);
        EXPECT_EQ(scene.node.Compute(0), c.m_bRan);
        EXPECT_EQ(scene.node.m_nSpinePasses, c.m_nSpine);
        EXPECT_EQ(scene.node.m_nGeometryPasses, c.m_nGeometry);
        EXPECT_FALSE(scene.node.TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_FALSE(scene.node.TestState(CNode::NS_GEOMETRY_DIRTY));
        // Child generation clears the children bit; a first pass sets it.
        EXPECT_EQ(scene.node.TestState(CNode::NS_CHILDREN_DIRTY), c.m_bStructure);
        // The bit is set even for the clean node, where Compute returns false. That differs from a
        // node the pass number skips, which stays without it.
        EXPECT_EQ(scene.node.TestState(CNode::NS_COMPUTED), true);
    }
}

// The first Compute moves the marker from its initial value to 0, drops the mark for submitted
// batches and leaves the generator and its render buffers dirty.
TEST(CNodeCompute, FirstPassResetsTheMarkerAndTheSkin)
{
    SComputeScene scene;
    scene.node.SetState(CNode::NS_HAS_SKIN, true);
    scene.node.SetState(CNode::NS_BATCHES_SUBMITTED, true);
    scene.node.m_bStartFrameInSpine = false;
    // Fatal on failure, because the 0 expected after Compute means something only if the marker
    // started at its initial value.
    ASSERT_EQ(scene.node.m_nComputeMarker, CNode::knInitialComputeMarker);
    EXPECT_TRUE(scene.node.Compute(0));
    EXPECT_EQ(scene.node.m_nComputeMarker, 0);
    // The geometry pass got the dirty bits as they stood when it ran.
    EXPECT_EQ(scene.node.m_uLastState & (1u << CNode::NS_GEOMETRY_DIRTY), 1u << CNode::NS_GEOMETRY_DIRTY);
    // The bit was set before the call, so finding it clear shows that Compute withdrew it.
    EXPECT_FALSE(scene.node.TestState(CNode::NS_BATCHES_SUBMITTED));
    EXPECT_TRUE(scene.generator.AreRenderBuffersDirty());
    EXPECT_TRUE(scene.generator.IsDirty());
}

// Neither kind of node computes, but they differ in what stays pending. A hidden node keeps its
// dirty bits, so the work is still due when it is shown; a removed node loses them. Removal wins
// when both apply, as the last row shows.
TEST(CNodeCompute, RemovedOrHiddenNodesDoNotCompute)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bHidden;
        bool m_bRemoved;
        bool m_bBitsCleared;
    };
    const SCase aCases[] = {
        {"hidden", true, false, false},
        {"removed", false, true, true},
        {"hidden and removed", true, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SComputeScene scene;
        // The qualified call runs ZelNode's own SetHidden and bypasses an override in a derived
        // class.
        if (c.m_bHidden)
            scene.node.ZelNode::SetHidden(true);
        scene.node.SetState(CNode::NS_REMOVED, c.m_bRemoved);
        scene.node.SetState(CNode::NS_CHILDREN_DIRTY, true);
        EXPECT_FALSE(scene.node.Compute(0));
        EXPECT_EQ(scene.node.m_nSpinePasses, 0);
        // The structure bit is not set in this test; it is the one a new node starts with.
        EXPECT_EQ(scene.node.TestState(CNode::NS_STRUCTURE_DIRTY), !c.m_bBitsCleared);
        EXPECT_EQ(scene.node.TestState(CNode::NS_CHILDREN_DIRTY), !c.m_bBitsCleared);
    }
}

// Hiding the generator stops its nodes from computing, unless the generator has descendants. The
// node itself stays visible, so the result depends on the generator alone.
TEST(CNodeCompute, HiddenGeneratorComputesOnlyForItsDescendants)
{
    for (const bool bDescendants : {false, true})
    {
        SCOPED_TRACE(bDescendants);
        SComputeScene scene;
        scene.generator.ZelNode::SetHidden(true);
        scene.generator.SetHasDescendants(bDescendants);
        EXPECT_EQ(scene.node.Compute(0), bDescendants);
    }
}

// The counterpart of the "hidden" case above: the node is just as hidden, yet it computes, because
// its generator is marked fully hidden.
TEST(CNodeCompute, FullyHiddenGeneratorStillComputesItsHiddenNodes)
{
    // Geometry forces may be built from a subtree that nobody sees.
    SComputeScene scene;
    scene.generator.SetFullyHidden(true);
    scene.node.ZelNode::SetHidden(true);
    EXPECT_TRUE(scene.node.Compute(0));
}

// A message posted for a node before Compute must be gone afterwards, so that reports from an
// earlier computation do not outlive it.
TEST(CNodeCompute, ComputeWithdrawsTheNodesMessages)
{
    SComputeScene scene;
    SGenerationMessageQueue& queue = *scene.generator.GetMessageQueue();
    PostGenerationMessage(queue, 68, &scene.node);
    EXPECT_TRUE(scene.node.Compute(0));
    // The check reads the merged list, so the merge has to come first. Without it the list could
    // be empty just because nothing had been moved there yet.
    queue.Merge();
    EXPECT_TRUE(queue.m_merged.m_aEntries.empty());
}

// ComputeIfVisible does the spine pass and leaves the rest pending: it clears the structure and
// skin bits and sets the geometry and children bits for a later Compute.
TEST(CNodeCompute, ComputeIfVisibleRunsOnlyTheFirstPass)
{
    SComputeScene scene;
    scene.node.SetState(CNode::NS_HAS_SKIN, true);
    // Geometry and children start clean, so the set bits found at the end must come from the call.
    SetDirtyBits(scene.node, true, false);
    scene.node.SetState(CNode::NS_CHILDREN_DIRTY, false);
    scene.node.ComputeIfVisible();
    EXPECT_EQ(scene.node.m_nSpinePasses, 1);
    EXPECT_EQ(scene.node.m_nGeometryPasses, 0);
    EXPECT_FALSE(scene.node.TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_FALSE(scene.node.TestState(CNode::NS_HAS_SKIN));
    EXPECT_TRUE(scene.node.TestState(CNode::NS_GEOMETRY_DIRTY));
    EXPECT_TRUE(scene.node.TestState(CNode::NS_CHILDREN_DIRTY));

    // Clean, hidden or removed nodes are left alone.
    scene.node.ComputeIfVisible();
    // The first call cleared the structure bit, so the second had nothing to do and the counter
    // stays at 1.
    EXPECT_EQ(scene.node.m_nSpinePasses, 1);
    // Structure is made dirty again so that the removed bit is what holds the next call back.
    SetDirtyBits(scene.node, true, false);
    scene.node.SetState(CNode::NS_REMOVED, true);
    scene.node.ComputeIfVisible();
    EXPECT_EQ(scene.node.m_nSpinePasses, 1);
}

// The walk starts at the parent and reaches the child. Just the child asks for invalidation, so it
// becomes dirty while the parent stays clean.
TEST(CNodeCompute, InvalidateIfNeededReachesEveryNodeThatAsks)
{
    SComputeScene scene;
    auto child = std::make_unique<CComputeTestNode>();
    child->SetGenerator(&scene.generator);
    scene.node.AddChild(child.get(), true);
    child->m_bWantsInvalidation = true;
    SetDirtyBits(*child, false, false);
    SetDirtyBits(scene.node, false, false);

    // With false, even a node that asks for invalidation is left as it is.
    scene.node.InvalidateIfNeeded(false);
    EXPECT_FALSE(child->TestState(CNode::NS_STRUCTURE_DIRTY));
    scene.node.InvalidateIfNeeded(true);
    EXPECT_TRUE(child->TestState(CNode::NS_STRUCTURE_DIRTY));
    EXPECT_FALSE(scene.node.TestState(CNode::NS_STRUCTURE_DIRTY));
    // AddChild received a raw pointer and the test still owns the child, so it is destroyed here
    // while its parent and generator exist.
    child.reset();
}

// A changed common property must land in the slot for its position and leave the index of each
// other slot alone. For example, setting position 8 to 0.75 gives CE_SINK the value 0.75 and moves
// no other index.
TEST(CNodeCompute, ChangedCommonEditWritesOnlyItsOwnEntry)
{
    struct SCase
    {
        int m_nPosition;
        CNode::ECommonEdit m_eSlot;
    };
    const SCase aCases[] = {
        {0, CNode::CE_POSITION},  {1, CNode::CE_ROTATION},       {5, CNode::CE_X},
        {8, CNode::CE_SINK},      {10, CNode::CE_ANCHOR_X},      {16, CNode::CE_ANCHOR_ANGLE},
        {13, CNode::CE_ANCHOR_AXIS_X},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nPosition);
        SComputeScene scene;
        scene.MakeCommonBlock();
        // Gives the node one edit beforehand. For position 1 the change updates that existing
        // edit; for the other positions the edit is a bystander whose index must survive.
        scene.node.SetCommonEdit(CNode::CE_ROTATION, 0.125f);
        SetDirtyBits(scene.node, false, false);
        const auto anBefore = scene.node.m_anCommonEditIndex;

        scene.Common(c.m_nPosition)->SetReal(0.75);
        scene.node.Refresh();

        for (int s = 0; s < CNode::CE_COUNT; ++s)
        {
            // The slot under test is left out because its index may go from none to a new entry.
            if (s != c.m_eSlot)
            {
                EXPECT_EQ(scene.node.m_anCommonEditIndex[size_t(s)], anBefore[size_t(s)]) << s;
            }
        }
        EXPECT_FLOAT_EQ(scene.node.GetCommonEditValue(c.m_eSlot), 0.75f);
        // Both dirty bits were cleared above, so the structure bit comes from Refresh. A common
        // edit also marks the parent's geometry as changed.
        EXPECT_TRUE(scene.node.TestState(CNode::NS_STRUCTURE_DIRTY));
        EXPECT_TRUE(scene.node.TestState(CNode::NS_PARENT_GEOMETRY_CHANGED));
    }
}

// The number of children is stored through the integer side of the edit value, so it has to be
// read with GetInt rather than GetFloat.
TEST(CNodeCompute, NumberOfChildrenEditIsAnInteger)
{
    SComputeScene scene;
    scene.MakeCommonBlock();
    scene.Common(3)->SetInt(4);
    scene.node.Refresh();
    const std::int16_t nIndex = scene.node.m_anCommonEditIndex[CNode::CE_NUMBER_OF_CHILDREN];
    // A negative index means there is no edit, and as a size_t it would become a huge subscript,
    // so the test stops here.
    ASSERT_GE(nIndex, 0);
    EXPECT_EQ(scene.node.m_vecEdits[size_t(nIndex)].m_value.GetInt(), 4);
}

// Position 9 is the exception among the common properties: it switches a state bit of the node and
// adds nothing to the edit list, whichever way it is set.
TEST(CNodeCompute, AllowForcesEditSetsTheNodesFlag)
{
    SComputeScene scene;
    scene.MakeCommonBlock();
    scene.Common(9)->SetBool(true);
    scene.node.Refresh();
    EXPECT_TRUE(scene.node.TestState(CNode::NS_ALLOW_FORCES));
    scene.Common(9)->SetBool(false);
    scene.node.Refresh();
    EXPECT_FALSE(scene.node.TestState(CNode::NS_ALLOW_FORCES));
    EXPECT_TRUE(scene.node.m_vecEdits.empty());
}

// Settle() relies on this behaviour: while the suspend bit is on, Refresh neither records a
// changed property nor makes the node dirty.
TEST(CNodeCompute, SuspendedNodeIgnoresItsEdits)
{
    SComputeScene scene;
    scene.MakeCommonBlock();
    SetDirtyBits(scene.node, false, false);
    scene.node.SetState(CNode::NS_SUSPEND_UPDATE, true);
    scene.Common(5)->SetReal(2.0);
    scene.node.Refresh();
    EXPECT_TRUE(scene.node.m_vecEdits.empty());
    EXPECT_FALSE(scene.node.TestState(CNode::NS_STRUCTURE_DIRTY));
}

// A record finds its property by position, and the type of the record, not that of the property,
// decides how the value is stored. The four properties are therefore created in the order of the
// four templates.
TEST(CNodeCompute, RecordPropertiesBecomeParameterEdits)
{
    SComputeScene scene;
    scene.MakeCommonBlock();
    std::vector<SPropertyTemplate> aTemplates(4);
    aTemplates[0].m_nType = PT_REAL;
    aTemplates[1].m_nType = PT_INTEGER;
    aTemplates[2].m_nType = PT_BOOLEAN;
    aTemplates[3].m_nType = PT_REAL;
    aTemplates[3].m_uFlagsA = SPropertyTemplate::kA0ProfileCurve;
    // Counted before the properties are created, so record i expects the property created i places
    // after this point. Another property created in between would shift the match.
    const int nFirst = scene.node.GetPropertyCount();
    for (int i = 0; i < 4; ++i)
        aTemplates[size_t(i)].m_nPropertyPosition = nFirst + i;
    scene.node.SetTemplates(aTemplates);
    ZelProperty* pReal = scene.node.CreateProperty(QStringLiteral("Test:Real"), PT_REAL, 0);
    // An Integer record shown as a real keeps the whole part.
    ZelProperty* pInteger = scene.node.CreateProperty(QStringLiteral("Test:Integer"), PT_REAL, 0);
    // A Boolean record shown as the three-way choice keeps the choice's code.
    ZelProperty* pBoolean = scene.node.CreateProperty(QStringLiteral("Test:Boolean"), PT_INTEGER, 0);
    // Created fourth, to match the template that carries the profile curve flag.
    CSplineProperty* pSpline = CreateSplineProperty(&scene.node, QStringLiteral("Test:Spline"));
    scene.node.SetState(CNode::NS_OWN_PROPERTIES, true);
    scene.Settle();

    pReal->SetReal(1.5);
    pInteger->SetReal(-2.75);
    pBoolean->SetInt(2);
    pSpline->SetValue(0.5f);
    ZelBezierSpline curve;
    curve.SetPreset(4);
    pSpline->SetProfileCurve(curve);
    scene.node.Refresh();

    // The lambda returns a value, so it cannot use ASSERT macros, which return without one.
    // Raising a negative index to 0 avoids a huge subscript after the failure is reported. The
    // reference points into m_vecEdits, so Edit is called afresh after another Refresh.
    auto Edit = [&scene](int nRecord) -> const SNodeEdit& {
        const std::int16_t nIndex = scene.node.m_aParameters[size_t(nRecord)].m_nEditIndex;
        EXPECT_GE(nIndex, 0);
        return scene.node.m_vecEdits[size_t(std::max<std::int16_t>(nIndex, 0))];
    };
    EXPECT_FLOAT_EQ(Edit(0).m_value.GetFloat(), 1.5f);
    // The fraction is cut off towards zero: -2.75 becomes -2, where rounding or flooring would
    // give -3.
    EXPECT_EQ(Edit(1).m_value.GetInt(), -2);
    // Choice 2 must survive as 2; storing it as a plain boolean would turn it into 1.
    EXPECT_EQ(Edit(2).m_value.GetInt(), 2);
    EXPECT_FLOAT_EQ(Edit(3).m_value.GetFloat(), 0.5f);
    ASSERT_NE(Edit(3).m_pCurve, nullptr);
    // Preset 4 returns 0.3 for 0.3, which tells it apart from the constant-zero curve used next.
    EXPECT_FLOAT_EQ(Edit(3).m_pCurve->Evaluate(0.3f), 0.3f);

    // The constant-zero curve only replaces a curve the edit already has.
    curve.SetPreset(2);
    pSpline->SetProfileCurve(curve);
    scene.node.Refresh();
    ASSERT_NE(Edit(3).m_pCurve, nullptr);
    // The edit already had the preset 4 curve, so the zero curve takes its place instead of being
    // left out.
    EXPECT_TRUE(Edit(3).m_pCurve->IsConstantZero());
}

// The counterpart of the last step above: the edit itself is created, but with no earlier curve to
// replace, the constant-zero one is not stored.
TEST(CNodeCompute, ZeroCurveOfANewEditAddsNoCurve)
{
    SComputeScene scene;
    std::vector<SPropertyTemplate> aTemplates(1);
    aTemplates[0].m_uFlagsA = SPropertyTemplate::kA0ProfileCurve;
    // Position 0 fits because no common block is made here, so the spline is the first property of
    // the node.
    aTemplates[0].m_nPropertyPosition = 0;
    scene.node.SetTemplates(aTemplates);
    CSplineProperty* pSpline = CreateSplineProperty(&scene.node, QStringLiteral("Test:Spline"));
    scene.node.SetState(CNode::NS_OWN_PROPERTIES, true);
    scene.Settle();

    ZelBezierSpline curve;
    curve.SetPreset(2);
    pSpline->SetProfileCurve(curve);
    scene.node.Refresh();
    const std::int16_t nIndex = scene.node.m_aParameters[0].m_nEditIndex;
    ASSERT_GE(nIndex, 0);
    EXPECT_EQ(scene.node.m_vecEdits[size_t(nIndex)].m_pCurve, nullptr);
}

// A force parameter is tied to its property by pointer, not by template position. Refresh turns
// the changed property into an edit and stores its index in the parameter.
TEST(CNodeCompute, ForcePropertyBecomesAForceEdit)
{
    SComputeScene scene;
    scene.node.AddForceParameter(nullptr, true);
    CSplineProperty* pForce = CreateSplineProperty(&scene.node, QStringLiteral("Forces:Wind"));
    scene.node.GetForceParameters()[0].m_pNodeProperty = pForce;
    // Has to come after the property is bound and before its values are set, so that just the two
    // changes below count as edits.
    scene.Settle();

    pForce->SetValue(0.3f);
    pForce->SetEnabledCombo(2);
    scene.node.Refresh();
    const std::int32_t nIndex = scene.node.GetForceParameters()[0].m_nEditIndex;
    ASSERT_GE(nIndex, 0);
    EXPECT_FLOAT_EQ(scene.node.m_vecEdits[size_t(nIndex)].m_value.GetFloat(), 0.3f);
    // The combo choice is carried over unchanged as the override of the edit, beside the value.
    EXPECT_EQ(scene.node.m_vecEdits[size_t(nIndex)].m_nOverride, 2);
}

// Kinds count the common properties without the two switches at positions 4 and 9. Kind 3 is still
// position 3, but kind 4 is position 5, kind 8 is position 10 and kind 14 is position 16. Kinds
// outside 0 to 14 give null.
TEST(CNodeCompute, PrepareForEditingHandsOutTheCommonPropertyOfAKind)
{
    SComputeScene scene;
    // Before the block exists even a valid kind gives null.
    EXPECT_EQ(scene.node.PrepareForEditing(0), nullptr);
    scene.MakeCommonBlock();
    struct SCase
    {
        int m_nKind;
        const char* m_szKey;
    };
    const SCase aCases[] = {{0, "Common:Position"},    {3, "Common:Number of children"}, {4, "Common:X"},
                            {7, "Common:Sink"},        {8, "Common:Anchor:X"},           {14, "Common:Anchor:Angle"},
                            {15, nullptr},             {-1, nullptr}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nKind);
        ZelProperty* pProperty = scene.node.PrepareForEditing(c.m_nKind);
        if (c.m_szKey == nullptr)
        {
            EXPECT_EQ(pProperty, nullptr);
        }
        else
        {
            EXPECT_EQ(pProperty, scene.node.FindProperty(QString::fromLatin1(c.m_szKey)));
        }
        // A suspend bit left on would make the node ignore the edits that follow.
        EXPECT_FALSE(scene.node.TestState(CNode::NS_SUSPEND_UPDATE));
    }
}

// The gates read different bits. IsDrawable(false) needs a valid position and a skin but ignores
// visibility, IsVisibleCandidate needs position and visibility but ignores the skin, and the
// remaining three need just a valid position. The removed bit closes them all.
TEST(CNodeCompute, DrawingGatesReadTheStateBits)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bValid;
        bool m_bSkin;
        bool m_bRemoved;
        bool m_bVisible;
        bool m_bDrawable;
        bool m_bCandidate;
        bool m_bAlive;
    };
    const SCase aCases[] = {
        {"placed with skin", true, true, false, true, true, true, true},
        {"without skin", true, false, false, true, false, true, true},
        {"not placed", false, true, false, true, false, false, false},
        {"removed", true, true, true, true, false, false, false},
        {"not visible", true, true, false, false, true, false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        SComputeScene scene;
        scene.node.SetState(CNode::NS_VALID_POSITION, c.m_bValid);
        scene.node.SetState(CNode::NS_HAS_SKIN, c.m_bSkin);
        scene.node.SetState(CNode::NS_REMOVED, c.m_bRemoved);
        scene.node.SetState(CNode::NS_VISIBLE, c.m_bVisible);
        EXPECT_EQ(scene.node.IsDrawable(false), c.m_bDrawable);
        EXPECT_EQ(scene.node.IsVisibleCandidate(), c.m_bCandidate);
        EXPECT_EQ(scene.node.IsPlacedAndAlive(), c.m_bAlive);
        EXPECT_EQ(scene.node.IsValid(), c.m_bAlive);
        EXPECT_EQ(scene.node.IsActiveInHierarchy(false), c.m_bAlive);
    }
}

// Shows which gates look upwards. The child keeps its own bits throughout; just the parent and the
// generator change.
TEST(CNodeCompute, AncestorsGateDrawingAndActivity)
{
    SComputeScene scene;
    auto child = std::make_unique<CComputeTestNode>();
    child->SetGenerator(&scene.generator);
    scene.node.AddChild(child.get(), true);
    for (CNode* pNode : {static_cast<CNode*>(&scene.node), static_cast<CNode*>(child.get())})
    {
        pNode->SetState(CNode::NS_VALID_POSITION, true);
        pNode->SetState(CNode::NS_HAS_SKIN, true);
        pNode->SetState(CNode::NS_VISIBLE, true);
    }
    EXPECT_TRUE(child->IsDrawable(true));
    EXPECT_TRUE(child->AreAncestorsVisible());
    EXPECT_TRUE(child->IsActiveInHierarchy(false));

    // A stopped extension only hands growth on.
    scene.node.SetState(CNode::NS_STOPPED, true);
    scene.node.SetState(CNode::NS_EXTENSION, true);
    EXPECT_TRUE(child->IsActiveInHierarchy(false));
    // Without the extension bit, a stopped parent makes its child inactive.
    scene.node.SetState(CNode::NS_EXTENSION, false);
    EXPECT_FALSE(child->IsActiveInHierarchy(false));
    scene.node.SetState(CNode::NS_STOPPED, false);

    scene.node.SetState(CNode::NS_VISIBLE, false);
    EXPECT_FALSE(child->IsDrawable(true));
    // The argument decides whether ancestors count: with false the invisible parent does not
    // matter.
    EXPECT_TRUE(child->IsDrawable(false));
    EXPECT_FALSE(child->AreAncestorsVisible());

    // The parent is still invisible here, yet passing true gives an active child, so activity
    // depends on neither the visibility of the parent nor, with true, on the hidden generator.
    scene.generator.ZelNode::SetHidden(true);
    EXPECT_FALSE(child->IsActiveInHierarchy(false));
    EXPECT_TRUE(child->IsActiveInHierarchy(true));
    EXPECT_FALSE(child->IsAncestorSelectedForDraw());
    child.reset();
}

// Selecting the generator is enough; the node itself is never selected here.
TEST(CNodeCompute, SelectedNodeOrGeneratorIsSelectedForDraw)
{
    SComputeScene scene;
    EXPECT_FALSE(scene.node.IsAncestorSelectedForDraw());
    scene.generator.SetSelected(true);
    EXPECT_TRUE(scene.node.IsAncestorSelectedForDraw());
}

// The flags of a changed property decide what follows: kA6InvalidateNode makes structure and
// geometry dirty, kA7InvalidateGeometry just geometry, and kC3DisplayOnly hides the selection
// outline without dirtying anything. Without NS_OWN_PROPERTIES the flags have no effect.
TEST(CNodeCompute, OwnPropertyFlagsReplaceRebuildOrNoteADisplayChange)
{
    struct SCase
    {
        const char* m_szName;
        std::uint8_t m_uFlagsA;
        std::uint8_t m_uFlagsC;
        bool m_bOwnProperties;
        bool m_bStructureDirty;
        bool m_bGeometryDirty;
        bool m_bOutlineShown;
    };
    const SCase aCases[] = {
        {"re-place", SPropertyTemplate::kA6InvalidateNode, 0, true, true, true, true},
        {"rebuild", SPropertyTemplate::kA7InvalidateGeometry, 0, true, false, true, true},
        {"display only", 0, SPropertyTemplate::kC3DisplayOnly, true, false, false, false},
        {"not being edited", SPropertyTemplate::kA6InvalidateNode, SPropertyTemplate::kC3DisplayOnly, false, false,
         false, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CCaptureConsoleApp app;
        // The outline state belongs to the model, so this test needs a real one, which
        // SComputeScene does not have.
        CTreeModel model;
        CComputeTestNode templateNode;
        CGenerator generator(&model, &templateNode);
        CComputeTestNode node;
        node.SetGenerator(&generator);
        std::vector<SPropertyTemplate> aTemplates(1);
        aTemplates[0].m_nType = PT_REAL;
        aTemplates[0].m_uFlagsA = c.m_uFlagsA;
        aTemplates[0].m_uFlagsC = c.m_uFlagsC;
        // The count before creation is the position the next property will get.
        aTemplates[0].m_nPropertyPosition = node.GetPropertyCount();
        node.SetTemplates(aTemplates);
        ZelProperty* pProperty = node.CreateProperty(QStringLiteral("Test:Real"), PT_REAL, 0);
        node.SetState(CNode::NS_OWN_PROPERTIES, c.m_bOwnProperties);
        SetDirtyBits(node, false, false);
        pProperty->SetReal(0.5);
        node.ApplyOwnPropertyFlags();
        EXPECT_EQ(node.TestState(CNode::NS_STRUCTURE_DIRTY), c.m_bStructureDirty);
        EXPECT_EQ(node.TestState(CNode::NS_GEOMETRY_DIRTY), c.m_bGeometryDirty);
        EXPECT_EQ(model.IsSelectionOutlineShown(), c.m_bOutlineShown);
        // Detaches the node while the generator and its model are still alive.
        node.SetGenerator(nullptr);
    }
}
