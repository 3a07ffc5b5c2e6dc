/*
 * Checks the property arcs that a branch node writes into a list of manipulator handles: their
 * labels, target records, radii, drag factors and places. CreateManipulators adds the arcs behind
 * the entries already in the list. UpdateManipulators takes no list and rewrites those same
 * entries in place, so the tests change a setting or the node's kind, refresh, and read the list
 * they passed earlier. The last test covers the cases with no arcs and a list too short for them.
 */
#include "nodes/branch/CBranchNode.h"

#include "nodes/SHandDrawnRecord.h"
#include "nodes/SManipulatorHandleList.h"
#include "tests/support/BranchSkinSetup.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Opens the hand-drawn record to the tests, which switch a branch between drawn and grown by
// setting and resetting that pointer.
class CHandleBranch : public CBranchNode
{
public:
    using CNode::m_pHandDrawn;

    CHandleBranch()
    {
        // Five points over a length of 4 stand one unit apart. The second is therefore at (0, 0,
        // 1), where the spine arcs are expected.
        GetLevelZero().m_vSpinePoints = StraightSpine(5, 4.0f, 0.5f, 0.5f);
        SetState(NS_VALID_POSITION, true);
    }
};
} // namespace

TEST(CBranchNodeManipulators, SixPropertyArcsNearTheStart)
{
    CBranchNode parent;
    CHandleBranch node;
    parent.AddChild(&node, true);
    SManipulatorHandleList handles;
    // Two entries already in the list make the arcs start at index 2, so six arcs bring the count
    // to 8.
    handles.m_aHandles.resize(2);
    node.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 8);
    EXPECT_FALSE(node.AreManipulatorsOutOfDate());
    struct SExpected
    {
        const char* m_szLabel;
        int m_nRecord;
        float m_fInner;
        int m_nSegments;
        float m_fDivisor;
        std::uint8_t m_uMeasure;
    };
    const SExpected aExpected[] = {
        {"Start angle", CBranchNode::R_SPINE_ORIENTATION_START_ANGLE, 2.8f, 39, -500.0f, 1},
        {"Start angle", CBranchNode::R_SPINE_ORIENTATION_START_ANGLE, 2.8f, 39, -500.0f, 1},
        {"Noise (late)", CBranchNode::R_SPINE_NOISE_LATE_AMOUNT, 3.4f, 11, 500.0f, 1},
        {"Gravity", CBranchNode::R_SPINE_SHAPE_GRAVITY, 3.775f, 11, 500.0f, 1},
        {"Length (relative to length of parent)", CBranchNode::R_SPINE_LENGTH_OF_PARENT, 2.95f, 9, 500.0f, 1},
        {"Radius (relative to parent)", CBranchNode::R_SKIN_RADIUS_OF_PARENT, 0.95f, 19, 50.0f, 0},
    };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(2 + i)];
        EXPECT_EQ(handle.m_nKind, 4);
        EXPECT_EQ(handle.m_pNode, &node);
        EXPECT_EQ(handle.m_strName, QString::fromLatin1(aExpected[i].m_szLabel));
        EXPECT_EQ(handle.m_nTarget, aExpected[i].m_nRecord);
        EXPECT_FLOAT_EQ(handle.m_afArcRadii[0], aExpected[i].m_fInner);
        EXPECT_EQ(handle.m_nArcSegments, aExpected[i].m_nSegments);
        EXPECT_FLOAT_EQ(handle.m_afDragFactors[0], aExpected[i].m_fDivisor);
        EXPECT_EQ(handle.m_uMeasure, aExpected[i].m_uMeasure);
        EXPECT_FLOAT_EQ(handle.m_afArcAngles[0], -handle.m_afArcAngles[1]);
        // Not prepared for editing: the arcs change no property.
        EXPECT_EQ(handle.m_pProperty, nullptr);
    }
    // The spine arcs sit on the second spine point even though their frame comes from 20 %.
    for (int i = 0; i < 5; ++i)
        ExpectVectorNear(handles.m_aHandles[std::size_t(2 + i)].m_vecPosition, SVector3(0, 0, 1), 1e-6f);
    EXPECT_FLOAT_EQ(handles.m_aHandles[6].m_fSize, 1.0f);
    EXPECT_FLOAT_EQ(handles.m_aHandles[7].m_fSize, 0.5f);

    // An absolute length switches the fifth arc at the next refresh.
    SetSetting(node, CBranchNode::R_SPINE_LENGTH_ABSOLUTE, 2.0f);
    // The refresh finds the list from the earlier call. Index 6 is 2 + 4, the fifth arc, and it
    // changes its record, label, divisor and measure together.
    node.UpdateManipulators();
    EXPECT_EQ(handles.m_aHandles[6].m_nTarget, CBranchNode::R_SPINE_LENGTH_ABSOLUTE);
    EXPECT_EQ(handles.m_aHandles[6].m_strName, QStringLiteral("Length (absolute amount)"));
    EXPECT_FLOAT_EQ(handles.m_aHandles[6].m_afDragFactors[0], 1.0f);
    EXPECT_EQ(handles.m_aHandles[6].m_uMeasure, 0);
}

TEST(CBranchNodeManipulators, HandDrawnBranchHasNoArcsAndAStaleListIsNotOverrun)
{
    CHandleBranch node;
    node.m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    SManipulatorHandleList handles;
    handles.m_aHandles.resize(3);
    // The drawn record suppresses the arcs, so the count stays at 3 and the last entry keeps its
    // kind of 0.
    node.CreateManipulators(handles);
    EXPECT_EQ(handles.GetCount(), 3);
    EXPECT_EQ(handles.m_aHandles[2].m_nKind, 0);

    node.UpdateManipulators();
    EXPECT_FALSE(node.AreManipulatorsOutOfDate());

    // Back to grown with two more handles listed after it: the arcs that fit are written, the
    // rest refused, and the list stays as long as it was.
    handles.m_aHandles.resize(5);
    node.m_pHandDrawn.reset();
    // Only indices 3 and 4 are free for six arcs. Both take a start angle arc, the first two in
    // order, and the node stays out of date because four arcs found no room.
    node.UpdateManipulators();
    EXPECT_EQ(handles.GetCount(), 5);
    EXPECT_EQ(handles.m_aHandles[3].m_strName, QStringLiteral("Start angle"));
    EXPECT_EQ(handles.m_aHandles[4].m_strName, QStringLiteral("Start angle"));
    EXPECT_TRUE(node.AreManipulatorsOutOfDate());

    CHandleBranch bare;
    // A spine of one point has no second point to carry the arcs, so nothing is added.
    bare.GetLevelZero().m_vSpinePoints.resize(1);
    SManipulatorHandleList none;
    bare.CreateManipulators(none);
    EXPECT_EQ(none.GetCount(), 0);
}
