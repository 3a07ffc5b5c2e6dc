#pragma once

#include "assets/CAssets.h"

#include <string>

// The file side of a mesh asset's levels of detail: the sibling files of its level 0 file, the
// scale its texture space suggests, the starting cutout of a mesh that becomes embedded, and the
// name a level is offered under when it is written out.
namespace MeshLodFiles
{

// The sibling level files of level 0's file: in its folder, plain files (never symbolic links)
// named stem + anything + a mesh extension, whose name without extension and trailing digits ends
// in "lod". Without bFill, whether one exists; with bFill the first two become the files of
// levels 1 and 2, and the answer is false.
bool FindOtherLodFiles(CAssets::SMesh& mesh, bool bFill);
// The stem siblings share: the file name without its extension and trailing digits, and without
// a trailing "lod" in any letter case ("tree_LOD0.obj" gives "tree_").
std::string SiblingStem(const std::string& strPath);
// The square root of the texture-space area of the first level with triangles; false, leaving
// fScale alone, when no level has one.
bool ComputeScale(const SMeshInfo& mesh, float& fScale);
// Every level gets its cutout set up, its outline from the first 100 texture coordinates, and the
// pivot and angle averaged over the levels whose first triangle the origin projects onto.
void InitCutoutFromMesh(CAssets::SMesh& mesh);
// The path a level is offered under when it is exported: its file without extension, else the
// mesh's name made a plain file name; ".obj" appended.
std::string SuggestedExportPath(const CAssets::SMesh& mesh, int nLod);
// The text as one file name: no folder separators, no "..", no control or reserved characters.
std::string SafeFileName(const std::string& strName);

} // namespace MeshLodFiles
