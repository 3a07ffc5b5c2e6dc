#pragma once

#include "nodes/SRegionSpinePoint.h"

#include <QString>

#include <vector>

// One tiling blend: a short capture next to a region on the real mesh, laid over the region's
// tile edge through a blend mask so that the texture repeats without a seam.
struct SRegionBlend
{
    bool m_bCaptured = false;
    QString m_strText;
    float m_fShift = 0.0f;
    float m_fStretch = 0.0f;
    // Blend length over the region's length.
    float m_fLengthRatio = 0.0f;
    float m_fRepeat = 0.0f;
    bool m_bFlipV = false;
    bool m_bFlipU = false;
    // Heights normalised by the blend's own range.
    bool m_bOwnRange = false;
    std::vector<SRegionSpinePoint> m_aSpine;
    bool m_bCaptureFailed = false;
    float m_fHeightMinimum = 0.0f;
    float m_fHeightMaximum = 0.0f;
};
