/*
 * Tests the parser for DDS texture files and the code that turns their levels upside down.
 * SDDSTestFile builds a file in memory from header fields plus payload bytes; Parse reads it and
 * fills in the format, the unit size and the list of levels, and FlipLevel then reorders one level
 * inside the same buffer. FlipLevel depends on that level list, so each flip test asserts that
 * Parse succeeded first. Payloads made by CountingBytes give nearly every byte its own value, so
 * an expected array shows where each byte moved. The last tests call the block flip functions
 * directly, without a file.
 */
#include "framework/SDDSLayout.h"

#include "framework/DDSTexture.h"
#include "tests/framework/DDSTestFiles.h"

#include <vector>

#include <gtest/gtest.h>

namespace
{

// Copies one level out of the file. m_nOffset counts from the start of the file, header included,
// so pass the whole file and a level that a successful Parse found in it.
std::vector<uint8_t> LevelBytes(const std::vector<uint8_t>& acFile, const SDDSLayout::SLevel& level)
{
    return std::vector<uint8_t>(acFile.begin() + level.m_nOffset, acFile.begin() + level.m_nOffset + level.m_nSize);
}

} // namespace

// Each case has one level and a payload of exactly the expected size. Block formats round each
// side up to whole blocks of 4: 5x5 needs 2x2 blocks, so DXT1 takes 4 * 8 = 32 bytes, the same as
// 8x8. Plain formats multiply texels by bytes: 4 * 2 * 3 = 24 for BGR.
TEST(SDDSLayout, ReadsEveryFormatWithItsUnitSize)
{
    struct SCase
    {
        const char* m_pName;
        SDDSTestFile m_file;
        SDDSLayout::EFormat m_eFormat;
        // Bytes per 4x4 block for the DXT formats, bytes per texel for the others.
        uint32_t m_nUnitBytes;
        uint64_t m_nLevelSize;
    };
    SDDSTestFile luminance = SDDSTestFile::BGRA(4, 2);
    luminance.m_nPixelFlags = 0x20000;
    luminance.m_nBitCount = 8;
    // Copied after the luminance fields are set, so the 4x2 size carries over and just the flags
    // and bit count differ.
    SDDSTestFile luminanceAlpha = luminance;
    luminanceAlpha.m_nPixelFlags = 0x20001;
    luminanceAlpha.m_nBitCount = 16;
    SDDSTestFile bgr = SDDSTestFile::BGRA(4, 2);
    bgr.m_nPixelFlags = 0x40;
    bgr.m_nBitCount = 24;
    const SCase aCases[] = {
        {"DXT1", SDDSTestFile::Compressed("DXT1", 8, 8), SDDSLayout::eDXT1, 8, 32},
        {"DXT3", SDDSTestFile::Compressed("DXT3", 8, 8), SDDSLayout::eDXT3, 16, 64},
        {"DXT5", SDDSTestFile::Compressed("DXT5", 8, 8), SDDSLayout::eDXT5, 16, 64},
        {"DXT1 5x5", SDDSTestFile::Compressed("DXT1", 5, 5), SDDSLayout::eDXT1, 8, 32},
        {"luminance", luminance, SDDSLayout::eLuminance, 1, 8},
        {"luminance alpha", luminanceAlpha, SDDSLayout::eLuminanceAlpha, 2, 16},
        {"BGRA", SDDSTestFile::BGRA(4, 2), SDDSLayout::eBGRA, 4, 32},
        {"BGR", bgr, SDDSLayout::eBGR, 3, 24},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        const std::vector<uint8_t> acFile = c.m_file.Build(std::vector<uint8_t>(size_t(c.m_nLevelSize), 0));
        SDDSLayout layout;
        ASSERT_TRUE(layout.Parse(acFile.data(), acFile.size()));
        EXPECT_EQ(layout.m_eFormat, c.m_eFormat);
        EXPECT_EQ(layout.m_nUnitBytes, c.m_nUnitBytes);
        // Must stop the test on failure, because the next lines index the first level.
        ASSERT_EQ(layout.m_aLevels.size(), 1u);
        // The data starts after the 4-byte magic and the 124-byte header.
        EXPECT_EQ(layout.m_aLevels[0].m_nOffset, 128u);
        EXPECT_EQ(layout.m_aLevels[0].m_nSize, c.m_nLevelSize);
        EXPECT_EQ(layout.m_nWidth, c.m_file.m_nWidth);
        EXPECT_EQ(layout.m_nHeight, c.m_file.m_nHeight);
    }
}

TEST(SDDSLayout, LevelsHalveDownToOneTexel)
{
    SDDSTestFile file = SDDSTestFile::Compressed("DXT1", 8, 4);
    file.m_nMipmapCount = 4;
    // 8x4: 2 blocks; 4x2, 2x1 and 1x1: one block each.
    const std::vector<uint8_t> acFile = file.Build(std::vector<uint8_t>(16 + 8 + 8 + 8, 0));
    SDDSLayout layout;
    ASSERT_TRUE(layout.Parse(acFile.data(), acFile.size()));
    ASSERT_EQ(layout.m_aLevels.size(), 4u);
    // Columns are offset, size, width and height. Each offset is the previous one plus the
    // previous size: 128 + 16 = 144, then 152 and 160. A side that has reached 1 stays at 1 while
    // the other still halves, as in 2x1 to 1x1.
    const uint32_t anSizes[4][4] = {{128, 16, 8, 4}, {144, 8, 4, 2}, {152, 8, 2, 1}, {160, 8, 1, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.m_aLevels[i].m_nOffset, anSizes[i][0]);
        EXPECT_EQ(layout.m_aLevels[i].m_nSize, anSizes[i][1]);
        EXPECT_EQ(layout.m_aLevels[i].m_nWidth, anSizes[i][2]);
        EXPECT_EQ(layout.m_aLevels[i].m_nHeight, anSizes[i][3]);
    }
}

// Each case breaks one thing and keeps the rest plausible, so that a refusal points to that one
// check. Where the format or type is at fault, the payload is long enough not to fail on length.
TEST(SDDSLayout, RefusesDamagedOrUnsupportedFiles)
{
    struct SCase
    {
        const char* m_pName;
        std::vector<uint8_t> m_acFile;
    };
    const std::vector<uint8_t> acLevel(32, 0);
    std::vector<SCase> aCases;
    // An empty payload leaves the 128-byte header alone; cutting it to 127 makes it one byte too
    // short to read.
    std::vector<uint8_t> acShortHeader = SDDSTestFile::Compressed("DXT1", 8, 8).Build({});
    acShortHeader.resize(127);
    aCases.push_back({"header cut", acShortHeader});
    std::vector<uint8_t> acWrongMagic = SDDSTestFile::Compressed("DXT1", 8, 8).Build(acLevel);
    acWrongMagic[3] = 'X';
    aCases.push_back({"wrong magic", acWrongMagic});
    SDDSTestFile cube = SDDSTestFile::Compressed("DXT1", 8, 8);
    cube.m_nCaps2 = 0x200 | 0xFC00;
    // Six faces of 32 bytes each are present, so the file must be refused for being a cube map and
    // not for missing data.
    aCases.push_back({"cube map", cube.Build(std::vector<uint8_t>(6 * 32, 0))});
    // 64 bytes would be enough for 8x8 at 16 bytes per block, which leaves the FourCC as the
    // reason to refuse.
    aCases.push_back({"other FourCC", SDDSTestFile::Compressed("ATI2", 8, 8).Build(std::vector<uint8_t>(64, 0))});
    aCases.push_back({"zero width", SDDSTestFile::Compressed("DXT1", 0, 8).Build(acLevel)});
    aCases.push_back({"zero height", SDDSTestFile::Compressed("DXT1", 8, 0).Build(acLevel)});
    // Rounding up to blocks in 32 bits would wrap: 0xFFFFFFFF + 3 becomes 2, which gives 0 blocks
    // and a level of no size that seems to fit.
    aCases.push_back({"width 0xFFFFFFFF", SDDSTestFile::Compressed("DXT1", 0xFFFFFFFF, 8).Build(acLevel)});
    aCases.push_back({"height 0xFFFFFFFF", SDDSTestFile::Compressed("DXT1", 8, 0xFFFFFFFF).Build(acLevel)});
    // 2^28 blocks per side at 16 bytes make 2^60 bytes. The low 32 bits of that are zero, so a
    // size cut to 32 bits would pass the length check.
    aCases.push_back({"both 2^30", SDDSTestFile::Compressed("DXT5", 1u << 30, 1u << 30).Build(acLevel)});
    SDDSTestFile lyingLevels = SDDSTestFile::Compressed("DXT1", 8, 8);
    lyingLevels.m_nMipmapCount = 0xFFFFFFFF;
    // After the 32 bytes of the first level, 1024 bytes have room for 124 more levels of 8 bytes,
    // far fewer than the header claims.
    aCases.push_back({"level count 0xFFFFFFFF", lyingLevels.Build(std::vector<uint8_t>(1024, 0))});
    SDDSTestFile xrgb = SDDSTestFile::BGRA(2, 2);
    xrgb.m_nPixelFlags = 0x40; // 32 bits without the alpha flag
    aCases.push_back({"32-bit texels without alpha flag", xrgb.Build(std::vector<uint8_t>(16, 0))});
    SDDSTestFile rgb565 = SDDSTestFile::BGRA(2, 2);
    rgb565.m_nPixelFlags = 0x40;
    rgb565.m_nBitCount = 16;
    aCases.push_back({"16-bit texels", rgb565.Build(std::vector<uint8_t>(12, 0))});
    aCases.push_back({"one byte short", SDDSTestFile::Compressed("DXT1", 8, 8).Build(std::vector<uint8_t>(31, 0))});
    SDDSTestFile shortChain = SDDSTestFile::Compressed("DXT1", 8, 8);
    shortChain.m_nMipmapCount = 4;
    // The chain 8x8, 4x4, 2x2, 1x1 needs 32 + 8 + 8 + 8 = 56 bytes and gets 55, so only the last
    // level is incomplete.
    aCases.push_back({"last level cut", shortChain.Build(std::vector<uint8_t>(32 + 8 + 8 + 7, 0))});

    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SDDSLayout layout;
        EXPECT_FALSE(layout.Parse(c.m_acFile.data(), c.m_acFile.size()));
    }
    SDDSLayout layout;
    // With no data at all, the length has to be tested before the pointer is read.
    EXPECT_FALSE(layout.Parse(nullptr, 0));
}

// Tries each length from 0 to 128 + 112 = 240 bytes. Only the full one may parse, which covers a
// cut inside the header, at each level boundary and within each level.
TEST(SDDSLayout, AcceptsAFileOnlyAtItsFullLength)
{
    SDDSTestFile file = SDDSTestFile::Compressed("DXT5", 8, 8);
    file.m_nMipmapCount = 4;
    const std::vector<uint8_t> acFile = file.Build(CountingBytes(64 + 16 + 16 + 16));
    for (size_t n = 0; n <= acFile.size(); ++n)
    {
        SCOPED_TRACE(n);
        SDDSLayout layout;
        EXPECT_EQ(layout.Parse(acFile.data(), n), n == acFile.size());
    }
}

// With an odd number of rows the middle one stays in place: rows starting at 1, 9 and 17 become
// 17, 9 and 1. Bytes within a row keep their order.
TEST(SDDSLayout, FlipSwapsPlainRows)
{
    // 2 x 3 BGRA: rows of 8 bytes.
    std::vector<uint8_t> acFile = SDDSTestFile::BGRA(2, 3).Build(CountingBytes(24));
    SDDSLayout layout;
    ASSERT_TRUE(layout.Parse(acFile.data(), acFile.size()));
    layout.FlipLevel(acFile.data(), 0);
    std::vector<uint8_t> acExpected = CountingBytes(8, 17);
    const std::vector<uint8_t> acMiddle = CountingBytes(8, 9);
    const std::vector<uint8_t> acLast = CountingBytes(8, 1);
    acExpected.insert(acExpected.end(), acMiddle.begin(), acMiddle.end());
    acExpected.insert(acExpected.end(), acLast.begin(), acLast.end());
    EXPECT_EQ(LevelBytes(acFile, layout.m_aLevels[0]), acExpected);
}

// A DXT1 block holds 4 colour bytes, then 4 index bytes, one per texel row. A flip therefore has
// two parts: the block rows trade places, and inside each block the index bytes reverse while the
// colours stay. Block 17..24 moves to the front as 17, 18, 19, 20, 24, 23, 22, 21.
TEST(SDDSLayout, FlipOfDXT1SwapsBlockRowsAndReversesIndexRows)
{
    // 8 x 8: two block rows of two blocks each.
    std::vector<uint8_t> acFile = SDDSTestFile::Compressed("DXT1", 8, 8).Build(CountingBytes(32));
    SDDSLayout layout;
    ASSERT_TRUE(layout.Parse(acFile.data(), acFile.size()));
    layout.FlipLevel(acFile.data(), 0);
    const std::vector<uint8_t> acExpected = {
        17, 18, 19, 20, 24, 23, 22, 21, 25, 26, 27, 28, 32, 31, 30, 29, // old second row
        1,  2,  3,  4,  8,  7,  6,  5,  9,  10, 11, 12, 16, 15, 14, 13, // old first row
    };
    EXPECT_EQ(LevelBytes(acFile, layout.m_aLevels[0]), acExpected);
}

// A level lower than 4 texels still stores a full block, but just its real rows may trade places.
// At 2x2, index bytes 13 and 14 swap while 15 and 16 stay; at 1x1 nothing moves. Reversing all
// four would bring unused rows into view.
TEST(SDDSLayout, FlipOfShortLevelsReversesOnlyTheirRows)
{
    SDDSTestFile file = SDDSTestFile::Compressed("DXT1", 4, 4);
    file.m_nMipmapCount = 3; // 4x4, 2x2, 1x1
    std::vector<uint8_t> acFile = file.Build(CountingBytes(24));
    SDDSLayout layout;
    ASSERT_TRUE(layout.Parse(acFile.data(), acFile.size()));
    for (size_t i = 0; i < 3; ++i)
        layout.FlipLevel(acFile.data(), i);
    EXPECT_EQ(LevelBytes(acFile, layout.m_aLevels[0]), (std::vector<uint8_t>{1, 2, 3, 4, 8, 7, 6, 5}));
    EXPECT_EQ(LevelBytes(acFile, layout.m_aLevels[1]), (std::vector<uint8_t>{9, 10, 11, 12, 14, 13, 15, 16}));
    EXPECT_EQ(LevelBytes(acFile, layout.m_aLevels[2]), (std::vector<uint8_t>{17, 18, 19, 20, 21, 22, 23, 24}));
}

// Rows 0 and 2 swap, row 1 is the middle and row 3 lies outside the image. In the alpha part that
// swaps the pairs 1, 2 and 5, 6 and leaves 7, 8; in the index part 13 and 15 swap and 16 stays.
TEST(SDDSLayout, FlipOfThreeRowLevelKeepsTheUnusedRow)
{
    std::vector<uint8_t> acFile = SDDSTestFile::Compressed("DXT3", 4, 3).Build(CountingBytes(16));
    SDDSLayout layout;
    ASSERT_TRUE(layout.Parse(acFile.data(), acFile.size()));
    layout.FlipLevel(acFile.data(), 0);
    EXPECT_EQ(LevelBytes(acFile, layout.m_aLevels[0]),
              (std::vector<uint8_t>{5, 6, 3, 4, 1, 2, 7, 8, 9, 10, 11, 12, 15, 14, 13, 16}));
}

TEST(FlipDXT1Blocks, ReversesTheFourIndexBytesOfEachBlock)
{
    std::vector<uint8_t> acBlocks = CountingBytes(16);
    FlipDXT1Blocks(acBlocks.data(), 2);
    EXPECT_EQ(acBlocks, (std::vector<uint8_t>{1, 2, 3, 4, 8, 7, 6, 5, 9, 10, 11, 12, 16, 15, 14, 13}));
}

// The first 8 bytes hold alpha, 2 bytes per row. The pairs reverse as units, so 7, 8 comes first
// and not 8, 7.
TEST(FlipDXT3Blocks, ReversesAlphaRowsAndColourIndexRows)
{
    std::vector<uint8_t> acBlock = CountingBytes(16);
    FlipDXT3Blocks(acBlock.data(), 1);
    EXPECT_EQ(acBlock, (std::vector<uint8_t>{7, 8, 5, 6, 3, 4, 1, 2, 9, 10, 11, 12, 16, 15, 14, 13}));
}

// Alpha rows are 12 bits wide and straddle bytes, so they cannot be moved as whole bytes: row
// 0x123 is byte 0x23 plus the low half of 0x61, and row 0x456 is the high half of 0x61 plus 0x45.
// The two endpoint bytes in front stay put.
TEST(FlipDXT5Blocks, MovesTwelveBitAlphaRowsAndKeepsEndpoints)
{
    // Alpha index rows 0x123, 0x456, 0x789, 0xABC packed little-endian: 0xABC789456123.
    std::vector<uint8_t> acBlock = {0xAA, 0xBB, 0x23, 0x61, 0x45, 0x89, 0xC7, 0xAB,
                                    8,    9,    10,   11,   12,   13,   14,   15};
    FlipDXT5Blocks(acBlock.data(), 1);
    // Rows reversed: 0x123456789ABC.
    EXPECT_EQ(acBlock, (std::vector<uint8_t>{0xAA, 0xBB, 0xBC, 0x9A, 0x78, 0x56, 0x34, 0x12, 8, 9, 10, 11, 15, 14,
                                             13, 12}));
}

TEST(FlipDXT5Blocks, TwiceRestoresTheBlock)
{
    const std::vector<uint8_t> acOriginal = CountingBytes(48, 7);
    std::vector<uint8_t> acBlocks = acOriginal;
    FlipDXT5Blocks(acBlocks.data(), 3);
    // Without this check a function that does nothing would pass the test.
    EXPECT_NE(acBlocks, acOriginal);
    FlipDXT5Blocks(acBlocks.data(), 3);
    EXPECT_EQ(acBlocks, acOriginal);
}
