#pragma once

#include <QString>

#include <array>

// One lighting preset of the presets file, in the file's order.
struct SLightPreset
{
    QString m_strName = QStringLiteral("Unknown");
    std::array<float, 3> m_afDirectionalColor = {1.0f, 1.0f, 1.0f};
    float m_fDirectionalIntensity = 1.0f;
    // Read and kept; applying a preset leaves the light's rotation alone.
    float m_fDirectionalAzimuth = 0.0f;
    float m_fDirectionalAltitude = 0.5f;
    std::array<float, 3> m_afSky = {1.0f, 1.0f, 1.0f};
    std::array<float, 3> m_afHorizon = {1.0f, 1.0f, 1.0f};
    std::array<float, 3> m_afGround = {1.0f, 1.0f, 1.0f};
    float m_fAmbientIntensity = 0.25f;
    QString m_strHdri;
    float m_fDirectionalTint = 0.25f;
    float m_fSpecularScale = 1.0f;
    float m_fSubsurfaceScale = 1.0f;
};

// "#rgb", "#rrggbb" or an SVG colour name as red, green, blue in 0..1; black when it does not parse.
std::array<float, 3> ParsePresetColor(const QString& strText);
