#pragma once

#include "export/ArborvaneDataBuffer/CWriter.h"
#include "render/CShaderWriter.h"

#include <vector>

// The shader cache file: its signature and one table per entry.
class CCacheWriter : public ArborvaneDataBuffer::CWriter
{
public:
    static constexpr const char* kszSignature = "ArborvaneShaderCache";

    void Write() override;
    const char* Signature() const override { return kszSignature; }

    std::vector<CShaderWriter> m_aEntries;
};
