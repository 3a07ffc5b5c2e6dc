#pragma once

#include <stdexcept>
#include <string>

// A failure inside the archive writer; the message names the file or object concerned. The export
// driver catches it and fails the export.
class CAbcError : public std::runtime_error
{
public:
    explicit CAbcError(const std::string& strMessage) : std::runtime_error(strMessage) {}
};
