#pragma once

#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

#include <algorithm>
#include <map>
#include <string>

// The nodes each generator holds, by name, as the generation editor counts them.
inline std::map<std::string, int> NodesPerGenerator(const CTreeModel& model)
{
    std::map<std::string, int> mapNodes;
    for (const CGenerator* pGenerator : model.GetGenerators())
        mapNodes[pGenerator->GetName().toStdString()] =
            int(std::count_if(pGenerator->GetNodes().begin(), pGenerator->GetNodes().end(),
                              [](const CNode* pNode) { return pNode != nullptr; }));
    return mapNodes;
}
