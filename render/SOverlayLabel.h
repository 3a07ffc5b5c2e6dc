#pragma once

#include <QString>

#include <array>

// One text label of the window's overlays, in window pixels from the bottom-left corner.
struct SOverlayLabel
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    // Text alignment code of the text drawer, 0 to 11.
    int m_nStyle = 0;
    std::array<float, 4> m_afColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fSize = 0.0f;
    QString m_strText;
};
