#pragma once

#include <QString>

// The generation editor's images: icon disc, rim, ring, shadow, markers, badges, the ground strip
// and the hint arrow, painted by the program itself into the app_data folder under the names the
// editor loads. False after printing which file could not be written.
bool WriteGenerationEditorImages(const QString& strFolder);

// The sketch pad's paper ("sketch/paper.dds", warm white with a faint grain) and graphite
// ("sketch/graphite.tga", a grey grain), made by the program itself into the app_data folder.
// False after printing which file could not be written.
bool WriteSketchTextures(const QString& strFolder);
