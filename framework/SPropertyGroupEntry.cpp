/*
 * Replaces a group of Boolean properties when its list of named entries changes, and reads the
 * group's state back. The rebuild first reads and deletes the old properties, then creates the new
 * ones and hands each the state remembered under its id. The properties belong to the owner, and
 * the group holds plain pointers to them.
 */
#include "framework/SPropertyGroupEntry.h"

#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"

void RebuildPropertyGroup(ZelPropertyContainer* pOwner, std::vector<SPropertyGroupEntry>& aGroup,
                          const QString& strPrefix, const std::vector<std::pair<QString, int>>& aNewEntries)
{
    // The properties live in the owner; without it there is nothing to delete or create.
    if (pOwner == nullptr)
        return;

    std::vector<SPropertyGroupEntry> aOld;
    aOld.swap(aGroup);
    for (SPropertyGroupEntry& entry : aOld)
    {
        if (entry.m_pProperty == nullptr)
            continue;
        // The state has to be read before the deletion, since the property is where it lives.
        entry.m_bRemembered = entry.m_pProperty->GetBool();
        pOwner->DeleteProperty(entry.m_pProperty);
        entry.m_pProperty = nullptr;
    }

    for (const auto& [strName, nId] : aNewEntries)
    {
        ZelProperty* pProperty = pOwner->CreateProperty(strPrefix + strName, PT_BOOLEAN, 1);
        if (pProperty == nullptr)
            continue;
        // Entries are matched by id, not by name, so a renamed entry keeps its state. If an id
        // occurred twice in the old group, the later entry decides.
        for (const SPropertyGroupEntry& old : aOld)
        {
            if (old.m_nId == nId)
                pProperty->SetBool(old.m_bRemembered);
        }
        SPropertyGroupEntry entry;
        entry.m_nId = nId;
        entry.m_pProperty = pProperty;
        aGroup.push_back(entry);
    }
}

bool AnyGroupFlagSet(const std::vector<SPropertyGroupEntry>& aGroup)
{
    bool bAny = false;
    for (const SPropertyGroupEntry& entry : aGroup)
    {
        // Every property is read, so each is brought up to date.
        if (entry.m_pProperty != nullptr && entry.m_pProperty->GetBool())
            bAny = true;
    }
    return bAny;
}

void CollectSetGroupIds(const std::vector<SPropertyGroupEntry>& aGroup, std::vector<int>& anIds)
{
    for (const SPropertyGroupEntry& entry : aGroup)
    {
        if (entry.m_pProperty != nullptr && entry.m_pProperty->GetBool())
            anIds.push_back(entry.m_nId);
    }
}
