/*
 * Runs the handle layout of three node kinds on lists cut to a chosen length, and checks both the
 * console warning and the name of the last handle left. Each case creates the handles behind two
 * entries already in the list, resizes the list, then lays it out again. Creation has to come
 * before the resize, since the layout works on the shortened list.
 */
#include "nodes/LeafManipulators.h"

#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/card/CCardNode.h"
#include "nodes/leafmesh/CLeafMeshNode.h"
#include "nodes/SManipulatorHandleList.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(LeafManipulators, AShortListKeepsTheHandlesBeforeItsEndAndSaysWhereItEnded)
{
    enum EKind
    {
        Card,
        LeafMesh,
        Batch
    };
    struct SCase
    {
        EKind m_eKind;
        int m_nLength; // of the list the layout finds, the node's handles starting at index 2
        const char* m_szLastName;
        std::string m_strWarning;
    };
    // With length 3 the card has one handle of its own, at index 2; the layout names it "Up
    // rotation", then asks for index 3 of a list of 3, hence "[3 of 3]".
    const SCase aCases[] = {
        {Card, 3, "Up rotation", "<warning>[INTERNAL WARNING]Node manipulator out of bounds [3 of 3].\n"},
        // The placement handles name the node instead.
        {Card, 7, "Position", "<warning>[INTERNAL WARNING]Node manipulator out of bounds [Card, 7].\n"},
        {Card, 8, "Rotation", ""},
        {LeafMesh, 6, "Size", "<warning>[INTERNAL WARNING]Node manipulator out of bounds [6 of 6].\n"},
        {LeafMesh, 9, "Position", "<warning>[INTERNAL WARNING]Node manipulator out of bounds [Leaf Mesh, 9].\n"},
        {Batch, 7, "Right rotation", "<warning>[INTERNAL WARNING]Node manipulator out of bounds [7 of 7].\n"},
        {Batch, 13, "Curl", ""},
        // Without the node's first handle there is nothing to lay out.
        {Card, 2, nullptr, ""},
        {Batch, 2, nullptr, ""},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_eKind) + " " + std::to_string(c.m_nLength));
        CCaptureConsoleApp app;
        std::unique_ptr<CNode> pNode;
        if (c.m_eKind == Card)
            pNode = std::make_unique<CCardNode>();
        else if (c.m_eKind == LeafMesh)
            pNode = std::make_unique<CLeafMeshNode>();
        else
            pNode = std::make_unique<CBatchedLeafNode>();
        SManipulatorHandleList handles;
        handles.m_aHandles.resize(2);
        pNode->CreateManipulators(handles);
        // Creation prints nothing, so any text found after the layout comes from the layout.
        EXPECT_EQ(app.TakeText(), "");
        handles.m_aHandles.resize(std::size_t(c.m_nLength));
        if (c.m_eKind == Batch)
            static_cast<CBatchedLeafNode&>(*pNode).LayoutManipulators(handles);
        else
            pNode->UpdateManipulators();
        EXPECT_EQ(app.TakeText(), c.m_strWarning);
        // At length 2 the last entry is one of the two placed there before creation, so its name
        // is not checked.
        if (c.m_szLastName != nullptr)
        {
            EXPECT_EQ(handles.m_aHandles.back().m_strName, QString::fromLatin1(c.m_szLastName));
        }
    }
}
