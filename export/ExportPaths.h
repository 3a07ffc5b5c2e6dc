#pragma once

#include <string>

// Names of the files one export writes, derived from the path the user chose. A dot counts only in
// the file name, so a folder such as my.dir never cuts a path.
namespace ExportPaths
{
// The path without its extension.
std::string Stem(const std::string& strPath);
// The file name without folder and extension.
std::string BaseName(const std::string& strPath);
// The folder with its trailing separator; empty when the path has none.
std::string Folder(const std::string& strPath);
// The file name without folder.
std::string FileName(const std::string& strPath);
// The OBJ material library's file name: "mtllib" lists names split at white space, so the library's
// own name has none (each space or tab becomes "_").
std::string MaterialLibraryName(const std::string& strPath);
} // namespace ExportPaths
