#include "nodes/CNode.h"

void CNode::AddGeometryBatches(IExportGeometrySink& /*geometry*/)
{
}

void CNode::GetWindBranchOrigins(SVector3& vecLevel1, SVector3& vecLevel2) const
{
    if (const CNode* pParent = GetParentNode())
        pParent->GetWindBranchOrigins(vecLevel1, vecLevel2);
}

std::uint32_t CNode::GetBoneIdAt(float /*fPosition*/)
{
    return 0;
}

std::int32_t CNode::GetInheritedMaterial(int /*nPropertyIndex*/, std::int32_t& /*nUvArea*/) const
{
    return 0;
}
