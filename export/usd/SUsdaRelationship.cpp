/*
 * Adds a target path once, so the first calls set the order.
 */
#include "export/usd/SUsdaRelationship.h"

#include <algorithm>

void SUsdaRelationship::AddTarget(const std::string& strPath)
{
    if (std::find(m_astrTargets.begin(), m_astrTargets.end(), strPath) == m_astrTargets.end())
        m_astrTargets.push_back(strPath);
}
