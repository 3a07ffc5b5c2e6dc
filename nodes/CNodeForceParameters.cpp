#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/CGenerator.h"
#include "nodes/ForceEvaluation.h"
#include "scene/forces/CForceObject.h"

namespace
{

QString ForcePropertyKey(const QString& strForceName)
{
    return QStringLiteral("Forces:") + strForceName;
}

QString ForceEditorName(const QString& strForceName)
{
    return QStringLiteral("Forces:Forces:") + strForceName;
}
} // namespace

void CNode::AddForceParameter(CForceObject* pForce, bool bSwitch)
{
    SCurveParameter parameter;
    parameter.m_pForce = pForce;
    parameter.m_uSwitch = bSwitch ? 1 : 0;
    parameter.m_nEditIndex = -1;
    // While the node is edited, every force parameter shows as a property of its own.
    if (m_apCommonEditProperties)
        CreateForceParameterProperty(parameter);
    m_vecForceParameters.push_back(parameter);
}

void CNode::CreateForceParameterProperty(SCurveParameter& parameter)
{
    if (parameter.m_pNodeProperty != nullptr || parameter.m_pForce == nullptr)
        return;
    const QString strName = parameter.m_pForce->GetName();
    CSplineProperty* pProperty = CreateSplineProperty(this, ForcePropertyKey(strName));
    if (pProperty == nullptr)
        return;
    parameter.m_pNodeProperty = pProperty;
    pProperty->SetEditorName(ForceEditorName(strName));

    pProperty->SetOption(CSplineProperty::kVarianceInUse, false);
    pProperty->ValueChanged();
    pProperty->SetOption(CSplineProperty::kParentCurvesInUse, false);
    pProperty->SetOption(CSplineProperty::kProfileCurveInUse, parameter.m_pForce->GetForceType() != knForceTypeKnockout);
    pProperty->ValueChanged();
    pProperty->SetOption(CSplineProperty::kEditorOption4, false);
    pProperty->ValueChanged();
    pProperty->SetOption(CSplineProperty::kHasEnableSwitch, true);
    pProperty->ValueChanged();
    pProperty->SetOption(CSplineProperty::kEditorOption14, true);
    pProperty->SetOption(CSplineProperty::kHasEnabledCombo, true);
    pProperty->ValueChanged();
    pProperty->SetChanged(false);

    ZelBezierSpline minCurve;
    minCurve.SetPreset(ZelBezierSpline::c_nPresetMin);
    if (parameter.m_nEditIndex >= 0 && parameter.m_nEditIndex < int(m_vecEdits.size()))
    {
        const SNodeEdit& edit = m_vecEdits[size_t(parameter.m_nEditIndex)];
        pProperty->SetValue(edit.m_value.GetFloat());
        pProperty->SetProfileCurve(edit.m_pCurve ? *edit.m_pCurve : minCurve);
        pProperty->SetEnabledCombo(edit.m_nOverride);
    }
    else
    {
        pProperty->SetValue(0.0f);
        pProperty->SetProfileCurve(minCurve);
    }
}

void CNode::RenameForceParameter(int nIndex, const QString& strName)
{
    if (nIndex < 0 || nIndex >= int(m_vecForceParameters.size()))
        return;
    CSplineProperty* pProperty = m_vecForceParameters[size_t(nIndex)].m_pNodeProperty;
    if (pProperty == nullptr)
        return;
    pProperty->SetName(ForcePropertyKey(strName));
    pProperty->SetEditorName(ForceEditorName(strName));
}

void CNode::ApplyCurveOverride(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_vecForceParameters.size()))
        return;
    if (m_vecForceParameters[size_t(nIndex)].IsEnabledForNode(*this, true))
        Invalidate();
}

bool CNode::PassesKnockoutForces() const
{
    const std::vector<SGeneratorForceEntry>* pEntries =
        m_pGenerator != nullptr ? &m_pGenerator->GetForceEntries() : nullptr;
    for (size_t i = 0; i < m_vecForceParameters.size(); ++i)
    {
        const SCurveParameter& parameter = m_vecForceParameters[i];
        if (!parameter.IsEnabledForNode(*this, true) || parameter.m_pForce->GetForceType() != knForceTypeKnockout)
            continue;
        SForceQuery query;
        query.m_nMode = 2;
        query.m_fStrength = parameter.Evaluate(0.0f, *this, 0.0f);
        query.m_vecPosition = m_vecStartPosition;
        query.m_matFrame = m_matStartFrame;
        query.m_vecDirection = m_matStartFrame.GetRow(1);
        if (pEntries != nullptr && i < pEntries->size())
            query.m_nBehaviorIndex = (*pEntries)[i].m_nBehaviorIndex;
        bool bPostForce = false;
        if (EvaluateForce(*parameter.m_pForce, query, bPostForce).x > 0.0f)
            return false;
    }
    return true;
}

bool CNode::IsForceAffected(int nMesh) const
{
    for (const SCurveParameter& parameter : m_vecForceParameters)
    {
        if (!parameter.IsEnabledForNode(*this, false))
            continue;
        if (parameter.m_pForce->GetForceType() == knForceTypeGeometry && GetForceMeshIndex(*parameter.m_pForce) == nMesh)
            return true;
    }
    return false;
}
