#pragma once

#include "framework/SVector3.h"

#include <cstdint>
#include <vector>

// How a cutout's interior points are made.
enum class ECutoutStyle : std::int32_t
{
    Triangular = 0,
    Split = 1,
    Grid = 2,
};

// Everything one cutout build reads: the editor's outline (without the pivot) and its controls.
struct SCutoutBuildInput
{
    // Straightened space 0..1, z = 0.
    std::vector<SVector3> m_aOutline;
    // Strip width over length; the texture's width over height for a straight strip.
    float m_fAspect = 1.0f;
    bool m_bMirror = false;
    // Set = allowed; a square of side trunc(sqrt(bit count)).
    std::vector<std::uint32_t> m_auiMask;
    std::size_t m_nMaskBits = 0;
    // Set = opaque; 0 x 0 culls nothing.
    std::vector<std::uint32_t> m_auiOpacity;
    int m_nOpacityWidth = 0;
    int m_nOpacityHeight = 0;
    // Slider values 0..10000.
    int m_nSnap = 0;
    int m_nTessellation = 0;
    int m_nRefineEdges = 0;
    ECutoutStyle m_eStyle = ECutoutStyle::Triangular;
};

// What a build yields: the mesh, and the two stages the canvas shows.
struct SCutoutBuildResult
{
    std::vector<SVector3> m_aPoints;
    std::vector<std::int32_t> m_anIndices;
    // Culled, before tessellation.
    std::vector<SVector3> m_aBasePoints;
    std::vector<std::int32_t> m_anBaseIndices;
    // After tessellation; empty when none was asked for.
    std::vector<SVector3> m_aRefinedPoints;
    std::vector<std::int32_t> m_anRefinedIndices;
};
