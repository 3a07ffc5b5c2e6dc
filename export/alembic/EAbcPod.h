#pragma once

#include <cstddef>
#include <cstdint>

// Value types of archive properties; the numbers are the codes stored in property headers.
enum class EAbcPod : std::uint8_t
{
    Bool = 0,
    UInt8 = 1,
    Int8 = 2,
    UInt16 = 3,
    Int16 = 4,
    UInt32 = 5,
    Int32 = 6,
    UInt64 = 7,
    Int64 = 8,
    Float16 = 9,
    Float32 = 10,
    Float64 = 11,
    String = 12,
};

// Bytes per value; 0 for strings, whose payload is variable.
constexpr std::size_t AbcPodBytes(EAbcPod ePod)
{
    constexpr std::size_t kaBytes[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 2, 4, 8, 0};
    return kaBytes[std::size_t(ePod)];
}

// The pod name that geometry parameters carry in their metadata.
constexpr const char* AbcPodName(EAbcPod ePod)
{
    constexpr const char* kapNames[] = {"bool_t",   "uint8_t",  "int8_t",    "uint16_t",  "int16_t",
                                        "uint32_t", "int32_t",  "uint64_t",  "int64_t",   "float16_t",
                                        "float32_t", "float64_t", "string"};
    return kapNames[std::size_t(ePod)];
}
