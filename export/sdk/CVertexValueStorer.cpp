/*
 * Collects vertex rows in blocks and turns them into packed stream bytes on a second thread.
 * NextRow fills one buffer while Store empties the other, and Flush swaps them. The destructor
 * flushes the last, partly filled block and waits, so the stream data is complete only after the
 * object is gone.
 */
#include "export/sdk/CVertexValueStorer.h"

#include "export/ArborvaneDataBuffer/ArborvaneSDK/CLodDataWriter.h"
#include "export/sdk/VertexPacking.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Long enough that starting a thread is a small part of a block, short enough to stay in the cache.
constexpr std::size_t kuBlockRows = 2048;
} // namespace

CVertexValueStorer::CVertexValueStorer(const std::vector<SPackerStream>& aStreams,
                                       ArborvaneDataBuffer::ArborvaneSDK::CLodDataWriter& data, std::size_t uRowValues,
                                       std::size_t uFirst)
    : m_aStreams(aStreams), m_data(data), m_uRowValues(std::max<std::size_t>(uRowValues, 1)),
      m_aFilling(kuBlockRows * m_uRowValues), m_aStoring(kuBlockRows * m_uRowValues), m_uFirst(uFirst)
{
}

CVertexValueStorer::~CVertexValueStorer()
{
    Flush();
    if (m_stored.valid())
        m_stored.wait();
}

// The row may be filled until the next call, which can hand the block to the storing thread, as
// the 2049th does.
SAttributeValue* CVertexValueStorer::NextRow()
{
    if (m_uFilled == kuBlockRows)
        Flush();
    // Rows come cleared: the storing thread clears those it stored before they are filled again.
    SAttributeValue* pRow = m_aFilling.data() + m_uFilled * m_uRowValues;
    ++m_uFilled;
    return pRow;
}

void CVertexValueStorer::Flush()
{
    if (m_uFilled == 0)
        return;
    // Store still reads m_aStoring, so the swap has to wait for it.
    if (m_stored.valid())
        m_stored.wait();
    m_aFilling.swap(m_aStoring);
    m_stored = std::async(std::launch::async, &CVertexValueStorer::Store, this, m_uFirst, m_uFilled);
    m_uFirst += m_uFilled;
    m_uFilled = 0;
}

void CVertexValueStorer::Store(std::size_t uFirst, std::size_t uRows)
{
    for (std::size_t s = 0; s < m_aStreams.size(); ++s)
    {
        const SPackerStream& stream = m_aStreams[s];
        // The stream data must already be large enough. With a stride of 12, row 2048 starts at
        // byte 24576.
        std::uint8_t* p = m_data.m_aStreams[s].m_aData.data() + uFirst * stream.m_nStride;
        for (std::size_t r = 0; r < uRows; ++r)
        {
            const SAttributeValue* pRow = m_aStoring.data() + r * m_uRowValues;
            for (const SPackerAttribute& attribute : stream.m_aAttributes)
            {
                const std::uint32_t uWidth = VertexPacking::TypeWidth(attribute.m_eType);
                for (std::uint32_t c = 0; c < attribute.m_nCount; ++c, p += uWidth)
                    VertexPacking::StoreComponent(attribute.m_eType, pRow[4 * attribute.m_nSlot + c], p);
            }
        }
    }
    // Without this, a component the script leaves unset would repeat an earlier vertex's value.
    std::fill_n(m_aStoring.data(), uRows * m_uRowValues, SAttributeValue());
}
