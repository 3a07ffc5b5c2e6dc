#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CNode;

// One node of a cage's last refinement, with what each of its two skins received: the number of
// output vertices and four output vertex indices per refined quad. The vertices themselves are
// written straight into the node's skins.
struct SSubdivisionParticipant
{
    static constexpr int knChannels = 2;

    CNode* m_pNode = nullptr;
    std::array<std::uint32_t, knChannels> m_auVertexCounts{};
    std::array<std::vector<std::uint32_t>, knChannels> m_aQuadIndices;
};
