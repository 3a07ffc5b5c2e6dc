#include "nodes/CNode.h"

bool CNode::HasFailedAttachment() const
{
    return false;
}

const std::vector<SCageFace>* CNode::GetCageRecords() const
{
    return nullptr;
}

bool CNode::IsLodRecordMarked(int /*nLevel*/) const
{
    return false;
}

bool CNode::HasUvDrops() const
{
    return false;
}

int CNode::GetChildMaterialRecord() const
{
    return -1;
}

bool CNode::IsInsideOut() const
{
    return false;
}
