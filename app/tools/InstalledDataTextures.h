#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <vector>

// The textures of the installed materials, painted by the program itself: leaves with an opacity
// channel and a normal map, bark and other surfaces that tile around a branch.

struct SMaterialTextures
{
    // Colour (RGBA for leaves, whose alpha is the opacity), opacity (grey) and normal map.
    QImage m_color;
    QImage m_opacity;
    QImage m_normal;
    // Leaves: the enclosing outlines of the opaque part in texture space (v up), for the high,
    // medium and low cutout levels; empty for surfaces.
    std::vector<std::vector<std::array<float, 2>>> m_aOutlines;
    // Leaves: where the stem meets the twig, in texture space.
    float m_fPivotX = 0.5f;
    float m_fPivotY = 0.0f;
};

// The textures of a material by its file stem ("Oak_leaf"); null images for a stem no painter
// knows. Painted once per run and kept.
const SMaterialTextures& MaterialTextures(const QString& strStem);

// Writes stem + ".png" and, where the material has them, stem + "_Opacity.png" and
// stem + "_Normal.png" into the folder, unless this run already wrote them there. False after
// printing which file could not be written.
bool WriteMaterialTextures(const QString& strFolder, const QString& strStem);
