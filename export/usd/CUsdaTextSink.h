#pragma once

#include "export/usd/SUsdaValue.h"

#include <string>

// Where the prims' text goes as they write it. A value's text may be put off and made later, on
// other threads, by a sink that hands every piece on in the order it was written.
class CUsdaTextSink
{
public:
    virtual ~CUsdaTextSink() = default;

    // Between properties: a point where the text so far may be handed on.
    virtual void Flush(std::string& strOut) { (void)strOut; }
    // The value's text, after what strOut holds.
    virtual void WriteValue(std::string& strOut, const SUsdaValue& value) { value.Write(strOut); }
};
