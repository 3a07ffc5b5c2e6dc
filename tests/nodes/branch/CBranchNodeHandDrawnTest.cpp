/*
 * Checks what switching a branch to hand-drawn does to its start edits and its force setting. A
 * small subclass plants edits directly in the node's storage, and the tests read them back through
 * GetCommonEditValue after calling SetHandDrawn.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelProperty.h"
#include "nodes/SNodeEdit.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// A branch whose start was turned and moved by hand.
class CEditedBranch : public CBranchNode
{
public:
    using CNode::m_vecEdits;

    // Appends the edit and points the slot at it by index, so the push must come first. Indices
    // are 16-bit, and setting a slot twice leaves the older edit in the vector, unreferenced.
    void SetCommonEdit(ECommonEdit eSlot, float fValue)
    {
        SNodeEdit edit;
        edit.m_value.SetFloat(fValue);
        m_vecEdits.push_back(edit);
        m_anCommonEditIndex[eSlot] = std::int16_t(m_vecEdits.size() - 1);
    }
};
} // namespace

TEST(CBranchNodeHandDrawn, DrawingDropsTheStartEditsAndForcesUnlessKept)
{
    for (const bool bKeepForces : {false, true})
    {
        SCOPED_TRACE(bKeepForces);
        CCaptureConsoleApp app;
        CEditedBranch node;
        // Creates the properties first, so that the lookup below can find the forces switch.
        node.CreateCommonEditProperties(node.GetPropertyTemplates());
        ZelProperty* pAllow = node.FindProperty(QStringLiteral("Forces:Allow forces"));
        ASSERT_NE(pAllow, nullptr);
        pAllow->SetBool(true);
        node.SetCommonEdit(CNode::CE_ROTATION, 0.25f);
        node.SetCommonEdit(CNode::CE_POSITION, 0.5f);

        node.SetHandDrawn(true, SVector3(), SMatrix3x3(), 1.0f, bKeepForces);
        EXPECT_EQ(pAllow->GetBool(), bKeepForces);
        // A dropped edit reads as 0, whether or not forces are kept.
        EXPECT_EQ(node.GetCommonEditValue(CNode::CE_ROTATION), 0.0f);
        EXPECT_EQ(node.GetCommonEditValue(CNode::CE_POSITION), 0.0f);
        EXPECT_NE(node.GetHandDrawnRecord(), nullptr);
    }
}

TEST(CBranchNodeHandDrawn, SwitchingOffKeepsTheEdits)
{
    CCaptureConsoleApp app;
    CEditedBranch node;
    node.SetCommonEdit(CNode::CE_ROTATION, 0.25f);
    node.SetHandDrawn(false, SVector3(), SMatrix3x3(), 1.0f, false);
    EXPECT_EQ(node.GetCommonEditValue(CNode::CE_ROTATION), 0.25f);
}
