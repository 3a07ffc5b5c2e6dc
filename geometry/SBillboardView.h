#pragma once

#include "framework/SVector3.h"

#include <array>
#include <vector>

// One billboard card: its place around the tree, its cell of the billboard atlas and the cutout
// polygon traced from its picture.
struct SBillboardView
{
    SVector3 m_vCenter{0.0f, 0.0f, 0.0f};
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    bool m_bTopDown = false;
    // Lower-left corner and size of the cell as fractions of the atlas side (v up, row 0 at the bottom).
    std::array<float, 2> m_vAtlasOffset = {0.0f, 0.0f};
    std::array<float, 2> m_vAtlasScale = {0.0f, 0.0f};
    // Inside the cell, in [0, 1] with (0, 0) at the lower left; three indices per triangle.
    std::vector<std::array<float, 2>> m_aCutout;
    std::vector<int> m_aCutoutIndices;
    // From the camera towards the tree.
    SVector3 m_vDirection{0.0f, 0.0f, 0.0f};
    SVector3 m_vRight{0.0f, 0.0f, 0.0f};
    SVector3 m_vUp{0.0f, 0.0f, 0.0f};
    // Camera depth scale: twice the tree's bounding radius.
    float m_fDepth = 0.0f;
};
