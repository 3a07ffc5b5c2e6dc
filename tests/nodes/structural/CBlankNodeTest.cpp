/*
 * Pins down the blank node, which computes a start frame on its parent but never counts as validly
 * placed. Most tests build a bare node and check its identity, its single placeholder property,
 * its toolbar group and its two property filters. The placement test hangs it on a start node that
 * has no model, runs ComputeSpine on parent and child in that order, and captures console output
 * to show that the refusal is silent.
 */
#include "nodes/structural/CBlankNode.h"

#include "framework/ZelProperty.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/structural/StartNodeTestModel.h"
#include "tests/support/GuidBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace StartNodeTests;

namespace
{
} // namespace

TEST(CBlankNode, IdentityOfTheBlankType)
{
    CBlankNode blank;
    EXPECT_EQ(blank.GetTypeKey().toStdString(), "Blank");
    EXPECT_EQ(blank.GetDisplayName().toStdString(), "Blank");
    EXPECT_TRUE(HasBytes(blank.GetClassId(), {0x0d, 0xea, 0x43, 0xe8, 0x9b, 0x28, 0xe3, 0x4a, 0x88, 0xc0, 0x16, 0x58,
                                              0xcc, 0x1e, 0xa2, 0xde}));
    EXPECT_TRUE(HasBytes(blank.GetGeneratorClassId(), {0x1d, 0x6e, 0x2b, 0x9d, 0xd4, 0x48, 0x5e, 0x45, 0x86, 0x12,
                                                       0x01, 0x99, 0x2e, 0x35, 0x86, 0x02}));
    // Three equal components of 165 / 255 make a neutral grey with full alpha.
    EXPECT_EQ(blank.GetEditorColor(nullptr), (std::array<float, 4>{0.64705884f, 0.64705884f, 0.64705884f, 1.0f}));
    ASSERT_EQ(blank.GetSeedNames().size(), 1u);
    EXPECT_EQ(blank.GetSeedNames()[0].toStdString(), "Random Seeds:Base");
    EXPECT_NE(blank.GetSeedCounter(0), nullptr);
    std::unique_ptr<CNode> pClone(blank.Clone());
    EXPECT_NE(dynamic_cast<CBlankNode*>(pClone.get()), nullptr);
}

TEST(CBlankNode, TemplateHoldsThePlaceholderCurve)
{
    CBlankNode blank;
    ASSERT_EQ(blank.GetPropertyTemplates().size(), 1u);
    const SPropertyTemplate& record = blank.GetPropertyTemplates()[0];
    EXPECT_EQ(record.m_strKey.toStdString(), "Example:Placeholder");
    EXPECT_EQ(record.m_nType, PT_REAL);
    EXPECT_EQ(record.m_defaultValue.GetFloat(), 1.0f);
    EXPECT_EQ(record.m_defaultVariance.GetFloat(), 0.0f);
    EXPECT_EQ(record.m_fMinimum, 0.0f);
    // The largest finite float, so the property has in effect no upper limit, while the minimum
    // stops it at 0.
    EXPECT_EQ(record.m_fMaximum, 3.4028235e38f);
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA5ValueRow));
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA4VarianceButton));
    // The property offers a parent curve but no profile curve; the preset number below belongs to
    // the parent curve.
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA1ParentCurve));
    EXPECT_FALSE(record.HasA(SPropertyTemplate::kA0ProfileCurve));
    EXPECT_EQ(record.m_nParentCurvePreset, 1);
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA6InvalidateNode));
    EXPECT_TRUE(record.HasA(SPropertyTemplate::kA7InvalidateGeometry));
    // No seed slot is assigned, although the node does have one seed name at index 0. The
    // reference node's property uses slot 0 instead.
    EXPECT_EQ(record.m_nSeedSlot, -1);
    EXPECT_EQ(blank.GetPropertyOrder(), std::vector<int>{0});
}

TEST(CBlankNode, ToolbarHasTheExampleGroup)
{
    CBlankNode blank;
    // Starts with three default groups and must end with one, which proves that the call replaces
    // the list's contents and does not append to them.
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups(3);
    blank.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 1u);
    EXPECT_EQ(aGroups[0].m_strLabel.toStdString(), "Example");
    // The pattern is the prefix of the node's only property key, "Example:Placeholder"; renaming
    // the key's group means changing both.
    EXPECT_EQ(aGroups[0].m_strPattern.toStdString(), "Example:");
    EXPECT_TRUE(aGroups[0].m_strIcon.isEmpty());
    EXPECT_TRUE(aGroups[0].m_strHelp.isEmpty());
}

TEST(CBlankNode, FiltersHideForcesAndTheChildCount)
{
    CBlankNode blank;
    ZelProperty* pForce = blank.CreateProperty(QStringLiteral("Forces:Wind"), PT_REAL, 0);
    ZelProperty* pChildren = blank.CreateProperty(QStringLiteral("Common:Number of children"), PT_INTEGER, 0);
    ZelProperty* pPosition = blank.CreateProperty(QStringLiteral("Common:Position"), PT_REAL, 0);
    // The force is stopped by both filters, the child count only by IsPropertyShown. The position
    // passes that second filter here, whereas a reference node hides it there.
    EXPECT_FALSE(blank.IsPropertyVisible(pForce, nullptr, false, false));
    EXPECT_TRUE(blank.IsPropertyVisible(pChildren, nullptr, false, false));
    EXPECT_FALSE(blank.IsPropertyShown(pForce));
    EXPECT_FALSE(blank.IsPropertyShown(pChildren));
    EXPECT_TRUE(blank.IsPropertyShown(pPosition));
}

TEST(CBlankNode, NeverReportsAValidPosition)
{
    CCaptureConsoleApp app;
    CStartNode root;
    root.SetParameter(CStartNode::R_RADIUS, FloatParameter(10.0f));
    // The parent's disc must exist before the blank node computes its own start on it.
    root.ComputeSpine();
    // Declared after the root, so it is destroyed first, while its parent still exists.
    CBlankNode blank;
    root.AddChild(&blank, true);
    blank.SetAbsoluteStartPercent(0.5f);
    blank.ComputeSpine();
    EXPECT_FALSE(blank.HasValidPosition());
    // The start frame was computed all the same.
    EXPECT_EQ(blank.GetStartPosition(), root.GetPositionAt(0.5f, 0.0f));
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matSecond;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    // A false result keeps children from attaching to the blank node, even though its own start
    // position is known.
    EXPECT_FALSE(blank.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matSecond, fValue, fRadius, nullptr,
                                          0, nullptr, true));
    // Refusing is normal behaviour for this type, so nothing may be written to the console.
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CBlankNode, GeometryPassMarksTheGeometryBuilt)
{
    CBlankNode blank;
    // Needs neither a parent nor a computed spine: the mark is raised on a bare node.
    blank.BuildGeometry(0);
    EXPECT_TRUE(blank.TestState(CNode::NS_HAS_SKIN));
}
