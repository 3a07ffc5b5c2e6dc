#include "nodes/card/CCardNode.h"

#include "nodes/SManipulatorHandleList.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/LeafMeshTestNodes.h"
#include "tests/nodes/TestNode.h"
#include "tests/support/ManipulatorExpect.h"
#include "tests/support/MatrixExpect.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

namespace
{
// A card of a given size at a given place on its parent.
class CHandleCard : public CCardNode
{
public:
    using CCardNode::m_fSize;
    using CCardNode::m_vecPosition;
    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_vecStartPosition;
};

// The four arcs of a card of size 2: the handle unit o is 1.
const SArcExpectation kaCardArcs[4] = {
    {"Up rotation", -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, 0},
    {"Right rotation", -1, 2.0f, 2.45f, 25.0f, 49, -500.0f, 0},
    {"Out rotation", -1, 2.0f, 2.45f, 25.0f, 49, 500.0f, 0},
    {"Size", CCardNode::R_LEAVES_SIZE, 2.6f, 3.05f, 12.0f, 23, 100.0f, 1},
};
} // namespace

TEST(CCardNodeManipulators, RingsFollowTheCardSizeAroundItsAttachment)
{
    CCaptureConsoleApp app;
    LeafMeshTests::CLeafTestParent parent;
    CHandleCard card;
    card.m_fSize = 2.0f;
    card.m_fAbsoluteStartPercent = 0.5f;
    parent.AddChild(&card, true);
    SManipulatorHandleList handles;
    handles.m_aHandles.resize(1);
    card.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 7);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(kaCardArcs[i].m_szLabel);
        const SManipulatorHandle& handle = handles.m_aHandles[std::size_t(1 + i)];
        ExpectArcHandle(handle, kaCardArcs[i], &card);
        EXPECT_FLOAT_EQ(handle.m_fSize, 1.0f);
        EXPECT_FLOAT_EQ(handle.m_fWidth, 0.05f);
        ExpectVectorNear(handle.m_vecPosition, SVector3(0.0f, 0.0f, 5.0f));
    }

    // Position: a drag along the 10-long parent; Rotation: an arc about it (the parent answers radius 0).
    const SManipulatorHandle& position = handles.m_aHandles[5];
    EXPECT_EQ(position.m_strName, QStringLiteral("Position"));
    EXPECT_EQ(position.m_nKind, SManipulatorHandle::knKindForceMarker);
    EXPECT_FLOAT_EQ(position.m_fSize, 0.25f);
    EXPECT_FLOAT_EQ(position.m_afDragFactors[0], 300.0f);
    EXPECT_FLOAT_EQ(position.m_afDragFactors[1], 500.0f);
    ExpectVectorNear(position.m_vecPosition, SVector3(0.0f, 0.0f, 5.0f));
    ExpectVectorNear(position.m_vecSecondPoint, SVector3(0.0f, 0.0f, 6.0f));
    const SManipulatorHandle& rotation = handles.m_aHandles[6];
    EXPECT_EQ(rotation.m_strName, QStringLiteral("Rotation"));
    EXPECT_EQ(rotation.m_nKind, SManipulatorHandle::knKindNode);
    EXPECT_FLOAT_EQ(rotation.m_afArcRadii[0], 0.0f);
    EXPECT_FLOAT_EQ(rotation.m_afArcRadii[1], 0.25f);
    EXPECT_NEAR(rotation.m_afArcAngles[0], 2.3561945f, 1e-6f);
    EXPECT_NEAR(rotation.m_afArcAngles[1], 3.9269908f, 1e-6f);
    EXPECT_EQ(rotation.m_nArcSegments, 90);
    EXPECT_FLOAT_EQ(rotation.m_afDragFactors[0], -500.0f);
    EXPECT_EQ(app.TakeText(), "");
    parent.RemoveChild(&card, true);
}

TEST(CCardNodeManipulators, WithoutParentLengthTheArcsCentreOnTheOrigin)
{
    CCaptureConsoleApp app;
    CTestNode parent; // answers no length
    CHandleCard card;
    card.m_vecPosition = SVector3(4.0f, 5.0f, 6.0f);
    card.m_vecStartPosition = SVector3(1.0f, 2.0f, 3.0f);
    parent.AddChild(&card, true);
    SManipulatorHandleList handles;
    card.CreateManipulators(handles);
    ASSERT_EQ(handles.GetCount(), 6);
    for (int i = 0; i < 4; ++i)
        ExpectVectorNear(handles.m_aHandles[std::size_t(i)].m_vecPosition, SVector3());
    // A parent that gives no attachment leaves the placement handles at the card's start, turning
    // on the ring a card of size 1 gets without a parent radius.
    ExpectVectorNear(handles.m_aHandles[4].m_vecPosition, SVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(handles.m_aHandles[5].m_afArcRadii[0], 0.375f);
    EXPECT_FLOAT_EQ(handles.m_aHandles[5].m_afArcRadii[1], 0.5f);
    parent.RemoveChild(&card, true);
}
