#pragma once

#include "export/sdk/SPackerAttribute.h"

#include <cstdint>
#include <string>
#include <vector>

// One vertex stream of a loaded vertex packer definition.
struct SPackerStream
{
    std::string m_strName;
    // Bytes per vertex: the attributes back to back, no padding.
    std::uint32_t m_nStride = 0;
    std::vector<SPackerAttribute> m_aAttributes;
};
