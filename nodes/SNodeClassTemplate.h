#pragma once

#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// What a node type keeps once per class: its property records, the names of its per-node seeds,
// the order in which a generator creates the records' properties, and the map from key to record.
// Each type holds one as a static and answers CNode's template queries from it.
struct SNodeClassTemplate
{
    std::vector<SPropertyTemplate> m_aRecords;
    std::vector<QString> m_astrSeedNames;
    std::vector<int> m_anOrder;
    std::uint32_t m_uRecordCount = 0;
    std::map<QString, int> m_mapNames;
};

// Builds the class template once per run: nRecordCount fresh records that fillRecords completes,
// the seed names and the creation order. A declared order whose length differs from the record
// count is a fault of the node type: it is reported with the node's name and the type's template
// name ("BaseNode template", ...) and the template is left empty. Answers false when the template
// was built before or was refused.
bool BuildPropertyTemplate(SNodeClassTemplate& classTemplate, const QString& strNodeName,
                           const QString& strTemplateName, const std::vector<QString>& astrSeedNames,
                           int nRecordCount, const std::function<void(std::vector<SPropertyTemplate>&)>& fillRecords,
                           const std::vector<int>& anDeclaredOrder);
