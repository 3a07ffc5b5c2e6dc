#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// printf-style formatting into a string of any length; an empty or null format gives "".
[[gnu::format(printf, 1, 2)]] std::string FormatString(const char* pFormat, ...);

// The text after the last chSeparator (called with '.'); empty when there is none or it ends the text.
std::string GetFileExtension(std::string_view strText, char chSeparator);

// The text after the last of any of strSeparators (called with "/\\"); the whole text when none occurs.
std::string GetFileNameFromPath(std::string_view strText, std::string_view strSeparators);

// The text before the last chSeparator; the whole text when there is none.
std::string RemoveFileExtension(std::string_view strText, char chSeparator);

// The count with "," between groups of three digits: 1234567 gives "1,234,567".
std::string FormatWithCommas(int64_t nCount);
