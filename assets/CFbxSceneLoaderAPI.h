#pragma once

#include "assets/CAssets.h"

#include <memory>
#include <string>

// What mesh loading needs of the FBX scene loader. The loader lives with the exporters, above the
// asset library, and installs its factory when the program starts; without one, FBX meshes
// cannot be read.
class CFbxSceneLoaderAPI
{
public:
    // A loader made for the file at strPath (UTF-8); never null.
    using Factory = std::unique_ptr<CFbxSceneLoaderAPI> (*)(const std::string& strPath);

    virtual ~CFbxSceneLoaderAPI() = default;

    // Imports the file into the loader's scene; failures are the loader's to report, and then no
    // geometry follows.
    virtual void LoadFile() = 0;
    // Appends the scene's meshes to the level (welded vertices, triangles, quads, instance
    // markers); a "#name" at the end of the level's Filename takes only that part of the scene.
    virtual void ExtractMesh(CAssets::SMeshLod& lod) = 0;

    // Null uninstalls.
    static void SetFactory(Factory pFactory);
    // Null while no factory is installed.
    static std::unique_ptr<CFbxSceneLoaderAPI> Make(const std::string& strPath);
};
