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
// A name written into OBJ and MTL files: their lines split at white space and a "#" starts a comment,
// so each of these becomes "_". Library, material, group and map names all take this form.
std::string ObjName(const std::string& strName);
// The OBJ material library's file name, the base name in its OBJ form.
std::string MaterialLibraryName(const std::string& strPath);
} // namespace ExportPaths
