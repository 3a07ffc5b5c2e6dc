#pragma once

#include <array>
#include <cstdint>
#include <string>

// One object of the export hierarchy tables: its number in the tables, its depth below the
// tree's root node, its generator path and where it sits in export space.
struct SExportHierarchyEntry
{
    std::int32_t m_nIndex = -1;
    // 1 below the root node; -1 for an object only the anchor walk or a lookup met.
    std::int32_t m_nLevel = -1;
    // Generator names from the top down, joined by "/"; empty for an entry without a path.
    std::string m_strPath;
    // "{x, y, z}" per spine point, joined by ", ".
    std::string m_strSpineText;
    // Row-major, row vectors, translation in the last row; the identity where no frame is known.
    std::array<float, 16> m_afAnchor = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
