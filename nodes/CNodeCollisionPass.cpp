#include "nodes/CNode.h"

#include "nodes/SAmbientOcclusionStats.h"
#include "nodes/SBoneList.h"
#include "nodes/STriangleChunk.h"
#include "nodes/SLeafCluster.h"

// Neutral answers of the whole-tree passes: a type that takes part overrides what it needs.

bool CNode::UsesLeafClusters() const
{
    return false;
}

void CNode::AddToLeafCluster(std::map<std::array<float, 3>, SLeafCluster>& /*clusters*/, bool /*bRestore*/)
{
}

void CNode::RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/)
{
}

void CNode::DropCollisionGeometry(std::uint32_t /*uPolygons*/)
{
}

void CNode::BuildTriangleChunks(std::vector<STriangleChunk>& /*aObstacles*/)
{
}

float CNode::GetLodSize() const
{
    return 0.0f;
}

float CNode::GetLodWeight() const
{
    return 1.0f;
}

void CNode::BuildLodGeometry(int /*nLod*/, float /*fFraction*/, bool /*bCulled*/,
                             const SAmbientOcclusionStats& /*frame*/, float /*fScale*/, float /*fNextScale*/,
                             bool /*bFirstPass*/)
{
}

bool CNode::IsProxy() const
{
    return false;
}

float CNode::GetProxyRadius() const
{
    return 0.0f;
}

float CNode::GetProxySortKey() const
{
    return 0.0f;
}

SVector3 CNode::GetPosition() const
{
    return m_vecStartPosition;
}

bool CNode::IsLeafCullable() const
{
    return false;
}

void CNode::SetCulled(bool bCulled)
{
    SetState(NS_CULLED, bCulled);
}

void CNode::RestorePosition()
{
}

