#pragma once

#include "assets/CAssets.h"

#include <vector>

// Makes a library material's textures current before the export copies it (slots still to load,
// loads still streaming); needs an OpenGL context, so the caller that has one installs it on the
// export geometry. Without one, textures are not refreshed.
class IMaterialTextureRefresher
{
public:
    virtual ~IMaterialTextureRefresher() = default;
    // Several materials at once, in the order given.
    virtual void RefreshMaterialTextures(CAssets& assets, const std::vector<CAssets::SMaterial*>& apMaterials) = 0;
};
