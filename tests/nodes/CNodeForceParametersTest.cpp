/*
 * Checks how a node keeps its list of force parameters and what each entry's switch, strength and
 * edit do to it. The tests attach probe forces to a probe node, then look at the stored entries,
 * at the spline property made for an entry, and at the node's dirty flag. The knockout test also
 * reads back the query that the probe force recorded, so it covers both the verdict and what the
 * force was asked.
 */
#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "nodes/ForceEvaluation.h"
#include "tests/nodes/ProbeNode.h"

#include <gtest/gtest.h>

using NodeBaseTests::CProbeForce;
using NodeBaseTests::CProbeNode;
using NodeBaseTests::SProbeForceEvaluator;

TEST(CNode, AddForceParameterAppendsAndMakesThePropertyWhileEdited)
{
    CProbeNode node;
    CProbeForce gravity(1);
    gravity.SetName(QStringLiteral("Gravity"));
    node.AddForceParameter(&gravity, true);
    ASSERT_EQ(node.GetForceParameters().size(), 1u);
    EXPECT_EQ(node.GetForceParameters()[0].m_pForce, &gravity);
    EXPECT_EQ(node.GetForceParameters()[0].m_uSwitch, 1);
    EXPECT_EQ(node.GetForceParameters()[0].m_nEditIndex, -1);
    EXPECT_EQ(node.GetForceParameters()[0].m_pNodeProperty, nullptr);

    // Adding a force makes a property once common editing is enabled; the entry added earlier kept
    // a null one. The same force may be added twice and gets a second entry, at index 1.
    node.EnableCommonEditProperties();
    node.AddForceParameter(&gravity, false);
    CSplineProperty* pProperty = node.GetForceParameters()[1].m_pNodeProperty;
    ASSERT_NE(pProperty, nullptr);
    EXPECT_EQ(pProperty->GetName(), QStringLiteral("Forces:Gravity"));
    EXPECT_EQ(pProperty->GetEditorName(), QStringLiteral("Forces:Forces:Gravity"));
    EXPECT_FLOAT_EQ(pProperty->GetBaseValue(), 0.0f);
    ASSERT_NE(pProperty->GetProfileCurve(), nullptr);
    EXPECT_TRUE(pProperty->GetProfileCurve()->IsConstantZero());
    EXPECT_TRUE(pProperty->HasOption(CSplineProperty::kProfileCurveInUse));
    EXPECT_TRUE(pProperty->HasOption(CSplineProperty::kHasEnableSwitch));
    EXPECT_TRUE(pProperty->HasOption(CSplineProperty::kHasEnabledCombo));
    EXPECT_FALSE(pProperty->HasOption(CSplineProperty::kVarianceInUse));

    // The pointer taken before the rename is read again afterwards, so renaming has to change the
    // property in place and not replace it.
    node.RenameForceParameter(1, QStringLiteral("Wind"));
    EXPECT_EQ(pProperty->GetName(), QStringLiteral("Forces:Wind"));
    EXPECT_EQ(pProperty->GetEditorName(), QStringLiteral("Forces:Forces:Wind"));
    // Index 5 is past the two entries. The call has to be harmless; there is no result to compare.
    node.RenameForceParameter(5, QStringLiteral("Nothing"));
}

TEST(CNode, ForcePropertyShowsTheNodesEdit)
{
    CProbeNode node;
    CProbeForce knockout(knForceTypeKnockout);
    knockout.SetName(QStringLiteral("Cut"));
    node.AddForceParameter(&knockout, true);
    ZelPropertyValue value;
    value.SetFloat(0.4f);
    node.GetForceParameters()[0].m_nEditIndex = node.AddEdit(value, SNodeEdit::knOverrideOff);
    node.EnableCommonEditProperties();
    // The entry was added before editing was enabled and so has no property yet. It is made by
    // hand here, after the edit is attached, so that it can pick up 0.4 and the override.
    node.CreateForceParameterProperty(node.GetForceParameters()[0]);
    CSplineProperty* pProperty = node.GetForceParameters()[0].m_pNodeProperty;
    ASSERT_NE(pProperty, nullptr);
    EXPECT_FLOAT_EQ(pProperty->GetBaseValue(), 0.4f);
    EXPECT_EQ(pProperty->GetEnabledCombo(), 2);
    // Knockout forces have no profile along the node.
    EXPECT_FALSE(pProperty->HasOption(CSplineProperty::kProfileCurveInUse));
}

// The dirty flag stays set once raised, so the two calls that must leave it clear come first:
// entry 0 is switched off and entry 7 does not exist. Entry 1 is switched on and raises it.
TEST(CNode, ApplyCurveOverrideInvalidatesOnlyWhereTheForceActs)
{
    CProbeNode node;
    CProbeForce force(1);
    node.AddForceParameter(&force, false);
    node.AddForceParameter(&force, true);
    node.SetState(CNode::NS_STRUCTURE_DIRTY, false);
    node.ApplyCurveOverride(0);
    EXPECT_FALSE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
    node.ApplyCurveOverride(7);
    EXPECT_FALSE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
    node.ApplyCurveOverride(1);
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
}

TEST(CNode, KnockoutForcesRemoveOnlyWithStrength)
{
    SProbeForceEvaluator evaluator;
    struct SCase
    {
        const char* pszName;
        std::int32_t nType;
        float fBase;
        float fForceX;
        bool bPasses;
    };
    const SCase aCases[] = {
        {"knockout hits", knForceTypeKnockout, 1.0f, 1.0f, false},
        {"knockout misses", knForceTypeKnockout, 1.0f, -1.0f, true},
        {"knockout without strength", knForceTypeKnockout, 0.0f, 1.0f, true},
        {"other forces do not knock out", 1, 1.0f, 1.0f, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CProbeNode node;
        CProbeForce force(c.nType);
        force.m_vecForce = SVector3(c.fForceX, 0.0f, 0.0f);
        node.AddForceParameter(&force, true);
        node.GetForceParameters()[0].m_fBase = c.fBase;
        node.SetStartPosition(SVector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(node.PassesKnockoutForces(), c.bPasses);
        // A force that takes part is asked once, at the node's start position and with direction
        // +Y, whereas the bending code passes the growth axis. The other cases are judged by the
        // verdict alone.
        if (c.nType == knForceTypeKnockout && c.fBase > 0.0f)
        {
            ASSERT_EQ(force.m_aQueries.size(), 1u);
            EXPECT_EQ(force.m_aQueries[0].m_nMode, 2);
            EXPECT_EQ(force.m_aQueries[0].m_vecPosition, SVector3(1.0f, 2.0f, 3.0f));
            EXPECT_EQ(force.m_aQueries[0].m_vecDirection, SVector3(0.0f, 1.0f, 0.0f));
        }
    }
}

// The non-geometry force is added first, so the search has to go past it to find mesh 3. Mesh 4
// belongs to that force and must not count. Clearing NS_ALLOW_FORCES turns the answer for mesh 3
// to false although the entry is unchanged.
TEST(CNode, IsForceAffectedFindsActiveGeometryForcesOfTheMesh)
{
    CProbeNode node;
    CProbeForce geometry(knForceTypeGeometry);
    geometry.m_pMesh->SetInt(3);
    CProbeForce other(1);
    other.m_pMesh->SetInt(4);
    node.AddForceParameter(&other, true);
    node.AddForceParameter(&geometry, true);
    EXPECT_TRUE(node.IsForceAffected(3));
    EXPECT_FALSE(node.IsForceAffected(4));
    node.SetState(CNode::NS_ALLOW_FORCES, false);
    EXPECT_FALSE(node.IsForceAffected(3));
}
