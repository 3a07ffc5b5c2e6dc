#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace ArborvaneDataBuffer
{

// A read-only view of one table inside a byte block. Every accessor keeps inside the block: a count,
// offset or length that reaches outside it gives an empty result and false, never a read past the end.
class CTable
{
public:
    CTable() = default;
    // A view of the table starting at pTable; empty unless its count and offset list lie in the block.
    CTable(const std::uint8_t* pTable, const std::uint8_t* pBlockEnd);

    bool IsEmpty() const { return m_pTable == nullptr; }
    const std::uint8_t* Start() const { return m_pTable; }

    // The number of fields; 0 for an empty view.
    std::uint32_t GetCount() const;
    // The address of field i, or null when i is not a field or its offset leaves the block.
    const std::uint8_t* GetField(std::uint32_t i) const;

    // A value of fixed size at field i.
    template <class T>
    bool GetValue(std::uint32_t i, T& value) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::uint8_t* pField = FieldWithBytes(i, sizeof(T));
        if (pField == nullptr)
            return false;
        std::memcpy(&value, pField, sizeof(T));
        return true;
    }
    std::uint32_t GetU32(std::uint32_t i, std::uint32_t uDefault = 0) const;
    float GetFloat(std::uint32_t i, float fDefault = 0.0f) const;
    bool GetBool(std::uint32_t i, bool bDefault = false) const;

    // An array field: its element count and the address of its first element, checked to fit.
    bool GetArray(std::uint32_t i, std::size_t uElementSize, const std::uint8_t*& pElements,
                  std::uint32_t& uCount) const;
    template <class T>
    bool GetArray(std::uint32_t i, std::vector<T>& aElements) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        const std::uint8_t* pElements = nullptr;
        std::uint32_t uCount = 0;
        if (!GetArray(i, sizeof(T), pElements, uCount))
            return false;
        // Copied: elements are only 4-aligned in the block.
        aElements.resize(uCount);
        if (uCount > 0)
            std::memcpy(aElements.data(), pElements, std::size_t(uCount) * sizeof(T));
        return true;
    }

    // A string field; false when it is not NUL-terminated inside its count.
    bool GetString(std::uint32_t i, std::string& strText) const;

    // A nested table field; an empty view when it does not fit.
    CTable GetTable(std::uint32_t i) const;

protected:
    void SetView(const std::uint8_t* pTable, const std::uint8_t* pBlockEnd);

private:
    const std::uint8_t* FieldWithBytes(std::uint32_t i, std::size_t uBytes) const;

    const std::uint8_t* m_pTable = nullptr;
    const std::uint8_t* m_pBlockEnd = nullptr;
};

} // namespace ArborvaneDataBuffer
