#include "render/CShaderWriter.h"

CShaderWriter::CShaderWriter(const std::string& strKey, const SShaderCacheEntry& entry)
    : SShaderCacheEntry(entry), m_strKey(strKey)
{
    // The program belongs to the cache's own entry, never to this copy.
    m_uiProgram = 0;
}

void CShaderWriter::Write()
{
    AddString(m_strKey);
    AddValue(m_tSourceTime);
    AddArray(m_vProgramBinary);
    AddValue(m_uiBinaryFormat);
}
