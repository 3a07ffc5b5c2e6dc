/*
 * Checks how a node keeps its edits and shows them through the common edit properties.
 * SetCommonEdit stores a value in the edit list and its index in a slot; creating and syncing the
 * properties displays those values, and deleting the properties leaves the edits alone. The last
 * tests cover curve parameters, which are reached by list position, and asset choices without a
 * library.
 */
#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/TestNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CNodeEdits, CreateMakesTheSeventeenCommonPropertiesInOrder)
{
    CTestNode node;
    node.CreateCommonEditProperties(node.GetPropertyTemplates());
    ASSERT_EQ(node.GetPropertyCount(), CNode::knCommonEditPropertyCount);
    EXPECT_EQ(node.GetProperty(0)->GetName(), QStringLiteral("Common:Position"));
    EXPECT_EQ(node.GetProperty(3)->GetType(), PT_INTEGER);
    EXPECT_EQ(node.GetProperty(4)->GetName(), QStringLiteral("Common:Clear node edits"));
    // The editor name differs from the key, so code that looks a property up must not mix the two.
    EXPECT_EQ(node.GetProperty(9)->GetEditorName(), QStringLiteral("Forces:Forces:Allow"));
    EXPECT_EQ(node.GetProperty(16)->GetName(), QStringLiteral("Common:Anchor:Angle"));

    // A second call finds the block and adds nothing.
    node.CreateCommonEditProperties(node.GetPropertyTemplates());
    EXPECT_EQ(node.GetPropertyCount(), CNode::knCommonEditPropertyCount);
}

TEST(CNodeEdits, SyncShowsEditsWithoutMarkingThemChanged)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_X, 0.5f);
    SNodeEdit children;
    children.m_value.SetInt(4);
    node.m_vecEdits.push_back(children);
    // The CE_X edit already took entry 0, so the edit pushed by hand is entry 1.
    node.m_anCommonEditIndex[CNode::CE_NUMBER_OF_CHILDREN] = 1;
    node.CreateCommonEditProperties(node.GetPropertyTemplates());
    node.SyncCommonEditProperties(node.GetPropertyTemplates());

    EXPECT_EQ(node.GetProperty(5)->GetFloat(), 0.5f);
    EXPECT_EQ(node.GetProperty(3)->GetInt(), 4);
    EXPECT_EQ(node.GetProperty(6)->GetFloat(), 0.0f);
    // No edit exists for this switch; it shows that the node allows forces by default.
    EXPECT_TRUE(node.GetProperty(9)->GetBool());
    // A property left marked as changed would be taken for a new edit at the next Refresh.
    for (int i : {0, 3, 5, 6, 16})
        EXPECT_FALSE(node.GetProperty(i)->IsChanged()) << i;
}

// The properties are just a view: deleting them must not lose the value or its index.
TEST(CNodeEdits, DeleteLeavesNoPropertiesAndKeepsEdits)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_Y, 2.0f);
    node.CreateCommonEditProperties(node.GetPropertyTemplates());
    node.DeleteCommonEditProperties();
    EXPECT_EQ(node.GetPropertyCount(), 0);
    EXPECT_FALSE(node.TestState(CNode::NS_OWN_PROPERTIES));
    ASSERT_EQ(node.GetEdits().size(), 1u);
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_Y), 0);
}

// Indices must be reset together with the list, or they would refer to edits that are gone.
TEST(CNodeEdits, ClearNodeEditsEmptiesEditsAndUndeletesTheNode)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_X, 1.0f);
    node.SetCommonEdit(CNode::CE_SINK, 3.0f);
    node.SetState(CNode::NS_DELETED, true);
    node.ClearNodeEdits();
    EXPECT_TRUE(node.GetEdits().empty());
    for (int nSlot = 0; nSlot < CNode::CE_COUNT; ++nSlot)
        EXPECT_EQ(node.GetCommonEditIndex(CNode::ECommonEdit(nSlot)), -1);
    EXPECT_FALSE(node.TestState(CNode::NS_DELETED));
}

// Position 4 acts as a button: its action clears the edits instead of storing a value.
TEST(CNodeEdits, ClearNodeEditsPropertyResetsTheNode)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_Z, 1.0f);
    node.CreateCommonEditProperties(node.GetPropertyTemplates());
    ASSERT_TRUE(node.IsActionProperty(node.GetProperty(4)));
    node.OnPropertyAction(node.GetProperty(4));
    EXPECT_TRUE(node.GetEdits().empty());
}

// Offsets scale with the factor, so 0.5 becomes 1.0 and -1.5 becomes -3.0, while the rotation
// stays at 10.
TEST(CNodeEdits, SetCommonEditsScalesOffsetEditsOnly)
{
    CTestNode node;
    node.SetCommonEdit(CNode::CE_X, 0.5f);
    node.SetCommonEdit(CNode::CE_ANCHOR_Z, -1.5f);
    node.SetCommonEdit(CNode::CE_ROTATION, 10.0f);
    node.SetCommonEdits(2.0f, QStringLiteral("Scale"));
    EXPECT_EQ(node.GetCommonEditValue(CNode::CE_X), 1.0f);
    EXPECT_EQ(node.GetCommonEditValue(CNode::CE_ANCHOR_Z), -3.0f);
    EXPECT_EQ(node.GetCommonEditValue(CNode::CE_ROTATION), 10.0f);
}

// The selection request is refused outright, so no properties are created either.
TEST(CNodeEdits, SelectionOutsideNodeEditingLeavesTheNodeUnselected)
{
    CCaptureConsoleApp app;
    CTestNode node;
    node.SetSelected(true);
    EXPECT_FALSE(node.IsSelected());
    EXPECT_EQ(node.GetPropertyCount(), 0);
}

// An index outside the list is ignored and does not grow it; the same call works once entry 0
// exists.
TEST(CNodeEdits, SetCurveParameterIgnoresEntriesOutsideTheList)
{
    CTestNode node;
    node.SetCurveParameter(0, true, 2.0f, nullptr);
    node.SetCurveParameter(-1, true, 2.0f, nullptr);
    EXPECT_TRUE(node.GetForceParameters().empty());
    node.GetForceParameters().resize(1);
    node.SetCurveParameter(0, true, 2.5f, nullptr);
    EXPECT_EQ(node.GetForceParameters()[0].m_fBase, 2.5f);
    EXPECT_EQ(node.GetForceParameters()[0].m_uSwitch, 1);
}

// With no forces to bind to, both entries go.
TEST(CNodeEdits, RebindDropsEntriesWithoutAForce)
{
    CTestNode node;
    node.GetForceParameters().resize(2);
    node.RebindCurveParameters({});
    EXPECT_TRUE(node.GetForceParameters().empty());
}

// A missing library is reported as text, and the call still returns.
TEST(CNodeEdits, RefreshAssetChoicesWithoutLibraryReportsAndKeepsGoing)
{
    CCaptureConsoleApp app;
    CTestNode node;
    node.RefreshAssetChoices(true);
    EXPECT_NE(app.TakeText().find("Failed to get assets."), std::string::npos);
}
