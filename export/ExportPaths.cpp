/*
 * Cuts a path at its last separator and at the last dot behind it, and builds the other names from
 * those two cuts. Positions are found on the whole string, so results keep the path's own
 * separators.
 */
#include "export/ExportPaths.h"

namespace
{
std::size_t ExportPathsNameStart(const std::string& strPath)
{
    const std::size_t uSlash = strPath.find_last_of("/\\");
    return uSlash == std::string::npos ? 0 : uSlash + 1;
}

// With "my.dir/oak" the last dot is at 2 but the name starts at 7, so there is no extension. For
// ".oak" the dot at 0 counts and the stem is empty.
std::size_t ExportPathsDot(const std::string& strPath)
{
    const std::size_t uDot = strPath.rfind('.');
    return uDot == std::string::npos || uDot < ExportPathsNameStart(strPath) ? std::string::npos : uDot;
}
} // namespace

std::string ExportPaths::Stem(const std::string& strPath)
{
    const std::size_t uDot = ExportPathsDot(strPath);
    return uDot == std::string::npos ? strPath : strPath.substr(0, uDot);
}

std::string ExportPaths::BaseName(const std::string& strPath)
{
    const std::string strStem = Stem(strPath);
    return strStem.substr(ExportPathsNameStart(strStem));
}

std::string ExportPaths::Folder(const std::string& strPath)
{
    return strPath.substr(0, ExportPathsNameStart(strPath));
}

std::string ExportPaths::FileName(const std::string& strPath)
{
    return strPath.substr(ExportPathsNameStart(strPath));
}

std::string ExportPaths::ObjName(const std::string& strName)
{
    std::string strObj = strName;
    for (char& c : strObj)
        if (c == '#' || c == ' ' || (c >= '\t' && c <= '\r'))
            c = '_';
    return strObj;
}

std::string ExportPaths::MaterialLibraryName(const std::string& strPath)
{
    return ObjName(BaseName(strPath)) + ".mtl";
}
