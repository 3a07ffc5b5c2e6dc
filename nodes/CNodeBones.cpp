/*
 * Walks the node tree for bones and wind statistics, and gives neutral answers for nodes that have
 * no bones.
 */
#include "nodes/CNode.h"

#include "nodes/SBoneRecord.h"

void CNode::BuildBones(SBoneRecord& parentBone, std::uint32_t& uiNextId, float fValue, bool bFlag)
{
    // Each child gets the same parentBone, since this node adds no bone. The id counter is shared
    // by reference, so numbering runs on from one subtree to the next.
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->BuildBones(parentBone, uiNextId, fValue, bFlag);
    }
}

void CNode::MeasureBones() {}

bool CNode::HasBonesToMeasure() const
{
    return false;
}

std::vector<SBoneRecord>* CNode::GetBoneRecords()
{
    // Null means there are no records, so callers must test it.
    return nullptr;
}

void CNode::GatherWindStatistics(SVector3& vecSum, int& nCount, std::array<float, 4>& afMaxLengths)
{
    for (ZelDisplayObject* pChild : GetChildList())
    {
        if (CNode* pNode = CNode::AsNodeObject(pChild))
            pNode->GatherWindStatistics(vecSum, nCount, afMaxLengths);
    }
}

std::array<float, 3> CNode::GetColorAt(float /*fPosition*/, int /*nAnchorIndex*/, bool /*bAtEnd*/,
                                       const SVector3& /*vecChildStart*/) const
{
    return {0.0f, 0.0f, 0.0f};
}

bool CNode::FitPointToMesh(SVector3& /*vecPosition*/, const SMatrix3x3& /*matFrame*/, float /*fRadius*/)
{
    return false;
}
