/*
 * Checks how VertexPacking turns attribute values into the bytes of one vertex component, and how
 * type names map to codes and widths. Floating and Integer build the two kinds of input,
 * StoreComponent writes them into a byte buffer, and Stored reads the bytes back as one 64-bit
 * number that a table row can compare.
 */
#include "export/sdk/VertexPacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
SAttributeValue Floating(double d)
{
    SAttributeValue v;
    v.m_dValue = d;
    v.m_bFloating = true;
    return v;
}

// Leaves m_bFloating at its default; the integer rows below rely on that default being false.
SAttributeValue Integer(std::int64_t n)
{
    SAttributeValue v;
    v.m_nValue = n;
    return v;
}

std::int64_t Stored(std::uint32_t eType, const SAttributeValue& value)
{
    std::uint8_t ab[8] = {};
    VertexPacking::StoreComponent(eType, value, ab);
    switch (eType)
    {
    case 0: return std::int8_t(ab[0]);
    case 1: return ab[0];
    case 2: { std::int16_t n; std::memcpy(&n, ab, 2); return n; }
    // Codes 3 and 6 both come back as raw 16 bits, so a half row compares bit patterns, such as
    // 0x3C00 for 1.0.
    case 3:
    case 6: { std::uint16_t n; std::memcpy(&n, ab, 2); return n; }
    case 4: { std::int32_t n; std::memcpy(&n, ab, 4); return n; }
    default: { std::uint32_t n; std::memcpy(&n, ab, 4); return n; }
    }
}
} // namespace

TEST(VertexPacking, ComponentConversions)
{
    struct SCase
    {
        std::uint32_t m_eType;
        SAttributeValue m_value;
        std::int64_t m_nStored;
    };
    // A floating value is capped at 1, scaled over the full range of an integer type and truncated
    // toward zero: 0.5 gives 127.5 and stores 127 for code 1, while -128 + 127.5 = -0.5 stores 0
    // for code 0. An integer value is only clamped, so 300 stores 255. Halves truncate too: 65500
    // lies between 65472 (0x7BFE) and 65504 (0x7BFF).
    const SCase aCases[] = {
        {1, Floating(1.0), 255},
        {1, Floating(0.5), 127},
        {1, Floating(7.0), 255},
        {0, Floating(0.0), -128},
        {0, Floating(1.0), 127},
        {0, Floating(0.5), 0},
        {2, Floating(0.5), 0},
        {3, Floating(1.0), 65535},
        {4, Floating(0.0), -2147483648LL},
        {4, Floating(1.0), 2147483647LL},
        {5, Floating(1.0), 4294967295LL},
        {1, Integer(300), 255},
        {0, Integer(-300), -128},
        {2, Integer(-70000), -32768},
        {5, Integer(-1), 0},
        {3, SAttributeValue(), 0},
        {6, Floating(1.0), 0x3C00},
        {6, Floating(-2.0), 0xC000},
        // Clamped to 65500 first.
        {6, Floating(65504.0), 0x7BFE},
        {6, Floating(70000.0), 0x7BFE},
        {6, Floating(std::ldexp(1.0, -15)), 0x0200},
        {6, Floating(std::ldexp(1.0, -24)), 0x0001},
        {6, Floating(std::ldexp(1.0, -30)), 0},
        {6, Integer(2), 0x4000},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.m_eType << " expects " << c.m_nStored);
        EXPECT_EQ(Stored(c.m_eType, c.m_value), c.m_nStored);
    }
    // Called directly, the conversion has no clamp to 65500 before it, so 65504 reaches the
    // largest finite half.
    EXPECT_EQ(VertexPacking::HalfFromFloat(65504.0f), 0x7BFF);
    EXPECT_EQ(VertexPacking::HalfFromFloat(std::numeric_limits<float>::infinity()), 0x7C00);
    std::uint8_t ab[8];
    VertexPacking::StoreComponent(8, Integer(7), ab);
    double d = 0.0;
    std::memcpy(&d, ab, 8);
    EXPECT_EQ(d, 7.0);
    VertexPacking::StoreComponent(7, Floating(1e300), ab);
    float f = 0.0f;
    std::memcpy(&f, ab, 4);
    EXPECT_EQ(f, std::numeric_limits<float>::max());
}

TEST(VertexPacking, TypeNamesAndWidths)
{
    struct SCase
    {
        const char* m_szType;
        std::uint32_t m_eCode;
        std::uint32_t m_uWidth;
    };
    // Case is ignored but a leading space is not trimmed. An unknown name gives code 0 and width
    // 1, the same as "byte", so the code alone cannot tell the two apart.
    const SCase aCases[] = {{"byte", 0, 1},   {"ubyte", 1, 1}, {"short", 2, 2},  {"ushort", 3, 2},
                            {"int", 4, 4},    {"uint", 5, 4},  {"half", 6, 2},   {"FLOAT", 7, 4},
                            {"Double", 8, 8}, {" float", 0, 1}, {"", 0, 1},      {"vec3", 0, 1}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szType);
        EXPECT_EQ(VertexPacking::TypeCode(c.m_szType), c.m_eCode);
        EXPECT_EQ(VertexPacking::TypeWidth(VertexPacking::TypeCode(c.m_szType)), c.m_uWidth);
    }
}
