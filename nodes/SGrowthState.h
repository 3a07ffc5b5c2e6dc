#pragma once

// What a node tells its children about its own growth at the current growth time.
struct SGrowthState
{
    bool m_bActive = false;
    // 0 to 1.
    float m_fGrownFraction = 1.0f;
    float m_fCurrentLength = 0.0f;
    float m_fFullLength = 0.0f;
    float m_fSpeedFactor = 1.0f;
    // Frames.
    float m_fStartTime = 0.0f;
    float m_fScale = 1.0f;
    bool m_bFlag = false;
    float m_fInheritedValue = 0.0f;
};
