#pragma once

#include "assets/cutout/SCutoutBuildInput.h"
#include "framework/SVector3.h"

#include <array>
#include <cstdint>
#include <vector>

// What the cutout editor holds of one slot between Load and Save: the canvas's points and layers
// and the dialog's controls.
struct SCutoutEditorState
{
    // Straightened space; the pivot is not part of the outline.
    SVector3 m_vecPivot = SVector3(0.5f, 0.25f, 0.0f);
    std::vector<SVector3> m_aOutline;
    // Two points per anchor: its position, then its direction point.
    std::vector<SVector3> m_aAnchors;
    std::vector<std::int32_t> m_anAnchorIds;
    // 0 automatic, 1 left, 2 right.
    std::vector<std::int32_t> m_anAnchorSides;
    // 256 x 256 bits packed 32 to a word; set = allowed.
    std::vector<std::uint32_t> m_auiMask;
    std::size_t m_nMaskBits = 0;
    // 256 x 256 RGBA, byte 0 red.
    std::vector<std::uint32_t> m_auiColor;
    std::vector<std::vector<std::uint8_t>> m_aSections;
    std::array<float, 10> m_afStraighten = {0.5f, 0.0f, 0.5f, 0.25f, 0.5f, 0.75f, 0.5f, 1.0f, 1.0f, 0.0f};
    float m_fAngle = 0.0f;
    // Slider values 0..10000.
    int m_nSnap = 0;
    int m_nTessellation = 0;
    int m_nRefineEdges = 0;
    ECutoutStyle m_eStyle = ECutoutStyle::Triangular;
    bool m_bTwoSided = false;
    bool m_bMirror = false;
};
