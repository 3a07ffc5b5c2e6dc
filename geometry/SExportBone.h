#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

class CNode;

// A bone of the export, keyed by its id.
struct SExportBone
{
    std::uint32_t m_uiId = 0;
    std::uint32_t m_uiParentId = 0;
    CNode* m_pNode = nullptr;
    SVector3 m_vecStart;
    SVector3 m_vecEnd;
    float m_fRadius = 0.0f;
    float m_fMass = 0.0f;
    // Filled when the export links parents.
    std::vector<std::uint32_t> m_aChildIds;
};
