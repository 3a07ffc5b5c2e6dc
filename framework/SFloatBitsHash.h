#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// FNV-1a over the bits of a fixed run of floats: a key for sets of exactly repeated triangles.
template <std::size_t N>
struct SFloatBitsHash
{
    std::size_t operator()(const std::array<float, N>& af) const
    {
        std::size_t uHash = 14695981039346656037ull;
        for (float f : af)
        {
            std::uint32_t uBits = 0;
            std::memcpy(&uBits, &f, sizeof(uBits));
            uHash = (uHash ^ uBits) * 1099511628211ull;
        }
        return uHash;
    }
};
