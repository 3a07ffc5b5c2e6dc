#pragma once

#include "export/ArborvaneDataBuffer/CTable.h"

#include <cstddef>
#include <cstdint>

namespace ArborvaneDataBuffer
{

// Reads a runtime data file held in memory: checks the signature and views the top table behind it.
class CReader : public CTable
{
public:
    CReader() = default;
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;
    virtual ~CReader();

    // The characters the file must start with.
    virtual const char* Signature() const = 0;

    // Takes a block (owned blocks come from new[] and are freed with delete[]). False, with the reader
    // left empty and an owned block freed, when the block does not start with the signature or the
    // top table's count and offsets do not fit in it.
    bool Attach(const std::uint8_t* pBlock, std::size_t uSize, bool bOwns);

private:
    void Release();

    const std::uint8_t* m_pBlock = nullptr;
    bool m_bOwnsBlock = false;
};

} // namespace ArborvaneDataBuffer
