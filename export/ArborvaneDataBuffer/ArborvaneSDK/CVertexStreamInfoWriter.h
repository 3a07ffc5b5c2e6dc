#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <cstdint>
#include <string>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// The layout of one vertex stream of one level of detail.
class CVertexStreamInfoWriter : public CTableWriter
{
public:
    void Write() override;

    std::string m_strName;
    std::uint32_t m_nStride = 0;
    std::uint32_t m_nVertexCount = 0;
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
