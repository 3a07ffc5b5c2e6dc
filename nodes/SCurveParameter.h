#pragma once

#include <cstdint>

class CForceObject;
class CNode;
class CSplineProperty;
class ZelBezierSpline;

// A node's record for one force that acts on its generator: the generator's strength and curve
// for the force, the node's edit of them and, while the node is being edited, its own property.
struct SCurveParameter
{
    CSplineProperty* m_pNodeProperty = nullptr; // owned by the node's property container
    float m_fBase = 0.0f;
    CForceObject* m_pForce = nullptr;     // not owned
    ZelBezierSpline* m_pCurve = nullptr;  // the generator's curve; not owned
    std::int32_t m_nEditIndex = -1;
    std::uint8_t m_uSwitch = 0;

    // The entry acts on the node: the edit's override, or the generator's switch, and the node
    // allows forces. Knockout forces only when asked for.
    bool IsEnabledForNode(const CNode& node, bool bIncludeKnockout) const;
    // As IsEnabledForNode, and the force itself is switched on.
    bool IsActiveForNode(const CNode& node, bool bIncludeKnockout) const;
    // As IsActiveForNode, and the force aligns with a strength above 0.
    bool IsEnabled(const CNode& node, bool bIncludeKnockout) const;
    // (base + edit) x (curve + edit curve) at fX, times the force's animation profile at fTime
    // when fTime is not negative.
    float Evaluate(float fX, const CNode& node, float fTime) const;
    std::uint8_t GetSwitch() const { return m_uSwitch; }
};
