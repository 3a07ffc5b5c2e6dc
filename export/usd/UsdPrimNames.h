#pragma once

#include <string>

// Prim names and paths made from the tree's names (nodes, materials, mesh assets, the file name).
namespace UsdPrimNames
{
// White-space runs become one "_" (none right after a "_"), every "-" becomes "_"; nothing else
// changes.
std::string SanitizePrimName(const std::string& strName);
// A letter or "_" followed by letters, digits and "_", in ASCII: what every reader accepts.
bool IsValidIdentifier(const std::string& strName);
// The name with every character an identifier cannot hold turned into "_" (each byte of a
// multi-byte character alike), and "_" put before a leading digit; "_" for an empty name.
std::string MakeIdentifier(const std::string& strName);
// "/" followed by identifiers joined by "/".
bool IsValidPrimPath(const std::string& strPath);
// The path unchanged when valid; otherwise split at "/" and "\", each element starting with a
// digit prefixed by "_", spaces and "-" turned into "_", joined by "/". Empty when even the
// repaired path is not valid.
std::string MakePrimPath(std::string strPath);
} // namespace UsdPrimNames
