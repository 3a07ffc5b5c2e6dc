#pragma once

#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

#include <vector>

// The generator's nodes of type TNode, in its order.
template <class TNode>
std::vector<TNode*> NodesOfType(const CGenerator& generator)
{
    std::vector<TNode*> apNodes;
    for (CNode* pNode : generator.GetNodes())
        if (auto* p = dynamic_cast<TNode*>(pNode))
            apNodes.push_back(p);
    return apNodes;
}
