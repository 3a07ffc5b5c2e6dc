/*
 * Reads a table in place, without copying it: a 32-bit field count, one 32-bit offset per field
 * counted from the table's first byte, then the field data. SetView checks the count and offset
 * list once, and GetField checks each offset when it is used. The typed getters go through
 * FieldWithBytes, which also checks the length, and GetTable opens a nested view with the same
 * block end. The views own nothing, so the block must outlive them.
 */
#include "export/ArborvaneDataBuffer/CTable.h"

namespace ArborvaneDataBuffer
{

namespace
{
std::uint32_t LoadU32(const std::uint8_t* p)
{
    // Copied rather than dereferenced, since p may have any alignment.
    std::uint32_t u = 0;
    std::memcpy(&u, p, 4);
    return u;
}
} // namespace

CTable::CTable(const std::uint8_t* pTable, const std::uint8_t* pBlockEnd)
{
    SetView(pTable, pBlockEnd);
}

void CTable::SetView(const std::uint8_t* pTable, const std::uint8_t* pBlockEnd)
{
    // Cleared first, so a table that fails a check leaves the view empty instead of on its former
    // block.
    m_pTable = nullptr;
    m_pBlockEnd = nullptr;
    if (pTable == nullptr || pBlockEnd == nullptr || pBlockEnd < pTable)
        return;
    const std::size_t uAvailable = std::size_t(pBlockEnd - pTable);
    if (uAvailable < 4)
        return;
    // The count comes from the file: its offset list must fit before any field is looked at.
    const std::uint64_t uListBytes = 4 * (std::uint64_t(LoadU32(pTable)) + 1);
    // The sum is made in 64 bits: a count of 0xFFFFFFFF needs 2^34 bytes, which 32 bits would wrap
    // to 0 and let pass.
    if (uListBytes > uAvailable)
        return;
    m_pTable = pTable;
    m_pBlockEnd = pBlockEnd;
}

std::uint32_t CTable::GetCount() const
{
    return m_pTable == nullptr ? 0 : LoadU32(m_pTable);
}

const std::uint8_t* CTable::GetField(std::uint32_t i) const
{
    if (i >= GetCount())
        return nullptr;
    const std::uint32_t uOffset = LoadU32(m_pTable + 4 + 4 * std::size_t(i));
    // An offset equal to the block's length passes and gives the end address, where no byte can be
    // read; FieldWithBytes refuses any read there.
    if (uOffset > std::size_t(m_pBlockEnd - m_pTable))
        return nullptr;
    return m_pTable + uOffset;
}

const std::uint8_t* CTable::FieldWithBytes(std::uint32_t i, std::size_t uBytes) const
{
    const std::uint8_t* pField = GetField(i);
    if (pField == nullptr || uBytes > std::size_t(m_pBlockEnd - pField))
        return nullptr;
    return pField;
}

std::uint32_t CTable::GetU32(std::uint32_t i, std::uint32_t uDefault) const
{
    std::uint32_t u = uDefault;
    return GetValue(i, u) ? u : uDefault;
}

float CTable::GetFloat(std::uint32_t i, float fDefault) const
{
    float f = fDefault;
    return GetValue(i, f) ? f : fDefault;
}

bool CTable::GetBool(std::uint32_t i, bool bDefault) const
{
    // Read as a byte, because copying a value other than 0 or 1 into a bool would be undefined;
    // any nonzero byte counts as true.
    std::uint8_t u = 0;
    return GetValue(i, u) ? u != 0 : bDefault;
}

bool CTable::GetArray(std::uint32_t i, std::size_t uElementSize, const std::uint8_t*& pElements,
                      std::uint32_t& uCount) const
{
    pElements = nullptr;
    uCount = 0;
    const std::uint8_t* pField = FieldWithBytes(i, 4);
    if (pField == nullptr)
        return false;
    const std::uint32_t uStored = LoadU32(pField);
    const std::size_t uAvailable = std::size_t(m_pBlockEnd - pField) - 4;
    // Dividing avoids the overflow that count times size could have: with 10 bytes left and 4-byte
    // elements, at most 2 fit.
    if (uElementSize != 0 && uStored > uAvailable / uElementSize)
        return false;
    pElements = pField + 4;
    uCount = uStored;
    return true;
}

bool CTable::GetString(std::uint32_t i, std::string& strText) const
{
    const std::uint8_t* pChars = nullptr;
    std::uint32_t uCount = 0;
    // The zero count must be ruled out before uCount - 1 is used as an index. The stored count
    // includes the NUL, so "oak" is stored as 4 and gives 3 characters; on failure strText keeps
    // its old value.
    if (!GetArray(i, 1, pChars, uCount) || uCount == 0 || pChars[uCount - 1] != 0)
        return false;
    strText.assign(reinterpret_cast<const char*>(pChars), uCount - 1);
    return true;
}

CTable CTable::GetTable(std::uint32_t i) const
{
    const std::uint8_t* pField = GetField(i);
    if (pField == nullptr)
        return CTable();
    return CTable(pField, m_pBlockEnd);
}

} // namespace ArborvaneDataBuffer
