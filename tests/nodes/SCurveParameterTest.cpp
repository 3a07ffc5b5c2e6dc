/*
 * Checks when a force's curve parameter applies to a node and what value it yields. Three queries
 * build on each other: IsEnabledForNode weighs switch, edit and node state, IsActiveForNode also
 * needs the force switched on, and IsEnabled also needs an align strength. The node's edit is
 * found through m_nEditIndex, both for the override and for the value.
 */
#include "nodes/SCurveParameter.h"

#include "framework/ZelBezierSpline.h"
#include "nodes/ForceEvaluation.h"
#include "tests/nodes/ProbeNode.h"

#include <gtest/gtest.h>

#include <memory>

using NodeBaseTests::CProbeForce;
using NodeBaseTests::CProbeNode;

TEST(SCurveParameter, IsEnabledForNodeWeighsSwitchOverrideAndAllowForces)
{
    struct SCase
    {
        const char* pszName;
        std::int32_t nType;
        bool bSwitch;
        // An edit of 0 leaves the decision to the switch, 1 forces the parameter on and 2 forces
        // it off. A node that does not allow forces beats even a forced on.
        int nOverride; // -1: no edit
        bool bAllowForces;
        bool bIncludeKnockout;
        bool bEnabled;
    };
    const SCase aCases[] = {
        {"switch on", 1, true, -1, true, false, true},
        {"switch off", 1, false, -1, true, false, false},
        {"override on beats the switch", 1, false, 1, true, false, true},
        {"override off beats the switch", 1, true, 2, true, false, false},
        {"no override keeps the switch", 1, true, 0, true, false, true},
        {"forces not allowed", 1, true, 1, false, false, false},
        {"knockout left out", knForceTypeKnockout, true, -1, true, false, false},
        {"knockout asked for", knForceTypeKnockout, true, -1, true, true, true},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CProbeNode node;
        CProbeForce force(c.nType);
        SCurveParameter parameter;
        parameter.m_pForce = &force;
        parameter.m_uSwitch = c.bSwitch ? 1 : 0;
        if (c.nOverride >= 0)
            parameter.m_nEditIndex = node.AddEdit(ZelPropertyValue(), std::int16_t(c.nOverride));
        node.SetState(CNode::NS_ALLOW_FORCES, c.bAllowForces);
        EXPECT_EQ(parameter.IsEnabledForNode(node, c.bIncludeKnockout), c.bEnabled);
        // GetSwitch reports the stored switch, whatever the override decided.
        EXPECT_EQ(parameter.GetSwitch(), c.bSwitch ? 1 : 0);
    }
}

TEST(SCurveParameter, ActiveNeedsTheForceSwitchedOnAndEnabledAnAlignStrength)
{
    CProbeNode node;
    CProbeForce force(1, false);
    SCurveParameter parameter;
    parameter.m_pForce = &force;
    parameter.m_uSwitch = 1;
    EXPECT_TRUE(parameter.IsEnabledForNode(node, false));
    EXPECT_FALSE(parameter.IsActiveForNode(node, false));
    force.m_pEnabled->SetBool(true);
    EXPECT_TRUE(parameter.IsActiveForNode(node, false));
    EXPECT_FALSE(parameter.IsEnabled(node, false));
    force.m_pAlignStrength->SetReal(0.5);
    EXPECT_TRUE(parameter.IsEnabled(node, false));

    // With no force set the answers are false, even when knockout forces are asked for.
    SCurveParameter empty;
    EXPECT_FALSE(empty.IsEnabledForNode(node, true));
    EXPECT_FALSE(empty.IsActiveForNode(node, true));
}

TEST(SCurveParameter, EvaluateScalesBasePlusEditByTheCurves)
{
    CProbeNode node;
    CProbeForce force(1);
    ZelBezierSpline half(0.5f, 0.0f, 0.5f, 0.0f);
    SCurveParameter parameter;
    parameter.m_pForce = &force;
    parameter.m_fBase = 2.0f;
    // The parameter holds a plain pointer, so the spline has to outlive it.
    parameter.m_pCurve = &half;
    EXPECT_NEAR(parameter.Evaluate(0.3f, node, -1.0f), 1.0f, 1e-6f);

    ZelPropertyValue offset;
    offset.SetFloat(0.5f);
    parameter.m_nEditIndex = node.AddEdit(offset);
    // The edit's offset joins the base before the curve scales it: (2 + 0.5) * 0.5 = 1.25.
    EXPECT_NEAR(parameter.Evaluate(0.3f, node, -1.0f), 1.25f, 1e-6f);
    node.Edits()[0].m_pCurve = std::make_unique<ZelBezierSpline>(0.25f, 0.0f, 0.25f, 0.0f);
    // The two curves are added, not multiplied: 2.5 * (0.5 + 0.25) = 1.875.
    EXPECT_NEAR(parameter.Evaluate(0.3f, node, -1.0f), 1.875f, 1e-6f);
    // A force without an animation profile does not change with time.
    EXPECT_NEAR(parameter.Evaluate(0.3f, node, 0.5f), 1.875f, 1e-6f);
}
