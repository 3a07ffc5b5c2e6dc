/*
 * Switches the bone count between whole and fractional and sets up the wind curves.
 * UpdateBonesForm changes the generator's property and reports whether anything changed, so its
 * callers refresh the property bar or reload the nodes only when needed. UpdatePropertyModes does
 * the same for a node with its own properties. GetBonesSetting then reads the value in the
 * generator's form, for BuildBones to use.
 */
#include "nodes/subdiv/CSubDivNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"

#include <cfloat>
#include <cmath>

// Wind weight resets and the form of "Physics:Bones", which follows "Physics:Bone style": a fixed
// bone count is whole, a count per length unit may be fractional.

namespace
{
constexpr int knSubDivModePresetMax = 1;

bool SubDivRelativeBones(CNode::PropertyList& aProperties)
{
    // A short list or an empty slot counts as the fixed-count style.
    return std::size_t(CSubDivNode::R_PHYSICS_BONE_STYLE) < aProperties.size() &&
           aProperties[CSubDivNode::R_PHYSICS_BONE_STYLE] != nullptr &&
           aProperties[CSubDivNode::R_PHYSICS_BONE_STYLE]->GetInt() == 1;
}
} // namespace

bool CSubDivNode::UpdateBonesForm(PropertyList& aGeneratorProperties)
{
    CSplineProperty* pBones = LeafRuleSpline(aGeneratorProperties, R_PHYSICS_BONES);
    if (pBones == nullptr)
        return false;
    const bool bWhole = !SubDivRelativeBones(aGeneratorProperties);
    // True is returned only after a real change, so a property already in the right form and range
    // causes no refresh or reload.
    if (pBones->HasOption(CSplineProperty::kWholeNumber) == bWhole && pBones->GetValueMinimum() == 0.0f &&
        pBones->GetValueMaximum() == FLT_MAX)
        return false;
    pBones->SetOption(CSplineProperty::kWholeNumber, bWhole);
    pBones->ValueChanged();
    pBones->SetValueRange(0.0f, FLT_MAX);
    pBones->ValueChanged();
    return true;
}

void CSubDivNode::AdaptGeneratorProperties(PropertyList& aGeneratorProperties)
{
    // The bar builds whole-number rows with spin boxes of their own.
    ZelSysApp* pApp = ZelSysApp::Get();
    // UpdateBonesForm stands first in the condition so that the form changes even when there is no
    // application object to refresh.
    if (UpdateBonesForm(aGeneratorProperties) && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

void CSubDivNode::OnGeneratorLoaded(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    // The nodes were loaded in the form the file held.
    if (UpdateBonesForm(pGenerator->GetRecordProperties()))
        pGenerator->LoadParameterForAllNodes(R_PHYSICS_BONES);
    CNode::OnGeneratorLoaded(pGenerator);
}

void CSubDivNode::UpdatePropertyModes()
{
    if (!TestState(NS_OWN_PROPERTIES) || GetOwnEditProperty(0) == nullptr)
        return;
    ZelProperty* pProperty = GetOwnEditProperty(R_PHYSICS_BONES);
    // The cast below is valid only for a spline property, so other kinds leave here.
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return;
    auto* pBones = static_cast<CSplineProperty*>(pProperty);
    const bool bWhole = ParamEnum(R_PHYSICS_BONE_STYLE) != 1;
    if (pBones->HasOption(CSplineProperty::kWholeNumber) == bWhole)
        return;
    pBones->SetOption(CSplineProperty::kWholeNumber, bWhole);
    pBones->ValueChanged();
    // A node that is not selected changes its form without a refresh of the bar.
    if (IsSelected())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
}

// With no generator, or a property that is not a spline, the value is read as a whole number. Both
// accessors end in a float, which BuildBones cuts to an integer or multiplies by the length,
// depending on the style.
float CSubDivNode::GetBonesSetting() const
{
    // The generator's form tells how the value was loaded into the node.
    const ZelProperty* pProperty = m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(R_PHYSICS_BONES) : nullptr;
    const bool bWhole = pProperty == nullptr || !pProperty->IsSplineProperty() ||
                        static_cast<const CSplineProperty*>(pProperty)->HasOption(CSplineProperty::kWholeNumber);
    return bWhole ? float(ParamInt(R_PHYSICS_BONES)) : ParamFloat(R_PHYSICS_BONES);
}

void CSubDivNode::SetAutomaticWindWeights(PropertyList& aGeneratorProperties)
{
    if (CSplineProperty* pWeight = LeafRuleSpline(aGeneratorProperties, R_WIND_WEIGHT))
    {
        LeafRuleReset(pWeight, 1.0f, 0.0f, knSubDivModePresetMax);
        pWeight->EnsureProfileCurve();
        ZelBezierSpline& profile = *pWeight->GetProfileCurve();
        profile.Reset();
        // Scales the end tangent (0.5, 0.75) to unit length: its length is about 0.901, which
        // gives roughly (0.555, 0.832). The first tangent is level, so the profile leaves 0 gently
        // and is still climbing when it reaches 1.
        const float fLength = std::sqrt(0.5f * 0.5f + 0.75f * 0.75f);
        profile.AddControlPoint({0.0f, 0.0f}, {1.0f, 0.0f}, 0.5f);
        profile.AddControlPoint({1.0f, 1.0f}, {0.5f / fLength, 0.75f / fLength}, 0.45f);
        pWeight->ValueChanged();
        // The weight grows along the parent as the length does.
        if (const CSplineProperty* pLength = LeafRuleSpline(aGeneratorProperties, R_SPINE_LENGTH);
            pLength != nullptr && !pLength->GetParentCurves().empty())
        {
            pWeight->GetParentCurves().front() = pLength->GetParentCurves().front();
            pWeight->ValueChanged();
        }
    }
    if (CSplineProperty* pRotation = LeafRuleSpline(aGeneratorProperties, R_WIND_ROTATION))
    {
        LeafRuleReset(pRotation, 0.0f, 1.0f, knSubDivModePresetMax);
        pRotation->ValueChanged();
    }
}

void CSubDivNode::UpdateWindParameters()
{
    // Both wind parameters are reloaded before the base class update, so that it runs after the
    // new values are in.
    ReloadParameter(R_WIND_WEIGHT);
    ReloadParameter(R_WIND_ROTATION);
    CNode::UpdateWindParameters();
}
