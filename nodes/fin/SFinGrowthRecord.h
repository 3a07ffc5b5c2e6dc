#pragma once

#include "framework/SVector3.h"

#include <cstdint>

// What a fin keeps from its full compute to rebuild itself at any time of the growth timeline.
struct SFinGrowthRecord
{
    float m_fPositionAlong = 0.0f;
    // Turns.
    float m_fAngle = 1.0f;
    float m_fStartAngle = 0.0f;
    float m_fRoll = 0.0f;
    // Timeline time at which the fin starts to grow.
    float m_fStartTime = 0.0f;
    SVector3 m_vecPosition;
    // 0 or less: the fin never shows while the timeline grows.
    float m_fSize = 0.0f;
    float m_fCurl = 0.0f;
    float m_fFold = 0.0f;
    float m_fSeason = 0.0f;
    // The grown fraction; 0 or less hides the fin.
    float m_fAmount = 0.0f;
    float m_fParentRadius = 0.0f;
    float m_fParentLength = 0.0f;
    float m_fGrowthPositionAlong = 0.0f;
    bool m_bDrawable = false;
    // How fast the parent's surface moves where the fin sits.
    SVector3 m_vecParentVelocity;
    float m_fRate = 0.0f;
    // The fin's growth is the parent's.
    bool m_bFollowsParent = false;
    float m_fAlongScale = 1.0f;
};
