#pragma once

#include "export/SExportHierarchyEntry.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CNode;
class CTreeGeometry;
struct SGeometryBatch;

// The object hierarchy that interchange exporters write beside their meshes, so that a reader can
// tell which node (or part of a node, or named object) each face came from. Entries are numbered
// in the order they are first met, which the batch order fixes, so one export always writes the
// same tables; every lookup answers a valid, non-negative index.
class CExportHierarchyTables
{
public:
    static constexpr int knGeometryTypeCount = 7;
    // Indexed by the export geometry's type code 0 to 6.
    static const std::array<const char*, knGeometryTypeCount>& GetGeometryTypeNames();

    // The key of a batch's object; the same key the export geometry stores as a vertex's owner.
    static std::uint64_t MakeBatchKey(const SGeometryBatch& batch);
    // The key of a node's main part, which a node's spine also uses.
    static std::uint64_t MakeNodeKey(const CNode* pNode);

    void Clear();
    // Entries for every batch of the geometry and their ancestors, anchors and spine texts from
    // the geometry's node tree, then the numbered tables.
    void Build(const CTreeGeometry& geometry);

    // The entry of a key; a key the build never met gets an entry of its own at the end of the
    // tables, so a writer never needs a negative index.
    const SExportHierarchyEntry& FindOrAdd(std::uint64_t uKey);
    // Null for a key without an entry.
    const SExportHierarchyEntry* Find(std::uint64_t uKey) const;

    std::size_t GetEntryCount() const { return m_aEntries.size(); }
    const std::vector<SExportHierarchyEntry>& GetEntries() const { return m_aEntries; }
    // The three tables, entry i at position i.
    const std::vector<std::string>& GetNames() const { return m_astrNames; }
    const std::vector<std::array<float, 16>>& GetAnchorMatrices() const { return m_aAnchors; }
    const std::vector<std::string>& GetSpineTexts() const { return m_astrSpineTexts; }

private:
    void AssignEntry(const CNode* pNode, const SGeometryBatch* pBatch);
    SExportHierarchyEntry& Insert(std::uint64_t uKey);
    SExportHierarchyEntry& FindOrInsert(std::uint64_t uKey);
    void AppendToTables(const SExportHierarchyEntry& entry);

    std::vector<SExportHierarchyEntry> m_aEntries;
    std::unordered_map<std::uint64_t, std::size_t> m_mapEntryByKey;
    // Names already given in this export, so that names are unique across it, not per parent.
    std::map<std::string, std::int32_t> m_mapNameCounts;
    const CNode* m_pRootNode = nullptr;
    std::vector<std::string> m_astrNames;
    std::vector<std::array<float, 16>> m_aAnchors;
    std::vector<std::string> m_astrSpineTexts;
};
