#pragma once

#include <cstdint>
#include <vector>

// One ring of a cap's disc: its vertices in angular order (indices into the disc mesh) and, while
// the disc is being shaped, their displacement samples. The last ring holds only the centre.
struct SCapRing
{
    std::vector<std::uint32_t> m_auVertices;
    std::vector<float> m_afSamples;
};
