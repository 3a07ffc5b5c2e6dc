#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "model/generators/CGenerator.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"

namespace
{
bool IsCurveUsed(const SNodeEdit& edit)
{
    return edit.m_pCurve && !edit.m_pCurve->IsConstantZero();
}

// Whether a parameter's edit still changes anything, read by the record's type.
bool IsRecordEditInUse(const SPropertyTemplate& record, const SNodeEdit& edit)
{
    if (record.HasA(SPropertyTemplate::kA0ProfileCurve))
    {
        const bool bValue = record.m_nType == PT_INTEGER ? edit.m_value.GetInt() != 0
                                                         : edit.m_value.GetFloat() != 0.0f;
        return bValue || IsCurveUsed(edit);
    }
    switch (record.m_nType)
    {
    case PT_REAL: return edit.m_value.GetFloat() != 0.0f;
    case PT_BOOLEAN:
    case PT_INTEGER: return edit.m_value.GetInt() != 0;
    default: return true;
    }
}

// After entry nRemoved left the list: references to it are gone, later ones move down.
template <typename Index>
void ShiftEditIndex(Index& nIndex, int nRemoved)
{
    if (nIndex == nRemoved)
        nIndex = -1;
    else if (nIndex > nRemoved)
        --nIndex;
}
} // namespace

float CNode::EvaluateParameterCurve(float fX, int nRecord) const
{
    if (m_pGenerator == nullptr || nRecord < 0 || nRecord >= int(m_pGenerator->GetPropertyTemplates().size()))
        return 0.0f;
    const ZelBezierSpline* pCurve = m_pGenerator->GetPropertyCurve(nRecord);
    if (pCurve == nullptr)
        return 0.0f;
    const ZelBezierSpline* pOffset = nullptr;
    if (m_pParameters != nullptr && nRecord < int(GetPropertyTemplates().size()))
    {
        if (const SNodeEdit* pEdit = m_pParameters[nRecord].FindEdit(m_vecEdits))
            pOffset = pEdit->m_pCurve.get();
    }
    return pCurve->Evaluate(fX, pOffset);
}

int CNode::GetTemplatePropertyIndex(int nRecord) const
{
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    if (nRecord < 0 || nRecord >= int(aRecords.size()))
        return -1;
    return aRecords[size_t(nRecord)].m_nRedirectIndex;
}

bool CNode::IsParameterOverridden(int nRecord) const
{
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    if (nRecord < 0 || nRecord >= int(aRecords.size()))
        return false;
    if (m_pParameters != nullptr && !m_pParameters[nRecord].IsUnedited())
        return true;
    return !IsEditExempt(aRecords[size_t(nRecord)].m_nCustomId);
}

void CNode::BuildPropertyNameMap()
{
    std::map<QString, int>& mapNames = GetPropertyNameMap();
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    mapNames.clear();
    // A later record of the same key wins.
    for (int i = 0; i < int(aRecords.size()); ++i)
        mapNames[aRecords[size_t(i)].m_strKey] = i;
}

void CNode::CompactEdits()
{
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    const int nRecords = m_pParameters != nullptr ? int(aRecords.size()) : 0;

    int i = 0;
    while (i < int(m_vecEdits.size()))
    {
        const SNodeEdit& edit = m_vecEdits[size_t(i)];
        bool bRemove = false;

        for (int r = 0; r < nRecords && !bRemove; ++r)
        {
            if (m_pParameters[r].m_nEditIndex == i && !IsRecordEditInUse(aRecords[size_t(r)], edit))
                bRemove = true;
        }
        for (size_t f = 0; f < m_vecForceParameters.size() && !bRemove; ++f)
        {
            if (m_vecForceParameters[f].m_nEditIndex == i && edit.m_value.GetFloat() == 0.0f && !IsCurveUsed(edit) &&
                edit.m_nOverride == SNodeEdit::knOverrideNone)
                bRemove = true;
        }
        for (int c = 0; c < CE_COUNT && !bRemove; ++c)
        {
            if (m_anCommonEditIndex[size_t(c)] != i)
                continue;
            const bool bInUse = c == CE_NUMBER_OF_CHILDREN ? edit.m_value.GetInt() != 0
                                                           : edit.m_value.GetFloat() != 0.0f;
            bRemove = !bInUse;
        }

        if (!bRemove)
        {
            ++i;
            continue;
        }
        m_vecEdits.erase(m_vecEdits.begin() + i);
        for (int r = 0; r < nRecords; ++r)
            ShiftEditIndex(m_pParameters[r].m_nEditIndex, i);
        for (SCurveParameter& parameter : m_vecForceParameters)
            ShiftEditIndex(parameter.m_nEditIndex, i);
        for (std::int16_t& nIndex : m_anCommonEditIndex)
            ShiftEditIndex(nIndex, i);
        // The entry that moved into slot i is examined next.
    }
}

void CNode::CopyGeometrySettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo, const QString& strKey)
{
    if (pFrom == nullptr || pTo == nullptr)
        return;
    ZelProperty* pSource = pFrom->FindProperty(strKey);
    ZelProperty* pTarget = pTo->FindProperty(strKey);
    if (pSource == nullptr || pTarget == nullptr)
        return;
    if (!pSource->IsSplineProperty() || !pTarget->IsSplineProperty())
    {
        pTarget->SetValue(pSource->GetValue());
        return;
    }
    CSplineProperty* pSourceSpline = static_cast<CSplineProperty*>(pSource);
    CSplineProperty* pTargetSpline = static_cast<CSplineProperty*>(pTarget);
    // The setters commit only what differs.
    pTargetSpline->SetValue(pSourceSpline->GetBaseValue());
    pTargetSpline->SetVariance(pSourceSpline->GetVariance());
    pSourceSpline->EnsureParentCurve();
    pTargetSpline->SetParentCurve(pSourceSpline->GetParentCurves().front());
    pSourceSpline->EnsureProfileCurve();
    pTargetSpline->SetProfileCurve(*pSourceSpline->GetProfileCurve());
}
