#pragma once

#include "framework/SMessageReporterObject.h"

#include <cstdint>
#include <string>

// A mask of the asset library: restricts where a generator's children may grow. Nodes read it
// without the rest of the library, so it has a header of its own.
struct SAssetMask : SMessageReporterObject
{
    std::string Name;
    std::int32_t ID = -1;
    bool Exclusive = false;
    float Fuzziness = 0.0f;
    // Kind of mask test.
    std::int32_t Type = 0;
    float MinElevation = 0.0f;
    float MaxElevation = 1.0f;
    float MinSlope = 0.0f;
    float MaxSlope = 1.0f;
    float MinU = 0.0f;
    float MaxU = 1.0f;
    float MinV = 0.0f;
    float MaxV = 1.0f;
    std::string Filename;
    std::int32_t Channel = 0;
    float AbsMinElevation = 0.0f;
    float AbsMaxElevation = 50.0f;
    bool UseRelative = true;
    std::int32_t Layer = 0;
    // Row-major, one value per pixel.
    float* m_pSamples = nullptr;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
};
