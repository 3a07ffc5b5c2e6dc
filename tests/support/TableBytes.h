#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Expected bytes of runtime data tables, put together field by field as the format describes them,
// independently of the writer classes under test.
namespace TableBytes
{
using Bytes = std::vector<std::uint8_t>;

// What every SDK tree file starts with.
inline const std::string kSignature = "ArborvaneSDK____";

inline void PadTo4(Bytes& a)
{
    while (a.size() % 4 != 0)
        a.push_back(0);
}

inline Bytes U32(std::uint32_t u)
{
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

inline Bytes F32(float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return U32(u);
}

inline Bytes Byte(std::uint8_t u)
{
    return {u, 0, 0, 0};
}

inline Bytes Floats(std::initializer_list<float> afValues)
{
    Bytes a;
    for (const float f : afValues)
    {
        const Bytes b = F32(f);
        a.insert(a.end(), b.begin(), b.end());
    }
    return a;
}

inline Bytes Cat(std::initializer_list<Bytes> aParts)
{
    Bytes a;
    for (const Bytes& b : aParts)
        a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Count of characters plus the NUL, the characters, the NUL, padding.
inline Bytes String(const std::string& str)
{
    Bytes a = U32(std::uint32_t(str.size() + 1));
    a.insert(a.end(), str.begin(), str.end());
    a.push_back(0);
    PadTo4(a);
    return a;
}

// Element count, the elements' bytes, padding.
inline Bytes Array(std::uint32_t uCount, const Bytes& aElements)
{
    Bytes a = Cat({U32(uCount), aElements});
    PadTo4(a);
    return a;
}

// Element count, element size, the bytes, padding: index and vertex blocks.
inline Bytes Block(std::uint32_t uCount, std::uint32_t uElementSize, const Bytes& aElements)
{
    Bytes a = Cat({U32(uCount), U32(uElementSize), aElements});
    PadTo4(a);
    return a;
}

// A table: field count, one offset per field from the table's first byte, the fields.
inline Bytes Table(const std::vector<Bytes>& aFields)
{
    const std::uint32_t uCount = std::uint32_t(aFields.size());
    Bytes aOffsets = U32(uCount);
    Bytes aData;
    std::uint32_t uOffset = 4 * (uCount + 1);
    for (const Bytes& field : aFields)
    {
        const Bytes b = U32(uOffset);
        aOffsets.insert(aOffsets.end(), b.begin(), b.end());
        Bytes padded = field;
        PadTo4(padded);
        aData.insert(aData.end(), padded.begin(), padded.end());
        uOffset += std::uint32_t(padded.size());
    }
    return Cat({aOffsets, aData});
}
} // namespace TableBytes
