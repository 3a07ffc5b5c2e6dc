#pragma once

#include "framework/SUninitialisedAllocator.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace ArborvaneDataBuffer
{

// Values are stored as they lie in memory and the files are little-endian.
static_assert(std::endian::native == std::endian::little);

// Builds one table of a runtime data file in memory: a field count, one offset per field and the
// fields' data, every field padded to 4 bytes. Concrete tables derive and append their fields in Write.
class CTableWriter
{
public:
    CTableWriter() = default;
    CTableWriter(const CTableWriter&) = default;
    CTableWriter(CTableWriter&&) noexcept = default;
    CTableWriter& operator=(const CTableWriter&) = default;
    CTableWriter& operator=(CTableWriter&&) noexcept = default;
    virtual ~CTableWriter();

    // Appends this table's fields afresh from the members; must append the same order every time.
    virtual void Write();

protected:
    // Appends n bytes, zero unless the caller writes them all, and returns the data length before
    // the call.
    std::uint32_t Reserve(std::size_t uBytes, bool bZero = true);

    // A byte, a 32-bit value or a fixed block, stored as it lies in memory.
    template <class T>
    void AddValue(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "fields are stored as they lie in memory");
        AddBytes(&value, sizeof(T));
    }

    // Element count, then the elements back to back.
    template <class T>
    void AddArray(const T* pElements, std::size_t uCount)
    {
        static_assert(std::is_trivially_copyable_v<T>, "array elements are stored as they lie in memory");
        AddArrayBytes(pElements, uCount, sizeof(T));
    }
    template <class T>
    void AddArray(const std::vector<T>& aElements)
    {
        AddArray(aElements.data(), aElements.size());
    }

    // An element count, the element size, then the bytes: the form of index and vertex blocks.
    void AddSizedBlock(std::uint32_t uCount, std::uint32_t uElementSize, const void* pBytes, std::size_t uBytes);

    // The characters with their terminating NUL, counted like an array.
    void AddString(std::string_view strText);

    // The sub-writer's complete table as one field; the sub-writer is left reset.
    void AddTable(CTableWriter& sub);

    // A table whose fields are the elements' tables, in list order.
    template <class T>
    void AddTableArray(std::vector<T>& aSubWriters)
    {
        static_assert(std::is_base_of_v<CTableWriter, T>, "table arrays hold table writers");
        std::vector<CTableWriter*> apSubWriters;
        apSubWriters.reserve(aSubWriters.size());
        for (T& sub : aSubWriters)
            apSubWriters.push_back(&sub);
        AddTableArrayOf(apSubWriters);
    }

    // Turns the offset list into the stored form: count first, offsets from the table's first byte.
    void Finish();
    // Back to the state of a table being started: the placeholder offset and no data.
    void Reset();
    // Hands the fields appended so far to other, which is left with this table's fields, and this
    // table with other's.
    void SwapFields(CTableWriter& other) noexcept;

private:
    friend class CWriter;

    void AddBytes(const void* pBytes, std::size_t uBytes);
    void AddArrayBytes(const void* pElements, std::size_t uCount, std::size_t uElementSize);
    void AddTableArrayOf(const std::vector<CTableWriter*>& apSubWriters);
    void Embed(const CTableWriter& finished);
    void Pad();

    // Data moved, or a field appended, from this size on is written on all threads.
    static constexpr std::size_t kuLargeBytes = std::size_t(1) << 22;
    std::vector<std::uint32_t> m_aOffsets;
    std::vector<std::uint8_t, SUninitialisedAllocator<std::uint8_t>> m_aData;
};

} // namespace ArborvaneDataBuffer
