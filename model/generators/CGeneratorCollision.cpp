#include "model/generators/CGenerator.h"

#include "nodes/CNode.h"
#include "nodes/SLeafCluster.h"

void CGenerator::ForwardCollision(std::map<std::array<float, 3>, SLeafCluster>& clusters, bool bRestore)
{
    // A batched-leaf generator's leaves live in its batch node, which speaks for it only while it
    // owns the generator's output.
    if (m_pBatchNode != nullptr)
    {
        if (IsBatchOwner())
            m_pBatchNode->AddToLeafCluster(clusters, bRestore);
        return;
    }
    if (m_pTemplateNode == nullptr || !m_pTemplateNode->UsesLeafClusters())
        return;
    for (CNode* pNode : m_apNodes)
    {
        if (pNode != nullptr)
            pNode->AddToLeafCluster(clusters, bRestore);
    }
}
