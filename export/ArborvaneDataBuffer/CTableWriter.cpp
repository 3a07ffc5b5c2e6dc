/*
 * Builds a table in two buffers: the field data, and an offset list whose first slot is held for
 * the count. Each Add method reserves space, records where it starts, copies the bytes and pads.
 * Until Finish runs, offsets count from the start of the data; it shifts them past the list, once
 * per build. The required order is therefore Reset, Write, Finish, then Embed or saving. Nested
 * tables go through the same cycle in their own writer before their bytes are copied into the
 * parent.
 */
#include "export/ArborvaneDataBuffer/CTableWriter.h"

#include <omp.h>

#include <algorithm>
#include <cstring>

namespace ArborvaneDataBuffer
{

CTableWriter::~CTableWriter() = default;

// Empty rather than pure virtual, so that AddTableArrayOf can use a plain CTableWriter as its
// list.
void CTableWriter::Write()
{
}

namespace
{
// Zeroes [pFirst, pFirst + uBytes), or copies from pFrom into it, on all threads: the first touch
// of a page costs the kernel far more than the copy, and so the pages are made ready in parallel.
void FillInParallel(std::uint8_t* pFirst, const std::uint8_t* pFrom, std::size_t uBytes)
{
    constexpr std::size_t kuStep = std::size_t(1) << 16;
    // Rounded up so the tail gets a step: 70000 bytes make 2 steps, the second of 4464 bytes.
    const std::ptrdiff_t nSteps = std::ptrdiff_t((uBytes + kuStep - 1) / kuStep);
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t k = 0; k < nSteps; ++k)
    {
        const std::size_t uAt = std::size_t(k) * kuStep;
        const std::size_t uPart = std::min(kuStep, uBytes - uAt);
        if (pFrom != nullptr)
            std::memcpy(pFirst + uAt, pFrom + uAt, uPart);
        else
            std::memset(pFirst + uAt, 0, uPart);
    }
}
} // namespace

// Gives an offset, not a pointer, because a later call may move the buffer. Callers fetch
// m_aData.data() after this call for the same reason.
std::uint32_t CTableWriter::Reserve(std::size_t uBytes, bool bZero)
{
    const std::size_t uOffset = m_aData.size();
    const std::size_t uNeeded = uOffset + uBytes;
    // Exact size for the first field, doubling after that: a big table grows with few copies.
    if (uNeeded > m_aData.capacity())
    {
        std::size_t uCapacity = m_aData.capacity();
        // Doubling from a capacity of 0 would never end. Otherwise a capacity of 100 with 450
        // needed goes through 200 and 400 to 800.
        if (m_aData.empty() || uCapacity == 0)
            uCapacity = uNeeded;
        while (uCapacity < uNeeded)
            uCapacity *= 2;
        // The choice depends on the bytes already held, since those are what a move copies;
        // vector's own reserve would move them on one thread.
        if (uOffset < kuLargeBytes)
        {
            m_aData.reserve(uCapacity);
        }
        else
        {
            decltype(m_aData) aGrown;
            aGrown.reserve(uCapacity);
            aGrown.resize(uOffset);
            FillInParallel(aGrown.data(), m_aData.data(), uOffset);
            m_aData.swap(aGrown);
        }
    }
    // The capacity already suffices, so this resize does not move the data again.
    m_aData.resize(uNeeded);
    // A large field's bytes are zeroed first even when the caller writes them all.
    if (uBytes >= kuLargeBytes)
        FillInParallel(m_aData.data() + uOffset, nullptr, uBytes);
    else if (bZero && uBytes > 0)
        std::memset(m_aData.data() + uOffset, 0, uBytes);
    return std::uint32_t(uOffset);
}

void CTableWriter::AddBytes(const void* pBytes, std::size_t uBytes)
{
    const std::uint32_t uOffset = Reserve(uBytes, false);
    m_aOffsets.push_back(uOffset);
    if (uBytes > 0)
        std::memcpy(m_aData.data() + uOffset, pBytes, uBytes);
    Pad();
}

void CTableWriter::AddArrayBytes(const void* pElements, std::size_t uCount, std::size_t uElementSize)
{
    // Three 2-byte elements take 4 + 6 = 10 bytes, padded to 12. An empty array still stores its
    // zero count, so later fields keep their indexes.
    const std::size_t uBytes = uCount * uElementSize;
    const std::uint32_t uOffset = Reserve(4 + uBytes, false);
    m_aOffsets.push_back(uOffset);
    const std::uint32_t uStoredCount = std::uint32_t(uCount);
    std::memcpy(m_aData.data() + uOffset, &uStoredCount, 4);
    if (uBytes > 0)
        std::memcpy(m_aData.data() + uOffset + 4, pElements, uBytes);
    Pad();
}

void CTableWriter::AddSizedBlock(std::uint32_t uCount, std::uint32_t uElementSize, const void* pBytes,
                                 std::size_t uBytes)
{
    // The count and element size are only recorded; uBytes alone decides how much is copied.
    const std::uint32_t uOffset = Reserve(8 + uBytes, false);
    m_aOffsets.push_back(uOffset);
    std::memcpy(m_aData.data() + uOffset, &uCount, 4);
    std::memcpy(m_aData.data() + uOffset + 4, &uElementSize, 4);
    if (uBytes > 0)
        std::memcpy(m_aData.data() + uOffset + 8, pBytes, uBytes);
    Pad();
}

void CTableWriter::AddString(std::string_view strText)
{
    const std::uint32_t uOffset = Reserve(4 + strText.size() + 1);
    m_aOffsets.push_back(uOffset);
    const std::uint32_t uStoredCount = std::uint32_t(strText.size() + 1);
    std::memcpy(m_aData.data() + uOffset, &uStoredCount, 4);
    if (!strText.empty())
        std::memcpy(m_aData.data() + uOffset + 4, strText.data(), strText.size());
    // The NUL is already there: Reserve appends zero bytes.
    Pad();
}

void CTableWriter::AddTable(CTableWriter& sub)
{
    // Drops fields left from an earlier build and sets up the count slot before Write appends. The
    // Reset at the end clears the built bytes but not the members Write reads.
    sub.Reset();
    sub.Write();
    sub.Finish();
    Embed(sub);
    sub.Reset();
}

void CTableWriter::AddTableArrayOf(const std::vector<CTableWriter*>& apSubWriters)
{
    // An empty list still becomes a field: a table holding just the count 0.
    CTableWriter list;
    list.Reset();
    for (CTableWriter* pSub : apSubWriters)
        list.AddTable(*pSub);
    list.Finish();
    Embed(list);
}

// Needs a writer on which Finish has run. Its offsets count from its own first byte, so they stay
// right wherever the table lands in the parent.
void CTableWriter::Embed(const CTableWriter& finished)
{
    const std::size_t uListBytes = finished.m_aOffsets.size() * 4;
    const std::uint32_t uOffset = Reserve(uListBytes + finished.m_aData.size(), false);
    m_aOffsets.push_back(uOffset);
    if (uListBytes > 0)
        std::memcpy(m_aData.data() + uOffset, finished.m_aOffsets.data(), uListBytes);
    if (!finished.m_aData.empty())
        std::memcpy(m_aData.data() + uOffset + uListBytes, finished.m_aData.data(), finished.m_aData.size());
    Pad();
}

void CTableWriter::Finish()
{
    if (m_aOffsets.empty())
        m_aOffsets.push_back(0);
    const std::uint32_t uFields = std::uint32_t(m_aOffsets.size() - 1);
    const std::uint32_t uListBytes = 4 * (uFields + 1);
    m_aOffsets[0] = uFields;
    // Offsets 0 and 8 of two fields, behind a 12-byte list, become 12 and 20, and the stored list
    // is 2, 12, 20.
    for (std::size_t i = 1; i < m_aOffsets.size(); ++i)
        m_aOffsets[i] += uListBytes;
}

void CTableWriter::Reset()
{
    m_aData.clear();
    // Without this slot the first field's offset would sit at index 0, where Finish writes the
    // count.
    m_aOffsets.assign(1, 0);
}

void CTableWriter::SwapFields(CTableWriter& other) noexcept
{
    // Both buffers must change hands together, as the offsets only fit their own data.
    m_aOffsets.swap(other.m_aOffsets);
    m_aData.swap(other.m_aData);
}

void CTableWriter::Pad()
{
    // The outer modulo turns 4 into 0 for an aligned size: 10 bytes get 2 more, 12 get none.
    const std::size_t uPadding = (4 - m_aData.size() % 4) % 4;
    if (uPadding > 0)
        Reserve(uPadding);
}

} // namespace ArborvaneDataBuffer
