#include "nodes/branch/CBranchNode.h"

#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvTileState.h"

#include <algorithm>

bool CBranchNode::HasFailedAttachment() const
{
    return m_pSubdivision != nullptr && m_pSubdivision->m_bIntersectionFailed;
}

const std::vector<SCageFace>* CBranchNode::GetCageRecords() const
{
    return m_pSubdivision != nullptr ? &m_pSubdivision->m_vFaces : nullptr;
}

SSkinMesh* CBranchNode::GetSubdivisionSkin(int nChannel)
{
    return nChannel == 0 && m_pSubdivision != nullptr ? &m_pSubdivision->m_sSkin : nullptr;
}

void CBranchNode::GetSubdivisionAttributes(SVertexAttributes& attributes) const
{
    if (m_pSubdivision != nullptr)
        attributes = m_pSubdivision->m_sFirstPointAttributes;
    else
        CNode::GetSubdivisionAttributes(attributes);
}

int CBranchNode::GetWindWeightCount() const
{
    // A branch of wind level n carries the weights of levels 0 to n.
    return std::clamp(m_iWindLevel + 1, 0, 4);
}

bool CBranchNode::IsLodRecordMarked(int nLevel) const
{
    const SBranchLodGeometry* pLevel = GetLevel(nLevel);
    return pLevel != nullptr && pLevel->HasNoSkin();
}

bool CBranchNode::HasUvDrops() const
{
    // Picked tiles count as well: either way the skin is cut into tiles with their own materials.
    return m_pUvTileState != nullptr && (!m_pUvTileState->m_aChoices.empty() || !m_pUvTileState->m_aDrops.empty());
}

bool CBranchNode::GetTileMaterial(int nTileU, int nTileV, std::int32_t& nMaterial, std::int32_t& nUvArea) const
{
    if (!m_pUvTileState || m_pUvTileState->m_aLevels.empty())
        return false;
    // The full-detail tiles, whose choices run in tile order.
    const SUvTileState& state = *m_pUvTileState;
    const auto& apTiles = state.m_aLevels.front().m_apMainTiles;
    for (std::size_t j = 0; j < apTiles.size() && j < state.m_aChoices.size(); ++j)
    {
        if (apTiles[j] && apTiles[j]->m_nTileU == nTileU && apTiles[j]->m_nTileV == nTileV)
        {
            nMaterial = state.m_aChoices[j].m_iMaterial;
            nUvArea = state.m_aChoices[j].m_iUvArea;
            return true;
        }
    }
    return false;
}

int CBranchNode::GetChildMaterialRecord() const
{
    // A welded branch's end wears its own material; otherwise the material of its last tile.
    return (m_uiBranchFlags & kuWelded) != 0 ? R_MATERIALS_EXTENSION : R_MATERIALS_BRANCH;
}
