#pragma once

#include "nodes/CNode.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <map>
#include <vector>

// The base of the node types that tests and benchmarks make up: no seeds and no properties, so the
// four per-type tables are empty.
class CPropertylessNode : public CNode
{
public:
    const std::vector<QString>& GetSeedNames() const override
    {
        static const std::vector<QString> s_astrNames;
        return s_astrNames;
    }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override
    {
        static const std::vector<SPropertyTemplate> s_aTemplates;
        return s_aTemplates;
    }
    const std::vector<int>& GetPropertyOrder() const override
    {
        static const std::vector<int> s_anOrder;
        return s_anOrder;
    }
    std::map<QString, int>& GetPropertyNameMap() const override
    {
        static std::map<QString, int> s_mapNames;
        return s_mapNames;
    }
};
