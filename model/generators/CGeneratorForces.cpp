/*
 * Keeps a generator's force entries in step with a list of forces and passes changes on to its
 * nodes. An entry is identified by its force's GUID, but its index in the entry list is what the
 * nodes' parameters are addressed by, so the order of entries matters. SetForces rebuilds that
 * order, while the change handlers look an entry up by force pointer and then update or recompute
 * the nodes. Whether an entry is switched on decides if its force counts as used.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace
{
constexpr std::int32_t knForceKindKnockout = 10;
} // namespace

// Works in two passes: entries that match the new list position by position stay, then the rest of
// the list is appended. With entries A, B, C and forces B, A, C, A is set aside, B matches at 0, C
// is set aside, and A and C are then taken back in the new order.
void CGenerator::SetForces(const std::vector<CForceObject*>& apForces)
{
    // Entries whose force left its place are set aside, not deleted: a force that only moved in
    // the list takes its entry, and with it this generator's settings, to its new place.
    std::vector<SGeneratorForceEntry> aMoved;
    size_t j = 0;
    while (j < m_aForceEntries.size())
    {
        SGeneratorForceEntry& entry = m_aForceEntries[j];
        CForceObject* pForce = j < apForces.size() ? apForces[j] : nullptr;
        if (pForce == nullptr || !(entry.m_guid == pForce->GetGUID()))
        {
            // Copy before erasing, since the reference points into the vector. j stays put because
            // the next entry slides into this slot.
            aMoved.push_back(entry);
            m_aForceEntries.erase(m_aForceEntries.begin() + std::ptrdiff_t(j));
            continue;
        }
        // The same GUID may arrive with a different object, so the pointer is renewed even on a
        // match.
        entry.m_pForce = pForce;
        if (entry.Refresh())
        {
            for (CNode* pNode : m_apNodes)
            {
                if (pNode != nullptr)
                    pNode->RenameForceParameter(int(j), entry.m_strName);
            }
        }
        ++j;
    }

    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            pNode->RebindCurveParameters(apForces);
    }

    // A missing property counts as permission, but a tree root template rules forces out in either
    // case.
    const bool bAllowed = (m_pAllowForcesProperty == nullptr || m_pAllowForcesProperty->GetValue().GetBool()) &&
                          !(m_pTemplateNode != nullptr && m_pTemplateNode->IsTreeRoot());
    // Every kept entry matched a force at its own index, so the kept count is also the index of
    // the first force still to be placed.
    for (size_t k = m_aForceEntries.size(); k < apForces.size(); ++k)
    {
        CForceObject* pForce = apForces[k];
        if (pForce == nullptr)
            continue;
        SGeneratorForceEntry entry;
        const auto itMoved = std::find_if(aMoved.begin(), aMoved.end(), [pForce](const SGeneratorForceEntry& moved)
                                          { return moved.m_guid == pForce->GetGUID(); });
        if (itMoved != aMoved.end())
        {
            entry = *itMoved;
            // Taking the entry out of aMoved protects its property, which the cleanup at the end
            // would otherwise remove while the new entry still uses it.
            aMoved.erase(itMoved);
            entry.m_pForce = pForce;
            entry.Refresh();
        }
        else
        {
            entry.SetForce(pForce);
            entry.Bind(this, m_strForcePropertyPrefix, entry.m_strName, pForce->GetForceType() == knForceKindKnockout);
        }
        m_aForceEntries.push_back(entry);
        // Taken from the entry list and not from k, because null forces are skipped and the two
        // can then differ.
        const int nEntry = int(m_aForceEntries.size()) - 1;

        CSplineProperty* pProperty = entry.m_pProperty;
        const bool bEnabled = entry.IsSwitchedOn() && bAllowed;
        for (CNode* pNode : m_apNodes)
        {
            if (pNode == nullptr)
                continue;
            // The parameter is added even when the entry has no property; only the curve values
            // below depend on one.
            pNode->AddForceParameter(pForce, bAllowed);
            if (pProperty == nullptr)
                continue;
            const float fValue = EvaluateForParent(pNode, pProperty, nullptr, 0.0f);
            // Must come before GetProfileCurve is read for the node.
            pProperty->EnsureProfileCurve();
            pNode->SetCurveParameter(nEntry, bEnabled, fValue, pProperty->GetProfileCurve());
        }
    }

    // Forces that left the list take their settings with them.
    for (SGeneratorForceEntry& moved : aMoved)
    {
        moved.m_pGenerator = this;
        moved.RemoveProperty();
    }
}

// Pairs entries purely by index, without comparing GUIDs, so both generators must hold their
// forces in the same order. Lists of different length leave the target untouched.
void CGenerator::CopyCurveSet(CGenerator& target) const
{
    if (target.m_aForceEntries.size() != m_aForceEntries.size())
        return;
    for (size_t i = 0; i < m_aForceEntries.size(); ++i)
    {
        const CSplineProperty* pSource = m_aForceEntries[i].m_pProperty;
        CSplineProperty* pTarget = target.m_aForceEntries[i].m_pProperty;
        // Assigns the contents and not the pointer, so each generator keeps its own property
        // object.
        if (pSource != nullptr && pTarget != nullptr)
            *pTarget = *pSource;
    }
}

// Only sets the bit and never clears it, so a mark made by one generator survives a call on
// another that does not use the force.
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
        // The null test keeps a null object from matching an entry that has no force.
        if (pObject != nullptr && entry.m_pForce == pObject && entry.IsSwitchedOn())
            return true;
    }
    return false;
}

void CGenerator::OnObjectChanged(ZelDisplayObject* pObject)
{
    // Runs for every object, before the checks below can return early.
    OnForceMeshChanged(pObject);
    const auto itEntry = std::find_if(m_aForceEntries.begin(), m_aForceEntries.end(),
                                      [pObject](const SGeneratorForceEntry& entry)
                                      { return pObject != nullptr && entry.m_pForce == pObject; });
    if (itEntry == m_aForceEntries.end() || !itEntry->IsSwitchedOn())
        return;
    // A geometry force made from this generator's own nodes is queued whenever they, just computed,
    // are added to it: marking them would leave them dirty after every compute.
    const CForceObject* pForce = itEntry->m_pForce;
    if (pForce->GetForceType() == CForceObject::knTypeGeometry &&
        pForce->GetSourceMode() == CForceObject::knSourceGenerators && pForce->IsSourceGenerator(this))
        return;
    // The nodes read the force's settings while they compute: new settings bend them anew.
    RecomputeOwnNodes();
}

// Applies the changed force to the nodes and asks the model for a compute only if a node ends up
// with a dirty structure or a batch must be refreshed.
void CGenerator::OnForceChanged(CForceObject* pForce)
{
    // Stays -1 when the force has no entry here, and the nodes are then left alone.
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
            // Comes before the test, which reads the state it leaves; the short circuit skips only
            // that test, so every node still gets the override.
            pNode->ApplyCurveOverride(nEntry);
            bInvalidate = bInvalidate || pNode->TestState(CNode::NS_STRUCTURE_DIRTY);
        }
    }

    if (m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
    {
        // Any switched-on entry triggers the refresh, not just the one for the changed force.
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
