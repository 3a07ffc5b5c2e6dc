/*
 * Keeps a generator's force entries in step with a list of forces and carries their settings to
 * the generator's nodes. SetForces drops entries that no longer match, follows renames and gives
 * each new force an entry with its own spline property. The position of an entry in
 * m_aForceEntries is also the parameter number used on the nodes, so both sides have to change
 * together. The remaining methods work on these entries to copy curves, mark forces in use, answer
 * whether an object is used, and react when a force changes.
 */
#include "model/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "scene/CForceObject.h"

#include <QString>

#include <vector>

namespace
{
constexpr std::int32_t knForceKindKnockout = 10;
constexpr int knPresetMax = 1;
constexpr int knPresetLinearGrowth = 4;
constexpr float kfNewEntryValue = 0.25f;

QString EntryKey(const QString& strPrefix, const QString& strName)
{
    return strPrefix + strName;
}

// With the prefix "A:" and the force "Gust" the label is "A:Forces:Gust", while the key from
// EntryKey is "A:Gust".
QString EntryEditorName(const QString& strPrefix, const QString& strName)
{
    return strPrefix + QStringLiteral("Forces:") + strName;
}

// The generator's weighing property for a force new to it. A force added while the generator is
// selected acts on it at once; a document that is being read brings the stored switch itself.
void BindEntry(CGenerator& generator, SGeneratorForceEntry& entry, const QString& strPrefix, bool bKnockout)
{
    CSplineProperty* pProperty = CreateSplineProperty(&generator, EntryKey(strPrefix, entry.m_strName));
    // The pointer is stored even when it is null, so an entry can exist without a property and its
    // users have to test for that.
    entry.m_pProperty = pProperty;
    if (pProperty == nullptr)
        return;
    pProperty->SetEditorName(EntryEditorName(strPrefix, entry.m_strName));
    for (const quint32 uOption : {CSplineProperty::kVarianceInUse, CSplineProperty::kParentCurvesInUse,
                                  CSplineProperty::kProfileCurveInUse, CSplineProperty::kHasEnableSwitch})
    {
        pProperty->SetOption(uOption, true);
        pProperty->ValueChanged();
    }
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bReading = pApp != nullptr && (pApp->IsLoading() || pApp->IsDocumentSerializing());
    if (!bReading)
        pProperty->SetOption(CSplineProperty::kEnableState, generator.IsSelected());
    pProperty->SetOption(CSplineProperty::kWholeNumber, false);
    // The curve has to exist before front() is called on the list in the next line.
    pProperty->EnsureParentCurve();
    pProperty->GetParentCurves().front().SetPreset(knPresetMax);
    pProperty->EnsureProfileCurve();
    // A knockout force starts with the same preset as the parent curve, any other kind with the
    // linear growth preset.
    pProperty->GetProfileCurve()->SetPreset(bKnockout ? knPresetMax : knPresetLinearGrowth);
    if (pProperty->GetBaseValue() != kfNewEntryValue)
        pProperty->SetValue(kfNewEntryValue);
    pProperty->ValueChanged();
}

// Follows a renamed force; true when the name changed.
bool RefreshEntryName(SGeneratorForceEntry& entry, const QString& strPrefix)
{
    // An entry without a force keeps its stored name and so never counts as renamed.
    const QString strName = entry.m_pForce != nullptr ? entry.m_pForce->GetName() : entry.m_strName;
    if (strName == entry.m_strName)
        return false;
    entry.m_strName = strName;
    if (entry.m_pProperty != nullptr)
    {
        // A key that another property holds is refused; the labels follow the force anyway.
        entry.m_pProperty->SetName(EntryKey(strPrefix, strName));
        entry.m_pProperty->SetEditorName(EntryEditorName(strPrefix, strName));
    }
    return true;
}
} // namespace

void CGenerator::SetForces(const std::vector<CForceObject*>& apForces)
{
    // Entries and forces are compared by position. With entries A, B, C and forces A, C, entry B
    // fails against C and is erased; C then moves to position 1, where it matches.
    size_t j = 0;
    while (j < m_aForceEntries.size())
    {
        SGeneratorForceEntry& entry = m_aForceEntries[j];
        CForceObject* pForce = j < apForces.size() ? apForces[j] : nullptr;
        if (pForce == nullptr || !(entry.m_guid == pForce->GetGUID()))
        {
            // The property goes first, since the entry holds the pointer needed to delete it.
            if (entry.m_pProperty != nullptr)
                DeleteProperty(entry.m_pProperty);
            m_aForceEntries.erase(m_aForceEntries.begin() + std::ptrdiff_t(j));
            // j stays where it is because the next entry has moved into this position.
            continue;
        }
        // The match is by GUID, so the force may be a different object than before and the pointer
        // is renewed.
        entry.m_pForce = pForce;
        if (RefreshEntryName(entry, m_strForcePropertyPrefix))
        {
            for (CNode* pNode : m_apNodes)
            {
                if (pNode != nullptr)
                    pNode->RenameForceParameter(int(j), entry.m_strName);
            }
        }
        ++j;
    }

    // Nodes are rebound after the old entries are gone and before parameters for new forces are
    // added.
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            pNode->RebindCurveParameters(apForces);
    }

    // Without the allow property forces count as allowed, but a generator whose template is the
    // tree root never allows them.
    const bool bAllowed = (m_pAllowForcesProperty == nullptr || m_pAllowForcesProperty->GetValue().GetBool()) &&
                          !(m_pTemplateNode != nullptr && m_pTemplateNode->IsTreeRoot());
    // The entries left by the first loop match the start of the list, so only the forces behind
    // them are new. The start is taken once, before m_aForceEntries grows in the loop.
    for (size_t k = m_aForceEntries.size(); k < apForces.size(); ++k)
    {
        CForceObject* pForce = apForces[k];
        if (pForce == nullptr)
            continue;
        SGeneratorForceEntry entry;
        entry.m_pForce = pForce;
        entry.m_guid = pForce->GetGUID();
        entry.m_strName = pForce->GetName();
        // BindEntry fills in the property before the entry is copied into the list, so the stored
        // copy has it too.
        BindEntry(*this, entry, m_strForcePropertyPrefix, pForce->GetForceType() == knForceKindKnockout);
        m_aForceEntries.push_back(entry);
        const int nEntry = int(m_aForceEntries.size()) - 1;

        CSplineProperty* pProperty = entry.m_pProperty;
        const bool bEnabled = entry.IsSwitchedOn() && bAllowed;
        for (CNode* pNode : m_apNodes)
        {
            if (pNode == nullptr)
                continue;
            // The parameter is added before the property is tested, so nodes get one even for an
            // entry without a property.
            pNode->AddForceParameter(pForce, bAllowed);
            if (pProperty == nullptr)
                continue;
            // The value is evaluated for each node separately, so nodes of one generator can
            // receive different strengths for the same force.
            const float fValue = EvaluateForParent(pNode, pProperty, nullptr, 0.0f);
            pProperty->EnsureProfileCurve();
            pNode->SetCurveParameter(nEntry, bEnabled, fValue, pProperty->GetProfileCurve());
        }
    }
}

void CGenerator::CopyCurveSet(CGenerator& target) const
{
    // Curves are paired by position alone, so sets of different sizes are left untouched.
    if (target.m_aForceEntries.size() != m_aForceEntries.size())
        return;
    for (size_t i = 0; i < m_aForceEntries.size(); ++i)
    {
        const CSplineProperty* pSource = m_aForceEntries[i].m_pProperty;
        CSplineProperty* pTarget = target.m_aForceEntries[i].m_pProperty;
        // This assigns through the pointers: the target keeps its own property object and takes
        // over the source's contents.
        if (pSource != nullptr && pTarget != nullptr)
            *pTarget = *pSource;
    }
}

// The bit is only set here, never cleared, so marks from several generators add up.
void CGenerator::MarkUsedCurveEntries() const
{
    // The force's state bit is its used mark.
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        if (entry.m_pForce != nullptr && entry.IsSwitchedOn())
            entry.m_pForce->SetStateBit(true);
    }
}

bool CGenerator::UsesCollisionObject(const ZelDisplayObject* pObject) const
{
    for (const SGeneratorForceEntry& entry : m_aForceEntries)
    {
        // The null test on pObject keeps it from matching an entry that has no force.
        if (pObject != nullptr && entry.m_pForce == pObject && entry.IsSwitchedOn())
            return true;
    }
    return false;
}

void CGenerator::OnForceChanged(CForceObject* pForce)
{
    // Stays -1 for a force that has no entry here; the nodes are then skipped, but the batched
    // leaf step below still runs.
    int nEntry = -1;
    for (size_t i = 0; i < m_aForceEntries.size(); ++i)
    {
        if (pForce != nullptr && m_aForceEntries[i].m_pForce == pForce)
        {
            nEntry = int(i);
            break;
        }
    }

    bool bInvalidate = false;
    // A geometry force built from this generator's own nodes would only chase itself.
    const bool bOwnSource = pForce != nullptr && pForce->GetForceType() == CForceObject::knTypeGeometry &&
                            pForce->GetSourceMode() == CForceObject::knSourceGenerators &&
                            pForce->IsSourceGenerator(this);
    if (nEntry >= 0 && !bOwnSource)
    {
        for (CNode* pNode : m_apNodes)
        {
            if (pNode == nullptr)
                continue;
            pNode->ApplyCurveOverride(nEntry);
            // Tested after the override has been applied; one node with a dirty structure is
            // enough to ask for a compute.
            bInvalidate = bInvalidate || pNode->TestState(CNode::NS_STRUCTURE_DIRTY);
        }
    }

    // Batched leaves are refreshed as soon as any entry is switched on, whichever force has
    // changed.
    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
    {
        bool bAnyEnabled = false;
        for (const SGeneratorForceEntry& entry : m_aForceEntries)
            bAnyEnabled = bAnyEnabled || entry.IsSwitchedOn();
        if (bAnyEnabled)
        {
            m_bBatchRefresh = true;
            if (m_pModel != nullptr)
                m_pModel->SetNeedsCompute();
        }
    }

    // The model marks what is dirty for its next compute; it keeps no per-generator list yet.
    if (bInvalidate && m_pModel != nullptr)
        m_pModel->SetNeedsCompute();
}
