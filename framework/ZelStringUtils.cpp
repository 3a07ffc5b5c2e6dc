#include "framework/ZelStringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

std::string FormatString(const char* pFormat, ...)
{
    if (pFormat == nullptr || pFormat[0] == '\0')
        return std::string();

    std::vector<char> aBuffer(2 * std::strlen(pFormat), '\0');
    for (;;)
    {
        va_list args;
        va_start(args, pFormat);
        const int nLength = std::vsnprintf(aBuffer.data(), aBuffer.size(), pFormat, args);
        va_end(args);
        if (nLength < 0)
            return std::string();
        if (size_t(nLength) < aBuffer.size())
            break;
        // Doubling may not be enough for a long argument; then grow to the size needed at once.
        aBuffer.assign(std::max(2 * aBuffer.size(), size_t(nLength) + 1), '\0');
    }
    // Up to the first NUL: a "%c" of 0 ends the text.
    return std::string(aBuffer.data());
}

std::string GetFileExtension(std::string_view strText, char chSeparator)
{
    const size_t nAt = strText.rfind(chSeparator);
    if (nAt == std::string_view::npos)
        return std::string();
    return std::string(strText.substr(nAt + 1));
}

std::string GetFileNameFromPath(std::string_view strText, std::string_view strSeparators)
{
    const size_t nAt = strText.find_last_of(strSeparators);
    if (nAt == std::string_view::npos)
        return std::string(strText);
    return std::string(strText.substr(nAt + 1));
}

std::string RemoveFileExtension(std::string_view strText, char chSeparator)
{
    const size_t nAt = strText.rfind(chSeparator);
    if (nAt == std::string_view::npos)
        return std::string(strText);
    return std::string(strText.substr(0, nAt));
}

std::string FormatWithCommas(int64_t nCount)
{
    // Groups of three from the right, as far as the count goes; negative counts keep their sign.
    const bool bNegative = nCount < 0;
    const uint64_t nMagnitude = bNegative ? 0 - uint64_t(nCount) : uint64_t(nCount);

    const std::string strDigits = std::to_string(nMagnitude);
    std::string strResult;
    strResult.reserve(strDigits.size() + strDigits.size() / 3 + 1);
    if (bNegative)
        strResult += '-';
    const size_t nFirstGroup = (strDigits.size() - 1) % 3 + 1;
    for (size_t i = 0; i < strDigits.size(); ++i)
    {
        if (i >= nFirstGroup && (i - nFirstGroup) % 3 == 0)
            strResult += ',';
        strResult += strDigits[i];
    }
    return strResult;
}
