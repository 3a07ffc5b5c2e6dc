#pragma once

#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The directions from the moved start that find the weld band's three rings on the parent again
// while the branch grows.
struct SGrowthWeldDirections
{
    std::array<std::vector<SVector3>, 3> m_aDirections;
};

// What a branch keeps between its full compute and the growth pass along the timeline: the fully
// grown spine and where and how it sat on its parent. Exists only while growth is animated.
struct SBranchGrowthRecord
{
    std::vector<SSpinePoint> m_vSpinePoints; // the full-grown level-0 spine
    float m_fAttachPosition = 0.0f;
    float m_fAttachRoll = 0.0f;
    // Row 2 of the first is the stored start direction; the second gives the wobble axes; the
    // third combines with the parent's new frame into the new start direction.
    SMatrix3x3 m_matStart;
    SMatrix3x3 m_matWobble;
    SMatrix3x3 m_matStartOffset;
    float m_fStartTime = 0.0f;
    SVector3 m_vecBasePosition;
    SVector3 m_vecMovedBasePosition;
    SVector3 m_vecWeldOffset;
    SMatrix3x3 m_matParentFrame;
    float m_fGrownFraction = 0.0f;
    // V at the tip of the full-grown skin; a growing skin's texture slides in from it.
    float m_fTipV = 0.0f;
    float m_fSpeedSlope = 0.0f;
    bool m_bDrawable = false;
    std::array<float, 4> m_afLevelScales = {0.0f, 0.0f, 0.0f, 0.0f};
    std::array<std::uint8_t, 4> m_auLevelFlags = {0, 0, 0, 0};
    std::unique_ptr<SGrowthWeldDirections> m_pWeldDirections;
};
