#pragma once

#include <cstdint>

// The choices of automatic collision-shape generation; the document keeps them with the model.
struct SGenerateCollisionSettings
{
    bool m_bClearExisting = true;
    bool m_bCapsules = true;
    std::int32_t m_nBranchCapsules = 3;
    // Fraction of a branch's spine its capsule covers.
    float m_fEncompassPercentage = 0.75f;
    bool m_bSpheres = true;
    bool m_bSphereLeaves = true;
    bool m_bSphereForces = true;
    bool m_bSphereZones = true;
    std::int32_t m_nLeafSpheres = 3;
    // Share of sphere candidates kept before merging, and the scale of the final radii.
    float m_fLeafEncompassPercentage = 0.5f;
};
