#pragma once

#include "framework/SSpinePoint.h"

#include <vector>

// One point of a frond's path with the two ribs grown sideways out of it.
struct SFrondPathPoint
{
    SSpinePoint m_point;
    // Where the point lay along the parent's spine before it took its place along the frond.
    float m_fParentPosition = 0.0f;
    // Grown from the frame turned +90 degrees about X.
    std::vector<SSpinePoint> m_aSide1;
    // Grown from the frame turned -90 degrees about X.
    std::vector<SSpinePoint> m_aSide0;
    // Mesh fronds: one extra rib per side for each vertex weight mask of the mesh.
    std::vector<std::vector<SSpinePoint>> m_aSide1Masks;
    std::vector<std::vector<SSpinePoint>> m_aSide0Masks;

    const std::vector<SSpinePoint>& Rib(int nSide) const { return nSide == 0 ? m_aSide0 : m_aSide1; }
    const std::vector<std::vector<SSpinePoint>>& MaskRibs(int nSide) const
    {
        return nSide == 0 ? m_aSide0Masks : m_aSide1Masks;
    }
};
