#pragma once

#include "assets/CAssets.h"

#include <string>

// Mesh levels are read by the upper-cased extension of the path: "AVM" text meshes, "OBJ",
// "XML" raw meshes, anything else (no extension included) through the FBX scene loader.
std::string GetMeshFileExtension(const std::string& strPath);

// Appends the geometry of the file at strPath to the level. strPath is the level's Filename
// without its "#name" suffix, which the readers take from Filename themselves. A file that does
// not open adds nothing. Without an installed FBX scene loader an FBX file is reported as not
// supported yet.
void ReadMeshFile(const std::string& strPath, CAssets::SMeshLod& lod);
