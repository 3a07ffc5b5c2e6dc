/*
 * Creates, renames, switches and removes the spline property through which a generator weighs one
 * scene force. SetForce takes the force's identity, Bind makes the property on a generator, and
 * Refresh and RefreshEnabled then compare the present name or switch with the stored one, store
 * the new state and report the change once. Everything after Bind works through m_pProperty and
 * accepts null there, so an entry whose property was removed reads as switched off.
 */
#include "model/generators/SGeneratorForceEntry.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "scene/forces/CForceObject.h"

namespace
{
constexpr int knForceEntryPresetMax = 1;
constexpr int knForceEntryPresetLinearGrowth = 4;
constexpr float kfForceEntryValue = 0.25f;

// "Force:Align strength" of the force; 0 when it has none.
float ForceEntryAlignStrength(const CForceObject* pForce)
{
    // A missing force and a missing property both end as 0, which the callers below count as
    // "without alignment".
    ZelProperty* pAlign = pForce != nullptr ? pForce->FindProperty(u"Force:Align strength") : nullptr;
    return pAlign != nullptr ? float(pAlign->GetReal()) : 0.0f;
}

QString ForceEntryEditorName(const QString& strPrefix, const QString& strName)
{
    return strPrefix + QStringLiteral("Forces:") + strName;
}
} // namespace

void SGeneratorForceEntry::SetForce(CForceObject* pForce)
{
    // A null force clears the pointer but leaves the GUID and name, so the entry still knows which
    // force it stood for.
    m_pForce = pForce;
    if (pForce != nullptr)
    {
        m_guid = pForce->GetGUID();
        m_strName = pForce->GetName();
    }
}

void SGeneratorForceEntry::Bind(CGenerator* pGenerator, const QString& strKeyPrefix, const QString& strForceName,
                                bool bKnockout)
{
    m_pGenerator = pGenerator;
    if (strKeyPrefix != m_strKeyPrefix)
        m_strKeyPrefix = strKeyPrefix;
    // Without a generator only the pointer and the prefix are recorded; no property is made.
    if (pGenerator == nullptr)
        return;

    // With an empty prefix and the name "Wind", the keys tried are "Wind", then "Wind 2", then
    // "Wind 3", until one is free on this generator.
    QString strKey = m_strKeyPrefix + strForceName;
    for (int n = 2; pGenerator->FindProperty(strKey) != nullptr; ++n)
        strKey = m_strKeyPrefix + strForceName + QStringLiteral(" %1").arg(n);
    CSplineProperty* pProperty = CreateSplineProperty(pGenerator, strKey);
    m_pProperty = pProperty;
    if (pProperty == nullptr)
        return;
    // The label uses the name without its number, so two forces of one name look alike in the
    // editor while their keys differ.
    pProperty->SetEditorName(ForceEntryEditorName(m_strKeyPrefix, strForceName));
    for (const quint32 uOption : {CSplineProperty::kVarianceInUse, CSplineProperty::kParentCurvesInUse,
                                  CSplineProperty::kProfileCurveInUse, CSplineProperty::kHasEnableSwitch})
    {
        pProperty->SetOption(uOption, true);
        pProperty->ValueChanged();
    }
    // A force added while the generator is selected acts on it at once; a document that is being
    // read brings the stored switch itself.
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bReading = pApp != nullptr && (pApp->IsLoading() || pApp->IsDocumentSerializing());
    if (!bReading)
        pProperty->SetOption(CSplineProperty::kEnableState, pGenerator->IsSelected());
    pProperty->SetOption(CSplineProperty::kWholeNumber, false);
    pProperty->EnsureParentCurve();
    // front() needs an element, so EnsureParentCurve has to come first.
    pProperty->GetParentCurves().front().SetPreset(knForceEntryPresetMax);
    pProperty->EnsureProfileCurve();
    pProperty->GetProfileCurve()->SetPreset(bKnockout ? knForceEntryPresetMax : knForceEntryPresetLinearGrowth);
    if (pProperty->GetBaseValue() != kfForceEntryValue)
        pProperty->SetValue(kfForceEntryValue);
    pProperty->ValueChanged();
}

bool SGeneratorForceEntry::Refresh()
{
    // Without a force the stored name is compared with itself, so the result is false and the
    // labels stay.
    const QString strName = m_pForce != nullptr ? m_pForce->GetName() : m_strName;
    if (strName == m_strName)
        return false;
    m_strName = strName;
    if (m_pProperty != nullptr)
    {
        // A key that another property holds is refused; the labels follow the force anyway.
        m_pProperty->SetName(m_strKeyPrefix + strName);
        m_pProperty->SetEditorName(ForceEntryEditorName(m_strKeyPrefix, strName));
    }
    return true;
}

bool SGeneratorForceEntry::RefreshEnabled()
{
    const bool bEnabled = IsSwitchedOn();
    if (bEnabled == m_bEnabled)
        return false;
    // Storing the state before returning makes the next call report false until the switch moves
    // again.
    m_bEnabled = bEnabled;
    return true;
}

bool SGeneratorForceEntry::IsPropertyChanged() const
{
    return m_pProperty != nullptr && m_pProperty->IsChanged();
}

void SGeneratorForceEntry::ResolveBehaviorIndex()
{
    if (m_pProperty == nullptr || m_pForce == nullptr)
        return;
    // No behaviour chosen (-1) means the force's first.
    m_nBehaviorIndex = m_pForce->BehaviorIndexFromId(m_pProperty->GetForceBehaviorId());
}

bool SGeneratorForceEntry::IsSwitchedOn() const
{
    return m_pProperty != nullptr && m_pProperty->HasOption(CSplineProperty::kEnableState);
}

// When the entry is switched on, this and IsEnabledWithoutAlignment split the forces at strength
// 0, with 0 itself on the other side; when it is off, both are false.
bool SGeneratorForceEntry::IsEnabledWithAlignment() const
{
    return IsSwitchedOn() && ForceEntryAlignStrength(m_pForce) > 0.0f;
}

bool SGeneratorForceEntry::IsEnabledWithoutAlignment() const
{
    return IsSwitchedOn() && ForceEntryAlignStrength(m_pForce) <= 0.0f;
}

void SGeneratorForceEntry::FlipEnabledState()
{
    // The stored state now disagrees with a switch it matched before, which is what RefreshEnabled
    // looks for. Two flips without a refresh between them cancel out.
    m_bEnabled = !m_bEnabled;
    if (m_pProperty != nullptr)
        m_pProperty->SetReal(m_pProperty->GetReal());
}

void SGeneratorForceEntry::RemoveProperty()
{
    // The generator's container owns the property, so the deletion goes through it. The pointer is
    // cleared in either case, and a second call does nothing.
    if (m_pProperty != nullptr && m_pGenerator != nullptr)
        m_pGenerator->DeleteProperty(m_pProperty);
    m_pProperty = nullptr;
}
