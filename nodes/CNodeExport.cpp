/*
 * Gives neutral export and collision answers for a node with no geometry, and passes wind and
 * world-building requests along the node tree.
 */
#include "nodes/CNode.h"

#include "nodes/SWorldBuildingData.h"

void CNode::AddGeometryBatches(IExportGeometrySink& /*geometry*/)
{
}

// Climbs the parent chain. If it ends here without an answer, both vectors keep the caller's
// values, so they should be initialised.
void CNode::GetWindBranchOrigins(SVector3& vecLevel1, SVector3& vecLevel2) const
{
    if (const CNode* pParent = GetParentNode())
        pParent->GetWindBranchOrigins(vecLevel1, vecLevel2);
}

std::uint32_t CNode::GetChildBoneId(float fPosition, std::uint32_t /*uiSeedId*/)
{
    return GetBoneIdAt(fPosition);
}

std::uint32_t CNode::GetBoneIdAt(float /*fPosition*/)
{
    return 0;
}

std::int32_t CNode::GetInheritedMaterial(int /*nPropertyIndex*/, std::int32_t& /*nUvArea*/) const
{
    return 0;
}

float CNode::GetCollisionSize() const
{
    return 0.0f;
}

// Failure sets radius 0 and clipped 1 but leaves both end points unset.
bool CNode::FitCollisionCapsule(SVector3& /*vecStart*/, float& fRadius, std::uint8_t& uClipped, SVector3& /*vecEnd*/,
                                float /*fFraction*/)
{
    fRadius = 0.0f;
    uClipped = 1;
    return false;
}

void CNode::GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool /*bFirst*/, bool /*bSecond*/)
{
    vecCentre = SVector3();
    fRadius = 0.0f;
}

bool CNode::IsLeafStyleFrond() const
{
    return false;
}

// Adds nothing for this node; child nodes are visited in list order.
void CNode::CollectWorldBuildingData(SWorldBuildingData& data, std::int32_t nNameSource, const QString& strFolder)
{
    for (ZelDisplayObject* pChild : GetChildList())
        if (CNode* pNode = AsNodeObject(pChild))
            pNode->CollectWorldBuildingData(data, nNameSource, strFolder);
}
