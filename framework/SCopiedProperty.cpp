/*
 * Copies property values into records and pastes them onto other properties by name.
 * CapturePropertyValue appends one record per property, filling either the spline fields or the
 * plain ones, and ApplyTo branches on the same flags. Records share one target list, which grows
 * as rows are added, so a multi property's record has to be applied before those of its children.
 */
#include "framework/SCopiedProperty.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"

void CapturePropertyValue(ZelProperty* pProperty, std::vector<SCopiedProperty>& aRecords)
{
    if (pProperty == nullptr)
        return;

    SCopiedProperty record;
    record.m_strName = pProperty->GetName();
    if (pProperty->IsSplineProperty())
    {
        CSplineProperty* pSpline = static_cast<CSplineProperty*>(pProperty);
        record.m_fValue = pSpline->GetBaseValue();
        record.m_fVariance = pSpline->GetVariance();
        record.m_aParentCurves = pSpline->GetParentCurves();
        // Has to come before the profile curve is dereferenced on the next line.
        pSpline->EnsureProfileCurve();
        record.m_profileCurve = *pSpline->GetProfileCurve();
        record.m_bEnableSwitch = pSpline->HasOption(CSplineProperty::kEnableState);
        record.m_bSpline = true;
    }
    else
    {
        if (pProperty->IsMultiProperty())
        {
            // The raw value is still captured below, but ApplyTo uses only the row count for such
            // a record.
            record.m_bMultiProperty = true;
            record.m_nRowCount = static_cast<ZelMultiProperty*>(pProperty)->GetRowCount();
        }
        pProperty->Update();
        record.m_rawValue = pProperty->GetValue();
        record.m_nType = pProperty->GetType();
        record.m_bHasEnumNames = pProperty->HasEnumNames();
        if (record.m_bHasEnumNames)
            pProperty->GetEnumeration(record.m_astrEnumNames, record.m_anEnumValues);
        // Text is kept for these three types only; ApplyTo tests the same three before it pastes
        // text.
        if (record.m_nType == PT_STRING || record.m_nType == PT_FILENAME || record.m_nType == PT_FOLDER)
            record.m_strText = pProperty->GetString();
    }
    aRecords.push_back(std::move(record));
}

void SCopiedProperty::ApplyTo(std::vector<ZelProperty*>& apProperties) const
{
    // Children appended below are for the records that follow, not for this one.
    const size_t nVisited = apProperties.size();
    // Goes by index because push_back below may reallocate the list. There is no early exit, so
    // every property with the name takes the value.
    for (size_t i = 0; i < nVisited; ++i)
    {
        ZelProperty* pProperty = apProperties[i];
        if (pProperty == nullptr || pProperty->GetName() != m_strName)
            continue;

        // A record of the other kind carries none of the data this property holds; pasting it
        // would only overwrite the property with zeros.
        if (pProperty->IsSplineProperty() != m_bSpline)
            continue;

        if (m_bSpline)
        {
            CSplineProperty* pSpline = static_cast<CSplineProperty*>(pProperty);
            pSpline->SetValue(m_fValue);
            pSpline->SetVariance(m_fVariance);
            pSpline->GetParentCurves() = m_aParentCurves;
            pSpline->EnsureProfileCurve();
            // A copy of fewer than two points becomes the constant curve.
            *pSpline->GetProfileCurve() = m_profileCurve;
            pSpline->SetOption(CSplineProperty::kEnableState, m_bEnableSwitch);
            // Called last, once value, variance, curves and switch are all in place.
            pSpline->ValueChanged();
        }
        else if (m_bMultiProperty)
        {
            if (!pProperty->IsMultiProperty())
                continue;
            ZelMultiProperty* pMulti = static_cast<ZelMultiProperty*>(pProperty);
            // Rows are only ever added: a record of 4 rows brings a target of 2 up to 4, while a
            // target of 6 keeps its 6.
            while (pMulti->GetRowCount() < m_nRowCount)
            {
                // Read before AddRow, so that the old count serves as the index of the new row.
                const int nRow = pMulti->GetRowCount();
                // A row that cannot be made whole is not added; asking again would never end.
                if (pMulti->AddRow() == nullptr)
                    break;
                // Lets later records find the new row's children by name.
                for (ZelProperty* pChild : pMulti->GetRow(nRow))
                    apProperties.push_back(pChild);
            }
        }
        else if ((m_nType == PT_STRING || m_nType == PT_FILENAME || m_nType == PT_FOLDER) &&
                 pProperty->GetType() == m_nType)
        {
            pProperty->SetString(m_strText);
        }
        else
        {
            // Also reached by a text record whose target has another type, which then gets the raw
            // value instead of the string.
            pProperty->SetValue(m_rawValue);
        }
    }
}
