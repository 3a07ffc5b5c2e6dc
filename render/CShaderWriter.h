#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"
#include "render/SShaderCacheEntry.h"

#include <string>

// One shader cache entry as a table of the cache file: key, source time, binary, format.
class CShaderWriter : public SShaderCacheEntry, public ArborvaneDataBuffer::CTableWriter
{
public:
    CShaderWriter(const std::string& strKey, const SShaderCacheEntry& entry);
    void Write() override;

    std::string m_strKey;
};
