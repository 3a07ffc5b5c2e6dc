#include "nodes/SBoneList.h"

void SBoneList::ResetToRoot()
{
    m_aBones.resize(1);
    m_aBones.front() = SBoneRecord();
    m_aBones.front().m_uiID = 0;
    m_uiNextId = 1;
}

SBoneRecord& SBoneList::Append(SBoneRecord& parent)
{
    SBoneRecord& bone = m_aBones.emplace_back();
    bone.m_uiID = m_uiNextId++;
    bone.m_nParentID = std::int32_t(parent.m_uiID);
    parent.m_apChildren.push_back(&bone);
    return bone;
}
