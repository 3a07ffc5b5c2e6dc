#pragma once

#include "assets/STextureChannelSettings.h"

#include <array>
#include <cstdint>
#include <string>

// One combined texture to build for a material: the colour channels of slot A and one channel of
// slot B, each from an image file or a procedural fill. The asset library fills it, the texture
// streamer loads it (on its thread or at once) and hands it back with the pixels.
struct STextureStreamRequest
{
    std::int32_t MaterialID = 0;
    // Combined texture 0 to 5; 1 is the normal map.
    std::int32_t TextureIndex = 0;
    // Size limit in pixels.
    std::int32_t MaxSize = 0;

    // Slot A gives red, green and blue.
    std::int32_t SlotA = -1;
    std::string FileA; // empty: none
    std::array<float, 2> SizeA = {0.0f, 0.0f}; // as loaded or generated
    bool FailedA = false;
    STextureChannelSettings GenerateA;

    // Slot B gives alpha.
    std::int32_t SlotB = -1;
    std::string FileB;
    // Channel of B's image that becomes alpha: 1 red, 2 green, 3 blue, 4 alpha, any other grey.
    std::int32_t SourceB = 1;
    std::array<float, 2> SizeB = {0.0f, 0.0f};
    // Lowest, highest and mean alpha of the result, 0 to 1.
    float ValueMin = 0.0f;
    float ValueMax = 0.0f;
    float ValueMean = 0.0f;
    bool FailedB = false;
    STextureChannelSettings GenerateB;

    // Size of mip level 0 of the result.
    float OutputWidth = 0.0f;
    float OutputHeight = 0.0f;
    // A new[] block of the mip levels one after another, level 0 first, 4 bytes per pixel in the
    // order blue, green, red, alpha, bottom row first. Not released by the request: whoever takes
    // a buffer out of a request releases it, and copies share it.
    std::uint8_t* Pixels = nullptr;
    // The pixels are a real result, not a placeholder.
    bool Loaded = false;

    // Smaller texture index first (colour before normal maps); then fewer file names, so filled
    // and empty textures come before those that read files.
    bool operator<(const STextureStreamRequest& other) const;
};
