#pragma once

#include <cstdint>

// The record that starts a material-name chunk.
struct SCgfMtlNameRecord
{
    char m_acName[128] = {};
    std::int32_t m_nSubMaterials = 0;
};
static_assert(sizeof(SCgfMtlNameRecord) == 132);
