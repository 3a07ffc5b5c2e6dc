/*
 * Turns free-form names into text that usd prim names and paths can hold, working byte by byte
 * with no shared state. The path check applies the identifier check to each element. The path
 * repair runs the path check both before and after its edits, so it returns either a valid path or
 * an empty string. SanitizePrimName makes no such promise, since leading digits and other
 * punctuation pass through it.
 */
#include "export/usd/UsdPrimNames.h"

namespace
{
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

std::string UsdPrimNames::SanitizePrimName(const std::string& strName)
{
    std::string strOut;
    strOut.reserve(strName.size());
    for (const char c : strName)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
        {
            // This looks at the output rather than the input, so white space after a converted "-"
            // is dropped too, while "-" always adds its own "_": "a - b" becomes "a__b".
            if (strOut.empty() || strOut.back() != '_')
                strOut += '_';
        }
        else if (c == '-')
        {
            strOut += '_';
        }
        else
        {
            strOut += c;
        }
    }
    return strOut;
}

bool UsdPrimNames::IsValidIdentifier(const std::string& strName)
{
    if (strName.empty() || !(IsAsciiLetter(strName[0]) || strName[0] == '_'))
        return false;
    for (const char c : strName)
        if (!(IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'))
            return false;
    return true;
}

std::string UsdPrimNames::MakeIdentifier(const std::string& strName)
{
    std::string strOut;
    strOut.reserve(strName.size() + 1);
    if (strName.empty() || IsAsciiDigit(strName[0]))
        strOut += '_';
    for (const char c : strName)
        strOut += IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' ? c : '_';
    return strOut;
}

bool UsdPrimNames::IsValidPrimPath(const std::string& strPath)
{
    if (strPath.size() < 2 || strPath[0] != '/')
        return false;
    std::size_t uStart = 1;
    // The <= lets a trailing "/" produce an empty last element, which fails: for "/a/" uStart
    // reaches 3, the size, and substr gives "".
    while (uStart <= strPath.size())
    {
        std::size_t uEnd = strPath.find('/', uStart);
        if (uEnd == std::string::npos)
            uEnd = strPath.size();
        if (!IsValidIdentifier(strPath.substr(uStart, uEnd - uStart)))
            return false;
        uStart = uEnd + 1;
    }
    return true;
}

std::string UsdPrimNames::MakePrimPath(std::string strPath)
{
    if (IsValidPrimPath(strPath))
        return strPath;
    std::string strRepaired;
    std::string strElement;
    auto FlushElement = [&]()
    {
        if (!strElement.empty() && IsAsciiDigit(strElement[0]))
            strRepaired += '_';
        strRepaired += strElement;
        strElement.clear();
    };
    for (const char c : strPath)
    {
        if (c == '/' || c == '\\')
        {
            FlushElement();
            strRepaired += '/';
        }
        else
        {
            strElement += c == ' ' || c == '-' ? '_' : c;
        }
    }
    FlushElement();
    // "/my oak/3" comes out as "/my_oak/_3", but "oak" has no leading "/" and gives an empty
    // string.
    return IsValidPrimPath(strRepaired) ? strRepaired : std::string();
}
