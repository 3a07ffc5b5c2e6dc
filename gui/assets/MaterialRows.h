#pragma once

#include "assets/CAssets.h"

#include <algorithm>
#include <string>
#include <vector>

// Plain materials and material sets share the library's list; each has a pane whose rows are the
// records of its own kind in list order.
namespace MaterialRows
{

inline bool IsOfKind(const CAssets::SMaterial& material, bool bSets)
{
    return material.IsGroup == bSets;
}

// The library index of the row; -1 when there is no such row.
inline int LibraryIndex(const CAssets* pAssets, int nRow, bool bSets)
{
    if (pAssets == nullptr || nRow < 0)
        return -1;
    const std::vector<CAssets::SMaterial>& vMaterials = pAssets->GetMaterials();
    for (int i = 0; i < int(vMaterials.size()); ++i)
        if (IsOfKind(vMaterials[std::size_t(i)], bSets) && nRow-- == 0)
            return i;
    return -1;
}

// The row of the record with the id; -1 when none of the kind has it.
inline int RowOfId(const CAssets* pAssets, int nId, bool bSets)
{
    if (pAssets == nullptr || nId < 0)
        return -1;
    int nRow = 0;
    for (const CAssets::SMaterial& material : pAssets->GetMaterials())
    {
        if (!IsOfKind(material, bSets))
            continue;
        if (material.ID == nId)
            return nRow;
        ++nRow;
    }
    return -1;
}

// The target takes every setting of the source but keeps its own id and name.
inline void AssignKeepingIdentity(CAssets::SMaterial& target, const CAssets::SMaterial& source)
{
    const std::string strName = target.Name;
    const int nId = target.ID;
    target = source;
    target.Name = strName;
    target.ID = nId;
}

inline int RowCount(const CAssets& assets, bool bSets)
{
    const std::vector<CAssets::SMaterial>& vMaterials = assets.GetMaterials();
    return int(std::count_if(vMaterials.begin(), vMaterials.end(),
                             [bSets](const CAssets::SMaterial& m) { return IsOfKind(m, bSets); }));
}

} // namespace MaterialRows
