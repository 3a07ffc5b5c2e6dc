/*
 * Checks a node's edit entries and the property helpers around them. Edits sit in one list on the
 * node; parameters, force parameters and common edits refer to them by index, with -1 for none.
 * CompactEdits removes entries that change nothing and renumbers the others, so the tests plant
 * entries at known positions and then check both the list and the indices. The other tests cover
 * template and override queries, the property name map, curve evaluation without a generator, and
 * copying properties between nodes by key.
 */
#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "tests/nodes/ProbeNode.h"

#include <gtest/gtest.h>

#include <memory>

using NodeBaseTests::CProbeForce;
using NodeBaseTests::CProbeNode;

namespace
{
ZelPropertyValue FloatValue(float fValue)
{
    ZelPropertyValue value;
    value.SetFloat(fValue);
    return value;
}

ZelPropertyValue IntValue(std::int32_t nValue)
{
    ZelPropertyValue value;
    value.SetInt(nValue);
    return value;
}
} // namespace

TEST(CNode, RealParameterEditOfZeroIsDroppedByCompaction)
{
    CProbeNode node;
    SNodeParameter& parameter = node.m_aParameters[CProbeNode::REAL];
    parameter.m_base = FloatValue(2.5f);
    // AddEdit returns the position of the new entry, and the parameter uses the entry only once
    // that index is stored in it.
    parameter.m_nEditIndex = std::int16_t(node.AddEdit(FloatValue(-0.5f)));
    // The edit is added to the base, 2.5 - 0.5 = 2.0, which is why an edit of 0 has no effect and
    // can be dropped.
    EXPECT_FLOAT_EQ(parameter.GetFloat(node.GetEdits()), 2.0f);

    node.CompactEdits();
    // The first pass shows that an entry with an effect survives; the second differs only in the
    // value 0.
    EXPECT_EQ(node.GetEdits().size(), 1u);
    node.Edits()[0].m_value = FloatValue(0.0f);
    node.CompactEdits();
    EXPECT_TRUE(node.GetEdits().empty());
    // The index has to be reset with the entry, or it would point into an empty list.
    EXPECT_EQ(parameter.m_nEditIndex, -1);
    EXPECT_FLOAT_EQ(parameter.GetFloat(node.GetEdits()), 2.5f);
}

TEST(CNode, CompactEditsMovesLaterIndicesDown)
{
    CProbeNode node;
    // Entry 0 has no effect and goes, so entry 1 slides to position 0. INTEGER has to follow,
    // because its old index 1 would lie past the end of the shortened list.
    node.m_aParameters[CProbeNode::REAL].m_nEditIndex = std::int16_t(node.AddEdit(FloatValue(0.0f)));
    node.m_aParameters[CProbeNode::INTEGER].m_nEditIndex = std::int16_t(node.AddEdit(IntValue(3)));
    node.CompactEdits();
    ASSERT_EQ(node.GetEdits().size(), 1u);
    EXPECT_EQ(node.m_aParameters[CProbeNode::REAL].m_nEditIndex, -1);
    EXPECT_EQ(node.m_aParameters[CProbeNode::INTEGER].m_nEditIndex, 0);
    EXPECT_EQ(node.GetEdits()[0].m_value.GetInt(), 3);
}

TEST(CNode, CompactEditsKeepsOnlyEntriesThatChangeSomething)
{
    // Entries are numbered by the order in which they are added, so moving an add call changes the
    // numbers in the comments and expectations below.
    CProbeNode node;
    CProbeForce force(1);
    // Adding the same force twice gives two records, one to carry the override flag and one to go
    // without it.
    node.AddForceParameter(&force, true);
    node.AddForceParameter(&force, true);

    // 0: spline with a zero value but a real curve (kept); 1: spline with the zero curve (dropped)
    const int nSpline = node.AddEdit(FloatValue(0.0f));
    node.Edits()[size_t(nSpline)].m_pCurve = std::make_unique<ZelBezierSpline>(0.2f, 0.0f, 0.4f, 0.0f);
    node.m_aParameters[CProbeNode::SPLINE].m_nEditIndex = std::int16_t(nSpline);
    const int nZeroCurve = node.AddEdit(FloatValue(0.0f));
    node.Edits()[size_t(nZeroCurve)].m_pCurve = std::make_unique<ZelBezierSpline>();
    // Having a curve object is not enough to keep an entry; this one has a curve and is still
    // dropped.
    node.Edits()[size_t(nZeroCurve)].m_pCurve->SetPreset(2);
    node.m_aParameters[CProbeNode::REAL].m_nEditIndex = std::int16_t(nZeroCurve);
    // 2: Boolean code 0 (dropped); 3: force with an override (kept); 4: force without one (dropped)
    node.m_aParameters[CProbeNode::BOOLEAN].m_nEditIndex = std::int16_t(node.AddEdit(IntValue(0)));
    // With a value of 0, only knOverrideOff keeps this entry; the next one lacks the flag and is
    // dropped.
    node.GetForceParameters()[0].m_nEditIndex = node.AddEdit(FloatValue(0.0f), SNodeEdit::knOverrideOff);
    node.GetForceParameters()[1].m_nEditIndex = node.AddEdit(FloatValue(0.0f));
    // 5: Number of children 2 (kept); 6: X of 0 (dropped); 7: Y of 0.25 (kept)
    node.SetCommonEditIndex(CNode::CE_NUMBER_OF_CHILDREN, std::int16_t(node.AddEdit(IntValue(2))));
    node.SetCommonEdit(CNode::CE_X, 0.0f);
    node.SetCommonEdit(CNode::CE_Y, 0.25f);

    node.CompactEdits();
    ASSERT_EQ(node.GetEdits().size(), 4u);
    // The kept entries 0, 3, 5 and 7 close up to 0, 1, 2 and 3 in their old order, and each
    // owner's index must match.
    EXPECT_EQ(node.m_aParameters[CProbeNode::SPLINE].m_nEditIndex, 0);
    EXPECT_EQ(node.m_aParameters[CProbeNode::REAL].m_nEditIndex, -1);
    EXPECT_EQ(node.m_aParameters[CProbeNode::BOOLEAN].m_nEditIndex, -1);
    EXPECT_EQ(node.GetForceParameters()[0].m_nEditIndex, 1);
    EXPECT_EQ(node.GetForceParameters()[1].m_nEditIndex, -1);
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_NUMBER_OF_CHILDREN), 2);
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_X), -1);
    EXPECT_EQ(node.GetCommonEditIndex(CNode::CE_Y), 3);
    // Reading the value through the new index shows that entry and index moved together.
    EXPECT_FLOAT_EQ(node.GetCommonEditY(), 0.25f);
}

TEST(CNode, TemplateIndexAndOverriddenQueriesReadTheRecords)
{
    CProbeNode node;
    // The answer -1 covers both a record without a template index and an index outside the
    // records, such as -1 or RECORD_COUNT, the first one past the end.
    EXPECT_EQ(node.GetTemplatePropertyIndex(CProbeNode::INTEGER), 3);
    EXPECT_EQ(node.GetTemplatePropertyIndex(CProbeNode::REAL), -1);
    EXPECT_EQ(node.GetTemplatePropertyIndex(-1), -1);
    EXPECT_EQ(node.GetTemplatePropertyIndex(CProbeNode::RECORD_COUNT), -1);

    // Unedited parameters are overridden only where the node type says the custom value is.
    EXPECT_FALSE(node.IsParameterOverridden(CProbeNode::BOOLEAN));
    node.m_nOverriddenCustomId = 7;
    EXPECT_TRUE(node.IsParameterOverridden(CProbeNode::BOOLEAN));
    EXPECT_FALSE(node.IsParameterOverridden(CProbeNode::REAL));
    // An edit index alone makes REAL overridden, whatever the custom id says.
    node.m_aParameters[CProbeNode::REAL].m_nEditIndex = std::int16_t(node.AddEdit(FloatValue(1.0f)));
    EXPECT_TRUE(node.IsParameterOverridden(CProbeNode::REAL));
    EXPECT_FALSE(node.IsParameterOverridden(99));
}

TEST(CNode, BuildPropertyNameMapEntersEveryKey)
{
    CProbeNode node;
    // A leftover key shows that the map is emptied before it is filled; otherwise it would survive
    // and the size would be one too high.
    node.GetPropertyNameMap()[QStringLiteral("Stale")] = 12;
    node.BuildPropertyNameMap();
    const std::map<QString, int>& mapNames = node.GetPropertyNameMap();
    EXPECT_EQ(mapNames.size(), size_t(CProbeNode::RECORD_COUNT));
    EXPECT_EQ(mapNames.at(QStringLiteral("Probe:Spline")), int(CProbeNode::SPLINE));
    EXPECT_EQ(mapNames.count(QStringLiteral("Stale")), 0u);
}

TEST(CNode, EvaluateParameterCurveWithoutGeneratorIsZero)
{
    CProbeNode node;
    // Without a generator the result is a plain 0.
    EXPECT_FLOAT_EQ(node.EvaluateParameterCurve(0.5f, CProbeNode::SPLINE), 0.0f);
}

TEST(CNode, CopyGeometrySettingsCopiesSplinesWhole)
{
    CProbeNode from;
    CProbeNode to;
    CSplineProperty* pFrom = CreateSplineProperty(&from, QStringLiteral("Geometry:Radius"));
    CSplineProperty* pTo = CreateSplineProperty(&to, QStringLiteral("Geometry:Radius"));
    pFrom->SetValue(0.75f);
    pFrom->SetVariance(0.125f);
    // Comes before GetProfileCurve, whose result is dereferenced at once.
    pFrom->EnsureProfileCurve();
    pFrom->GetProfileCurve()->SetPreset(3);
    CNode::CopyGeometrySettings(&from, &to, QStringLiteral("Geometry:Radius"));
    EXPECT_FLOAT_EQ(pTo->GetBaseValue(), 0.75f);
    EXPECT_FLOAT_EQ(pTo->GetVariance(), 0.125f);
    ASSERT_NE(pTo->GetProfileCurve(), nullptr);
    // The curves are compared by content, not by pointer; the comparison result is checked against
    // 1.
    EXPECT_EQ(*pTo->GetProfileCurve() == *pFrom->GetProfileCurve(), 1);
    // Checked first because front() on an empty container is undefined.
    ASSERT_FALSE(pTo->GetParentCurves().empty());
    EXPECT_EQ(pTo->GetParentCurves().front() == pFrom->GetParentCurves().front(), 1);

    // A plain integer property has no variance or curves, so only its value is carried over.
    ZelProperty* pPlainFrom = from.CreateProperty(QStringLiteral("Geometry:Type"), PT_INTEGER, 0);
    ZelProperty* pPlainTo = to.CreateProperty(QStringLiteral("Geometry:Type"), PT_INTEGER, 0);
    pPlainFrom->SetInt(3);
    CNode::CopyGeometrySettings(&from, &to, QStringLiteral("Geometry:Type"));
    EXPECT_EQ(pPlainTo->GetInt(), 3);
    // A key only one side has copies nothing.
    CNode::CopyGeometrySettings(&from, &to, QStringLiteral("Geometry:Missing"));
}
