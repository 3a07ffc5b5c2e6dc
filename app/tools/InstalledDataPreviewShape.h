#pragma once

#include <QString>

// The material preview's shape, "Asset Bars/material_tex.skd": a gently curved card facing the
// preview's camera once the preview places it, with texture coordinates over its whole face. False
// after printing that the file could not be written.
bool WriteMaterialPreviewShape(const QString& strAppDataFolder);
