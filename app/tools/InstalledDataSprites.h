#pragma once

#include <QString>

class QImage;

// The scale figures the viewport stands beside a tree: "man.tga" and "squirrel.tga", white
// silhouettes on transparency (the viewport tints them), painted by the program itself into the
// folder. False after printing which file could not be written.
bool WriteScaleSprites(const QString& strFolder);

// The icons of hand-drawn control points: "ControlPoint.png", a ring around a dot, and
// "ControlPointHandDraw.png", a ring with a cross where the stroke goes on; white on transparency,
// tinted by the viewport. False after printing which file could not be written.
bool WriteControlPointIcons(const QString& strFolder);

// The grid the viewport lays over lightmap coordinates: "lightmap_grid.tga", grey squares with darker
// lines every eighth square. False after printing that it could not be written.
bool WriteLightmapGrid(const QString& strFolder);

// The tree window's overlay images: "StrengthIndicator.tga" (a filled slider handle) and
// "StrengthIndicatorOutline.tga" (its rim), white on transparency, and "game_wind_noise.tga", a
// tiling noise the wind shaders sample. False after printing which file could not be written.
bool WriteOverlayImages(const QString& strFolder);

// Uncompressed 32-bit TGA, bottom row first, 8 alpha bits; false when the file cannot be written.
bool WriteTgaImage(const QImage& image, const QString& strPath);
