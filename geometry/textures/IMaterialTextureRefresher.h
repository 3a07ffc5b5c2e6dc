#pragma once

#include "assets/CAssets.h"

// Reloads the changed texture slots of a library material; needs the GUI's OpenGL context, so the
// caller that has one installs it on the export geometry. Without one, textures are not refreshed.
class IMaterialTextureRefresher
{
public:
    virtual ~IMaterialTextureRefresher() = default;
    virtual void RefreshMaterialTextures(CAssets& assets, CAssets::SMaterial& material) = 0;
};
