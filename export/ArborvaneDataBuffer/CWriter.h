#pragma once

#include "export/ArborvaneDataBuffer/CTableWriter.h"

namespace ArborvaneDataBuffer
{

// The top table of a runtime data file, written behind the file kind's signature.
class CWriter : public CTableWriter
{
public:
    ~CWriter() override;

    // The characters that open the file; the NUL is not written.
    virtual const char* Signature() const = 0;

    // Writes the whole file to a temporary beside the path and renames it over the path once every
    // byte is written, so a failed save leaves no partial file. The path is UTF-8.
    bool Save(const char* szPath);
};

} // namespace ArborvaneDataBuffer
