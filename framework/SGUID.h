#pragma once

#include <cstdint>
#include <cstring>

// A 16-byte identifier laid out as a standard UUID. All zero means "none assigned yet".
struct SGUID
{
    uint32_t m_nData1 = 0;
    uint16_t m_nData2 = 0;
    uint16_t m_nData3 = 0;
    uint8_t m_anData4[8] = {};

    bool IsNull() const
    {
        static const SGUID sNull;
        return *this == sNull;
    }

    friend bool operator==(const SGUID& a, const SGUID& b) { return std::memcmp(&a, &b, sizeof(SGUID)) == 0; }
};

// Documents and undo snapshots store the 16 bytes as they lie in memory.
static_assert(sizeof(SGUID) == 16, "SGUID must stay 16 bytes");
