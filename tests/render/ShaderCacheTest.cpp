/*
 * Checks the shader cache's file format by a round trip: a small map is written to disk, its raw
 * bytes are loaded, and those bytes are parsed back into a map. The tests share two helpers, one
 * that builds the map and one that turns it into bytes. Working on bytes in memory lets the later
 * tests cut or overwrite them before parsing, without further files.
 */
#include "render/SShaderCacheEntry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace
{

// The bytes are copied into the returned vector because the temporary directory and its file are
// removed when this function ends.
std::vector<std::uint8_t> WriteAndRead(const ShaderCacheMap& entries)
{
    QTemporaryDir dir;
    const std::string strPath = (dir.path() + "/cache.bin").toStdString();
    EXPECT_TRUE(WriteShaderCacheFile(strPath, entries));
    QFile file(QString::fromStdString(strPath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

ShaderCacheMap TwoEntries()
{
    ShaderCacheMap entries;
    SShaderCacheEntry& a = entries[MakeRenderModeKey("Lit.fx", "#define A\n")];
    // The value is above 4294967295, so a time stored in 32 bits would not come back equal.
    a.m_tSourceTime = 1234567890123;
    a.m_vProgramBinary = {1, 2, 3, 4, 5};
    a.m_uiBinaryFormat = 77;
    SShaderCacheEntry& empty = entries["Packer.fx"];
    empty.m_tSourceTime = 5;
    return entries;
}

} // namespace

TEST(ShaderCache, EntriesWithBinariesComeBackAndEmptyOnesAreSkipped)
{
    const std::vector<std::uint8_t> aBytes = WriteAndRead(TwoEntries());
    ASSERT_GT(aBytes.size(), 20u);
    EXPECT_EQ(std::string(aBytes.begin(), aBytes.begin() + 20), "ArborvaneShaderCache");
    ShaderCacheMap read;
    ASSERT_TRUE(ReadShaderCacheBytes(aBytes, read));
    ASSERT_EQ(read.size(), 1u);
    const SShaderCacheEntry& entry = read.begin()->second;
    EXPECT_EQ(read.begin()->first, MakeRenderModeKey("Lit.fx", "#define A\n"));
    EXPECT_EQ(entry.m_tSourceTime, 1234567890123);
    EXPECT_EQ(entry.m_vProgramBinary, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(entry.m_uiBinaryFormat, 77u);
    EXPECT_EQ(entry.m_uiProgram, 0u);
}

TEST(ShaderCache, KeysKeepModeAndDefinesApart)
{
    // Both pairs join to "xyz", so plain concatenation would give two modes one cache entry.
    EXPECT_NE(MakeRenderModeKey("x", "yz"), MakeRenderModeKey("xy", "z"));
}

TEST(ShaderCache, CutOrForgedFilesNeverReadOutsideTheirBytes)
{
    const std::vector<std::uint8_t> aBytes = WriteAndRead(TwoEntries());
    // Covers each length from 0 to one byte short of the whole. The result is not checked, since
    // what matters is that no binary is longer than the n bytes supplied.
    for (std::size_t n = 0; n < aBytes.size(); ++n)
    {
        SCOPED_TRACE(n);
        ShaderCacheMap read;
        ReadShaderCacheBytes(std::vector<std::uint8_t>(aBytes.begin(), aBytes.begin() + std::ptrdiff_t(n)), read);
        for (const auto& [strKey, entry] : read)
            EXPECT_LE(entry.m_vProgramBinary.size(), n);
    }
    // Every aligned word set to the largest count in turn.
    for (std::size_t i = 20; i + 4 <= aBytes.size(); i += 4)
    {
        SCOPED_TRACE(i);
        std::vector<std::uint8_t> aForged = aBytes;
        for (int k = 0; k < 4; ++k)
            aForged[i + std::size_t(k)] = 0xFF;
        ShaderCacheMap read;
        ReadShaderCacheBytes(aForged, read);
        for (const auto& [strKey, entry] : read)
            EXPECT_LE(entry.m_vProgramBinary.size(), aForged.size());
    }
    ShaderCacheMap read;
    std::vector<std::uint8_t> aForeign = aBytes;
    aForeign[0] = 'X';
    EXPECT_FALSE(ReadShaderCacheBytes(aForeign, read));
    EXPECT_TRUE(read.empty());
}
