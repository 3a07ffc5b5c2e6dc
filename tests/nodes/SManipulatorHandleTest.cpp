/*
 * Checks the defaults of a manipulator handle, when it counts as targeted, and how nodes add to a
 * shared handle list. A node notes the list's size when its CreateManipulators runs, so its index
 * depends on what was added before it and goes stale once the list is cleared.
 */
#include "nodes/SManipulatorHandle.h"

#include "framework/ZelDisplayObject.h"
#include "nodes/SManipulatorHandleList.h"
#include "tests/nodes/ProbeNode.h"

#include <gtest/gtest.h>

using NodeBaseTests::CProbeNode;

TEST(SManipulatorHandle, StartsWithTheRecordDefaults)
{
    const SManipulatorHandle handle;
    EXPECT_EQ(handle.m_nKind, 0);
    EXPECT_EQ(handle.m_pNode, nullptr);
    EXPECT_EQ(handle.m_dValue, 0.0);
    EXPECT_EQ(handle.m_matFrame, SMatrix3x3());
    EXPECT_EQ(handle.m_vecPosition, SVector3());
    EXPECT_FLOAT_EQ(handle.m_fSize, 0.0f);
    EXPECT_FLOAT_EQ(handle.m_afDragFactors[0], 1.0f);
    EXPECT_FLOAT_EQ(handle.m_afDragFactors[1], 1.0f);
    EXPECT_EQ(handle.m_uActive, 0);
    // Unset targets are -1 because 0 is a valid target.
    EXPECT_EQ(handle.m_nTarget, -1);
    EXPECT_EQ(handle.m_nSecondTarget, -1);
    EXPECT_TRUE(handle.m_strName.isEmpty());
    EXPECT_EQ(handle.m_nColorCode, 2);
    EXPECT_FLOAT_EQ(handle.m_afRange[1], 0.0f);
    EXPECT_FLOAT_EQ(handle.m_fDragScale, 1.0f);
    EXPECT_EQ(handle.m_dDragStart, -1.0);
    EXPECT_FALSE(handle.IsTargeted());
}

TEST(SManipulatorHandle, IsTargetedByEitherTargetOrADragObject)
{
    CProbeNode dragged;
    // Any one of the three links is enough. The case with target 0 guards against testing the
    // index for non-zero, which would miss the first target.
    struct SCase
    {
        const char* pszName;
        std::int32_t nTarget;
        std::int32_t nSecondTarget;
        bool bDragObject;
        bool bTargeted;
    };
    const SCase aCases[] = {
        {"none", -1, -1, false, false},
        {"target 0", 0, -1, false, true},
        {"second target 5", -1, 5, false, true},
        {"drag object", -1, -1, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        SManipulatorHandle handle;
        handle.m_nTarget = c.nTarget;
        handle.m_nSecondTarget = c.nSecondTarget;
        handle.m_pDragObject = c.bDragObject ? &dragged : nullptr;
        EXPECT_EQ(handle.IsTargeted(), c.bTargeted);
    }
}

TEST(SManipulatorHandle, ListClearsAndNodesRecordWhereTheirHandlesStart)
{
    SManipulatorHandleList handles;
    handles.m_aHandles.resize(3);
    // A name and some drag points give Clear handles with contents of their own to drop.
    handles.m_aHandles[0].m_strName = QStringLiteral("Roll");
    handles.m_aHandles[1].m_aDragPoints.resize(4);
    CProbeNode node;
    node.CreateManipulators(handles);
    // Three handles were in the list beforehand, so this node's would start at index 3.
    EXPECT_EQ(node.GetManipulatorHandleIndex(), 3);
    handles.Clear();
    EXPECT_EQ(handles.GetCount(), 0);
    // The index is refreshed by calling CreateManipulators again, not by Clear.
    node.CreateManipulators(handles);
    EXPECT_EQ(node.GetManipulatorHandleIndex(), 0);
}
