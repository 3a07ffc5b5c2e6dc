#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <array>
#include <string>

namespace ArborvaneDataBuffer::ArborvaneSDK
{

// One output slot of the texture packer for one material.
class CMaterialMapWriter : public CTableWriter
{
public:
    void Write() override;

    bool m_bUsed = false;
    std::string m_strFile;
    std::array<float, 4> m_afColor = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace ArborvaneDataBuffer::ArborvaneSDK
