#pragma once

#include <QString>

// The scale figures the viewport stands beside a tree: "man.tga" and "squirrel.tga", white
// silhouettes on transparency (the viewport tints them), painted by the program itself into the
// folder. False after printing which file could not be written.
bool WriteScaleSprites(const QString& strFolder);
