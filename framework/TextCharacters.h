#pragma once

// Digits of the file formats we read: ASCII only, whatever the C locale says.
inline bool IsAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}
