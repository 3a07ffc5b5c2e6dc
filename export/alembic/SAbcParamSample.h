#pragma once

#include <cstddef>
#include <cstdint>

// One sample of a standard geometry parameter (normals, texture coordinates, widths): values and,
// for an indexed parameter, the index of each face corner.
struct SAbcParamSample
{
    const float* m_pValues = nullptr;
    std::size_t m_uValues = 0;
    const std::uint32_t* m_pIndices = nullptr;
    std::size_t m_uIndices = 0;
    // Fixed by the first sample: "fvr" indexed face corners, "var" or "vtx" one value per point.
    const char* m_pScope = "fvr";
    bool m_bIndexed = true;

    bool IsSet() const { return m_pValues != nullptr; }
};
