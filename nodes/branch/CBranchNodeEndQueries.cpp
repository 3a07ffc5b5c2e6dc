#include "nodes/branch/CBranchNode.h"

#include "nodes/branch/SSubdivisionSkin.h"
#include "nodes/branch/SUvTileState.h"

bool CBranchNode::HasFailedAttachment() const
{
    return m_pSubdivision != nullptr && m_pSubdivision->m_bIntersectionFailed;
}

const std::vector<SCageFace>* CBranchNode::GetCageRecords() const
{
    return m_pSubdivision != nullptr ? &m_pSubdivision->m_vFaces : nullptr;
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

int CBranchNode::GetChildMaterialRecord() const
{
    // A welded branch's end wears its own material; otherwise the material of its last tile.
    return (m_uiBranchFlags & kuWelded) != 0 ? R_MATERIALS_EXTENSION : R_MATERIALS_BRANCH;
}
