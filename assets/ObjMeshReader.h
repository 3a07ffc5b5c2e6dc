#pragma once

#include "assets/CAssets.h"

class ZelTextScanner;

// True when both texts have the same length and are equal ignoring ASCII letter case.
bool EqualNoCase(const char* pA, const char* pB);

// Appends an OBJ file's faces to the level: equal corners welded into shared vertices (numbered
// in order of first use), four-sided faces as quads, other polygons as triangle fans, and normals
// averaged from the faces around each position when the file has none. Every "v" widens
// OrigExtents. A "#name" at the end of the level's Filename keeps only the faces of the groups of
// that name. A statement word with a control or non-ASCII byte means the file is not OBJ text:
// nothing is built. Faces that name a position the file does not have are skipped with a warning.
// The caller opens the scanner as for ReadTextMesh.
void ReadObjMesh(ZelTextScanner& scanner, CAssets::SMeshLod& lod);
