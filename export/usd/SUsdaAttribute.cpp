/*
 * Connects an attribute to a property path once, keeping the order of first calls.
 */
#include "export/usd/SUsdaAttribute.h"

#include <algorithm>

void SUsdaAttribute::Connect(const std::string& strPropertyPath)
{
    if (std::find(m_astrConnections.begin(), m_astrConnections.end(), strPropertyPath) == m_astrConnections.end())
        m_astrConnections.push_back(strPropertyPath);
}
