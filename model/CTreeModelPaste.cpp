/*
 * Pastes captured property records onto the selected objects, or only tests whether a paste would
 * do anything. PasteProperties gathers the targets, walks each record against each target's shown
 * properties, picks a matching rule (by kind or by name) and hands every hit to PasteValue, which
 * chooses the conversion from the target property's own type. A dry run takes the same path but
 * stops before the undo snapshot and the write, so its answer agrees with what a real paste would
 * match.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/SCopiedProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"

#include <QString>

#include <vector>

namespace
{

bool IsNumeric(int nType)
{
    return nType == PT_INTEGER || nType == PT_REAL;
}

bool IsText(int nType)
{
    return nType == PT_STRING || nType == PT_FILENAME || nType == PT_FOLDER;
}

// Decides whether a value may cross between properties of different names. The spline and
// enumeration tests come first, because the type switch below looks at the plain type alone.
bool MatchesByKind(ZelProperty* pProperty, const SCopiedProperty& record)
{
    // A spline pairs only with a spline. One spline and one plain value is a refusal, even when
    // both are numeric.
    if (pProperty->IsSplineProperty() || record.m_bSpline)
        return pProperty->IsSplineProperty() && record.m_bSpline;
    const bool bEnum = pProperty->HasEnumNames();
    if (bEnum != record.m_bHasEnumNames)
        return false;
    if (bEnum)
    {
        QStringList astrNames;
        QList<qint32> anValues;
        pProperty->GetEnumeration(astrNames, anValues);
        // Both the names and the values must agree in the same order. A stored 2 could otherwise
        // select a different entry in the target's list.
        return astrNames == record.m_astrEnumNames && anValues == record.m_anEnumValues;
    }
    switch (pProperty->GetType())
    {
    case PT_BOOLEAN:
        return record.m_nType == PT_BOOLEAN;
    case PT_INTEGER:
    case PT_REAL:
        return IsNumeric(record.m_nType);
    // Any plain type is accepted here, since PasteOntoString can write it as text. Splines and
    // enumerations have already been turned away above.
    case PT_STRING:
        return true;
    case PT_FILENAME:
    case PT_FOLDER:
    case PT_COLOR:
        return record.m_nType == pProperty->GetType();
    default:
        return false;
    }
}

// With an empty pattern the editor names must be identical. Otherwise both names must contain the
// pattern, and they match when the rest is equal after its first occurrence is cut from each. With
// pattern "X", "AXB" and "ABX" both leave "AB" and so match.
bool MatchesByName(ZelProperty* pProperty, const SCopiedProperty& record, const QString& strPattern)
{
    const QString strEditorName = pProperty->GetEditorName();
    if (strPattern.isEmpty())
        return strEditorName == record.m_strName;
    if (!strEditorName.contains(strPattern) || !record.m_strName.contains(strPattern))
        return false;
    QString strOwn = strEditorName;
    QString strCaptured = record.m_strName;
    strOwn.remove(strOwn.indexOf(strPattern), strPattern.size());
    strCaptured.remove(strCaptured.indexOf(strPattern), strPattern.size());
    return strOwn == strCaptured;
}

// A string takes a captured text as it is, and the text form of any other captured value.
void PasteOntoString(ZelProperty* pProperty, const SCopiedProperty& record)
{
    if (!record.m_bSpline && !record.m_bHasEnumNames && IsText(record.m_nType))
    {
        pProperty->SetString(record.m_strText);
        return;
    }
    if (record.m_bSpline)
    {
        // Only the base value becomes text; the variance and the curves have no place in a string.
        pProperty->SetString(QString::number(double(record.m_fValue)));
        return;
    }
    if (record.m_bHasEnumNames)
    {
        // The string receives the entry's name, not its number. With values {2, 5}, names {"Low",
        // "High"} and a raw value of 5, the index is 1 and "High" is written. A value not in the
        // list gives -1 and leaves the string as it was.
        const int nIndex = record.m_anEnumValues.indexOf(record.m_rawValue.GetInt());
        if (nIndex >= 0 && nIndex < record.m_astrEnumNames.size())
            pProperty->SetString(record.m_astrEnumNames[nIndex]);
        return;
    }
    switch (record.m_nType)
    {
    case PT_BOOLEAN:
        pProperty->SetString(record.m_rawValue.GetBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case PT_INTEGER:
        pProperty->SetString(QString::number(record.m_rawValue.GetInt()));
        break;
    case PT_REAL:
        pProperty->SetString(QString::number(double(record.m_rawValue.GetFloat())));
        break;
    default:
        break;
    }
}

void PasteOntoSpline(CSplineProperty* pSpline, const SCopiedProperty& record)
{
    // Base value and variance are each written only if they differ, and each change is announced
    // on its own.
    if (pSpline->GetBaseValue() != record.m_fValue)
    {
        pSpline->SetValue(record.m_fValue);
        pSpline->ValueChanged();
    }
    if (pSpline->GetVariance() != record.m_fVariance)
    {
        pSpline->SetVariance(record.m_fVariance);
        pSpline->ValueChanged();
    }
    pSpline->GetParentCurves() = record.m_aParentCurves;
    // The profile curve must exist before the assignment that follows dereferences it.
    pSpline->EnsureProfileCurve();
    *pSpline->GetProfileCurve() = record.m_profileCurve;
    // A record can bring a profile with fewer than two control points, too few to span a curve, so
    // a preset replaces it.
    if (pSpline->GetProfileCurve()->GetControlPoints().size() < 2)
        pSpline->GetProfileCurve()->SetPreset(1);
    pSpline->SetOption(CSplineProperty::kEnableState, record.m_bEnableSwitch);
    // Announced once more without a condition, because the curves and the switch may have changed
    // even when base value and variance did not.
    pSpline->ValueChanged();
}

void PasteValue(ZelProperty* pProperty, const SCopiedProperty& record)
{
    if (pProperty->IsMultiProperty())
    {
        // Rows are only ever added: dropping them would wipe the target's contents, and a
        // record carries the row count, not the rows.
        ZelMultiProperty* pMulti = static_cast<ZelMultiProperty*>(pProperty);
        // A target with 2 rows and a record of 5 gains 3; a target with 6 is left alone. The null
        // test ends the loop when a row can't be added, as the count would then never reach the
        // goal.
        while (pMulti->GetRowCount() < record.m_nRowCount)
        {
            if (pMulti->AddRow() == nullptr)
                break;
        }
    }
    else if (pProperty->IsSplineProperty())
    {
        if (record.m_bSpline)
            PasteOntoSpline(static_cast<CSplineProperty*>(pProperty), record);
    }
    else if (pProperty->GetType() == PT_STRING)
    {
        PasteOntoString(pProperty, record);
    }
    else if (IsText(pProperty->GetType()))
    {
        // A file name or folder holds its text outside the value word.
        if (record.m_nType == pProperty->GetType())
            pProperty->SetString(record.m_strText);
    }
    else if (!record.m_bSpline)
    {
        pProperty->SetValue(record.m_rawValue);
    }
    // Runs for every kind of target, including one whose branch above wrote nothing.
    pProperty->Update();
}

} // namespace

bool CTreeModel::PasteProperties(const std::vector<SCopiedProperty>& aRecords, const QString& strPattern,
                                 ZelProperty* pTargetProperty, bool bDryRun)
{
    std::vector<ZelDisplayObject*> apTargets;
    GetSelection(apTargets, false);
    // These three are tested and added by hand, beside what GetSelection returned.
    for (ZelDisplayObject* pObject : {m_pFan, m_pLight, m_pAxis})
    {
        if (pObject != nullptr && pObject->IsSelected())
            apTargets.push_back(pObject);
    }
    // With nothing selected, the paste goes to the tree's generator.
    if (apTargets.empty())
    {
        if (CGenerator* pTree = GetTreeGenerator())
            apTargets.push_back(pTree);
        else
            return false;
    }

    ZelSysApp* pApp = ZelSysApp::Get();
    // Matching by kind needs exactly one record and a named target. Even then it covers only
    // properties carrying the target's editor name; all others are still compared by name.
    const bool bByKind = aRecords.size() == 1 && pTargetProperty != nullptr;
    const QString strTargetEditorName = pTargetProperty != nullptr ? pTargetProperty->GetEditorName() : QString();
    bool bPasted = false;

    for (ZelDisplayObject* pTarget : apTargets)
    {
        CGenerator* pGenerator = nullptr;
        // Finds out whether the target is one of the model's generators, since only those have a
        // message queue to reset before the paste.
        for (CGenerator* p : m_aGenerators)
        {
            if (p == pTarget)
                pGenerator = p;
        }
        if (pGenerator != nullptr && !bDryRun)
        {
            if (SGenerationMessageQueue* pQueue = pGenerator->GetMessageQueue())
                pQueue->Reset();
        }

        bool bSnapshotTaken = false;
        for (const SCopiedProperty& record : aRecords)
        {
            {
                // The list is read again for each record, so a later record works on the
                // properties as earlier pastes left them.
                std::vector<ZelProperty*> apProperties;
                pTarget->GetProperties(apProperties, false);
                for (ZelProperty* pProperty : apProperties)
                {
                    if (pProperty == nullptr || !pTarget->IsPropertyShown(pProperty) ||
                        pTarget->IsActionProperty(pProperty))
                        continue;
                    bool bMatch = false;
                    if (bByKind && pProperty->GetEditorName() == strTargetEditorName)
                        bMatch = MatchesByKind(pProperty, record);
                    else
                        bMatch = MatchesByName(pProperty, record, strPattern);
                    if (!bMatch)
                        continue;
                    bPasted = true;
                    if (bDryRun)
                        continue;
                    // One undo entry per target, taken just before its first write. It therefore
                    // holds the state before the whole paste, and a target without a match gets
                    // none.
                    if (!bSnapshotTaken)
                    {
                        if (pApp != nullptr)
                            pApp->AddUndo(pTarget, QStringLiteral("Paste"), false);
                        bSnapshotTaken = true;
                    }
                    PasteValue(pProperty, record);
                }
            }
        }
    }

    if (!bPasted)
        return false;
    if (!bDryRun)
    {
        m_bRebuildAll = true;
        if (pApp != nullptr)
        {
            pApp->RequestPropertyBarRefresh(true, false);
            pApp->RequestRedraw();
        }
    }
    return true;
}
