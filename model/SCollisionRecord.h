#pragma once

#include "framework/SVector3.h"

#include <QString>

#include <array>

// A line with an optional label that a growing branch leaves for the viewport, to show where and
// why geometry obstructed it. Kept by the tree model until its next compute.
struct SCollisionRecord
{
    SVector3 m_vecOrigin;
    SVector3 m_vecVector;
    QString m_strLabel;
    // The origin moves to the debug step's spine point once the walk has finished.
    bool m_bAnchor = false;
    std::array<float, 4> m_afLineColor = {1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> m_afLabelColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_fPointSize = 10.0f;
    float m_fLineWidth = 1.0f;
};
