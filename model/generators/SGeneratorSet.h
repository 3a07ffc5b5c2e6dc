#pragma once

#include "framework/SGUID.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

class CGenerator;
class CTreeModel;
class ZelMasterXMLInterface;

// The generators a force acts on, kept by GUID so that the choice survives undo, copying, saving and
// loading, which recreate generators with their GUIDs. References to generators that are gone are
// forgotten the next time the set is resolved.
struct SGeneratorSet
{
    // Byte-wise order of the 16 bytes.
    struct SGuidLess
    {
        bool operator()(const SGUID& a, const SGUID& b) const { return std::memcmp(&a, &b, sizeof(SGUID)) < 0; }
    };
    using GuidSet = std::set<SGUID, SGuidLess>;

    SGeneratorSet() = default;

    // The model whose generator list resolves the references; not owned.
    void SetModel(CTreeModel* pModel) { m_pModel = pModel; }
    CTreeModel* GetModel() const { return m_pModel; }

    void Add(CGenerator* pGenerator);
    void Remove(CGenerator* pGenerator);
    void Clear() { m_setGuids.clear(); }
    // Resolved or not.
    std::uint32_t GetCount() const { return std::uint32_t(m_setGuids.size()); }
    const GuidSet& GetGuids() const { return m_setGuids; }

    // Appends the generators named, in reference order, and erases references that name none.
    void Resolve(std::vector<CGenerator*>& apGenerators);
    void ResolveInto(std::set<CGenerator*>& setGenerators);
    // Resolves, then selects every generator of the set.
    void SelectAll();

    bool WriteXml(ZelMasterXMLInterface& xml) const;
    // Adds to the references already present; false, changing nothing, without "Generators".
    bool ReadXml(ZelMasterXMLInterface& xml);

private:
    CTreeModel* m_pModel = nullptr;
    GuidSet m_setGuids;
};
