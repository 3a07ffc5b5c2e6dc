#pragma once

// A knot's outline and depths for one build, worked out from its settings. Radii are in turns
// around the parent; offsets and the lip are world lengths.
struct SKnotShape
{
    float m_fOuterRadius = 0.0f;
    float m_fOuterOffset = 0.0f;
    float m_fScale = 1.0f;
    float m_fLip = 0.0f;
    float m_fRotation = 0.0f; // degrees
    float m_fOuterShapeAmount = 0.0f;
    float m_fOuterShapeScale = 0.0f;
    float m_fOuterOffsetAmount = 0.0f;
    float m_fOuterOffsetScale = 0.0f;
    float m_fInnerRadius = 0.0f;
    float m_fInnerScale = 1.0f;
    float m_fInnerShapeAmount = 0.0f;
    float m_fInnerShapeScale = 0.0f;
    float m_fCurvature = 0.0f;
    float m_fOverlap = 0.0f;
    float m_fWallLength = 0.0f;
    float m_fCoreSize = 0.0f;
    float m_fCoreRadius = 0.0f;
    float m_fCoreOffset = 0.0f;
    float m_fCoreShapeAmount = 0.0f;
    float m_fCoreShapeScale = 0.0f;
    float m_fCoreOffsetAmount = 0.0f;
    float m_fCoreOffsetScale = 0.0f;
    float m_fAlongPerAround = 0.0f;
};
