/*
 * Decides whether a force acts on a node and how strongly. The three tests nest, each adding a
 * condition to the one before it. Evaluate consults none of them, so it returns a strength even
 * for a switched-off entry.
 */
#include "nodes/SCurveParameter.h"

#include "framework/ZelBezierSpline.h"
#include "nodes/CNode.h"
#include "nodes/ForceEvaluation.h"
#include "scene/forces/CForceObject.h"

bool SCurveParameter::IsEnabledForNode(const CNode& node, bool bIncludeKnockout) const
{
    if (m_pForce == nullptr)
        return false;
    if (!bIncludeKnockout && m_pForce->GetForceType() == knForceTypeKnockout)
        return false;
    bool bOn = m_uSwitch != 0;
    const std::vector<SNodeEdit>& aEdits = node.GetEdits();
    if (m_nEditIndex >= 0 && m_nEditIndex < int(aEdits.size()))
    {
        const std::int16_t nOverride = aEdits[size_t(m_nEditIndex)].m_nOverride;
        // An override that is neither on nor off keeps the generator's switch: switch 0 with on
        // gives true, switch 1 with off gives false.
        bOn = nOverride == SNodeEdit::knOverrideOn || (nOverride != SNodeEdit::knOverrideOff && bOn);
    }
    return bOn && node.TestState(CNode::NS_ALLOW_FORCES);
}

bool SCurveParameter::IsActiveForNode(const CNode& node, bool bIncludeKnockout) const
{
    return m_pForce != nullptr && IsForceSwitchedOn(*m_pForce) && IsEnabledForNode(node, bIncludeKnockout);
}

bool SCurveParameter::IsEnabled(const CNode& node, bool bIncludeKnockout) const
{
    // The null test inside IsActiveForNode must run first, since m_pForce is dereferenced here.
    return IsActiveForNode(node, bIncludeKnockout) && GetForceAlignStrength(*m_pForce) > 0.0f;
}

float SCurveParameter::Evaluate(float fX, const CNode& node, float fTime) const
{
    float fStrength = m_fBase;
    const ZelBezierSpline* pOffset = nullptr;
    const std::vector<SNodeEdit>& aEdits = node.GetEdits();
    if (m_nEditIndex >= 0 && m_nEditIndex < int(aEdits.size()))
    {
        const SNodeEdit& edit = aEdits[size_t(m_nEditIndex)];
        // Added before the curve scales it: base 0.5, edit 0.25 and curve value 0.5 give 0.375.
        fStrength += edit.m_value.GetFloat();
        pOffset = edit.m_pCurve.get();
    }
    // A parameter whose generator gave it no curve is not shaped along the node.
    if (m_pCurve != nullptr)
        fStrength *= m_pCurve->Evaluate(fX, pOffset);
    // Time 0 still applies the profile.
    if (fTime >= 0.0f && m_pForce != nullptr)
        fStrength *= EvaluateForceAnimationProfile(*m_pForce, fTime);
    return fStrength;
}
