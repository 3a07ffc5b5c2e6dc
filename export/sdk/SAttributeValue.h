#pragma once

#include <cstdint>

// A value the packer program stored for one component of one attribute.
struct SAttributeValue
{
    union
    {
        double m_dValue;
        std::int64_t m_nValue;
    };
    // Stored by set_attribute (normalised for integer types) rather than set_attribute_integer.
    bool m_bFloating = false;

    SAttributeValue() : m_nValue(0) {}
};
