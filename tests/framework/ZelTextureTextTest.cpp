/*
 * Builds a small font block in memory and checks that parsing turns its pixel and line units into
 * fractions and advances, and that damaged blocks are refused. It also pins down what a text
 * object answers while no font is initialised.
 */
#include "framework/ZelTextureText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Writes u at byte offset nAt, lowest byte first, whatever the host's byte order; 0x10000 becomes
// 00 00 01 00. The vector must already hold four bytes there.
void Put(std::vector<std::uint8_t>& a, std::size_t nAt, std::uint32_t u)
{
    for (int k = 0; k < 4; ++k)
        a[nAt + std::size_t(k)] = std::uint8_t(u >> (8 * k));
}

// A 4 x 2 font whose glyph 'A' covers the left half and advances half a line.
std::vector<std::uint8_t> TinyFont()
{
    std::vector<std::uint8_t> a(ZelTextureText::kuiHeaderSize + 8, 0);
    Put(a, 0, ZelTextureText::kuiFontMagic);
    Put(a, 4, 4);
    Put(a, 8, 2);
    Put(a, 12, 10);
    // Glyph records follow four 32-bit header fields, hence 16, and are indexed by character code.
    const std::size_t nGlyph = 16 + std::size_t('A') * ZelTextureText::kuiGlyphRecordSize;
    Put(a, nGlyph, 0);      // top
    Put(a, nGlyph + 4, 0);  // left
    Put(a, nGlyph + 8, 2);  // bottom
    Put(a, nGlyph + 12, 2); // right
    Put(a, nGlyph + 16, 1);
    const float fAdvance = 0.5f;
    std::uint32_t u = 0;
    // Copies the float's bit pattern, since a plain conversion would turn 0.5 into 0.
    std::memcpy(&u, &fAdvance, 4);
    Put(a, nGlyph + 20, u);
    return a;
}

} // namespace

TEST(ZelTextureText, ParsesTheFontBlock)
{
    const std::vector<std::uint8_t> aBlock = TinyFont();
    ZelTextureText::SFont font;
    ASSERT_TRUE(ZelTextureText::ParseFont(aBlock.data(), aBlock.size(), font));
    EXPECT_EQ(font.m_uiWidth, 4u);
    EXPECT_EQ(font.m_uiHeight, 2u);
    EXPECT_EQ(font.m_uiLineHeight, 10u);
    const ZelTextureText::SGlyph& a = font.m_aGlyphs['A'];
    EXPECT_TRUE(a.m_bPresent);
    // Right is 2 / 4 of the width, bottom 2 / 2 of the height, and the advance 0.5 times the line
    // height 10.
    EXPECT_FLOAT_EQ(a.m_fRight, 0.5f);
    EXPECT_FLOAT_EQ(a.m_fBottom, 1.0f);
    EXPECT_FLOAT_EQ(a.m_fAdvance, 5.0f);
    EXPECT_FALSE(font.m_aGlyphs['B'].m_bPresent);
}

TEST(ZelTextureText, RefusesCutBlocksForeignMagicAndForgedSizes)
{
    const std::vector<std::uint8_t> aBlock = TinyFont();
    ZelTextureText::SFont font;
    for (std::size_t n = 0; n < aBlock.size(); ++n)
        EXPECT_FALSE(ZelTextureText::ParseFont(aBlock.data(), n, font)) << n;
    std::vector<std::uint8_t> aForeign = aBlock;
    aForeign[0] = 1;
    EXPECT_FALSE(ZelTextureText::ParseFont(aForeign.data(), aForeign.size(), font));
    // Width times height past 32 bits must not wrap into a small coverage size.
    std::vector<std::uint8_t> aForged = aBlock;
    // 65536 * 65536 is 2^32, which becomes 0 in 32 bits.
    Put(aForged, 4, 0x10000);
    Put(aForged, 8, 0x10000);
    EXPECT_FALSE(ZelTextureText::ParseFont(aForged.data(), aForged.size(), font));
}

TEST(ZelTextureText, WithoutAFontMeasuresNothing)
{
    ZelTextureText text;
    EXPECT_EQ(text.GetAlignment(), 9);
    EXPECT_EQ(text.GetSize(), 1.0f);
    EXPECT_TRUE(text.GetKeepPen());
    ASSERT_FALSE(ZelTextureText::IsInitialized());
    EXPECT_EQ(text.GetWidth("abc"), 0.0f);
    EXPECT_FALSE(text.IsWiderThan(1.0f, "abc"));
}
