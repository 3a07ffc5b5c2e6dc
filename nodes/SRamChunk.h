#pragma once

#include <cstdint>
#include <memory>

// One painted layer of a node: a grid of floats, row after row, and the per-dab coverage of the
// stroke in progress. Empty (0 x 0, no arrays) until painted.
struct SRamChunk
{
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::unique_ptr<float[]> m_pData;
    std::unique_ptr<float[]> m_pStrokeBuffer;
    bool m_bWasClear = true; // the layer held no data when the current stroke began

    bool HasData() const { return m_pData != nullptr && m_nWidth > 0 && m_nHeight > 0; }
    // Frees both arrays; the layer counts as never painted again.
    void Clear()
    {
        m_pData.reset();
        m_pStrokeBuffer.reset();
        m_nWidth = 0;
        m_nHeight = 0;
        m_bWasClear = true;
    }

    // Sizes the layer nSize x nSize, zeroed, unless it is that size already; records whether it
    // was clear. A missing stroke buffer is added (zeroed) when asked for.
    void Prepare(std::int32_t nSize, bool bWithStrokeBuffer);
    // 1024 x 1024 with a stroke buffer, every texel set to fValue.
    void Fill(float fValue);
    // Nearest texel; coordinates outside [0, 1] read the border.
    float Sample(float fU, float fV) const;
    // Swaps texel (i, j) with (j, i) of a square layer; other layers are left as they are.
    void Transpose();
};
