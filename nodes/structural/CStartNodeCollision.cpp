/*
 * Collects the woody and other non-leaf skins of the tree as obstacles for the leaf collision
 * pass. The walk goes from the model's generators to their nodes and then to each node's skin
 * parts, dropping whatever is hidden, culled or removed on the way. Each remaining skin is cut
 * into short index runs with a bounding box, and the results are appended to the caller's list
 * without clearing it.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/STriangleChunk.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Has to stay a multiple of 3, or a run would start or end in the middle of a triangle.
constexpr std::uint32_t knObstacleRunIndices = 99;
} // namespace

void CStartNode::BuildTriangleChunks(std::vector<STriangleChunk>& aObstacles)
{
    const CTreeModel* pModel = GetModel();
    if (pModel == nullptr)
        return;
    for (CGenerator* pGenerator : pModel->GetGenerators())
    {
        // The template node stands for all nodes of its generator here, so a whole generator is
        // rejected before its nodes are visited.
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        // Leaves are what the pass tests; everything else of the tree is in their way.
        if (pTemplate == nullptr || pTemplate->UsesLeafClusters() || pTemplate->IsLeafCullable() ||
            pGenerator->IsHiddenOrIsolated())
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            // The root's own disc is no obstacle, hence the test against this.
            if (pNode == nullptr || pNode == this || pNode->IsHiddenOrIsolated() || pNode->IsRemoved() ||
                pNode->IsCulled() || pNode->TestState(NS_DELETED))
                continue;
            for (int nPart = 0; nPart < pNode->GetSkinCount(); ++nPart)
            {
                const SSkinMesh* pSkin = pNode->GetGeometryPartBuffer(nPart, 0);
                if (pSkin == nullptr || pSkin->m_pVertices == nullptr || pSkin->m_pIndices == nullptr ||
                    pSkin->m_uiNumIndices < 3)
                    continue;
                // Runs of 33 triangles with their own boxes: a leaf cluster meets only the runs
                // near it, not a whole limb's skin.
                const std::uint32_t uiEnd = pSkin->m_uiNumIndices - pSkin->m_uiNumIndices % 3;
                // With 200 indices uiEnd is 198, which gives the runs 0 to 99 and 99 to 198; the
                // two spare indices form no triangle and are dropped. The end of a run is
                // exclusive.
                for (std::uint32_t uiFirst = 0; uiFirst < uiEnd; uiFirst += knObstacleRunIndices)
                {
                    STriangleChunk obstacle;
                    obstacle.m_uiFirstIndex = uiFirst;
                    obstacle.m_uiEndIndex = std::min(uiFirst + knObstacleRunIndices, uiEnd);
                    for (std::uint32_t i = uiFirst; i < obstacle.m_uiEndIndex; ++i)
                    {
                        const std::uint32_t uiVertex = pSkin->m_pIndices[i];
                        if (uiVertex >= pSkin->m_uiNumVertices)
                            continue;
                        const SVector3& p = pSkin->m_pVertices[uiVertex].m_vecPosition;
                        const float afPoint[3] = {p.x, p.y, p.z};
                        for (int a = 0; a < 3; ++a)
                        {
                            obstacle.m_afMin[a] = std::min(obstacle.m_afMin[a], afPoint[a]);
                            obstacle.m_afMax[a] = std::max(obstacle.m_afMax[a], afPoint[a]);
                        }
                    }
                    // The chunk borrows the skin's arrays and the node instead of copying them, so
                    // it must be discarded before the skin is rebuilt or the node is deleted.
                    obstacle.m_pVertices = pSkin->m_pVertices;
                    obstacle.m_puiIndices = pSkin->m_pIndices;
                    obstacle.m_pOwner = pNode;
                    aObstacles.push_back(obstacle);
                }
            }
        }
    }
}
