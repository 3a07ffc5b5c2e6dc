#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The results of a per-pixel function of a few floats, kept by the bits of its input. Maps painted
// from a few hundred colours repeat nearly every pixel, and a repeated pixel then costs a compare
// instead of the colour curves. Exact: a result is given back only for the very same bits, so what
// is written is what the function itself would give. One per thread.
template <int nIn, typename TOut, int nOut>
class TPixelResultCache
{
public:
    // The held results for these inputs, or nullptr; Store then files the results under them.
    const TOut* Find(const float* pIn)
    {
        std::memcpy(m_auKey.data(), pIn, sizeof(m_auKey));
        std::uint64_t uHash = 0;
        for (std::uint32_t uBits : m_auKey)
            uHash = (uHash ^ uBits) * 0x9E3779B97F4A7C15ull;
        m_uSlot = std::size_t(uHash >> (64 - c_nSlotBits));
        const SSlot& slot = m_aSlots[m_uSlot];
        if (!slot.m_bUsed)
            return nullptr;
        // Word by word: a library compare of a few bytes costs more than the lookup.
        for (int i = 0; i < nIn; ++i)
            if (slot.m_auKey[std::size_t(i)] != m_auKey[std::size_t(i)])
                return nullptr;
        return slot.m_aOut.data();
    }

    void Store(const TOut* pOut)
    {
        SSlot& slot = m_aSlots[m_uSlot];
        slot.m_auKey = m_auKey;
        std::memcpy(slot.m_aOut.data(), pOut, sizeof(slot.m_aOut));
        slot.m_bUsed = true;
    }

private:
    static constexpr int c_nSlotBits = 12;
    struct SSlot
    {
        std::array<std::uint32_t, nIn> m_auKey{};
        std::array<TOut, nOut> m_aOut{};
        bool m_bUsed = false;
    };
    std::vector<SSlot> m_aSlots = std::vector<SSlot>(std::size_t(1) << c_nSlotBits);
    std::array<std::uint32_t, nIn> m_auKey{};
    std::size_t m_uSlot = 0;
};
