/*
 * Allocates, fills, samples and transposes a square grid of floats, with Fill relying on Prepare
 * to size the arrays first.
 */
#include "nodes/SRamChunk.h"

#include <algorithm>
#include <utility>

void SRamChunk::Prepare(std::int32_t nSize, bool bWithStrokeBuffer)
{
    m_bWasClear = !HasData();
    const size_t nTexels = size_t(nSize) * size_t(nSize);
    if (m_pData != nullptr && m_nWidth == nSize && m_nHeight == nSize)
    {
        // Same size: the texels and an existing stroke buffer keep their contents.
        if (bWithStrokeBuffer && m_pStrokeBuffer == nullptr)
            m_pStrokeBuffer = std::make_unique<float[]>(nTexels);
        return;
    }
    m_pData.reset();
    m_pStrokeBuffer.reset();
    m_pData = std::make_unique<float[]>(nTexels);
    if (bWithStrokeBuffer)
        m_pStrokeBuffer = std::make_unique<float[]>(nTexels);
    m_nWidth = nSize;
    m_nHeight = nSize;
    // A resize drops the old texels, so the layer counts as clear even if it held data at another
    // size.
    m_bWasClear = true;
}

void SRamChunk::Fill(float fValue)
{
    Prepare(1024, true);
    std::fill_n(m_pData.get(), size_t(m_nWidth) * size_t(m_nHeight), fValue);
}

float SRamChunk::Sample(float fU, float fV) const
{
    if (!HasData())
        return 0.0f;
    // With width 1024, fU 0.5 reads column 512, while fU 1.0 gives 1024 and is clamped to 1023.
    const std::int32_t nColumn = std::clamp(std::int32_t(float(m_nWidth) * fU), 0, m_nWidth - 1);
    const std::int32_t nRow = std::clamp(std::int32_t(float(m_nHeight) * fV), 0, m_nHeight - 1);
    return m_pData[size_t(nRow) * size_t(m_nWidth) + size_t(nColumn)];
}

void SRamChunk::Transpose()
{
    if (!HasData() || m_nWidth != m_nHeight)
        return;
    const size_t n = size_t(m_nWidth);
    // Starting j past i swaps each pair once; a full sweep would swap it back.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            std::swap(m_pData[i * n + j], m_pData[j * n + i]);
}
