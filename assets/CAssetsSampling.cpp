/*
 * Reads displacement maps, height maps, the built-in noise and masks at texture coordinates.
 * SampleDisplacement and SampleMask pick a grid of samples, and SampleBilinear blends four
 * neighbours of it as an endlessly repeating tile. The grids are plain pointers, so their memory
 * must stay alive during the call.
 */
#include "assets/CAssets.h"

#include "assets/DisplacementNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

float CAssets::SampleBilinear(const float* pSamples, std::uint32_t nWidth, std::uint32_t nHeight, float u, float v)
{
    if (pSamples == nullptr || nWidth == 0 || nHeight == 0)
        return 0.0f;
    // Coordinates wrap: the grid tiles in both directions. A coordinate that is no number reads
    // the first sample rather than an index computed from it.
    float fu = std::isfinite(u) ? u - std::floor(u) : 0.0f;
    float fv = std::isfinite(v) ? v - std::floor(v) : 0.0f;
    if (fu < 0.0f)
        fu += 1.0f;
    if (fv < 0.0f)
        fv += 1.0f;
    const float x = fu * float(nWidth);
    const float y = fv * float(nHeight);
    // A fraction just below 1 may round up to the grid's size.
    const std::uint32_t ix = std::min(std::uint32_t(x), nWidth - 1);
    const std::uint32_t iy = std::min(std::uint32_t(y), nHeight - 1);
    const float tx = x - float(ix);
    const float ty = y - float(iy);
    // Past the last column the blend runs on into the first: with width 4 and u = 0.9375, x is
    // 3.75, so sample 3 weighs 0.25 and sample 0 weighs 0.75.
    const std::uint32_t ix1 = ix + 1 < nWidth ? ix + 1 : 0;
    const std::uint32_t iy1 = iy + 1 < nHeight ? iy + 1 : 0;
    // Samples lie row after row; widening j first keeps the product from overflowing 32 bits.
    const auto At = [&](std::uint32_t i, std::uint32_t j) { return pSamples[std::size_t(j) * nWidth + i]; };
    const float fTop = At(ix, iy) + (At(ix1, iy) - At(ix, iy)) * tx;
    const float fBottom = At(ix, iy1) + (At(ix1, iy1) - At(ix, iy1)) * tx;
    return fTop + (fBottom - fTop) * ty;
}

float CAssets::SampleDisplacement(int nId, int nMaterialId, float u, float v) const
{
    // The two reserved ids are tested first, so a roughness record with one of them would never be
    // read. A map without samples gives 0.5, the same as a noise sample of 0.
    if (nId == c_nDisplacementNoise)
    {
        // The noise repeats four times along v per unit and lies in [0.25, 0.75].
        const float fSample = SampleBilinear(g_afDisplacementNoise.data(), g_nDisplacementNoiseSize,
                                             g_nDisplacementNoiseSize, u, 4.0f * v);
        return 0.5f * fSample + 0.5f;
    }
    if (nId == c_nDisplacementHeightMap)
    {
        const int nMaterial = FindMaterialIndex(nMaterialId);
        if (nMaterial >= 0)
        {
            const SRoughness& heightMap = m_vMaterials[nMaterial].m_HeightMap;
            if (heightMap.m_pSamples != nullptr)
                return SampleBilinear(heightMap.m_pSamples, heightMap.m_nWidth, heightMap.m_nHeight, u, v);
        }
        return 0.5f;
    }
    const int nIndex = FindRoughnessIndex(nId);
    if (nIndex >= 0 && m_vRoughness[nIndex].m_pSamples != nullptr)
    {
        const SRoughness& map = m_vRoughness[nIndex];
        return SampleBilinear(map.m_pSamples, map.m_nWidth, map.m_nHeight, u, v);
    }
    return 0.5f;
}

float CAssets::SampleMask(const SMask& mask, float u, float v)
{
    // No samples means 0 here, not the 0.5 of a missing displacement map.
    if (mask.m_pSamples == nullptr)
        return 0.0f;
    return SampleBilinear(mask.m_pSamples, mask.m_nWidth, mask.m_nHeight, u, v);
}
