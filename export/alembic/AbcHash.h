#pragma once

#include <cstddef>
#include <cstdint>

// The two 128-bit hashes of the archive format: sample keys and the object and property hashes
// that applications compare to spot unchanged data.
namespace AbcHash
{
struct SHash128
{
    std::uint64_t m_uFirst = 0;
    std::uint64_t m_uSecond = 0;

    bool operator==(const SHash128&) const = default;
    auto operator<=>(const SHash128&) const = default;
};

// The key of a sample payload (seed 0).
SHash128 Murmur3(const void* pData, std::size_t uSize);
// The hash of headers and hash lists (seeds 0, 0).
SHash128 Spooky(const void* pData, std::size_t uSize);
// Folds one per-sample value into a property's running value.
SHash128 Combine(const SHash128& a, const SHash128& b);
// Appends a hash as two little-endian words.
void Append(unsigned char* pOut, const SHash128& hash);
} // namespace AbcHash
