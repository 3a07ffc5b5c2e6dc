#pragma once

#include "assets/CAssets.h"

#include <cstddef>

// Number lists of the raw XML mesh format: numbers separated by white space. Up to nCount
// numbers are written to the outputs, nStrideBytes apart; reading stops early at the end of the
// text and leaves the remaining outputs as they were (a real list first sets the next output to 0
// when only white space is left). "1e+5" and "1e-5" are one number each.
void ParseRealList(const char* pText, float* pFirst, std::size_t nStrideBytes, int nCount);
void ParseIntList(const char* pText, int* pFirst, std::size_t nStrideBytes, int nCount);

// Appends the objects of a raw XML file (root "ArborvaneRaw") to the level: per-corner vertices
// placed at their points, triangles, quads and leaf references as instances. A "#name" at the end
// of the level's Filename reads only the object of that name (any letter case) and the objects
// below it. A file that does not load or is no raw mesh adds nothing and prints nothing; a file
// whose counts exceed its lists is reported and adds nothing either. Faces that name a point or
// vertex their object does not have are skipped with a warning.
void ReadRawXmlMesh(CAssets::SMeshLod& lod);
