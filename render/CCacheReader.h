#pragma once

#include "export/ArborvaneDataBuffer/CReader.h"
#include "render/CCacheWriter.h"

// Reads the shader cache file written by CCacheWriter.
class CCacheReader : public ArborvaneDataBuffer::CReader
{
public:
    const char* Signature() const override { return CCacheWriter::kszSignature; }
};
