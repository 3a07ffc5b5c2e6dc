#pragma once

#include <QString>

#include <utility>
#include <vector>

class ZelProperty;
class ZelPropertyContainer;

// One member of a property group: Boolean properties of an object kept in step with a changing
// list of named entries (a force's or generator's choice of mesh collections).
struct SPropertyGroupEntry
{
    int m_nId = 0;
    // A Boolean property of the group's owner.
    ZelProperty* m_pProperty = nullptr;
    // The property's value, kept while the group is rebuilt.
    bool m_bRemembered = false;
};

// Replaces the group's properties by one Boolean property per new (name, id) entry, named prefix +
// name, in the new order. An id that was in the group before keeps its state; new ids start false.
void RebuildPropertyGroup(ZelPropertyContainer* pOwner, std::vector<SPropertyGroupEntry>& aGroup,
                          const QString& strPrefix, const std::vector<std::pair<QString, int>>& aNewEntries);
// Whether any entry's property is true.
bool AnyGroupFlagSet(const std::vector<SPropertyGroupEntry>& aGroup);
// Appends, in group order, the id of every entry whose property is true.
void CollectSetGroupIds(const std::vector<SPropertyGroupEntry>& aGroup, std::vector<int>& anIds);
