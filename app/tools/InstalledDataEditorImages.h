#pragma once

#include <QString>

// The generation editor's images (icon disc, rim, ring, shadow, markers, badges, the ground strip
// and the hint arrow), the mesh preview's alignment guide and the mesh wizard's pictures, painted by
// the program itself into the app_data folder under the names their users load. False after
// printing which file could not be written.
bool WriteGenerationEditorImages(const QString& strFolder);

// The sketch pad's paper ("sketch/paper.dds", warm white with a faint grain) and graphite
// ("sketch/graphite.tga", a grey grain), made by the program itself into the app_data folder.
// False after printing which file could not be written.
bool WriteSketchTextures(const QString& strFolder);
