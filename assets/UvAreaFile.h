#pragma once

#include "assets/CAssets.h"

#include <string>
#include <vector>

// The UV-area file: an XML list of named quadrilaterals in a material's texture space, written by
// the material pane's export and read back by its import.
namespace UvAreaFile
{

// Written beside the path and swapped in whole; false, with the old file kept, when it fails.
bool Write(const std::string& strPath, const std::vector<CAssets::SUvArea>& vAreas);
// The areas of the file in order; false when it does not load or its root is not "UVAreas". A
// missing name reads as "Area", a missing corner coordinate as 0.
bool Read(const std::string& strPath, std::vector<CAssets::SUvArea>& vAreas);
// "Area", or "Area_N" for the first N from 2 that no area is named.
std::string NextAreaName(const std::vector<CAssets::SUvArea>& vAreas);
// The unit square under the next free name.
CAssets::SUvArea NewArea(const std::vector<CAssets::SUvArea>& vAreas);

} // namespace UvAreaFile
