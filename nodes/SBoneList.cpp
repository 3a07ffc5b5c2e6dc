/*
 * Overwrites the first record explicitly, since resize keeps an existing one.
 */
#include "nodes/SBoneList.h"

void SBoneList::ResetToRoot()
{
    m_aBones.resize(1);
    m_aBones.front() = SBoneRecord();
    m_aBones.front().m_uiID = 0;
    m_uiNextId = 1;
}
