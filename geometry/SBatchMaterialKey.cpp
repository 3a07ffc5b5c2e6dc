#include "geometry/SBatchMaterialKey.h"

#include <cstdio>
#include <tuple>

std::string SBatchMaterialKey::ToString() const
{
    char acText[96];
    std::snprintf(acText, sizeof(acText), "%d_%x_%x_%d_%d", m_nMaterialId, unsigned(m_uSource & 0xFFFFFFFFu),
                  unsigned(m_uObject & 0xFFFFFFFFu), m_nInstance, m_nAtlas);
    return acText;
}

bool SBatchMaterialKey::operator<(const SBatchMaterialKey& other) const
{
    return std::tie(m_nKind, m_nMaterialId, m_uSource, m_nInstance, m_nAtlas, m_uObject)
         < std::tie(other.m_nKind, other.m_nMaterialId, other.m_uSource, other.m_nInstance, other.m_nAtlas,
                    other.m_uObject);
}
