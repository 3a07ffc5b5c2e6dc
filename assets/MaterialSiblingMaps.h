#pragma once

#include "assets/CAssets.h"

#include <string>

// Image files for a material's other channels found beside its Color map, named after it with a
// channel suffix such as "_Normal" or "_AO" and the Color map's extension.
namespace MaterialSiblingMaps
{

// Whether stem + suffix + "." + extension of the path is a plain file (never a symbolic link);
// with bAssign it also becomes the channel's map: white colour, reload marked, and no linear
// conversion for ".exr" and ".hdr".
bool TrySiblingMap(const std::string& strPath, const char* pszSuffix, CAssets::SMaterial& material, int nChannel,
                   bool bAssign);
// Applies the suffix table to the material's Color map; true when at least one sibling exists.
bool DetectSiblingMaps(CAssets::SMaterial& material, bool bAssign);
// The path a material made from the image is named after: the last "_Color" and then the last
// "_Albedo" removed, wherever they stand.
std::string NameSourceOfImage(const std::string& strPath);

} // namespace MaterialSiblingMaps
