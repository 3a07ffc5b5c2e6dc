#pragma once

#include "assets/CAssets.h"

class ZelTextScanner;

// The number syntax of the text mesh format, applied to one token: optional white space, sign,
// digits, fraction and power of ten. A token that does not start with a number reads as 0.
float ParseReal(const char* pText);
// The same, also giving where the number ends (where reading stopped).
float ParseReal(const char* pText, const char*& pEnd);

// Appends the corners of a text mesh (".avm") to the level, welding equal corners of this file.
// The caller opens the scanner with numbers as reals, blanks separating words and quoted strings,
// and closes it afterwards. A triangle cut off by the end of the file is dropped whole.
void ReadTextMesh(ZelTextScanner& scanner, CAssets::SMeshLod& lod);
